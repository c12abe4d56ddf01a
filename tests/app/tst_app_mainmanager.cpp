/*
 * Takes the application's one MainManager through its whole life: option parsing, stored settings,
 * a prompt reset, start-up with a QML window, and a shutdown while a worker thread waits for an
 * answer. The test functions share the manager through one member, and Qt Test runs them in the
 * order of their declaration. The default settings are therefore read before the setters change
 * them, and the function that deletes the manager stands last. Dialogs are followed through the
 * titles and pointers of the open modals.
 */
#include "../support/TemporaryHome.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyServerConfig.h"
#include "KySoundEnvironment.h"
#include "KyStartOptions.h"
#include "KyZidur.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "TranslationHandler.h"

#include <QApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Comparing this whole list with a single title checks two things at once: that the dialog is
// open, and that no other one is.
QStringList titles()
{
    QStringList list;
    for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals()) {
        list << modal->title();
    }
    return list;
}

} // namespace

class TestMainManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startOptions_data();
    void startOptions();
    void singleton();
    void settingsProperties();
    void restoreSecurityPrompts();
    // Must stay the last slot, because it deletes the manager the other functions use.
    void startupAndShutdown();

private:
    // Set in initTestCase(), which Qt Test runs before the other slots, and deleted at the end of
    // startupAndShutdown().
    MainManager *m_manager = nullptr;
};

void TestMainManager::initTestCase()
{
    m_manager = MainManager::getInstance();
    QVERIFY(m_manager);
    QVERIFY(!m_manager->devModeActivated());
    QVERIFY(!m_manager->window());
}

void TestMainManager::startOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<bool>("localServer");
    QTest::addColumn<bool>("console");
    QTest::newRow("none") << QStringList{} << false << false << false;
    QTest::newRow("logs") << QStringList{"--logs"} << false << false << true;
    // The dev option turns the console on by itself, without the logs option; the local option
    // leaves the console off.
    QTest::newRow("dev") << QStringList{"--dev"} << true << false << true;
    QTest::newRow("local alone") << QStringList{"--local"} << false << true << false;
    QTest::newRow("any position, repeated")
        << QStringList{"file.kym", "--local", "--dev", "--dev"} << true << true << true;
    // An option counts only as an exact, case-sensitive match: another case, a single dash, an
    // added value or a trailing space leaves the flag off.
    QTest::newRow("near misses ignored")
        << QStringList{"--DEV", "-dev", "--dev=1", "--dev ", "--Logs", "-local"} << false << false << false;
}

void TestMainManager::startOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, devMode);
    QFETCH(bool, localServer);
    QFETCH(bool, console);
    const KyStartOptions options = KyStartOptions::parse(arguments);
    QCOMPARE(options.devMode, devMode);
    QCOMPARE(options.localServer, localServer);
    QCOMPARE(options.consoleOutput, console);
}

void TestMainManager::singleton()
{
    QCOMPARE(MainManager::getInstance(), m_manager);
    QVERIFY(m_manager->loginManager());
    QVERIFY(m_manager->translationHandler());
    // Being a QObject child, the handler is deleted together with the manager.
    QCOMPARE(m_manager->translationHandler()->parent(), m_manager);

    // The ze-vorod library knows an instrument only while the instrument list holds it.
    DeviceListModel *devices = m_manager->deviceManager()->getDeviceListModel();
    auto device = KyZidurPtr::create(KyDevice::Type_KyZidurS);
    // The serial number is set before the device is added, since the look-ups and the removal
    // below go by it.
    device->setSerialNumber(QStringLiteral("ENV1"));
    device->setOwnerId(-1);
    QVERIFY(!KySoundEnvironment::instance().isDeviceKnown(QStringLiteral("ENV1")));
    bool isNew = false;
    devices->addDevice(device, &isNew);
    QVERIFY(KySoundEnvironment::instance().isDeviceKnown(QStringLiteral("ENV1")));
    devices->removeDevice(QStringLiteral("ENV1"));
    QVERIFY(!KySoundEnvironment::instance().isDeviceKnown(QStringLiteral("ENV1")));
}

