// Items of both kinds: the display data and the files of selected rows, and storing a new
// item with its file.
#include "ThreadLocal.h"

#include "KyLogging.h"
#include "KySqlExec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using KySql::execWith;

// Runs the selects through one helper, which binds the selection's values and logs a failure; both
// readers then yield nothing. The display reader builds model data row by row and resolves list
// ids through a name map kept for that one call. The file reader passes a row on only if its file
// could be read. Storing works in the opposite direction: the file is put in place first, then the
// row that names it.
bool ThreadLocal::selectItems(QSqlQuery &query, const QString &statement, const KySqlSelection &selection)
{
    query.setForwardOnly(true);
    if (execWith(query, statement, selection.values))
        return true;
    qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text() << "--> (" << statement
                           << ")";
    return false;
}

QList<KyModelDisplayData> ThreadLocal::itemsDisplayData(const ListTables &tables, const QString &statement,
                                                        const KySqlSelection &selection, int sizeColumn,
                                                        int communityColumn, int listsColumn,
                                                        void (*addFields)(const QSqlQuery &,
                                                                          KyModelDisplayData::OtherData *))
{
    QList<KyModelDisplayData> result;
    QSqlQuery query(m_db);
    if (!selectItems(query, statement, selection))
        return result;
    // Shared by the rows of this call: the lists table is read at most once, and not at all while
    // no row has a list id.
    QMap<qlonglong, QString> listNames;
    bool listNamesRead = false;
    while (query.next()) {
        const QStringList lists =
            namesOfListIds(tables, query.value(listsColumn).toString(), &listNames, &listNamesRead);
        KyModelDisplayData::OtherData other;
        other.set(KyModelDisplayData::OtherData::Size, query.value(sizeColumn).toInt());
        other.set(KyModelDisplayData::OtherData::IsFromCommunity, query.value(communityColumn).toBool());
        other.set(KyModelDisplayData::OtherData::AssociatedGameId, 0);
        // Runs after the defaults, so it can replace them, such as the 0 set just above. Null
        // means there is nothing to add.
        if (addFields)
            addFields(query, &other);
        result.append(KyModelDisplayData(false, false, true, query.value(1).toString(),
                                         query.value(0).toInt(), lists, other));
    }
    return result;
}

void ThreadLocal::readStoredItems(const QString &statement, const KySqlSelection &selection, int pathColumn,
                                  const std::function<void(const QSqlRecord &, const QByteArray &)> &use)
{
    QSqlQuery query(m_db);
    if (!selectItems(query, statement, selection))
        return;
    // Every row is read before any file: use may run statements of its own.
    QVector<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    query.finish();
    for (const QSqlRecord &row : qAsConst(rows)) {
        QByteArray bytes;
        // A row whose file cannot be read is skipped, and the caller is not told.
        if (KyStoredFiles::read(row.value(pathColumn).toString(), &bytes))
            use(row, bytes);
    }
}

int ThreadLocal::insertStoredItem(const KyLibraryItem &item, const QString &statement, QVariantList values)
{
    const QString path =
        item.isWrittenAhead()
            ? item.placeWritten()
            : KyStoredFiles::store(item.isSound() ? KyStoredFiles::Kind_Sound : KyStoredFiles::Kind_Music,
                                   item.binary());
    if (path.isEmpty())
        return -1;
    // Appended last, so the statement's final two placeholders must be the path and the user id,
    // in that order.
    values << path << getCurrentUserID();
    QSqlQuery query(m_db);
    if (!execWith(query, statement, values)) {
        qCCritical(LOG_CAT_DB) << "ERROR : INSERT query didn't work !! (" << query.lastError().text() << ")";
        // No row names the file: nothing would ever read or remove it.
        KyStoredFiles::remove(path);
        return -1;
    }
    return KySql::insertedId(query);
}
