#include "KySqlExec.h"

#include "KyLogging.h"

#include <QSqlError>
#include <QSqlQuery>

bool KySql::execWith(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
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
