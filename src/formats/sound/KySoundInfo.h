/*
 * Declares the editable form of a raw sound_instr, converted by fromBinary and toBinary. The list
 * of forwarded instrument fields is an X-macro: one expansion declares a key, getter and setter
 * for each entry, another tests a key against all of them. A forwarded field added to the list
 * therefore reaches both places at once, and its storage stays in the instrument information.
 */
#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"
#include "KyInstrumentInfo.h"
#include "KyPreset.h"

#include <QDebug>
#include <QSharedPointer>

// The instrument-information fields that a ze-vorod and its instrument structure both offer
// as their own, each forwarded one level down: X(type, name, value without an owner).
#define KY_FORWARDED_INSTRUMENT_FIELDS(X)                                                                    \
    X(QString, NameForDevice, QString())                                                                     \
    X(int, Octave, -1)                                                                                       \
    X(int, UserID, -1)                                                                                       \
    X(int, ID, -1)                                                                                           \
    X(bool, ActiveNoteOff, false)                                                                            \
    X(QString, Category, QString())                                                                          \
    X(int, RelativeVolume, -1)                                                                               \
    X(InstrMapping::INSTRUMENT_TYPE, InstrType, static_cast<InstrMapping::INSTRUMENT_TYPE>(-1))              \
    X(int, InstrVersion, -1)                                                                                 \
    X(int, HardInstrVersion, -1)                                                                             \
    X(int, SoftInstrVersion, -1)

// An entry named Octave gives KeyOctave, getOctave and setOctave. Only declarations come out of
// this, so each entry also needs a definition of all three, and the fallback goes unused here.
#define KY_DECLARE_FORWARDED_FIELD(Type, Name, Fallback)                                                     \
    static const QString Key##Name;                                                                          \
    Type get##Name() const;                                                                                  \
    bool set##Name(const Type &value);

// Each entry leaves a trailing ||, so an expansion over the whole list needs a last operand such
// as false, and a variable called key in scope.
#define KY_IS_FORWARDED_KEY(Type, Name, Fallback) key == Key##Name ||

// The instrument structure of a ze-vorod (`sound_instr`): instrument
// information, preset number, four presets and the sound's name.
class KySoundInfo : public KyContainer
{
public:
    // KySoundUpgrade::fixPresets counts to a literal 4 over the same presets, so the two have to
    // agree.
    static constexpr int PresetCount = 4;

    KySoundInfo();
    KySoundInfo(const KySoundInfo &other) = default;
    ~KySoundInfo() override = default;

    static QSharedPointer<KySoundInfo> fromBinary(const sound_instr &data);
    // The arguments carry values that have no accessor in this class, so the caller has to supply
    // them at each write.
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
    KY_FORWARDED_INSTRUMENT_FIELDS(KY_DECLARE_FORWARDED_FIELD)

private:
    // Empty tag that selects the private constructor by overload, leaving the public default
    // constructor free for ordinary use.
    struct Bare
    {};
    explicit KySoundInfo(Bare);

    static bool isInfoKey(const QString &key);
    // Declared without a bound, so its length can't be taken from this header: fieldCount has to
    // match the table.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KySoundInfo)
