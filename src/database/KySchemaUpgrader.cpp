/*
 * Carries an old SQLite library file forward one schema version at a time, from the version it is
 * given up to 9. upgrade() picks the step for the current version, and runStep() ties that step's
 * table changes and the new user_version into one transaction. Steps 0, 3 and 7 also work outside
 * it: the first two switch foreign keys off and on around it, and step 7 reopens the connection.
 * Step 3 moves File BLOBs to disk and lists the written files in m_writtenFiles so that a failure
 * can delete them.
 */
#include "KySchemaUpgrader.h"

#include "KyLibrarySchema.h"
#include "KyLogging.h"
#include "KyStoredFiles.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace {

// A table constraint, so it has to follow the column definitions in a CREATE TABLE. With
// enforcement on, deleting an account deletes its rows here too.
const QString kAccountKey =
    QStringLiteral("FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE");

// This layout and the next must stay as the later steps expect them. Adding InstrType here, for
// example, would make step 2's ALTER TABLE on KySounds fail on a duplicate column.
const QString kLegacyMusicColumns =
    QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, Size INTEGER, "
                   "File BLOB, User_ID INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate DATE");
const QString kLegacyListColumns =
    QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Position INTEGER, "
                   "Name VARCHAR(16) NOT NULL, Icon VARCHAR(256), User_ID INTEGER "
                   "NOT NULL");

// The column order must match copyColumns in moveBinariesToFiles(), whose INSERT copies by
// position. FilePath may be NULL in the backup table, where rows arrive before their paths, and is
// NOT NULL in the final one.
QString soundFileColumns(bool filePathRequired)
{
    return QStringLiteral(
               "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, Size INTEGER, "
               "InstrType INTEGER NOT NULL DEFAULT -1, Category VARCHAR(32) NOT NULL DEFAULT '', "
               "InstrUserId INTEGER NOT NULL DEFAULT -1, InstrId INTEGER NOT NULL DEFAULT -1, Version "
               "INTEGER NOT NULL DEFAULT -1, %1, User_ID INTEGER NOT NULL, FirstInsertDate DATE, "
               "LastUpdateDate DATE")
        .arg(filePathRequired ? QStringLiteral("FilePath TEXT NOT NULL") : QStringLiteral("FilePath TEXT"));
}

QString musicFileColumns(bool filePathRequired)
{
    return QStringLiteral(
               "ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, Size INTEGER, "
               "%1, User_ID INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate DATE")
        .arg(filePathRequired ? QStringLiteral("FilePath TEXT NOT NULL") : QStringLiteral("FilePath TEXT"));
}

// The stored binary is the first Size bytes of the File value; a size that does not
// fit the value (negative or too large) takes the value as it is, never reading past it.
QByteArray storedBinary(const QVariant &file, const QVariant &size)
{
    const QByteArray bytes = file.toByteArray();
    const qlonglong wanted = size.toLongLong();
    // For a 10-byte File, a Size of 4 gives the first 4 bytes, while 12 or -1 gives all 10.
    if (wanted < 0 || wanted > bytes.size())
        return bytes;
    return bytes.left(int(wanted));
}

} // namespace

// Keeps a reference to the caller's connection, which must outlive this object; step 7 closes and
// reopens that same connection.
KySchemaUpgrader::KySchemaUpgrader(QSqlDatabase &db, const QString &key, SoundHeaderReader readSoundHeader)
    : m_db(db)
    , m_key(key)
    , m_readSoundHeader(std::move(readSoundHeader))
{}

bool KySchemaUpgrader::exec(QSqlQuery &query, const QString &statement)
{
    if (query.exec(statement))
        return true;
    qCCritical(LOG_CAT_DB) << "ERROR : " << statement << "failed with error :" << query.lastError().text();
    return false;
}

bool KySchemaUpgrader::execAll(QSqlQuery &query, const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (!exec(query, statement))
            return false;
    }
    return true;
}

