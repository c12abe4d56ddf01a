#pragma once

#include <QObject>

// The user's ra-razir progress: the local copy and the web copy, merged.
class WorldUserDataManager : public QObject
{
    Q_OBJECT

public:
    explicit WorldUserDataManager(QObject *parent = nullptr);

signals:
    void userDataChanged();

public slots:
    void handleUserLoggedOutFromDB();
    void handleUserLoggedOutFromNetwork();
};
