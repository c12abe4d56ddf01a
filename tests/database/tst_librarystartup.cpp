/*
 * Exercises the start of the library as a whole: creating the encrypted database, upgrading
 * versions 0 to 9 to version 10, repairing rows and files, and refusing to start when that could
 * harm data. Each test makes its own LibraryTestSupport, runs the start-up with a ThreadLocal
 * worker, often in an inner block so that the worker is gone before the files are looked at, and
 * then opens the database separately through inspect(). The last tests cover the instance lock,
 * which keeps a second start from cleaning up files that a running import has not yet entered in
 * the tables.
 */
#include "KyInstanceLock.h"
#include "KySound.h"
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QJsonArray>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

// Start-up of the library: creation, checks and repairs, backups and upgrades.
class TestLibraryStartup : public QObject
{
    Q_OBJECT

private slots:
    // There is no init() or cleanup() here. Each test builds its own support object, since the
    // tests need different keys, fixtures and numbers of starts.
    void createsEncryptedLibrary();
    void upgradesOldLibraries_data();
    void upgradesOldLibraries();
    void interruptedUpgradeResumes();
    void cleansOrphansAndFollowsMovedDataFolder();
    void repairsForeignKeyViolations();
    void refusesTooRecentLibrary();
    void refusesWhenBackupExists();
    void failedCreationLeavesNothing();
    void secondInstanceLeavesTheFirstsImport();
    void instanceLockRefusals_data();
    void instanceLockRefusals();
};

namespace {

// Sorted, because the order in which the driver lists the tables is not what the tests are about.
QStringList tables(QSqlDatabase &db)
{
    QStringList names = db.tables();
    names.sort();
    return names;
}

// How the library finds the items of a name, which every import asks for each item: by the
// index of the names, not by reading every row of the table.
void checkNameLookups(QSqlDatabase &db)
{
    for (const char *table : {"KyMusics", "KySounds"}) {
        QSqlQuery q(db);
        // SQLite explains the query without running it, so the tables may be empty. Name and owner
        // are both in the condition, like in a real lookup by name.
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM %1 WHERE Name = 'a' AND User_ID = 5")
                           .arg(QLatin1String(table))));
        QStringList plan;
        // Column 3 of the plan holds the readable description of a step.
        while (q.next())
            plan << q.value(3).toString();
        // Looks for "INDEX KyMusicsByName" or "INDEX KySoundsByName" in the joined steps. A full
        // scan would not name the index, and the plan is printed on failure.
        QVERIFY2(
            plan.join(QLatin1Char(' ')).contains(QStringLiteral("INDEX %1ByName").arg(QLatin1String(table))),
            qPrintable(plan.join(QLatin1Char(' '))));
    }
}

// A file that cannot be opened gives "<missing>" and not an empty array, so an absent file is not
// mistaken for an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The permission bits of a file or folder, as "0600".
QString modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("<missing>");
    // The mask keeps the nine permission bits and drops the file type. They are written in octal
    // with at least three digits, so read and write for the owner alone becomes "0600".
    return QStringLiteral("0%1").arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
}

// The shell's statement giving the key, a passphrase or a raw key ("x'...'").
QByteArray keyStatement(const QString &key)
{
    // Quotes inside the key are doubled for the SQL literal: x'00' is sent as 'x''00'''.
    return QStringLiteral("PRAGMA key = '%1';\n")
        .arg(QString(key).replace(QLatin1Char('\''), QLatin1String("''")))
        .toUtf8();
}

// What the sqlcipher shell prints for a script run on a file, the key given first when set.
QByteArray sqlcipherOutput(const QString &path, const QString &key, const QByteArray &script)
{
    QProcess tool;
    // Error messages are merged into the output, since the tests also look for the text of a
    // refusal.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    // The key has to be given before the first statement that reads the file, so it is written
    // ahead of the script.
    if (!key.isEmpty())
        tool.write(keyStatement(key));
    tool.write(script);
    // End of input tells the shell to finish. Without it the wait below would run into its limit.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(20000))
        return QByteArray("<timeout>");
    return tool.readAll();
}

} // namespace