bool KySchemaUpgrader::setForeignKeys(bool on)
{
    QSqlQuery query(m_db);
    const bool ok = exec(query, on ? QStringLiteral("PRAGMA foreign_keys = ON")
                                   : QStringLiteral("PRAGMA foreign_keys = OFF"));
    query.finish();
    return ok;
}

// Both the body and the version write must succeed before the commit, and SQLite rolls back
// CREATE, DROP and user_version along with the rows. A failed step 3 therefore leaves the file at
// version 3 with its tables as they were. The body must not begin or end a transaction itself.
bool KySchemaUpgrader::runStep(int step, const std::function<bool(QSqlQuery &)> &body)
{
    qCDebug(LOG_CAT_DB) << "Upgrading database from version" << step << "to" << step + 1;
    if (!m_db.transaction()) {
        qCCritical(LOG_CAT_DB) << "transaction failed" << m_db.lastError().text();
        return false;
    }
    // The inner scope destroys the query before the commit or rollback, so it holds no open
    // statement at that point.
    bool ok = false;
    {
        QSqlQuery query(m_db);
        // The version is written in the step's own transaction: the file's number always
        // tells which steps are done.
        ok = body(query) && exec(query, QStringLiteral("PRAGMA user_version = %1").arg(step + 1));
    }
    if (ok && !m_db.commit()) {
        qCCritical(LOG_CAT_DB) << "commit failed" << m_db.lastError().text();
        ok = false;
    }
    if (!ok)
        m_db.rollback();
    return ok;
}

// A negative version counts as 0, and 9 or more skips the loop. From 6, for example, steps 6, 7
// and 8 run in turn. The first failing step ends the upgrade, with the earlier ones already
// committed.
bool KySchemaUpgrader::upgrade(int version)
{
    int step = qMax(version, 0);
    while (step < 9) {
        bool ok = false;
        switch (step) {
        case 0:
            // With enforcement on, DROP TABLE first deletes the table's rows, which can cascade
            // into tables that refer to Musics or fail on them.
            ok = setForeignKeys(false) && runStep(0, [this](QSqlQuery &q) { return step0(q); }) &&
                 setForeignKeys(true);
            break;
        case 1:
            ok = runStep(1, [this](QSqlQuery &q) { return step1(q); });
            break;
        case 2:
            ok = runStep(2, [this](QSqlQuery &q) { return step2(q); });
            break;
        case 3:
            ok = step3();
            break;
        case 4:
            // SQLite needs a non-NULL default to add a NOT NULL column; existing rows then read as
            // 0. Steps 5 and 6 rely on the same rule.
            ok = runStep(4, [this](QSqlQuery &q) {
                return execAll(
                    q, {QStringLiteral(
                            "ALTER TABLE KySounds ADD COLUMN DefaultSlotL INTEGER NOT NULL DEFAULT 0"),
                        QStringLiteral(
                            "ALTER TABLE KySounds ADD COLUMN DefaultSlotS INTEGER NOT NULL DEFAULT 0")});
            });
            break;
        case 5:
            ok = runStep(5, [this](QSqlQuery &q) {
                return execAll(
                    q, {QStringLiteral(
                            "ALTER TABLE KySounds ADD COLUMN IsInLFactorySndbk INTEGER NOT NULL DEFAULT 0"),
                        QStringLiteral(
                            "ALTER TABLE KySounds ADD COLUMN IsInSFactorySndbk INTEGER NOT NULL DEFAULT 0")});
            });
            break;
        case 6:
            ok = runStep(6, [this](QSqlQuery &q) {
                return execAll(
                    q, {QStringLiteral(
                            "ALTER TABLE KySounds ADD COLUMN IsFromCommunity INTEGER NOT NULL DEFAULT 0"),
                        QStringLiteral(
                            "ALTER TABLE KyMusics ADD COLUMN IsFromCommunity INTEGER NOT NULL DEFAULT 0")});
            });
            break;
        case 7:
            ok = step7();
            break;
        case 8:
            ok = runStep(8, [this](QSqlQuery &q) {
                return execAll(q, {KyLibrarySchema::createStatement(QStringLiteral("KyGameMusics")),
                                   KyLibrarySchema::createStatement(QStringLiteral("KyGameSounds"))});
            });
            break;
        }
        if (!ok)
            return false;
        ++step;
    }
    // Also reached when no step ran; it sets the number that KyLibrarySchema gives, whatever the
    // last step wrote.
    QSqlQuery query(m_db);
    return exec(query, QStringLiteral("PRAGMA user_version = %1").arg(KyLibrarySchema::version()));
}