void TestMainManager::settingsProperties()
{
    // Nothing stored: the defaults.
    QVERIFY(!m_manager->autoLogin());
    QVERIFY(!m_manager->saveLogs());
    QVERIFY(!m_manager->showScrollBars());
    QCOMPARE(m_manager->keyboardViewStyle(), MainManager::Front);
    QCOMPARE(m_manager->keyboardTypeDefaultHandling(), MainManager::KeyboardType_KyZidurL);

    // A missing key is written and announced even with the default value; then only changes count.
    QSignalSpy scrollBars(m_manager, &MainManager::showScrollBarsChanged);
    m_manager->setShowScrollBars(false);
    QCOMPARE(scrollBars.count(), 1);
    // A separate QSettings object sees the key, so the value reached the settings store and is not
    // merely held by the manager.
    QVERIFY(QSettings().contains("ui/showScrollBars"));
    m_manager->setShowScrollBars(false);
    QCOMPARE(scrollBars.count(), 1);
    m_manager->setShowScrollBars(true);
    QCOMPARE(scrollBars.count(), 2);
    QVERIFY(m_manager->showScrollBars());

    // QSignalSpy keeps signal arguments as QVariants, which needs the enum registered under the
    // name used in the signal's signature.
    qRegisterMetaType<MainManager::KeyboardViewStyle>("MainManager::KeyboardViewStyle");
    QSignalSpy style(m_manager, &MainManager::keyboardViewStyleChanged);
    m_manager->setKeyboardViewStyle(MainManager::Mirror);
    m_manager->setKeyboardViewStyle(MainManager::Mirror);
    // The first call goes from Front to Mirror and is announced; the second changes nothing.
    QCOMPARE(style.count(), 1);
    QCOMPARE(m_manager->keyboardViewStyle(), MainManager::Mirror);

    QSignalSpy logs(m_manager, &MainManager::saveLogsChanged);
    m_manager->setSaveLogs(true);
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.first().first().toBool(), true);

    // The interface's switch writes every time and announces nothing; the account's change announces.
    QSignalSpy autoLogin(m_manager, &MainManager::autoLoginChanged);
    m_manager->setAutoLogin(true);
    QVERIFY(m_manager->autoLogin());
    QCOMPARE(autoLogin.count(), 0);
    m_manager->changeAutoLogin(false);
    QVERIFY(!m_manager->autoLogin());
    QCOMPARE(autoLogin.count(), 1);

    QVERIFY(m_manager->logsPath().endsWith("/logs"));
    QCOMPARE(m_manager->qtVersion(), QT_VERSION);
}

void TestMainManager::restoreSecurityPrompts()
{
    QSettings().setValue("dontShow/movingOfficialSoundInCustomList", true);
    QSettings().setValue("dontShow/other", true);
    m_manager->restoreSecurityPrompts();
    // toBool() gives false for an absent key too, so these two checks hold whether the reset
    // rewrites a prompt's key or removes it.
    QCOMPARE(QSettings().value("dontShow/movingOfficialSoundInCustomList").toBool(), false);
    QCOMPARE(QSettings().value("dontShow/other").toBool(), false);
    QVERIFY(!QSettings().contains("dontShow/never"));
    QCOMPARE(titles(), QStringList{"All security prompts have been restored."});
    ModalWindow *modal = ModalsHandler::getInstance()->openedModals().first();
    // No window exists yet to close the dialog, so the test clicks the button and reports the
    // closed view itself. The list has to be empty again because the next function reads titles
    // from its start.
    modal->setClickedButton(0);
    ModalsHandler::getInstance()->viewClosed();
    QVERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
}

