// What a new user sees when trying the program as scripts/run starts it: the local service
// started with its demo content and nothing more, the demo account logged in through the
// welcome and login dialogues (its va-rezes read without a warning), then the account's picture on the
// profile page, the default tutorials played on the community page, and a world of the drawn map opened on
// the va-reze page. Last, the simulated Pro that KY_SIMULATED_INSTRUMENT plugs: associated once, it is known
// again when plugged anew from its memory file. Each step is saved as a PNG in the folder given by
// KY_SCREENSHOT_DIR.
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "../support/ProgramSession.h"
#include "../support/UrlRecorder.h"
#include "../support/WindowDriver.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySimulatedInstrument.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ThreadKyZidur.h"
#include "WorldManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {
constexpr int WaitMs = 60000;
const QString SimSerial = QStringLiteral("SIMPRO000001");
} // namespace

class TestDemoFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalService> m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    WindowDriver::Screenshots m_shots{QStringLiteral("demo")};
    // The addresses the program hands to the system's browser, kept instead of opened.
    UrlRecorder m_browser;
    std::shared_ptr<KySimInstrument> m_sim;

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }
    QQuickItem *waitFor(const QString &key, int ms = 10000)
    {
        return WindowDriver::waitFor(m_window, key, ms);
    }

    bool openPage(const char *button)
    {
        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        auto *item = menu ? qobject_cast<QQuickItem *>(menu->property(button).value<QObject *>()) : nullptr;
        return item && WindowDriver::hoverClick(m_window, item);
    }

    // No exchange with the instrument for two seconds on end: the program's reading of it after a
    // plug (its settings, then every slot) is over.
    bool idleForAWhile(const std::shared_ptr<KySimInstrument> &sim)
    {
        QElapsedTimer idle;
        idle.start();
        int seen = sim->requestCount();
        return KyWait::until(
            [&] {
                if (sim->requestCount() != seen) {
                    seen = sim->requestCount();
                    idle.restart();
                }
                return idle.elapsed() > 2000;
            },
            WaitMs);
    }

