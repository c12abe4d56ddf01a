// Changes of many items at once: deleting them, putting them into a list or taking them out of one,
// taking them out of the community list. Each runs in one transaction over runs of bound ids, so
// that a thousand items cost a few statements and one commit rather than a thousand of each; the
// whole change is made or none of it (the user is told why), answered by one signal and logged in
// one line.
#include "ThreadLocal.h"

#include "KyFilesAside.h"
#include "KyGuiCalls.h"
#include "KyLogging.h"
#include "KyScopedTransaction.h"
#include "KySqlExec.h"
#include "KyStoredFiles.h"
#include "Notification.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using KySql::execWith;
using namespace KyGuiCalls;

namespace {

// Each id once, in increasing order, without the ids no row has.
QList<int> cleanIds(const QList<int> &ids)
{
    QList<int> clean;
    clean.reserve(ids.size());
    for (int id : ids) {
        if (id >= 0)
            clean.append(id);
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first: {7, 3, -1, 3}
    // loses -1 in the loop, is sorted to {3, 3, 7} and ends as {3, 7}.
    std::sort(clean.begin(), clean.end());
    clean.erase(std::unique(clean.begin(), clean.end()), clean.end());
    return clean;
}

Notification::Category categoryOf(bool sounds)
{
    return sounds ? Notification::Sound : Notification::Music;
}

KyStoredFiles::Kind kindOf(bool sounds)
{
    return sounds ? KyStoredFiles::Kind_Sound : KyStoredFiles::Kind_Music;
}

} // namespace

// Returns the rows changed over all runs, or -1 if a run failed; 0 is a success that touched no
// row, so callers test for < 0. The statement arrives with one % marker left, which arg() fills
// with the run's placeholders, and the leading values are bound before the ids, so their question
// marks must stand before the IN list. No transaction is opened here: what earlier runs changed is
// undone only if the caller holds one and leaves it uncommitted.
int ThreadLocal::execOnIds(const QString &statement, const QVariantList &leading, const QList<int> &ids)
{
    int changed = 0;
    QSqlQuery query(m_db);
    const bool done = KySql::inRuns(ids, [&](const QVariantList &run, const QString &marks) {
        if (!execWith(query, statement.arg(marks), leading + run)) {
            qCCritical(LOG_CAT_DB) << "statement on" << run.size()
                                   << "items failed :" << query.lastError().text();
            return false;
        }
        changed += query.numRowsAffected();
        return true;
    });
    return done ? changed : -1;
}

// Hands each selected row to use while the query stands on it, so use must copy what it wants to
// keep. When a later run fails, use has already seen the rows of the earlier ones: after false,
// whatever it gathered is partial and must not be acted on.
bool ThreadLocal::selectOnIds(const QString &statement, const QVariantList &leading, const QList<int> &ids,
                              const std::function<void(const QSqlQuery &)> &use)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    return KySql::inRuns(ids, [&](const QVariantList &run, const QString &marks) {
        if (!execWith(query, statement.arg(marks), leading + run)) {
            qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
            return false;
        }
        while (query.next())
            use(query);
        // Ends the read before the same query object takes the next run, and before the callers go
        // on to write and commit.
        query.finish();
        return true;
    });
}

// Reads which lists the items are in now. An id for which the select returns no row, such as one
// of another user, has no entry, so the result can be shorter than ids.
KyItemLists ThreadLocal::itemsLists(const ListTables &tables, const QList<int> &ids)
{
    KyItemLists lists;
    lists.reserve(ids.size());
    const int user = getCurrentUserID();
    // The run is taken by value because the user id is appended to it. Here the user's question
    // mark stands after the IN list, the reverse of execOnIds, and the values must follow that
    // order.
    KySql::inRuns(ids, [&](QVariantList values, const QString &marks) {
        values.append(user);
        const QList<KyModelDisplayData> rows =
            tables.sounds
                ? getSoundsDisplayDataFromDBWhere(
                      KySqlSelection(QStringLiteral("s.ID IN (%1) AND s.User_ID = ?").arg(marks), values))
                : getMusicsDisplayDataFromDBWhere(KySqlSelection(
                      QStringLiteral("KyMusics.ID IN (%1) AND KyMusics.User_ID = ?").arg(marks), values));
        for (const KyModelDisplayData &row : rows)
            lists.append({row.databaseId(), row.lists()});
        return true;
    });
    return lists;
}

