/*
 * Declares the reverb record, which is built from the structure by fromKyMusicBinary, changed
 * through named accessors and turned back into bytes by toKyMusicBinary.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the reverb of a song header: the record of the `FX_reverb` structure.
class KyReverb : public KyEffectSettings
{
public:
    KyReverb();
    KyReverb(const KyReverb &other) = default;
    ~KyReverb() override = default;

    static QSharedPointer<KyReverb> fromKyMusicBinary(const FX_reverb &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Has to match the end of the field table: the last field, EffectName, starts at byte 12 and
    // is 12 bytes wide, which makes 24.
    int size() const override { return 24; }

    KY_NUMERIC_ACCESSOR(Level)
    KY_NUMERIC_ACCESSOR(DirectLevel)
    KY_NUMERIC_ACCESSOR(ReverbSend)
    KY_NUMERIC_ACCESSOR(ToneGain)
    KY_NUMERIC_ACCESSOR(ToneFrequency)
    KY_NUMERIC_ACCESSOR(PreHighPassFilter)
    KY_NUMERIC_ACCESSOR(Time)
    KY_NUMERIC_ACCESSOR(EchoFeedback)
    KY_NUMERIC_ACCESSOR(HDAmp)
    KY_NUMERIC_ACCESSOR(ThresholdGate)
    KY_NUMERIC_ACCESSOR(PreDelayTime)
    KY_TEXT_ACCESSOR(EffectName)

private:
    static const KyField fields[];
    static const int fieldCount;
};
