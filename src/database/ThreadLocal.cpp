/*
 * Brings the library database from its file to a usable state at start-up, then answers local
 * logins and password checks on it. doWork drives the start-up in a fixed order: open or create,
 * check foreign keys, back up and upgrade an older schema, tidy rows and files. It ends either in
 * initFinished or in failStartup, which asks the program to quit. A login reads the stored hash,
 * matches the password, and in finishLogin sets the current user before the library is sent. The
 * steps share m_db, the current user id and the prepared login, so the account methods need doWork
 * to have opened m_db first.
 */
#include "ThreadLocal.h"

#include "KyInstanceLock.h"
#include "KyLibrarySchema.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyOwnerOnly.h"
#include "KyPasswordHash.h"
#include "KySchemaUpgrader.h"
#include "KySound.h"
#include "KySqlCipherDriver.h"
#include "KySqlExec.h"
#include "KyStoredFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <dirent.h>

#include "MessageDialog.h"

namespace {

const QString kKeySetting = QStringLiteral("database/key");

// One table whose rows name stored files. The clean-up relies on the shape of the statements:
// select yields the id in column 0 and the path in column 1, update binds the path first and the
// id second, and remove takes a comma-separated id list in place of %1.
struct OrphanTable
{
    const char *select;
    const char *update;
    const char *remove;
    // Selects the folder searched when a stored path no longer exists. Library and game tables
    // share the music and sound folders.
    KyStoredFiles::Kind kind;
};

// Fixed statements of the start-up clean-up; the ids put into them are integers read
// from the table itself.
const OrphanTable kOrphanTables[] = {
    {"SELECT ID, FilePath FROM KyMusics", "UPDATE KyMusics SET FilePath = ? WHERE ID = ?",
     "DELETE FROM KyMusics WHERE ID IN ( %1 )", KyStoredFiles::Kind_Music},
    {"SELECT ID, FilePath FROM KySounds", "UPDATE KySounds SET FilePath = ? WHERE ID = ?",
     "DELETE FROM KySounds WHERE ID IN ( %1 )", KyStoredFiles::Kind_Sound},
    {"SELECT GameId, FilePath FROM KyGames", "UPDATE KyGames SET FilePath = ? WHERE GameId = ?",
     "DELETE FROM KyGames WHERE GameId IN ( %1 )", KyStoredFiles::Kind_Game},
    {"SELECT ID, FilePath FROM KyGameMusics", "UPDATE KyGameMusics SET FilePath = ? WHERE ID = ?",
     "DELETE FROM KyGameMusics WHERE ID IN ( %1 )", KyStoredFiles::Kind_Music},
    {"SELECT ID, FilePath FROM KyGameSounds", "UPDATE KyGameSounds SET FilePath = ? WHERE ID = ?",
     "DELETE FROM KyGameSounds WHERE ID IN ( %1 )", KyStoredFiles::Kind_Sound},
};

} // namespace

ThreadLocal *ThreadLocal::getInstance()
{
    // A function static is initialised once even when several threads arrive together, so the
    // driver is registered before the single instance is made. The instance is not deleted here.
    static ThreadLocal *instance = [] {
        KySqlCipherDriver::registerDriver();
        return new ThreadLocal;
    }();
    return instance;
}

ThreadLocal::ThreadLocal(QObject *parent)
    : QObject(parent)
{
    // Queued signals copy their arguments through the meta-type system, which finds a type by the
    // name written in the signal. Without these registrations, localWorldDataReady and the signals
    // carrying KyItemLists could not cross threads.
    qRegisterMetaType<QList<KyGameDisplayData>>("QList<KyGameDisplayData>");
    qRegisterMetaType<KyItemLists>("KyItemLists");
}

