/*
 * Declares the song object that the readers build and the writers turn back into bytes. Header
 * values are reached through string keys and typed accessors that two macros declare, while mixer,
 * reverb, tracks and metadata are held as shared child objects. Data comes in through
 * fromBinary(), which passes the music part on to fromKyMusicBinary() as a filled image.
 * toKyMusicBundleBinary() goes the other way and packs the result of toKyMusicBinary() together
 * with sounds.
 */
#pragma once

#include "InstrumentIdentifier.h"
#include "KyArray.h"
#include "KyContainer.h"
#include "KyMusicStructs.h"
#include "KyTrack.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>

// Used only through pointers in this header, so forward declarations are enough; code that looks
// inside one of these types has to include its own header.
class QIODevice;
class KyMixer;
class KyReverb;
class KyMusicMetadata;
class KyMidiTrack;
class KySound;

class KyMusic;
using KyMusicPtr = QSharedPointer<KyMusic>;
using KyMusicConstPtr = QSharedPointer<const KyMusic>;
using KySoundPtr = QSharedPointer<KySound>;
using KySoundConstPtr = QSharedPointer<const KySound>;

// One use declares three members: KY_MUSIC_NUMERIC(Tempo) gives KeyTempo, getTempo() and
// setTempo(const int &). Each of them still needs its definition in a source file.
#define KY_MUSIC_NUMERIC(Name)                                                                               \
    static const QString Key##Name;                                                                          \
    int get##Name() const;                                                                                   \
    bool set##Name(const int &value);
#define KY_MUSIC_TEXT(Name)                                                                                  \
    static const QString Key##Name;                                                                          \
    QString get##Name() const;                                                                               \
    bool set##Name(const QString &value);

// A song of the instrument: header settings, mixer and reverb, seven tracks of
// four loops and optional game or arrangement metadata. Its binary form is the
// image of the instrument's music memory.
class KyMusic : public KyContainer
{
public:
    KyMusic();
    KyMusic(const KyMusic &other) = default;
    ~KyMusic() override = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    int size() const override;
    bool isEmpty() const;

    // Bare ky-music data or a "KYMB" bundle, whose ze-vorods are appended to sounds.
    static KyMusicPtr fromBinary(const QByteArray &data, QVector<KySoundPtr> &sounds);
    // Reads the device to its end; a null device or one that yields no bytes gives a null pointer.
    static KyMusicPtr fromBinary(QIODevice *device, QVector<KySoundPtr> &sounds);
    // image holds header and events (size bytes of them); it is upgraded in place.
    static KyMusicPtr fromKyMusicBinary(s_total_buffer &image, int size, const QByteArray &metadata);
    static KyMusicPtr fromJson(const QJsonObject &object);

    // All or nothing: one part that can't be converted makes the whole result a null array.
    QByteArray toKyMusicBundleBinary(const QVector<KySoundConstPtr> &sounds) const;
    // Loops with state 0 don't count, and loops that lack an id, user id, name or version are
    // logged and left out.
    QSet<InstrumentIdentifier> getUsedInstrumentsIdentifiers() const;
    QSet<InstrumentIdentifier> getUsedSystemSoundsIdentifiers() const;

    QSharedPointer<KyMidiTrack> getTempoTrack() const;

    KY_MUSIC_NUMERIC(FileVersion)
    KY_MUSIC_TEXT(OriginalSerialNumber)
    KY_MUSIC_TEXT(OriginalName)
    KY_MUSIC_TEXT(OriginalUser)
    KY_MUSIC_TEXT(OriginalUserId)
    KY_MUSIC_TEXT(LastModifSerialNumber)
    KY_MUSIC_TEXT(LastModifName)
    KY_MUSIC_TEXT(LastModifUser)
    KY_MUSIC_TEXT(LastModifUserId)
    KY_MUSIC_NUMERIC(Playhead)
    KY_MUSIC_NUMERIC(Transpose)
    KY_MUSIC_NUMERIC(State)
    KY_MUSIC_NUMERIC(DirectionGyroP)
    KY_MUSIC_NUMERIC(DirectionGyroR)
    KY_MUSIC_NUMERIC(DirectionGyroY)
    KY_MUSIC_NUMERIC(ActiveAftertouch)
    KY_MUSIC_NUMERIC(ActiveSliderL)
    KY_MUSIC_NUMERIC(ActiveSliderR)
    KY_MUSIC_NUMERIC(ActiveGyroP)
    KY_MUSIC_NUMERIC(ActiveGyroR)
    KY_MUSIC_NUMERIC(ActiveGyroY)
    KY_MUSIC_NUMERIC(SongId)
    KY_MUSIC_TEXT(SongName)
    KY_MUSIC_NUMERIC(SongVersion)
    KY_MUSIC_NUMERIC(Volume)
    KY_MUSIC_NUMERIC(Tempo)
    KY_MUSIC_NUMERIC(ClickVolume)
    KY_MUSIC_NUMERIC(ReferenceTrack)
    KY_MUSIC_NUMERIC(CurrentTrack)
    KY_MUSIC_NUMERIC(Offset)
    KY_MUSIC_NUMERIC(ReferenceLoopDuration)
    KY_MUSIC_NUMERIC(Swing)
    KY_MUSIC_NUMERIC(Quantification)
    KY_MUSIC_NUMERIC(Scale)
    KY_MUSIC_NUMERIC(Tonality)
    KY_MUSIC_NUMERIC(TimeSignature)
    KY_MUSIC_NUMERIC(ReverbPreset)

