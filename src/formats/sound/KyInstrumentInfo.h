/*
 * Declares the record that holds a sound's name, category, type, IDs and versions as checked
 * children and converts them to and from 64 bytes. The static category lookups serve both
 * directions of the conversion. `toStruct()` is the common step behind the two byte-array writers.
 */
#pragma once

#include "InstrMapping.h"
#include "KyContainer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"

#include <QDebug>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

// Identity card of an instrument sound: the `info_instr` structure that heads
// both a ze-vorod and the instrument snapshot of every ky-music loop.
class KyInstrumentInfo : public KyContainer
{
public:
    // One row of the category map, linking the number stored in the structure to the name held by
    // the record.
    struct CategoryEntry
    {
        int programChange;
        QString name;
        int type; // an InstrMapping::INSTRUMENT_TYPE, or -1 for none
    };
    static const QVector<CategoryEntry> categoryMap;

    static QString getCategoryNameFromProgramChange(int programChange);
    static int getProgramChangeFromCategoryName(const QString &name);
    static QStringList getCategoriesFromType(int type);

    // Doubles as the result of a failed name lookup and as the number of the "unknown" entry.
    static constexpr int UnknownProgramChange = 255;
    // Number of the "other" entry, which `toBinary()` substitutes for 255.
    static constexpr int OtherProgramChange = 30;

    KyInstrumentInfo();
    KyInstrumentInfo(const KyInstrumentInfo &other) = default;
    ~KyInstrumentInfo() override = default;

    static QSharedPointer<KyInstrumentInfo> fromKyMusicBinary(const info_instr &data);

    // Returns false when a needed child is missing or a text is null.
    bool toStruct(info_instr &out, bool formatFlag) const;
    QByteArray toKyMusicBinary() const override;
    // Unlike `toKyMusicBinary()`, fills in the layer count and sizes and never writes program
    // change 255.
    QByteArray toBinary(unsigned char layerCount, int sampleCount, unsigned int sampleDataBytes,
                        bool formatFlag) const;

    QSharedPointer<KyObject> clone() const override;
    int size() const override { return info_instr::Size; }

    KY_TEXT_ACCESSOR(NameForDevice)
    KY_NUMERIC_ACCESSOR(Octave)
    KY_NUMERIC_ACCESSOR(UserID)
    KY_NUMERIC_ACCESSOR(ID)
    KY_FLAG_ACCESSOR(ActiveNoteOff)
    KY_TEXT_ACCESSOR(Category)
    KY_NUMERIC_ACCESSOR(RelativeVolume)
    static const QString KeyInstrType;
    // Written out by hand because the accessor macros deal in plain `int`, not in the enum type.
    InstrMapping::INSTRUMENT_TYPE getInstrType() const;
    bool setInstrType(const InstrMapping::INSTRUMENT_TYPE &value);
    KY_NUMERIC_ACCESSOR(InstrVersion)
    KY_NUMERIC_ACCESSOR(HardInstrVersion)
    KY_NUMERIC_ACCESSOR(SoftInstrVersion)

private:
    // A new row needs its key and accessor as well, and its byte range must not overlap another
    // row or the bytes coded by hand.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyInstrumentInfo)
