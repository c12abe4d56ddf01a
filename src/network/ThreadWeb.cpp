/*
 * Turns the application's account and instrument operations into HTTP requests to the service, and
 * the JSON answers into signals. A request method builds its form fields, one of the send helpers
 * adds the common arguments and a fresh RequestHandler, and the answer comes back through
 * replyFinish or, when there is none to read, handleRequestFail. dispatchReply then picks the
 * check that suits the operation. A successful login stores the access token that later
 * authenticated requests carry, so login has to come first for those. Instrument uploads that got
 * no proper answer are kept by serial number and sent again by a timer or after the next login,
 * until logout drops them.
 */
#include "ThreadWeb.h"

#include "JsonApiDocument.h"
#include "KyLogMask.h"
#include "KyLogging.h"
#include "KyServerConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrlQuery>

namespace {
// The serial number an instrument upload was sent for, kept on its request.
constexpr char kSentSerialProperty[] = "kySentSerial";
// Whether a request carried the user's token.
constexpr char kAuthenticatedProperty[] = "kyAuthenticated";
// Set by the first getInstance call and reset by the destructor, so a call made after the object
// is deleted builds a new one instead of returning a dangling pointer.
ThreadWeb *s_instance = nullptr;

// What each operation writes to the log when its reply is not what it expects.
struct ReplyLogTexts
{
    // Logged when the reply is neither the JSON:API document nor the plain JSON object that the
    // operation expects.
    const char *unreadable;
    // Starts the log line of a refusal, that is, of a well-formed answer that carries errors.
    const char *errorDocument;
    // Logged by singleResource when the primary data does not hold exactly one resource.
    const char *resourceCount;
};

// The returned pointers refer to string literals, so the result may be kept or copied freely. A
// type without its own case gets the general texts of the default branch; a new operation works
// without an entry but its log lines will not name it.
ReplyLogTexts logTexts(int type)
{
    switch (type) {
    case RequestHandler::RequestType_Login:
        return {"get token failed: unable to parse json result:", "get token failed:", ""};
    case RequestHandler::RequestType_Register:
        return {"registerProfile failed: unable to parse json result:", "registerProfile failed :", ""};
    case RequestHandler::RequestType_LostPassword:
        return {"requestLostPsw failed: unable to parse json result:", "requestLostPsw failed :", ""};
    case RequestHandler::RequestType_GetProfile:
        return {"get profile failed: unable to parse json result:", "get profile failed :",
                "get profile failed: more than one primary data in json:"};
    case RequestHandler::RequestType_SetProfile:
        return {"set profile failed: unable to parse json result:", "set profile failed :",
                "set profile failed: more than one primary data in json:"};
    case RequestHandler::RequestType_ChangePassword:
        return {"changePsw failed: unable to parse json result:", "changePsw failed :", ""};
    case RequestHandler::RequestType_UpdateProfile:
        return {"updateProfile failed: unable to parse json result:", "updateProfile failed :",
                "updateProfile failed: more than one primary data in json:"};
    case RequestHandler::RequestType_SetWorldUserData:
        return {
            "set ra-razir user data failed: unable to parse json result:", "set ra-razir user data failed :",
            "set ra-razir user data failed: more than one primary data in json:"};
    case RequestHandler::RequestType_ScheduleDissociation:
        return {"scheduleDissociateDevice failed: unable to parse json result:",
                "scheduleDissociateDevice failed :", ""};
    case RequestHandler::RequestType_SetKyZidurInfos:
        return {"updateDeviceInfos failed: unable to parse json result:",
                "updateDeviceInfos refused by the service:",
                "updateDeviceInfos failed: more than one primary data in json:"};
    case RequestHandler::RequestType_SetKyZidurMemoryMapping:
        return {"updateDeviceMemoryMapping failed: unable to parse json result:",
                "updateDeviceMemoryMapping failed :", ""};
    case RequestHandler::RequestType_FacebookInvitation:
        return {"sendFbInvit failed: unable to parse json result:", "sendFbInvit failed :", ""};
    case RequestHandler::RequestType_GetTutorials:
        return {"get tutorials failed: unable to parse json result:", "get tutorials failed:", ""};
    case RequestHandler::RequestType_GetWorldData:
        return {"get ra-razir data failed: unable to parse json result:", "get ra-razir data failed:", ""};
    default:
        return {"unable to parse json result:", "request failed:", "more than one primary data in json:"};
    }
}

// A list field as the service reads it: the items, unquoted, between square brackets.
QString listText(const QList<QString> &items)
{
    // Two items a and b give [a,b], with no space after the comma.
    return QLatin1Char('[') + QStringList(items).join(QLatin1Char(',')) + QLatin1Char(']');
}

// The fields that registration and profile update share, in the order the service reads them.
// Empty fields are left out; so is an avatar file that cannot be read, the rest being sent.
template<typename Form>
void appendProfileFormParts(const Form &form, QList<KyFormPart> *parts)
{
    // Both lambdas append to the caller's list, so the fields already in it, such as the name and
    // password put there by requestRegister, stay in front, and the order of the calls below is
    // the order of the form.
    const auto text = [parts](const char *name, const QString &value) {
        if (!value.isEmpty())
            parts->append(KyFormPart::text(QLatin1String(name), value));
    };
    const auto list = [parts](const char *name, const QList<QString> &items) {
        if (!items.isEmpty())
            parts->append(KyFormPart::text(QLatin1String(name), listText(items)));
    };
    text("firstname", form.firstname);
    text("lastname", form.lastname);
    if (!form.avatarPath.isEmpty()) {
        KyFormPart avatar;
        if (KyFormPart::file(QStringLiteral("avatar"), form.avatarPath, &avatar))
            parts->append(avatar);
    }
    text("phone_number", form.phoneNumber);
    text("birthday_year", form.birthdayYear);
    text("music_level", form.musicLevel);
    text("aspiration", form.aspiration);
    text("seller", form.seller);
    list("specs", form.specs);
    list("ads", form.ads);
    text("want_to_meet", form.wantToMeet);
    text("country", form.country);
    text("region", form.region);
    text("zip", form.zip);
    text("facebookId", form.facebookId);
    text("instagramId", form.instagramId);
    text("youtubeId", form.youtubeId);
    text("snapchatId", form.snapchatId);
    text("twitterId", form.twitterId);
    text("linkedInId", form.linkedInId);
}

// A refusal of an account form may quote what the user typed: such answers are logged without
// their texts.
KyLogMask::Texts textsFor(int type)
{
    return RequestHandler::isAccountForm(type) ? KyLogMask::Texts_Hidden : KyLogMask::Texts_Kept;
}

// The handlers print whole replies through this function, so that the choice between hidden and
// kept texts follows from the operation type alone and is not repeated at each log line.
QString forLog(int type, const QJsonDocument &reply)
{
    return KyLogMask::answer(reply, -1, textsFor(type));
}

// Sent as the "system" argument of authenticated requests. On macOS and Linux it is Qt's readable
// product name, while osName gives only the family, chosen at build time.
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

// The object belongs to the thread that makes the first call, unless it is moved afterwards.
ThreadWeb *ThreadWeb::getInstance()
{
    if (!s_instance)
        s_instance = new ThreadWeb();
    return s_instance;
}

// Having no parent is what allows a QObject to be moved to another thread. The timer is a child of
// this object, so it moves along and fires in the same thread as the slots.
ThreadWeb::ThreadWeb()
    : QObject(nullptr)
    , m_resendTimer(new QTimer(this))
{
    // Single shot, because uploadUnheard arms it again after each failure. Starting a running
    // QTimer restarts its countdown, so several failures close together lead to one round of
    // resending, counted from the last of them.
    m_resendTimer->setSingleShot(true);
    m_resendTimer->setInterval(ResendIntervalMs);
    connect(m_resendTimer, &QTimer::timeout, this, &ThreadWeb::resendUnheard);
}

ThreadWeb::~ThreadWeb()
{
    // Only the shared instance clears the pointer; destroying another object of this class leaves
    // the shared one reachable.
    if (s_instance == this)
        s_instance = nullptr;
}

// Nothing to run here: requests start from the slots and request methods, and answers arrive as
// signals through the event loop.
void ThreadWeb::doWork() {}

// Links the worker both ways: its records and memory maps come in for upload, and dissociations
// ordered by the service go out to it. The connections are made by name, so the worker can be a
// plain QObject, but a renamed signal, slot or argument type shows up only at run time, as a false
// result. When one connection fails the others stay in place.
bool ThreadWeb::connectDeviceWorker(QObject *deviceWorker)
{
    if (!deviceWorker)
        return false;
    // Only what the worker gives for the service: never another account's instrument.
    const bool infos = connect(deviceWorker, SIGNAL(kyZidurInfosForService(KyDevicePtr)), this,
                               SLOT(sendKyZidurInfosToNetwork(KyDevicePtr)));
    const bool mapping =
        connect(deviceWorker, SIGNAL(soundsMemoryMappingForService(QString, QList<MemoryMappingChunk>)), this,
                SLOT(sendKyZidurMemoryMappingToNetwork(QString, QList<MemoryMappingChunk>)));
    const bool dissociation = connect(this, SIGNAL(dissociateDeviceAskedFromNetwork(QString)), deviceWorker,
                                      SLOT(dissociateKyZidur(QString)));
    return infos && mapping && dissociation;
}

// The text shown to the user when the details of a bad answer go only to the log.
QString ThreadWeb::unexpectedResultText()
{
    return tr("The server returned an unexpected result. Please try again. If the problem remains, please "
              "contact support.");
}

// Builds the URL and headers shared by the send helpers. The arguments are taken by value because
// the common ones are added to them. The token is read at this moment: a request already built
// keeps its old token, whereas a resent upload is built again and carries the current one.
QNetworkRequest ThreadWeb::buildRequest(bool authenticateUser, const QString &method,
                                        QMap<QString, QString> args, const QByteArray &postData,
                                        const QString &contentType) const
{
    // The arguments are logged in full and end up in the URL, while of the body only the size is
    // logged. Passwords and other secrets therefore belong in the form fields, not in args.
    qCDebug(LOG_CAT_NETWORK) << authenticateUser << method << args << "body of" << postData.size() << "bytes";
    // QMap::insert replaces an existing value, so a caller cannot override "lang" or "ks" by
    // passing its own.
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
    // A value a&b=c goes out as a%26b%3Dc and stays one argument; added raw, it would be read as
    // two. QMap is walked in key order, so the same arguments always give the same query.
    for (auto it = args.constBegin(); it != args.constEnd(); ++it)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                           QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
    // setQuery replaces the whole query of the URL, so arguments have to go through args rather
    // than be written into the method name.
    QUrl url = KyServerConfig::apiUrl(method);
    url.setQuery(query);
    return RequestHandler::buildRequest(url, postData, contentType, headers);
}

// Creates the handler for one request and connects both outcomes before anything is sent, so that
// no answer can be missed. The caller sends through the returned handler and does not delete it:
// replyFinish and handleRequestFail do that.
RequestHandler *ThreadWeb::newHandler(int type, bool authenticated)
{
    // A child of the worker: a request still out when the program closes ends with the worker
    // (its reply aborted, nothing answered), rather than outliving the thread that ran it.
    auto *handler = new RequestHandler(static_cast<RequestHandler::RequestType>(type), -1, this);
    // Read back by reportRefusedToken once the answer is in, since the type alone does not say
    // whether a token was sent.
    handler->setProperty(kAuthenticatedProperty, authenticated);
    connect(handler, &RequestHandler::replyReady, this, &ThreadWeb::replyFinish);
    connect(handler, &RequestHandler::requestFailed, this, &ThreadWeb::handleRequestFail);
    // These are the requests that cancelLogin aborts. Every profile request is included, also one
    // that follows a profile change and not a login.
    if (type == RequestHandler::RequestType_Login || type == RequestHandler::RequestType_GetProfile) {
        // The list holds QPointers, which turn null when their handler is deleted. Dropping those
        // entries here keeps the list from growing with each login and profile request.
        m_loginRequests.removeAll(nullptr);
        m_loginRequests.append(handler);
    }
    return handler;
}

void ThreadWeb::sendApiAuthenticatedGetRequest(int type, bool authenticateUser, const QString &method,
                                               const QMap<QString, QString> &args)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args);
    newHandler(type, authenticateUser)->sendGetRequest(request);
}

