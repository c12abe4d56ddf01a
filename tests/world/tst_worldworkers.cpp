// The games world joined to the real database worker on a temporary SQLCipher library and to the
// local test web service: the va-reze checker installs what the service publishes, finished games
// go through the library and come back as progress, and a web profile waits for its account.
#include "KyGamesUpdateHandler.h"
#include "KyServerConfig.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int WaitMs = 30000;

KyGameInfos finishedOnInstrument(int id, const QString &name, int stars)
{
    KyGameInfos info;
    info.gameId = id;
    info.name = name;
    info.nbStars = stars;
    info.finished = true;
    return info;
}

// Two map entries: 110 needs nothing, 111 needs a finished variant of 110.
QJsonObject twoEntries()
{
    QJsonArray games{QJsonObject{{"id", 100},
                                 {"gamesId", QJsonArray{1000, 1001}},
                                 {"styleId", 110},
                                 {"available", true},
                                 {"dependsOn", QJsonArray{}}},
                     QJsonObject{{"id", 101},
                                 {"gamesId", QJsonArray{1002}},
                                 {"styleId", 111},
                                 {"available", true},
                                 {"dependsOn", QJsonArray{110}}}};
    return QJsonObject{{"map", QJsonObject{{"format", 4}, {"games", games}}}};
}

} // namespace

class TestWorldWorkers : public QObject
{
    Q_OBJECT

    LocalService m_service;
    LibraryTestSupport m_support;
    ThreadLocal *m_database = nullptr;
    std::unique_ptr<WorldManager> m_manager;

    int requestCount(const QString &path)
    {
        int count = 0;
        for (const QJsonValue &request : m_service.requests())
            count += request.toObject().value("path").toString() == path ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        // The singleton: the checker hands what it downloads to it.
        m_database = ThreadLocal::getInstance();
        QVERIFY(m_support.startAsMe(m_database));
        m_manager.reset(new WorldManager(nullptr, m_support.dataFolder()));
        m_manager->connectWorkers(m_database, nullptr, nullptr);
        m_manager->setLoggedInAccountId(5);
        m_manager->setDeviceOwnerLookup([](const QString &, int *owner) {
            *owner = 5;
            return true;
        });
        m_manager->setProfileIdLookup([]() { return 5; });
    }

    // The first stored list starts the checker, which installs the service's va-reze; the
    // library's next report only replaces the list.
    void checkerInstallsThePublishedVaReze()
    {
        QList<int> progress;
        connect(m_manager.get(), &WorldManager::updateProgressValueChanged, this,
                [&progress](int value) { progress << value; });
        QSignalSpy state(m_manager.get(), &WorldManager::updateStateChanged);
        m_service.reset();
        emit m_database->localWorldDataReady({});
        QVERIFY(m_manager->isCheckingUpdates());
        QVERIFY(!m_manager->isDownloadingUpdates());
        QTRY_VERIFY_WITH_TIMEOUT(!m_manager->storedGames().isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_manager->isCheckingUpdates() && !m_manager->isDownloadingUpdates(),
                                 WaitMs);
        // The map's first va-reze and the two welcome va-rezes.
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->storedGames().size(), 3, WaitMs);
        QList<int> ids;
        for (const KyGameDisplayData &stored : m_manager->storedGames()) {
            ids << stored.gameId;
            QCOMPARE(stored.version, Version(1, 0, 0, QString()));
            QVERIFY(QFile::exists(stored.filePath));
        }
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<int>{1000, 1601, 1699}));
        // -1 until the list arrives, then the share of the projects taken up, -1 again at idle.
        QVERIFY(!progress.isEmpty() && progress.indexOf(0) >= 0);
        QCOMPARE(progress.mid(progress.indexOf(0)), (QList<int>{0, 33, 66, 100, -1}));
        QCOMPARE(m_manager->updateProgressValue(), -1);
        QVERIFY(state.count() >= 3);
        QCOMPARE(requestCount("api/projects"), 1);
    }

    // Results from an owned instrument are stored by the library, whose answer makes them
    // progress; the map's entries unlock as their dependencies are finished.
    void finishedGamesComeBackAsProgress()
    {
        QSignalSpy notes(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered);
        m_manager->handleWorldDataReceivedFromWeb(twoEntries());
        QTRY_COMPARE(m_manager->userDataManager()->unlockedGames(), QList<int>{110});
        QCOMPARE(m_manager->nbUpdatedGames(), 3);

        QSignalSpy badge(m_manager.get(), &WorldManager::nbUpdatedGamesChanged);
        m_manager->handleFinishedGames("SN1", {finishedOnInstrument(1000, "Game 100", 3)});
        QTRY_VERIFY(m_manager->userDataManager()->isFinished(1000));
        QCOMPARE(m_manager->userDataManager()->nbStars(1000), 3);
        QCOMPARE(m_manager->nbUpdatedGames(), 2);
        QVERIFY(!badge.isEmpty());
        QTRY_COMPARE(m_manager->userDataManager()->unlockedGames(), (QList<int>{110, 111}));
        QCOMPARE(notes.count(), 1);
        QCOMPARE(notes.first().first().value<Notification *>()->property("text").toString(),
                 QStringLiteral("Congratulations! You have completed the va-reze Game 100."));

        const KyWorldUserDataPtr stored = m_database->getWorldUserDataFromDB();
        QCOMPARE(stored->getFinishedGames().value(1000).nbStars, 3);
        QCOMPARE(stored->getUnlockedGames(), (QList<int>{110, 111}));
    }

    // The web login ends before the database one: a profile waits for its account, and one of
    // another account (a late reply of the previous user) is dropped.
    void webProfileWaitsForItsAccount()
    {
        WorldUserDataManager *progress = m_manager->userDataManager();
        emit m_database->userIdChanged(0, QString());
        progress->handleUserLoggedOutFromNetwork();
        auto mine = KyProfilePtr::create();
        mine->setGUID(5);
        auto web = KyWorldUserDataPtr::create();
        web->setFinishedGames({{1005, FinishedGameData{2, QTime(0, 1, 30)}}});
        mine->setWorldUserData(web);
        auto previous = KyProfilePtr::create();
        previous->setGUID(6);
        auto theirs = KyWorldUserDataPtr::create();
        theirs->setFinishedGames({{1006, FinishedGameData{1, QTime()}}});
        previous->setWorldUserData(theirs);

        QSignalSpy upload(progress, &WorldUserDataManager::sendLocalDataToWeb);
        m_manager->handleProfileReceivedFromWeb(mine);
        m_manager->handleProfileReceivedFromWeb(previous);
        QVERIFY(!progress->isFinished(1005));
        emit m_database->userIdChanged(5, QStringLiteral("me"));
        QVERIFY(progress->isFinished(1005));
        QVERIFY(!progress->isFinished(1006));
        // The web copy lacked the local games: uploaded; the library lacked 1005: stored.
        QCOMPARE(upload.count(), 1);
        QVERIFY(upload.first().first().value<KyWorldUserDataPtr>()->getFinishedGames().contains(1000));
        QTRY_VERIFY(m_database->getWorldUserDataFromDB()->getFinishedGames().contains(1005));
        QVERIFY(!m_database->getWorldUserDataFromDB()->getFinishedGames().contains(1006));

        // Once logged in, another account's profile is not merged either.
        m_manager->handleProfileReceivedFromWeb(previous);
        QVERIFY(!progress->isFinished(1006));
    }

    void cleanupTestCase() { m_manager.reset(); }
};

QTEST_GUILESS_MAIN(TestWorldWorkers)
#include "tst_worldworkers.moc"