void TestLibraryStartup::createsEncryptedLibrary()
{
    // The program's own passphrase, as a user's library has it.
    LibraryTestSupport support(LibraryTestSupport::Passphrase);
    ThreadLocal worker;
    QVERIFY(support.runStartup(&worker));

    // Without a key the new library must not open, which shows that the file is really encrypted.
    QSqlDatabase plain = support.inspect(QString());
    QVERIFY(!plain.isOpen());
    QSqlDatabase db = support.inspect(ThreadLocal::databaseKey());
    QVERIFY(db.isOpen());
    QCOMPARE(LibraryTestSupport::userVersion(db), 10);
    // All twelve tables of the current version. The comparison is exact, so an additional or
    // missing table fails the test.
    QStringList expected = {"UserAccount",   "KyMusics",        "KySounds",        "KyMusicsLists",
                            "KySoundsLists", "KyZidurTable",    "KyGames",         "KyGameMusics",
                            "KyGameSounds",  "KyWorldUserData", "KyMusicsToLists", "KySoundsToLists"};
    expected.sort();
    QCOMPARE(tables(db), expected);
    checkNameLookups(db);

    // The outside tool reads it with the key and only with it.
    QProcess tool;
    // A separate program reads the file, so the check does not depend on the application's own way
    // of opening it.
    tool.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), support.databasePath()});
    tool.write(keyStatement(ThreadLocal::databaseKey()) + ".schema KyZidurTable\n");
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(20000));
    QVERIFY(tool.readAllStandardOutput().contains("PRIMARY KEY (User_ID, SerialNumber)"));

    // Only its owner reaches the library, in a folder only its owner may enter.
    QCOMPARE(modeOf(support.dataFolder()), QString("0700"));
    QCOMPARE(modeOf(support.databasePath()), QString("0600"));

    // Foreign keys are enforced on the worker's connection right after creation.
    QSqlQuery q(worker.database());
    // SQLite keeps this setting per connection and not in the file, so it has to be checked on the
    // worker's own connection.
    QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // There is no game 42, so the insertion must be refused.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO KyGameSounds (GameId, Name) VALUES (42, 'x')")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (5, 'a', NULL)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (6, 'b', NULL)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO KyMusics (Name, FilePath, User_ID) VALUES ('m', '/x', 5)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO KyMusicsLists (Name, User_ID) VALUES ('l', 5)")));
    // Both ids are 1, because the music and the list are the first rows of their new tables.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO KyMusicsToLists VALUES (1, 1)")));
    // The primary key joins user and serial number: SN1 may appear once for user 5 and once for
    // user 6, but a second time for user 5 is refused, even under another name.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO KyZidurTable VALUES ('n', 'SN1', 5)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO KyZidurTable VALUES ('n', 'SN1', 6)")));
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO KyZidurTable VALUES ('n2', 'SN1', 5)")));
    // Deleting the account must take its music, its list and the membership with it. The sum of
    // the three counts below is then 0.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM UserAccount WHERE guid = 5")));
    QVERIFY(q.exec(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM KyMusics) + (SELECT COUNT(*) FROM KyMusicsToLists) "
                "+ (SELECT COUNT(*) FROM KyMusicsLists)")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestLibraryStartup::upgradesOldLibraries_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<LibraryTestSupport::Key>("key");
    // A plain library and an encrypted one with the program's own passphrase, the others with a
    // raw key.
    for (int v = 0; v <= 9; ++v)
        QTest::addRow("v%d", v) << v
                                << (v == 5 || v == 9 ? LibraryTestSupport::Passphrase
                                                     : LibraryTestSupport::RawKey);
}

