#include "WorldUserDataManager.h"

#include "KyLogging.h"

WorldUserDataManager::WorldUserDataManager(QObject *parent)
    : QObject(parent)
    , m_userData(KyWorldUserDataPtr::create())
{
    qRegisterMetaType<KyWorldUserDataPtr>("KyWorldUserDataPtr");
    // Connected first, so that every receiver of the announcement already reads it as made.
    connect(this, &WorldUserDataManager::userDataChanged, this, [this] { m_published = true; });
}

KyWorldUserData::FinishedGamesMap WorldUserDataManager::finishedGames() const
{
    return m_userData->getFinishedGames();
}

QList<int> WorldUserDataManager::unlockedGames() const
{
    return m_userData->getUnlockedGames();
}

int WorldUserDataManager::nbStars(int gameId) const
{
    return m_userData->getFinishedGames().value(gameId).nbStars;
}

bool WorldUserDataManager::isUnlocked(int gameId) const
{
    return m_userData->getUnlockedGames().contains(gameId);
}

bool WorldUserDataManager::isFinished(int gameId) const
{
    return m_userData->getFinishedGames().contains(gameId);
}

KyWorldUserDataPtr WorldUserDataManager::deepCopy() const
{
    return m_userData->clone().staticCast<KyWorldUserData>();
}

void WorldUserDataManager::mergeWebData(KyWorldUserDataPtr webData)
{
    qCDebug(LOG_CAT_WORLD) << "web progress" << webData;
    // A profile without progress holds nothing yet: read it as an empty record, so that the
    // local progress is uploaded now rather than at the next local change.
    if (!webData)
        webData = KyWorldUserDataPtr::create();
    bool webOutdated = false;
    bool changed = false;
    m_userData->mergeWith(webData, webOutdated, changed);
    if (webOutdated || changed)
        emit userDataChanged();
    if (m_localReceived && !m_webReceived) {
        if (webOutdated)
            emit sendLocalDataToWeb(deepCopy());
        if (changed)
            emit saveWebDataInLocalDB(deepCopy());
    }
    m_webReceived = true;
}

void WorldUserDataManager::mergeLocalData(KyWorldUserDataPtr localData)
{
    qCDebug(LOG_CAT_WORLD) << "local progress" << localData;
    bool localOutdated = false;
    bool changed = false;
    m_userData->mergeWith(localData, localOutdated, changed);
    if (localOutdated || changed)
        emit userDataChanged();
    if (m_webReceived) {
        if (changed)
            emit sendLocalDataToWeb(deepCopy());
        if (!m_localReceived && localOutdated)
            emit saveWebDataInLocalDB(deepCopy());
    }
    m_localReceived = true;
}

void WorldUserDataManager::handleUserLoggedOutFromDB()
{
    qCDebug(LOG_CAT_WORLD) << "";
    m_localReceived = false;
    // The next login's first web copy is pushed again, and a late profile of the old user
    // finds no web side to merge into.
    m_webReceived = false;
    m_userData = KyWorldUserDataPtr::create();
    emit userDataChanged();
}

void WorldUserDataManager::handleUserLoggedOutFromNetwork()
{
    qCDebug(LOG_CAT_WORLD) << "";
    m_webReceived = false;
}
