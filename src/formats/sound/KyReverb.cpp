/*
 * Maps the bytes of an `FX_reverb` to named children and back by means of one field table. The
 * constructor makes the children from the table, the reader fills them from the structure's bytes,
 * and the writer uses the same entries, so changing one alters default, reading and writing
 * together.
 */
#include "KyReverb.h"

KY_NUMERIC_ACCESSOR_IMPL(KyReverb, Level)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, DirectLevel)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, ReverbSend)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, ToneGain)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, ToneFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, PreHighPassFilter)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, Time)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, EchoFeedback)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, HDAmp)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, ThresholdGate)
KY_NUMERIC_ACCESSOR_IMPL(KyReverb, PreDelayTime)
KY_TEXT_ACCESSOR_IMPL(KyReverb, EffectName)

const KyField KyReverb::fields[] = {
    {&KyReverb::KeyLevel, 0, 1, false, 127, 0, 255, KyField::Numeric},
    {&KyReverb::KeyDirectLevel, 1, 1, false, 95, 0, 127, KyField::Numeric},
    {&KyReverb::KeyReverbSend, 2, 1, false, 115, 0, 230, KyField::Numeric},
    {&KyReverb::KeyToneGain, 3, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyToneFrequency, 4, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyPreHighPassFilter, 5, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyTime, 6, 1, false, 70, 0, 127, KyField::Numeric},
    {&KyReverb::KeyEchoFeedback, 7, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyHDAmp, 8, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyThresholdGate, 9, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyPreDelayTime, 10, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyReverb::KeyEffectName, 12, 12, false, 0, 0, 12, KyField::Text},
};
const int KyReverb::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

KyReverb::KyReverb()
{
    KyFields::addChildren(*this, fields, fieldCount);
    // The table's default column holds only numbers, so the text default is set here, once
    // addChildren has made the child.
    setEffectName(QStringLiteral("off"));
}

QSharedPointer<KyReverb> KyReverb::fromKyMusicBinary(const FX_reverb &data)
{
    auto record = QSharedPointer<KyReverb>::create();
    // The record already holds its defaults at this point, and it is returned whatever the read
    // meets, so callers get no null pointer.
    record->readStruct(fields, fieldCount, data.bytes, "KyReverb::fromKyMusicBinary():\n");
    return record;
}

QSharedPointer<KyObject> KyReverb::clone() const
{
    return QSharedPointer<KyReverb>::create(*this);
}

QByteArray KyReverb::toKyMusicBinary() const
{
    // The table ends exactly at size(): EffectName covers bytes 12 to 23. Byte 11 has no entry.
    return writeStruct(fields, fieldCount, size());
}