// Selects the rows, sets their files aside, deletes the rows and commits, in that order. On false
// the transaction ends uncommitted when this returns, but files still holds what was set aside:
// the caller must then put it back, or finish with it after true. The list deleted is written only
// after the commit.
bool ThreadLocal::deleteItems(const ListTables &tables, const QList<int> &ids, QList<int> *deleted,
                              KyFilesAside *files)
{
    KyScopedTransaction transaction(m_db);
    if (!transaction.isActive())
        return false;
    const int user = getCurrentUserID();
    QVector<QPair<int, QString>> rows;
    // The first arg() fills %1 with the table and leaves %2, which is then the lowest marker and
    // takes the placeholders inside selectOnIds.
    if (!selectOnIds(
            QStringLiteral("SELECT ID, FilePath FROM %1 WHERE User_ID = ? AND ID IN (%2)").arg(tables.items),
            {user}, ids, [&rows](const QSqlQuery &query) {
                rows.append({query.value(0).toInt(), query.value(1).toString()});
            }))
        return false;
    // Holds the ids that really have a row of this user, so the delete, the signal and the log
    // count go by these and not by what was asked.
    QList<int> found;
    found.reserve(rows.size());
    for (const auto &row : qAsConst(rows)) {
        // A file that cannot be set aside stops the change before any row is deleted.
        if (!files->setAside(row.second))
            return false;
        found.append(row.first);
    }
    // The memberships go with the rows.
    if (execOnIds(QStringLiteral("DELETE FROM %1 WHERE User_ID = ? AND ID IN (%2)").arg(tables.items), {user},
                  found) < 0 ||
        !transaction.commit())
        return false;
    *deleted = found;
    return true;
}

// Owns the set-aside files across deleteItems, because their fate is settled only once its
// transaction has ended: back in place after a failure, finished with after the commit.
bool ThreadLocal::deleteItemsAnnounced(const ListTables &tables, const QList<int> &asked)
{
    const QList<int> ids = cleanIds(asked);
    QList<int> deleted;
    KyFilesAside files;
    if (!deleteItems(tables, ids, &deleted, &files)) {
        files.putBack();
        // The rows are all still there: a lone item is named.
        const bool one = ids.size() == 1;
        // The count is taken after cleaning, so a request for {5, 5} is a lone item and is named,
        // while an empty request gets the plural text and does not reach first().
        const QString text =
            one ? tr("Deleting %1").arg((this->*tables.displayDataById)(ids.first()).displayString())
                : (tables.sounds ? tr("Deleting ze-vorods") : tr("Deleting ky-musics"));
        const QString failure = tables.sounds ? (one ? tr("Failed: the ze-vorod could not be deleted.")
                                                     : tr("Failed: the ze-vorods could not be deleted."))
                                              : (one ? tr("Failed: the ky-music could not be deleted.")
                                                     : tr("Failed: the ky-musics could not be deleted."));
        notifyFailure(categoryOf(tables.sounds), text,
                      withCause(failure, KyStoredFiles::writeProblem(kindOf(tables.sounds))));
        return false;
    }
    qCInfo(LOG_CAT_DB).nospace() << deleted.size() << " of " << ids.size() << " " << tables.plural
                                 << " deleted";
    // The signal is a member pointer held in tables, which lets one body serve both kinds.
    emit(this->*tables.itemsDeleted)(deleted);
    // The rows are gone and told: their files go last, which a busy disk may take its time over.
    files.done();
    return true;
}

bool ThreadLocal::changeMembersAnnounced(const ListTables &tables, const QList<int> &asked,
                                         const QString &listName, bool add)
{
    const QList<int> ids = cleanIds(asked);
    const int user = getCurrentUserID();
    // Both start at -1, so each early way out reads as a failure below: no transaction, no such
    // list, a failed statement.
    int list = -1;
    int changed = -1;
    KyItemLists lists;
    {
        KyScopedTransaction transaction(m_db);
        // The insert binds the list twice, first as the value stored and then to skip items
        // already in it. Adding 4, 5 and 6 to a list that holds 5 inserts two rows and logs 2 of
        // 3, without a duplicate membership. In both statements arg() fills the table and column
        // names and leaves %4 for the ids.
        if (transaction.isActive() && (list = listId(tables, listName)) >= 0) {
            // The items must be the current user's, and so is the list (looked up above).
            changed =
                add ? execOnIds(QStringLiteral(
                                    "INSERT INTO %1 (%2, List_ID) SELECT ID, ? FROM %3 WHERE User_ID = "
                                    "? AND ID NOT IN (SELECT %2 FROM %1 WHERE List_ID = ?) AND ID IN (%4)")
                                    .arg(tables.members, tables.member, tables.items),
                                {list, user, list}, ids)
                    : execOnIds(QStringLiteral(
                                    "DELETE FROM %1 WHERE List_ID = ? AND %2 IN (SELECT ID FROM %3 WHERE "
                                    "User_ID = ? AND ID IN (%4))")
                                    .arg(tables.members, tables.member, tables.items),
                                {list, user}, ids);
            if (changed >= 0) {
                // Read after the change but inside the transaction, so the lists show the new
                // memberships. They cover the ids asked for, including items whose membership did
                // not change.
                lists = itemsLists(tables, ids);
                if (!transaction.commit())
                    changed = -1;
            }
        }
    }
    if (changed < 0) {
        const QString failure = add ? tr("Failed: nothing was added to the list.")
                                    : tr("Failed: nothing was taken out of the list.");
        // With list still at -1 no statement was tried, so no write problem is given as the cause.
        notifyFailure(
            categoryOf(tables.sounds),
            add ? tr("Adding to %1").arg(listName) : tr("Removing from %1").arg(listName),
            withCause(failure, list < 0 ? QString() : KyStoredFiles::writeProblem(kindOf(tables.sounds))));
        return false;
    }
    qCInfo(LOG_CAT_DB).nospace() << changed << " of " << ids.size() << " " << tables.plural
                                 << (add ? " added to list " : " taken out of list ") << list;
    emit(this->*tables.itemsListsChanged)(lists);
    return true;
}

