/*
 * Declares the chorus record, whose accessors, defaults and binary layout all rest on one static
 * field table shared by its instances.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the chorus-type modulation unit: the record of the `FX_chorus` structure.
class KyChorus : public KyEffectSettings
{
public:
    KyChorus();
    KyChorus(const KyChorus &other) = default;
    ~KyChorus() override = default;

    static QSharedPointer<KyChorus> fromKyMusicBinary(const FX_chorus &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Length of the output buffer in bytes; it must stay above the highest offset in the table.
    int size() const override { return 10; }

    KY_NUMERIC_ACCESSOR(Mode)
    KY_NUMERIC_ACCESSOR(EffectLevel)
    KY_NUMERIC_ACCESSOR(DelayTime)
    KY_NUMERIC_ACCESSOR(Feedback)
    KY_NUMERIC_ACCESSOR(InputHighPassFilterFrequency)
    KY_NUMERIC_ACCESSOR(HDAmp)
    KY_NUMERIC_ACCESSOR(ModulationDepth)
    KY_NUMERIC_ACCESSOR(ModulationRate)
    KY_NUMERIC_ACCESSOR(TremoloShape)
    KY_NUMERIC_ACCESSOR(RotarySpeed)

private:
    // The array has no bound here, so its length can be computed only after the definition, which
    // is why fieldCount is defined in the source file.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyChorus)
