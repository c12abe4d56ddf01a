/*
 * Declares the equalizer record: gains, frequencies and quality factors are separate children, and
 * a static table places them in the binary structure.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the four-band equalizer: the record of the `FX_equalizer` structure.
class KyEqualizer : public KyEffectSettings
{
public:
    KyEqualizer();
    KyEqualizer(const KyEqualizer &other) = default;
    ~KyEqualizer() override = default;

    static QSharedPointer<KyEqualizer> fromKyMusicBinary(const FX_equalizer &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // The eleven fields leave one byte over, which the writer's zero-filled buffer supplies.
    int size() const override { return 12; }

    KY_NUMERIC_ACCESSOR(OnOff)
    KY_NUMERIC_ACCESSOR(LowBandGain)
    KY_NUMERIC_ACCESSOR(LowMidBandGain)
    KY_NUMERIC_ACCESSOR(HighMidBandGain)
    KY_NUMERIC_ACCESSOR(HighBandGain)
    KY_NUMERIC_ACCESSOR(LowBandFrequency)
    KY_NUMERIC_ACCESSOR(LowMidBandFrequency)
    KY_NUMERIC_ACCESSOR(HighMidBandFrequency)
    KY_NUMERIC_ACCESSOR(HighBandFrequency)
    KY_NUMERIC_ACCESSOR(LowMidBandQualityFactor)
    KY_NUMERIC_ACCESSOR(HighMidBandQualityFactor)

private:
    // Defined in the source file, where the initializer fixes the number of rows; other files see
    // an array of unknown length.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyEqualizer)
