// The music side of the database worker: display data, stored ky-musics and their
// files, list membership and the game musics.
#include "ThreadLocal.h"

#include "KyGuiCalls.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyStoredFiles.h"
#include "Notification.h"

#include <QSqlRecord>

namespace {

// Parses stored or game music bytes for both readers in this file. The result can be null when the
// bytes do not parse, so both callers check it before setting anything on it.
KyMusicPtr parseMusic(const QByteArray &bytes)
{
    // Ze-vorods integrated in a bundle are not part of the stored music.
    QVector<KySoundPtr> integrated;
    return KyMusic::fromBinary(bytes, integrated);
}

} // namespace

// Builds one display row per matching music. The LEFT JOIN keeps a music that is in no list, and
// GROUP BY folds the joined rows back together: a music in lists 3 and 7 is one row whose last
// column holds both ids, joined by a comma. A selection should filter lists through its own join,
// not through mtl0, because a condition on mtl0 would also drop the music's other lists from that
// column.
QList<KyModelDisplayData> ThreadLocal::getMusicsDisplayDataFromDBWhere(const KySqlSelection &selection)
{
    // One statement for all rows, the lists as ids (see the sound twin).
    const QString statement =
        QStringLiteral("SELECT KyMusics.ID, KyMusics.Name, KyMusics.Size, "
                       "KyMusics.IsFromCommunity, GROUP_CONCAT(mtl0.List_ID) FROM KyMusics "
                       "LEFT JOIN KyMusicsToLists mtl0 ON KyMusics.ID = mtl0.KyMusic_ID "
                       "%1WHERE %2 GROUP BY KyMusics.ID")
            .arg(selection.joinText(), selection.where);
    // The numbers are zero-based columns of the SELECT above: 2 is Size, 3 is IsFromCommunity and
    // 4 is the joined list ids. Reordering the SELECT means changing them too.
    return itemsDisplayData(musicTables(), statement, selection, 2, 3, 4, nullptr);
}

QVector<KyListPtr> ThreadLocal::getMusicListsFromDBWhere(const KySqlSelection &selection)
{
    return listsWhere(musicTables(), selection);
}

QStringList ThreadLocal::getMusicLists(int musicId)
{
    return itemLists(musicTables(), musicId);
}

// No callback is passed, since musics have no fields to add beyond what the shared helper fills
// in; the sound side passes one.
QList<KyModelDisplayData> ThreadLocal::getGameMusicsDisplayDataFromDB()
{
    return gameItemsDisplayData("KyGameMusics", nullptr);
}

// Loads whole musics by reading the file behind each matching row. A row whose bytes do not parse
// is skipped, so the result can be shorter than the number of matching rows.
QVector<KyMusicPtr> ThreadLocal::getMusicsFromDBWhere(const KySqlSelection &selection)
{
    qCDebug(LOG_CAT_DB) << selection.where << selection.join;
    QVector<KyMusicPtr> musics;
    // Both texts go into a single arg() call, so a percent sign followed by a digit inside the
    // join or the condition is not taken for a placeholder, as it could be with chained calls.
    const QString statement = QStringLiteral("SELECT ID, IsFromCommunity, FilePath FROM KyMusics %1WHERE %2")
                                  .arg(selection.joinText(), selection.where);
    // Column 2 is FilePath, which tells the helper where to find the bytes it hands to the lambda.
    readStoredItems(statement, selection, 2, [&](const QSqlRecord &row, const QByteArray &bytes) {
        const KyMusicPtr music = parseMusic(bytes);
        if (!music)
            return;
        const int id = row.value(0).toInt();
        // The id, the community flag and the lists are set from the database here, so what the
        // caller sees follows the row and not the parsed bytes.
        music->setDatabaseId(id);
        music->setIsFromCommunity(row.value(1).toBool());
        music->setLists(getMusicLists(id));
        musics.append(music);
    });
    return musics;
}