    static const QString KeyLeds;
    // Declared by hand because the value is a byte array, which neither macro covers.
    QByteArray getLeds() const;
    bool setLeds(const QByteArray &value);

    static const QString KeyMixer;
    static const QString KeyReverb;
    static const QString KeyTracks;
    static const QString KeyMetadata;
    // The const overloads return pointers to const, so a child can't be changed through what a
    // const song hands out.
    QSharedPointer<KyMixer> getMixer();
    QSharedPointer<const KyMixer> getMixer() const;
    void setMixer(const QSharedPointer<KyMixer> &mixer);
    QSharedPointer<KyReverb> getReverb();
    QSharedPointer<const KyReverb> getReverb() const;
    void setReverb(const QSharedPointer<KyReverb> &reverb);
    // Test the result before use, as getUsedInstrumentsIdentifiers() does for the array, its
    // tracks and their loops.
    QSharedPointer<KyArray<KyTrack>> getTracks();
    QSharedPointer<const KyArray<KyTrack>> getTracks() const;
    void setTracks(const QSharedPointer<KyArray<KyTrack>> &tracks);
    bool appendTrack(const QSharedPointer<KyTrack> &track);
    QSharedPointer<KyMusicMetadata> getMetadata();
    QSharedPointer<const KyMusicMetadata> getMetadata() const;
    void setMetadata(const QSharedPointer<KyMusicMetadata> &metadata);

    bool getIsKyGame() const;
    bool getIsKyArrg() const;
    int getKyGameId() const;
    int getKyGameVersion() const;
    int getKyGameNbStars() const;

    int databaseId() const { return m_databaseId; }
    void setDatabaseId(int id) { m_databaseId = id; }
    QStringList lists() const { return m_lists; }
    void setLists(const QStringList &lists) { m_lists = lists; }
    int indexInDevice() const { return m_indexInDevice; }
    void setIndexInDevice(int index) { m_indexInDevice = index; }
    QString deviceSerialNumber() const { return m_deviceSerialNumber; }
    void setDeviceSerialNumber(const QString &serialNumber) { m_deviceSerialNumber = serialNumber; }
    bool getIsFromCommunity() const { return m_isFromCommunity; }
    void setIsFromCommunity(bool fromCommunity) { m_isFromCommunity = fromCommunity; }
    int getAssociatedGameId() const { return m_associatedGameId; }
    void setAssociatedGameId(int gameId) { m_associatedGameId = gameId; }

    // Total events the music holds; -1 when a track, loop or event list is missing.
    int countAllEvents() const;

private:
    // The reader sets tracks it read: no seven default ones first.
    explicit KyMusic(bool withTracks);

    // Plain members without a key. The start values apply to both constructors unless one
    // overrides them, and the defaulted copy constructor carries the current values over to the
    // copy.
    int m_databaseId = -1;
    QStringList m_lists;
    int m_indexInDevice = -1;
    QString m_deviceSerialNumber;
    bool m_isFromCommunity = false;
    // Starts at 0, unlike the database id and the device index, so a test for -1 doesn't recognise
    // an unset value here.
    int m_associatedGameId = 0;
};

#undef KY_MUSIC_NUMERIC
#undef KY_MUSIC_TEXT

// The metatype lines that follow let a QVariant carry both shared pointer types; they have to stay
// outside any namespace and after the aliases they name.
KY_DECLARE_DEBUG_OPERATORS(KyMusic)

Q_DECLARE_METATYPE(KyMusicPtr)
Q_DECLARE_METATYPE(KyMusicConstPtr)
