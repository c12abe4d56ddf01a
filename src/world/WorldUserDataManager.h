#pragma once

#include "KyWorldUserData.h"

#include <QObject>

// The user's ra-razir progress: the local copy and the web copy, merged until both sides
// hold the union. Each side that lacks something is sent a deep copy of the record.
class WorldUserDataManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<int> unlockedGames READ unlockedGames NOTIFY userDataChanged)
    // Whether a progress was announced yet: a view built later applies what it would have
    // applied on the announcement, and nothing before it.
    Q_PROPERTY(bool userDataPublished READ userDataPublished NOTIFY userDataChanged)

public:
    explicit WorldUserDataManager(QObject *parent = nullptr);

    KyWorldUserData::FinishedGamesMap finishedGames() const;
    QList<int> unlockedGames() const;
    bool userDataPublished() const { return m_published; }

    Q_INVOKABLE int nbStars(int gameId) const;
    Q_INVOKABLE bool isUnlocked(int gameId) const;
    Q_INVOKABLE bool isFinished(int gameId) const;

    void mergeWebData(KyWorldUserDataPtr webData);
    void mergeLocalData(KyWorldUserDataPtr localData);

signals:
    void userDataChanged();
    void sendLocalDataToWeb(KyWorldUserDataPtr userData);
    void saveWebDataInLocalDB(KyWorldUserDataPtr userData);

public slots:
    void handleUserLoggedOutFromDB();
    void handleUserLoggedOutFromNetwork();

private:
    KyWorldUserDataPtr deepCopy() const;

    KyWorldUserDataPtr m_userData;
    bool m_webReceived = false;
    bool m_localReceived = false;
    bool m_published = false;
};
