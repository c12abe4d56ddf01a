#pragma once

#include <QObject>
#include <QString>

// Login, registration, lost password and auto-login of the user's account.
class LoginManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString loggedInUser READ loggedInUser NOTIFY loggedInUserChanged)
    Q_PROPERTY(bool isLoggedInToNetwork READ isLoggedInToNetwork NOTIFY isLoggedInToNetworkChanged)

public:
    explicit LoginManager(QObject *parent = nullptr);

    QString loggedInUser() const { return m_loggedInUser; }
    bool isLoggedInToNetwork() const { return m_loggedInToNetwork; }

signals:
    void loggedInUserChanged();
    void isLoggedInToNetworkChanged();
    void loggedOutFromDB();
    void loggedOutFromNetwork();

public slots:
    void askLogin();
    void askRegister();
    void autoLogin();

private:
    QString m_loggedInUser;
    bool m_loggedInToNetwork = false;
};
