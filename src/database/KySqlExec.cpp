#include "KySqlExec.h"

#include <QSqlQuery>

bool KySql::execWith(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}
