/*
 * Connects the world manager to the database, device and web workers and keeps asking for the
 * world data when a request fails. Logins and stored lists arrive from the database worker,
 * profiles and world data from the web worker, and finished or unlocked games go back to the
 * database. The retry timer, the retry count and the asked flag together describe the request.
 * createGamesUpdateHandler has to run before worker signals arrive, because the timer and update
 * handler it makes are used without a null check.
 */
#include "WorldManager.h"

#include "KyGamesUpdateHandler.h"
#include "KyLogging.h"
#include "RequestHandler.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"
#include "WorldUserDataManager.h"

#include <QTimer>

void WorldManager::createGamesUpdateHandler()
{
    m_gamesUpdateHandler = new KyGamesUpdateHandler(this);
    connect(m_gamesUpdateHandler, &KyContentUpdateChecker::stateChanged, this,
            &WorldManager::updateStateChanged);
    connect(m_gamesUpdateHandler, &KyGamesUpdateHandler::updateProgressValueChanged, this,
            &WorldManager::updateProgressValueChanged);
    m_worldRetry = new QTimer(this);
    // Single shot, because each failure starts it again with the next delay.
    m_worldRetry->setSingleShot(true);
    connect(m_worldRetry, &QTimer::timeout, this, &WorldManager::askWorldData);
}

// A worker may be null, and its connections are then left out. The user data manager must exist
// already. The types are registered first so that the signals can be queued between threads.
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
        connect(web, &ThreadWeb::operationFinished, this, [this](int type, bool success, const QString &) {
            handleWebOperationFinished(type, success);
        });
        connect(web, &ThreadWeb::operationFailed, this,
                [this](int type, const QString &) { handleWebOperationFailed(type); });
        connect(this, &WorldManager::worldDataAsked, web, &ThreadWeb::requestGetWorldData);
        // The web login is over: its next login asks for the world data itself.
        connect(web, &ThreadWeb::authenticationRefused, this, [this] {
            m_worldRetry->stop();
            m_worldRetries = 0;
        });
    }
}

// A negative id means nobody is logged in. The new id is stored first, then a profile waiting for
// that account is merged, and only then are unlocks checked, so that they count the merged data.
// Profiles waiting for other accounts are dropped.
void WorldManager::setLoggedInAccountId(int guid)
{
    if (guid < 0 && m_loggedInAccountId >= 0) {
        // Logged out: the web service is not asked any more; the next login asks anew.
        m_worldRetry->stop();
        m_worldRetries = 0;
        m_worldAsked = false;
        setWorldLoadFailed(false);
    }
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
    // Set before the check starts, so a list that arrives meanwhile cannot start a second one.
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

void WorldManager::handleWebOperationFinished(int type, bool success)
{
    if (type != RequestHandler::RequestType_GetWorldData)
        return;
    if (!success) {
        handleWebOperationFailed(type);
        return;
    }
    // Clearing the count lets the next failure begin again with the first delay.
    m_worldAsked = false;
    m_worldRetries = 0;
    m_worldRetry->stop();
    setWorldLoadFailed(false);
}

void WorldManager::handleWebOperationFailed(int type)
{
    if (type != RequestHandler::RequestType_GetWorldData)
        return;
    m_worldAsked = false;
    setWorldLoadFailed(true);
    // With three delays, the first three failures each start the timer and the fourth only logs.
    // The count then stays at the end, so a failed manual retry does not restart the series; a
    // success, a logout or a refused login does.
    if (m_worldRetries >= m_worldRetryDelays.size()) {
        qCWarning(LOG_CAT_WORLD) << "ra-razir data not received; asked again when the page shows";
        return;
    }
    const int delay = m_worldRetryDelays.at(m_worldRetries++);
    qCWarning(LOG_CAT_WORLD) << "ra-razir data not received; asked again in" << delay << "ms";
    m_worldRetry->start(delay);
}

// Does nothing while a request is under way or when the last one did not fail, so it may be called
// each time the page shows.
void WorldManager::retryWorldLoad()
{
    if (m_worldLoadFailed && !m_worldAsked)
        askWorldData();
}

// Both the timer and a manual retry come through here. Stopping the timer keeps a manual retry
// from being followed by a second, delayed request.
void WorldManager::askWorldData()
{
    m_worldRetry->stop();
    m_worldAsked = true;
    emit worldDataAsked();
}

void WorldManager::setWorldLoadFailed(bool failed)
{
    if (m_worldLoadFailed == failed)
        return;
    m_worldLoadFailed = failed;
    emit worldLoadFailedChanged(failed);
}
