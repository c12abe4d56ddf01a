// Edits of stored items: rewriting, renaming and removing ze-vorods and ky-musics, and
// storing official ze-vorods. An edited item's content goes to a new stored file, and its
// row changes to name that file in the same statement that changes its other columns.
#include "ThreadLocal.h"

#include "KyFileSwitch.h"
#include "KyGuiCalls.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyScopedTransaction.h"
#include "KySqlExec.h"
#include "KyStoredFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

using namespace KyGuiCalls;

using KySql::execWith;

namespace {

// Shows that an edit was not stored; the edit itself stays in the editor.
void notifyEditFailure(Notification::Category category, const QString &text, const QString &details)
{
    // Details, error type and close button are set before open is called, so that the notification
    // is complete when it is shown.
    Notification *notification = newNotification(category, text, -1);
    post(notification, "setDetails", details);
    waitType(notification, Notification::Error);
    waitFlag(notification, "setHasCloseButton", true);
    wait(notification, "deleteAfterDelay", 5);
    wait(notification, "open");
}

// Stores bytes as a new file of the kind's folder, then switches the row to it with one
// statement that also sets its other columns; the file the row named before goes last. A file
// rewritten in place could not do this: killed between the file and the row, the list showed the
// old row over the new content until the row was next written.
bool storeThenSwitch(KyStoredFiles::Kind kind, const QString &path, const QByteArray &bytes,
                     const std::function<bool(const QString &storedPath)> &updateRow)
{
    // The old path is not written to. It is checked because files.done() is handed it at the end
    // as the file to remove, and a file outside the data folder must not be removed that way.
    if (!KyStoredFiles::isInsideDataFolder(path)) {
        qCCritical(LOG_CAT_DB) << "Unable to open file" << KyLogPath::of(path) << ":"
                               << "outside the data folder";
        return false;
    }
    // Must live across both the store and the row update, since it keeps track of the new file
    // until done() confirms the switch. Every failing return below leaves without that call.
    KyFileSwitch files;
    const QString stored = files.store(kind, bytes);
    // No row names a new file that was not switched to: the item stays as it was.
    if (stored.isEmpty() || !updateRow(stored))
        return false;
    // Reached only when updateRow has returned true, so the row already names the new file and
    // nothing needs the old one.
    files.done({path});
    return true;
}

} // namespace

// ---- Items of both kinds ---------------------------------------------------------------

int ThreadLocal::countItemsWhere(const ListTables &tables, const KySqlSelection &selection)
{
    // Returns the number of matching rows, where 0 is an ordinary answer, or -1 if the query
    // failed. The where and join texts go into the statement as they are and their values are
    // bound in order. No User_ID condition is added here, so a count for one user needs it in the
    // selection. There is no space between the join and WHERE, so a join text that is not empty
    // must end with its own.
    qCDebug(LOG_CAT_DB) << selection.where << selection.join;
    QSqlQuery query(m_db);
    if (!execWith(query,
                  QStringLiteral("SELECT COUNT(*) FROM %1 %2WHERE %3")
                      .arg(tables.items, selection.joinText(), selection.where),
                  selection.values)) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return -1;
    }
    // COUNT(*) yields one row even when nothing matches, so having none is treated as a failure
    // and not as zero.
    if (!query.next()) {
        qCWarning(LOG_CAT_DB) << "SELECT COUNT(*) result is empty";
        return -1;
    }
    return query.value(0).toInt();
}

// Returns an empty string both when the query fails and when no row fits the id and the current
// user, so callers treat an empty path as an error. The statement in tables must take the item id
// first and the user second.
QString ThreadLocal::itemFilePath(const ListTables &tables, int itemId)
{
    qCDebug(LOG_CAT_DB) << itemId;
    QSqlQuery query(m_db);
    if (!execWith(query, tables.filePathById, {itemId, getCurrentUserID()})) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return QString();
    }
    if (!query.next()) {
        qCCritical(LOG_CAT_DB) << "SELECT FilePath result is empty";
        return QString();
    }
    return query.value(0).toString();
}

