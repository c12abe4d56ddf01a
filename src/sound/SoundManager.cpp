#include "SoundManager.h"

#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStringListModel>

SoundManager::SoundManager(QObject *parent)
    : QObject(parent)
    , m_soundModel(new QSortFilterProxyModel(this))
    , m_gameSoundModel(new QSortFilterProxyModel(this))
    , m_defaultListModel(new QStringListModel(this))
    , m_listModel(new QStringListModel(this))
{}

bool SoundManager::showAdvancedEditionData() const
{
    return QSettings().value(QStringLiteral("sounds/showAdvancedEditionData"), false).toBool();
}

void SoundManager::setShowAdvancedEditionData(bool value)
{
    QSettings settings;
    const QString key = QStringLiteral("sounds/showAdvancedEditionData");
    if (settings.contains(key) && settings.value(key).toBool() == value) {
        return;
    }
    settings.setValue(key, value);
    emit showAdvancedEditionDataChanged(value);
}
