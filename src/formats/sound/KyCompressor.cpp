/*
 * Ties seven one-byte compressor settings to a table that serves construction, reading and writing
 * alike. A new record holds the table's defaults, and fromKyMusicBinary replaces them with the
 * bytes of the structure.
 */
#include "KyCompressor.h"

KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, OnOff)
KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, AttackTime)
KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, ReleaseTime)
KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, Threshold)
KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, Ratio)
KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, Boost)
KY_NUMERIC_ACCESSOR_IMPL(KyCompressor, KneeType)

const KyField KyCompressor::fields[] = {
    {&KyCompressor::KeyOnOff, 0, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyCompressor::KeyAttackTime, 1, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyCompressor::KeyReleaseTime, 2, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyCompressor::KeyThreshold, 3, 1, false, 82, 0, 127, KyField::Numeric},
    {&KyCompressor::KeyRatio, 4, 1, false, 84, 0, 127, KyField::Numeric},
    {&KyCompressor::KeyBoost, 5, 1, false, 32, 0, 127, KyField::Numeric},
    {&KyCompressor::KeyKneeType, 6, 1, false, 0, 0, 1, KyField::Numeric},
};
// Seven rows fill offsets 0 to 6 of an 8-byte structure. Byte 7 has no row, so it is ignored on
// reading and written as zero.
const int KyCompressor::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyCompressor::KyCompressor()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyCompressor> KyCompressor::fromKyMusicBinary(const FX_compressor &data)
{
    // Starting from a default record gives readStruct the children it needs. A refused value leads
    // to a log entry, not to a null result.
    auto record = QSharedPointer<KyCompressor>::create();
    record->readStruct(fields, fieldCount, data.bytes, "KyCompressor::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyCompressor::clone() const
{
    return QSharedPointer<KyCompressor>::create(*this);
}

QByteArray KyCompressor::toKyMusicBinary() const
{
    return writeStruct(fields, fieldCount, size());
}

KY_DEFINE_DEBUG_OPERATORS(KyCompressor)
