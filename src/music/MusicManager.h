#pragma once

#include <QObject>

class QAbstractListModel;
class QSortFilterProxyModel;

// The ky-music library: its lists, models, transfers and MIDI export.
class MusicManager : public QObject
{
    Q_OBJECT

public:
    explicit MusicManager(QObject *parent = nullptr);

    QSortFilterProxyModel *getLocalMusicModel() const { return m_musicModel; }
    QSortFilterProxyModel *getGameMusicModel() const { return m_gameMusicModel; }
    QAbstractListModel *getDefaultListModel() const { return m_defaultListModel; }
    QAbstractListModel *getListModel() const { return m_listModel; }

private:
    QSortFilterProxyModel *m_musicModel;
    QSortFilterProxyModel *m_gameMusicModel;
    QAbstractListModel *m_defaultListModel;
    QAbstractListModel *m_listModel;
};
