#pragma once

#include "KyProfile.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <memory>

class KyKeychain;
class ModalWindow;

// Login, registration, lost password and auto-login of the user's account. The web service is
// always asked first; when it cannot be reached the offline account of the library logs the user
// in and the web login is retried in the background. Lives on the GUI thread and reaches the web
// and database workers only through queued signals; the shell that created it (its parent)
// answers "changeAutoLogin", "setSaveLogs" and "checkUpdates" by name.
class LoginManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoggedInToNetwork READ isLoggedInToNetwork NOTIFY isLoggedInToNetworkChanged)
    Q_PROPERTY(QString loggedInUser READ loggedInUser NOTIFY loggedInUserChanged)
    Q_PROPERTY(QString loggedInUserPsw READ loggedInUserPsw NOTIFY loggedInUserPswChanged)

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

    static constexpr int kRetryIntervalMs = 5000;

    // With the program's web and database workers and the platform keychain.
    explicit LoginManager(QObject *parent = nullptr);
    // With the given workers (connected by signature) and keychain, which it keeps.
    LoginManager(QObject *webWorker, QObject *databaseWorker, KyKeychain *keychain, QObject *parent);
    ~LoginManager() override;

    // The e-mail pattern of the forms: a last part of two or more letters.
    static bool isValidEmail(const QString &email);

    bool isLoggedInToNetwork() const { return m_isLoggedInToNetwork; }
    QString loggedInUser() const { return m_loggedInUser; }
    QString loggedInUserPsw() const { return m_loggedInUserPsw; }
    // Both the web and the local login hold.
    bool isUserLoggedIn() const { return m_isLoggedInToNetwork && m_loggedInToDB; }
    // The user cancelled the login under way: whatever its requests still bring is not theirs.
    bool loginCancelled() const { return m_loginCancelled; }

    void askLogin();
    void askRegister();
    void autoLogin();
    // At start-up, before the window is built, when the auto-login comes next: the keychain is
    // asked for the last user's password now, and autoLogin() takes its answer.
    void prepareAutoLogin();
    // The web service accepted a new password: later retries, the community page and the keychain
    // use it (the profile manager gives the offline account its digest).
    void takeNewPassword(const QString &newPassword);
    // An authenticated request was refused: the web login is gone, the local one stays.
    void setLoggedOutFromNetwork();

    void setRetryInterval(int ms) { m_retryTimer.setInterval(ms); }

    ModalWindow *loginModal() const { return m_loginModal; }
    ModalWindow *waitModal() const { return m_waitModal; }
    ModalWindow *registerModal() const { return m_registerModal; }
    ModalWindow *lostPswModal() const { return m_lostPswModal; }
    ModalWindow *pleaseUpdateProfileModal() const { return m_pleaseUpdateProfileModal; }
    ModalWindow *updateProfileModal() const { return m_updateProfileModal; }
    ModalWindow *thanksModal() const { return m_thanksModal; }

signals:
    // The password travels to the database worker in clear: its own helper makes the digest.
    void loginToNetwork(QString username, QString password);
    void getNetworkData();
    void loginToDB(QString username, QString password);
    void addUserToDBAsked(int guid, QString username, QString passwordHash);
    void changePasswordInDBAsked(QString username, QString passwordHash);
    void retryLoginToDB(QString username, QString password);
    // Lets the database worker check the password against the offline account while the web
    // login runs; the local login itself still comes after the web login, as before.
    void prepareLoginToDB(QString username, QString password);
    void logoutFromDBAsked();
    void logoutFromNetworkAsked();
    void logoutSucceeded();
    void loggedOutFromDB();
    void loggedOutFromNetwork();
    void registerAsked(LoginManager::RegisterData data);
    void updateProfileAsked(LoginManager::UpdateProfileData data);
    void requestNewPswAsked(QString email);
    // The user gave up the login that waits on the web service.
    void cancelNetworkLoginAsked();
    void isLoggedInToNetworkChanged();
    void loggedInUserChanged(QString arg);
    void loggedInUserPswChanged(QString arg);