void TestMainManager::startupAndShutdown()
{
    // Set before init(), which creates the window.
    m_manager->setWindowUrl(QUrl::fromLocalFile(QStringLiteral(KY_TEST_DATA_DIR "/ServicesHarness.qml")));
    QStringList stopped;
    m_manager->init(false, true);
    QVERIFY(m_manager->window());
    // The web clients follow the start options.
    QCOMPARE(KyServerConfig::serverMode(), KyServerConfig::ServerMode_Local);
    QVERIFY(m_manager->window()->isVisible());
    QCOMPARE(m_manager->versionStr(), QStringLiteral("2.8.0"));

    // While the library is still opening, the busy modal is up as soon as the window is, in front
    // of the update check's question; a fast build can have the library open before the window is
    // built, and then the update check's question comes first. The three workers run on their
    // threads either way.
    const QString first = titles().value(0);
    // With no dialog open, value(0) gives an empty string, so that case fails here with a message
    // instead of reading past the list.
    QVERIFY2(first == QLatin1String("Please wait while we get everything ready") ||
                 first == QLatin1String("Checking software update..."),
             qPrintable(first));
    const QList<QThread *> threads =
        m_manager->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(threads.size(), 3);
    for (QThread *thread : threads) {
        QVERIFY(thread->isRunning());
        // A direct connection runs the lambda in the thread that is ending, so its name is
        // recorded at that moment and not when this thread next handles events.
        connect(
            thread, &QThread::finished, this, [&stopped, thread]() { stopped << thread->objectName(); },
            Qt::DirectConnection);
    }

    // Once the database is ready the busy modal goes; a first run then welcomes the user.
    QTRY_VERIFY_WITH_TIMEOUT(!titles().contains("Please wait while we get everything ready"), 90000);
    // Waiting for the exact list also waits for the update check's dialog to go, if it is still
    // up.
    QTRY_COMPARE(titles(), QStringList{"Welcome to di-zorurev!"});
    QCOMPARE(ModalsHandler::getInstance()->openedModals().first()->buttons(),
             (QStringList{"Create your account", "I already have an account"}));

    // "I already have an account" closes the welcome, which then goes away for good.
    QPointer<ModalWindow> welcome = ModalsHandler::getInstance()->openedModals().first();
    // The click is held back until the QML handler is fully opaque, so the dialog is closed from
    // its fully shown state.
    QTRY_VERIFY(
        m_manager->window()->property("modalsHandler").value<QObject *>()->property("opacity").toReal() ==
        1.0);
    welcome->setClickedButton(1);
    // A QPointer turns null when its object is destroyed, so this checks deletion and not just
    // closing.
    QTRY_VERIFY(welcome.isNull());
    // ... and the login dialog takes its place.
    ModalWindow *login = m_manager->loginManager()->loginModal();
    QTRY_COMPARE(ModalsHandler::getInstance()->openedModals(), QList<ModalWindow *>{login});
    login->close();
    QTRY_VERIFY(titles().isEmpty());

    // The about box names the version.
    m_manager->showAboutModal();
    QTRY_COMPARE(titles(), QStringList{"About di-zorurev"});
    QVERIFY(
        ModalsHandler::getInstance()->openedModals().first()->bodyData().value("text").toString().endsWith(
            ", version 2.8.0, build 0"));
    ModalsHandler::getInstance()->openedModals().first()->setClickedButton(0);
    QTRY_VERIFY(titles().isEmpty());

    // A question a worker waits on when the window closes is answered "cancelled".
    QAtomicInt answer = -100;
    // The worker asks its question the way a thread without the GUI must: each call is queued to
    // this thread and blocks the worker until it has run. The calls are served while the QTRY
    // macro below processes events.
    QThread *asker = QThread::create([&answer]() {
        ModalWindow *modal = nullptr;
        QMetaObject::invokeMethod(ModalsHandler::getInstance(), "registerNewModal",
                                  Qt::BlockingQueuedConnection, Q_RETURN_ARG(ModalWindow *, modal),
                                  Q_ARG(ModalWindow::ModalType, ModalWindow::Modal_Simple));
        QMetaObject::invokeMethod(modal, "open", Qt::BlockingQueuedConnection);
        int result = -100;
        QMetaObject::invokeMethod(modal, "exec", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, result));
        answer = result;
    });
    // The window's close arrives from inside the loop the question runs on this thread.
    QElapsedTimer timer;
    // Once exec() runs, this thread sits in the question's nested event loop. A timer still fires
    // there, so it can call close() from inside that loop.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&]() {
        const QList<ModalWindow *> modals = ModalsHandler::getInstance()->openedModals();
        if (!modals.isEmpty() && modals.last()->isExecuting()) {
            // Stopped before close(), so that no later tick can call it again or restart the time
            // measurement.
            poll.stop();
            timer.start();
            m_manager->close();
        }
    });
    poll.start();
    asker->start();
    QTRY_VERIFY_WITH_TIMEOUT(stopped.size() == 3, 30000);
    // Finishing in less than the allowed wait shows that the question was answered and not just
    // waited out.
    QVERIFY(timer.elapsed() < MainManager::kQuestionsWaitMs);
    // The workers must stop in this order, with the database last.
    QCOMPARE(stopped, (QStringList{"web", "device", "database"}));
    // The asker is joined before its answer is read and before the delete, since destroying a
    // running QThread aborts the program.
    QVERIFY(asker->wait(5000));
    QCOMPARE(int(answer), ModalWindow::kCancelled);
    delete asker;

    // A second close while closing is ignored.
    QTest::ignoreMessage(QtDebugMsg, "Already closing");
    m_manager->close();

    // Watches the object through the delete; the raw member pointer would not change.
    QPointer<MainManager> manager = m_manager;
    delete m_manager;
    QVERIFY(manager.isNull());
}

int main(int argc, char *argv[])
{
    return runInTemporaryHome<TestMainManager>(argc, argv);
}

#include "tst_app_mainmanager.moc"