ThreadLocal::~ThreadLocal()
{
    // The name is read first because the handle loses it two steps later.
    const QString name = m_db.connectionName();
    if (m_db.isOpen())
        m_db.close();
    // Qt wants no handle left on a connection when it is removed, so the member is replaced by an
    // empty one before removeDatabase. Copies handed out by database() must be gone by then too.
    m_db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

QString ThreadLocal::databaseKey()
{
    QSettings settings;
    return settings.value(kKeySetting, QStringLiteral(KY_DATABASE_KEY_DEFAULT)).toString();
}

QString ThreadLocal::databaseFilePath()
{
    return KyStoredFiles::dataFolder() + QStringLiteral("/velto.db");
}

// Tries the library with its key, then without one. A missing file is first created empty, with
// the option set before open() because Qt reads connect options only when opening. Returns false
// when the file cannot be created or neither attempt opens it.
bool ThreadLocal::openDatabase()
{
    KySqlCipherDriver::registerDriver();
    m_db = QSqlDatabase::addDatabase(KySqlCipherDriver::driverName(),
                                     QLatin1String(QSqlDatabase::defaultConnection));
    const QString path = databaseFilePath();
    m_db.setDatabaseName(path);
    m_db.setPassword(databaseKey());
    if (!QFile::exists(path)) {
        m_db.setConnectOptions(QStringLiteral("QSQLITE_CREATE_KEY"));
        // Made empty and owner-only first: the library is opened in the file as it stands.
        if (!KyOwnerOnly::createFile(path, true))
            return false;
    }
    if (m_db.open())
        return true;
    // Libraries of version 7 and below are plain files; the upgrade encrypts them.
    m_db.setPassword(QString());
    // After this attempt m_db.password() is empty, and it stays so for a plain library.
    // writeBackup reads that to choose between copying the file and exporting it.
    if (m_db.open())
        return true;
    qCDebug(LOG_CAT_DB) << m_db.lastError().text();
    return false;
}

void ThreadLocal::enableForeignKeys()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next() && query.value(0).toInt() == 0)
        query.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    query.finish();
}

// Each failure path calls failStartup and returns, so initFinished is never emitted for a library
// that could not be prepared. Orphan rows are looked for only after the upgrade, since the fixed
// clean-up statements are written for the current schema.
void ThreadLocal::doWork()
{
    KyOwnerOnly::makeFolder(KyStoredFiles::dataFolder());
    restrictLibraryFiles();
    if (!openDatabase()) {
        failStartup(Fatal_Open);
        return;
    }

    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table'")) ||
            !query.next() || query.value(0).toInt() == 0) {
            // Releases the read statement before the tables are created on the same connection.
            query.clear();
            qCDebug(LOG_CAT_DB) << "Database empty";
            if (!createDatabase()) {
                failStartup(Fatal_Create);
                return;
            }
            enableForeignKeys();
            KyLibrarySchema::addNameIndexes(m_db);
            // Runs again because creating the library may have added journal files since the first
            // call.
            restrictLibraryFiles();
            emit initFinished();
            return;
        }
    }

    enableForeignKeys();
    repairForeignKeys();

    int version = 0;
    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
            query.clear();
            failStartup(Fatal_Version);
            return;
        }
        // A file whose version was never set reads as 0, SQLite's default, and so takes the
        // upgrade path.
        version = query.value(0).toInt();
        query.finish();
    }
    qCDebug(LOG_CAT_DB) << "Database version :" << version << ", current is" << databaseVersion();
    // With a current version of 10, a library at 11 is refused untouched, one at 7 is backed up
    // and then upgraded, and one at 10 goes straight on to the clean-up.
    if (version > databaseVersion()) {
        failStartup(Fatal_TooRecent);
        return;
    }
    if (version < databaseVersion()) {
        QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
        // Colons are not allowed in file names on every file system, so a time such as 14:07:09
        // becomes 14-07-09. The stamp also keeps the backups of repeated attempts apart, to the
        // second.
        stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
        const QString backup = KyStoredFiles::dataFolder() +
                               QStringLiteral("/velto_backup_v%1_%2.db").arg(QString::number(version), stamp);
        // The backup must succeed before the upgrade starts; otherwise a failed upgrade would
        // leave no earlier state to return to.
        if (!writeBackup(backup, version)) {
            failStartup(Fatal_Copy);
            return;
        }
        if (!upgradeDatabase(version)) {
            failStartup(Fatal_Upgrade);
            return;
        }
        // The upgrade writes the encrypted library as a new file.
        restrictLibraryFiles();
    }
    KyLibrarySchema::addNameIndexes(m_db);
    QSet<QString> named;
    // Another running instance may be writing files whose rows are not in yet.
    if (cleanOrphanRows(&named) && !KyInstanceLock::heldElsewhere())
        sweepUnnamedFiles(named);
    emit initFinished();
}

