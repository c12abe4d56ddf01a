#pragma once

#include "KyKeychain.h"
#include "KyProfile.h"
#include "LoginManager.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

// Stand-ins for the web and database workers and the shell, with the real ones' signal and slot
// names. Every call they receive is written to one shared log; their answers come queued, as
// they would from the workers' threads.
class WebDouble : public QObject
{
    Q_OBJECT
public:
    explicit WebDouble(QStringList *log)
        : m_log(log)
    {}

    // Answers of the successive logins and profile queries: "ok", "refused" or "down".
    QStringList loginAnswers;
    QStringList profileAnswers;
    KyProfilePtr profile;
    QString profileResult = QStringLiteral("Profile received successfully");

public slots:
    void requestLogin(QString username, QString password);
    void requestGetUserData();
    void requestLogout();
    void cancelLogin();
    void requestRegister(LoginManager::RegisterData data);
    void requestNewPsw(QString email);
    void requestUpdateProfile(LoginManager::UpdateProfileData data);
    void requestChangeProfile(KyProfileConstPtr profile);
    void requestChangePsw(QString currentPsw, QString newPsw);
    void requestFbSendInvit(QString email);

signals:
    void operationFinished(int type, bool success, QString result);
    void operationFailed(int type, QString errorStr);
    void profileReceived(KyProfilePtr profile);
    void usersReceived(QVector<KyProfilePtr> profileList);
    void authenticationRefused(int type);

public:
    QStringList *m_log;
    QList<LoginManager::RegisterData> registrations;
    QList<LoginManager::UpdateProfileData> updates;
    QList<KyProfileConstPtr> sentProfiles;
    QStringList passwordChanges;
};

class DbDouble : public QObject
{
    Q_OBJECT
public:
    explicit DbDouble(QStringList *log)
        : m_log(log)
    {}

    QHash<QString, QString> hashes; // login -> stored digest
    QHash<QString, int> guids;
    int forcedAnswer = -1; // answered to every login when set
    QStringList prepared;  // logins whose local check was asked ahead

public slots:
    void loginToDBWithPassword(QString login, QString password);
    void prepareLoginToDB(QString login, QString password);
    void addUserToDb(int guid, QString username, QString passwordHash);
    void updatePassword(QString username, QString newPasswordHash);
    void deleteCurrentUserID();

signals:
    void loginToDBResult(int ans);

private:
    QStringList *m_log;
};

class ShellDouble : public QObject
{
    Q_OBJECT
public:
    int updateChecks = 0;
    Q_INVOKABLE void changeAutoLogin(bool value);
    Q_INVOKABLE void setSaveLogs(bool value);
public slots:
    void checkUpdates(bool manual = false);
};

// Keeps passwords in memory; each call waits in a local event loop like the real keychain, and
// runs duringWait inside that wait.
class MemoryKeychain : public KyKeychain
{
public:
    explicit MemoryKeychain(QStringList *log)
        : m_log(log)
    {}
    Result readPassword(const QString &key) override;
    Result writePassword(const QString &key, const QString &password) override;
    Result deletePassword(const QString &key) override;

    QHash<QString, QString> entries;
    bool failing = false;
    std::function<void()> duringWait;

private:
    void wait();
    QStringList *m_log;
};

// A profile as the web service gives it.
KyProfilePtr makeProfile(int guid, const QString &pseudo, KyProfile::Role role = KyProfile::Default,
                         int instruments = 0);
