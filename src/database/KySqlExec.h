#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace KySql {

// Prepares a fixed statement, binds the values to its placeholders in order and runs
// it; false when preparing or running fails, the query keeping the error.
bool execWith(QSqlQuery &query, const QString &statement, const QVariantList &values);

} // namespace KySql
