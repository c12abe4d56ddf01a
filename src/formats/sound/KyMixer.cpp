/*
 * Maps the eight mixer settings to the eight bytes of `FX_mix`, one byte each. The constructor,
 * the reader and the writer all use the same table, with the transfer itself done by
 * `readStruct()` and `writeStruct()` from the base class.
 */
#include "KyMixer.h"

KY_NUMERIC_ACCESSOR_IMPL(KyMixer, InputGain)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, LowCutFilterFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, HighCutFilterFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, OutputLevel)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, OutputPanning)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, OutputFrontRear)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, SendToReverb)
KY_NUMERIC_ACCESSOR_IMPL(KyMixer, SendToChorus)

const KyField KyMixer::fields[] = {
    {&KyMixer::KeyInputGain, 0, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyMixer::KeyLowCutFilterFrequency, 1, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyMixer::KeyHighCutFilterFrequency, 2, 1, false, 90, 0, 127, KyField::Numeric},
    {&KyMixer::KeyOutputLevel, 3, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyMixer::KeyOutputPanning, 4, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyMixer::KeyOutputFrontRear, 5, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyMixer::KeySendToReverb, 6, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyMixer::KeySendToChorus, 7, 1, false, 0, 0, 127, KyField::Numeric},
};
// The rows cover offsets 0 to 7 without a gap. Their defaults, in byte order, are 0, 127, 90, 127,
// 64, 0, 0, 0.
const int KyMixer::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyMixer::KyMixer()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

// The text passed along names this reader. No result of the read is checked here, so the caller
// gets a record in every case.
QSharedPointer<KyMixer> KyMixer::fromKyMusicBinary(const FX_mix &data)
{
    auto record = QSharedPointer<KyMixer>::create();
    record->readStruct(fields, fieldCount, data.bytes, "KyMixer::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyMixer::clone() const
{
    return QSharedPointer<KyMixer>::create(*this);
}

// `size()` sets the length of the output, so it must reach past the last offset in the table.
QByteArray KyMixer::toKyMusicBinary() const
{
    return writeStruct(fields, fieldCount, size());
}

KY_DEFINE_DEBUG_OPERATORS(KyMixer)
