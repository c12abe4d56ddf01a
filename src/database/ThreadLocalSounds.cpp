// The sound side of the database worker: display data, stored ze-vorods and their
// files, list membership and the game sounds.
#include "ThreadLocal.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyStoredFiles.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
using Other = KyModelDisplayData::OtherData;
} // namespace

// Collects everything a sound row shows in one query. The second join reaches the list table
// itself, so a link whose list no longer exists yields a null id, which GROUP_CONCAT leaves out. A
// sound without lists still appears because both joins are LEFT JOINs. Selections must use the
// alias s for sound columns, as several tables are in play.
QList<KyModelDisplayData> ThreadLocal::getSoundsDisplayDataFromDBWhere(const KySqlSelection &selection)
{
    // The lists come back as ids: a list name may hold any character, an id cannot
    // hold the separator.
    const QString statement =
        QStringLiteral(
            "SELECT s.ID, s.Name, s.InstrType, s.Category, s.InstrUserId, s.InstrId, s.DefaultSlotL, "
            "s.DefaultSlotS, s.IsInLFactorySndbk, s.IsInSFactorySndbk, s.IsFromCommunity, s.Version, "
            "s.Size, GROUP_CONCAT(l.ID) AS Lists FROM KySounds s "
            "LEFT JOIN KySoundsToLists stl ON s.ID = stl.KySound_ID "
            "LEFT JOIN KySoundsLists l ON l.ID = stl.List_ID %1WHERE %2 GROUP BY s.ID")
            .arg(selection.joinText(), selection.where);
    // Zero-based columns again: 12 is Size, 10 is IsFromCommunity and 13 is Lists. The lambda
    // reads the sound-specific columns in between by position, so a column added in the middle of
    // the SELECT shifts both these numbers and the ones below.
    return itemsDisplayData(soundTables(), statement, selection, 12, 10, 13,
                            [](const QSqlQuery &query, Other *other) {
                                other->set(Other::InstrType, query.value(2).toInt());
                                other->setCategory(query.value(3).toString());
                                other->set(Other::UserID, query.value(4).toInt());
                                other->set(Other::Id, query.value(5).toInt());
                                // Version stands after the flags in the SELECT, hence 11 between 5
                                // and 6 here.
                                other->set(Other::InstrVersion, query.value(11).toInt());
                                other->set(Other::DefaultSlotL, query.value(6).toInt());
                                other->set(Other::DefaultSlotS, query.value(7).toInt());
                                other->set(Other::IsInLFactorySndbk, query.value(8).toBool());
                                other->set(Other::IsInSFactorySndbk, query.value(9).toBool());
                            });
}

QVector<KyListPtr> ThreadLocal::getSoundListsFromDBWhere(const KySqlSelection &selection)
{
    return listsWhere(soundTables(), selection);
}

QStringList ThreadLocal::getSoundLists(int soundId)
{
    return itemLists(soundTables(), soundId);
}

// Uses the same fields as the stored sounds but reads them by column name, so it does not depend
// on the column order of KyGameSounds.
QList<KyModelDisplayData> ThreadLocal::getGameSoundsDisplayDataFromDB()
{
    return gameItemsDisplayData("KyGameSounds", [](const QSqlRecord &record, Other *other) {
        other->set(Other::InstrType, record.value(QStringLiteral("InstrType")).toInt());
        other->setCategory(record.value(QStringLiteral("Category")).toString());
        other->set(Other::UserID, record.value(QStringLiteral("InstrUserId")).toInt());
        other->set(Other::Id, record.value(QStringLiteral("InstrId")).toInt());
        other->set(Other::InstrVersion, record.value(QStringLiteral("Version")).toInt());
        // Slots and factory flags are not read from the table for game sounds. Fixed values are
        // set so that these fields are filled for both kinds of sound.
        other->set(Other::DefaultSlotL, 0);
        other->set(Other::DefaultSlotS, 0);
        other->set(Other::IsInLFactorySndbk, false);
        other->set(Other::IsInSFactorySndbk, false);
    });
}

