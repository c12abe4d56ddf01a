/*
 * Carries out one exchange with the web service, from the first send to a single result signal. A
 * send method posts or gets through m_manager, puts the reply under its limits with watched() and
 * keeps the payload in a member. The manager's finished signal brings each reply to handleReply(),
 * which sorts out breached limits, missing answers and redirections before it reads the JSON body.
 * A redirection sends the kept payload again and waits for the next reply; any other outcome emits
 * its signal and then calls clear().
 */
#include "RequestHandler.h"

#include "KyDevice.h"
#include "KyLogMask.h"
#include "KyLogging.h"
#include "KyProfile.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"

#include <QHttpMultiPart>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <atomic>

namespace {
std::atomic<int> s_liveHandlers{0};

// A record sent as a form, for the log: by its id, never by its content, which for a profile is
// the user's personal data.
QString recordForLog(const KyContainerConstPtr &container)
{
    // Tested first because the last line reads the container's size.
    if (!container)
        return QStringLiteral("none");
    if (const auto profile = container.dynamicCast<const KyProfile>())
        return QStringLiteral("profile %1").arg(profile->getGUID());
    if (const auto device = container.dynamicCast<const KyDevice>())
        return QStringLiteral("instrument %1").arg(device->getSerialNumber());
    return QStringLiteral("record of %1 fields").arg(container->size());
}
} // namespace

