#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// Login, registration, lost password and auto-login of the user's account.
class LoginManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString loggedInUser READ loggedInUser NOTIFY loggedInUserChanged)
    Q_PROPERTY(bool isLoggedInToNetwork READ isLoggedInToNetwork NOTIFY isLoggedInToNetworkChanged)

public:
    // The finished account form, sent to the web service as a registration.
    struct RegisterData
    {
        QString login;
        QString psw;
        QString mail;
        QString lastname;
        QString firstname;
        QString avatarPath; // local file the user picked, empty when none
        QString phoneNumber;
        QString birthdayYear;
        QString musicLevel;
        QString aspiration;
        QString seller;
        QList<QString> specs;
        QList<QString> ads;
        QString wantToMeet;
        QString country;
        QString region;
        QString zip;
        QString facebookId;
        QString instagramId;
        QString youtubeId;
        QString snapchatId;
        QString twitterId;
        QString linkedInId;
    };

    // The profile-completion form: the registration's fields without login and password, for the
    // account named by its GUID.
    struct UpdateProfileData
    {
        QString guid;
        QString mail;
        QString lastname;
        QString firstname;
        QString avatarPath; // local file the user picked, empty when none
        QString phoneNumber;
        QString birthdayYear;
        QString musicLevel;
        QString aspiration;
        QString seller;
        QList<QString> specs;
        QList<QString> ads;
        QString wantToMeet;
        QString country;
        QString region;
        QString zip;
        QString facebookId;
        QString instagramId;
        QString youtubeId;
        QString snapchatId;
        QString twitterId;
        QString linkedInId;
    };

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

Q_DECLARE_METATYPE(LoginManager::RegisterData)
Q_DECLARE_METATYPE(LoginManager::UpdateProfileData)
