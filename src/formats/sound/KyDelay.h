/*
 * Declares the delay record, a set of numeric children whose offsets and limits come from a static
 * table.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the delay (Mode 0 mono, 1 stereo): the record of the `FX_delay` structure.
class KyDelay : public KyEffectSettings
{
public:
    KyDelay();
    KyDelay(const KyDelay &other) = default;
    ~KyDelay() override = default;

    static QSharedPointer<KyDelay> fromKyMusicBinary(const FX_delay &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Size of the whole structure, including the final byte that no field uses; the writer
    // allocates this many bytes.
    int size() const override { return 8; }

    KY_NUMERIC_ACCESSOR(OnOff)
    KY_NUMERIC_ACCESSOR(Mode)
    KY_NUMERIC_ACCESSOR(PreLowPassFilter)
    KY_NUMERIC_ACCESSOR(EffectLevel)
    KY_NUMERIC_ACCESSOR(EffectTime)
    KY_NUMERIC_ACCESSOR(Feedback)
    KY_NUMERIC_ACCESSOR(HDAmp)

private:
    // The order of rows is free for reading and writing, since each row carries its own offset.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyDelay)
