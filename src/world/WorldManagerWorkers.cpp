#include "WorldManager.h"

#include "KyGamesUpdateHandler.h"
#include "KyLogging.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"
#include "WorldUserDataManager.h"

void WorldManager::createGamesUpdateHandler()
{
    m_gamesUpdateHandler = new KyGamesUpdateHandler(this);
    connect(m_gamesUpdateHandler, &KyContentUpdateChecker::stateChanged, this,
            &WorldManager::updateStateChanged);
    connect(m_gamesUpdateHandler, &KyGamesUpdateHandler::updateProgressValueChanged, this,
            &WorldManager::updateProgressValueChanged);
}

void WorldManager::connectWorkers(ThreadLocal *database, ThreadKyZidur *device, ThreadWeb *web)
{
    FinishedGameData::registerMetaTypes();
    qRegisterMetaType<QList<KyGameInfos>>("QList<KyGameInfos>");
    qRegisterMetaType<QList<KyGameDisplayData>>("QList<KyGameDisplayData>");
    qRegisterMetaType<KyWorldUserDataPtr>("KyWorldUserDataPtr");
    qRegisterMetaType<KyProfilePtr>("KyProfilePtr");
    if (device)
        connect(device, &ThreadKyZidur::importGamesDataFinished, this, &WorldManager::handleFinishedGames);
    if (database) {
        // Before the stored lists of a login, which the worker sends after it.
        connect(database, &ThreadLocal::userIdChanged, this,
                [this](int guid, const QString &) { setLoggedInAccountId(guid > 0 ? guid : -1); });
        connect(database, &ThreadLocal::localWorldDataReady, this, &WorldManager::handleDBChanged);
        connect(database, &ThreadLocal::localWorldUserDataChanged, this,
                &WorldManager::handleDBUserDataChanged);
        connect(this, &WorldManager::gamesFinished, database, &ThreadLocal::handleFinishedGames);
        connect(this, &WorldManager::gamesUnlocked, database, &ThreadLocal::handleUnlockedGames);
        connect(m_userDataManager, &WorldUserDataManager::saveWebDataInLocalDB, database,
                &ThreadLocal::saveWorldUserData);
    }
    if (web) {
        connect(m_userDataManager, &WorldUserDataManager::sendLocalDataToWeb, web,
                &ThreadWeb::requestChangeWorldUserData);
        connect(web, &ThreadWeb::profileReceived, this, &WorldManager::handleProfileReceivedFromWeb);
        connect(web, &ThreadWeb::worldDataReceived, this, &WorldManager::handleWorldDataReceivedFromWeb);
    }
}

void WorldManager::setLoggedInAccountId(int guid)
{
    m_loggedInAccountId = guid;
    const KyProfilePtr waiting = guid >= 0 ? m_waitingProfiles.value(guid) : KyProfilePtr();
    m_waitingProfiles.clear();
    if (waiting)
        m_userDataManager->mergeWebData(waiting->getWorldUserData());
    if (guid >= 0)
        checkForUnlockedGames();
}

void WorldManager::handleDBChanged(const QList<KyGameDisplayData> &gamesDisplayData)
{
    m_storedGames = gamesDisplayData;
    // Once per run, on the first login's list; later lists only replace the stored one.
    if (m_checkerStarted)
        return;
    m_checkerStarted = true;
    m_gamesUpdateHandler->checkUpdates(gamesDisplayData);
}

bool WorldManager::isCheckingUpdates() const
{
    return m_gamesUpdateHandler->state() == KyContentUpdateChecker::State_Checking;
}

bool WorldManager::isDownloadingUpdates() const
{
    return m_gamesUpdateHandler->state() == KyContentUpdateChecker::State_Updating;
}

int WorldManager::updateProgressValue() const
{
    return m_gamesUpdateHandler->updateProgressValue();
}
