// Starts with "Save logs" on, as a user whose di-radud stays plugged meets them: the real program
// and window against the local service's demo account and drawn world, with the simulated Pro
// that KY_SIMULATED_INSTRUMENT=pro presents, the user's own, read at each login. The log file a
// start leaves is what a user sends with a support request: small, and without the home folder.
//
// Each run is one start of the program in the home folder KY_START_LOG_HOME, kept from run to run
// (the first run, KY_START_LOG_FRESH set, empties it): the first login on this computer, which
// brings the world's assets down (firstLoginNamesNoHome); a later start (laterStartIsSmall); a
// later start with the USB exchanges asked for as the README shows (exchangesWhenAsked).
#include "../network/LocalService.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "KyLogFiles.h"
#include "KySimInstrument.h"
#include "KySimulatedInstrument.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "PrettyQtMessageHandler.h"
#include "TransferStopHandler.h"
#include "UsbMessages.h"
#include "WorldManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {

constexpr int WaitMs = 120000;
constexpr qint64 SmallLogBytes = 50 * 1024;
// The local service's demo account, the first of its accounts.
constexpr int DemoAccountId = 2;

QByteArray padded(const QByteArray &text, int size)
{
    return text.left(size) + QByteArray(qMax(0, size - text.size()), '\0');
}

// The first lines of the log that name `text`, for a failure's message.
QString linesWith(const QByteArray &log, const QByteArray &text, int most = 5)
{
    QStringList found;
    for (const QByteArray &line : log.split('\n')) {
        if (line.contains(text) && found.size() < most)
            found << QString::fromLocal8Bit(line);
    }
    return found.join('\n');
}

} // namespace

class TestStartLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalService> m_service;
    QByteArray m_log;
    bool m_firstLogin = false;

    // The simulated Pro as an earlier start on another computer left it: the demo account's.
    static bool keepAssociatedPro(const QString &dataFolder)
    {
        KySimInstrument earlier(KySimInstrument::Model_Pro);
        earlier.setRegister(UsbMessages::INFORMATIONS_USERID, padded(QByteArray::number(DemoAccountId), 16));
        earlier.setRegister(UsbMessages::INFORMATIONS_USER, padded("demo", 16));
        earlier.setRegister(UsbMessages::INFORMATIONS_NAME, padded("Kiki", 16));
        return QDir().mkpath(dataFolder) &&
               earlier.keepMemoryIn(
                   QDir(dataFolder).filePath(KySimulatedInstrument::memoryFileName(QStringLiteral("pro")))) &&
               earlier.storeMemory();
    }

    // A later start: the login dialogue shows the last user's name, asks for the password.
    static bool logInAgain(MainManager *manager, QQuickWindow *window)
    {
        if (!ProgramSession::typeLogin(window, QStringLiteral("demo"), QStringLiteral("demo-password"),
                                       WaitMs) ||
            !WindowDriver::clickText(window, QCoreApplication::translate("LoginMenu", "Ok")))
            return false;
        LoginManager *login = manager->loginManager();
        return KyWait::until([&] { return login->isUserLoggedIn() && login->isLoggedInToNetwork(); },
                             WaitMs) &&
               KyWait::until([] { return ProgramSession::titles().isEmpty(); }, WaitMs);
    }

    void checkNoHome()
    {
        for (const QString &home : {QDir::homePath(), QDir(QDir::homePath()).canonicalPath()}) {
            const QByteArray named = home.toLocal8Bit();
            QVERIFY2(!m_log.contains(named), qPrintable(linesWith(m_log, named)));
        }
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<LocalService>(QStringList{QStringLiteral("--demo")});
        QVERIFY(m_service->isRunning());
        ProgramSession::useService(m_service->baseUrl());

        QSettings settings;
        m_firstLogin = settings.value(QStringLiteral("login/lastUser")).toString().isEmpty();
        // The user's choice in the settings page, read by the next start.
        settings.setValue(QStringLiteral("logs/save"), true);
        settings.sync();
        // The program's start, as main() makes it.
        prettyQtMessageHandler::install(true);
        prettyQtMessageHandler::setFilterRules(prettyQtMessageHandler::programFilterRules());
        const QString logPath = KyLogFiles::openForStart(false);
        QVERIFY(!logPath.isEmpty());

        if (m_firstLogin)
            QVERIFY(keepAssociatedPro(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        qputenv(KySimulatedInstrument::EnvironmentVariable, "pro");
        QVERIFY(KySimulatedInstrument::installFromEnvironment());
        const QString serial = QString::fromStdString(KySimInstrument(KySimInstrument::Model_Pro).serial);

        MainManager *manager = MainManager::getInstance();
        QSignalSpy assets(manager->worldManager(), &WorldManager::worldAssetsChanged);
        QQuickWindow *window = ProgramSession::start(manager, m_service->baseUrl());
        QVERIFY(window);
        if (m_firstLogin) {
            QVERIFY(ProgramSession::logIn(manager, window, "demo", "demo-password", WaitMs));
            QVERIFY2(KyWait::until([&] { return !assets.isEmpty(); }, WaitMs),
                     "the world's assets never came");
        } else {
            QVERIFY(logInAgain(manager, window));
        }
        QVERIFY2(ProgramSession::instrumentsAtRest({serial}, WaitMs), "the Pro was not read");
        WorldManager *world = manager->worldManager();
        QVERIFY2(KyWait::until(
                     [&] {
                         return !world->isCheckingUpdates() && !world->isDownloadingUpdates() &&
                                !TransferStopHandler::downloadRunning();
                     },
                     WaitMs),
                 "the va-reze updates did not end");
        ProgramSession::closeProgram();
        KySimulatedInstrument::uninstall();
        prettyQtMessageHandler::closeOutputFile();

        QFile file(logPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_log = file.readAll();
        // Kept beside the build for a look after a failure.
        const QString keep = qEnvironmentVariable("KY_START_LOG_DIR");
        if (!keep.isEmpty()) {
            QFile copy(QDir(keep).filePath(QCoreApplication::arguments().value(1) + QStringLiteral(".txt")));
            if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
                copy.write(m_log);
        }
        QVERIFY(m_log.contains("on screen: main window"));
    }

    // The first login brings the world's assets down, each one logged where it was saved: in the
    // data folder, told from there.
    void firstLoginNamesNoHome()
    {
        QVERIFY(m_firstLogin);
        checkNoHome();
        QVERIFY2(m_log.contains("(saved to \"<data>/data/assets/"),
                 qPrintable(linesWith(m_log, "WorldAssetDownloader")));
    }

    // Under 50 kB with the instrument read: one line for each transfer of the reading, not one for
    // each message.
    void laterStartIsSmall()
    {
        QVERIFY(!m_firstLogin);
        checkNoHome();
        QVERIFY2(m_log.size() < SmallLogBytes,
                 qPrintable(QStringLiteral("%1 bytes, %2 lines; USB exchanges: %3")
                                .arg(m_log.size())
                                .arg(m_log.count('\n'))
                                .arg(m_log.count(" sending "))));
        QVERIFY2(!m_log.contains(" sending "), qPrintable(linesWith(m_log, " sending ")));
        static const QRegularExpression listed(QStringLiteral(
            "usb_transfer +\\S+ +Listing the ze-vorods: \\d+ messages, \\d+ bytes sent, \\d+ bytes "
            "received, \\d+ ms"));
        QVERIFY2(listed.match(QString::fromLocal8Bit(m_log)).hasMatch(),
                 qPrintable(linesWith(m_log, "Listing")));
    }

    // The category the README names gives every exchange back, in its own column.
    void exchangesWhenAsked()
    {
        checkNoHome();
        static const QRegularExpression exchange(
            QStringLiteral("usb_transfer\\.exchange +\\S+ +sending \\d+ "));
        QVERIFY2(exchange.match(QString::fromLocal8Bit(m_log)).hasMatch(),
                 qPrintable(linesWith(m_log, "sending")));
        QVERIFY2(m_log.contains(" receiving "), qPrintable(linesWith(m_log, "receiving")));
    }
};

// The home folder is the one the runs share, not one of the run's own.
int main(int argc, char *argv[])
{
    const QString home = qEnvironmentVariable("KY_START_LOG_HOME");
    if (home.isEmpty()) {
        std::fprintf(stderr, "KY_START_LOG_HOME names no folder\n");
        return 1;
    }
    if (qEnvironmentVariableIsSet("KY_START_LOG_FRESH"))
        QDir(home).removeRecursively();
    QDir().mkpath(home);
    ProgramSession::useHome(home);
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestStartLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_start_log_e2e.moc"