// An empty result has several causes: no such row, a row of another user, or a file that could not
// be turned into a music. The warning is the same for all of them.
KyMusicPtr ThreadLocal::getMusicFromDBById(int musicId)
{
    const QVector<KyMusicPtr> musics = getMusicsFromDBWhere(
        KySqlSelection(QStringLiteral("ID = ? AND User_ID = ?"), {musicId, getCurrentUserID()}));
    if (musics.isEmpty()) {
        qCWarning(LOG_CAT_DB) << "No music with id" << musicId << "and user" << getCurrentUserID();
        return KyMusicPtr();
    }
    return musics.first();
}

// Finds the list by name first, then loads its musics through a join on the link table. A null
// list is looked up under an empty name, and an unknown one gives an empty vector.
QVector<KyMusicPtr> ThreadLocal::getMusicsInList(KyListConstPtr list)
{
    const QString name = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << name;
    const int listId = getMusicListId(name);
    if (listId == -1) {
        qCCritical(LOG_CAT_DB) << "List not found" << name;
        return QVector<KyMusicPtr>();
    }
    // The values are bound in the order of their question marks in the finished statement. The
    // join text stands before WHERE, so listId comes first and the user id second, although the
    // condition is the first argument here.
    return getMusicsFromDBWhere(
        KySqlSelection(QStringLiteral("ID = mtl.KyMusic_ID AND User_ID = ?"), {listId, getCurrentUserID()},
                       QStringLiteral("JOIN KyMusicsToLists mtl ON mtl.List_ID = ?")));
}

// The columns carry their table name because the display statement always joins the link table. A
// miss returns default-constructed data, so callers that need certainty compare the id, as
// insertMusicItem does.
KyModelDisplayData ThreadLocal::getMusicDisplayDataFromDBById(int musicId)
{
    const QList<KyModelDisplayData> data = getMusicsDisplayDataFromDBWhere(KySqlSelection(
        QStringLiteral("KyMusics.ID = ? AND KyMusics.User_ID = ?"), {musicId, getCurrentUserID()}));
    if (data.isEmpty()) {
        qCWarning(LOG_CAT_DB) << "No music with id" << musicId << "and user" << getCurrentUserID();
        return KyModelDisplayData();
    }
    return data.first();
}

int ThreadLocal::getNbMusicsWhere(const KySqlSelection &selection)
{
    return countItemsWhere(musicTables(), selection);
}

int ThreadLocal::getMusicListId(const QString &listName)
{
    return listId(musicTables(), listName);
}

QString ThreadLocal::getMusicDataFilePath(int musicId)
{
    return itemFilePath(musicTables(), musicId);
}

// Returns the new id, or -1 for a null music or a failed insert.
int ThreadLocal::insertMusicToDB(KyMusicConstPtr music)
{
    if (!music)
        return -1;
    return insertMusicItem(KyLibraryItem::ofMusic(music));
}

int ThreadLocal::insertMusicItem(const KyLibraryItem &music)
{
    if (!music.isWritable()) {
        // Written ahead, its bytes could not be (logged then); otherwise they could not be made.
        if (!music.writeAheadFailed())
            qCCritical(LOG_CAT_DB) << "Unable to convert ky-music to binary";
        return -1;
    }
    const QString name = KyStoredFiles::binaryText(music.name());
    // The statement has five placeholders but only three values are given here. FilePath and
    // User_ID are left for insertStoredItem to supply, so they have to stay the last two
    // placeholders.
    const int id = insertStoredItem(
        music,
        QStringLiteral(
            "INSERT INTO KyMusics (Name, Size, IsFromCommunity, FilePath, User_ID, FirstInsertDate, "
            "LastUpdateDate) VALUES (?, ?, ?, ?, ?, datetime('now'), datetime('now'))"),
        {name.isNull() ? QStringLiteral("") : name, music.size(), music.isFromCommunity() ? 1 : 0});
    // On failure no signal is sent, so listeners do not hear of a music without a row.
    if (id == -1)
        return -1;
    // The row as a restart would list it: the music itself is read again only when asked for.
    const KyModelDisplayData row = getMusicDisplayDataFromDBById(id);
    if (row.databaseId() != id) {
        qCCritical(LOG_CAT_DB) << "Error while reading inserted ky-music from database";
        return -1;
    }
    emit musicHasBeenAdded(row);
    return id;
}