// Writes the backup in one of two ways, depending on how openDatabase got in, and leaves no
// partial file behind: once the target has been created, each failure removes it.
bool ThreadLocal::writeBackup(const QString &backup, int version)
{
    // Never over an existing file, and owner-only from the start.
    if (!KyOwnerOnly::createFile(backup, true))
        return false;
    if (!m_db.password().isEmpty()) {
        // Already encrypted with the key: the file as it is.
        QFile target(backup);
        QFile source(databaseFilePath());
        // Opening for writing truncates the file made just above but keeps its permissions, so the
        // copy stays owner-only.
        bool copied = source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly);
        while (copied && !source.atEnd()) {
            // Copies in blocks of 1 MiB (1 << 20 bytes). An empty block before the end means a
            // read error and ends the loop as a failure; without that test the loop could spin
            // forever. A short write, as on a full disk, fails too.
            const QByteArray block = source.read(1 << 20);
            copied = !block.isEmpty() && target.write(block) == block.size();
        }
        // Buffered bytes may fail to reach the file only now, so the flush counts towards success.
        copied = copied && target.flush();
        target.close();
        if (!copied) {
            qCCritical(LOG_CAT_DB) << "Unable to copy the library to" << backup;
            QFile::remove(backup);
        }
        return copied;
    }
    // A plain library (version 7 and below) is backed up encrypted with the library's key,
    // by the export that encrypts it in place.
    QSqlQuery query(m_db);
    // File name and key are bound as values, so quotes in either cannot break the statement.
    bool ok = KySql::execWith(query, QStringLiteral("ATTACH DATABASE ? AS kybackup KEY ?"),
                              {backup, databaseKey()});
    if (ok) {
        ok = query.exec(QStringLiteral("SELECT sqlcipher_export('kybackup')")) &&
             query.exec(QStringLiteral("PRAGMA kybackup.user_version = %1").arg(version));
        if (!ok)
            qCCritical(LOG_CAT_DB) << "Unable to write the backup" << backup << ":"
                                   << query.lastError().text();
        // An attached database cannot be detached while a statement still uses it, so the export
        // is finished first. The error text is logged before this point because the next exec
        // replaces it.
        query.finish();
        query.exec(QStringLiteral("DETACH DATABASE kybackup"));
    } else {
        qCCritical(LOG_CAT_DB) << "Unable to create the backup" << backup << ":" << query.lastError().text();
    }
    query.finish();
    if (!ok)
        QFile::remove(backup);
    return ok;
}

void ThreadLocal::restrictLibraryFiles()
{
    const QString path = databaseFilePath();
    // The empty suffix stands for the library file itself; the others are the companion files
    // SQLite puts beside it in WAL and rollback journal modes.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        KyOwnerOnly::restrict(path + suffix);
    const QDir folder(KyStoredFiles::dataFolder());
    for (const QString &name : folder.entryList({QStringLiteral("velto_backup_*.db")}, QDir::Files))
        KyOwnerOnly::restrict(folder.filePath(name));
}

// Deletes the regular files in the three kind folders that have a digest name absent from named.
// The caller must pass the names from every table, because a music file may belong to a library
// row or to a game row.
void ThreadLocal::sweepUnnamedFiles(const QSet<QString> &named)
{
    // Files are written before their rows: an interrupted insertion leaves a file that no
    // row names (or the temporary file of an interrupted write). Nothing can ever reach
    // them, so they go. Rows are matched by file name alone, which is a digest, so a row
    // written under another spelling of the same folder still protects its file.
    auto isDigestName = [](const QString &name) {
        // Accepts exactly 32 lower-case hex digits, or those followed by a dot and anything after
        // it. The entries "." and ".." fail on length, and 32 digits followed by "-" fail on the
        // next character, so foreign files stay.
        if (name.size() < 32 || (name.size() > 32 && name.at(32) != QLatin1Char('.')))
            return false;
        for (int i = 0; i < 32; ++i) {
            const ushort c = name.at(i).unicode();
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }
        return true;
    };
    for (KyStoredFiles::Kind kind :
         {KyStoredFiles::Kind_Music, KyStoredFiles::Kind_Sound, KyStoredFiles::Kind_Game}) {
        const QString folder = KyStoredFiles::folder(kind);
        // Read the folder directly: a library holds thousands of files and only their
        // names are needed here.
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        // A folder that does not exist yet, or cannot be read, holds nothing to sweep; the other
        // kinds are still visited.
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (!isDigestName(name) || named.contains(name))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            // Some file systems report no entry type in d_type. Then, as for a symbolic link,
            // QFileInfo decides, at the cost of one more look at the disk.
            if (entry->d_type != DT_REG && !QFileInfo(path).isFile())
                continue;
            qCDebug(LOG_CAT_DB) << "Removing a file that no row names:" << KyLogPath::of(path);
            QFile::remove(path);
        }
        ::closedir(dir);
    }
}

