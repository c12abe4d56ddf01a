#pragma once

#include <QObject>

// The logged-in user's profile as the interface sees it; empty while nobody is logged in.
class KyProfileObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int role READ role NOTIFY roleChanged)
    Q_PROPERTY(int guid READ guid NOTIFY guidChanged)

public:
    explicit KyProfileObject(QObject *parent = nullptr);

    // The profile's role (KyProfile::Role); 0 (None) without a profile.
    int role() const { return 0; }
    // The account's id; -1 without a profile.
    int guid() const { return -1; }

signals:
    void roleChanged();
    void guidChanged();
};