// Runs once per old version from 0 to 9. The fixture returns what the old library held, and after
// the upgrade the rows, files, memberships and backup are compared with it.
void TestLibraryStartup::upgradesOldLibraries()
{
    QFETCH(int, version);
    QFETCH(LibraryTestSupport::Key, key);
    LibraryTestSupport support(key);
    const QJsonObject expected = support.writeFixture(version);
    QVERIFY(!expected.isEmpty());
    // Version 2 libraries get their sound header columns from the stored ze-vorods: give
    // one row a real ze-vorod (the other one does not parse and keeps the defaults).
    QByteArray realSound;
    if (version == 2) {
        KySound sound;
        // The numbers differ from each other, so a column filled from the wrong header field would
        // show up further down.
        QVERIFY(sound.setName(QStringLiteral("Real")) && sound.setCategory(QStringLiteral("strings")) &&
                sound.setUserID(1234) && sound.setID(56) && sound.setInstrVersion(7));
        sound.setHasSamplesDownloaded(true);
        realSound = sound.toBinary(false);
        QVERIFY(!realSound.isEmpty());
        QSqlDatabase db = support.inspect(QString());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE KySounds SET File = ?, Size = ? WHERE ID = 1"));
        // The blob is longer than the Size column says. The upgrade has to cut it at Size, so the
        // file written from it must equal realSound without the trailing text.
        q.addBindValue(realSound + QByteArray("trailing bytes past Size"));
        q.addBindValue(realSound.size());
        QVERIFY(q.exec());
    }
    // Taken after the fixture was altered and before the first start, so it is what a plain copy
    // must match.
    const QByteArray original = fileBytes(support.databasePath());
    // A copy of the old library, for the checks of the backup.
    const QString originalCopy = support.dataFolder() + QStringLiteral("/../original.db");
    // QFile::copy() does not overwrite, so a leftover copy would make the next line fail.
    QFile::remove(originalCopy);
    QVERIFY(QFile::copy(support.databasePath(), originalCopy));
    // Files and folder as an earlier version left them, readable by everyone.
    QVERIFY(QFile::setPermissions(support.dataFolder(), QFile::Permissions(0x7755)));
    // Qt writes permissions as hexadecimal digits for owner, current user, group and others.
    // 0x6644 is therefore mode 0644, and 0x7755 for the folder is 0755.
    QVERIFY(QFile::setPermissions(support.databasePath(), QFile::Permissions(0x6644)));

    {
        // The worker lives in its own block so that it is gone before the files are read and the
        // database is opened again.
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
    }
    // One backup, named by the old version and the time.
    const QStringList backups =
        QDir(support.dataFolder())
            .entryList({QStringLiteral("velto_backup_v%1_*.db").arg(version)}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    // The time in the name uses dashes where ISO notation has colons.
    QVERIFY(QRegularExpression(
                QStringLiteral("^velto_backup_v\\d+_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.db$"))
                .match(backups.first())
                .hasMatch());
    const QString backup = support.dataFolder() + QLatin1Char('/') + backups.first();
    // Versions 8 and 9 are encrypted already, so their backup is compared byte by byte. Older ones
    // are plain and change while being backed up, so here just the plain SQLite header is ruled
    // out.
    if (version >= 8) {
        // Already encrypted: the file as it was.
        QCOMPARE(fileBytes(backup), original);
    } else {
        // The plain library is backed up encrypted with the key.
        QVERIFY(!fileBytes(backup).startsWith("SQLite format 3"));
    }
    // Version 5 is the plain library that the data rows pair with the program's own passphrase,
    // which is the key handed to the shell here.
    if (version == 5) {
        // The shell reads that backup only with the key, and then finds all the old file held.
        const QByteArray script = "PRAGMA user_version;\n.dump\n";
        const QByteArray withoutKey = sqlcipherOutput(backup, QString(), script);
        QVERIFY2(withoutKey.contains("file is encrypted or is not a database"), withoutKey.constData());
        const QByteArray plain = sqlcipherOutput(originalCopy, QString(), script);
        QVERIFY(plain.contains("CREATE TABLE"));
        // Equal dumps of the backup and of the plain copy mean the same schema, rows and user
        // version, without comparing encrypted bytes.
        QCOMPARE(sqlcipherOutput(backup, ThreadLocal::databaseKey(), script), plain);
    }
    QFile::remove(originalCopy);
    // The start must have narrowed the wide permissions set above, and the backup must be as
    // closed as the library itself.
    QCOMPARE(modeOf(support.dataFolder()), QString("0700"));
    QCOMPARE(modeOf(support.databasePath()), QString("0600"));
    QCOMPARE(modeOf(backup), QString("0600"));

    QVERIFY(!support.inspect(QString()).isOpen());
    QSqlDatabase db = support.inspect(ThreadLocal::databaseKey());
    QVERIFY(db.isOpen());
    QCOMPARE(LibraryTestSupport::userVersion(db), 10);
    QCOMPARE(tables(db).size(), 12);
    // Contents live in files now, so no table may keep a File column. indexOf() gives -1 for a
    // column that is not there.
    for (const QString &table : db.tables())
        QVERIFY2(db.record(table).indexOf(QStringLiteral("File")) < 0, qPrintable(table));

    QSqlQuery q(db);
    // Maps keys such as "music1" or "sound3" to the paths of items that were already stored as
    // files in the old library.
    const QJsonObject files = expected.value(QStringLiteral("files")).toObject();
    for (const QString &kind : {QStringLiteral("musics"), QStringLiteral("sounds")}) {
        const QString table =
            kind == QLatin1String("musics") ? QStringLiteral("KyMusics") : QStringLiteral("KySounds");
        const QJsonArray rows = expected.value(kind).toArray();
        // Comparing the counts first makes sure that no rows were added. The loop below then looks
        // for each expected one.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next());
        QCOMPARE(q.value(0).toInt(), rows.size());
        QSet<QString> paths;
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            q.prepare(QStringLiteral("SELECT Name, FilePath, User_ID FROM %1 WHERE ID = ?").arg(table));
            q.addBindValue(row.value(QStringLiteral("id")).toInt());
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), row.value(QStringLiteral("name")).toString());
            QCOMPARE(q.value(2).toInt(), 5);
            const QString path = q.value(1).toString();
            QVERIFY(KyStoredFiles::isInsideDataFolder(path));
            // Sound 1 of version 2 was replaced with a real one above, so the bytes recorded by
            // the fixture do not apply to it.
            if (!realSound.isEmpty() && table == QLatin1String("KySounds") &&
                row.value(QStringLiteral("id")).toInt() == 1)
                QCOMPARE(fileBytes(path), realSound);
            else
                QCOMPARE(fileBytes(path).toHex(), row.value(QStringLiteral("bytes")).toString().toLatin1());
            paths.insert(path);
            const QString key =
                (kind == QLatin1String("musics") ? QStringLiteral("music%1") : QStringLiteral("sound%1"))
                    .arg(row.value(QStringLiteral("id")).toInt());
            // An item that already had a file keeps its path, so the upgrade must not write it
            // anew.
            if (files.contains(key))
                QCOMPARE(path, files.value(key).toString());
        }
        QCOMPARE(paths.size(), rows.size()); // equal binaries still get a file each
    }
    for (const auto &members :
         {qMakePair(QStringLiteral("musicMembers"), QStringLiteral("KyMusicsToLists")),
          qMakePair(QStringLiteral("soundMembers"), QStringLiteral("KySoundsToLists"))}) {
        // Memberships are compared by number: none may get lost and none may be added when the
        // tables are rebuilt.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(members.second)) && q.next());
        QCOMPARE(q.value(0).toInt(), expected.value(members.first).toArray().size());
    }
    if (version >= 4) {
        // The apostrophe in the category shows that the value survives the copying between tables
        // without being cut or doubled.
        QVERIFY(q.exec(QStringLiteral("SELECT Category, InstrUserId FROM KySounds WHERE ID = 3")) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Dr'ums"));
        QCOMPARE(q.value(1).toInt(), 77);
    }
    if (version == 2) {
        QVERIFY(q.exec(
            QStringLiteral("SELECT ID, InstrType, Category, InstrUserId, InstrId, Version FROM KySounds "
                           "ORDER BY ID")));
        QVERIFY(q.next());
        // Row 1 holds the real sound, so the values set above (1234, 56 and 7) must have been read
        // from its header.
        QCOMPARE(q.value(2).toString(), QStringLiteral("strings"));
        QCOMPARE(q.value(3).toInt(), 1234);
        QCOMPARE(q.value(4).toInt(), 56);
        QCOMPARE(q.value(5).toInt(), 7);
        QVERIFY(q.next());
        // Row 2 could not be parsed. It stays in the library with -1 in its number columns and an
        // empty category.
        QCOMPARE(q.value(1).toInt(), -1);
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toInt(), -1);
        QCOMPARE(q.value(5).toInt(), -1);
    }
    QVERIFY(q.exec(QStringLiteral("SELECT login FROM UserAccount")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("alice"));

    // A second start finds a current library: nothing changes, no new backup.
    const QByteArray upgraded = fileBytes(support.databasePath());
    // The query and the connection are released first, so that the second start works on a file
    // that this test no longer holds open.
    q.clear();
    db.close();
    {
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
    }
    QCOMPARE(QDir(support.dataFolder()).entryList({QStringLiteral("velto_backup_*")}, QDir::Files).size(), 1);
    // Identical bytes mean that the second start wrote nothing at all into the database file.
    QCOMPARE(fileBytes(support.databasePath()), upgraded);
}