// Deletes one item without a signal or a notification; the caller tells the user. The result is
// true once the delete statement has run, even if the set-aside file could then not be removed,
// because the item is gone from the library by then.
bool ThreadLocal::deleteItem(const ListTables &tables, int itemId)
{
    qCDebug(LOG_CAT_DB) << itemId;
    const QString path = itemFilePath(tables, itemId);
    if (path.isEmpty()) {
        qCCritical(LOG_CAT_DB) << "File path is empty";
        return false;
    }
    // The file is set aside under another name before the row goes, and removed after: a row
    // the library refuses to delete (a full disk) gets its file back, whole.
    QString aside;
    // aside stays empty when the file lies outside the data folder or no longer exists, and the
    // steps after the delete then have nothing to remove or put back. Otherwise it is the path
    // with a suffix: a file x becomes x.deleting in the same folder.
    if (!KyStoredFiles::isInsideDataFolder(path)) {
        // Not a file of this library's store: the row goes, the file is not touched.
        qCWarning(LOG_CAT_DB) << "Stored file outside the data folder left in place:" << KyLogPath::of(path);
    } else if (QFileInfo::exists(path)) {
        // A file already gone counts as removed: the row must be removable.
        aside = path + QStringLiteral(".deleting");
        // Nothing has changed in the database yet, so a failed rename leaves both the row and the
        // file as they were.
        if (!QFile::rename(path, aside)) {
            qCCritical(LOG_CAT_DB) << "Removing file failed:" << KyLogPath::of(path);
            return false;
        }
    }
    QSqlQuery query(m_db);
    if (execWith(query, tables.deleteById, {itemId, getCurrentUserID()})) {
        // Left behind, it is a file no row names: the next start-up's sweep removes it.
        if (!aside.isEmpty() && !KyStoredFiles::remove(aside))
            qCWarning(LOG_CAT_DB) << "Removing file failed:" << KyLogPath::of(aside);
        return true;
    }
    // The row is still there and names the original path, so the file has to get that name back or
    // the item would point at nothing.
    qCCritical(LOG_CAT_DB) << tables.deleteFailed << itemId << " : " << query.lastError().text();
    if (!aside.isEmpty() && !QFile::rename(aside, path))
        qCCritical(LOG_CAT_DB) << "Could not put back" << KyLogPath::of(path);
    return false;
}

// ---- ze-vorods ------------------------------------------------------------------------

void ThreadLocal::deleteSound(int soundId)
{
    // The name is fetched up front but used only in the failure text. Success is told by the
    // signal alone, failure by the notification alone.
    const QString name = getSoundDisplayDataFromDBById(soundId).displayString();
    if (deleteItem(soundTables(), soundId)) {
        emit soundHasBeenDeleted(soundId);
        return;
    }
    notifyFailure(Notification::Sound, tr("Deleting %1").arg(name),
                  withCause(tr("Failed: the ze-vorod could not be deleted."),
                            KyStoredFiles::writeProblem(KyStoredFiles::Kind_Sound)));
}

bool ThreadLocal::deleteSoundsWhere(const KySqlSelection &selection)
{
    qCDebug(LOG_CAT_DB) << selection.where << selection.join;
    // The columns carry the table name because the join can bring in other tables that have an ID
    // or a FilePath of their own.
    const QString statement = QStringLiteral("SELECT KySounds.ID, KySounds.FilePath FROM KySounds %1WHERE %2")
                                  .arg(selection.joinText(), selection.where);
    // The rows are copied out and the select closed at the end of its block before any write
    // starts; the same copy later drives the deletes and the signals.
    QVector<QPair<int, QString>> rows;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!execWith(query, statement, selection.values)) {
            qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text() << "--> ("
                                   << statement << ")";
            return false;
        }
        while (query.next())
            rows.append({query.value(0).toInt(), query.value(1).toString()});
    }
    for (const auto &row : qAsConst(rows)) {
        if (row.second.isEmpty())
            qCCritical(LOG_CAT_DB) << "File path is empty";
        else if (KyStoredFiles::isInsideDataFolder(row.second) && QFileInfo::exists(row.second) &&
                 !KyStoredFiles::remove(row.second))
            qCCritical(LOG_CAT_DB) << "Removing file failed:" << KyLogPath::of(row.second);
    }
    // The rows selected above go, and only they.
    KyScopedTransaction transaction(m_db);
    if (!transaction.isActive())
        return false;
    QSqlQuery remove(m_db);
    // Deletes by id instead of running the selection again. A failing delete returns before the
    // commit, so the rows deleted in earlier turns are kept as well.
    for (const auto &row : qAsConst(rows)) {
        if (!execWith(remove, QStringLiteral("DELETE FROM KySounds WHERE ID = ?"), {row.first})) {
            qCCritical(LOG_CAT_DB) << "delete query failed : " << remove.lastError().text();
            return false;
        }
    }
    if (!transaction.commit())
        return false;
    // The signals wait for the commit, so no receiver drops an item whose row a failed transaction
    // would have kept.
    for (const auto &row : qAsConst(rows))
        emit soundHasBeenDeleted(row.first);
    return true;
}

