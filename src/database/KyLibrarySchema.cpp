/*
 * Builds an empty library database: one map holds the CREATE statement of each table, one list
 * gives their order, and create() walks the list, runs the statements and then stamps the version,
 * all inside one transaction. The list also decides which names count as known tables. The name
 * indexes stand apart from that transaction, because they can be added to a database at any time
 * once its tables exist.
 */
#include "KyLibrarySchema.h"

#include "KyLogging.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Keyed by table name; a QHash has no useful order, so creation follows tableNames() instead.
// Deletions cascade through the foreign keys: removing a UserAccount row removes its KyMusics
// rows, and these in turn their KyMusicsToLists rows. SQLite applies this only on connections
// where foreign key enforcement is on. The three game tables have no User_ID and are untouched by
// the removal of an account. In the two link tables the pair of ids is the primary key, so an item
// can be in a given list only once.
const QHash<QString, QString> &statements()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QHash<QString, QString> map = {
        {QStringLiteral("UserAccount"),
         QStringLiteral(
             "CREATE TABLE IF NOT EXISTS UserAccount (guid INTEGER NOT NULL PRIMARY KEY, login TEXT, "
             "passwordHash VARCHAR(64))")},
        {QStringLiteral("KyMusics"),
         QStringLiteral(
             "CREATE TABLE KyMusics (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(32) NOT "
             "NULL, Size INTEGER, IsFromCommunity INTEGER NOT NULL DEFAULT 0, FilePath TEXT NOT NULL, "
             "User_ID INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate DATE, "
             "FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE)")},
        {QStringLiteral("KySounds"),
         QStringLiteral(
             "CREATE TABLE KySounds (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(32) NOT "
             "NULL, Size INTEGER, InstrType INTEGER NOT NULL DEFAULT -1, Category VARCHAR(12) NOT NULL "
             "DEFAULT '', InstrUserId INTEGER NOT NULL DEFAULT -1, InstrId INTEGER NOT NULL DEFAULT -1, "
             "DefaultSlotL INTEGER NOT NULL DEFAULT 0, DefaultSlotS INTEGER NOT NULL DEFAULT 0, "
             "IsInLFactorySndbk INTEGER NOT NULL DEFAULT 0, IsInSFactorySndbk INTEGER NOT NULL DEFAULT 0, "
             "IsFromCommunity INTEGER NOT NULL DEFAULT 0, Version INTEGER NOT NULL DEFAULT -1, "
             "FilePath TEXT NOT NULL, User_ID INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate "
             "DATE, FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE)")},
        {QStringLiteral("KyMusicsLists"),
         QStringLiteral("CREATE TABLE KyMusicsLists (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Position "
                        "INTEGER, Name VARCHAR(64) NOT NULL, Icon VARCHAR(255), User_ID INTEGER NOT NULL, "
                        "FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE)")},
        {QStringLiteral("KySoundsLists"),
         QStringLiteral("CREATE TABLE KySoundsLists (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Position "
                        "INTEGER, Name VARCHAR(64) NOT NULL, Icon VARCHAR(255), User_ID INTEGER NOT NULL, "
                        "FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE)")},
        {QStringLiteral("KyZidurTable"),
         QStringLiteral(
             "CREATE TABLE KyZidurTable (Name VARCHAR(16) NOT NULL, SerialNumber VARCHAR(16) NOT NULL, "
             "User_ID INTEGER NOT NULL, PRIMARY KEY (User_ID, SerialNumber), "
             "FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE)")},
        {QStringLiteral("KyGames"),
         QStringLiteral(
             "CREATE TABLE KyGames (GameId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(32) NOT NULL, "
             "Version INTEGER NOT NULL, Size INTEGER, FilePath TEXT)")},
        {QStringLiteral("KyGameMusics"),
         QStringLiteral(
             "CREATE TABLE KyGameMusics (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, GameId INTEGER "
             "NOT NULL, Name VARCHAR(32) NOT NULL, Size INTEGER, FilePath TEXT, "
             "FOREIGN KEY(GameId) REFERENCES KyGames(GameId) ON DELETE CASCADE)")},
        {QStringLiteral("KyGameSounds"),
         QStringLiteral(
             "CREATE TABLE KyGameSounds (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, GameId INTEGER "
             "NOT NULL, Name VARCHAR(32) NOT NULL, InstrType INTEGER NOT NULL DEFAULT -1, Category "
             "VARCHAR(12) NOT NULL DEFAULT '', InstrUserId INTEGER NOT NULL DEFAULT -1, InstrId INTEGER "
             "NOT NULL DEFAULT -1, Version INTEGER NOT NULL DEFAULT -1, Size INTEGER, FilePath TEXT, "
             "FOREIGN KEY(GameId) REFERENCES KyGames(GameId) ON DELETE CASCADE)")},
        {QStringLiteral("KyWorldUserData"),
         QStringLiteral(
             "CREATE TABLE KyWorldUserData (User_ID INTEGER NOT NULL, Type TEXT NOT NULL, Data TEXT NOT "
             "NULL, FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE)")},
        {QStringLiteral("KyMusicsToLists"),
         QStringLiteral(
             "CREATE TABLE KyMusicsToLists (KyMusic_ID INTEGER, List_ID INTEGER, PRIMARY KEY "
             "(KyMusic_ID, List_ID), FOREIGN KEY(KyMusic_ID) REFERENCES KyMusics(ID) ON DELETE CASCADE, "
             "FOREIGN KEY(List_ID) REFERENCES KyMusicsLists(ID) ON DELETE CASCADE)")},
        {QStringLiteral("KySoundsToLists"),
         QStringLiteral(
             "CREATE TABLE KySoundsToLists (KySound_ID INTEGER, List_ID INTEGER, PRIMARY KEY "
             "(KySound_ID, List_ID), FOREIGN KEY(KySound_ID) REFERENCES KySounds(ID) ON DELETE CASCADE, "
             "FOREIGN KEY(List_ID) REFERENCES KySoundsLists(ID) ON DELETE CASCADE)")},
    };
    return map;
}

} // namespace

