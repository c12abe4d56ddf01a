#pragma once

#include <QObject>

class QAbstractListModel;
class QSortFilterProxyModel;

// The ze-vorod library: its lists, models and transfers.
class SoundManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int nbSoundUpdates READ nbSoundUpdates NOTIFY nbSoundUpdatesChanged)
    Q_PROPERTY(bool showAdvancedEditionData READ showAdvancedEditionData WRITE setShowAdvancedEditionData
                   NOTIFY showAdvancedEditionDataChanged)

public:
    explicit SoundManager(QObject *parent = nullptr);

    QSortFilterProxyModel *getSoundModel() const { return m_soundModel; }
    QSortFilterProxyModel *getGameSoundModel() const { return m_gameSoundModel; }
    QAbstractListModel *getDefaultListModel() const { return m_defaultListModel; }
    QAbstractListModel *getListModel() const { return m_listModel; }

    // Ze-vorods of the library and of the instruments with an update available.
    int nbSoundUpdates() const { return 0; }
    // Setting "sounds/showAdvancedEditionData", false when absent.
    bool showAdvancedEditionData() const;
    void setShowAdvancedEditionData(bool value);

signals:
    void nbSoundUpdatesChanged();
    void showAdvancedEditionDataChanged(bool value);

private:
    QSortFilterProxyModel *m_soundModel;
    QSortFilterProxyModel *m_gameSoundModel;
    QAbstractListModel *m_defaultListModel;
    QAbstractListModel *m_listModel;
};