void ThreadLocal::addNewVeltoSound(KySoundConstPtr sound)
{
    // The test keeps the log line from reading through a null pointer.
    qCDebug(LOG_CAT_DB) << (sound ? sound->getName() : QString());
    insertSoundToDB(sound);
}

bool ThreadLocal::updateSoundContent(KySoundConstPtr sound)
{
    // Writes a sound that already has a row: its content to a new file and its columns to the row.
    // True means that the row now names the new content. It neither signals nor notifies, so
    // editSoundData and editSoundName do both, each in its own way. A database id of -1 marks a
    // sound without a row, which this cannot update.
    if (!sound) {
        qCCritical(LOG_CAT_DB) << "ze-vorod null";
        return false;
    }
    qCDebug(LOG_CAT_DB) << sound->getName() << sound->databaseId();
    if (sound->databaseId() == -1) {
        qCCritical(LOG_CAT_DB) << "Sound has no database id :" << sound->getName();
        return false;
    }
    // The file the row names now, needed by storeThenSwitch to remove it after the switch. An
    // empty path also stops the update of a row that could not be found.
    const QString path = getSoundDataFilePath(sound->databaseId());
    if (path.isEmpty()) {
        qCCritical(LOG_CAT_DB) << "File path is empty";
        return false;
    }
    // Converted before anything is stored, so a sound that cannot be converted leaves the old file
    // and row untouched.
    const QByteArray binary = sound->toBinary(false);
    if (binary.isNull()) {
        qCCritical(LOG_CAT_DB) << "Unable to convert ze-vorod to binary";
        return false;
    }
    const QString name = KyStoredFiles::binaryText(sound->getName());
    const QString category = sound->getCategory();
    // The lambda captures by reference, which holds because storeThenSwitch calls it before
    // returning. Its fifteen values must keep the order of the question marks: thirteen columns,
    // ending with the new path, then the row's id and the user. InstrUserId and InstrId come from
    // the sound itself and are not the two ids of the WHERE clause. A null category would be bound
    // as SQL NULL, so a non-null literal takes its place.
    return storeThenSwitch(KyStoredFiles::Kind_Sound, path, binary, [&](const QString &storedPath) {
        QSqlQuery query(m_db);
        const bool ok = execWith(
            query,
            QStringLiteral(
                "UPDATE KySounds SET Name = ?, Size = ?, InstrType = ?, Category = ?, InstrUserId = ?, "
                "InstrId = ?, DefaultSlotL = ?, DefaultSlotS = ?, IsInLFactorySndbk = ?, "
                "IsInSFactorySndbk = ?, IsFromCommunity = ?, Version = ?, FilePath = ? WHERE ID = ? AND "
                "User_ID = ?"),
            {name, sound->size(), int(sound->getInstrType()),
             category.isNull() ? QStringLiteral("") : category, sound->getUserID(), sound->getID(),
             sound->getDefaultSlotL(), sound->getDefaultSlotS(), sound->getIsInLFactorySndbk() ? 1 : 0,
             sound->getIsInSFactorySndbk() ? 1 : 0, sound->getIsFromCommunity() ? 1 : 0,
             sound->getInstrVersion(), storedPath, sound->databaseId(), getCurrentUserID()});
        // An UPDATE that matches no row still succeeds, with 0 rows affected. Without the count,
        // storeThenSwitch would take the switch as made and remove the old file. In that case the
        // error text in the log is empty.
        if (!ok || query.numRowsAffected() != 1) {
            qCCritical(LOG_CAT_DB) << "ERROR : update of " << name << " status didn't work"
                                   << query.lastError().text();
            return false;
        }
        return true;
    });
}

