#include "KyGameEvent.h"
#include "KyGameMetadata.h"
#include "KyModelDisplayData.h"
#include "KyMusicMetadata.h"
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

// A library survives the importing or editing process being killed at any point.
class TestLibraryCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedImportsLoseNothing();
    void killedEditKeepsRowAndFileTogether_data();
    void killedEditKeepsRowAndFileTogether();

private:
    // Files of the sound folder that no row names.
    static QStringList unnamedFiles(QSqlDatabase &db, const QString &folder);
    // The stored files of a folder (names of a digest alone, no temporary file) with their
    // inodes: a file replaced under its own name shows as a change too.
    static QSet<QString> storedFiles(const QString &folder);
};

QSet<QString> TestLibraryCrash::storedFiles(const QString &folder)
{
    QSet<QString> files;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        struct stat info;
        if (entry.fileName().size() == 32 && ::stat(QFile::encodeName(entry.absoluteFilePath()), &info) == 0)
            files.insert(entry.fileName() + QLatin1Char(':') + QString::number(qulonglong(info.st_ino)));
    }
    return files;
}

QStringList TestLibraryCrash::unnamedFiles(QSqlDatabase &db, const QString &folder)
{
    QSet<QString> named;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT FilePath FROM KySounds"));
    while (q.next())
        named.insert(q.value(0).toString());
    q.finish();
    QStringList unnamed;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!named.contains(entry.absoluteFilePath()))
            unnamed.append(entry.fileName());
    }
    return unnamed;
}

void TestLibraryCrash::killedImportsLoseNothing()
{
    LibraryTestSupport support;
    const QString folder = support.dataFolder() + QStringLiteral("/data/ze-vorods");
    QSet<int> reported;
    int next = 0;
    int kills = 0;
    QRandomGenerator random(20261214);
    {
        // Creates the library, so that one connection of the test's own can watch it.
        ThreadLocal worker;
        QVERIFY(support.runStartup(&worker));
    }
    QSqlDatabase watch = support.inspect(ThreadLocal::databaseKey());
    QVERIFY(watch.isOpen());
    while (kills < 50 && next < 200) {
        QProcess helper;
        helper.start(QStringLiteral(KY_IMPORT_HELPER), {QString::number(next), QString::number(200 - next)});
        QVERIFY(helper.waitForStarted());
        // Let it store a few items, then kill it somewhere inside the next ones.
        const int storedBeforeKill = int(random.bounded(4));
        int seen = -1;
        QByteArray output;
        QElapsedTimer timer;
        timer.start();
        while (seen < storedBeforeKill && timer.elapsed() < 30000 && helper.state() == QProcess::Running) {
            helper.waitForReadyRead(50);
            output += helper.readAllStandardOutput();
            seen = output.count('\n') - 1; // the "ready" line first
        }
        QThread::usleep(random.bounded(3000));
        ::kill(pid_t(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished(10000));
        output += helper.readAllStandardOutput();
        ++kills;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("stored ")) {
                reported.insert(line.mid(7).toInt());
                ++next;
            }
        }

        // Straight after the kill: every row has its file, at most one file has no row.
        QSqlQuery q(watch);
        QVERIFY(q.exec(QStringLiteral("SELECT ID, FilePath FROM KySounds")));
        QSet<int> rows;
        while (q.next()) {
            rows.insert(q.value(0).toInt());
            QVERIFY2(QFile::exists(q.value(1).toString()), qPrintable(q.value(1).toString()));
        }
        for (int id : qAsConst(reported))
            QVERIFY2(rows.contains(id), "an item reported stored is missing");
        q.finish();
        QVERIFY(unnamedFiles(watch, folder).size() <= 1);
    }
    QVERIFY(kills >= 20);

    // The next start leaves no file without its row.
    ThreadLocal worker;
    QVERIFY(support.runStartup(&worker));
    QCOMPARE(unnamedFiles(watch, folder), QStringList());
    QSqlQuery q(watch);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM KySounds")) && q.next());
    QVERIFY(q.value(0).toInt() >= reported.size());
}

void TestLibraryCrash::killedEditKeepsRowAndFileTogether_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("ze-vorod") << QStringLiteral("sound");
    QTest::newRow("ky-music") << QStringLiteral("music");
    QTest::newRow("va-reze") << QStringLiteral("game");
}