// The body and its content type are given both to buildRequest and to the handler; the two calls
// must get the same values, or the request would describe another body than the one sent.
void ThreadWeb::sendApiAuthenticatedPostRequest(int type, bool authenticateUser, const QString &method,
                                                const QByteArray &postData,
                                                const QMap<QString, QString> &args,
                                                const QString &contentType)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args, postData, contentType);
    newHandler(type, authenticateUser)->sendRequest(request, postData, contentType);
}

// The parts are handed only to the handler, so the body size in buildRequest's debug line does not
// count them.
void ThreadWeb::sendApiAuthenticatedFormPostRequest(int type, bool authenticateUser, const QString &method,
                                                    const QList<KyFormPart> &parts,
                                                    const QMap<QString, QString> &args)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args);
    newHandler(type, authenticateUser)->sendRequest(request, parts);
}

void ThreadWeb::sendApiAuthenticatedFormPostRequest(int type, bool authenticateUser, const QString &method,
                                                    KyContainerConstPtr container,
                                                    const QMap<QString, QString> &args)
{
    const QNetworkRequest request = buildRequest(authenticateUser, method, args);
    newHandler(type, authenticateUser)->sendRequest(request, container);
}

// The path for a request that ended without a readable answer. It emits operationFailed and not
// operationFinished, so a listener that waits for the end of an operation has to watch both
// signals.
void ThreadWeb::handleRequestFail(const QString &errorStr)
{
    qCWarning(LOG_CAT_NETWORK) << errorStr;
    // sender() is valid only while a slot runs because of a signal, so this slot and replyFinish
    // cannot be called directly: they would log the error and return.
    auto *handler = qobject_cast<RequestHandler *>(sender());
    if (!handler) {
        qCCritical(LOG_CAT_NETWORK) << "Sender invalid";
        return;
    }
    emit operationFailed(handler->getType(), errorStr);
    const QString sentSerial = handler->property(kSentSerialProperty).toString();
    if (handler->getType() == RequestHandler::RequestType_SetKyZidurInfos)
        emit kyZidurInfosAnswered(sentSerial, Record_Unheard, errorStr);
    // Called for every type of request; the ones that are not instrument uploads have no serial
    // number and are ignored there.
    uploadUnheard(handler->getType(), sentSerial);
    // A failed request can still have an HTTP status, so a 401 that arrives this way is reported
    // as a refused token too.
    reportRefusedToken(handler);
    handler->deleteLater();
}