// Loads whole sounds from their files, then puts the values kept in the database on top. Sounds
// that do not parse are left out without stopping the rest, so callers cannot match results to
// rows by position.
QVector<KySoundPtr> ThreadLocal::getSoundsFromDBWhere(const KySqlSelection &selection)
{
    qCDebug(LOG_CAT_DB) << selection.where << selection.join;
    QVector<KySoundPtr> sounds;
    const QString statement =
        QStringLiteral("SELECT ID, FilePath, DefaultSlotL, DefaultSlotS, IsInLFactorySndbk, "
                       "IsInSFactorySndbk, IsFromCommunity FROM KySounds %1WHERE %2")
            .arg(selection.joinText(), selection.where);
    // FilePath is column 1 here, not 2 as in the music query, because the SELECT lists it right
    // after the ID.
    readStoredItems(statement, selection, 1, [&](const QSqlRecord &row, const QByteArray &bytes) {
        const KySoundPtr sound = KySound::fromBinary(bytes);
        if (!sound)
            return;
        const int id = row.value(0).toInt();
        sound->setDatabaseId(id);
        // Default slots, factory flags, community flag and lists come from the row, so a change
        // made only in the database shows up without the file being rewritten.
        sound->setDefaultSlotL(row.value(2).toInt());
        sound->setDefaultSlotS(row.value(3).toInt());
        sound->setIsInLFactorySndbk(row.value(4).toBool());
        sound->setIsInSFactorySndbk(row.value(5).toBool());
        sound->setIsFromCommunity(row.value(6).toBool());
        // This is a further lookup for each sound loaded, which adds up for large selections. The
        // display query gets its lists in the one statement instead.
        sound->setLists(getSoundLists(id));
        sounds.append(sound);
    });
    return sounds;
}

// Restricts the lookup to the current user, so an id owned by another account gives null just as a
// missing or unparsable sound does.
KySoundPtr ThreadLocal::getSoundFromDBById(int soundId)
{
    const QVector<KySoundPtr> sounds = getSoundsFromDBWhere(
        KySqlSelection(QStringLiteral("ID = ? AND User_ID = ?"), {soundId, getCurrentUserID()}));
    if (sounds.isEmpty()) {
        qCWarning(LOG_CAT_DB) << "No sound with id" << soundId << "and user" << getCurrentUserID();
        return KySoundPtr();
    }
    return sounds.first();
}

// Works in two steps: the list name is resolved to an id, then the link table narrows the sounds
// to that list. The result is empty both for an unknown list and for a list without loadable
// sounds; only the first is logged here as an error.
QVector<KySoundPtr> ThreadLocal::getSoundsInList(KyListConstPtr list)
{
    const QString name = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << name;
    const int listId = getSoundListId(name);
    if (listId == -1) {
        qCCritical(LOG_CAT_DB) << "List not found" << name;
        return QVector<KySoundPtr>();
    }
    // The list id is bound first because its placeholder sits in the join, ahead of the user id in
    // WHERE. For list 4 and user 2 the values are therefore 4, 2.
    return getSoundsFromDBWhere(
        KySqlSelection(QStringLiteral("ID = stl2.KySound_ID AND User_ID = ?"), {listId, getCurrentUserID()},
                       QStringLiteral("JOIN KySoundsToLists stl2 ON stl2.List_ID = ?")));
}

// The s prefix matches the alias in the display statement. Without it, ID would be ambiguous
// between the sound table and the list table.
KyModelDisplayData ThreadLocal::getSoundDisplayDataFromDBById(int soundId)
{
    const QList<KyModelDisplayData> data = getSoundsDisplayDataFromDBWhere(
        KySqlSelection(QStringLiteral("s.ID = ? AND s.User_ID = ?"), {soundId, getCurrentUserID()}));
    if (data.isEmpty()) {
        qCWarning(LOG_CAT_DB) << "No sound with id" << soundId << "and user" << getCurrentUserID();
        return KyModelDisplayData();
    }
    return data.first();
}

int ThreadLocal::getNbSoundsWhere(const KySqlSelection &selection)
{
    return countItemsWhere(soundTables(), selection);
}

int ThreadLocal::getSoundListId(const QString &listName)
{
    return listId(soundTables(), listName);
}

QString ThreadLocal::getSoundDataFilePath(int soundId)
{
    return itemFilePath(soundTables(), soundId);
}

// Wraps the sound as a library item and passes it on, so both ways of inserting share the same
// checks, row layout and signal.
int ThreadLocal::insertSoundToDB(KySoundConstPtr sound)
{
    if (!sound)
        return -1;
    return insertSoundItem(KyLibraryItem::ofSound(sound));
}

