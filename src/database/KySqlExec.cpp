/*
 * Small helpers for running bound statements, reading the new row's id and splitting long id lists
 * over several statements.
 */
#include "KySqlExec.h"

#include "KyLogging.h"

#include <QSqlError>
#include <QSqlQuery>

bool KySql::execWith(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    // Returns before binding, so the query still holds the prepare error for logFailure().
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

void KySql::logFailure(const QSqlQuery &query)
{
    qCCritical(LOG_CAT_DB) << "ERROR:" << query.lastQuery()
                           << "failed with error:" << query.lastError().text();
}

int KySql::insertedId(const QSqlQuery &query)
{
    const QVariant lastId = query.lastInsertId();
    if (!lastId.isValid()) {
        qCCritical(LOG_CAT_DB) << "Last inserted id not valid";
        return -1;
    }
    bool ok = false;
    const int id = lastId.toInt(&ok);
    if (!ok) {
        qCCritical(LOG_CAT_DB) << "Can't convert last inserted id to int : " << lastId;
        return -1;
    }
    return id;
}

QString KySql::placeholders(int count)
{
    QString text = QStringLiteral("?");
    text.reserve(count * 3);
    for (int i = 1; i < count; ++i)
        text += QStringLiteral(", ?");
    return count > 0 ? text : QString();
}

// An empty list runs no work and returns true. Runs finished before a failing one are not undone
// here, so a caller that needs all or nothing must hold a transaction.
bool KySql::inRuns(const QList<int> &ids,
                   const std::function<bool(const QVariantList &run, const QString &marks)> &work)
{
    // With 400 ids per statement, 900 ids give runs of 400, 400 and 100.
    for (int at = 0; at < ids.size(); at += IdsPerStatement) {
        const int size = qMin(IdsPerStatement, ids.size() - at);
        QVariantList run;
        run.reserve(size);
        for (int i = at; i < at + size; ++i)
            run.append(ids.at(i));
        if (!work(run, placeholders(size)))
            return false;
    }
    return true;
}