void ThreadLocal::deleteMusic(int musicId)
{
    // The name is fetched before the deletion because the row can no longer be read afterwards. It
    // is used only in the failure message.
    const QString name = getMusicDisplayDataFromDBById(musicId).displayString();
    if (deleteItem(musicTables(), musicId)) {
        emit musicHasBeenDeleted(musicId);
        return;
    }
    // A folder turned read-only, a full disk: the ky-music stays, and the user learns why.
    KyGuiCalls::notifyFailure(Notification::Music, tr("Deleting %1").arg(name),
                              KyGuiCalls::withCause(tr("Failed: the ky-music could not be deleted."),
                                                    KyStoredFiles::writeProblem(KyStoredFiles::Kind_Music)));
}

// The final argument picks the direction: true adds the music to the list, false in
// removeMusicFromList takes it out.
bool ThreadLocal::addMusicToList(int musicId, QString listName)
{
    return changeItemListAnnounced(musicTables(), musicId, listName, true);
}

bool ThreadLocal::removeMusicFromList(int musicId, QString listName)
{
    return changeItemListAnnounced(musicTables(), musicId, listName, false);
}

// The music is loaded before the flag is touched, so one that cannot be loaded returns false and
// keeps its flag.
bool ThreadLocal::removeMusicFromCommunityList(int musicId)
{
    const KyMusicPtr music = getMusicFromDBById(musicId);
    if (!music || !clearCommunityFlag(musicTables(), musicId))
        return false;
    // This copy was read before the flag was cleared in the database, so it is brought in line
    // before listeners receive it.
    music->setIsFromCommunity(false);
    emit musicDataHasBeenEdited(music);
    return true;
}

// The flag chooses the table, because stored and game musics are numbered separately and the same
// id can occur in both. A game music is returned without a signal, while a stored one is also
// announced.
KyMusicPtr ThreadLocal::requestMusicDetails(int musicId, bool isGameMusic)
{
    if (isGameMusic)
        return getGameMusicFromDBById(musicId);
    const KyMusicPtr music = getMusicFromDBById(musicId);
    if (music) {
        emit musicDataHasBeenEdited(music);
        return music;
    }
    qCWarning(LOG_CAT_DB) << "Music with id" << musicId << "seems corrupted";
    // The display row is looked up separately, so a music whose file fails to load can still be
    // reported under its id and name. Marking it null before the signal tells listeners that it
    // has no usable content.
    KyModelDisplayData data = getMusicDisplayDataFromDBById(musicId);
    data.setIsNull(true);
    emit musicCorrupted(data);
    return KyMusicPtr();
}

// Game musics have no user condition and no lists here. The community flag is fixed to false, and
// the game they belong to comes from the GameId column.
KyMusicPtr ThreadLocal::getGameMusicFromDBById(int id)
{
    QSqlRecord record;
    QString path;
    QByteArray bytes;
    if (!readGameItem("KyGameMusics", id, &record, &path, &bytes))
        return KyMusicPtr();
    const KyMusicPtr music = parseMusic(bytes);
    if (!music) {
        qCCritical(LOG_CAT_DB) << "Unable to parse file:" << KyLogPath::of(path);
        return KyMusicPtr();
    }
    music->setDatabaseId(record.value(QStringLiteral("ID")).toInt());
    music->setIsFromCommunity(false);
    music->setAssociatedGameId(record.value(QStringLiteral("GameId")).toInt());
    return music;
}