void TestLibraryStartup::interruptedUpgradeResumes()
{
    LibraryTestSupport support;
    QVERIFY(!support.writeFixture(0).isEmpty());
    {
        QSqlDatabase db = support.inspect(QString());
        QSqlQuery q(db);
        // Taking away a table that a later step needs makes the upgrade stop partway, after the
        // step from version 0 to 1 has succeeded.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE FX_Adsr")));
    }
    {
        ThreadLocal worker;
        // The start reports the failure and asks the program to quit, so it does not go on with a
        // half-upgraded library.
        QVERIFY(!support.runStartup(&worker));
    }
    QVERIFY(support.quitRequests() > 0);
    {
        // The finished step is recorded: the file says version 1.
        QSqlDatabase db = support.inspect(QString());
        // The version is raised step by step, so the next start continues at 1 and does not repeat
        // the finished step on tables that have already changed.
        QCOMPARE(LibraryTestSupport::userVersion(db), 1);
        QSqlQuery q(db);
        // Puts the table back in the smallest form that lets the upgrade go on. One column is
        // enough for this.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE FX_Adsr (ID INTEGER)")));
    }
    {
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
    }
    QSqlDatabase db = support.inspect(ThreadLocal::databaseKey());
    QCOMPARE(LibraryTestSupport::userVersion(db), 10);
    QSqlQuery q(db);
    // All four memberships of the fixture have survived both the broken and the resumed run.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM KyMusicsToLists")) && q.next());
    QCOMPARE(q.value(0).toInt(), 4);
}

