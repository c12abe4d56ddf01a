// Stored va-rezes with their music and sounds, and the instruments associated with each
// account.
#include "ThreadLocal.h"

#include "KyFileSwitch.h"
#include "KyGameMetadata.h"
#include "KyLogging.h"
#include "KyMusicMetadata.h"
#include "KyScopedTransaction.h"
#include "KySqlExec.h"
#include "KyStoredFiles.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

using KySql::execWith;
using KySql::logFailure;

// ---- Instrument association ------------------------------------------------------------

void ThreadLocal::associateKyZidur(QString serialNumber, QString newName)
{
    qCDebug(LOG_CAT_DB) << newName;
    const int user = getCurrentUserID();
    // The insert itself refuses an instrument the library already holds: another account's
    // (an association never takes an instrument from its owner) or this account's own (the
    // name recorded stays the first one given).
    QSqlQuery query(m_db);
    // The serial number is bound twice, first as the value to insert and last for the NOT EXISTS
    // test. Because the test and the insert are one statement, a serial number that is already
    // held makes the statement succeed with zero rows instead of failing.
    const bool ok =
        execWith(query,
                 QStringLiteral("INSERT INTO KyZidurTable (Name, SerialNumber, User_ID) SELECT ?, ?, ? "
                                "WHERE NOT EXISTS (SELECT 1 FROM KyZidurTable WHERE SerialNumber = ?)"),
                 {newName, serialNumber, user, serialNumber});
    if (!ok) {
        qCCritical(LOG_CAT_DB) << "ERROR : INSERT di-radud didn't work : " << query.lastError().text();
        return;
    }
    // Zero affected rows means the serial number was already in the table. The second query,
    // narrowed to this account, tells a harmless repeat from an instrument held by someone else.
    // Neither case changes a row, so both return without asking for the list again.
    if (query.numRowsAffected() != 1) {
        QSqlQuery own(m_db);
        if (execWith(own, QStringLiteral("SELECT 1 FROM KyZidurTable WHERE SerialNumber = ? AND User_ID = ?"),
                     {serialNumber, user}) &&
            own.next()) {
            qCDebug(LOG_CAT_DB) << serialNumber << "is already associated with this account";
            return;
        }
        qCCritical(LOG_CAT_DB) << "ERROR : INSERT di-radud didn't work : " << serialNumber
                               << "is associated with another account";
        return;
    }
    requestAssociatedKyZidurList();
}

void ThreadLocal::dissociateKyZidur(QString serialNumber)
{
    qCDebug(LOG_CAT_DB) << serialNumber;
    QSqlQuery query(m_db);
    // The User_ID condition keeps an account from removing another account's association. When no
    // row matches, the statement still succeeds and the list is requested all the same.
    if (!execWith(query, QStringLiteral("DELETE FROM KyZidurTable WHERE User_ID = ? AND SerialNumber = ?"),
                  {getCurrentUserID(), serialNumber})) {
        qCCritical(LOG_CAT_DB) << "ERROR : DELETE di-radud didn't work : " << query.lastError().text();
        return;
    }
    requestAssociatedKyZidurList();
}

// ---- Stored va-rezes -------------------------------------------------------------------

QList<KyGameDisplayData> ThreadLocal::getGamesDisplayDataFromDB()
{
    QList<KyGameDisplayData> games;
    QSqlQuery query(m_db);
    // The rows are read once from first to last, so the query need not keep earlier rows for going
    // back.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT GameId, Version, FilePath FROM KyGames"))) {
        logFailure(query);
        return games;
    }
    // The stored version is a single integer and becomes the first component: 3 is returned as
    // Version(3, 0, 0).
    while (query.next())
        games.append(
            {query.value(0).toInt(), Version(query.value(1).toInt(), 0, 0), query.value(2).toString()});
    return games;
}

QString ThreadLocal::getGameFilePath(int gameId)
{
    QSqlQuery query(m_db);
    if (!execWith(query, QStringLiteral("SELECT FilePath FROM KyGames WHERE GameId = ?"), {gameId})) {
        logFailure(query);
        return QString();
    }
    // An unknown game and a failed query both give a null string, so a caller can't tell them
    // apart from the result.
    return query.next() ? query.value(0).toString() : QString();
}

