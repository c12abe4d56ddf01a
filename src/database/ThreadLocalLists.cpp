// Custom lists of both kinds: creation, removal, renaming, moves and positions, plus the
// sound-side membership and community edits. Each list operation runs in one
// transaction, and its signals go out once it is committed, in the order the steps ran.
#include "ThreadLocal.h"

#include "KyGuiCalls.h"
#include "KyLogging.h"
#include "KyScopedTransaction.h"
#include "KySqlExec.h"
#include "KyStoredFiles.h"
#include "Notification.h"

#include <QSqlError>
#include <QSqlQuery>

using KySql::execWith;

// Implements the list operations once for sounds and musics: a constant table per kind holds the
// SQL texts, log words, member functions and signals, and the slots at the end pick a table and
// pass it down. The middle layer does the database work and reports failure as false, -1 or a null
// pointer, while the announcing layer above it emits signals after a success. Creation, removal
// and moving rely on a user's positions running from 0 to count - 1 without gaps, and they keep
// them so. Most statements are bound to the current user, so ids and names of other users find
// nothing.
const ThreadLocal::ListTables &ThreadLocal::soundTables()
{
    // Filled by position, so the entries must keep the order of the fields in ListTables; two
    // neighbouring strings can be swapped without a compile error. The order of the placeholders
    // counts too: the membership insert is bound as item, user, list, user, and the membership
    // delete as item, list, item, user.
    static const ListTables tables{
        true,
        QStringLiteral("KySounds"),
        QStringLiteral("KySoundsLists"),
        QStringLiteral("KySoundsToLists"),
        QStringLiteral("KySound_ID"),
        QStringLiteral("SELECT ID, Name FROM KySoundsLists"),
        QStringLiteral("SELECT l.Name FROM KySoundsLists l JOIN KySoundsToLists stl ON l.ID = stl.List_ID "
                       "JOIN KySounds s ON s.ID = stl.KySound_ID WHERE s.ID = ? AND s.User_ID = ?"),
        QStringLiteral("SELECT ID FROM KySoundsLists WHERE Name = ? AND User_ID = ?"),
        QStringLiteral("SELECT FilePath FROM KySounds WHERE ID = ? AND User_ID = ?"),
        QStringLiteral("DELETE FROM KySounds WHERE ID = ? AND User_ID = ?"),
        QStringLiteral("INSERT INTO KySoundsToLists (KySound_ID, List_ID) SELECT s.ID, l.ID FROM KySounds s, "
                       "KySoundsLists l WHERE s.ID = ? AND s.User_ID = ? AND l.ID = ? AND l.User_ID = ?"),
        QStringLiteral(
            "DELETE FROM KySoundsToLists WHERE KySound_ID = ? AND List_ID = ? AND EXISTS (SELECT 1 "
            "FROM KySounds WHERE ID = ? AND User_ID = ?)"),
        QStringLiteral("UPDATE KySounds SET IsFromCommunity = 0 WHERE ID = ? AND User_ID = ?"),
        "invalid sound id",
        QStringLiteral("no ze-vorod of this user with that id"),
        "Failed to delete ze-vorod ",
        &ThreadLocal::getSoundDisplayDataFromDBById,
        &ThreadLocal::soundListsHaveChanged,
        &ThreadLocal::soundListHasBeenAdded,
        &ThreadLocal::soundListHasBeenRemoved,
        &ThreadLocal::soundListHasBeenRenamed,
        "ze-vorods",
        &ThreadLocal::soundsListsHaveChanged,
        &ThreadLocal::soundsHaveBeenDeleted,
        &ThreadLocal::soundsLeftCommunity};
    return tables;
}

