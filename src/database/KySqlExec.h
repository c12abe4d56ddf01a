#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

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

// Bound values of one statement for a run of ids: SQLite takes a limited number per statement.
constexpr int IdsPerStatement = 400;

// "?, ?, ?": the placeholders of `count` bound values.
QString placeholders(int count);

// Runs `work` on each run of at most IdsPerStatement of the ids, in order, with the run's values
// and placeholders; false as soon as one run's work is.
bool inRuns(const QList<int> &ids,
            const std::function<bool(const QVariantList &run, const QString &marks)> &work);

} // namespace KySql
