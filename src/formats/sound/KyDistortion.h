/*
 * Declares the distortion record, with accessors over child values and a static table that fixes
 * their place in the binary structure.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the distortion unit: the record of the `FX_distortion` structure.
class KyDistortion : public KyEffectSettings
{
public:
    KyDistortion();
    KyDistortion(const KyDistortion &other) = default;
    ~KyDistortion() override = default;

    static QSharedPointer<KyDistortion> fromKyMusicBinary(const FX_distortion &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Must match the structure's length, not the number of fields, which is seven.
    int size() const override { return 8; }

    KY_NUMERIC_ACCESSOR(OnOff)
    KY_NUMERIC_ACCESSOR(PreGain)
    KY_NUMERIC_ACCESSOR(EffectType)
    KY_NUMERIC_ACCESSOR(LowPassFilterFrequency)
    KY_NUMERIC_ACCESSOR(LowPassFilterResonance)
    KY_NUMERIC_ACCESSOR(PostGain)
    KY_NUMERIC_ACCESSOR(Drive)

private:
    // Private to this class; the base class gets the table and its count as arguments on each read
    // or write.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyDistortion)
