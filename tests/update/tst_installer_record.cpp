// The installer record seen from outside the program: the built program started as a test run
// starts it ("--local", KY_INSTALLER_RECORD) against the local test service, a newer release
// published, the offer answered "Yes" with a key press on the program's window through the X
// server (xdotool). The record names the downloaded installer, which is there whole, and nothing
// of it ran: the installer is a script that leaves a mark when run.
#include "../support/KyWait.h"
#include "LocalService.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int WaitMs = 120000;
const QString OfferTitle = QStringLiteral("A new update is available for di-zorurev");

} // namespace

class TestInstallerRecord : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_program;
    QByteArray m_log;

    // The program's log so far (it runs with "--logs").
    const QByteArray &log()
    {
        m_log += m_program.readAll();
        return m_log;
    }

    bool logged(const QString &text) { return log().contains(text.toUtf8()); }

    // Whether a line of the log holds all of `parts` (a function of the modal service and a
    // question's title, say): the title alone is in several lines of one question's life.
    bool loggedLine(const QStringList &parts)
    {
        for (const QByteArray &line : log().split('\n')) {
            if (std::all_of(parts.cbegin(), parts.cend(),
                            [&](const QString &part) { return line.contains(part.toUtf8()); }))
                return true;
        }
        return false;
    }

    // The program's top window, once mapped.
    QString windowId()
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(m_program.processId())});
        if (!search.waitForFinished(10000) || search.exitCode() != 0)
            return QString();
        return QString::fromLatin1(search.readAllStandardOutput())
            .split(QLatin1Char('\n'))
            .value(0)
            .trimmed();
    }

    // The window's picture stays the same over a tenth of a second: the dialogue's fade is over.
    bool windowAtRest(const QString &id)
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage before = screen->grabWindow(id.toULongLong()).toImage();
        QTest::qWait(100);
        return !before.isNull() && screen->grabWindow(id.toULongLong()).toImage() == before;
    }

    static bool xdotool(const QStringList &arguments)
    {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    }

private slots:
    void recordedNotRun()
    {
        QVERIFY(m_dir.isValid());
        LocalService service;
        QVERIFY(service.isRunning());

        // The installer: a script that would leave a mark if anything ran it.
        const QString mark = m_dir.filePath("ran");
        const QString installerPath = m_dir.filePath("installer.deb");
        QByteArray installer = QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8();
        installer.append(QByteArray(150000, '#'));
        installer.append('\n');
        QFile file(installerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(installer), qint64(installer.size()));
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        service.control(QStringLiteral("release"),
                        QJsonObject{{"project", "di-zorurev"},
                                    {"version", "2.9.0"},
                                    {"changelog", "Faster transfers."},
                                    {"files", QJsonArray{QJsonObject{{"path", installerPath},
                                                                     {"type", "SoftwareUpdater"},
                                                                     {"part_size", 50000}}}}});

        // The program in a home of its own, as a test run starts it.
        const QString home = m_dir.filePath("home");
        const QString record = m_dir.filePath("installers.txt");
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("KY_LOCAL_SERVICE_URL", service.baseUrl().toString());
        env.insert("KY_INSTALLER_RECORD", record);
        env.insert("QT_LOGGING_RULES", "*.debug=false;modal.debug=true");
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(QStringLiteral(KY_PROGRAM), {QStringLiteral("--local"), QStringLiteral("--logs")});
        QVERIFY(m_program.waitForStarted());

        // The offer shows; once it has faded in (the program marks the frame that shows it
        // settled), Enter takes its default answer, "Yes". A key press the window did not take
        // yet is given again, as a user would.
        QTRY_VERIFY_WITH_TIMEOUT(loggedLine({"on screen:", OfferTitle}), WaitMs);
        QString id;
        QTRY_VERIFY_WITH_TIMEOUT(!(id = windowId()).isEmpty(), WaitMs);
        QVERIFY(xdotool({"windowfocus", "--sync", id}));
        QVERIFY(KyWait::until(
            [&] {
                if (!windowAtRest(id))
                    return false;
                xdotool({"key", "Return"});
                // The offer closes or the download shows.
                return KyWait::until(
                    [&] {
                        return loggedLine({"closeModal", OfferTitle}) || logged("Downloading update data");
                    },
                    2000);
            },
            WaitMs));

        // The installer is downloaded, recorded instead of opened, and the program quits.
        QVERIFY2(m_program.waitForFinished(WaitMs), log().right(3000).constData());
        QFile recorded(record);
        QVERIFY2(recorded.open(QIODevice::ReadOnly), log().right(3000).constData());
        const QStringList lines = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QFile downloaded(lines.first());
        QVERIFY2(downloaded.exists(), qPrintable(lines.first()));
        QCOMPARE(QFileInfo(downloaded).fileName(), QStringLiteral("di-zorurev_2.9.0.deb"));
        QVERIFY(downloaded.open(QIODevice::ReadOnly));
        QVERIFY(downloaded.readAll() == installer);
        QVERIFY(!QFile::exists(mark));
    }

    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(10000))
                m_program.kill();
        }
    }
};

QTEST_MAIN(TestInstallerRecord)
#include "tst_installer_record.moc"