// Sends both signals whatever the outcome, so a listener waiting for the end of the save gets an
// answer. On success the edited data is told first and the end of the save second; on failure it
// is the other way round. A null sound ends without either.
void ThreadLocal::editSoundData(KySoundPtr sound)
{
    if (!sound) {
        qCCritical(LOG_CAT_DB) << "ze-vorod null";
        return;
    }
    if (updateSoundContent(sound)) {
        emit soundDataHasBeenEdited(sound);
        emit soundSaveEnded(sound, true, QString());
        return;
    }
    // Worked out once, for the notification and for soundSaveEnded.
    const QString cause = KyStoredFiles::writeProblem(KyStoredFiles::Kind_Sound);
    notifyEditFailure(Notification::Sound, tr("Saving %1").arg(sound->getName()),
                      withCause(tr("Failed: the ze-vorod could not be saved."), cause));
    emit soundSaveEnded(sound, false, cause);
    // The row ends its loading state with what the library really holds.
    const KySoundPtr stored =
        sound->databaseId() == -1 ? KySoundPtr() : getSoundFromDBById(sound->databaseId());
    // Falls back to the sound passed in when it has no row or its row cannot be read, so the
    // signal does not carry a null pointer.
    emit soundDataHasBeenEdited(stored ? stored : sound);
}

// A rename is a full save: the sound is loaded, renamed in memory and written through
// updateSoundContent, which makes a new file as well as changing the Name column. The notification
// opens before the load and is carried to its end on each path, with the progress hidden, a close
// button and a delayed removal.
void ThreadLocal::editSoundName(int soundId, QString newName)
{
    qCDebug(LOG_CAT_DB) << soundId << newName;
    Notification *notification = newNotification(Notification::Sound, tr("Renaming ze-vorod"), -1);
    postFlag(notification, "setProgressVisible", true);
    wait(notification, "setMaxProgressValue", 0);
    post(notification, "setDetails", tr("Please wait..."));
    wait(notification, "open");

    const KySoundPtr sound = getSoundFromDBById(soundId);
    // Nothing was loaded, so there is nothing to signal; the notification is closed off here
    // because the common ending below is not reached.
    if (!sound) {
        post(notification, "setDetails", tr("Failed: can't find ze-vorod."));
        waitType(notification, Notification::Error);
        postFlag(notification, "setProgressVisible", false);
        waitFlag(notification, "setHasCloseButton", true);
        wait(notification, "deleteAfterDelay", 5);
        return;
    }
    sound->setName(newName);
    const bool stored = updateSoundContent(sound);
    if (stored) {
        post(notification, "setDetails", tr("Done!"));
    } else {
        post(notification, "setDetails", tr("Failed: can't save ze-vorod."));
        waitType(notification, Notification::Error);
    }
    postFlag(notification, "setProgressVisible", false);
    waitFlag(notification, "setHasCloseButton", true);
    wait(notification, "deleteAfterDelay", 5);
    if (stored) {
        emit soundDataHasBeenEdited(sound);
    } else {
        // The object in hand already bears the new name, which was not stored. The sound is read
        // again so that listeners show the name the library still has; if that fails too, no
        // signal is sent.
        const KySoundPtr kept = getSoundFromDBById(soundId);
        if (kept)
            emit soundDataHasBeenEdited(kept);
    }
}

// Changes four columns of the row and leaves the stored file alone, so it does not go through
// updateSoundContent and needs no file switch.
void ThreadLocal::editOfficialSoundInfos(int soundId, int defaultSlotL, int defaultSlotS,
                                         bool isInLFactorySndbk, bool isInSFactorySndbk)
{
    qCDebug(LOG_CAT_DB) << soundId << defaultSlotL << defaultSlotS << isInLFactorySndbk << isInSFactorySndbk;
    QSqlQuery query(m_db);
    const bool updated =
        execWith(query,
                 QStringLiteral("UPDATE KySounds SET DefaultSlotL = ?, DefaultSlotS = ?, "
                                "IsInLFactorySndbk = ?, IsInSFactorySndbk = ? WHERE ID = ? AND "
                                "User_ID = ?"),
                 {defaultSlotL, defaultSlotS, isInLFactorySndbk ? 1 : 0, isInSFactorySndbk ? 1 : 0, soundId,
                  getCurrentUserID()});
    // Read back so that the signal carries the sound as the library now holds it. A failed
    // statement and a sound that cannot be loaded both end in the log line, without a signal or a
    // notification.
    const KySoundPtr sound = updated ? getSoundFromDBById(soundId) : KySoundPtr();
    if (!sound) {
        qCCritical(LOG_CAT_DB) << "ERROR : update of official sound " << soundId << " infos didn't work";
        return;
    }
    emit soundDataHasBeenEdited(sound);
}