int ThreadLocal::insertSoundItem(const KyLibraryItem &sound)
{
    if (!sound.isWritable()) {
        // Written ahead, its bytes could not be (logged then); otherwise they could not be made.
        if (!sound.writeAheadFailed())
            qCCritical(LOG_CAT_DB) << "Unable to convert ze-vorod to binary";
        return -1;
    }
    // The name goes through binaryText before it is stored, so the column may differ from the name
    // held by the item.
    const QString name = KyStoredFiles::binaryText(sound.name());
    const QString category = sound.category();
    // Fourteen placeholders meet twelve values: the last two, FilePath and User_ID, are completed
    // by insertStoredItem. The values must follow the column list exactly, since they are bound by
    // position; instrVersion, for example, comes last because Version is the twelfth column.
    const int id = insertStoredItem(
        sound,
        QStringLiteral(
            "INSERT INTO KySounds (Name, Size, InstrType, Category, InstrUserId, InstrId, DefaultSlotL, "
            "DefaultSlotS, IsInLFactorySndbk, IsInSFactorySndbk, IsFromCommunity, Version, FilePath, "
            "User_ID, FirstInsertDate, LastUpdateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "datetime('now'), datetime('now'))"),
        {name.isNull() ? QStringLiteral("") : name, sound.size(), sound.instrType(),
         category.isNull() ? QStringLiteral("") : category, sound.userId(), sound.instrumentId(),
         sound.defaultSlotL(), sound.defaultSlotS(), sound.isInLFactorySndbk() ? 1 : 0,
         sound.isInSFactorySndbk() ? 1 : 0, sound.isFromCommunity() ? 1 : 0, sound.instrVersion()});
    if (id == -1)
        return -1;
    // The row as a restart would list it: the ze-vorod itself is read again only when asked for.
    const KyModelDisplayData row = getSoundDisplayDataFromDBById(id);
    // A row that cannot be read back comes as default-constructed data, which the id comparison is
    // there to catch. In that case the caller gets -1 and no signal is sent.
    if (row.databaseId() != id) {
        qCCritical(LOG_CAT_DB) << "Error while reading inserted ze-vorod from database";
        return -1;
    }
    emit soundHasBeenAdded(row);
    return id;
}

// Goes through the same helper as the music lists; soundTables() is what directs it to the sound
// side.
bool ThreadLocal::addSoundToList(int soundId, QString listName)
{
    return changeItemListAnnounced(soundTables(), soundId, listName, true);
}

int ThreadLocal::getSoundListsCount()
{
    return listsCount(soundTables());
}

int ThreadLocal::getSoundListPosition(int listId)
{
    qCDebug(LOG_CAT_DB) << listId;
    return listPosition(soundTables(), listId);
}

void ThreadLocal::incrementSoundListsPositions(int first, int last, int delta)
{
    shiftListPositions(soundTables(), first, last, delta);
}

// Fetches a sound on request and, for stored sounds, announces it as well. Game sounds are only
// returned.
KySoundPtr ThreadLocal::requestSoundDetails(int soundId, bool isGameSound)
{
    if (isGameSound)
        return getGameSoundFromDBById(soundId);
    const KySoundPtr sound = getSoundFromDBById(soundId);
    if (!sound)
        qCWarning(LOG_CAT_DB) << "Sound with id" << soundId << "seems corrupted";
    // The signal is sent even when loading failed, so receivers have to cope with a null sound.
    // The music side uses a separate signal for that case.
    emit soundDataHasBeenEdited(sound);
    return sound;
}

// Fails with null either when the record or its bytes cannot be read, or when the bytes do not
// parse. Only the second case is logged here, with the path passed through KyLogPath.
KySoundPtr ThreadLocal::getGameSoundFromDBById(int id)
{
    QSqlRecord record;
    QString path;
    QByteArray bytes;
    if (!readGameItem("KyGameSounds", id, &record, &path, &bytes))
        return KySoundPtr();
    const KySoundPtr sound = KySound::fromBinary(bytes);
    if (!sound) {
        qCCritical(LOG_CAT_DB) << "Unable to parse file:" << KyLogPath::of(path);
        return KySoundPtr();
    }
    sound->setDatabaseId(record.value(QStringLiteral("ID")).toInt());
    sound->setIsFromCommunity(false);
    sound->setAssociatedGameId(record.value(QStringLiteral("GameId")).toInt());
    return sound;
}
