// The built program started as a user starts it, after an earlier run: the earlier run killed (its
// lock file left in the application data folder) or still running (its lock naming a live
// process), and the data folder made read-only since. A lock whose program is gone is no other instance,
// removable or not: the start says that the folder takes no writes, with the folder. Only a lock that a
// running program holds is told as "di-zorurev is already running.". The box the program shows is read as a
// user copies its text: selected with the mouse (xdotool) and taken from the X selection. Folder permissions
// bind only an unprivileged user: run as root, the test skips (ctest runs it as the user nobody).
#include "../support/KyWait.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int WaitMs = 120000;

} // namespace

class TestAppStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_first;
    QProcess m_second;

    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString dataFolder() const { return home() + QStringLiteral("/data/velto/di-zorurev"); }

    void start(QProcess &program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home());
        env.insert("XDG_CONFIG_HOME", home() + "/config");
        env.insert("XDG_DATA_HOME", home() + "/data");
        env.insert("XDG_CACHE_HOME", home() + "/cache");
        // Nothing listens there: the program never waits on a network.
        env.insert("KY_LOCAL_SERVICE_URL", "http://127.0.0.1:9/");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(KY_PROGRAM), {QStringLiteral("--local"), QStringLiteral("--logs")});
    }

    static QString run(const QStringList &arguments)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), arguments);
        if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
            return QString();
        return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
    }

    // The program's shown windows titled "di-zorurev": its box, once mapped.
    static QStringList boxesOf(const QProcess &program)
    {
        return run({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(program.processId()), QStringLiteral("--name"),
                    QStringLiteral("^di-zorurev$")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The box's text, selected by a triple click on its line as a user does to copy it: the
    // clicks go down the middle of the box's upper half (its buttons are below) until one lands
    // on the text. Empty while the box is not drawn yet. A selection of one word is a double
    // click's (the third click came too late on a busy machine): the line is clicked again.
    static QString boxText(const QString &id)
    {
        const QString geometry = run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        int width = 0;
        int height = 0;
        for (const QString &line : geometry.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("WIDTH=")))
                width = line.mid(6).toInt();
            if (line.startsWith(QLatin1String("HEIGHT=")))
                height = line.mid(7).toInt();
        }
        QClipboard *clipboard = QGuiApplication::clipboard();
        for (int y = 5; y < height / 2; y += 4) {
            for (int tries = 0; tries < 3; ++tries) {
                clipboard->clear(QClipboard::Selection);
                run({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(width / 2),
                     QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"),
                     QStringLiteral("3"), QStringLiteral("--delay"), QStringLiteral("60"),
                     QStringLiteral("1")});
                QString text;
                if (!KyWait::until([&] { return !(text = clipboard->text(QClipboard::Selection)).isEmpty(); },
                                   500))
                    break;
                text = text.trimmed();
                if (text.contains(QLatin1Char(' ')))
                    return text;
            }
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Permissions bind this user only when it is not root.
        QVERIFY(QDir().mkpath(m_dir.filePath("closed")));
        QVERIFY(
            QFile::setPermissions(m_dir.filePath("closed"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(m_dir.filePath("closed/probe"));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("this user writes into read-only folders (root): ctest runs this test as the unprivileged "
                  "user nobody");
    }

    void lockOfAnEarlierRun_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("killed run") << true << "No write permission in %1" << 1;
        QTest::newRow("running instance") << false << "di-zorurev is already running." << 0;
    }

    // The earlier run's lock, of a killed run or of a running one; the data folder made read-only;
    // the next start's box says why it stops, and "OK" ends it.
    void lockOfAnEarlierRun()
    {
        QFETCH(bool, killed);
        QFETCH(QString, told);
        QFETCH(int, exitCode);
        QVERIFY(QDir(home()).removeRecursively() || !QFileInfo::exists(home()));
        const QString lock = dataFolder() + QStringLiteral("/di-zorurev.lock");
        if (killed) {
            // A run of the program killed once it holds its lock.
            start(m_first);
            QVERIFY(m_first.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(lock).size() > 0, WaitMs);
            ::kill(pid_t(m_first.processId()), SIGKILL);
            QVERIFY(m_first.waitForFinished(WaitMs));
        } else {
            // A lock that a running process holds, as another instance's names it.
            QVERIFY(QDir().mkpath(dataFolder()));
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(QCoreApplication::applicationPid()) + "\ndi-zorurev\n" +
                       QSysInfo::machineHostName().toUtf8() + "\n");
            file.close();
        }
        QVERIFY(QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        auto open = qScopeGuard([this] {
            QFile::setPermissions(dataFolder(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        start(m_second);
        QVERIFY(m_second.waitForStarted());
        // Its box, once shown and drawn: its text can be selected.
        QString id;
        QString text;
        QVERIFY2(KyWait::until(
                     [&] {
                         for (const QString &box : boxesOf(m_second)) {
                             if (!(text = boxText(box)).isEmpty()) {
                                 id = box;
                                 return true;
                             }
                         }
                         return m_second.state() == QProcess::NotRunning;
                     },
                     WaitMs) &&
                     !id.isEmpty(),
                 m_second.readAll().right(2000).constData());
        if (const QByteArray folder = qgetenv("KY_SCREENSHOT_DIR"); !folder.isEmpty())
            QGuiApplication::primaryScreen()
                ->grabWindow(id.toULongLong())
                .save(QStringLiteral("%1/start-%2.png")
                          .arg(QString::fromLocal8Bit(folder), killed ? "stale-lock" : "running"));
        QCOMPARE(text, told.contains(QLatin1String("%1")) ? told.arg(dataFolder()) : told);
        // Enter pressed and released on the box, which the clicks focused. Sent to the window
        // (xdotool key --window), the key would stay down once the box is gone, the server repeating
        // it into the next window that takes the focus (the next case's box, closed at once).
        run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        run({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(m_second.waitForFinished(WaitMs));
        QCOMPARE(m_second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_second.exitCode(), exitCode);
    }

    void cleanup()
    {
        for (QProcess *program : {&m_second, &m_first}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(10000);
            }
        }
    }
};

QTEST_MAIN(TestAppStart)
#include "tst_app_start_e2e.moc"