const ThreadLocal::ListTables &ThreadLocal::musicTables()
{
    // Must mirror soundTables() entry by entry, placeholders included, because the shared code
    // binds the same values for both kinds. The leading false also selects the music branch in
    // renameList and the music notice in createListAnnounced.
    static const ListTables tables{
        false,
        QStringLiteral("KyMusics"),
        QStringLiteral("KyMusicsLists"),
        QStringLiteral("KyMusicsToLists"),
        QStringLiteral("KyMusic_ID"),
        QStringLiteral("SELECT ID, Name FROM KyMusicsLists"),
        QStringLiteral("SELECT l.Name FROM KyMusicsLists l JOIN KyMusicsToLists mtl ON l.ID = mtl.List_ID "
                       "JOIN KyMusics m ON m.ID = mtl.KyMusic_ID WHERE m.ID = ? AND m.User_ID = ?"),
        QStringLiteral("SELECT ID FROM KyMusicsLists WHERE Name = ? AND User_ID = ?"),
        QStringLiteral("SELECT FilePath FROM KyMusics WHERE ID = ? AND User_ID = ?"),
        QStringLiteral("DELETE FROM KyMusics WHERE ID = ? AND User_ID = ?"),
        QStringLiteral("INSERT INTO KyMusicsToLists (KyMusic_ID, List_ID) SELECT m.ID, l.ID FROM KyMusics m, "
                       "KyMusicsLists l WHERE m.ID = ? AND m.User_ID = ? AND l.ID = ? AND l.User_ID = ?"),
        QStringLiteral(
            "DELETE FROM KyMusicsToLists WHERE KyMusic_ID = ? AND List_ID = ? AND EXISTS (SELECT 1 "
            "FROM KyMusics WHERE ID = ? AND User_ID = ?)"),
        QStringLiteral("UPDATE KyMusics SET IsFromCommunity = 0 WHERE ID = ? AND User_ID = ?"),
        "invalid music id",
        QStringLiteral("no ky-music of this user with that id"),
        "Failed to delete music ",
        &ThreadLocal::getMusicDisplayDataFromDBById,
        &ThreadLocal::musicListsHaveChanged,
        &ThreadLocal::musicListHasBeenAdded,
        &ThreadLocal::musicListHasBeenRemoved,
        &ThreadLocal::musicListHasBeenRenamed,
        "ky-musics",
        &ThreadLocal::musicsListsHaveChanged,
        &ThreadLocal::musicsHaveBeenDeleted,
        &ThreadLocal::musicsLeftCommunity};
    return tables;
}

QMap<qlonglong, QString> ThreadLocal::readListNames(const ListTables &tables)
{
    // Maps list id to name for the whole table, since the statement has no user condition. A
    // failed query gives an empty map without a log line, and ids then resolve to no names.
    QMap<qlonglong, QString> names;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(tables.allListNames)) {
        while (query.next())
            names.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    return names;
}

// Turns a comma-separated id text into list names, in the order of the ids. The map and the flag
// belong to the caller and carry over from row to row: the first text that is not empty triggers
// the read. The flag, not the map's emptiness, records that it was done, so a failed or empty read
// is not repeated for later rows.
QStringList ThreadLocal::namesOfListIds(const ListTables &tables, const QString &ids,
                                        QMap<qlonglong, QString> *names, bool *namesRead)
{
    QStringList lists;
    if (ids.isEmpty())
        return lists;
    if (!*namesRead) {
        *names = readListNames(tables);
        *namesRead = true;
    }
    // Read in place: a library read splits one of these for every row.
    int start = 0;
    // With "3,,7" the first pass takes "3" and sets start to 2. The second finds a comma right
    // there, skips the empty piece and sets start to 3. The third finds no comma, takes "7" up to
    // the end at 4, and start becomes 5, which ends the loop.
    while (start < ids.size()) {
        int end = ids.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = ids.size();
        if (end > start) {
            // An id without an entry in the map gives an empty string and is left out, so the
            // result can be shorter than the id text.
            const QString name = names->value(QStringRef(&ids, start, end - start).toLongLong());
            if (!name.isEmpty())
                lists.append(name);
        }
        start = end + 1;
    }
    return lists;
}