// Handles an answer in a fixed order: the operation's own signals first, then the outcome of an
// instrument upload, then the bookkeeping for resending, and a refused token last.
void ThreadWeb::replyFinish(const QJsonDocument &replyData)
{
    auto *handler = qobject_cast<RequestHandler *>(sender());
    if (!handler) {
        qCCritical(LOG_CAT_NETWORK) << "Sender invalid";
        return;
    }
    const int type = handler->getType();
    const QString sentSerial = handler->property(kSentSerialProperty).toString();
    // deleteLater only schedules the deletion, which waits for control to return to the event
    // loop, so the handler can still be read further down.
    handler->deleteLater();
    // Runs also for a 401, so that the user gets the service's reason through operationFinished
    // like for another refusal.
    dispatchReply(type, replyData, sentSerial);
    // A refused token is no answer to the upload itself: it goes again after the next login.
    const bool tokenRefused = handler->httpStatus() == 401;
    const JsonApiDocument document(replyData);
    // isNull is tested before isError, as elsewhere in this code. An answer that is not an error
    // document counts as heard here, whatever handleDeviceInfos has told the user about its
    // contents.
    const bool refused = !tokenRefused && !document.isNull() && document.isError();
    // A 401 gives Record_Unheard with no text, even if its body is an error document. An error
    // document with another status gives Record_Refused with the service's reason, and the
    // remaining answers give Record_Accepted.
    if (type == RequestHandler::RequestType_SetKyZidurInfos)
        emit kyZidurInfosAnswered(sentSerial,
                                  tokenRefused ? Record_Unheard
                                  : refused    ? Record_Refused
                                               : Record_Accepted,
                                  refused ? document.errorStr() : QString());
    if (tokenRefused)
        uploadUnheard(type, sentSerial);
    else
        uploadHeard(type, sentSerial, refused);
    // Comes last so that the upload is already kept when a listener reacts to the refused token,
    // for instance by starting a new login.
    reportRefusedToken(handler);
}

// Both conditions are needed: a 401 to a request sent without a token, such as a login with a
// wrong password, is an ordinary refusal. The stored token is left as it is; a new login replaces
// it.
void ThreadWeb::reportRefusedToken(const RequestHandler *handler)
{
    if (handler->httpStatus() == 401 && handler->property(kAuthenticatedProperty).toBool()) {
        qCWarning(LOG_CAT_NETWORK) << "Token refused by" << handler->getType();
        emit authenticationRefused(handler->getType());
    }
}