// Tables that others refer to come first: UserAccount at the head, KyGames before its musics and
// sounds, the link tables at the end. A name added here needs an entry in statements() as well,
// otherwise create() would run an empty statement for it.
const QStringList &KyLibrarySchema::tableNames()
{
    static const QStringList names = {
        QStringLiteral("UserAccount"),     QStringLiteral("KyMusics"),
        QStringLiteral("KySounds"),        QStringLiteral("KyMusicsLists"),
        QStringLiteral("KySoundsLists"),   QStringLiteral("KyZidurTable"),
        QStringLiteral("KyGames"),         QStringLiteral("KyGameMusics"),
        QStringLiteral("KyGameSounds"),    QStringLiteral("KyWorldUserData"),
        QStringLiteral("KyMusicsToLists"), QStringLiteral("KySoundsToLists"),
    };
    return names;
}

bool KyLibrarySchema::isKnownTable(const QString &name)
{
    // The comparison is case-sensitive, unlike table names in SQLite itself: "kymusics" is unknown
    // here although SQL would find the table.
    return tableNames().contains(name);
}

QString KyLibrarySchema::createStatement(const QString &table)
{
    return statements().value(table);
}

// Meant for a database that has none of these tables yet. UserAccount alone is created with IF NOT
// EXISTS; any other table already present makes its statement fail, and the whole creation is
// rolled back.
bool KyLibrarySchema::create(QSqlDatabase &db)
{
    qCDebug(LOG_CAT_DB) << "";
    // SQLite treats CREATE TABLE as part of the transaction, so a rollback removes the tables made
    // so far.
    if (!db.transaction()) {
        qCCritical(LOG_CAT_DB) << "transaction failed" << db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString &table : tableNames()) {
        const QString statement = createStatement(table);
        if (!query.exec(statement)) {
            qCCritical(LOG_CAT_DB) << "ERROR : " << statement
                                   << "failed with error :" << query.lastError().text();
            // The query is released before the rollback because a statement still active on the
            // connection can keep SQLite from ending the transaction. The same holds for the
            // clear() calls before the other rollback and the commit.
            query.clear();
            db.rollback();
            return false;
        }
    }
    // Written last, inside the transaction: a file is at version 10 only when whole.
    const QString setVersion = QStringLiteral("PRAGMA user_version = %1").arg(version());
    if (!query.exec(setVersion)) {
        qCCritical(LOG_CAT_DB) << "ERROR : " << setVersion
                               << "failed with error :" << query.lastError().text();
        query.clear();
        db.rollback();
        return false;
    }
    query.clear();
    if (!db.commit()) {
        qCCritical(LOG_CAT_DB) << "commit failed" << db.lastError().text();
        // A commit that fails, for instance because the database is busy, can leave the
        // transaction open; without this the connection would stay inside it.
        db.rollback();
        return false;
    }
    return true;
}

// Needs KyMusics and KySounds to exist. IF NOT EXISTS makes a repeated call harmless.
void KyLibrarySchema::addNameIndexes(QSqlDatabase &db)
{
    // Name leads each index, so a search by name alone can use it as well as one by name and user;
    // a search by User_ID alone gains nothing from it.
    static const QString statements[] = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS KyMusicsByName ON KyMusics (Name, User_ID)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS KySoundsByName ON KySounds (Name, User_ID)"),
    };
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        // A failure does not end the loop: the other index is still tried.
        if (!query.exec(statement))
            qCWarning(LOG_CAT_DB) << statement << "failed:" << query.lastError().text();
    }
}
