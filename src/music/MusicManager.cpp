#include "MusicManager.h"

#include <QSortFilterProxyModel>
#include <QStringListModel>

MusicManager::MusicManager(QObject *parent)
    : QObject(parent)
    , m_musicModel(new QSortFilterProxyModel(this))
    , m_gameMusicModel(new QSortFilterProxyModel(this))
    , m_defaultListModel(new QStringListModel(this))
    , m_listModel(new QStringListModel(this))
{}