// Chooses the check by the shape of the expected answer: a mere acknowledgement, one JSON:API
// resource, or a plain JSON object. The raw reply is passed beside the parsed document because a
// null document alone does not tell an empty answer from an unreadable one. Each branch ends in
// one operationFinished for this type, so a new case has to do the same or its caller waits
// without end.
void ThreadWeb::dispatchReply(int type, const QJsonDocument &reply, const QString &sentSerial)
{
    const JsonApiDocument document(reply);
    switch (type) {
    case RequestHandler::RequestType_Login:
        handleLogin(reply, document);
        break;
    case RequestHandler::RequestType_Register:
        handleAcknowledgement(type, reply, document, tr("Account created successfully"));
        break;
    case RequestHandler::RequestType_LostPassword:
        handleAcknowledgement(type, reply, document, tr("New password requested successfully"));
        break;
    case RequestHandler::RequestType_ChangePassword:
        handleAcknowledgement(type, reply, document, tr("Password changed successfully"));
        break;
    case RequestHandler::RequestType_ScheduleDissociation:
        handleAcknowledgement(type, reply, document, tr("Device's dissociation scheduled successfully"));
        break;
    case RequestHandler::RequestType_SetKyZidurMemoryMapping:
        handleAcknowledgement(type, reply, document, tr("Device's memory mapping updated successfully"));
        break;
    case RequestHandler::RequestType_FacebookInvitation:
        handleAcknowledgement(type, reply, document,
                              tr("Invitation request sent. You will receive it within 24-48 hours"));
        break;
    case RequestHandler::RequestType_GetProfile:
    case RequestHandler::RequestType_SetProfile:
    case RequestHandler::RequestType_UpdateProfile:
    case RequestHandler::RequestType_SetWorldUserData:
        handleProfileReply(type, reply, document);
        break;
    case RequestHandler::RequestType_SetKyZidurInfos:
        handleDeviceInfos(reply, document, sentSerial);
        break;
    case RequestHandler::RequestType_GetTutorials:
        if (plainObject(type, reply, document)) {
            // The data goes out before operationFinished, so a directly connected listener already
            // has it when it learns that the operation ended.
            emit tutorialsReceived(reply.object());
            emit operationFinished(type, true, tr("Tutorials received successfully"));
        }
        break;
    case RequestHandler::RequestType_GetWorldData:
        if (plainObject(type, reply, document)) {
            emit worldDataReceived(reply.object());
            emit operationFinished(type, true, tr("va-reze data received successfully"));
        }
        break;
    default:
        // Never report an unknown answer as some other operation's success.
        qCCritical(LOG_CAT_NETWORK) << "Reply of an unknown operation" << type;
        emit operationFinished(type, false, unexpectedResultText());
        break;
    }
}

// For operations whose answer carries no data of interest. Anything that is neither unreadable nor
// an error document is taken as success.
void ThreadWeb::handleAcknowledgement(int type, const QJsonDocument &reply, const JsonApiDocument &document,
                                      const QString &successText)
{
    const ReplyLogTexts texts = logTexts(type);
    // Both tests matter: an empty body makes the reply and the document null and falls through to
    // success, while a reply that holds JSON but is no JSON:API document fails here.
    if (document.isNull() && !reply.isNull()) {
        qCCritical(LOG_CAT_NETWORK).noquote() << texts.unreadable << forLog(type, reply);
        emit operationFinished(type, false, unexpectedResultText());
        return;
    }
    if (!document.isNull() && document.isError()) {
        reportRefusal(type, document);
        return;
    }
    emit operationFinished(type, true, successText);
    // Scheduling changes what the service holds for the user, so the profile is fetched again and
    // listeners get the new state through profileReceived.
    if (type == RequestHandler::RequestType_ScheduleDissociation)
        requestGetProfile();
}

// Expects a document already known to be an error. The user gets the service's text in full in
// every case; only the log line differs for account forms.
void ThreadWeb::reportRefusal(int type, const JsonApiDocument &document, const QString &about)
{
    // The service answered and said no (a wrong password, an instrument of another account):
    // the user is told its reason; the program itself did nothing wrong.
    QString line = QString::fromLatin1(logTexts(type).errorDocument);
    // For an instrument with serial 1234 the log reads "updateDeviceInfos refused by the service:
    // 1234:" followed by the reason, which tells apart the refusals of several instruments.
    if (!about.isEmpty())
        line += QLatin1Char(' ') + about + QLatin1Char(':');
    // An account form's refusal is logged by its codes: its words may quote what the user typed.
    qCWarning(LOG_CAT_NETWORK).noquote()
        << line
        << (RequestHandler::isAccountForm(type) ? forLog(type, document.toJsonDocument())
                                                : document.errorStr());
    emit operationFinished(type, false, document.errorStr());
}

// Returns false after having logged the problem and emitted operationFinished, so the caller just
// returns and must not report again. The resource is written only on success.
bool ThreadWeb::singleResource(int type, const QJsonDocument &reply, const JsonApiDocument &document,
                               JsonApiResourceObject *resource)
{
    const ReplyLogTexts texts = logTexts(type);
    if (document.isNull()) {
        qCCritical(LOG_CAT_NETWORK).noquote() << texts.unreadable << forLog(type, reply);
        emit operationFinished(type, false, unexpectedResultText());
        return false;
    }
    if (document.isError()) {
        reportRefusal(type, document);
        return false;
    }
    const QList<JsonApiResourceObject> data = document.primaryData();
    // An empty list fails here as well as one with two entries, which is what makes the call to
    // first() below valid.
    if (data.size() != 1) {
        qCCritical(LOG_CAT_NETWORK).noquote()
            << texts.resourceCount << forLog(type, document.toJsonDocument());
        emit operationFinished(type, false, unexpectedResultText());
        return false;
    }
    *resource = data.first();
    return true;
}

