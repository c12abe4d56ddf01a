/*
 * Holds the distortion unit's seven one-byte settings, with one table giving each its offset,
 * default and range. Construction must come first, as reading and writing look up the children it
 * adds.
 */
#include "KyDistortion.h"

KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, OnOff)
KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, PreGain)
KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, EffectType)
KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, LowPassFilterFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, LowPassFilterResonance)
KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, PostGain)
KY_NUMERIC_ACCESSOR_IMPL(KyDistortion, Drive)

const KyField KyDistortion::fields[] = {
    {&KyDistortion::KeyOnOff, 0, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyDistortion::KeyPreGain, 1, 1, false, 64, 27, 127, KyField::Numeric},
    {&KyDistortion::KeyEffectType, 2, 1, false, 1, 0, 2, KyField::Numeric},
    {&KyDistortion::KeyLowPassFilterFrequency, 3, 1, false, 79, 0, 127, KyField::Numeric},
    {&KyDistortion::KeyLowPassFilterResonance, 4, 1, false, 80, 0, 100, KyField::Numeric},
    {&KyDistortion::KeyPostGain, 5, 1, false, 5, 1, 127, KyField::Numeric},
    {&KyDistortion::KeyDrive, 6, 1, false, 5, 0, 7, KyField::Numeric},
};
// Offsets 0 to 6 are in use and the structure has 8 bytes, so the last one is always written as
// zero. Two minimums are above zero: 27 for PreGain and 1 for PostGain, so a zero byte is out of
// range there.
const int KyDistortion::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyDistortion::KyDistortion()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyDistortion> KyDistortion::fromKyMusicBinary(const FX_distortion &data)
{
    // Out-of-range bytes do not stop the reading: the remaining fields are still set and the
    // record is returned.
    auto record = QSharedPointer<KyDistortion>::create();
    record->readStruct(fields, fieldCount, data.bytes, "KyDistortion::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyDistortion::clone() const
{
    return QSharedPointer<KyDistortion>::create(*this);
}

QByteArray KyDistortion::toKyMusicBinary() const
{
    return writeStruct(fields, fieldCount, size());
}

KY_DEFINE_DEBUG_OPERATORS(KyDistortion)