void TestLibraryStartup::cleansOrphansAndFollowsMovedDataFolder()
{
    LibraryTestSupport support;
    {
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
        // Three files stand for three cases: one stays in place, one is named by an outdated path,
        // and one is deleted while its row remains.
        const QString kept = KyStoredFiles::store(KyStoredFiles::Kind_Sound, "kept");
        const QString moved = KyStoredFiles::store(KyStoredFiles::Kind_Sound, "moved");
        const QString gone = KyStoredFiles::store(KyStoredFiles::Kind_Music, "gone");
        QVERIFY(QFile::remove(gone));
        // A path from another data folder that ends in the same file name. The apostrophe in it
        // would break an SQL statement that had the path pasted into it.
        const QString oldPlace =
            QStringLiteral("/old/profile/it's here/data/ze-vorods/") + QFileInfo(moved).fileName();
        QSqlQuery q(worker.database());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (5, 'a', NULL)")));
        for (const QString &path : {kept, oldPlace}) {
            q.prepare(QStringLiteral("INSERT INTO KySounds (Name, FilePath, User_ID) VALUES ('s', ?, 5)"));
            q.addBindValue(path);
            QVERIFY(q.exec());
        }
        q.prepare(QStringLiteral("INSERT INTO KyMusics (Name, FilePath, User_ID) VALUES ('m', ?, 5)"));
        q.addBindValue(gone);
        QVERIFY(q.exec());
        // The game has no file path, and its music points to a file that does not exist.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO KyGames (GameId, Name, Version, FilePath) VALUES (7, 'g', 1, NULL)")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO KyGameMusics (GameId, Name, FilePath) VALUES (7, 'gm', '/nowhere')")));
    }
    {
        // A second start on the same library does the cleaning. The first one ran before these
        // rows were there.
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
    }
    QSqlDatabase db = support.inspect(ThreadLocal::databaseKey());
    QSqlQuery q(db);
    // In order of ID, so index 0 is the kept sound and index 1 the moved one.
    QVERIFY(q.exec(QStringLiteral("SELECT FilePath FROM KySounds ORDER BY ID")));
    QStringList paths;
    while (q.next())
        paths.append(q.value(0).toString());
    QCOMPARE(paths.size(), 2);
    QVERIFY(QFile::exists(paths.at(0)));
    // The outdated path was rewritten to the current folder by means of the file name, and the
    // contents are found there again.
    QCOMPARE(QFileInfo(paths.at(1)).absolutePath(), KyStoredFiles::folder(KyStoredFiles::Kind_Sound));
    QCOMPARE(fileBytes(paths.at(1)), QByteArray("moved"));
    // The music without its file, the game and the game's music must all be gone, so the sum is 0.
    QVERIFY(q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM KyMusics) + (SELECT COUNT(*) FROM KyGames) + "
                                  "(SELECT COUNT(*) FROM KyGameMusics)")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestLibraryStartup::repairsForeignKeyViolations()
{
    LibraryTestSupport support;
    {
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
        const QString file = KyStoredFiles::store(KyStoredFiles::Kind_Music, "m");
        QSqlQuery q(worker.database());
        // Turned off on this connection so that the broken membership can be inserted at all.
        QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (5, 'a', NULL)")));
        q.prepare(QStringLiteral("INSERT INTO KyMusics (ID, Name, FilePath, User_ID) VALUES (1, 'm', ?, 5)"));
        // The music has a real file, so the next start has no reason to remove it as an orphan and
        // take the valid membership with it.
        q.addBindValue(file);
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO KyMusicsLists (ID, Name, User_ID) VALUES (1, 'l', 5)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO KyMusicsToLists VALUES (1, 1)")));
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO KyMusicsToLists VALUES (99, 1)"))); // music 99 does not exist
    }
    {
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
    }
    QSqlDatabase db = support.inspect(ThreadLocal::databaseKey());
    QSqlQuery q(db);
    // Music 1 remains and the row for music 99 is gone. The repair removes the violating row and
    // not the whole table or list.
    QVERIFY(q.exec(QStringLiteral("SELECT group_concat(KyMusic_ID) FROM KyMusicsToLists")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
}

void TestLibraryStartup::refusesTooRecentLibrary()
{
    LibraryTestSupport support;
    {
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
        QSqlQuery q(worker.database());
        // One above the current version 10, as a newer program would leave it.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 11")));
    }
    const QByteArray before = fileBytes(support.databasePath());
    {
        ThreadLocal worker;
        QVERIFY(!support.runStartup(&worker));
    }
    // The user is told once and the program asked to quit once, and the file must stay byte for
    // byte the same.
    QCOMPARE(support.quitRequests(), 1);
    QCOMPARE(fileBytes(support.databasePath()), before);
    QCOMPARE(support.messageTitles(), QStringList{QStringLiteral("Database's version too recent")});
}

void TestLibraryStartup::refusesWhenBackupExists()
{
    LibraryTestSupport support;
    // Version 9 is one step behind, so the start has to make a backup before it can upgrade.
    QVERIFY(!support.writeFixture(9).isEmpty());
    const QByteArray before = fileBytes(support.databasePath());
    // Take the backup names of the next two minutes: a loaded machine is slow to get there.
    const QDateTime now = QDateTime::currentDateTime();
    // The backup's name contains the second in which it is made, which the test cannot know
    // beforehand. It occupies 120 names in a row so that the start meets one of them.
    for (int s = 0; s < 120; ++s) {
        QString stamp = now.addSecs(s).toString(Qt::ISODate);
        // Builds the same form as the program does: 12:30:05 becomes 12-30-05.
        stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
        QFile taken(support.dataFolder() + QStringLiteral("/velto_backup_v9_%1.db").arg(stamp));
        QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("mine") == 4);
    }
    {
        ThreadLocal worker;
        QVERIFY(!support.runStartup(&worker));
    }
    QCOMPARE(support.quitRequests(), 1);
    // Without a backup there must be no upgrade, so the library is unchanged. The files in the way
    // must also still hold "mine" and not have been overwritten.
    QCOMPARE(fileBytes(support.databasePath()), before);
    for (const QString &name : QDir(support.dataFolder()).entryList({QStringLiteral("velto_backup_*")}))
        QCOMPARE(fileBytes(support.dataFolder() + QLatin1Char('/') + name), QByteArray("mine"));
}

void TestLibraryStartup::failedCreationLeavesNothing()
{
    LibraryTestSupport support;
    ThreadLocal worker;
    QVERIFY(support.runStartup(&worker));
    QSqlDatabase db = worker.database();
    QSqlQuery q(db);
    // With foreign keys enforced, dropping a table that others refer to could fail or delete rows,
    // depending on the order of the loop.
    QVERIFY(q.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
    for (const QString &table : db.tables()) {
        if (table != QLatin1String("KyMusics"))
            QVERIFY(q.exec(QStringLiteral("DROP TABLE %1").arg(table)));
    }
    // Version 0 together with the missing tables makes the file look like one that has not been
    // created yet.
    QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 0")));
    // KyMusics is in the way: the creation fails as a whole.
    QVERIFY(!worker.createDatabase());
    // The tables created before the failure must have been rolled back, leaving the one that was
    // there before, and the version must still be 0.
    QCOMPARE(db.tables(), QStringList{QStringLiteral("KyMusics")});
    QCOMPARE(LibraryTestSupport::userVersion(db), 0);
    // An existing account table is kept and the rest created around it.
    QVERIFY(q.exec(QStringLiteral("DROP TABLE KyMusics")));
    // With the obstacle gone, the same worker and connection can create the library after all, so
    // the failed attempt left no open transaction in the way.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE UserAccount (guid INTEGER NOT NULL PRIMARY KEY, login TEXT, "
                                  "passwordHash VARCHAR(64))")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO UserAccount VALUES (1, 'kept', NULL)")));
    QVERIFY(worker.createDatabase());
    QCOMPARE(db.tables().size(), 12);
    QCOMPARE(LibraryTestSupport::userVersion(db), 10);
    QVERIFY(q.exec(QStringLiteral("SELECT login FROM UserAccount")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
}

void TestLibraryStartup::secondInstanceLeavesTheFirstsImport()
{
    LibraryTestSupport support;
    KyInstanceLock first;
    // The lock is held for the whole test, including the later start, so the second process finds
    // it taken.
    QVERIFY(first.tryAcquire());
    QString path;
    {
        ThreadLocal worker;
        QVERIFY(support.startAsMe(&worker));
        // The first instance imports: the item's file is written, its row not yet.
        path = KyStoredFiles::store(KyStoredFiles::Kind_Sound, QByteArray("imported sound"));
        QVERIFY(!path.isEmpty());

        // A second start meanwhile is refused, and even its library start-up removes nothing.
        QProcess second;
        // The helper is a separate process whose path comes from the build. A second worker in
        // this process would not show what another instance does.
        second.start(QStringLiteral(KY_IMPORT_HELPER), {QStringLiteral("second")});
        QVERIFY(second.waitForFinished(30000));
        // "refused" comes from the lock and "started" from the library start-up that the helper
        // runs all the same. The stored file has no row at this moment and would look like an
        // orphan to the cleaning.
        QCOMPARE(second.readAllStandardOutput(), QByteArray("refused\nstarted\n"));
        QVERIFY(QFile::exists(path));

        // The import ends with the item's row.
        QSqlQuery q(worker.database());
        // From here on a row names the file, so the next start of the first instance must treat it
        // as a kept item.
        q.prepare(QStringLiteral("INSERT INTO KySounds (Name, FilePath, User_ID) VALUES ('Imported', ?, 5)"));
        q.addBindValue(path);
        QVERIFY(q.exec());
    }
    // The first instance's next start keeps it.
    ThreadLocal worker;
    QVERIFY(support.runStartup(&worker));
    QCOMPARE(fileBytes(path), QByteArray("imported sound"));
    QSqlQuery q(worker.database());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM KySounds WHERE Name = 'Imported'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// A start refused by the instance lock says why: only a lock that a running instance holds is
// "already running"; a data folder that takes no lock file is named with its cause.
void TestLibraryStartup::instanceLockRefusals_data()
{
    // "told" is the expected text of writeProblem(), with %1 standing for the data folder. A null
    // text means that the lock is held by a running instance and that there is no problem with
    // writing.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("told");
    QTest::newRow("another instance") << "running" << QString();
    QTest::newRow("read-only data folder") << "read-only"
                                           << "No write permission in %1";
    // The leftover lock file must not turn this into "already running", since the process it names
    // has ended.
    QTest::newRow("killed run's lock, read-only data folder") << "stale read-only"
                                                              << "No write permission in %1";
    // The data folder is still the one named, although it is its parent that forbids writing.
    QTest::newRow("no data folder, read-only parent") << "read-only parent"
                                                      << "No write permission in %1";
    QTest::newRow("full disk") << "full"
                               << "No space left on disk for %1";
}

// Brings about one of the situations, tries to take the lock once, puts permissions and limits
// back, and then checks both the stated reason and that a later attempt succeeds.
void TestLibraryStartup::instanceLockRefusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, told);
    LibraryTestSupport support;
    const QString folder = support.dataFolder();
    QVERIFY(QDir().mkpath(folder));
    const QString parent = QFileInfo(folder).absolutePath();
    // The parent comes first, because the folder inside it can be reached just when the parent may
    // be entered.
    const auto writable = [&] {
        QFile::setPermissions(parent,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // Created after the support object and so run before that is destroyed, even when a check
    // returns early. Read-only folders could not be cleaned up.
    auto restore = qScopeGuard(writable);
    KyInstanceLock first;
    rlimit saved{};
    // The present limit on file sizes is saved so that it can be put back after the attempt.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (situation == "running") {
        QVERIFY(first.tryAcquire());
    } else if (situation == "full") {
        // Writing past the size limit sends SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error instead, and that is the failure to be reported.
        std::signal(SIGXFSZ, SIG_IGN);
    } else {
        if (situation == "stale read-only") {
            // The lock of a run that was killed: its process is gone.
            QProcess gone;
            // A program that ends at once supplies a process id that was real and is no longer
            // running.
            gone.start(QStringLiteral("true"), QStringList());
            QVERIFY(gone.waitForStarted());
            // Read before waiting for the end, because QProcess does not keep the id of a finished
            // process.
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            QFile lock(KyInstanceLock::lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            // Three lines: the process id, a program name and the name of this machine. With the
            // machine's own name the id can be checked here.
            lock.write(QByteArray::number(pid) + "\ndi-zorurev\n" + QSysInfo::machineHostName().toUtf8() +
                       "\n");
            lock.close();
        }
        // "read-only" and "stale read-only" both end that way and close the folder itself.
        // "read-only parent" does not, so there the parent is closed.
        const QString closed = situation.endsWith("read-only") ? folder : parent;
        // The folder is removed first, so that the lock has to create it in a parent that does not
        // allow this.
        if (closed == parent)
            QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Root may write despite the permission bits, and then the situation does not exist. A
        // trial file finds this out and the case is skipped.
        QFile probe(closed + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user writes into read-only folders (root): ctest runs this case again as the "
                  "unprivileged user nobody (tst_librarystartup_unprivileged)");
        }
    }
    KyInstanceLock second;
    if (situation == "full") {
        rlimit lowered = saved;
        // With a limit of 0 a file can still be created, but nothing can be written into it. Just
        // the soft limit is lowered, so the process may raise it again.
        lowered.rlim_cur = 0;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    const bool acquired = second.tryAcquire();
    // Restored before the first check, because a failing check returns and would leave the process
    // unable to write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!acquired);
    // For a running instance the text must be empty. In the other situations it names the cause
    // and the data folder.
    QCOMPARE(second.writeProblem(), told.isEmpty() ? QString() : told.arg(folder));
    // Nothing is left behind that a later start would take for another instance.
    if (situation != "running") {
        // The permissions have to be back before the later attempt, which needs to write into the
        // folder.
        writable();
        // No lock file or an empty one is fine after a failed attempt. The killed run's file may
        // still be there, since nothing could be deleted in the closed folder.
        QVERIFY(!QFile::exists(KyInstanceLock::lockPath()) ||
                QFileInfo(KyInstanceLock::lockPath()).size() == 0 || situation == "stale read-only");
        KyInstanceLock later;
        // Also covers the stale lock: once the folder is writable again, the entry of the ended
        // process must not block a new start.
        QVERIFY(later.tryAcquire());
    }
}

// Runs without a GUI application, so start-up messages are checked through the support object and
// not on a screen.
QTEST_GUILESS_MAIN(TestLibraryStartup)
#include "tst_librarystartup.moc"