private slots:
    void initTestCase()
    {
        m_browser.handle({QStringLiteral("http"), QStringLiteral("https")});
        m_service = std::make_unique<LocalService>(QStringList{QStringLiteral("--demo")});
        QVERIFY(m_service->isRunning());
        qputenv("KY_LOCAL_SERVICE_URL", m_service->baseUrl().toString().toUtf8());
        // The simulated bus, empty until the last step plugs the instrument.
        KySimBus::instance().install(true);
        m_manager = MainManager::getInstance();
        m_manager->init(false, true);
        KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
        m_window = m_manager->window();
        QVERIFY(m_window);
        m_window->resize(1440, 900);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        connect(ThreadKyZidur::getInstance(), &ThreadKyZidur::checkSoundbankUpdate,
                ThreadKyZidur::getInstance(), &ThreadKyZidur::handleSoundbankUpdateDone);
    }

    // The demo account's first login, on a new library: it gets the service's three va-rezes, and
    // nothing the program reads on the way is refused (no warning is written).
    void demoAccountLogsIn()
    {
        LogRecorder log;
        QVERIFY(ProgramSession::waitTitle("Welcome to di-zorurev!", WaitMs));
        QVERIFY(WindowDriver::hoverClickText(m_window, "I already have an account"));
        QVERIFY(ProgramSession::waitTitle("Login to di-zorurev", WaitMs));
        QVERIFY(WindowDriver::typeInto(m_window, "loginField", "demo"));
        QVERIFY(WindowDriver::typeInto(m_window, "passwordField", "demo-password"));
        QVERIFY(WindowDriver::hoverClickText(m_window, "Ok"));
        LoginManager *login = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && login->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::titles().isEmpty(), WaitMs);
        WorldManager *world = m_manager->worldManager();
        QTRY_COMPARE_WITH_TIMEOUT(world->storedGames().size(), 3, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!world->isCheckingUpdates() && !world->isDownloadingUpdates(), WaitMs);
        const QStringList warnings = log.matching(QtWarningMsg, QString());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The picture the service keeps for the account, fetched from the service and drawn.
    void avatarShown()
    {
        QVERIFY(openPage("profileButton"));
        QQuickItem *avatar = waitFor("avatarImage");
        QVERIFY(avatar);
        QTRY_COMPARE_WITH_TIMEOUT(avatar->property("status").toInt(), 1 /* Image.Ready */, WaitMs);
        QCOMPARE(avatar->property("source").toUrl(), m_service->url("avatars/2/demo.png"));
        shot("profile");
        // The orange disc in the middle of the picture, as drawn in the window.
        const QImage window = m_window->grabWindow();
        const QColor middle = window.pixelColor(WindowDriver::centreOf(avatar));
        QVERIFY2(middle.red() > 200 && middle.green() < 120 && middle.blue() < 80, qPrintable(middle.name()));
    }

    // The service's default catalogue: its first video waits in the player, a top video plays.
    void tutorialsPlay()
    {
        QVERIFY(openPage("communityButton"));
        QQuickItem *player = waitFor("tutorialPlayer", WaitMs);
        QVERIFY(player);
        QObject *view = player->property("webView").value<QObject *>();
        QVERIFY(view);
        const QString embed = m_service->url("embed/").toString();
        QTRY_COMPARE_WITH_TIMEOUT(player->property("url").toString(), embed + "welcome?start=0&rel=0",
                                  WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Player welcome"),
                                  WaitMs);
        QVERIFY(WindowDriver::waitFor(m_window, "Playing a va-reze"));
        QVERIFY(WindowDriver::hoverClickText(m_window, "Your first ze-vorod"));
        QTRY_COMPARE_WITH_TIMEOUT(view->property("title").toString(), QStringLiteral("Player first-sound"),
                                  WaitMs);
        shot("tutorials");
    }

    // The drawn map: a world under the pointer shows its border, a click opens it.
    void mapWorldOpens()
    {
        QVERIFY(KyWait::until(
            [&] {
                if (!m_window->property("worldShown").toBool())
                    openPage("worldButton");
                return KyWait::until([&] { return m_window->property("worldShown").toBool(); }, 3000);
            },
            WaitMs));
        QQuickItem *welcome = waitFor("welcomeModal", WaitMs);
        QVERIFY(welcome);
        QTRY_VERIFY_WITH_TIMEOUT(welcome->property("opened").toBool(), WaitMs);
        shot("welcome");
        QVERIFY(WindowDriver::hoverClickText(m_window, "skipWelcome"));
        QTRY_VERIFY(!WindowDriver::shown(welcome));

        QQuickItem *general = waitFor("generalView", WaitMs);
        QVERIFY(general);
        QQuickItem *flick = waitFor("mapFlickable");
        QVERIFY(flick);
        // World 1 ("North"), the left island of the drawn map, where this window's view shows it.
        const QRectF inView = general->mapRectFromItem(flick, QRectF(0, 0, flick->width(), flick->height()));
        const QRectF north = inView.intersected(QRectF(120, 150, 760, 800).adjusted(40, 40, -40, -40));
        QVERIFY2(!north.isEmpty(), "the world is out of view");
        const QPoint inWorld = general->mapToScene(north.center()).toPoint();
        int wander = 0;
        QVERIFY(KyWait::until(
            [&] {
                QTest::mouseMove(m_window, inWorld + QPoint(wander++ % 5, 0));
                return general->property("currentValue").toInt() == 1;
            },
            WaitMs));
        shot("map");
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, inWorld);
        QQuickItem *detailed = waitFor("detailedView", WaitMs);
        QVERIFY(detailed);
        QTRY_VERIFY(WindowDriver::shown(detailed));
        shot("world");
    }

    // The simulated Pro, as KY_SIMULATED_INSTRUMENT plugs it with its memory in the data folder:
    // associated and named once, then plugged anew from that memory, it is known at once.
    void simulatedInstrumentRemembersItsOwner()
    {
        QVERIFY(KyWait::until(
            [&] {
                if (m_window->property("worldShown").toBool())
                    WindowDriver::hoverClickText(m_window, "< Back to di-zorurev", 1000);
                return !m_window->property("worldShown").toBool();
            },
            WaitMs));
        const QString memory = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                   .filePath(KySimulatedInstrument::memoryFileName("pro"));
        auto first = std::make_shared<KySimInstrument>(KySimInstrument::Model_Pro);
        QVERIFY(first->keepMemoryIn(memory));
        KySimBus::instance().plug(first);
        QVERIFY(ProgramSession::waitTitle(
            "A new di-radud has been detected.\nDo you want to associate it with your account?", WaitMs));
        shot("association");
        QVERIFY(WindowDriver::clickText(m_window, "Continue"));
        QVERIFY(ProgramSession::waitTitle("Please give a name to your di-radud:", WaitMs));
        QVERIFY(WindowDriver::typeInto(m_window, QString(), "Kiki"));
        QVERIFY(WindowDriver::clickText(m_window, "Continue"));
        QVERIFY(ProgramSession::waitTitle("Thank you!", WaitMs));
        QVERIFY(WindowDriver::clickText(m_window, "Done"));
        QVERIFY(ProgramSession::waitTitle("Register succeeded!", WaitMs));
        QVERIFY(WindowDriver::clickText(m_window, "Ok"));
        QVERIFY(WindowDriver::clickText(m_window, "Cancel")); // the community group's offer
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::titles().isEmpty(), WaitMs);
        DeviceListModel *devices = m_manager->deviceManager()->getDeviceListModel();
        QTRY_VERIFY_WITH_TIMEOUT(
            devices->getDevice(SimSerial) && devices->getDevice(SimSerial)->name() == "Kiki", WaitMs);

        // Unplugged once the program has read it, then plugged anew from what it kept.
        QVERIFY(idleForAWhile(first));
        KySimBus::instance().unplug(first);
        QTRY_VERIFY_WITH_TIMEOUT(!devices->getDevice(SimSerial) || !devices->getDevice(SimSerial)->plugged(),
                                 WaitMs);
        first.reset();
        m_sim = std::make_shared<KySimInstrument>(KySimInstrument::Model_Pro);
        QVERIFY(m_sim->keepMemoryIn(memory));
        KySimBus::instance().plug(m_sim);
        // The reading after the plug ends with every dialogue closed (the firmware check shows a
        // moment); the association question is never among them.
        KyDeviceObject *row = nullptr;
        QStringList seen;
        QVERIFY(KyWait::until(
            [&] {
                seen << ProgramSession::titles();
                row = devices->getDevice(SimSerial);
                return row && row->plugged() && row->connected() && !row->busy() &&
                       ProgramSession::titles().isEmpty();
            },
            WaitMs));
        seen.removeDuplicates();
        QVERIFY2(!seen.join('|').contains("associate"), qPrintable(seen.join('|')));
        QCOMPARE(row->name(), QStringLiteral("Kiki"));
        QCOMPARE(row->owner(), QStringLiteral("demo"));
        // A click taken while the window is busy elsewhere is given again, as a user would.
        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        const QVariant deviceButton = menu->property("deviceButton");
        const auto devicePageShown = [&] { return menu->property("currentMenu") == deviceButton; };
        QVERIFY(KyWait::until(
            [&] {
                if (!devicePageShown())
                    openPage("deviceButton");
                return KyWait::until(devicePageShown, 3000);
            },
            WaitMs));
        QVERIFY(waitFor("Kiki"));
        shot("instrument-known");
        // The page's own reading of the instrument is over before the program ends.
        QVERIFY(idleForAWhile(m_sim));
    }

    void cleanupTestCase() { ProgramSession::endOnSimulatedBus(m_manager, m_sim); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestDemoFlow>(argc, argv, ProgramSession::WebEngineAsRoot);
}

#include "tst_demo_e2e.moc"
