#include "WorldUserDataManager.h"

WorldUserDataManager::WorldUserDataManager(QObject *parent)
    : QObject(parent)
{}

void WorldUserDataManager::handleUserLoggedOutFromDB()
{
    emit userDataChanged();
}

void WorldUserDataManager::handleUserLoggedOutFromNetwork() {}
