#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <csignal>

// A library survives the importing process being killed at any point.
class TestLibraryCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedImportsLoseNothing();

private:
    // Files of the sound folder that no row names.
    static QStringList unnamedFiles(QSqlDatabase &db, const QString &folder);
};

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

QTEST_GUILESS_MAIN(TestLibraryCrash)
#include "tst_librarycrash.moc"