RequestHandler::RequestHandler(RequestType type, int id, QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_id(id)
{
    ++s_liveHandlers;
    // Connected to the manager rather than to one reply, so the replies to redirected requests
    // arrive at the same slot.
    connect(&m_manager, &QNetworkAccessManager::finished, this, &RequestHandler::handleReply);
}

RequestHandler::~RequestHandler()
{
    --s_liveHandlers;
}

void RequestHandler::abort()
{
    // The replies are the access manager's children; each one aborted finishes as cancelled.
    const QList<QNetworkReply *> replies = m_manager.findChildren<QNetworkReply *>();
    // abort() can run handleReply() at once, inside this loop. The pointers stay valid because
    // that slot releases a reply with deleteLater() and the list is a copy.
    for (QNetworkReply *reply : replies)
        reply->abort();
}

KyReplyLimits::AnswerKind RequestHandler::answerKind(RequestType type)
{
    switch (type) {
    case RequestType_GetTutorials:
        return KyReplyLimits::Answer_Catalogue;
    case RequestType_GetWorldData:
        return KyReplyLimits::Answer_WorldData;
    // Types not named above get the record bound, not the general one. A new operation with a
    // larger answer needs its own case, or its reply is aborted for size.
    default:
        return KyReplyLimits::Answer_Record;
    }
}

int RequestHandler::liveCount()
{
    return s_liveHandlers.load();
}

QByteArray RequestHandler::boundary()
{
    // Drawn afresh for every form, after its parts are known, so that no picture or text the user
    // sends can be made to carry it and end a part early.
    quint32 random[6];
    // Six 32-bit words are 24 bytes, which Base64 turns into exactly 32 characters without
    // padding. With the 15 characters of the prefix the boundary has 47, within the 70 that MIME
    // allows.
    QRandomGenerator::system()->fillRange(random);
    return QByteArrayLiteral("boundary_.oOo._") +
           QByteArray(reinterpret_cast<const char *>(random), sizeof(random)).toBase64();
}

QNetworkRequest RequestHandler::buildRequest(const QUrl &url, const QByteArray &postData,
                                             const QString &contentType,
                                             const QMap<QByteArray, QByteArray> &headers)
{
    QNetworkRequest request(url);
    // Redirections are followed here, by our own rules, never by the network layer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Set before the caller's headers, so that an Accept among them replaces this one.
    request.setRawHeader("Accept", "application/json");
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.setRawHeader(it.key(), it.value());
    // Length and type are left out when empty, as they are for multipart forms: Qt then writes the
    // Content-Type itself, with the boundary of the form being sent.
    if (!postData.isEmpty())
        request.setHeader(QNetworkRequest::ContentLengthHeader, postData.size());
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    if (KyServerConfig::devModeActivated()) {
        qCDebug(LOG_CAT_NETWORK).noquote() << KyLogMask::url(url);
        const QList<QByteArray> names = request.rawHeaderList();
        for (const QByteArray &name : names)
            qCDebug(LOG_CAT_NETWORK).noquote() << KyLogMask::headerLine(name, request.rawHeader(name));
    }
    return request;
}

// handleReply() hides the texts of a refusal for these types. A new operation whose form holds
// personal data must be listed here, since the default keeps its texts in the log.
bool RequestHandler::isAccountForm(int type)
{
    switch (type) {
    case RequestType_Login:
    case RequestType_Register:
    case RequestType_LostPassword:
    case RequestType_SetProfile:
    case RequestType_ChangePassword:
    case RequestType_FacebookInvitation:
    case RequestType_UpdateProfile:
        return true;
    default:
        return false;
    }
}

bool RequestHandler::redirectionAllowed(const QUrl &from, const QUrl &to, bool resendsBody)
{
    const QString scheme = to.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (from.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https"))
        return false;
    // Without a body, a change of host or a step up from http to https is accepted.
    if (!resendsBody)
        return true;
    // With a body, scheme, host and port must all match. A missing port counts as the scheme's
    // default, so an https address without a port equals the same one with 443, while http to
    // https is refused here.
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0 &&
           from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
           from.port(from.scheme() == QLatin1String("https") ? 443 : 80) ==
               to.port(to.scheme() == QLatin1String("https") ? 443 : 80);
}

// Drops the kept payload and rearms the redirection count and the deadline. m_httpStatus is left
// alone, so httpStatus() still answers after the exchange has ended.
void RequestHandler::clear()
{
    m_postData.clear();
    m_contentType.clear();
    m_parts.clear();
    m_container.reset();
    m_redirectCount = 0;
    m_deadline = QDeadlineTimer(QDeadlineTimer::Forever);
}

QNetworkReply *RequestHandler::watched(QNetworkReply *reply)
{
    // One time limit for the whole exchange, redirections included.
    if (m_deadline.isForever())
        m_deadline = QDeadlineTimer(KyReplyLimits::timeLimitMs());
    // Passing the running deadline makes a redirected request inherit what is left: with the limit
    // at 300 seconds, a redirection after 100 leaves 200 for the rest.
    KyReplyLimits::watch(reply, answerKind(m_type), m_deadline);
    return reply;
}

void RequestHandler::sendRequest(const QNetworkRequest &request, const QByteArray &postData,
                                 const QString &contentType)
{
    qCDebug(LOG_CAT_NETWORK).noquote()
        << "data" << KyLogMask::url(request.url()) << postData.size() << contentType;
    watched(m_manager.post(request, postData));
    // Kept for a redirection that posts the body again. The reply is handled later, from the event
    // loop, so storing it after the post is early enough.
    m_postData = postData;
    m_contentType = contentType;
}

void RequestHandler::sendRequest(const QNetworkRequest &request, const QList<KyFormPart> &parts)
{
    qCDebug(LOG_CAT_NETWORK).noquote() << "multipart" << KyLogMask::url(request.url()) << parts.size();
    postParts(request, parts);
    // The parts are kept rather than the built form, which belongs to its reply; a redirection
    // builds a new form with a new boundary.
    m_parts = parts;
}

void RequestHandler::sendRequest(const QNetworkRequest &request, KyContainerConstPtr container)
{
    qCDebug(LOG_CAT_NETWORK).noquote()
        << "container" << KyLogMask::url(request.url()) << recordForLog(container);
    postContainer(request, container);
    m_container = container;
}

void RequestHandler::postContainer(const QNetworkRequest &request, const KyContainerConstPtr &container)
{
    QHttpMultiPart *multiPart = nullptr;
    // A record refuses a boundary one of its parts holds; another draw is then taken.
    for (int attempt = 0; container && !multiPart && attempt < 8; ++attempt)
        multiPart = container->toHttpMultiPart(boundary());
    // Reached with a null container, or after eight refused draws. An empty form has no part that
    // could hold the boundary, so one draw is enough.
    if (!multiPart) {
        if (container)
            qCCritical(LOG_CAT_NETWORK)
                << "No form boundary free of the record's parts; an empty form is sent";
        multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multiPart->setBoundary(boundary());
    }
    QNetworkReply *reply = watched(m_manager.post(request, multiPart));
    // The form must outlive the upload that reads from it; as the reply's child it is deleted
    // along with it.
    multiPart->setParent(reply);
}

void RequestHandler::sendGetRequest(const QNetworkRequest &request)
{
    qCDebug(LOG_CAT_NETWORK).noquote() << KyLogMask::url(request.url());
    watched(m_manager.get(request));
}

void RequestHandler::postParts(const QNetworkRequest &request, const QList<KyFormPart> &parts)
{
    // A boundary that a field holds would end that field early and let the rest of it be read as
    // fields of its own: such a draw is refused and another taken.
    QByteArray chosen;
    // An empty value means no accepted draw yet: a collision clears it and the loop goes on, a
    // draw that no part holds ends it. After eight collisions the exchange fails.
    for (int attempt = 0; attempt < 8 && chosen.isEmpty(); ++attempt) {
        chosen = boundary();
        for (const KyFormPart &part : parts) {
            if (part.contains(chosen)) {
                qCWarning(LOG_CAT_NETWORK) << "Form boundary found in a form field; another is drawn";
                chosen.clear();
                break;
            }
        }
    }
    if (chosen.isEmpty()) {
        fail(tr("The form could not be sent."));
        return;
    }
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(chosen);
    for (const KyFormPart &part : parts)
        multiPart->append(part.toHttpPart());
    QNetworkReply *reply = watched(m_manager.post(request, multiPart));
    multiPart->setParent(reply);
}

// Callers in handleReply() return right after this, so no second signal follows. The signal goes
// out before clear(), so a directly connected slot must not delete the handler on the spot;
// deleteLater() is fine.
void RequestHandler::fail(const QString &text)
{
    emit requestFailed(text);
    clear();
}

void RequestHandler::handleReply(QNetworkReply *reply)
{
    // The reply is still in use by the signal that led here, so it is deleted from the event loop;
    // its attributes and body stay readable until then.
    reply->deleteLater();
    // Must come first: a breach ends the reply by aborting it, and the tests below would report it
    // as a cancellation or a network error.
    if (KyReplyLimits::breachOf(reply) != KyReplyLimits::Breach_None) {
        fail(KyReplyLimits::failureText(reply));
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid() && reply->error() == QNetworkReply::OperationCanceledError) {
        // Given up on purpose (abort): nothing went wrong with the network.
        qCDebug(LOG_CAT_NETWORK) << "Request canceled";
        fail(reply->errorString());
        return;
    }
    // No status means that no HTTP answer came, so the transport error is the only thing to
    // report.
    if (!statusAttribute.isValid()) {
        if (reply->error() != QNetworkReply::NoError) {
            qCCritical(LOG_CAT_NETWORK) << reply->errorString();
            fail(tr("Problem with network (%1). Verify your connection. If the problem remains, please "
                    "contact support.")
                     .arg(reply->errorString()));
        } else {
            fail(tr("Problem with network. Verify your connection. If the problem remains, please contact "
                    "support."));
        }
        return;
    }
    const int status = statusAttribute.toInt();
    // Stored before any signal is emitted, so a receiver can call httpStatus() in its slot. A
    // redirection's status stands here until the next answer replaces it.
    m_httpStatus = status;
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    qCDebug(LOG_CAT_NETWORK) << status << reason;

    if (status >= 300 && status <= 399) {
        // The count goes from 0 to 5 over five followed redirections; the sixth finds 5 and fails.
        if (m_redirectCount >= MaxRedirections) {
            qCCritical(LOG_CAT_NETWORK) << reply->errorString();
            fail(tr("Infinite redirection loop (%1: %2). If the problem remains, please contact support.")
                     .arg(QString::number(status), reason));
            return;
        }
        ++m_redirectCount;
        // The target may be relative, so it is resolved against the address that answered, not the
        // one first asked.
        const QUrl target =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        // A 303 turns a post into a get without a body. Other redirections keep the method, so a
        // post answered with 302 is posted again.
        const bool asGet = status == 303 || reply->operation() == QNetworkAccessManager::GetOperation;
        if (!redirectionAllowed(reply->url(), target, !asGet)) {
            qCCritical(LOG_CAT_NETWORK) << "Redirection refused from" << KyLogMask::url(reply->url()) << "to"
                                        << KyLogMask::url(target);
            fail(tr("The server redirected the request to an unsafe address. If the problem remains, please "
                    "contact support."));
            return;
        }
        // The request is built anew for the target, without the extra headers a caller may have
        // given the first one. Each send method fills its own member, which tells the branches
        // below what to send again.
        if (asGet) {
            watched(m_manager.get(buildRequest(target)));
        } else if (!m_parts.isEmpty()) {
            postParts(buildRequest(target, m_postData, m_contentType), m_parts);
        } else if (m_container) {
            postContainer(buildRequest(target, m_postData, m_contentType), m_container);
        } else {
            watched(m_manager.post(buildRequest(target, m_postData, m_contentType), m_postData));
        }
        return;
    }

    // Read here, on the web thread, never on the window's. The memory a large answer took (its
    // document, and what its reader made of it) is given back once the answer is dealt with,
    // after every local here has gone.
    bool large = false;
    // Locals are destroyed in reverse order, so the guard must stay declared above the body and
    // the document to run after them.
    const auto giveBack = qScopeGuard([&large] {
        if (large)
            KyReplyLimits::releaseFreedMemory();
    });
    const QByteArray body = reply->readAll();
    large = body.size() >= KyReplyLimits::LargeAnswerBytes;
    // A body is read whatever the status: a 422 with JSON goes out through replyReady, and its
    // receiver tells it from a success by httpStatus() or the content. The reply's error counts
    // only when the body is empty.
    if (!body.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            qCCritical(LOG_CAT_NETWORK) << "error parsing json:" << parseError.errorString();
            fail(tr("The server returned an unexpected result. Please try again. If the problem remains, "
                    "please contact support."));
            return;
        }
        // In short when large: masking it whole would hold this thread and every request behind
        // it. Without its texts when an account form is refused: they may quote what was typed.
        const bool refusal = status >= 400 || document.object().contains(QLatin1String("errors"));
        qCDebug(LOG_CAT_NETWORK).noquote() << KyLogMask::answer(
            document, body.size(),
            isAccountForm(m_type) && refusal ? KyLogMask::Texts_Hidden : KyLogMask::Texts_Kept);
        emit replyReady(document);
    } else if (reply->error() != QNetworkReply::NoError) {
        qCCritical(LOG_CAT_NETWORK) << reply->errorString();
        fail(tr("Problem with network (%1: %2). Verify your connection. If the problem remains, please "
                "contact support.")
                 .arg(QString::number(status), reason));
        return;
    } else {
        // An empty answer without an error, such as a 204, is a success; receivers must accept a
        // null document.
        emit replyReady(QJsonDocument());
    }
    clear();
}
