#include "WorldManager.h"

#include "WorldUserDataManager.h"

#include <QSettings>

WorldManager::WorldManager(QObject *parent)
    : QObject(parent)
    , m_userDataManager(new WorldUserDataManager(this))
{}

bool WorldManager::kyWorldDevModeActivated() const
{
    return QSettings().value(QStringLiteral("world/devModeActivated"), false).toBool();
}

void WorldManager::setKyWorldDevModeActivated(bool value)
{
    QSettings settings;
    const QString key = QStringLiteral("world/devModeActivated");
    if (settings.contains(key) && settings.value(key).toBool() == value) {
        return;
    }
    settings.setValue(key, value);
    emit kyWorldDevModeActivatedChanged(value);
}
