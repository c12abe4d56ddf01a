/*
 * Asks the server for the projects of one type and walks the answer, with the subclass deciding
 * which project gets an update run. A request ends in projectsReady or handleNetworkError; a good
 * body goes to the subclass's takeProjects, and readProjectsAway brings the list back to
 * walkProjects. From there checkNextProjectUpdate and startRun take turns, the end of one run
 * asking for the next project. The return to State_Idle is what starts a check kept in m_pending,
 * so a path that failed to reach it would block later checks.
 */
#include "KyContentUpdateChecker.h"

#include "KyCheckFailureNotice.h"
#include "KyLogMask.h"
#include "KyLogging.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "KyUpdateContext.h"
#include "UpdateHandler.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {
constexpr int kFailureNotificationSeconds = 50;
} // namespace

KyContentUpdateChecker::KyContentUpdateChecker(const QString &projectType, QObject *parent)
    : QObject(parent)
    , m_projectType(projectType)
{
    // One shot per request: requestProjects starts it again, and both ways a reply can end stop
    // it.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &KyContentUpdateChecker::projectsTimedOut);
}

void KyContentUpdateChecker::notifyFailure(const QString &details, bool unreachable)
{
    Notification *notification = KyCheckFailureNotice::forFailure(failureCategory(), failureText(),
                                                                  kFailureNotificationSeconds, unreachable);
    // Null means that the server was out of reach and an earlier check has told so already; the
    // details of this failure are then not shown.
    if (!notification)
        return;
    notification->setType(Notification::Error);
    notification->setDetails(details);
    // No pointer to the notification is kept here, so it has to delete itself once closed.
    notification->setDeleteAfterClosed(true);
    notification->setHasCloseButton(true);
    notification->open();
}

QString KyContentUpdateChecker::unexpectedResponseText()
{
    return tr("The server returned an unexpected response. Please verify your internet connexion.");
}

void KyContentUpdateChecker::whenIdle(std::function<void()> start)
{
    // There is one place for a waiting check, and a newer one overwrites it: with A walking, B and
    // then C asked for, C runs after A and B never does.
    if (m_state != State_Idle) {
        qCDebug(LOG_CAT_UPDATE) << projectTypeLogName() << "check asked during a walk: it follows the walk";
        m_pending = std::move(start);
        return;
    }
    start();
}

// The new state is stored before anyone is told, so slots and the afterStateChange hook already
// read it through state(). The waiting check comes last, after the listeners have heard of the
// idle state.
void KyContentUpdateChecker::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
    afterStateChange();
    if (state == State_Idle && m_pending) {
        // Moved out and emptied before the call, because next() normally goes through
        // requestProjects and so enters setState again; a check still held in m_pending would be
        // started a second time at the next idle state.
        std::function<void()> next = std::move(m_pending);
        m_pending = nullptr;
        next();
    }
}

// To be called when idle, as whenIdle sees to: m_reply, m_timedOut and the timer serve a single
// request at a time.
void KyContentUpdateChecker::requestProjects()
{
    setState(State_Checking);
    QUrl url = KyServerConfig::apiUrl(QStringLiteral("projects"));
    // The three values are filled in by one arg() call, so a percent sign inside a value is not
    // taken for a later placeholder.
    url.setQuery(QStringLiteral("lang=%1&auth=%2&project_type=%3")
                     .arg(KyServerConfig::localeName(),
                          VersionChecker::authToString(KyUpdateContext::authorization()), m_projectType),
                 QUrl::TolerantMode);
    qCDebug(LOG_CAT_UPDATE) << "projects request" << KyLogMask::url(url);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = VersionChecker::managerInstance()->get(request);
    KyReplyLimits::watch(reply, KyReplyLimits::Answer_ProjectList);
    m_reply = reply;
    m_timedOut = false;
    // A failed request sends errorOccurred and then finished as well, so both slots run for it;
    // projectsReady leaves such a reply to handleNetworkError.
    connect(reply, &QNetworkReply::finished, this, &KyContentUpdateChecker::projectsReady);
    connect(reply, &QNetworkReply::errorOccurred, this, &KyContentUpdateChecker::handleNetworkError);
    m_timeout.start(m_timeoutMs);
}