public slots:
    void logIn(QString username, QString password, bool autoLogin);
    void logOut();
    void createProfile(QString login, QString psw, QString mail, QString lastname, QString firstname,
                       QString avatarPath, QString phoneNumber, QString birthdayYear, QString musicLevel,
                       QString aspiration, QString seller, QList<QString> specs, QList<QString> ads,
                       QString wantToMeet, QString country, QString region, QString zip, QString facebookId,
                       QString instagramId, QString youtubeId, QString snapchatId, QString twitterId,
                       QString linkedInId);
    void updateProfile(QString guid, QString mail, QString lastname, QString firstname, QString avatarPath,
                       QString phoneNumber, QString birthdayYear, QString musicLevel, QString aspiration,
                       QString seller, QList<QString> specs, QList<QString> ads, QString wantToMeet,
                       QString country, QString region, QString zip, QString facebookId, QString instagramId,
                       QString youtubeId, QString snapchatId, QString twitterId, QString linkedInId);
    void setLoggedInUser(QString arg);
    void setLoggedInUserPsw(QString arg);
    // The settings' "Connect me at startup automatically": switched on, the password of the login
    // that holds is kept in the keychain for the next start, as the login dialogue's box does;
    // without one to keep (or refused by the keychain) the setting goes back off and a
    // notification says why. Waits for the keychain in a local event loop.
    void switchAutoLogin(bool on);

private slots:
    void handleLoginModalButtonClicked(int buttonId);
    void handleRegisterModalButtonClicked(int buttonId);
    void handleLostPswModalButtonClicked(int buttonId);
    void handlePleaseUpdateYourProfileButtonClicked(int buttonId);
    void handleUpdateProfileModalButtonClicked(int buttonId);
    void handleThanksAfterUpdateProfileModal(int buttonId);
    void handleOperationResult(int type, bool success, QString result);
    void handleOperationFailed(int type, QString errorStr);
    void handleLoginToDBResult(int answer);
    void setProfileReceived(KyProfilePtr profile);
    void setUsersReceived();
    void handleAuthenticationRefused(int type);
    void deactivateAutoLogin();
    void retryLoginToNetwork();
    // The wait modal's Cancel: the login in progress is given up and the login form comes back.
    void cancelLogin();

private:
    void connectWorkers(QObject *webWorker, QObject *databaseWorker);
    void loginFailed(const QString &text);
    // The wait modal's title, "Login as" the user.
    void setWaitTitle(const QString &user);
    void registerFailed(const QString &text);
    void updateProfileFailed(const QString &text);
    void saveCurrentPsw();
    void noteKept(const QString &user, const QString &password);
    void forgetKept();
    void forgetStoredPassword();
    void checkAllDataReceived();
    void loginToDBSucceeded();
    void handleLogoutResult(bool transportFailure, const QString &text);
    void handleLostPswAnswer(bool success, const QString &text);
    // Checks of one page of the account forms; an empty text when the page passes.
    QString checkFormPage(const QVariantMap &out, bool withPassword) const;
    // Cancel (0), Previous (1) and Next (2) of the account forms; Next checks the page first.
    void turnFormPage(ModalWindow *modal, int buttonId, bool newAccount);
    void changeAutoLogin(bool value);
    void logOutNow();

    ModalWindow *m_loginModal = nullptr;
    // The question asked at a logout during an instrument transfer, and the dialogue shown while
    // the transfer ends when the user chose to wait.
    QPointer<ModalWindow> m_logOutQuestion;
    QPointer<ModalWindow> m_logOutWaitModal;
    ModalWindow *m_waitModal = nullptr;
    ModalWindow *m_registerModal = nullptr;
    ModalWindow *m_lostPswModal = nullptr;
    ModalWindow *m_pleaseUpdateProfileModal = nullptr;
    ModalWindow *m_updateProfileModal = nullptr;
    ModalWindow *m_thanksModal = nullptr;

    QString m_username;
    QString m_password;
    QString m_passwordHash;
    int m_guid = -1;
    // Counts login attempts and logouts, so that code resuming after a keychain wait can tell
    // whether its attempt is still the current one.
    quint64 m_attempt = 0;
    quint64 m_logouts = 0;
    // What the keychain was last seen holding, read or written here: the user and the digest of
    // the password (empty when unknown), so that an automatic login does not write back what it
    // has just read, a wait for the keychain at every start.
    QString m_keptUser;
    QString m_keptDigest;

    bool m_autoLoginRequested = false;
    bool m_profileDataReceived = false;
    bool m_usersDataReceived = false;
    bool m_isLoggedInToNetwork = false;
    bool m_retryingNetworkLogin = false;
    bool m_loggedInToDB = false;
    bool m_retryAfterAddingUser = false;
    bool m_retryAfterChangingPassword = false;
    bool m_dbLoginFailed = false;
    bool m_checkUpdatesAsked = false;
    // The local login was asked for in this attempt: a cancel undoes it.
    bool m_dbLoginAsked = false;
    // The user cancelled this attempt: the answers still on their way are ignored.
    bool m_loginCancelled = false;

    QTimer m_retryTimer;
    QString m_loggedInUser;
    QString m_loggedInUserPsw;
    std::unique_ptr<KyKeychain> m_keychain;
};

Q_DECLARE_METATYPE(LoginManager::RegisterData)
Q_DECLARE_METATYPE(LoginManager::UpdateProfileData)
