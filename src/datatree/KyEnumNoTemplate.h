#pragma once

#include "KyNumeric.h"

#include <QMap>

class KyEnumNoTemplate;
using KyEnumNoTemplatePtr = QSharedPointer<KyEnumNoTemplate>;
using KyEnumNoTemplateConstPtr = QSharedPointer<const KyEnumNoTemplate>;

// A numeric holding a value of a registered enumeration; stored and written as
// its number, named by key only for people.
class KyEnumNoTemplate : public KyNumeric
{
public:
    KyEnumNoTemplate(int value, int byteSize, int max, int min);
    KyEnumNoTemplate(int value, int byteSize, int max, int min, int defaultValue);

    virtual QMap<int, QString> getEnumKeys() const = 0;
    virtual QString getEnumKey() const = 0;
};

KY_DECLARE_DEBUG_OPERATORS(KyEnumNoTemplate)

Q_DECLARE_METATYPE(KyEnumNoTemplatePtr)
Q_DECLARE_METATYPE(KyEnumNoTemplateConstPtr)
