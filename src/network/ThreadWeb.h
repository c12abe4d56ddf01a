#pragma once

#include "KyContainer.h"
#include "KyDevice.h"
#include "KyProfile.h"
#include "KyWorldUserData.h"
#include "LoginManager.h"
#include "MemoryMappingChunk.h"
#include "RequestHandler.h"

#include "KyFormPart.h"
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

class JsonApiDocument;
class JsonApiResourceObject;
class QTimer;

// The web-service worker: a singleton living on the web thread. Managers ask for operations
// through queued signals connected to its request slots; every request goes through its own
// RequestHandler, and the outcome comes back through operationFinished / operationFailed and the
// data signals.
class ThreadWeb : public QObject
{
    Q_OBJECT
public:
    // How the service took an instrument's record (kyZidurInfosAnswered).
    enum RecordAnswer { Record_Accepted, Record_Refused, Record_Unheard };
    Q_ENUM(RecordAnswer)

    static ThreadWeb *getInstance();
    ~ThreadWeb() override;

    // Connects the device worker's reports to the uploads and the web's dissociation request to
    // the device worker, by signature, so that neither library needs the other's headers.
    // False when one of the three connections could not be made.
    bool connectDeviceWorker(QObject *deviceWorker);

    QNetworkRequest buildRequest(bool authenticateUser, const QString &method,
                                 QMap<QString, QString> args = {}, const QByteArray &postData = QByteArray(),
                                 const QString &contentType = QString()) const;

public slots:
    void doWork();

    void sendApiAuthenticatedGetRequest(int type, bool authenticateUser, const QString &method,
                                        const QMap<QString, QString> &args = {});
    void sendApiAuthenticatedPostRequest(int type, bool authenticateUser, const QString &method,
                                         const QByteArray &postData = QByteArray(),
                                         const QMap<QString, QString> &args = {},
                                         const QString &contentType = QString());
    void sendApiAuthenticatedFormPostRequest(int type, bool authenticateUser, const QString &method,
                                             const QList<KyFormPart> &parts,
                                             const QMap<QString, QString> &args = {});
    void sendApiAuthenticatedFormPostRequest(int type, bool authenticateUser, const QString &method,
                                             KyContainerConstPtr container,
                                             const QMap<QString, QString> &args = {});

    void replyFinish(const QJsonDocument &replyData);
    void handleRequestFail(const QString &errorStr);

    // Account and profile
    void requestChangeProfile(KyProfileConstPtr newProfile);
    void requestChangePsw(const QString &currentPsw, const QString &newPsw);
    void requestGetProfile();
    void requestGetUserData();
    void requestLogin(const QString &username, const QString &password);
    // The user gave up the login: its requests still out are aborted and the token it may have
    // brought is forgotten.
    void cancelLogin();
    void requestLogout();
    void requestRegister(const LoginManager::RegisterData &data);
    void requestUpdateProfile(const LoginManager::UpdateProfileData &data);
    void requestNewPsw(const QString &email);

    // Instruments, world and community
    void requestScheduleDissociateDevice(const QString &serial);
    void requestChangeWorldUserData(KyWorldUserDataPtr userData);
    void requestUsersFromCommunity();
    void requestGetTutorialsData();
    void requestGetWorldData();
    void requestFbSendInvit(const QString &email);
    void sendKyZidurInfosToNetwork(KyDevicePtr deviceData);
    void sendKyZidurMemoryMappingToNetwork(const QString &serialNumber,
                                           const QList<MemoryMappingChunk> &memoryMapping);

signals:
    void usersReceived(QVector<KyProfilePtr> profileList);
    void profileReceived(KyProfilePtr profile);
    // The tutorial catalogue was asked for; tutorialsReceived or the operation's end follows.
    void tutorialsRequested();
    void tutorialsReceived(QJsonObject tutorials);
    void worldDataReceived(QJsonObject worldData);
    void dissociateDeviceAskedFromNetwork(QString serialNumber);
    // The answer to one instrument's "setKyZidur" (a RecordAnswer): refused when the service
    // turned the record down (an error document other than a refused token), with the service's
    // message; unheard when no answer came (or the token was refused), with the failure's text.
    // An unheard record is sent again once the service answers.
    void kyZidurInfosAnswered(QString serialNumber, int answer, QString message);
    void operationFinished(int type, bool success, QString result);
    void operationFailed(int type, QString errorStr);
    // The service refused a request made with the user's token as unauthorised (HTTP 401): the
    // web login is over.
    void authenticationRefused(int type);

private:
    ThreadWeb();
    RequestHandler *newHandler(int type, bool authenticated);
    void reportRefusedToken(const RequestHandler *handler);
    static QString unexpectedResultText();
    void dispatchReply(int type, const QJsonDocument &reply, const QString &sentSerial = QString());

    void handleAcknowledgement(int type, const QJsonDocument &reply, const JsonApiDocument &document,
                               const QString &successText);
    bool singleResource(int type, const QJsonDocument &reply, const JsonApiDocument &document,
                        JsonApiResourceObject *resource);
    bool plainObject(int type, const QJsonDocument &reply, const JsonApiDocument &document);
    // An error document from the service: logged as its refusal, with `about` naming what it refused.
    void reportRefusal(int type, const JsonApiDocument &document, const QString &about = QString());
    KyProfilePtr readProfile(int type, const JsonApiResourceObject &resource);

    void handleLogin(const QJsonDocument &reply, const JsonApiDocument &document);
    void handleProfileReply(int type, const QJsonDocument &reply, const JsonApiDocument &document);
    void handleDeviceInfos(const QJsonDocument &reply, const JsonApiDocument &document,
                           const QString &sentSerial);

    QString m_accessToken;
    // The exchanges of the login in progress (the token and the profile), for cancelLogin.
    QList<QPointer<RequestHandler>> m_loginRequests;

    // ---- Instrument uploads the service did not hear ----
public:
    // How long an unheard record waits before it is sent again, while logged in.
    static constexpr int ResendIntervalMs = 10000;

private:
    void sendKyZidurRecord(const KyDevicePtr &deviceData);
    void sendKyZidurMemoryMapping(const QString &serialNumber,
                                  const QList<MemoryMappingChunk> &memoryMapping);
    // The end of an instrument upload of `type` for `serial`: heard (and refused or not) or not.
    void uploadUnheard(int type, const QString &serial);
    void uploadHeard(int type, const QString &serial, bool refused);
    // Sends again what the service has not heard, once a token allows it.
    void resendUnheard();
    void forgetUnheard();

    // The last record and memory map sent for each instrument; those whose request got no answer,
    // sent again later; the instruments whose record the service has still to hear, whose memory
    // maps wait (the service refuses the map of an instrument it does not know as the user's).
    QHash<QString, KyDevicePtr> m_sentRecords;
    QHash<QString, KyDevicePtr> m_unheardRecords;
    QHash<QString, QList<MemoryMappingChunk>> m_sentMappings;
    QHash<QString, QList<MemoryMappingChunk>> m_heldMappings;
    QSet<QString> m_recordsAwaited;
    QSet<QString> m_uploadsOut;
    QTimer *m_resendTimer = nullptr;
};