// Rebuilds Musics through a temporary copy, so that it ends with exactly the legacy columns and no
// foreign key. IDs are copied as they are, so references to them still match.
bool KySchemaUpgrader::step0(QSqlQuery &q)
{
    return execAll(
        q, {
               QStringLiteral("CREATE TEMPORARY TABLE Musics_backup (%1)").arg(kLegacyMusicColumns),
               QStringLiteral("INSERT INTO Musics_backup SELECT ID, Name, Size, File, User_ID, "
                              "FirstInsertDate, LastUpdateDate FROM Musics"),
               QStringLiteral("DROP TABLE Musics"),
               QStringLiteral("CREATE TABLE Musics (%1)").arg(kLegacyMusicColumns),
               QStringLiteral("INSERT INTO Musics SELECT ID, Name, Size, File, User_ID, FirstInsertDate, "
                              "LastUpdateDate FROM Musics_backup"),
               QStringLiteral("DROP TABLE Musics_backup"),
           });
}

// The order matters: KyMusicsLists and KyMusics are filled before the links between them, and
// MusicsToLists, Musics and Lists are dropped after their rows are copied. The copies go by
// position, so each SELECT list has to follow its target's column order, including the one
// KyLibrarySchema gives KyMusicsToLists.
bool KySchemaUpgrader::step1(QSqlQuery &q)
{
    return execAll(
        q,
        {
            QStringLiteral("DROP TABLE MusicsToTags"),
            QStringLiteral("DROP TABLE MusicsToKyZidur"),
            QStringLiteral("DROP TABLE Instruments"),
            QStringLiteral("DROP TABLE Instruments_Preset"),
            QStringLiteral("DROP TABLE FX_Adsr"),
            QStringLiteral("CREATE TABLE KyMusicsLists (%1, %2)").arg(kLegacyListColumns, kAccountKey),
            QStringLiteral("INSERT INTO KyMusicsLists SELECT ID, Position, Name, Icon, User_ID FROM Lists"),
            QStringLiteral("CREATE TABLE KyMusics (%1, %2)").arg(kLegacyMusicColumns, kAccountKey),
            QStringLiteral("INSERT INTO KyMusics SELECT ID, Name, Size, File, User_ID, FirstInsertDate, "
                           "LastUpdateDate FROM Musics"),
            KyLibrarySchema::createStatement(QStringLiteral("KyMusicsToLists")),
            QStringLiteral("INSERT INTO KyMusicsToLists SELECT Music_ID, List_ID FROM MusicsToLists"),
            QStringLiteral("DROP TABLE MusicsToLists"),
            QStringLiteral("DROP TABLE Musics"),
            QStringLiteral("DROP TABLE Lists"),
            QStringLiteral("CREATE TABLE KySounds (%1, %2)").arg(kLegacyMusicColumns, kAccountKey),
            QStringLiteral("CREATE TABLE KySoundsLists (%1, %2)").arg(kLegacyListColumns, kAccountKey),
            KyLibrarySchema::createStatement(QStringLiteral("KySoundsToLists")),
        });
}

