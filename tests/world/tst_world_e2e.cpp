// The games world end to end, as a new user meets it: the real program (main manager, window, the
// three workers on their threads) against the local test web service and a simulated di-radud.
// Run twice on one home by run-world-e2e.sh: "online" logs in through the login dialogue, gets
// the world data, its assets and the published va-reze, then plugs an owned instrument holding a
// finished va-reze; "offline" starts again with no service and finds the map, the progress and
// the badge in the files. Each step is saved as a PNG in the folder given by KY_SCREENSHOT_DIR.
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyGameMetadata.h"
#include "KyMusic.h"
#include "KyMusicMetadata.h"
#include "KySimBus.h"
#include "LocalService.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";
// The va-reze the local service publishes by default, the initiation variant of the map's
// first game; the map holds 8 games, 4 of them with two variants.
constexpr int PublishedGameId = 1000;
constexpr int MapVariants = 12;

// A va-reze as an instrument's music slot holds it after a game: grade 3 of 3 stars.
QByteArray finishedVaReze(int gameId, const QString &name)
{
    auto music = KyMusicPtr::create();
    music->setSongName(name);
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    auto game = QSharedPointer<KyGameMetadata>::create();
    game->setGameId(gameId);
    game->setVersion(1);
    for (int i = 0; i < 3; ++i)
        game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
    game->setFirstStarEvent(1);
    game->setSecondStarEvent(2);
    game->setThirdStarEvent(3);
    game->setGrade(3);
    metadata->setGameMetadata(game);
    music->setMetadata(metadata);
    return music->toKyMusicBinary();
}

bool online()
{
    return qgetenv("KY_WORLD_E2E_PHASE") != "offline";
}

} // namespace

using namespace WindowDriver;
using ProgramSession::titles;

class TestWorldFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalService> m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    QStringList m_notes;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("world-%1").arg(online() ? "online" : "offline")};

    WorldManager *world() const { return m_manager->worldManager(); }
    QObject *worldButton() const
    {
        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        return menu ? menu->property("worldButton").value<QObject *>() : nullptr;
    }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    bool waitTitle(const QString &title) { return ProgramSession::waitTitle(title, WaitMs); }

    // What QML reads of a context property, through the window's own context.
    QVariant evaluate(const QString &expression)
    {
        QQmlExpression qml(qmlContext(m_window), m_window, expression);
        return qml.evaluate();
    }

    // The va-reze page, from its navigation button once that takes a click.
    void showWorldPage()
    {
        QVERIFY(clickOn(m_window,
                        waitSettled([this] { return qobject_cast<QQuickItem *>(worldButton()); }, WaitMs)));
        QTRY_VERIFY(m_window->property("worldShown").toBool());
    }

    // The welcome of the va-reze page, when it shows, skipped as a user who knows the page does.
    void skipWelcome()
    {
        QQuickItem *welcome = m_window->findChild<QQuickItem *>("welcomeModal");
        QVERIFY(welcome);
        if (!welcome->property("opened").toBool())
            return;
        QVERIFY(clickOn(m_window,
                        waitSettled([&] { return find(m_window, "I already know everything"); }, WaitMs)));
        QTRY_VERIFY(!welcome->property("opened").toBool());
    }

    void login()
    {
        QVERIFY(ProgramSession::typeLogin(m_window, "alice", Password, WaitMs));
        shot("login");
        QVERIFY(clickText(m_window, "Ok"));
    }