bool ThreadLocal::createDatabase()
{
    return KyLibrarySchema::create(m_db);
}

bool ThreadLocal::upgradeDatabase(int version)
{
    // The upgrader gets a callback that parses a sound's binary and fills its header columns,
    // which keeps the parsing in KySound. It returns false, with the columns left alone, when the
    // bytes do not parse.
    KySchemaUpgrader upgrader(m_db, databaseKey(),
                              [](const QByteArray &bytes, KySoundHeaderColumns *columns) {
                                  const KySoundPtr sound = KySound::fromBinary(bytes);
                                  if (!sound)
                                      return false;
                                  columns->instrType = sound->getInstrType();
                                  columns->category = sound->getCategory();
                                  columns->userId = sound->getUserID();
                                  columns->id = sound->getID();
                                  columns->version = sound->getInstrVersion();
                                  return true;
                              });
    return upgrader.upgrade(version);
}

void ThreadLocal::repairForeignKeys()
{
    QSet<QPair<QString, qlonglong>> violations;
    {
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("PRAGMA foreign_key_check"))) {
            while (query.next())
                violations.insert({query.value(0).toString(), query.value(1).toLongLong()});
        }
        query.finish();
    }
    QSqlQuery remove(m_db);
    for (const auto &violation : qAsConst(violations)) {
        // The table name comes from SQLite's own report; only the library's tables are touched.
        if (!KyLibrarySchema::isKnownTable(violation.first)) {
            qCWarning(LOG_CAT_DB) << "Foreign key violation in unknown table" << violation.first;
            continue;
        }
        // Identifiers cannot be bound, so the table name goes into the text once isKnownTable has
        // accepted it. The rowid is bound.
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(violation.first));
        remove.addBindValue(violation.second);
        remove.exec();
    }
}

// Sorts the rows of each table into three groups: file present, file found under the current
// folder, file gone. The first two add their file name to names, the second gets its path updated,
// and the third is deleted.
bool ThreadLocal::cleanOrphanRows(QSet<QString> *names)
{
    bool allRead = true;
    for (const OrphanTable &table : kOrphanTables) {
        // Changes are gathered here and applied after the select has finished, so a table is not
        // modified while it is being read.
        QStringList gone;
        QVector<QPair<qlonglong, QString>> moved;
        {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            if (query.exec(QString::fromLatin1(table.select))) {
                while (query.next()) {
                    const qlonglong id = query.value(0).toLongLong();
                    const QString path = query.value(1).toString();
                    if (!path.isEmpty() && QFile::exists(path)) {
                        // Keeps the part after the last slash: "/old/place/abc.1" gives "abc.1",
                        // the form the sweep compares with.
                        names->insert(path.section(QLatin1Char('/'), -1));
                        continue;
                    }
                    // The data folder may have moved with the user's profile: look for the file
                    // under the current folder before giving the row up.
                    const QString relocated = KyStoredFiles::relocated(table.kind, path);
                    if (!relocated.isEmpty()) {
                        moved.append({id, relocated});
                        // The name is kept whether or not the later UPDATE works, so a failed
                        // update does not expose the file to the sweep.
                        names->insert(relocated.section(QLatin1Char('/'), -1));
                    } else {
                        gone.append(QString::number(id));
                    }
                }
            } else {
                // An unreadable table loses no rows, since gone stays empty; the caller learns
                // that names is incomplete.
                allRead = false;
            }
            query.finish();
        }
        QSqlQuery update(m_db);
        for (const auto &entry : qAsConst(moved)) {
            update.prepare(QString::fromLatin1(table.update));
            update.addBindValue(entry.second);
            update.addBindValue(entry.first);
            if (update.exec())
                qCDebug(LOG_CAT_DB) << "Stored file found at its new place:" << KyLogPath::of(entry.second);
        }
        if (!gone.isEmpty())
            qCDebug(LOG_CAT_DB) << "Removing rows whose file is gone:" << table.select << gone;
        // SQLite accepts an empty IN list, so the statement deletes nothing when no file is gone.
        // For ids 4 and 9 the list reads "4, 9".
        update.exec(QString::fromLatin1(table.remove).arg(gone.join(QStringLiteral(", "))));
    }
    return allRead;
}

