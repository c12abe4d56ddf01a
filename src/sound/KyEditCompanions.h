#pragma once

#include <QString>

class KyContainer;

// The constant companions of an editing object's parameters, read from the record's child
// at each call so that they always tell what the record itself enforces.
namespace KyEditCompanions {

enum Which { Default, Max, Min };

// Default, maximum or minimum of the numeric child under `key`; `fallback` without a
// record, without such a child or when the child is not numeric.
int numeric(const KyContainer *record, const QString &key, Which which, int fallback);

// Maximum size of the value child under `key`; 0 without a record or child.
int maxSize(const KyContainer *record, const QString &key);

} // namespace KyEditCompanions