void KyContentUpdateChecker::projectsTimedOut()
{
    if (!m_reply)
        return;
    qCDebug(LOG_CAT_UPDATE) << projectTypeLogName() << "projects request timed out";
    // Set before abort(), which reports OperationCanceledError while it is still running. The flag
    // is all that lets handleNetworkError tell a silent server from a cancelled request.
    m_timedOut = true;
    m_reply->abort();
}

// Uses no member, so the subclasses' readers can call it away from the window's thread.
// `resources` is written only on success and `details` only on a refusal.
bool KyContentUpdateChecker::readDocument(const QByteArray &body, QList<JsonApiResourceObject> *resources,
                                          QString *details)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
    // A large answer is logged in short: its size, shape and first projects.
    qCDebug(LOG_CAT_UPDATE).noquote() << KyLogMask::answer(json, body.size());
    if (parseError.error != QJsonParseError::NoError) {
        qCCritical(LOG_CAT_UPDATE) << "error parsing json:" << parseError.errorString();
        *details = unexpectedResponseText();
        return false;
    }
    // Well-formed JSON may still not be a JSON:API document, and a proper document may carry the
    // server's errors instead of data; the two are refused with different texts.
    const JsonApiDocument document(json);
    if (document.isNull()) {
        qCCritical(LOG_CAT_NETWORK).noquote()
            << "unable to parse json result:" << KyLogMask::answer(json, body.size());
        *details = unexpectedResponseText();
        return false;
    }
    if (document.isError()) {
        qCCritical(LOG_CAT_NETWORK) << "result:" << document.errorStr();
        *details = tr("Server error: %1").arg(document.errorStr());
        return false;
    }
    *resources = document.primaryData();
    return true;
}

void KyContentUpdateChecker::projectsReady()
{
    // The reply is known through sender(), so this works only as a slot called by a reply's
    // signal.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    qCDebug(LOG_CAT_UPDATE) << "projects reply";
    if (!reply || reply->error() != QNetworkReply::NoError)
        return;
    m_timeout.stop();
    m_reply = nullptr;
    KyCheckFailureNotice::reached();
    // The deletion waits for the event loop, so the body can still be read on the next line.
    reply->deleteLater();
    takeProjects(reply->readAll());
}

void KyContentUpdateChecker::walkProjects()
{
    // Reset before the state changes, since the hooks called by setState may read position() and
    // would otherwise see where the last walk ended. The first step then raises it to 0.
    m_position = -1;
    setState(State_Updating);
    checkNextProjectUpdate();
}

// Every failure but a plain cancellation is notified. The order of the cases matters: a breached
// limit and a time-out are looked for before the cancellation, which ends without a word.
void KyContentUpdateChecker::handleNetworkError(QNetworkReply::NetworkError error)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qCCritical(LOG_CAT_UPDATE) << "Reply null (code:" << error << ")";
        return;
    }
    m_timeout.stop();
    m_reply = nullptr;
    reply->deleteLater();
    qCDebug(LOG_CAT_UPDATE) << error << reply->errorString();
    // Copied and cleared at once, so the flag cannot colour the failure of the next request.
    const bool timedOut = m_timedOut;
    m_timedOut = false;

    QString details;
    // No answer of the server at all: one cause with the other checks that fail so.
    bool unreachable = false;
    if (KyReplyLimits::breachOf(reply) != KyReplyLimits::Breach_None) {
        details = KyReplyLimits::failureText(reply);
    } else if (timedOut) {
        // Set by hand, because the error code here is the cancellation made by abort(), which
        // KyCheckFailureNotice::unreachable does not count as an unreachable server.
        unreachable = true;
        details =
            tr("Problem with network (%1). Verify your connection. If the problem remains, please contact "
               "support.")
                .arg(tr("the server did not answer in time"));
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Cancelled by something other than the time-out: nothing is told, but the state must
        // still go idle to let a waiting check start.
        setState(State_Idle);
        return;
    } else {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP status proves that the server answered, so `unreachable` stays false and the
        // failure gets a notification of its own. A 503 without a body, for instance, is told by
        // its number and reason phrase.
        if (status.isValid()) {
            const QByteArray body = reply->readAll();
            if (body.isEmpty()) {
                details = tr("Problem with network (%1: %2). Verify your connection. If the problem remains, "
                             "please contact support.")
                              .arg(QString::number(status.toInt()),
                                   reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
            } else {
                QJsonParseError parseError;
                const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
                const QString unexpected =
                    tr("The server returned an unexpected result. Please try again. If the "
                       "problem remains, please contact support.");
                if (parseError.error != QJsonParseError::NoError) {
                    qCCritical(LOG_CAT_NETWORK) << "error parsing json:" << parseError.errorString();
                    details = unexpected;
                } else {
                    qCDebug(LOG_CAT_NETWORK).noquote() << KyLogMask::answer(json, body.size());
                    const JsonApiDocument document(json);
                    // A failed request should come with an error document; one that parses but
                    // holds no error explains nothing, so the general text is used.
                    if (document.isNull() || !document.isError()) {
                        qCCritical(LOG_CAT_NETWORK).noquote()
                            << "error parsing json:" << KyLogMask::answer(json, body.size());
                        details = unexpected;
                    } else {
                        details = tr("Version check failed: %1").arg(document.errorStr());
                    }
                }
            }
        } else {
            qCCritical(LOG_CAT_UPDATE) << reply->errorString();
            // Without a status the error code decides: ConnectionRefusedError (1) lies below
            // ContentAccessDenied (201) and counts as unreachable.
            unreachable = KyCheckFailureNotice::unreachable(error);
            details = tr("Problem with network (%1). Verify your connection. If the problem remains, please "
                         "contact support.")
                          .arg(reply->errorString());
        }
    }
    // The failure is told before the state goes idle, since a check waiting for the end of this
    // one starts then.
    notifyFailure(details, unreachable);
    setState(State_Idle);
}