// Ends a failed start-up: builds the message for the failure, closes the library, shows the
// message and then asks the application to quit. It returns to its caller, which must stop its own
// work.
void ThreadLocal::failStartup(FatalFailure failure)
{
    QString title;
    QString text;
    switch (failure) {
    case Fatal_Open:
        title = tr("Can't open database");
        text = tr("The local database could not be opened. Try to reinstall di-zorurev.");
        break;
    case Fatal_Create:
        title = tr("Can't create database");
        text = tr("The local database could not be created. Try to reinstall di-zorurev.");
        break;
    case Fatal_Version:
        title = tr("Can't get the database's version");
        text = tr("Impossible to get the database's version. Try to reinstall di-zorurev.");
        break;
    case Fatal_TooRecent:
        title = tr("Database's version too recent");
        text = tr("The database's version is higher than what this version of di-zorurev can support. Try to "
                  "reinstall di-zorurev.");
        break;
    case Fatal_Copy:
        title = tr("Can't copy database");
        text = tr("The local database could not be backed up for upgrade. Try to reinstall di-zorurev.");
        break;
    case Fatal_Upgrade:
        title = tr("Can't upgrade database");
        text = tr("The local database could not be upgraded. Try to reinstall di-zorurev.");
        break;
    }
    QString informative;
    // A library that could not be created leaves no file worth sending, so that case gets no such
    // request.
    if (failure != Fatal_Create)
        informative = tr("If the problem persists, send the file %1 to ").arg(m_db.databaseName()) +
                      QStringLiteral(KY_SUPPORT_EMAIL) + tr(", so that we can repair the database.");

    qCCritical(LOG_CAT_DB) << title;
    if (m_db.isOpen())
        m_db.close();
    MessageDialog::critical(title, text, informative, QString());
    // The call is queued when the application object lives on another thread, so quit runs on that
    // object's own thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::AutoConnection);
}

// ---- Accounts -------------------------------------------------------------------------

