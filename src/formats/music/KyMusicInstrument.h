/*
 * Declares an object that joins instrument information and a preset and maps to one fixed-size
 * record. fromKyMusicBinary() builds it through the private tagged constructor and
 * toKyMusicBinary() writes it back, while the name, ids and version are reached through the
 * information child.
 */
#pragma once

#include "KyContainer.h"
#include "KyMusicStructs.h"

class KyInstrumentInfo;
class KyPreset;

// The instrument snapshot of a loop: instrument information and preset side by
// side, the 356-byte music_instr.
class KyMusicInstrument : public KyContainer
{
public:
    static const QString KeyInstrumentInfo;
    static const QString KeyPreset;
    static const QString KeyNameForDevice;
    static const QString KeyUserID;
    static const QString KeyID;
    static const QString KeyInstrVersion;

    // Creates both children with their defaults, unlike the private constructor.
    KyMusicInstrument();
    KyMusicInstrument(const KyMusicInstrument &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Constant whatever the children hold, since the record has a fixed layout.
    int size() const override { return MUSIC_INSTR_SIZE; }
    // Overridden so that KeyNameForDevice finds the name inside the information child.
    KyObjectPtr getChild(const QString &key) override;
    KyObjectConstPtr getChild(const QString &key) const override;

    // Null when either part can't be read.
    static QSharedPointer<KyMusicInstrument> fromKyMusicBinary(const music_instr &m);

    QSharedPointer<KyInstrumentInfo> getInstrumentInfo();
    QSharedPointer<const KyInstrumentInfo> getInstrumentInfo() const;
    void setInstrumentInfo(const QSharedPointer<KyInstrumentInfo> &info);
    QSharedPointer<KyPreset> getPreset();
    QSharedPointer<const KyPreset> getPreset() const;
    void setPreset(const QSharedPointer<KyPreset> &preset);

    QString getNameForDevice() const;
    bool setNameForDevice(const QString &name);
    int getUserID() const;
    bool setUserID(const int &value);
    int getID() const;
    bool setID(const int &value);
    int getInstrVersion() const;
    bool setInstrVersion(const int &value);

private:
    // The reader's starting point: no children, since it supplies both itself.
    struct Bare
    {};
    explicit KyMusicInstrument(Bare);
};

KY_DECLARE_DEBUG_OPERATORS(KyMusicInstrument)