// An edit killed once its file is written but before its row is: the row the list shows and
// the content its file holds still agree when the library is opened again. A va-reze is edited
// by its update, which stores its next version.
void TestLibraryCrash::killedEditKeepsRowAndFileTogether()
{
    QFETCH(QString, kind);
    const KyStoredFiles::Kind stored = kind == QLatin1String("sound")   ? KyStoredFiles::Kind_Sound
                                       : kind == QLatin1String("music") ? KyStoredFiles::Kind_Music
                                                                        : KyStoredFiles::Kind_Game;
    LibraryTestSupport support;
    const QString folder = KyStoredFiles::folder(stored);
    int id = -1;
    {
        ThreadLocal worker;
        QVERIFY(support.startAsMe(&worker));
        if (stored == KyStoredFiles::Kind_Sound) {
            KySoundPtr item = KySoundPtr::create();
            item->setName(QStringLiteral("Before"));
            item->setCategory(QStringLiteral("strings"));
            item->setUserID(500);
            item->setHasSamplesDownloaded(true);
            id = worker.insertSoundToDB(item);
        } else if (stored == KyStoredFiles::Kind_Music) {
            KyMusicPtr item = KyMusicPtr::create();
            item->setSongName(QStringLiteral("Before"));
            id = worker.insertMusicToDB(item);
        } else {
            KyMusicPtr music = KyMusicPtr::create();
            music->setSongName(QStringLiteral("Before"));
            auto metadata = QSharedPointer<KyMusicMetadata>::create();
            auto game = QSharedPointer<KyGameMetadata>::create();
            id = 4243;
            game->setGameId(id);
            game->setVersion(1);
            game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
            metadata->setGameMetadata(game);
            music->setMetadata(metadata);
            worker.updateGameFile(KyGame::fromKyMusicAndSounds(music, {}, {}), KyMusicPtr(), {});
            QVERIFY(!worker.getGameFilePath(id).isEmpty());
        }
        QVERIFY(id > 0);
    }
    const QSet<QString> before = storedFiles(folder);
    QCOMPARE(before.size(), 1);

    QProcess helper;
    helper.start(QStringLiteral(KY_IMPORT_HELPER), {QStringLiteral("edit"), kind, QString::number(id)});
    QVERIFY(helper.waitForStarted());
    QByteArray output;
    auto said = [&](const QByteArray &line) {
        helper.waitForReadyRead(50);
        output += helper.readAllStandardOutput();
        return output.contains(line + '\n');
    };
    QTRY_VERIFY_WITH_TIMEOUT(said("ready"), 120000);
    {
        // Another writer holds the library: the edit's row update waits behind it.
        QSqlDatabase watch = support.inspect(ThreadLocal::databaseKey());
        QVERIFY(watch.isOpen());
        QSqlQuery hold(watch);
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        helper.write("go\n");
        QTRY_VERIFY_WITH_TIMEOUT(said("editing"), 60000);
        // The edit has put its new content on disk; its row is still to come.
        QTRY_VERIFY_WITH_TIMEOUT(storedFiles(folder) != before, 60000);
        ::kill(pid_t(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished(30000));
        QVERIFY(!output.contains("edited"));
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
    }

    // The library opened again, as the next start of the program does: the row the list shows
    // against the item read from its file.
    ThreadLocal worker;
    QVERIFY(support.runStartup(&worker));
    QVERIFY(worker.setCurrentUserID(QStringLiteral("me")));
    QString rowName;
    int rowSize = -1;
    QString name;
    int size = -1;
    if (stored == KyStoredFiles::Kind_Game) {
        // The va-reze's row: its name, version and size, against its file.
        QSqlQuery q(worker.database());
        QVERIFY(q.exec(QStringLiteral("SELECT Name, Version, Size, FilePath FROM KyGames")) && q.next());
        QFile file(q.value(3).toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const KyGamePtr game = KyGame::fromKyGameBinary(file.readAll());
        QVERIFY(game);
        rowName = q.value(0).toString();
        rowSize = q.value(2).toInt();
        name = game->getSongName();
        size = int(file.size());
        QCOMPARE(q.value(1).toInt(), game->getMetadata()->getGameMetadata()->getVersion());
        QVERIFY(!q.next());
    } else {
        const bool sound = stored == KyStoredFiles::Kind_Sound;
        const KyModelDisplayData row =
            sound ? worker.getSoundDisplayDataFromDBById(id) : worker.getMusicDisplayDataFromDBById(id);
        QVERIFY(!row.isNull());
        rowName = row.displayString();
        rowSize = row.otherData().value(KyModelDisplayData::OtherData::Size, -1);
        if (sound) {
            const KySoundPtr item = worker.getSoundFromDBById(id);
            QVERIFY(item);
            name = item->getName();
            size = item->size();
        } else {
            const KyMusicPtr item = worker.getMusicFromDBById(id);
            QVERIFY(item);
            name = item->getSongName();
            size = item->size();
        }
    }
    QCOMPARE(rowName, name);
    QCOMPARE(rowSize, size);
    // Nothing of the killed edit is left but what its row names.
    QCOMPARE(storedFiles(folder).size(), 1);
}

QTEST_GUILESS_MAIN(TestLibraryCrash)
#include "tst_librarycrash.moc"
