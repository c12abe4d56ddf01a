#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"
#include "KyInstrumentInfo.h"
#include "KyPreset.h"

#include <QDebug>
#include <QSharedPointer>

// The instrument structure of a ze-vorod (`sound_instr`): instrument
// information, preset number, four presets and the sound's name.
class KySoundInfo : public KyContainer
{
public:
    static constexpr int PresetCount = 4;

    KySoundInfo();
    KySoundInfo(const KySoundInfo &other) = default;
    ~KySoundInfo() override = default;

    static QSharedPointer<KySoundInfo> fromBinary(const sound_instr &data);
    QByteArray toBinary(unsigned char layerCount, int sampleCount, unsigned int sampleDataBytes,
                        bool formatFlag) const;

    QSharedPointer<KyObject> clone() const override;
    int size() const override { return sound_instr::Size; }
    QSharedPointer<KyObject> getChild(const QString &key) override;
    QSharedPointer<const KyObject> getChild(const QString &key) const override;

    KY_CHILD_ACCESSOR(KyInstrumentInfo, InstrumentInfo)
    KY_NUMERIC_ACCESSOR(PresetNum)
    KY_CHILD_ACCESSOR(KyArray<KyPreset>, PresetArray)
    KY_TEXT_ACCESSOR(Name)

    // Forwarded to the instrument information.
    static const QString KeyNameForDevice;
    static const QString KeyOctave;
    static const QString KeyUserID;
    static const QString KeyID;
    static const QString KeyActiveNoteOff;
    static const QString KeyCategory;
    static const QString KeyRelativeVolume;
    static const QString KeyInstrType;
    static const QString KeyInstrVersion;
    static const QString KeyHardInstrVersion;
    static const QString KeySoftInstrVersion;
    QString getNameForDevice() const;
    bool setNameForDevice(const QString &value);
    int getOctave() const;
    bool setOctave(const int &value);
    int getUserID() const;
    bool setUserID(const int &value);
    int getID() const;
    bool setID(const int &value);
    bool getActiveNoteOff() const;
    bool setActiveNoteOff(const bool &value);
    QString getCategory() const;
    bool setCategory(const QString &value);
    int getRelativeVolume() const;
    bool setRelativeVolume(const int &value);
    InstrMapping::INSTRUMENT_TYPE getInstrType() const;
    bool setInstrType(const InstrMapping::INSTRUMENT_TYPE &value);
    int getInstrVersion() const;
    bool setInstrVersion(const int &value);
    int getHardInstrVersion() const;
    bool setHardInstrVersion(const int &value);
    int getSoftInstrVersion() const;
    bool setSoftInstrVersion(const int &value);

private:
    struct Bare
    {};
    explicit KySoundInfo(Bare);

    static bool isInfoKey(const QString &key);
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KySoundInfo)
