/*
 * Declares a record of eight numeric settings, each from 0 to 127, that converts to and from an
 * 8-byte block.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the mixer: the record of the `FX_mix` structure.
class KyMixer : public KyEffectSettings
{
public:
    KyMixer();
    KyMixer(const KyMixer &other) = default;
    ~KyMixer() override = default;

    static QSharedPointer<KyMixer> fromKyMusicBinary(const FX_mix &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Must equal `FX_mix::Size`, since `toKyMusicBinary()` passes it on as the output length.
    int size() const override { return 8; }

    KY_NUMERIC_ACCESSOR(InputGain)
    KY_NUMERIC_ACCESSOR(LowCutFilterFrequency)
    KY_NUMERIC_ACCESSOR(HighCutFilterFrequency)
    KY_NUMERIC_ACCESSOR(OutputLevel)
    KY_NUMERIC_ACCESSOR(OutputPanning)
    KY_NUMERIC_ACCESSOR(OutputFrontRear)
    KY_NUMERIC_ACCESSOR(SendToReverb)
    KY_NUMERIC_ACCESSOR(SendToChorus)

private:
    // Row order is free, but each offset must stay unique within the 8 bytes.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyMixer)
