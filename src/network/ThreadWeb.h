#pragma once

#include "RequestHandler.h"

#include <QHttpPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

// The web-service worker: a singleton living on the web thread. Managers ask for operations
// through queued signals connected to its request slots; every request goes through its own
// RequestHandler, and the outcome comes back through operationFinished / operationFailed and the
// data signals.
class ThreadWeb : public QObject
{
    Q_OBJECT
public:
    static ThreadWeb *getInstance();
    ~ThreadWeb() override;

    QNetworkRequest buildRequest(bool authenticateUser, const QString &method,
                                 QMap<QString, QString> args = {}, const QByteArray &postData = QByteArray(),
                                 const QString &contentType = QString()) const;

    // A form part with one Content-Disposition header naming the field and the value as UTF-8.
    static QHttpPart textPart(const QString &name, const QString &value);

public slots:
    void doWork();

    void sendApiAuthenticatedGetRequest(int type, bool authenticateUser, const QString &method,
                                        const QMap<QString, QString> &args = {});
    void sendApiAuthenticatedPostRequest(int type, bool authenticateUser, const QString &method,
                                         const QByteArray &postData = QByteArray(),
                                         const QMap<QString, QString> &args = {},
                                         const QString &contentType = QString());
    void sendApiAuthenticatedFormPostRequest(int type, bool authenticateUser, const QString &method,
                                             const QList<QHttpPart> &parts,
                                             const QMap<QString, QString> &args = {});

    void replyFinish(const QJsonDocument &replyData);
    void handleRequestFail(const QString &errorStr);

    void requestLogin(const QString &username, const QString &password);
    void requestLogout();
    void requestNewPsw(const QString &email);
    void requestChangePsw(const QString &currentPsw, const QString &newPsw);
    void requestGetProfile();
    void requestScheduleDissociateDevice(const QString &serial);
    void requestGetTutorialsData();
    void requestGetWorldData();
    void requestFbSendInvit(const QString &email);

signals:
    void tutorialsReceived(QJsonObject tutorials);
    void worldDataReceived(QJsonObject worldData);
    void dissociateDeviceAskedFromNetwork(QString serialNumber);
    void operationFinished(int type, bool success, QString result);
    void operationFailed(int type, QString errorStr);

private:
    ThreadWeb();
    RequestHandler *newHandler(int type);
    static QString unexpectedResultText();
    void dispatchReply(int type, const QJsonDocument &replyData);

    QString m_accessToken;
};
