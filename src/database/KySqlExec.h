#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace KySql {

// Prepares a fixed statement, binds the values to its placeholders in order and runs
// it; false when preparing or running fails, the query keeping the error.
bool execWith(QSqlQuery &query, const QString &statement, const QVariantList &values);

// Logs the statement a query ran and the error it failed with.
void logFailure(const QSqlQuery &query);

// The id of the row an INSERT just added; -1, logged, when the driver gives none that
// fits an int.
int insertedId(const QSqlQuery &query);

} // namespace KySql
