/*
 * Maps the ten one-byte chorus settings to numeric children through a single table. The
 * constructor creates the children from it, the reader then overwrites their defaults, and the
 * writer puts them back at the same offsets. A change to a row therefore affects defaults, reading
 * and writing together.
 */
#include "KyChorus.h"

KY_NUMERIC_ACCESSOR_IMPL(KyChorus, Mode)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, EffectLevel)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, DelayTime)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, Feedback)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, InputHighPassFilterFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, HDAmp)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, ModulationDepth)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, ModulationRate)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, TremoloShape)
KY_NUMERIC_ACCESSOR_IMPL(KyChorus, RotarySpeed)

const KyField KyChorus::fields[] = {
    {&KyChorus::KeyMode, 0, 1, false, 0, 0, 4, KyField::Numeric},
    {&KyChorus::KeyEffectLevel, 1, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyChorus::KeyDelayTime, 2, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyChorus::KeyFeedback, 3, 1, false, 76, 0, 114, KyField::Numeric},
    {&KyChorus::KeyInputHighPassFilterFrequency, 4, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyChorus::KeyHDAmp, 5, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyChorus::KeyModulationDepth, 6, 1, false, 45, 0, 127, KyField::Numeric},
    {&KyChorus::KeyModulationRate, 7, 1, false, 88, 0, 127, KyField::Numeric},
    {&KyChorus::KeyTremoloShape, 8, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyChorus::KeyRotarySpeed, 9, 1, false, 0, 0, 1, KyField::Numeric},
};
// The rows cover offsets 0 to 9, which is all of the 10 bytes given by size(). A row added beyond
// that would make the writer run past its buffer.
const int KyChorus::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyChorus::KyChorus()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyChorus> KyChorus::fromKyMusicBinary(const FX_chorus &data)
{
    // The children must exist before readStruct, which sets values but creates nothing. Its result
    // is not used: a refused value is logged and the record is still returned.
    auto record = QSharedPointer<KyChorus>::create();
    record->readStruct(fields, fieldCount, data.bytes, "KyChorus::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyChorus::clone() const
{
    return QSharedPointer<KyChorus>::create(*this);
}

QByteArray KyChorus::toKyMusicBinary() const
{
    return writeStruct(fields, fieldCount, size());
}

KY_DEFINE_DEBUG_OPERATORS(KyChorus)