bool ThreadLocal::isLoginExisting(const QString &login)
{
    // Login names may be e-mail addresses: they are never logged.
    qCDebug(LOG_CAT_DB);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT COUNT(guid) FROM UserAccount WHERE login = ?"));
    query.addBindValue(login);
    // A failed query also gives false, so callers cannot tell it from an unknown login.
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

QString ThreadLocal::getPasswordHash(const QString &login)
{
    if (!isLoginExisting(login)) {
        qCCritical(LOG_CAT_DB) << "login doesn't exist";
        return QString();
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT passwordHash FROM UserAccount WHERE login = ?"));
    query.addBindValue(login);
    // A null string is the failure value here: for a NULL column, a failed read and, above, an
    // unknown login. Callers test isNull(), so an empty but non-null hash still goes on to the
    // match.
    if (query.exec() && query.next())
        return query.value(0).isNull() ? QString() : query.value(0).toString();
    qCCritical(LOG_CAT_DB) << "SELECT psw failed";
    return QString();
}

bool ThreadLocal::setCurrentUserID(const QString &login)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT guid FROM UserAccount WHERE login = ?"));
    query.addBindValue(login);
    if (!query.exec()) {
        qCCritical(LOG_CAT_DB) << "SELECT failed : " << query.lastError().text();
        return false;
    }
    if (!query.next()) {
        qCWarning(LOG_CAT_DB) << "No UserAccount with this login";
        return false;
    }
    const int guid = query.value(0).toInt();
    query.finish();
    // The release store pairs with the acquire load in getCurrentUserID, which other threads may
    // call. It comes before the signal and the name request because both rely on the new id being
    // in place.
    m_currentUserId.storeRelease(guid);
    emit userIdChanged(guid, login);
    requestAssociatedKyZidurList();
    return true;
}

// Receivers see a fixed order on success: userIdChanged and the names list from setCurrentUserID,
// then result 0, then the library. The last login name is remembered even when the user cannot be
// made current.
bool ThreadLocal::finishLogin(const QString &login)
{
    QSettings().setValue(QStringLiteral("login/lastUser"), login);
    // A login whose user cannot be made current is a failure, not a success.
    if (!setCurrentUserID(login)) {
        emit loginToDBResult(3);
        return false;
    }
    emit loginToDBResult(0);
    sendLibrary();
    return true;
}

void ThreadLocal::sendLibrary()
{
    // Read once, so the four bound selections below name the same user. Games and their items are
    // sent without regard to the account.
    const int user = getCurrentUserID();
    emit localMusicsReady(
        getMusicsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("KyMusics.User_ID = ?"), {user})),
        getMusicListsFromDBWhere(KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {user})));
    emit localSoundsReady(
        getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {user})),
        getSoundListsFromDBWhere(KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {user})));
    emit localWorldDataReady(getGamesDisplayDataFromDB());
    emit localGameMusicsReady(getGameMusicsDisplayDataFromDB());
    emit localGameSoundsReady(getGameSoundsDisplayDataFromDB());
    emit localWorldUserDataChanged(getWorldUserDataFromDB());
}

QString ThreadLocal::loginHash(const QString &login)
{
    if (!isLoginExisting(login)) {
        emit loginToDBResult(1);
        return QString();
    }
    const QString stored = getPasswordHash(login);
    if (stored.isNull())
        emit loginToDBResult(3);
    return stored;
}

// Results sent on loginToDBResult: 0 for success, 1 for an unknown login, 2 for a password that
// does not match, 3 when the hash cannot be read or the user cannot be made current.
void ThreadLocal::loginToDB(QString login, QString password)
{
    const QString stored = loginHash(login);
    if (stored.isNull())
        return;
    const KyPasswordHash::Match match = KyPasswordHash::matchDigest(password, stored);
    if (match == KyPasswordHash::Match_None) {
        emit loginToDBResult(2);
        return;
    }
    // An outdated entry still counts as a match. If rewriting it fails, the older entry stays and
    // the login goes on.
    if (match == KyPasswordHash::Match_Outdated)
        updatePassword(login, password);
    finishLogin(login);
}

void ThreadLocal::prepareLoginToDB(QString login, QString password)
{
    // Dropped before the checks, so an early return leaves no earlier password in memory.
    m_preparedLogin.reset();
    if (login.isEmpty() || password.isEmpty() || !isLoginExisting(login))
        return;
    // Uses the two look-ups directly rather than loginHash, which would announce a failure for a
    // login nobody has asked for yet.
    const QString stored = getPasswordHash(login);
    if (stored.isNull())
        return;
    // A mismatch is stored as well, so a wrong password is not derived a second time.
    m_preparedLogin = PreparedLogin{login, password, stored, KyPasswordHash::match(password, stored)};
}

KyPasswordHash::Match ThreadLocal::takePreparedMatch(const QString &login, const QString &password,
                                                     const QString &stored)
{
    // The stored hash is part of the comparison: if the account's entry was rewritten after the
    // preparation, the old result no longer applies and the match is derived again.
    const bool same = m_preparedLogin && m_preparedLogin->login == login &&
                      m_preparedLogin->password == password && m_preparedLogin->stored == stored;
    const KyPasswordHash::Match match =
        same ? m_preparedLogin->match : KyPasswordHash::match(password, stored);
    // One use only: the password in clear is forgotten whether or not the result fitted.
    m_preparedLogin.reset();
    return match;
}