// The condition goes into the SQL text as it stands and only the values are bound, so it has to be
// fixed text with ? marks. An empty result means either no match or a failed query; createList
// treats both as failure.
QVector<KyListPtr> ThreadLocal::listsWhere(const ListTables &tables, const KySqlSelection &selection)
{
    qCDebug(LOG_CAT_DB) << selection.where;
    QVector<KyListPtr> lists;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!execWith(query,
                  QStringLiteral("SELECT ID, Name FROM %1 WHERE %2").arg(tables.lists, selection.where),
                  selection.values)) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return lists;
    }
    while (query.next())
        lists.append(KyListPtr::create(query.value(1).toString(), KyList::Custom));
    return lists;
}

// Goes through the membership table with the item's owner as a condition, so another user's item
// gives an empty result, the same as an item without lists or a failed query.
QStringList ThreadLocal::itemLists(const ListTables &tables, int itemId)
{
    qCDebug(LOG_CAT_DB) << itemId;
    QStringList names;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!execWith(query, tables.itemListNames, {itemId, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return names;
    }
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Returns -1 on failure, which differs from the 0 of a user without lists. Callers must test for
// it before calculating with the count, since createList uses the number directly as a position.
int ThreadLocal::listsCount(const ListTables &tables)
{
    QSqlQuery query(m_db);
    if (!execWith(query, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE User_ID = ?").arg(tables.lists),
                  {getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return -1;
    }
    if (!query.next()) {
        qCWarning(LOG_CAT_DB) << "SELECT COUNT(*) result is empty";
        return -1;
    }
    bool ok = false;
    const int count = query.value(0).toInt(&ok);
    if (!ok) {
        qCCritical(LOG_CAT_DB) << "Result error (list count) -->" << query.value(0);
        return -1;
    }
    return count;
}

// Looks the name up among the current user's lists and takes the first row. A failed query and an
// unknown name both end in -1 and the same log line, so callers can only tell that there is no
// usable id.
int ThreadLocal::listId(const ListTables &tables, const QString &name)
{
    qCDebug(LOG_CAT_DB) << name;
    QSqlQuery query(m_db);
    if (execWith(query, tables.listIdByName, {name, getCurrentUserID()}) && query.next())
        return query.value(0).toInt();
    qCCritical(LOG_CAT_DB) << "List not found : " << name;
    return -1;
}

// Valid positions start at 0, so -1 can stand for both a failed query and a list that is not the
// user's.
int ThreadLocal::listPosition(const ListTables &tables, int id)
{
    QSqlQuery query(m_db);
    if (execWith(query,
                 QStringLiteral("SELECT Position FROM %1 WHERE ID = ? AND User_ID = ?").arg(tables.lists),
                 {id, getCurrentUserID()}) &&
        query.next())
        return query.value(0).toInt();
    qCCritical(LOG_CAT_DB) << "List not found : " << id;
    return -1;
}

// Adds delta to the position of the user's lists from first to last, both ends included. It opens
// no transaction of its own: during a move two lists share a position until the moved one is
// updated, so the caller's transaction has to span both statements.
bool ThreadLocal::shiftListPositions(const ListTables &tables, int first, int last, int delta)
{
    // An empty range counts as success. Removing the last of 4 lists, at position 3, asks for 4 to
    // 3 and has nothing to shift.
    if (first > last)
        return true;
    // One statement for the whole range: a range of a thousand lists costs one pass.
    QSqlQuery query(m_db);
    if (!execWith(
            query,
            QStringLiteral("UPDATE %1 SET Position = Position + ? WHERE User_ID = ? AND Position BETWEEN ? "
                           "AND ?")
                .arg(tables.lists),
            {delta, getCurrentUserID(), first, last})) {
        qCCritical(LOG_CAT_DB) << "Update query failed" << query.lastError().text();
        return false;
    }
    return true;
}

bool ThreadLocal::addItemToList(const ListTables &tables, int itemId, const QString &listName)
{
    qCDebug(LOG_CAT_DB) << itemId << "->" << listName;
    // -1 is what insertStoredItem returns when storing failed, so such an id is refused before any
    // query runs.
    if (itemId == -1) {
        qCCritical(LOG_CAT_DB) << tables.invalidId;
        return false;
    }
    const int id = listId(tables, listName);
    if (id < 0) {
        qCCritical(LOG_CAT_DB) << "list " << listName << " id not found";
        return false;
    }
    // Both the item and the list must be the current user's.
    QSqlQuery query(m_db);
    const int user = getCurrentUserID();
    const bool ok = execWith(query, tables.addMember, {itemId, user, id, user});
    // The insert selects its row from the item and list tables, so a missing item or one of
    // another user inserts nothing and raises no SQL error. The row count is what reveals that
    // case, and the log then gives the table's own text instead of an empty database error.
    if (!ok || query.numRowsAffected() != 1) {
        qCCritical(LOG_CAT_DB) << "INSERT query didn't work !! ("
                               << (ok ? tables.noSuchItem : query.lastError().text()) << ")";
        return false;
    }
    return true;
}

// Success means that the statement ran, not that a membership existed: unlike addItemToList, it
// does not check the row count. Removing an item that was not in the list therefore returns true
// as well.
bool ThreadLocal::removeItemFromList(const ListTables &tables, int itemId, const QString &listName)
{
    qCDebug(LOG_CAT_DB) << itemId << "->" << listName;
    const int id = listId(tables, listName);
    if (id < 0) {
        qCCritical(LOG_CAT_DB) << "ERROR : list " << listName << " id not found";
        return false;
    }
    QSqlQuery query(m_db);
    // The list is the user's (looked up above); the item must be too.
    if (!execWith(query, tables.removeMember, {itemId, id, itemId, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "ERROR : DELETE query didn't work !! (" << query.lastError().text() << ")";
        return false;
    }
    return true;
}

// An id that matches no row of the user still returns true, so a caller who needs to know that the
// item exists must check first, as removeSoundFromCommunityList does by loading the sound.
bool ThreadLocal::clearCommunityFlag(const ListTables &tables, int itemId)
{
    QSqlQuery query(m_db);
    if (!execWith(query, tables.clearCommunity, {itemId, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "ERROR : UPDATE query didn't work !! (" << query.lastError().text() << ")";
        return false;
    }
    return true;
}

int ThreadLocal::getMusicListsCount()
{
    return listsCount(musicTables());
}

int ThreadLocal::getMusicListPosition(int listId)
{
    qCDebug(LOG_CAT_DB) << listId;
    return listPosition(musicTables(), listId);
}

// Returns nothing, so a failed shift shows only in the log. Both bounds are included, and a range
// with first above last changes nothing.
void ThreadLocal::incrementMusicListsPositions(int first, int last, int delta)
{
    shiftListPositions(musicTables(), first, last, delta);
}

// Appends the list after the existing ones. Positions start at 0, so the count is the next free
// place: with lists at 0, 1 and 2 the new one gets 3. Counting inside the transaction ties that
// number to the insert. Each failing step returns a null pointer before the commit is reached.
KyListPtr ThreadLocal::createList(const ListTables &tables, const QString &name)
{
    KyScopedTransaction transaction(m_db);
    if (!transaction.isActive())
        return KyListPtr();
    const int count = listsCount(tables);
    if (count < 0) {
        qCCritical(LOG_CAT_DB) << "count < 0";
        return KyListPtr();
    }
    QSqlQuery query(m_db);
    if (!execWith(query,
                  QStringLiteral("INSERT INTO %1 (Position, Name, Icon, User_ID) VALUES (?, ?, NULL, ?)")
                      .arg(tables.lists),
                  {count, name, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "ERROR : INSERT list didn't work : " << query.lastError().text();
        return KyListPtr();
    }
    const int id = query.lastInsertId().toInt();
    if (id < 0) {
        qCCritical(LOG_CAT_DB) << "ID < 0 : " << id;
        return KyListPtr();
    }
    // Reads the new row back before the commit, so the object handed out is built from what the
    // table holds and not from the argument.
    const KySqlSelection selection(QStringLiteral("ID = ? AND User_ID = ?"), {id, getCurrentUserID()});
    const QVector<KyListPtr> read = listsWhere(tables, selection);
    // The order of the two tests matters: with nothing read back, the commit is not attempted.
    if (read.isEmpty() || !transaction.commit())
        return KyListPtr();
    return read.first();
}

// The steps depend on their order. Position, count and member ids are read while the list still
// exists, because the delete takes the row and its memberships away. The output is filled after
// that, so it describes the items without this list. Callers should use it only when the result is
// true, since the commit can still fail once it is filled.
bool ThreadLocal::removeList(const ListTables &tables, const QString &name, KyItemLists *members)
{
    KyScopedTransaction transaction(m_db);
    if (!transaction.isActive())
        return false;
    const int id = listId(tables, name);
    if (id < 0) {
        qCCritical(LOG_CAT_DB) << "List " << name << " id not found";
        return false;
    }
    const int position = listPosition(tables, id);
    if (position < 0) {
        qCCritical(LOG_CAT_DB) << "List " << name << " position not found";
        return false;
    }
    const int count = listsCount(tables);
    if (count < 0) {
        qCCritical(LOG_CAT_DB) << "List count < 0";
        return false;
    }
    QList<int> memberIds;
    QSqlQuery query(m_db);
    if (!execWith(query,
                  QStringLiteral("SELECT %1 FROM %2 WHERE List_ID = ? ORDER BY %1")
                      .arg(tables.member, tables.members),
                  {id})) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return false;
    }
    while (query.next())
        memberIds.append(query.value(0).toInt());
    // Ends the select before the same query object is used for the delete.
    query.finish();
    // The memberships go with the list row.
    if (!execWith(query, QStringLiteral("DELETE FROM %1 WHERE ID = ? AND User_ID = ?").arg(tables.lists),
                  {id, getCurrentUserID()}) ||
        query.numRowsAffected() != 1) {
        qCCritical(LOG_CAT_DB) << "ERROR : DELETE list didn't work : " << query.lastError().text();
        return false;
    }
    // Closes the gap left by the removed list. With 5 lists and position 1 removed, places 2 to 4
    // become 1 to 3. The count was taken before the delete, so count - 1 is still the last
    // occupied place.
    if (!shiftListPositions(tables, position + 1, count - 1, -1))
        return false;
    // What each former member now belongs to.
    *members = itemsLists(tables, memberIds);
    return transaction.commit();
}

// Renames the list and collects its items with their list names. The items are read after the
// update but inside the same transaction, so the names gathered already include the new one. As in
// removeList, the output counts only when the result is true.
bool ThreadLocal::renameList(const ListTables &tables, const QString &name, const QString &newName,
                             KyItemLists *members)
{
    KyScopedTransaction transaction(m_db);
    if (!transaction.isActive())
        return false;
    const int id = listId(tables, name);
    if (id < 0) {
        qCCritical(LOG_CAT_DB) << "List " << name << " id not found";
        return false;
    }
    QSqlQuery query(m_db);
    if (!execWith(query,
                  QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ? AND User_ID = ?").arg(tables.lists),
                  {newName, id, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "UPDATE list didn't work : " << query.lastError().text();
        return false;
    }
    const int user = getCurrentUserID();
    // The join's placeholder comes before the one in the WHERE clause in the finished SQL, so the
    // list id is bound first and the user second, although the join is passed as the last
    // argument.
    const QList<KyModelDisplayData> rows =
        tables.sounds
            ? getSoundsDisplayDataFromDBWhere(KySqlSelection(
                  QStringLiteral("s.User_ID = ?"), {id, user},
                  QStringLiteral(
                      "JOIN KySoundsToLists member ON member.KySound_ID = s.ID AND member.List_ID = ?")))
            : getMusicsDisplayDataFromDBWhere(
                  KySqlSelection(QStringLiteral("KyMusics.User_ID = ?"), {id, user},
                                 QStringLiteral("JOIN KyMusicsToLists member ON member.KyMusic_ID = "
                                                "KyMusics.ID AND member.List_ID = ?")));
    for (const KyModelDisplayData &row : rows)
        members->append({row.databaseId(), row.lists()});
    return transaction.commit();
}

// Moves one list to dest and shifts the lists in between by one place, so the positions stay free
// of gaps and duplicates. The caller's source decides the early exit and the warning, while the
// shifting goes by the stored position.
bool ThreadLocal::moveList(const ListTables &tables, const QString &name, int source, int dest)
{
    if (source == dest)
        return true;
    KyScopedTransaction transaction(m_db);
    if (!transaction.isActive())
        return false;
    const int count = listsCount(tables);
    if (count < 0) {
        qCCritical(LOG_CAT_DB) << "List count < 0";
        return false;
    }
    const int id = listId(tables, name);
    if (id < 0) {
        qCCritical(LOG_CAT_DB) << "List " << name << " id not found";
        return false;
    }
    // The stored position is the truth: a stale source or a place past the end would
    // leave two lists on one position.
    const int stored = listPosition(tables, id);
    // The last valid target is count - 1, as a move does not add a place. A failed position lookup
    // arrives here as -1 and is refused by the same test.
    if (stored < 0 || dest < 0 || dest >= count) {
        qCCritical(LOG_CAT_DB) << "List " << name << " cannot move from" << source << "to" << dest << "among"
                               << count;
        return false;
    }
    // A differing source does not stop the move; it is logged and the stored position is used.
    if (stored != source)
        qCWarning(LOG_CAT_DB) << "List" << name << "is at" << stored << ", not" << source;
    // Nothing has been written yet, so leaving without a commit loses no change.
    if (stored == dest)
        return true;
    // Moving from 1 to 3 pulls the lists at 2 and 3 back to 1 and 2; moving from 3 to 1 pushes
    // those at 1 and 2 on to 2 and 3. The moved list lies outside the range both times and takes
    // the vacated place in the update that follows.
    const bool shifted = stored < dest ? shiftListPositions(tables, stored + 1, dest, -1)
                                       : shiftListPositions(tables, dest, stored - 1, +1);
    if (!shifted)
        return false;
    QSqlQuery query(m_db);
    if (!execWith(query,
                  QStringLiteral("UPDATE %1 SET Position = ? WHERE ID = ? AND User_ID = ?").arg(tables.lists),
                  {dest, id, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "Update query failed :" << query.lastError().text();
        return false;
    }
    return transaction.commit();
}

void ThreadLocal::createListAnnounced(const ListTables &tables, const QString &name)
{
    qCDebug(LOG_CAT_DB) << name;
    const KyListPtr list = createList(tables, name);
    if (list) {
        // The signal is a pointer to a member function. The parentheses around it are required,
        // because a call binds tighter than ->*.
        emit(this->*tables.listAdded)(list);
        return;
    }
    // The library may refuse the new row (a full disk, a data folder turned read-only): said, not
    // only logged.
    KyGuiCalls::notifyFailure(
        tables.sounds ? Notification::Sound : Notification::Music, tr("Creating the list %1").arg(name),
        KyGuiCalls::withCause(tr("Failed: the list could not be created."),
                              KyStoredFiles::writeProblem(tables.sounds ? KyStoredFiles::Kind_Sound
                                                                        : KyStoredFiles::Kind_Music)));
}

void ThreadLocal::removeListAnnounced(const ListTables &tables, const KyListConstPtr &list)
{
    // A null list is not rejected here: it becomes an empty name, and the lookup in removeList
    // decides the outcome.
    const QString name = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << name;
    KyItemLists members;
    if (!removeList(tables, name, &members))
        return;
    // Braced: behind the empty emit macro the next statement looks indented under the if.
    if (!members.isEmpty()) {
        emit(this->*tables.itemsListsChanged)(members);
    }
    // Comes after the items' new lists, and also goes out when the list had no members.
    emit(this->*tables.listRemoved)(list);
}

void ThreadLocal::renameListAnnounced(const ListTables &tables, const KyListConstPtr &list,
                                      const QString &newName)
{
    const QString name = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << name << "->" << newName;
    KyItemLists members;
    // Braced: behind the empty emit macro the next statement looks indented under the if.
    if (!renameList(tables, name, newName, &members)) {
        return;
    }
    // The list object is passed on as the caller gave it; this method does not rename it, so the
    // new name travels beside it. Here the list signal goes first and the items follow, the
    // reverse of a removal.
    emit(this->*tables.listRenamed)(list, newName);
    if (!members.isEmpty()) {
        emit(this->*tables.itemsListsChanged)(members);
    }
}

void ThreadLocal::moveListLogged(const ListTables &tables, const KyListConstPtr &list, int source, int dest)
{
    const QString name = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << name << source << "->" << dest;
    // The result is dropped: a failed move shows only in the log, and a successful one emits no
    // signal.
    moveList(tables, name, source, dest);
}

// Adds or removes one membership with a single statement and opens no transaction around it.
// Nothing is emitted when that step fails, and the bool tells the caller which case occurred.
bool ThreadLocal::changeItemListAnnounced(const ListTables &tables, int itemId, const QString &listName,
                                          bool add)
{
    const bool changed =
        add ? addItemToList(tables, itemId, listName) : removeItemFromList(tables, itemId, listName);
    if (!changed)
        return false;
    // Read back after the change, so the signal carries the item's complete set of lists as now
    // stored, not just the one list that was touched.
    const KyModelDisplayData data = (this->*tables.displayDataById)(itemId);
    emit(this->*tables.itemListsChanged)(data.databaseId(), data.lists());
    return true;
}

// ---- Sound lists ----------------------------------------------------------------------

void ThreadLocal::createNewSoundList(QString newListName)
{
    createListAnnounced(soundTables(), newListName);
}

void ThreadLocal::removeSoundList(KyListConstPtr list)
{
    removeListAnnounced(soundTables(), list);
}

void ThreadLocal::renameSoundList(KyListConstPtr list, QString newName)
{
    renameListAnnounced(soundTables(), list, newName);
}

void ThreadLocal::moveSoundList(KyListConstPtr list, int source, int dest)
{
    moveListLogged(soundTables(), list, source, dest);
}

bool ThreadLocal::removeSoundFromList(int soundId, QString listName)
{
    // The final false selects removal. A true result also covers a sound that was not in the list,
    // in which case the signal repeats its unchanged lists.
    return changeItemListAnnounced(soundTables(), soundId, listName, false);
}

bool ThreadLocal::removeSoundFromCommunityList(int soundId)
{
    qCDebug(LOG_CAT_DB) << soundId;
    const KySoundPtr sound = getSoundFromDBById(soundId);
    // Loading comes first, so an id that yields no sound ends here without an update, and no
    // signal goes out unless the update ran.
    if (!sound || !clearCommunityFlag(soundTables(), soundId))
        return false;
    // The object was loaded before the update and still has the old flag, so it is set by hand to
    // match the row before the receivers get it.
    sound->setIsFromCommunity(false);
    emit soundDataHasBeenEdited(sound);
    return true;
}

// ---- Music lists ----------------------------------------------------------------------

void ThreadLocal::createNewMusicList(QString newListName)
{
    // There is no return value: success arrives as the list-added signal, failure as the notice
    // sent by createListAnnounced.
    createListAnnounced(musicTables(), newListName);
}

void ThreadLocal::removeMusicList(KyListConstPtr list)
{
    removeListAnnounced(musicTables(), list);
}

void ThreadLocal::renameMusicList(KyListConstPtr list, QString newName)
{
    renameListAnnounced(musicTables(), list, newName);
}

void ThreadLocal::moveMusicList(KyListConstPtr list, int source, int dest)
{
    // The source is only what the caller believes the position to be; moveList compares it with
    // the stored one.
    moveListLogged(musicTables(), list, source, dest);
}