// Being in the community list is a flag in the item's own row, so this clears a column where
// changeMembersAnnounced deletes membership rows.
bool ThreadLocal::leaveCommunityAnnounced(const ListTables &tables, const QList<int> &asked)
{
    const QList<int> ids = cleanIds(asked);
    const int user = getCurrentUserID();
    QList<int> left;
    bool done = false;
    {
        KyScopedTransaction transaction(m_db);
        // The chain stops at the first failure and so skips the commit. Its order also matters for
        // the data: the select fills left before the update reads it. Of 2, 5 and 9, with 5 not
        // flagged, left becomes {2, 9}, and just those two are updated, signalled and logged as 2
        // of 3.
        done = transaction.isActive() &&
               selectOnIds(
                   QStringLiteral("SELECT ID FROM %1 WHERE User_ID = ? AND IsFromCommunity <> 0 AND ID IN "
                                  "(%2)")
                       .arg(tables.items),
                   {user}, ids, [&left](const QSqlQuery &query) { left.append(query.value(0).toInt()); }) &&
               execOnIds(QStringLiteral("UPDATE %1 SET IsFromCommunity = 0 WHERE User_ID = ? AND ID IN (%2)")
                             .arg(tables.items),
                         {user}, left) >= 0 &&
               transaction.commit();
    }
    if (!done) {
        notifyFailure(categoryOf(tables.sounds), tr("Removing from the community list"),
                      withCause(tr("Failed: nothing was taken out of the list."),
                                KyStoredFiles::writeProblem(kindOf(tables.sounds))));
        return false;
    }
    qCInfo(LOG_CAT_DB).nospace() << left.size() << " of " << ids.size() << " " << tables.plural
                                 << " taken out of the community list";
    emit(this->*tables.itemsLeftCommunity)(left);
    return true;
}

// ---- The slots of both kinds ------------------------------------------------------------

bool ThreadLocal::deleteMusics(QList<int> musicIds)
{
    // The slots differ only in the tables they pass, which carry the table names, the signals and
    // the kind used for texts and notifications.
    return deleteItemsAnnounced(musicTables(), musicIds);
}

bool ThreadLocal::addMusicsToList(QList<int> musicIds, QString listName)
{
    // The last argument chooses the direction: true adds to the list, false takes out of it.
    return changeMembersAnnounced(musicTables(), musicIds, listName, true);
}

bool ThreadLocal::removeMusicsFromList(QList<int> musicIds, QString listName)
{
    return changeMembersAnnounced(musicTables(), musicIds, listName, false);
}

bool ThreadLocal::removeMusicsFromCommunityList(QList<int> musicIds)
{
    return leaveCommunityAnnounced(musicTables(), musicIds);
}

bool ThreadLocal::deleteSounds(QList<int> soundIds)
{
    return deleteItemsAnnounced(soundTables(), soundIds);
}

bool ThreadLocal::addSoundsToList(QList<int> soundIds, QString listName)
{
    return changeMembersAnnounced(soundTables(), soundIds, listName, true);
}

bool ThreadLocal::removeSoundsFromList(QList<int> soundIds, QString listName)
{
    return changeMembersAnnounced(soundTables(), soundIds, listName, false);
}

bool ThreadLocal::removeSoundsFromCommunityList(QList<int> soundIds)
{
    return leaveCommunityAnnounced(soundTables(), soundIds);
}
