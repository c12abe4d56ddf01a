/*
 * Maps eleven one-byte equalizer settings to numeric children by way of one table. The constructor
 * creates them with the table's defaults, fromKyMusicBinary overwrites those from a structure, and
 * toKyMusicBinary writes the current values at the same offsets. Adding a setting takes an
 * accessor here and in the header as well as a row.
 */
#include "KyEqualizer.h"

KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, OnOff)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, LowBandGain)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, LowMidBandGain)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, HighMidBandGain)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, HighBandGain)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, LowBandFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, LowMidBandFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, HighMidBandFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, HighBandFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, LowMidBandQualityFactor)
KY_NUMERIC_ACCESSOR_IMPL(KyEqualizer, HighMidBandQualityFactor)

const KyField KyEqualizer::fields[] = {
    {&KyEqualizer::KeyOnOff, 0, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyLowBandGain, 1, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyLowMidBandGain, 2, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyHighMidBandGain, 3, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyHighBandGain, 4, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyLowBandFrequency, 5, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyLowMidBandFrequency, 6, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyHighMidBandFrequency, 7, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyHighBandFrequency, 8, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyLowMidBandQualityFactor, 9, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyEqualizer::KeyHighMidBandQualityFactor, 10, 1, false, 0, 0, 127, KyField::Numeric},
};
// Counting from the array itself keeps loops over the table in step with its rows. The eleven rows
// end at offset 10, so byte 11 of the 12-byte structure is not read and is written as zero.
const int KyEqualizer::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyEqualizer::KyEqualizer()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyEqualizer> KyEqualizer::fromKyMusicBinary(const FX_equalizer &data)
{
    // The new record already has all its children at their defaults, and readStruct only sets
    // them. The result is never null; a refused value shows up in the debug log alone.
    auto record = QSharedPointer<KyEqualizer>::create();
    record->readStruct(fields, fieldCount, data.bytes, "KyEqualizer::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyEqualizer::clone() const
{
    return QSharedPointer<KyEqualizer>::create(*this);
}

// Gives a null array if a child is missing or of the wrong type.
QByteArray KyEqualizer::toKyMusicBinary() const
{
    return writeStruct(fields, fieldCount, size());
}

KY_DEFINE_DEBUG_OPERATORS(KyEqualizer)
