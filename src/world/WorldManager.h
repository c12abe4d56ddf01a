#pragma once

#include <QObject>

class WorldUserDataManager;

// The ra-razir map of games: its data, assets, unlocking and playlists.
class WorldManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int nbUpdatedGames READ nbUpdatedGames NOTIFY nbUpdatedGamesChanged)
    Q_PROPERTY(bool kyWorldDevModeActivated READ kyWorldDevModeActivated WRITE setKyWorldDevModeActivated
                   NOTIFY kyWorldDevModeActivatedChanged)

public:
    explicit WorldManager(QObject *parent = nullptr);

    WorldUserDataManager *userDataManager() const { return m_userDataManager; }

    // Games of the map the user has not finished.
    int nbUpdatedGames() const { return 0; }
    // Setting "world/devModeActivated", false when absent.
    bool kyWorldDevModeActivated() const;
    void setKyWorldDevModeActivated(bool value);

signals:
    void nbUpdatedGamesChanged();
    void kyWorldDevModeActivatedChanged(bool value);

private:
    WorldUserDataManager *m_userDataManager;
};