// ---- ky-musics ------------------------------------------------------------------------

bool ThreadLocal::updateMusicContent(KyMusicConstPtr music)
{
    // The counterpart of updateSoundContent, with the same conditions: a music that is not null,
    // has a database id and whose row yields a file path. It returns true only after the row names
    // the new file, and leaves signals and notifications to its callers.
    if (!music) {
        qCCritical(LOG_CAT_DB) << "ky-music null";
        return false;
    }
    qCDebug(LOG_CAT_DB) << music->getSongName() << music->databaseId();
    if (music->databaseId() == -1) {
        qCCritical(LOG_CAT_DB) << "Music has no database id :" << music->getSongName();
        return false;
    }
    const QString path = getMusicDataFilePath(music->databaseId());
    if (path.isEmpty()) {
        qCCritical(LOG_CAT_DB) << "File path is empty";
        return false;
    }
    // An empty result counts as a failed conversion, since storing it would replace the music's
    // content with an empty file.
    const QByteArray binary = music->toKyMusicBinary();
    if (binary.isEmpty()) {
        qCCritical(LOG_CAT_DB) << "Unable to convert ky-music to binary";
        return false;
    }
    const QString name = KyStoredFiles::binaryText(music->getSongName());
    // Name, size, community flag and path change in one statement, so the row cannot describe one
    // version of the music and name the file of another. The values follow the question marks,
    // with the row's id and the user last.
    return storeThenSwitch(KyStoredFiles::Kind_Music, path, binary, [&](const QString &storedPath) {
        QSqlQuery query(m_db);
        const bool ok =
            execWith(query,
                     QStringLiteral("UPDATE KyMusics SET Name = ?, Size = ?, IsFromCommunity = ?, "
                                    "FilePath = ? WHERE ID = ? AND User_ID = ?"),
                     {name, music->size(), music->getIsFromCommunity() ? 1 : 0, storedPath,
                      music->databaseId(), getCurrentUserID()});
        // As for sounds, exactly one row must have changed: 0 means that no row of this user has
        // the id, and the old file must then stay.
        if (!ok || query.numRowsAffected() != 1) {
            qCCritical(LOG_CAT_DB) << "ERROR : update of " << name << " status didn't work"
                                   << query.lastError().text();
            return false;
        }
        return true;
    });
}

// Follows editSoundData step for step, including the order of the two signals on success and on
// failure, so listeners can handle both kinds alike.
void ThreadLocal::editMusicData(KyMusicPtr music)
{
    if (!music) {
        qCCritical(LOG_CAT_DB) << "ky-music null";
        return;
    }
    if (updateMusicContent(music)) {
        emit musicDataHasBeenEdited(music);
        emit musicSaveEnded(music, true, QString());
        return;
    }
    const QString cause = KyStoredFiles::writeProblem(KyStoredFiles::Kind_Music);
    notifyEditFailure(Notification::Music, tr("Saving %1").arg(music->getSongName()),
                      withCause(tr("Failed: the ky-music could not be saved."), cause));
    emit musicSaveEnded(music, false, cause);
    // With an id of -1 there is no row to look up. The signal carries the stored music when it can
    // be read, otherwise the one passed in.
    const KyMusicPtr stored =
        music->databaseId() == -1 ? KyMusicPtr() : getMusicFromDBById(music->databaseId());
    emit musicDataHasBeenEdited(stored ? stored : music);
}

// Renames by loading, changing and saving the whole music, as editSoundName does, but shows no
// progress: a notification appears only when the save fails.
void ThreadLocal::editMusicName(int musicId, QString newName)
{
    qCDebug(LOG_CAT_DB) << musicId << newName;
    const KyMusicPtr music = getMusicFromDBById(musicId);
    // An id that loads no music ends here without a signal or a notification.
    if (!music)
        return;
    music->setSongName(newName);
    if (updateMusicContent(music)) {
        emit musicDataHasBeenEdited(music);
        return;
    }
    notifyEditFailure(Notification::Music, tr("Renaming ky-music"), tr("Failed: can't save ky-music."));
    // The loaded music has the new name although it was not saved, so the signal carries a fresh
    // copy from the library, which makes listeners return to the old name.
    const KyMusicPtr kept = getMusicFromDBById(musicId);
    if (kept)
        emit musicDataHasBeenEdited(kept);
}
