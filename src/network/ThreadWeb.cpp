#include "ThreadWeb.h"

#include "KyLogging.h"
#include "KyServerConfig.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace {
ThreadWeb *s_instance = nullptr;

QString systemName()
{
#if defined(Q_OS_MACOS)
    return QSysInfo::prettyProductName();
#elif defined(Q_OS_LINUX)
    return QSysInfo::prettyProductName();
#else
    return QStringLiteral("Unkown");
#endif
}

QString osName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("MacOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QStringLiteral("Unkown");
#endif
}
} // namespace

ThreadWeb *ThreadWeb::getInstance()
{
    if (!s_instance)
        s_instance = new ThreadWeb();
    return s_instance;
}

ThreadWeb::ThreadWeb()
    : QObject(nullptr)
{}

ThreadWeb::~ThreadWeb()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void ThreadWeb::doWork() {}

QString ThreadWeb::unexpectedResultText()
{
    return tr("The server returned an unexpected result. Please try again. If the problem remains, please "
              "contact support.");
}

QHttpPart ThreadWeb::textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name.toUtf8() + "\"");
    part.setBody(value.toUtf8());
    return part;
}

QNetworkRequest ThreadWeb::buildRequest(bool authenticateUser, const QString &method,
                                        QMap<QString, QString> args, const QByteArray &postData,
                                        const QString &contentType) const
{
    qCDebug(LOG_CAT_NETWORK) << authenticateUser << method << args << "body of" << postData.size() << "bytes";
    args.insert(QStringLiteral("lang"), KyServerConfig::localeName());
    args.insert(QStringLiteral("ks"), QCoreApplication::applicationVersion());

    QMap<QByteArray, QByteArray> headers;
    if (authenticateUser) {
        headers.insert("Authorization", "Bearer " + m_accessToken.toUtf8());
        args.insert(QStringLiteral("system"), systemName());
        args.insert(QStringLiteral("os_name"), osName());
    }

    // Every value is percent-encoded so that no value can add or change an argument.
    QUrlQuery query;
    for (auto it = args.constBegin(); it != args.constEnd(); ++it)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                           QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    QUrl url = KyServerConfig::apiUrl(method);
    url.setQuery(query);
    return RequestHandler::buildRequest(url, postData, contentType, headers);
}

RequestHandler *ThreadWeb::newHandler(int type)
{
    auto *handler = new RequestHandler(static_cast<RequestHandler::RequestType>(type), -1, nullptr);
    connect(handler, &RequestHandler::replyReady, this, &ThreadWeb::replyFinish);
    connect(handler, &RequestHandler::requestFailed, this, &ThreadWeb::handleRequestFail);
    return handler;
}

void ThreadWeb::sendApiAuthenticatedGetRequest(int type, bool authenticateUser, const QString &method,
                                               const QMap<QString, QString> &args)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args);
    newHandler(type)->sendGetRequest(request);
}

void ThreadWeb::sendApiAuthenticatedPostRequest(int type, bool authenticateUser, const QString &method,
                                                const QByteArray &postData,
                                                const QMap<QString, QString> &args,
                                                const QString &contentType)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args, postData, contentType);
    newHandler(type)->sendRequest(request, postData, contentType);
}

void ThreadWeb::sendApiAuthenticatedFormPostRequest(int type, bool authenticateUser, const QString &method,
                                                    const QList<QHttpPart> &parts,
                                                    const QMap<QString, QString> &args)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args);
    newHandler(type)->sendRequest(request, parts);
}

void ThreadWeb::handleRequestFail(const QString &errorStr)
{
    qCWarning(LOG_CAT_NETWORK) << errorStr;
    auto *handler = qobject_cast<RequestHandler *>(sender());
    if (!handler) {
        qCCritical(LOG_CAT_NETWORK) << "Sender invalid";
        return;
    }
    emit operationFailed(handler->getType(), errorStr);
    handler->deleteLater();
}