// For answers that are ordinary JSON and not JSON:API, such as the login token. A null document is
// therefore no error here. As with singleResource, a false result has already been reported.
bool ThreadWeb::plainObject(int type, const QJsonDocument &reply, const JsonApiDocument &document)
{
    const ReplyLogTexts texts = logTexts(type);
    // Has to come before the isObject test: an error document is itself a JSON object and would
    // otherwise pass as data.
    if (!document.isNull() && document.isError()) {
        reportRefusal(type, document);
        return false;
    }
    if (!reply.isObject()) {
        qCCritical(LOG_CAT_NETWORK).noquote() << texts.unreadable << forLog(type, reply);
        emit operationFinished(type, false, unexpectedResultText());
        return false;
    }
    return true;
}

// The switch only picks the debug line; the four operations share one resource format. A null
// result has already been reported through operationFinished.
KyProfilePtr ThreadWeb::readProfile(int type, const JsonApiResourceObject &resource)
{
    switch (type) {
    case RequestHandler::RequestType_GetProfile:
        qCDebug(LOG_CAT_NETWORK) << "profile received";
        break;
    case RequestHandler::RequestType_SetProfile:
        qCDebug(LOG_CAT_NETWORK) << "profile changed";
        break;
    case RequestHandler::RequestType_UpdateProfile:
        qCDebug(LOG_CAT_NETWORK) << "profile updated";
        break;
    default:
        qCDebug(LOG_CAT_NETWORK) << "ra-razir user data changed";
        break;
    }
    KyProfilePtr profile = KyProfile::fromJsonApi(resource, 1);
    if (!profile) {
        qCCritical(LOG_CAT_NETWORK).noquote()
            << "Profile format incorrect :" << forLog(type, QJsonDocument(resource.toJsonObject()));
        emit operationFinished(type, false, unexpectedResultText());
    }
    return profile;
}

// Checks the whole answer before touching m_accessToken, so a login that fails leaves the earlier
// token as it was.
void ThreadWeb::handleLogin(const QJsonDocument &reply, const JsonApiDocument &document)
{
    const int type = RequestHandler::RequestType_Login;
    if (!plainObject(type, reply, document))
        return;
    const QJsonObject object = reply.object();
    const auto refuse = [this]() { emit operationFinished(type, false, unexpectedResultText()); };
    // All four members must be present, although only the token type and the access token are
    // looked at further.
    if (!object.contains(QLatin1String("token_type")) || !object.contains(QLatin1String("expires_in")) ||
        !object.contains(QLatin1String("access_token")) || !object.contains(QLatin1String("refresh_token"))) {
        qCCritical(LOG_CAT_NETWORK).noquote() << "get token failed: missing data:" << forLog(type, reply);
        refuse();
        return;
    }
    const QJsonValue tokenType = object.value(QLatin1String("token_type"));
    if (!tokenType.isString()) {
        qCCritical(LOG_CAT_NETWORK) << "get token failed: token_type is not a string:" << tokenType;
        refuse();
        return;
    }
    // The comparison is exact, so "bearer" in lower case is rejected; buildRequest sends the token
    // under the "Bearer" scheme only.
    if (tokenType.toString() != QLatin1String("Bearer")) {
        qCCritical(LOG_CAT_NETWORK) << "get token failed: token type incorrect: expected Bearer, got"
                                    << tokenType.toString();
        refuse();
        return;
    }
    const QJsonValue accessToken = object.value(QLatin1String("access_token"));
    if (!accessToken.isString()) {
        // The value itself is a credential whatever its type: only its type is logged.
        qCCritical(LOG_CAT_NETWORK) << "get token failed: access_token is not a string:"
                                    << accessToken.type();
        refuse();
        return;
    }
    // Stored before the signal, because a directly connected listener may send authenticated
    // requests at once, and those need the new token.
    m_accessToken = accessToken.toString();
    emit operationFinished(type, true, tr("Login succeeded"));
    // Uploads that failed while there was no usable token go out now, without waiting for the
    // timer.
    resendUnheard();
}

// Shared by the requests that answer with the user's profile. profileReceived comes before
// operationFinished, so listeners hold the profile when the operation ends.
void ThreadWeb::handleProfileReply(int type, const QJsonDocument &reply, const JsonApiDocument &document)
{
    JsonApiResourceObject resource;
    if (!singleResource(type, reply, document, &resource))
        return;
    const KyProfilePtr profile = readProfile(type, resource);
    if (!profile)
        return;
    emit profileReceived(profile);
    switch (type) {
    case RequestHandler::RequestType_GetProfile:
        // A birthday year of "0" still counts as success; only the text differs, telling the user
        // that the profile needs completing.
        if (profile->getBirthdayYear() == QLatin1String("0"))
            emit operationFinished(type, true, tr("Profile received successfully but need to update"));
        else
            emit operationFinished(type, true, tr("Profile received successfully"));
        break;
    case RequestHandler::RequestType_SetProfile:
    case RequestHandler::RequestType_UpdateProfile:
        // The changed profile is read back from the service. This cannot go round in circles,
        // because the branch for RequestType_GetProfile sends nothing.
        requestGetProfile();
        emit operationFinished(type, true, tr("Profile changed successfully"));
        break;
    default:
        emit operationFinished(type, true, tr("va-reze user data updated successfully"));
        break;
    }
}

