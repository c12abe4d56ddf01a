/*
 * Declares a record of song values that is built from a whole music header but written back as its
 * own 100-byte block. A caller starts from the constructor's defaults or from fromKyMusicBinary(),
 * changes values through the typed setters and ends with toKyMusicBinary(). The values live in the
 * container's children under the Key constants, so the class has no data members of its own and
 * the typed methods are shortcuts to those children.
 */
#pragma once

#include "KyContainer.h"
#include "KyMusicStructs.h"

class KyMixer;

// The song information stretch of the ky-music header (bytes 160 to 259) as a
// record of its own. The music keeps the same values as its own children.
class KySongInfo : public KyContainer
{
public:
    // Counts from the start of the header, unlike the field offsets in the implementation, which
    // count from the block: the tempo at block byte 41 is header byte 201.
    static constexpr int BlockOffset = 160;
    static constexpr int BlockSize = 100;

    static const QString KeySongId;
    static const QString KeySongName;
    static const QString KeySongVersion;
    static const QString KeyReferenceTrack;
    static const QString KeyReferenceLoopDuration;
    static const QString KeyCurrentTrack;
    static const QString KeyVolume;
    static const QString KeyTempo;
    static const QString KeyOffset;
    static const QString KeyClickVolume;
    static const QString KeyMixer;
    static const QString KeyScale;
    static const QString KeyTonality;
    static const QString KeyTimeSignature;
    static const QString KeyReverbPreset;
    static const QString KeyLeds;
    static const QString KeyQuantification;

    KySongInfo();
    KySongInfo(const KySongInfo &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Matches the length of a successful toKyMusicBinary(); a failed one gives an empty array
    // instead.
    int size() const override { return BlockSize; }

    // Null only when the mixer cannot be built. Other refused values do not show in the result.
    static QSharedPointer<KySongInfo> fromKyMusicBinary(const music_song &header);

    int getSongId() const;
    bool setSongId(const int &value);
    QString getSongName() const;
    bool setSongName(const QString &value);
    int getSongVersion() const;
    bool setSongVersion(const int &value);
    int getReferenceTrack() const;
    bool setReferenceTrack(const int &value);
    int getReferenceLoopDuration() const;
    bool setReferenceLoopDuration(const int &value);
    int getCurrentTrack() const;
    bool setCurrentTrack(const int &value);
    int getVolume() const;
    bool setVolume(const int &value);
    int getTempo() const;
    bool setTempo(const int &value);
    int getOffset() const;
    bool setOffset(const int &value);
    int getClickVolume() const;
    bool setClickVolume(const int &value);
    int getScale() const;
    bool setScale(const int &value);
    int getTonality() const;
    bool setTonality(const int &value);
    int getTimeSignature() const;
    bool setTimeSignature(const int &value);
    int getReverbPreset() const;
    bool setReverbPreset(const int &value);
    int getQuantification() const;
    bool setQuantification(const int &value);
    QByteArray getLeds() const;
    bool setLeds(const QByteArray &value);

    QSharedPointer<KyMixer> getMixer();
    QSharedPointer<const KyMixer> getMixer() const;
    void setMixer(const QSharedPointer<KyMixer> &mixer);
};

KY_DECLARE_DEBUG_OPERATORS(KySongInfo)
