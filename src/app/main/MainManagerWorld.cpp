#include "MainManager.h"

#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyHeap.h"
#include "KyProfileObject.h"
#include "ProfileManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"
#include "WorldManager.h"

#include <QTimer>

void MainManager::connectWorld()
{
    m_worldManager->connectWorkers(ThreadLocal::getInstance(), ThreadKyZidur::getInstance(),
                                   ThreadWeb::getInstance());
    // Read when an instrument reports its va-rezes, as the instrument list and profile stand then.
    m_worldManager->setDeviceOwnerLookup([this](const QString &serialNumber, int *ownerId) {
        const KyDeviceObject *device = m_deviceManager->getDeviceListModel()->getDevice(serialNumber);
        if (!device)
            return false;
        *ownerId = device->ownerId();
        return true;
    });
    m_worldManager->setProfileIdLookup([this]() {
        const KyProfileObject *profile = m_profileManager->getCurrentProfile();
        return profile ? profile->guid() : -1;
    });
    m_worldManager->setDevModeRightLookup([this]() {
        const KyProfileObject *profile = m_profileManager->getCurrentProfile();
        const KyProfile::Role role = profile ? profile->role() : KyProfile::None;
        return m_devMode || role == KyProfile::Dev || role == KyProfile::Test;
    });
    // The web thread reads a world answer and gives back what that took, but the copy it hands
    // over is freed here, once the map has been taken from it: a large answer would otherwise
    // leave its pages with the program for the rest of the run.
    connect(ThreadWeb::getInstance(), &ThreadWeb::worldDataReceived, this,
            [this] { QTimer::singleShot(1000, this, &KyHeap::giveBackFreed); });
    connect(this, &MainManager::devModeChanged, m_worldManager, &WorldManager::handleDevModeRightChanged);
    if (KyProfileObject *profile = m_profileManager->getCurrentProfile())
        connect(profile, &KyProfileObject::roleChanged, m_worldManager,
                &WorldManager::handleDevModeRightChanged);
}