// Accepts the answer only if it is one resource of the right type, with both attributes in the
// right format and the serial number that was sent. The checks go from the outside inwards, and
// each failure ends the handling before any order can reach the instrument.
void ThreadWeb::handleDeviceInfos(const QJsonDocument &reply, const JsonApiDocument &document,
                                  const QString &sentSerial)
{
    const int type = RequestHandler::RequestType_SetKyZidurInfos;
    // singleResource would catch an error too, but without the serial number; handling it here
    // puts the instrument into the log line.
    if (!document.isNull() && document.isError()) {
        reportRefusal(type, document, sentSerial);
        return;
    }
    JsonApiResourceObject resource;
    if (!singleResource(type, reply, document, &resource))
        return;
    if (resource.type() != QLatin1String("kyzidurs")) {
        qCCritical(LOG_CAT_NETWORK).noquote() << "updateDeviceInfos failed: data type incorrect:"
                                              << forLog(type, QJsonDocument(resource.toJsonObject()));
        emit operationFinished(type, false, unexpectedResultText());
        return;
    }
    const QJsonObject attributes = resource.attributes();
    const QJsonValue scheduled = attributes.value(QLatin1String("dissociation_scheduled"));
    const QJsonValue serial = attributes.value(QLatin1String("serial_number"));
    // Only a missing attribute is undefined. One that is present but null passes this test and is
    // stopped by the type test below.
    if (scheduled.isUndefined() || serial.isUndefined()) {
        qCCritical(LOG_CAT_NETWORK).noquote()
            << "updateDeviceInfos failed: missing attribute:" << forLog(type, QJsonDocument(attributes));
        emit operationFinished(type, false, unexpectedResultText());
        return;
    }
    if (!scheduled.isBool() || !serial.isString()) {
        qCCritical(LOG_CAT_NETWORK).noquote()
            << "updateDeviceInfos failed: attibute format error:" << forLog(type, QJsonDocument(attributes));
        emit operationFinished(type, false, unexpectedResultText());
        return;
    }
    // A dissociation wipes the owner of a plugged instrument: act only on the
    // instrument this request described, never on one the reply names instead.
    if (serial.toString() != sentSerial) {
        qCCritical(LOG_CAT_NETWORK).noquote()
            << "updateDeviceInfos failed: the reply names another instrument:"
            << forLog(type, QJsonDocument(attributes));
        emit operationFinished(type, false, unexpectedResultText());
        return;
    }
    // Goes to the slot that connectDeviceWorker attached, which acts on the instrument itself.
    if (scheduled.toBool())
        emit dissociateDeviceAskedFromNetwork(serial.toString());
    emit operationFinished(type, true, tr("Device's infos updated successfully"));
    requestGetProfile();
}

// Sends the OAuth 2.0 password grant as form fields, without a token. The credentials travel in
// the body, which keeps them out of the URL and of the arguments logged by buildRequest.
// handleLogin receives the answer.
void ThreadWeb::requestLogin(const QString &username, const QString &password)
{
    qCDebug(LOG_CAT_NETWORK) << "requestLogin";
    const QList<KyFormPart> parts{
        KyFormPart::text(QStringLiteral("grant_type"), QStringLiteral("password")),
        KyFormPart::text(QStringLiteral("client_id"), KyServerConfig::clientId()),
        KyFormPart::text(QStringLiteral("client_secret"), KyServerConfig::clientSecret()),
        KyFormPart::text(QStringLiteral("username"), username),
        KyFormPart::text(QStringLiteral("password"), password),
        KyFormPart::text(QStringLiteral("scope"), QString())};
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_Login, false,
                                        QStringLiteral("oauth/token"), parts);
}

// Drops the token together with the pending login and profile requests. Uploads waiting to be
// resent are kept, unlike at logout; with no token they stay put until the next login.
void ThreadWeb::cancelLogin()
{
    qCDebug(LOG_CAT_NETWORK) << "cancelLogin";
    m_accessToken.clear();
    // The list is copied and emptied before the first abort, so that whatever an abort sets off,
    // such as newHandler adding a request, cannot change the list being walked.
    const QList<QPointer<RequestHandler>> pending = m_loginRequests;
    m_loginRequests.clear();
    for (const QPointer<RequestHandler> &handler : pending) {
        if (handler)
            handler->abort();
    }
}

// Purely local: no request is sent and success is reported at once. Requests still out are not
// aborted, and their answers are handled as usual.
void ThreadWeb::requestLogout()
{
    qCDebug(LOG_CAT_NETWORK) << "requestLogout";
    m_accessToken.clear();
    forgetUnheard();
    emit operationFinished(RequestHandler::RequestType_Logout, true, tr("Logout successfull"));
}

void ThreadWeb::requestRegister(const LoginManager::RegisterData &data)
{
    // The form holds the user name and the password: neither is logged.
    qCDebug(LOG_CAT_NETWORK) << "requestRegister";
    // Both password fields are filled from the same value, so comparing two typed entries is not
    // done here.
    QList<KyFormPart> parts{KyFormPart::text(QStringLiteral("name"), data.login),
                            KyFormPart::text(QStringLiteral("email"), data.mail),
                            KyFormPart::text(QStringLiteral("password"), data.psw),
                            KyFormPart::text(QStringLiteral("password_confirmation"), data.psw)};
    appendProfileFormParts(data, &parts);
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_Register, false,
                                        QStringLiteral("register"), parts);
}

// Uses the same service method as requestChangeProfile, but sends separate form fields where that
// one sends a container. The request type keeps the two apart when the answer arrives.
void ThreadWeb::requestUpdateProfile(const LoginManager::UpdateProfileData &data)
{
    qCDebug(LOG_CAT_NETWORK) << "requestUpdateProfile";
    QList<KyFormPart> parts{KyFormPart::text(QStringLiteral("id"), data.guid),
                            KyFormPart::text(QStringLiteral("email"), data.mail)};
    appendProfileFormParts(data, &parts);
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_UpdateProfile, true,
                                        QStringLiteral("setProfile"), parts);
}

