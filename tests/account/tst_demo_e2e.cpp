// What a new user sees when trying the program as scripts/run starts it: the local service
// started with its demo content and nothing more, the demo account logged in through the
// welcome and login dialogues, then the account's picture on the profile page, the default
// tutorials played on the community page, and a world of the drawn map opened on the va-reze
// page. Each step is saved as a PNG in the folder given by KY_SCREENSHOT_DIR.
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ThreadKyZidur.h"

#include <QApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
constexpr int WaitMs = 60000;
} // namespace

class TestDemoFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalService> m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    WindowDriver::Screenshots m_shots{QStringLiteral("demo")};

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

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<LocalService>(QStringList{QStringLiteral("--demo")});
        QVERIFY(m_service->isRunning());
        qputenv("KY_LOCAL_SERVICE_URL", m_service->baseUrl().toString().toUtf8());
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

    void demoAccountLogsIn()
    {
        QVERIFY(ProgramSession::waitTitle("Welcome to di-zorurev!", WaitMs));
        QVERIFY(WindowDriver::hoverClickText(m_window, "I already have an account"));
        QVERIFY(ProgramSession::waitTitle("Login to di-zorurev", WaitMs));
        QVERIFY(WindowDriver::typeInto(m_window, "loginField", "demo"));
        QVERIFY(WindowDriver::typeInto(m_window, "passwordField", "demo-password"));
        QVERIFY(WindowDriver::hoverClickText(m_window, "Ok"));
        LoginManager *login = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && login->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::titles().isEmpty(), WaitMs);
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
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!m_window->property("worldShown").toBool())
                    openPage("worldButton");
                return QTest::qWaitFor([&] { return m_window->property("worldShown").toBool(); }, 3000);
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
        QVERIFY(QTest::qWaitFor(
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

    void cleanupTestCase()
    {
        if (m_manager) {
            m_manager->close();
            QTest::qWait(500);
        }
    }
};

int main(int argc, char *argv[])
{
    // The tutorials' web engine cannot start its sandbox as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("di-zorurev");
    QCoreApplication::setApplicationVersion("2.8.0");
    QCoreApplication::setOrganizationName("velto");
    TestDemoFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demo_e2e.moc"