// Loops over projects that need no run and returns as soon as one is started; the end of that run
// calls it again. With three projects of which only the second is outdated, the first call passes
// 0 and stops at 1, the second passes 2, reaches 3 and goes idle.
void KyContentUpdateChecker::checkNextProjectUpdate()
{
    while (true) {
        ++m_position;
        // Called before the end is tested, so the hook also sees the position equal to
        // projectCount(), which lets a progress display reach its full value.
        afterStep();
        qCDebug(LOG_CAT_UPDATE).nospace()
            << projectTypeLogName() << " " << m_position + 1 << "/" << projectCount();
        if (m_position >= projectCount()) {
            qCDebug(LOG_CAT_UPDATE) << "All projects have been checked";
            setState(State_Idle);
            return;
        }
        if (takeUpProject(m_position))
            return;
    }
}

void KyContentUpdateChecker::startRun(
    VersionChecker::Project project, const QString &projectName, const Version &localVersion,
    std::function<void(QList<VersionChecker::UpdateFile>, Version, UpdateHandler *)> downloaded)
{
    // Made without a dialog, and a child of the checker, so a run still under way goes when the
    // checker is destroyed.
    auto *run = new UpdateHandler(project, projectName, nullptr, this);
    connect(run, &UpdateHandler::downloadFinished, this,
            [this, run, downloaded](QList<VersionChecker::UpdateFile> files, Version version) {
                qCDebug(LOG_CAT_UPDATE) << "downloaded" << version << files;
                // Only schedules the deletion: `downloaded` may still use the run during its call,
                // but must not keep the pointer afterwards.
                run->deleteLater();
                downloaded(files, version, run);
                checkNextProjectUpdate();
            });
    // The walk advances only on downloadFinished, noUpdateAvailable or updateFailed. A failed run
    // is thus skipped like one without an update, and the remaining projects still get their turn.
    connect(run, &UpdateHandler::noUpdateAvailable, this, &KyContentUpdateChecker::checkNextProjectUpdate);
    connect(run, &UpdateHandler::updateFailed, this, &KyContentUpdateChecker::checkNextProjectUpdate);
    connect(run, &UpdateHandler::noUpdateAvailable, run, &QObject::deleteLater, Qt::DirectConnection);
    connect(run, &UpdateHandler::updateFailed, run, &QObject::deleteLater, Qt::DirectConnection);
    run->checkUpdate(localVersion, KyUpdateContext::authorization(), VersionChecker::Project_KyRareziv,
                     KyUpdateContext::applicationVersion(), QString(), true, false, {}, false);
}
