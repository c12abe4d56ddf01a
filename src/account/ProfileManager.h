#pragma once

#include <QObject>

class KyProfileObject;

// The logged-in user's profile and password.
class ProfileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KyProfileObject *currentProfile READ getCurrentProfile CONSTANT)

public:
    explicit ProfileManager(QObject *parent = nullptr);

    KyProfileObject *getCurrentProfile() const { return m_currentProfile; }

private:
    KyProfileObject *m_currentProfile;
};