private slots:
    void initTestCase()
    {
        if (online()) {
            m_service = std::make_unique<LocalService>();
            QVERIFY(m_service->isRunning());
            ProgramSession::useService(m_service->baseUrl());
            m_aliceId = m_service->addUser("alice", Password, "alice@example.org");
            QVERIFY(m_aliceId > 0);
        } else {
            // Nothing listens there: every request fails at once, as without a network.
            ProgramSession::useService(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        }
        KySimBus::instance().install(true);
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) { m_notes << note->property("text").toString(); });

        m_manager = MainManager::getInstance();
        QVERIFY((m_window = ProgramSession::start(m_manager, m_service ? m_service->baseUrl() : QUrl())));
    }

    // The three types of the games world in "CppClasses" 1.0, and the world manager's
    // properties as QML reads them.
    void registeredForQml()
    {
        QQmlEngine *engine = qmlEngine(m_window);
        QVERIFY(engine);
        QQmlComponent creatable(engine);
        creatable.setData(
            "import QtQml 2.0\nimport CppClasses 1.0\nQtObject { property var zones: CollisionMap {} }",
            QUrl());
        std::unique_ptr<QObject> object(creatable.create());
        QVERIFY2(object, qPrintable(creatable.errorString()));
        QCOMPARE(QByteArray(object->property("zones").value<QObject *>()->metaObject()->className()),
                 QByteArray("CollisionMap"));
        for (const char *type : {"PlaylistProxyModel", "WorldUserDataManager"}) {
            QQmlComponent refused(engine);
            refused.setData(QByteArray("import CppClasses 1.0\n") + type + " {}", QUrl());
            QVERIFY(refused.isError() || !std::unique_ptr<QObject>(refused.create()));
            QVERIFY2(refused.errorString().contains(QStringLiteral("%1 can't be instanciated").arg(type)),
                     qPrintable(refused.errorString()));
        }
        QCOMPARE(evaluate("WorldManager.updateProgressValue").toInt(), -1);
        QCOMPARE(evaluate("typeof WorldManager.isCheckingUpdates").toString(), QStringLiteral("boolean"));
        QCOMPARE(evaluate("typeof WorldManager.isDownloadingUpdates").toString(), QStringLiteral("boolean"));
        QVERIFY(evaluate("WorldManager.playlistModel").value<QObject *>());
        QVERIFY(evaluate("WorldManager.userDataManager").value<QObject *>());
    }

    // A new user logs in, and the service goes down while it answers the world data that the
    // login asks for: the va-reze page says the map could not be loaded. Once the service is back,
    // the page's next showing asks again and the map comes; the checker has installed the
    // published va-reze meanwhile, and the va-reze button counts the variants not finished yet.
    void newUserGetsTheWorld()
    {
        if (!online())
            QSKIP("online phase");
        m_service->behave(QJsonObject{
            {"path", "api/getWorldData"}, {"times", 1}, {"action", "hold"}, {"gate", "world-data"}});
        QVERIFY(waitTitle("Welcome to di-zorurev!"));
        QVERIFY(clickText(m_window, "I already have an account"));
        login();
        LoginManager *loginManager = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(loginManager->isUserLoggedIn() && loginManager->isLoggedInToNetwork(),
                                 WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!world()->storedGames().isEmpty(), WaitMs);
        QCOMPARE(world()->storedGames().first().gameId, PublishedGameId);
        QVERIFY(QFile::exists(world()->storedGames().first().filePath));
        QTRY_VERIFY_WITH_TIMEOUT(!world()->isCheckingUpdates() && !world()->isDownloadingUpdates(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        const auto worldDataAsked = [this] {
            for (const QJsonValue &request : m_service->requests())
                if (request.toObject().value("path").toString() == "api/getWorldData")
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(worldDataAsked(), WaitMs);

        // The service goes down while it holds the answer.
        QVERIFY(m_service->stop());
        showWorldPage();
        const QString notLoaded =
            QCoreApplication::translate("WorldPage", "The ra-razir map could not be loaded.\nWe will try "
                                                     "again in a moment.");
        QTRY_VERIFY2_WITH_TIMEOUT(find(m_window, notLoaded),
                                  world()->worldLoadFailed()
                                      ? "the page shows no text although the world data failed"
                                      : "the world data request has not ended since the service stopped",
                                  WaitMs);
        QVERIFY(world()->map().isEmpty());
        // A new user's first visit opens the welcome over the page: skipped, the text shows.
        skipWelcome();
        shot("world-not-loaded");

        // The service back, the page shown again: the map comes, the text goes.
        QVERIFY(m_service->start());
        QVERIFY(clickText(m_window, "< Back to di-zorurev"));
        QTRY_VERIFY(!m_window->property("worldShown").toBool());
        showWorldPage();
        QTRY_VERIFY_WITH_TIMEOUT(!world()->map().isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!find(m_window, notLoaded), WaitMs);
        const QString assets = world()->assetsFolder();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(assets + "/backgrounds/MapClickZones.png"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(assets + "/roads/22.svg"), WaitMs);
        QVERIFY(QFile::exists(world()->worldFilePath()));
        // The header counts the map's stars.
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("0/%1").arg(world()->userMaxStars())), WaitMs);
        QVERIFY(world()->userMaxStars() > 0);
        // The welcome comes again with each change of a new user's progress.
        skipWelcome();
        shot("world-loaded");
        QVERIFY(clickText(m_window, "< Back to di-zorurev"));
        QTRY_VERIFY(!m_window->property("worldShown").toBool());

        QTRY_COMPARE_WITH_TIMEOUT(worldButton()->property("nbUpdates").toInt(), MapVariants, WaitMs);
        shot("badge");
    }

    // An owned instrument holding a finished va-reze: congratulation, progress stored and
    // uploaded, one variant fewer on the badge.
    void finishedVaRezeOnAnInstrument()
    {
        if (!online())
            QSKIP("online phase");
        auto sim = simInstrument(KySimInstrument::Model_S, "SIMW0001", m_aliceId, "alice", "Mine");
        sim->setMusic(4, finishedVaReze(PublishedGameId, "Game 100"), "Game 100");
        m_service->reset();
        KySimBus::instance().plug(sim);

        const QString congratulation = "Congratulations! You have completed the va-reze Game 100.";
        QTRY_VERIFY_WITH_TIMEOUT(m_notes.contains(congratulation), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(world()->userDataManager()->isFinished(PublishedGameId), WaitMs);
        QCOMPARE(world()->userDataManager()->nbStars(PublishedGameId), 3);
        QTRY_COMPARE_WITH_TIMEOUT(worldButton()->property("nbUpdates").toInt(), MapVariants - 1, WaitMs);
        shot("congratulation");

        // What the web service received: the finished va-reze with its stars.
        QJsonArray finished;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QJsonValue &request : m_service->requests()) {
                    if (request.toObject().value("path").toString() != "api/setWorldUserData")
                        continue;
                    finished = QJsonDocument::fromJson(
                                   LocalService::field(request.toObject(), "finished_games").toUtf8())
                                   .array();
                }
                return !finished.isEmpty();
            }(),
            WaitMs);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().toObject().value("id").toInt(), PublishedGameId);
        QCOMPARE(finished.first().toObject().value("nbStars").toInt(), 3);
        QCOMPARE(m_manager->deviceManager()->getDeviceListModel()->getDevice("SIMW0001")->ownerId(),
                 m_aliceId);

        // The va-reze page, from its navigation button.
        QVERIFY(clickOn(m_window, qobject_cast<QQuickItem *>(worldButton())));
        QTRY_VERIFY(m_window->property("worldShown").toBool());
        shot("va-reze-page");
    }

    // Started again without the service: the map and the progress come from the files, and
    // the badge with them.
    void offlineRestart()
    {
        if (online())
            QSKIP("offline phase");
        // The map is read from the world file as the program starts, before anyone logs in.
        QVERIFY(!world()->map().isEmpty());
        QVERIFY(QFile::exists(world()->assetsFolder() + "/backgrounds/MapClickZones.png"));
        QCOMPARE(worldButton()->property("nbUpdates").toInt(), MapVariants);
        bool checked = false;
        const QMetaObject::Connection checking =
            connect(world(), &WorldManager::updateStateChanged, this,
                    [&] { checked = checked || world()->isCheckingUpdates(); });
        login();
        // Logged in to the library only: the web login keeps being retried in the background.
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->getCurrentLoggedInUserGUID() > 0, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(world()->userDataManager()->isFinished(PublishedGameId), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(worldButton()->property("nbUpdates").toInt(), MapVariants - 1, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!world()->storedGames().isEmpty(), WaitMs);
        QCOMPARE(world()->storedGames().first().gameId, PublishedGameId);
        // The checker cannot reach the service and ends idle. The program's own check at start
        // could not either: that one cause is told once.
        QTRY_VERIFY_WITH_TIMEOUT(checked && !world()->isCheckingUpdates() && !world()->isDownloadingUpdates(),
                                 WaitMs);
        disconnect(checking);
        QCOMPARE(m_notes.count("Updates could not be checked"), 1);
        QVERIFY(!m_notes.contains("va-reze update check failed"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        shot("badge-from-files");
    }

    void cleanupTestCase()
    {
        if (m_manager) {
            m_manager->close();
            // The close goes on through queued calls; the simulated bus goes only once the
            // workers are stopped, which the closing dialogue's last text tells.
            QVERIFY(KyWait::until(
                [] {
                    const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
                    return std::any_of(opened.cbegin(), opened.cend(), [](ModalWindow *modal) {
                        return modal->bodyData().value(QStringLiteral("text")).toString() ==
                               QStringLiteral("Ending processes...");
                    });
                },
                60000));
        }
        KySimBus::instance().uninstall();
    }
};

int main(int argc, char *argv[])
{
    // One home for both phases, given by the runner; a clean one of its own otherwise.
    QTemporaryDir own;
    const QByteArray given = qgetenv("KY_WORLD_E2E_HOME");
    const QString home = given.isEmpty() ? own.path() : QString::fromLocal8Bit(given);
    ProgramSession::useHome(home);
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestWorldFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_world_e2e.moc"
