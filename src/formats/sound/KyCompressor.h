/*
 * Declares the compressor record, which keeps its values as child objects and its layout in a
 * static table.
 */
#pragma once

#include "KyEffectSettings.h"
#include "KyInstrStructs.h"

// Settings of the compressor: the record of the `FX_compressor` structure.
class KyCompressor : public KyEffectSettings
{
public:
    KyCompressor();
    KyCompressor(const KyCompressor &other) = default;
    ~KyCompressor() override = default;

    static QSharedPointer<KyCompressor> fromKyMusicBinary(const FX_compressor &data);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // One byte more than the seven fields take, so the written structure ends with a zero byte.
    int size() const override { return 8; }

    KY_NUMERIC_ACCESSOR(OnOff)
    KY_NUMERIC_ACCESSOR(AttackTime)
    KY_NUMERIC_ACCESSOR(ReleaseTime)
    KY_NUMERIC_ACCESSOR(Threshold)
    KY_NUMERIC_ACCESSOR(Ratio)
    KY_NUMERIC_ACCESSOR(Boost)
    KY_NUMERIC_ACCESSOR(KneeType)

private:
    // Rows hold the addresses of the static keys, so records must not be built before those keys
    // are constructed.
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyCompressor)
