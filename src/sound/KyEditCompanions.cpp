/*
 * Reads one constant of a record's child by key and answers with a plain number when the record or
 * a fitting child is missing, so callers need no null checks of their own.
 */
#include "KyEditCompanions.h"

#include "KyContainer.h"
#include "KyNumeric.h"
#include "KyValue.h"

namespace KyEditCompanions {

int numeric(const KyContainer *record, const QString &key, Which which, int fallback)
{
    if (!record)
        return fallback;
    const auto child = record->getChildAs<KyNumeric>(key);
    if (!child)
        return fallback;
    switch (which) {
    case Default:
        return child->getDefault();
    case Max:
        return child->getMax();
    case Min:
        return child->getMin();
    }
    // Reached only when `which` holds none of the three enumerators, since each case returns.
    return fallback;
}

int maxSize(const KyContainer *record, const QString &key)
{
    if (!record)
        return 0;
    const auto child = record->getChildAs<KyValue>(key);
    return child ? child->getMaxSize() : 0;
}

} // namespace KyEditCompanions