void ThreadLocal::updateGameFile(KyGameConstPtr game, KyMusicPtr music, QList<KySoundPtr> sounds)
{
    if (!game) {
        qCCritical(LOG_CAT_DB) << "ERROR: game pointer null";
        return;
    }
    qCDebug(LOG_CAT_DB) << game->getSongName();
    const QByteArray gameBinary = game->toKyGameBinary();
    if (gameBinary.isEmpty()) {
        qCCritical(LOG_CAT_DB) << "ERROR: game to binary failed";
        return;
    }
    const QSharedPointer<const KyMusicMetadata> metadata = game->getMetadata();
    // The metadata is reached in two steps and either may be null. A null first step yields a null
    // pointer here, so the one check below covers both.
    const QSharedPointer<const KyGameMetadata> gameMetadata =
        metadata ? metadata->getGameMetadata() : QSharedPointer<const KyGameMetadata>();
    if (!gameMetadata) {
        qCCritical(LOG_CAT_DB) << "ERROR: game metadata null";
        return;
    }
    const int gameId = gameMetadata->getGameId();
    // The id is the key for every row written below, so a game that reports -1 is turned away
    // before any file is stored.
    if (gameId == -1) {
        qCCritical(LOG_CAT_DB) << "ERROR: can't get game id";
        return;
    }

    // Every binary first: nothing is touched for a game that cannot be stored whole.
    QByteArray musicBinary;
    // A null music is allowed and means the game has none. Its old music rows are still deleted
    // below, so storing a game again without music removes the music it had.
    if (music) {
        musicBinary = music->toKyMusicBinary();
        if (musicBinary.isEmpty()) {
            qCCritical(LOG_CAT_DB) << "ERROR: music to binary failed";
            return;
        }
    }
    QVector<QByteArray> soundBinaries;
    for (const KySoundPtr &sound : qAsConst(sounds)) {
        // Unlike the music, a null sound is not optional: it gives an empty binary and ends the
        // whole update.
        const QByteArray binary = sound ? sound->toBinary(false) : QByteArray();
        if (binary.isEmpty()) {
            qCCritical(LOG_CAT_DB) << "ERROR: sound to binary failed";
            return;
        }
        // One binary is appended per sound, in order, so index i means the same sound in sounds,
        // soundBinaries and, later, soundPaths. The insert loop depends on this.
        soundBinaries.append(binary);
    }

    QString previousGamePath;
    bool exists = false;
    {
        QSqlQuery query(m_db);
        if (!execWith(query, QStringLiteral("SELECT FilePath FROM KyGames WHERE GameId = ?"), {gameId})) {
            logFailure(query);
            return;
        }
        // The row's presence is kept apart from its path, because a stored row could hold an empty
        // path and must still be updated, not inserted a second time.
        if (query.next()) {
            exists = true;
            previousGamePath = query.value(0).toString();
        }
    }

    // Every file new, the old ones kept: the rows then change in one transaction, and only
    // after it the files they named go.
    KyFileSwitch files;
    const QString gamePath = files.store(KyStoredFiles::Kind_Game, gameBinary);
    if (gamePath.isEmpty())
        return;
    QString musicPath;
    if (music) {
        musicPath = files.store(KyStoredFiles::Kind_Music, musicBinary);
        if (musicPath.isEmpty())
            return;
    }
    QStringList soundPaths;
    for (const QByteArray &binary : qAsConst(soundBinaries)) {
        soundPaths.append(files.store(KyStoredFiles::Kind_Sound, binary));
        if (soundPaths.last().isEmpty())
            return;
    }

    // For a game not stored before, this first entry is a null string. The music and sound paths
    // are added inside the transaction.
    QStringList oldFiles{previousGamePath};
    bool stored = false;
    {
        KyScopedTransaction transaction(m_db);
        QSqlQuery query(m_db);
        // All statements of the transaction share this one query, so each run discards the
        // previous result. Rows must be read before the next call, as collect does.
        auto run = [&](const QString &statement, const QVariantList &values) {
            if (execWith(query, statement, values))
                return true;
            logFailure(query);
            return false;
        };
        auto collect = [&](const QString &statement) {
            if (!run(statement, {gameId}))
                return false;
            while (query.next())
                oldFiles.append(query.value(0).toString());
            return true;
        };
        const QString name = KyStoredFiles::binaryText(game->getSongName());
        // The chain stops at the first failure, and an inactive transaction keeps any statement
        // from running. Its order matters: both collect calls must come before the deletes, since
        // afterwards the paths of the old music and sound files could no longer be read from the
        // tables.
        stored =
            transaction.isActive() &&
            (exists ? run(QStringLiteral("UPDATE KyGames SET Name = ?, Version = ?, Size = ?, FilePath = ? "
                                         "WHERE GameId = ?"),
                          {name, gameMetadata->getVersion(), gameBinary.size(), gamePath, gameId})
                    : run(QStringLiteral("INSERT INTO KyGames (GameId, Name, Version, Size, FilePath) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {gameId, name, gameMetadata->getVersion(), gameBinary.size(), gamePath})) &&
            collect(QStringLiteral("SELECT FilePath FROM KyGameMusics WHERE GameId = ?")) &&
            collect(QStringLiteral("SELECT FilePath FROM KyGameSounds WHERE GameId = ?")) &&
            run(QStringLiteral("DELETE FROM KyGameMusics WHERE GameId = ?"), {gameId}) &&
            run(QStringLiteral("DELETE FROM KyGameSounds WHERE GameId = ?"), {gameId});
        if (stored && music) {
            stored = run(
                QStringLiteral("INSERT INTO KyGameMusics (GameId, Name, Size, FilePath) VALUES (?, ?, ?, ?)"),
                {gameId, KyStoredFiles::binaryText(music->getSongName()), musicBinary.size(), musicPath});
        }
        // The stored test in the loop condition stops at the first sound that fails, and that
        // failure also prevents the commit below.
        for (int i = 0; stored && i < sounds.size(); ++i) {
            const KySoundPtr &sound = sounds.at(i);
            // Qt binds a null QString as SQL NULL, so a null category is swapped for a non-null
            // string before it is bound.
            const QString category = sound->getCategory();
            stored = run(
                QStringLiteral("INSERT INTO KyGameSounds (GameId, Name, InstrType, Category, InstrUserId, "
                               "InstrId, Version, Size, FilePath) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {gameId, KyStoredFiles::binaryText(sound->getName()), int(sound->getInstrType()),
                 category.isNull() ? QStringLiteral("") : category, sound->getUserID(), sound->getID(),
                 sound->getInstrVersion(), soundBinaries.at(i).size(), soundPaths.at(i)});
        }
        // A failed commit also clears stored, so the old files are not handed over for removal
        // while rows may still name them.
        stored = stored && transaction.commit();
    }
    if (!stored)
        return;
    // This must stay after the commit: until then the rows in the database still point to the old
    // files.
    files.done(oldFiles);
    // Listeners get complete lists read again from the database, not just the changed game.
    // Nothing is emitted on the earlier returns.
    emit localWorldDataReady(getGamesDisplayDataFromDB());
    emit localGameMusicsReady(getGameMusicsDisplayDataFromDB());
    emit localGameSoundsReady(getGameSoundsDisplayDataFromDB());
}

// Looks a row up by its own ID, not by GameId, then reads the file the row names. The outputs are
// filled step by step: record and path are already set when reading the file fails, so a caller
// should rely on them only after true. The table name becomes part of the SQL and is expected to
// be a fixed name from the code.
bool ThreadLocal::readGameItem(const char *table, int id, QSqlRecord *record, QString *path,
                               QByteArray *bytes)
{
    QSqlTableModel model(nullptr, m_db);
    model.setTable(QLatin1String(table));
    model.setFilter(QStringLiteral("ID = %1").arg(id));
    if (!model.select()) {
        qCCritical(LOG_CAT_DB) << "ERROR:" << model.query().lastQuery()
                               << "failed with error:" << model.lastError().text();
        return false;
    }
    // An unknown id is not a select error: the select succeeds with no rows, so it needs its own
    // check.
    if (model.rowCount() == 0) {
        qCCritical(LOG_CAT_DB) << "ERROR: No entry found in table" << table << "with id" << id;
        return false;
    }
    *record = model.record(0);
    if (record->isEmpty()) {
        qCCritical(LOG_CAT_DB) << "ERROR: Record empty in table" << table << "with id" << id;
        return false;
    }
    *path = record->value(QStringLiteral("FilePath")).toString();
    return KyStoredFiles::read(*path, bytes);
}

// Builds one display entry per row for a table with the ID, GameId, Name and Size columns. What
// differs between tables is left to addFields, which may be null. A failed select returns an empty
// list, the same as an empty table.
QList<KyModelDisplayData>
ThreadLocal::gameItemsDisplayData(const char *table,
                                  void (*addFields)(const QSqlRecord &, KyModelDisplayData::OtherData *))
{
    QList<KyModelDisplayData> result;
    QSqlTableModel model(nullptr, m_db);
    model.setTable(QLatin1String(table));
    if (!model.select()) {
        qCCritical(LOG_CAT_DB) << "ERROR:" << model.query().lastQuery()
                               << "failed with error:" << model.lastError().text();
        return result;
    }
    // With a driver that can't report the result size, such as SQLite's, the model loads rows in
    // batches and rowCount gives only those loaded so far. Without this loop, a large table would
    // be cut off after its first batch.
    while (model.canFetchMore())
        model.fetchMore();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QSqlRecord record = model.record(row);
        KyModelDisplayData::OtherData other;
        other.set(KyModelDisplayData::OtherData::Size, record.value(QStringLiteral("Size")).toInt());
        other.set(KyModelDisplayData::OtherData::IsFromCommunity, false);
        other.set(KyModelDisplayData::OtherData::AssociatedGameId,
                  record.value(QStringLiteral("GameId")).toInt());
        // This runs after the common fields are set, so the callback can add to them or replace
        // them.
        if (addFields)
            addFields(record, &other);
        // The id passed on is the row's own ID, the one readGameItem searches by. The game's id
        // travels separately as AssociatedGameId.
        result.append(KyModelDisplayData(false, false, true, record.value(QStringLiteral("Name")).toString(),
                                         record.value(QStringLiteral("ID")).toInt(), QStringList(), other));
    }
    return result;
}
