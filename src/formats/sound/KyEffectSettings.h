#pragma once

#include "KyContainer.h"
#include "KyFieldTable.h"

#include <QDebug>
#include <QSharedPointer>

// Common base of the effect-unit records. Each unit is the image of one fixed
// instrument structure whose numeric fields are all single unsigned bytes.
class KyEffectSettings : public KyContainer
{
public:
    KyEffectSettings() = default;
    KyEffectSettings(const KyEffectSettings &other) = default;
    ~KyEffectSettings() override = default;

    QSharedPointer<KyObject> clone() const override;

protected:
    // Reads the table's fields from a structure of the unit's size; logs the
    // reader's warning once when a value had to be corrected.
    bool readStruct(const KyField *table, int count, const quint8 *data, const char *readerName);
    QByteArray writeStruct(const KyField *table, int count, int structSize) const;
};

KY_DECLARE_DEBUG_OPERATORS(KyEffectSettings)
