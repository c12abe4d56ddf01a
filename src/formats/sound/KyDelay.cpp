/*
 * Describes the delay unit's seven one-byte settings in one table and uses it to create, read and
 * write them. Values pass from the structure into the children and back without any other copy of
 * the layout.
 */
#include "KyDelay.h"

KY_NUMERIC_ACCESSOR_IMPL(KyDelay, OnOff)
KY_NUMERIC_ACCESSOR_IMPL(KyDelay, Mode)
KY_NUMERIC_ACCESSOR_IMPL(KyDelay, PreLowPassFilter)
KY_NUMERIC_ACCESSOR_IMPL(KyDelay, EffectLevel)
KY_NUMERIC_ACCESSOR_IMPL(KyDelay, EffectTime)
KY_NUMERIC_ACCESSOR_IMPL(KyDelay, Feedback)
KY_NUMERIC_ACCESSOR_IMPL(KyDelay, HDAmp)

const KyField KyDelay::fields[] = {
    {&KyDelay::KeyOnOff, 0, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyDelay::KeyMode, 1, 1, false, 0, 0, 1, KyField::Numeric},
    {&KyDelay::KeyPreLowPassFilter, 2, 1, false, 80, 0, 127, KyField::Numeric},
    {&KyDelay::KeyEffectLevel, 3, 1, false, 50, 0, 127, KyField::Numeric},
    {&KyDelay::KeyEffectTime, 4, 1, false, 81, 0, 255, KyField::Numeric},
    {&KyDelay::KeyFeedback, 5, 1, false, 60, 0, 123, KyField::Numeric},
    {&KyDelay::KeyHDAmp, 6, 1, false, 0, 0, 127, KyField::Numeric},
};
// The last row sits at offset 6 while size() is 8, so byte 7 is skipped by the reader and comes
// out as zero.
const int KyDelay::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyDelay::KyDelay()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyDelay> KyDelay::fromKyMusicBinary(const FX_delay &data)
{
    // A record is returned even if some bytes are out of range, for example a Mode byte of 2 where
    // the maximum is 1; readStruct logs such a case.
    auto record = QSharedPointer<KyDelay>::create();
    record->readStruct(fields, fieldCount, data.bytes, "KyDelay::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyDelay::clone() const
{
    return QSharedPointer<KyDelay>::create(*this);
}

QByteArray KyDelay::toKyMusicBinary() const
{
    return writeStruct(fields, fieldCount, size());
}

KY_DEFINE_DEBUG_OPERATORS(KyDelay)