void ThreadWeb::requestNewPsw(const QString &email)
{
    qCDebug(LOG_CAT_NETWORK) << "requestNewPsw" << KyLogMask::maskedValue(QStringLiteral("email"), email);
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_LostPassword, false,
                                        QStringLiteral("password/forgotPassword"),
                                        {KyFormPart::text(QStringLiteral("email"), email)});
}

// The confirmation field simply repeats the new password. The token is not changed by this
// operation, neither here nor when the answer comes.
void ThreadWeb::requestChangePsw(const QString &currentPsw, const QString &newPsw)
{
    qCDebug(LOG_CAT_NETWORK) << "requestChangePsw";
    sendApiAuthenticatedFormPostRequest(
        RequestHandler::RequestType_ChangePassword, true, QStringLiteral("password/setNewPassword"),
        {KyFormPart::text(QStringLiteral("old_password"), currentPsw),
         KyFormPart::text(QStringLiteral("new_password_confirmation"), newPsw),
         KyFormPart::text(QStringLiteral("new_password"), newPsw)});
}

void ThreadWeb::requestGetProfile()
{
    qCDebug(LOG_CAT_NETWORK) << "requestGetProfile";
    sendApiAuthenticatedGetRequest(RequestHandler::RequestType_GetProfile, true,
                                   QStringLiteral("getProfile"));
}

// Only asks the service to note the dissociation. The instrument is acted on when the answer to a
// record upload says dissociation_scheduled, in handleDeviceInfos.
void ThreadWeb::requestScheduleDissociateDevice(const QString &serial)
{
    qCDebug(LOG_CAT_NETWORK) << "requestScheduleDissociateDevice" << serial;
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_ScheduleDissociation, true,
                                        QStringLiteral("setDissociationScheduled"),
                                        {KyFormPart::text(QStringLiteral("serial_number"), serial),
                                         KyFormPart::text(QStringLiteral("value"), QStringLiteral("true"))});
}

// Sent without a token, so tutorials can be requested before a login. tutorialsRequested is
// emitted before the request leaves, ahead of any answer.
void ThreadWeb::requestGetTutorialsData()
{
    emit tutorialsRequested();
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
    qCDebug(LOG_CAT_NETWORK) << "requestFbSendInvit"
                             << KyLogMask::maskedValue(QStringLiteral("email"), email);
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_FacebookInvitation, true,
                                        QStringLiteral("sendFacebookInvitation"),
                                        {KyFormPart::text(QStringLiteral("email"), email)});
}

void ThreadWeb::requestChangeProfile(KyProfileConstPtr newProfile)
{
    // The record by its id: its content is the user's personal data.
    qCDebug(LOG_CAT_NETWORK) << "requestChangeProfile" << (newProfile ? newProfile->getGUID() : -1);
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_SetProfile, true,
                                        QStringLiteral("setProfile"), KyContainerConstPtr(newProfile));
}

// Meant to follow a login, since the profile and the world data need the token. The three requests
// are sent without waiting for each other, so their answers may come in any order; the user list
// is answered at once.
void ThreadWeb::requestGetUserData()
{
    qCDebug(LOG_CAT_NETWORK) << "requestGetUserData";
    requestUsersFromCommunity();
    requestGetProfile();
    requestGetTutorialsData();
    requestGetWorldData();
}

void ThreadWeb::requestChangeWorldUserData(KyWorldUserDataPtr userData)
{
    qCDebug(LOG_CAT_NETWORK) << "requestChangeWorldUserData" << userData;
    sendApiAuthenticatedFormPostRequest(RequestHandler::RequestType_SetWorldUserData, true,
                                        QStringLiteral("setWorldUserData"), KyContainerConstPtr(userData));
}

// Sends no request: listeners get an empty list straight away.
void ThreadWeb::requestUsersFromCommunity()
{
    emit usersReceived(QVector<KyProfilePtr>());
}

// ---- Instrument uploads the service did not hear ----
// An association made while the service could not be reached is written into the instrument all
// the same; its record (and the memory map, which the service refuses for an instrument it does
// not know as the user's) are sent again once the service answers, not only at the next start.

void ThreadWeb::sendKyZidurInfosToNetwork(KyDevicePtr deviceData)
{
    qCDebug(LOG_CAT_NETWORK) << "sendKyZidurInfosToNetwork" << deviceData;
    sendKyZidurRecord(deviceData);
}

// Used both for a first upload and for a resend. The handler carries only the serial number, so
// the record itself is remembered in m_sentRecords, where a newer record for the same instrument
// replaces the older one.
void ThreadWeb::sendKyZidurRecord(const KyDevicePtr &deviceData)
{
    const QString serial = deviceData ? deviceData->getSerialNumber() : QString();
    // A record without a serial number is sent but not tracked, so it is not sent again if it
    // fails.
    if (!serial.isEmpty()) {
        m_sentRecords.insert(serial, deviceData);
        // The record is on its way, so it no longer counts as unheard. m_recordsAwaited is
        // deliberately not touched: a memory map held for this instrument must wait for the
        // answer, not for the sending.
        m_unheardRecords.remove(serial);
        m_uploadsOut.insert(serial);
    }
    const QNetworkRequest request = buildRequest(true, QStringLiteral("setKyZidur"), {});
    RequestHandler *handler = newHandler(RequestHandler::RequestType_SetKyZidurInfos, true);
    handler->setProperty(kSentSerialProperty, serial);
    handler->sendRequest(request, KyContainerConstPtr(deviceData));
}

