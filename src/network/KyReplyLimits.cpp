#include "KyReplyLimits.h"

#include "KyLogging.h"
#include "Util.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr char kBreachProperty[] = "kyReplyBreach";
constexpr char kBoundProperty[] = "kyReplyBound";
std::atomic<int> s_timeLimitMs{KyReplyLimits::TimeLimitMs};
} // namespace

qint64 KyReplyLimits::maxBytes(AnswerKind kind)
{
    switch (kind) {
    case Answer_Record:
    case Answer_Catalogue:
    case Answer_VersionList:
    case Answer_ProjectList:
        return 4LL * 1024 * 1024;
    case Answer_WorldData:
        return 16LL * 1024 * 1024;
    default:
        return MaxAnswerBytes;
    }
}

KyReplyLimits::KyReplyLimits(QNetworkReply *reply, qint64 maxBytes, const QDeadlineTimer &deadline)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes)
{
    reply->setProperty(kBoundProperty, maxBytes);
    // The network layer reads ahead of us on its own thread: with its buffer bounded it stops
    // reading from the server a little past the cap, whatever the server goes on sending, and the
    // checks below see it. (It stops somewhat short of the bound it is given, hence the margin.)
    reply->setReadBufferSize(maxBytes + maxBytes / 4);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { stop(Breach_TooLong); });
    // The announced length refuses a large answer before its first byte; the bytes waiting to be
    // read and the bytes received catch one that announces nothing, while it arrives.
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [this] { checkSize(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { checkSize(m_reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64) { checkSize(received); });
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
    if (!deadline.isForever())
        m_timer.start(int(qMax<qint64>(0, deadline.remainingTime())));
}

void KyReplyLimits::watch(QNetworkReply *reply, AnswerKind kind)
{
    watch(reply, kind, QDeadlineTimer(timeLimitMs()));
}

void KyReplyLimits::watch(QNetworkReply *reply, AnswerKind kind, const QDeadlineTimer &deadline)
{
    if (reply && !reply->isFinished())
        new KyReplyLimits(reply, maxBytes(kind), deadline);
}

void KyReplyLimits::watchWithin(QNetworkReply *reply, qint64 maxBytes)
{
    if (reply && !reply->isFinished())
        new KyReplyLimits(reply, maxBytes, QDeadlineTimer(timeLimitMs()));
}

KyReplyLimits::Breach KyReplyLimits::breachOf(const QNetworkReply *reply)
{
    return reply ? Breach(reply->property(kBreachProperty).toInt()) : Breach_None;
}

QString KyReplyLimits::failureText(const QNetworkReply *reply)
{
    const QVariant bound = reply ? reply->property(kBoundProperty) : QVariant();
    return failureText(breachOf(reply), bound.isValid() ? bound.toLongLong() : MaxAnswerBytes);
}

QString KyReplyLimits::failureText(Breach breach, qint64 maxBytes)
{
    switch (breach) {
    case Breach_TooLarge:
        return tr("The server's answer was too large (over %1) and was refused. Please try again later. If "
                  "the problem remains, please contact support.")
            .arg(Util::sizeToString(maxBytes));
    case Breach_TooLong:
        return tr("The server took too long to answer and the request was stopped. Verify your connection "
                  "and try again. If the problem remains, please contact support.");
    default:
        return QString();
    }
}

QNetworkReply::NetworkError KyReplyLimits::errorOf(Breach breach)
{
    switch (breach) {
    case Breach_TooLarge:
        return QNetworkReply::UnknownContentError;
    case Breach_TooLong:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::NoError;
    }
}

void KyReplyLimits::setTimeLimitMs(int ms)
{
    s_timeLimitMs = ms > 0 ? ms : TimeLimitMs;
}

int KyReplyLimits::timeLimitMs()
{
    return s_timeLimitMs.load();
}

void KyReplyLimits::checkSize(qint64 bytes)
{
    if (bytes > m_maxBytes)
        stop(Breach_TooLarge);
}

void KyReplyLimits::releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void KyReplyLimits::stop(Breach breach)
{
    if (breachOf(m_reply) != Breach_None || m_reply->isFinished())
        return;
    m_timer.stop();
    qCCritical(LOG_CAT_NETWORK) << "Answer of" << m_reply->url().toDisplayString(QUrl::RemoveQuery)
                                << (breach == Breach_TooLarge ? "over" : "slower than")
                                << (breach == Breach_TooLarge ? Util::sizeToString(m_maxBytes)
                                                              : Util::timeToString(timeLimitMs()))
                                << ": stopped";
    // Marked first: aborting makes the reply finish at once, and its readers ask why.
    m_reply->setProperty(kBreachProperty, int(breach));
    m_reply->abort();
}