void ThreadLocal::loginToDBWithPassword(QString login, QString password)
{
    const QString stored = loginHash(login);
    if (stored.isNull()) {
        // This exit bypasses takePreparedMatch, so the prepared password is cleared here.
        m_preparedLogin.reset();
        return;
    }
    const KyPasswordHash::Match match = takePreparedMatch(login, password, stored);
    if (match == KyPasswordHash::Match_None) {
        emit loginToDBResult(2);
        return;
    }
    // updatePassword expects the digest, while this slot holds the password in clear, so it is
    // hashed first.
    if (match == KyPasswordHash::Match_Outdated)
        updatePassword(login, KyPasswordHash::hash(password));
    finishLogin(login);
}

bool ThreadLocal::checkPsw(QString psw)
{
    const int user = getCurrentUserID();
    if (user == 0) {
        qCCritical(LOG_CAT_DB) << "Can't check psw if no user is connected";
        return false;
    }
    QString stored;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT passwordHash FROM UserAccount WHERE guid = ?"));
    query.addBindValue(user);
    if (query.exec() && query.next())
        stored = query.value(0).toString();
    else
        qCCritical(LOG_CAT_DB) << "SELECT psw failed";
    query.finish();

    const KyPasswordHash::Match match = KyPasswordHash::match(psw, stored);
    // Stays null unless the entry is outdated and the new form could be derived; only a non-null
    // text replaces the stored one.
    const QString rewritten =
        match == KyPasswordHash::Match_Outdated ? KyPasswordHash::stored(KyPasswordHash::hash(psw)) : QString();
    // A rewrite that could not be derived keeps the older entry, which still logs in.
    if (!rewritten.isNull()) {
        QSqlQuery update(m_db);
        update.prepare(QStringLiteral("UPDATE UserAccount SET passwordHash = ? WHERE guid = ?"));
        update.addBindValue(rewritten);
        update.addBindValue(user);
        if (!update.exec())
            qCCritical(LOG_CAT_DB) << "update password failed for user" << user;
    }
    // The answer depends on the match alone: an outdated form is valid, and a failed rewrite does
    // not change the result.
    return match != KyPasswordHash::Match_None;
}

void ThreadLocal::checkPswAsync(int requestId, QString psw)
{
    // Sends exactly one answer for each request, false included when no user is connected, so a
    // caller waiting on its id is not left hanging.
    emit pswChecked(requestId, checkPsw(psw));
}

void ThreadLocal::addUserToDb(int guid, QString username, QString passwordHash)
{
    // Logs the account number and leaves out the login name, which may be an e-mail address.
    qCDebug(LOG_CAT_DB) << "account" << guid;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO UserAccount (guid, login, passwordHash) VALUES (?, ?, ?)"));
    query.addBindValue(guid);
    query.addBindValue(username);
    query.addBindValue(KyPasswordHash::stored(passwordHash));
    if (!query.exec())
        qCCritical(LOG_CAT_DB) << "insert login failed for account" << guid << ":"
                               << query.lastError().text();
}

void ThreadLocal::updatePassword(QString username, QString newPasswordHash)
{
    const QString stored = KyPasswordHash::stored(newPasswordHash);
    if (stored.isNull())
        return; // logged; the entry as it was
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE UserAccount SET passwordHash = ? WHERE login = ?"));
    query.addBindValue(stored);
    query.addBindValue(username);
    if (!query.exec())
        qCCritical(LOG_CAT_DB) << "update password failed :" << query.lastError().text();
}

void ThreadLocal::deleteCurrentUserID()
{
    // Comes before the test for a connected user, so a prepared password is dropped even if its
    // login never took place.
    m_preparedLogin.reset();
    if (getCurrentUserID() == 0)
        return;
    m_currentUserId.storeRelease(0);
    // Sent only when a user was connected; id 0 with a null login means nobody is.
    emit userIdChanged(0, QString());
}

void ThreadLocal::requestAssociatedKyZidurList()
{
    QStringList names;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT Name FROM KyZidurTable WHERE User_ID = ?"));
    query.addBindValue(getCurrentUserID());
    if (query.exec()) {
        while (query.next())
            names.append(query.value(0).toString());
    } else {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
    }
    // Sent after a failed query too, with an empty list, so receivers replace the names of the
    // previous user.
    emit kyZidurNamesListReady(names);
}
