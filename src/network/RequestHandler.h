#pragma once

#include "KyContainer.h"

#include "KyFormPart.h"
#include "KyReplyLimits.h"
#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;

// One exchange with the web service: sends a prepared request, follows redirections itself and
// ends with exactly one replyReady or requestFailed. One handler per request; never reused.
class RequestHandler : public QObject
{
    Q_OBJECT
public:
    enum RequestType : int {
        RequestType_Login = 0,
        RequestType_Logout = 1,
        RequestType_Register = 2,
        RequestType_LostPassword = 3,
        RequestType_GetProfile = 5,
        RequestType_SetProfile = 6,
        RequestType_ChangePassword = 7,
        RequestType_SetWorldUserData = 11,
        RequestType_ScheduleDissociation = 14,
        RequestType_SetKyZidurInfos = 15,
        RequestType_SetKyZidurMemoryMapping = 16,
        RequestType_FacebookInvitation = 17,
        RequestType_GetTutorials = 18,
        RequestType_GetWorldData = 19,
        RequestType_UpdateProfile = 23
    };
    Q_ENUM(RequestType)

    static constexpr int MaxRedirections = 5;

    // The kind of answer an operation gets, which bounds its size.
    static KyReplyLimits::AnswerKind answerKind(RequestType type);

    explicit RequestHandler(RequestType type, int id = -1, QObject *parent = nullptr);
    ~RequestHandler() override;

    static QNetworkRequest buildRequest(const QUrl &url, const QByteArray &postData = QByteArray(),
                                        const QString &contentType = QString(),
                                        const QMap<QByteArray, QByteArray> &headers = {});
    // A fresh random form boundary, "boundary_.oOo._" and 32 Base64 characters, as Qt makes them.
    static QByteArray boundary();
    // Whether a redirection from one address to another may be followed: never from https to
    // anything else, only to http or https, and a body only to the same origin.
    static bool redirectionAllowed(const QUrl &from, const QUrl &to, bool resendsBody);
    // The operations whose forms carry what the user typed about themselves (login name, e-mail
    // address, name, phone): the service's refusals may quote it, so their texts are never logged.
    static bool isAccountForm(int type);

    // Handlers alive in the process: every exchange ends with its handler deleted.
    static int liveCount();

    RequestType getType() const { return m_type; }
    // The HTTP status of the last answer; 0 before one came.
    int httpStatus() const { return m_httpStatus; }
    int getId() const { return m_id; }
    void clear();

public slots:
    void sendRequest(const QNetworkRequest &request, const QByteArray &postData, const QString &contentType);
    void sendRequest(const QNetworkRequest &request, const QList<KyFormPart> &parts);
    void sendRequest(const QNetworkRequest &request, KyContainerConstPtr container);
    void sendGetRequest(const QNetworkRequest &request);
    // Gives up the exchange: its reply is aborted and it ends with requestFailed.
    void abort();

signals:
    void replyReady(QJsonDocument reply);
    void requestFailed(QString errorStr);

private slots:
    void handleReply(QNetworkReply *reply);

private:
    void postParts(const QNetworkRequest &request, const QList<KyFormPart> &parts);
    void postContainer(const QNetworkRequest &request, const KyContainerConstPtr &container);
    void fail(const QString &text);
    // Puts the reply under the answer's size cap and the exchange's time limit.
    QNetworkReply *watched(QNetworkReply *reply);

    QNetworkAccessManager m_manager;
    RequestType m_type;
    int m_id;
    QByteArray m_postData;
    QString m_contentType;
    QList<KyFormPart> m_parts;
    KyContainerConstPtr m_container;
    int m_redirectCount = 0;
    int m_httpStatus = 0;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
};