// Sends the map at once unless an earlier record upload of the same instrument went unheard. A
// held map is replaced by a newer one, so only the latest is sent when the record gets through.
void ThreadWeb::sendKyZidurMemoryMappingToNetwork(const QString &serialNumber,
                                                  const QList<MemoryMappingChunk> &memoryMapping)
{
    if (m_recordsAwaited.contains(serialNumber)) {
        qCDebug(LOG_CAT_NETWORK) << "Memory map of" << serialNumber
                                 << "held until the service knows the instrument";
        m_heldMappings.insert(serialNumber, memoryMapping);
        return;
    }
    sendKyZidurMemoryMapping(serialNumber, memoryMapping);
}

// Sends without asking whether the record is awaited, so callers check that first. A copy stays in
// m_sentMappings for a possible failure, and the held entry is removed so that the next round does
// not send the same map twice.
void ThreadWeb::sendKyZidurMemoryMapping(const QString &serialNumber,
                                         const QList<MemoryMappingChunk> &memoryMapping)
{
    const QString mapping =
        QString::fromUtf8(MemoryMappingChunk::listToJson(memoryMapping).toJson(QJsonDocument::Compact));
    qCDebug(LOG_CAT_NETWORK) << "sendKyZidurMemoryMappingToNetwork" << serialNumber << mapping;
    m_sentMappings.insert(serialNumber, memoryMapping);
    m_heldMappings.remove(serialNumber);
    const QNetworkRequest request = buildRequest(true, QStringLiteral("setKyZidurMemoryMapping"), {});
    RequestHandler *handler = newHandler(RequestHandler::RequestType_SetKyZidurMemoryMapping, true);
    handler->setProperty(kSentSerialProperty, serialNumber);
    handler->sendRequest(request, {KyFormPart::text(QStringLiteral("serial_number"), serialNumber),
                                   KyFormPart::text(QStringLiteral("memory_mapping"), mapping)});
}

// Keeps an upload that failed or met a refused token. The timer is armed after each such failure,
// so the attempts repeat at its interval until the service answers.
void ThreadWeb::uploadUnheard(int type, const QString &serial)
{
    if (serial.isEmpty())
        return;
    if (type == RequestHandler::RequestType_SetKyZidurInfos) {
        m_uploadsOut.remove(serial);
        // The lookup finds nothing when a logout has cleared the sent records in the meantime; the
        // failure is then dropped.
        const KyDevicePtr record = m_sentRecords.value(serial);
        if (!record)
            return;
        qCDebug(LOG_CAT_NETWORK) << "The service did not hear the record of" << serial
                                 << "; sent again later";
        m_unheardRecords.insert(serial, record);
        // From now on memory maps of this instrument are held back, until uploadHeard sees an
        // answer to its record.
        m_recordsAwaited.insert(serial);
    } else if (type == RequestHandler::RequestType_SetKyZidurMemoryMapping) {
        // A map already held is newer than the one that just failed, so it is not overwritten.
        if (!m_heldMappings.contains(serial) && m_sentMappings.contains(serial))
            m_heldMappings.insert(serial, m_sentMappings.value(serial));
    } else {
        return;
    }
    // Without a token a resend would be pointless; the next login calls resendUnheard itself.
    if (!m_accessToken.isEmpty())
        m_resendTimer->start();
}

// Only records matter here. A memory map that was answered needs nothing more, even if refused,
// because it left m_heldMappings when it was sent.
void ThreadWeb::uploadHeard(int type, const QString &serial, bool refused)
{
    if (serial.isEmpty() || type != RequestHandler::RequestType_SetKyZidurInfos)
        return;
    m_uploadsOut.remove(serial);
    // A record sent again after this one keeps its memory map waiting for its own answer.
    if (m_unheardRecords.contains(serial) || !m_recordsAwaited.remove(serial))
        return;
    // The map is taken out before the refusal is tested, so it is dropped along with a refused
    // record instead of being tried again.
    const QList<MemoryMappingChunk> held = m_heldMappings.take(serial);
    if (refused || held.isEmpty())
        return;
    qCDebug(LOG_CAT_NETWORK) << "The service heard the record of" << serial << "; its memory map follows";
    sendKyZidurMemoryMapping(serial, held);
}

// Suppose the record of instrument A failed and a map for A came in later: A is in
// m_unheardRecords, m_recordsAwaited and m_heldMappings. This round sends the record and passes
// over the map, because A is still awaited. When the record is answered and not refused,
// uploadHeard removes A from the awaited set and sends the map.
void ThreadWeb::resendUnheard()
{
    if (m_accessToken.isEmpty() || (m_unheardRecords.isEmpty() && m_heldMappings.isEmpty()))
        return;
    // A copy, because sendKyZidurRecord removes entries from m_unheardRecords while the loop runs.
    // The second loop copies the held maps for the same reason.
    const QHash<QString, KyDevicePtr> records = m_unheardRecords;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        if (!m_uploadsOut.contains(it.key())) {
            qCDebug(LOG_CAT_NETWORK) << "Record of" << it.key() << "sent again";
            sendKyZidurRecord(it.value());
        }
    }
    const QHash<QString, QList<MemoryMappingChunk>> mappings = m_heldMappings;
    for (auto it = mappings.constBegin(); it != mappings.constEnd(); ++it) {
        // The maps sent here are those whose own upload failed while the record was not in doubt.
        if (!m_recordsAwaited.contains(it.key()))
            sendKyZidurMemoryMapping(it.key(), it.value());
    }
}

void ThreadWeb::forgetUnheard()
{
    // Another account may log in next: what this one had waiting is not sent with its token.
    m_resendTimer->stop();
    // The sent copies have to go as well as the waiting ones: uploadUnheard looks there, and a
    // request of this account that fails after the logout would otherwise be queued again.
    m_sentRecords.clear();
    m_unheardRecords.clear();
    m_sentMappings.clear();
    m_heldMappings.clear();
    m_recordsAwaited.clear();
    m_uploadsOut.clear();
}