// Adds the header columns, then fills them in two passes, a SELECT that parses the sounds and
// UPDATEs by ID, so the table does not change while it is being read. A sound that the reader
// rejects keeps the column defaults and does not fail the step.
bool KySchemaUpgrader::step2(QSqlQuery &q)
{
    if (!execAll(
            q, {
                   QStringLiteral("ALTER TABLE KySounds ADD COLUMN InstrType INTEGER NOT NULL DEFAULT -1"),
                   QStringLiteral("ALTER TABLE KySounds ADD COLUMN Category VARCHAR(32) NOT NULL DEFAULT ''"),
                   QStringLiteral("ALTER TABLE KySounds ADD COLUMN InstrUserId INTEGER NOT NULL DEFAULT -1"),
                   QStringLiteral("ALTER TABLE KySounds ADD COLUMN InstrId INTEGER NOT NULL DEFAULT -1"),
                   QStringLiteral("ALTER TABLE KySounds ADD COLUMN Version INTEGER NOT NULL DEFAULT -1"),
               }))
        return false;

    // Only the header columns are kept in memory, not the parsed sounds.
    QVector<QPair<qlonglong, KySoundHeaderColumns>> parsed;
    // A forward-only query does not cache the rows it has passed, so the BLOBs do not pile up in
    // memory.
    q.setForwardOnly(true);
    if (!exec(q, QStringLiteral("SELECT ID, Size, File FROM KySounds")))
        return false;
    while (q.next()) {
        KySoundHeaderColumns columns;
        const QByteArray binary = storedBinary(q.value(2), q.value(1));
        if (m_readSoundHeader && m_readSoundHeader(binary, &columns))
            parsed.append({q.value(0).toLongLong(), columns});
    }
    q.finish();

    const QString update = QStringLiteral("UPDATE KySounds SET InstrType = ?, Category = ?, InstrUserId = ?, "
                                          "InstrId = ?, Version = ? WHERE ID = ?");
    for (const auto &row : qAsConst(parsed)) {
        if (!q.prepare(update)) {
            qCCritical(LOG_CAT_DB) << "ERROR : " << update << "failed with error :" << q.lastError().text();
            return false;
        }
        q.addBindValue(row.second.instrType);
        // A null QString would bind as SQL NULL, which the NOT NULL Category column rejects, and
        // the whole step would fail.
        q.addBindValue(row.second.category.isNull() ? QStringLiteral("") : row.second.category);
        q.addBindValue(row.second.userId);
        q.addBindValue(row.second.id);
        q.addBindValue(row.second.version);
        q.addBindValue(row.first);
        if (!q.exec()) {
            qCCritical(LOG_CAT_DB) << "ERROR : " << update << "failed with error :" << q.lastError().text();
            return false;
        }
    }
    return true;
}