void ThreadWeb::replyFinish(const QJsonDocument &replyData)
{
    auto *handler = qobject_cast<RequestHandler *>(sender());
    if (!handler) {
        qCCritical(LOG_CAT_NETWORK) << "Sender invalid";
        return;
    }
    const int type = handler->getType();
    handler->deleteLater();
    dispatchReply(type, replyData);
}

void ThreadWeb::dispatchReply(int type, const QJsonDocument &replyData)
{
    Q_UNUSED(replyData)
    // The readings of each operation's reply come with the shared records.
    qCCritical(LOG_CAT_NETWORK) << "No handling for operation" << type;
    emit operationFinished(type, false, unexpectedResultText());
}

void ThreadWeb::requestLogin(const QString &username, const QString &password)
{
    qCDebug(LOG_CAT_NETWORK) << "requestLogin";
    const QList<QHttpPart> parts{textPart(QStringLiteral("grant_type"), QStringLiteral("password")),
                                 textPart(QStringLiteral("client_id"), KyServerConfig::clientId()),
                                 textPart(QStringLiteral("client_secret"), KyServerConfig::clientSecret()),
                                 textPart(QStringLiteral("username"), username),
                                 textPart(QStringLiteral("password"), password),
                                 textPart(QStringLiteral("scope"), QString())};
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_Login, false,
                                        QStringLiteral("oauth/token"), parts);
}

void ThreadWeb::requestLogout()
{
    qCDebug(LOG_CAT_NETWORK) << "requestLogout";
    m_accessToken.clear();
    emit operationFinished(RequestHandler::RequestType_Logout, true, tr("Logout successfull"));
}

void ThreadWeb::requestNewPsw(const QString &email)
{
    qCDebug(LOG_CAT_NETWORK) << "requestNewPsw" << email;
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_LostPassword, false,
                                        QStringLiteral("password/forgotPassword"),
                                        {textPart(QStringLiteral("email"), email)});
}

void ThreadWeb::requestChangePsw(const QString &currentPsw, const QString &newPsw)
{
    qCDebug(LOG_CAT_NETWORK) << "requestChangePsw";
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_ChangePassword, true,
                                        QStringLiteral("password/setNewPassword"),
                                        {textPart(QStringLiteral("old_password"), currentPsw),
                                         textPart(QStringLiteral("new_password_confirmation"), newPsw),
                                         textPart(QStringLiteral("new_password"), newPsw)});
}

void ThreadWeb::requestGetProfile()
{
    qCDebug(LOG_CAT_NETWORK) << "requestGetProfile";
    sendApiAuthenticatedGetRequest(RequestHandler::RequestType_GetProfile, true,
                                   QStringLiteral("getProfile"));
}

void ThreadWeb::requestScheduleDissociateDevice(const QString &serial)
{
    qCDebug(LOG_CAT_NETWORK) << "requestScheduleDissociateDevice" << serial;
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_ScheduleDissociation, true,
                                        QStringLiteral("setDissociationScheduled"),
                                        {textPart(QStringLiteral("serial_number"), serial),
                                         textPart(QStringLiteral("value"), QStringLiteral("true"))});
}

void ThreadWeb::requestGetTutorialsData()
{
    sendApiAuthenticatedGetRequest(RequestHandler::RequestType_GetTutorials, false,
                                   QStringLiteral("tutorials"));
}

void ThreadWeb::requestGetWorldData()
{
    sendApiAuthenticatedGetRequest(RequestHandler::RequestType_GetWorldData, true,
                                   QStringLiteral("getWorldData"));
}

void ThreadWeb::requestFbSendInvit(const QString &email)
{
    qCDebug(LOG_CAT_NETWORK) << "requestFbSendInvit" << email;
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_FacebookInvitation, true,
                                        QStringLiteral("sendFacebookInvitation"),
                                        {textPart(QStringLiteral("email"), email)});
}