// Works inside step 3's transaction: it writes the BLOBs to files, copies the rows to a backup
// table and sets their paths there, then recreates the table without File and copies the rows back
// with the same IDs. On false, runStep() rolls back the tables and step3() deletes the files.
bool KySchemaUpgrader::moveBinariesToFiles(QSqlQuery &q, bool sounds)
{
    const QString table = sounds ? QStringLiteral("KySounds") : QStringLiteral("KyMusics");
    const KyStoredFiles::Kind kind = sounds ? KyStoredFiles::Kind_Sound : KyStoredFiles::Kind_Music;

    QVector<QPair<qlonglong, QString>> paths;
    q.setForwardOnly(true);
    if (!exec(q, QStringLiteral("SELECT ID, File, Size FROM %1").arg(table)))
        return false;
    while (q.next()) {
        const qlonglong id = q.value(0).toLongLong();
        const QByteArray binary = storedBinary(q.value(1), q.value(2));
        // The row id in the name keeps equal binaries in two different files.
        const QString path = KyStoredFiles::store(kind, binary, binary + QByteArray::number(id));
        if (path.isEmpty())
            return false;
        // Recorded at once, so that a failure on a later row or in the second table still finds
        // this file to delete.
        m_writtenFiles.append(path);
        paths.append({id, path});
    }
    q.finish();
    std::sort(paths.begin(), paths.end());

    const QString backup = table + QStringLiteral("_backup");
    const QString columns = sounds ? soundFileColumns(false) : musicFileColumns(false);
    const QString finalColumns = sounds ? soundFileColumns(true) : musicFileColumns(true);
    // The %1 stands in FilePath's position: NULL for the copy into the backup, FilePath for the
    // copy back.
    const QString copyColumns =
        sounds ? QStringLiteral(
                     "ID, Name, Size, InstrType, Category, InstrUserId, InstrId, Version, %1, User_ID, "
                     "FirstInsertDate, LastUpdateDate")
               : QStringLiteral("ID, Name, Size, %1, User_ID, FirstInsertDate, LastUpdateDate");

    if (!execAll(q, {QStringLiteral("CREATE TEMPORARY TABLE %1 (%2, %3)").arg(backup, columns, kAccountKey),
                     QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3")
                         .arg(backup, copyColumns.arg(QStringLiteral("NULL")), table)}))
        return false;

    const QString setPath = QStringLiteral("UPDATE %1 SET FilePath = ? WHERE ID = ?").arg(backup);
    for (const auto &entry : qAsConst(paths)) {
        q.prepare(setPath);
        q.addBindValue(entry.second);
        q.addBindValue(entry.first);
        if (!q.exec()) {
            qCCritical(LOG_CAT_DB) << "ERROR : " << setPath << "failed with error :" << q.lastError().text();
            return false;
        }
    }
    // The new table's NOT NULL FilePath rejects a row that received no path, and that failure
    // undoes the whole step.
    return execAll(q, {QStringLiteral("DROP TABLE %1").arg(table),
                       QStringLiteral("CREATE TABLE %1 (%2, %3)").arg(table, finalColumns, kAccountKey),
                       QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3")
                           .arg(table, copyColumns.arg(QStringLiteral("FilePath")), backup),
                       QStringLiteral("DROP TABLE %1").arg(backup)});
}

bool KySchemaUpgrader::step3()
{
    m_writtenFiles.clear();
    // Sounds and music share one transaction, so either both tables point to files or neither
    // does. Foreign keys are off because both tables are dropped and recreated.
    bool ok = setForeignKeys(false) && runStep(3, [this](QSqlQuery &q) {
                  return moveBinariesToFiles(q, true) && moveBinariesToFiles(q, false);
              });
    if (!ok) {
        // No row names these files: do not leave them behind.
        for (const QString &path : qAsConst(m_writtenFiles))
            QFile::remove(path);
        m_writtenFiles.clear();
        setForeignKeys(true);
        return false;
    }
    // The commit has made these files the rows' own, so the list is emptied before a later failure
    // can return.
    m_writtenFiles.clear();
    if (!setForeignKeys(true))
        return false;
    // VACUUM gives back the pages the BLOBs occupied, and SQLite refuses it inside a transaction.
    // If it fails, step 3 is already committed and the next upgrade starts from 4.
    QSqlQuery query(m_db);
    return exec(query, QStringLiteral("VACUUM"));
}

// The reopening has to happen before runStep() begins its transaction, which then runs on the new
// connection.
bool KySchemaUpgrader::step7()
{
    // Reopening with the key and "create key" encrypts the plain file in place.
    m_db.close();
    m_db.setPassword(m_key);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_CREATE_KEY"));
    if (!m_db.open()) {
        qCCritical(LOG_CAT_DB) << "Database opening failed";
        return false;
    }
    // SQLite keeps this setting per connection, so reopening has lost the earlier one.
    if (!setForeignKeys(true))
        return false;
    return runStep(7, [](QSqlQuery &q) {
        for (const QString &table : {QStringLiteral("KyGames"), QStringLiteral("KyWorldUserData")}) {
            const QString statement = KyLibrarySchema::createStatement(table);
            if (!q.exec(statement)) {
                qCCritical(LOG_CAT_DB)
                    << "ERROR: " << statement << "failed with error:" << q.lastError().text();
                return false;
            }
        }
        return true;
    });
}
