#include "KyReplyLimits.h"

#include "KyLogging.h"
#include "Util.h"

#include <atomic>

namespace {
constexpr char kBreachProperty[] = "kyReplyBreach";
std::atomic<int> s_timeLimitMs{KyReplyLimits::TimeLimitMs};
} // namespace

KyReplyLimits::KyReplyLimits(QNetworkReply *reply, const QDeadlineTimer &deadline)
    : QObject(reply)
    , m_reply(reply)
{
    // The network layer reads ahead of us on its own thread: with its buffer bounded it stops
    // reading from the server a little past the cap, whatever the server goes on sending, and the
    // checks below see it. (It stops somewhat short of the bound it is given, hence the margin.)
    reply->setReadBufferSize(MaxAnswerBytes + MaxAnswerBytes / 4);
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

void KyReplyLimits::watch(QNetworkReply *reply)
{
    watch(reply, QDeadlineTimer(timeLimitMs()));
}

void KyReplyLimits::watch(QNetworkReply *reply, const QDeadlineTimer &deadline)
{
    if (reply && !reply->isFinished())
        new KyReplyLimits(reply, deadline);
}

KyReplyLimits::Breach KyReplyLimits::breachOf(const QNetworkReply *reply)
{
    return reply ? Breach(reply->property(kBreachProperty).toInt()) : Breach_None;
}

QString KyReplyLimits::failureText(Breach breach)
{
    switch (breach) {
    case Breach_TooLarge:
        return tr("The server's answer was too large (over %1) and was refused. Please try again later. If "
                  "the problem remains, please contact support.")
            .arg(Util::sizeToString(MaxAnswerBytes));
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
    if (bytes > MaxAnswerBytes)
        stop(Breach_TooLarge);
}

void KyReplyLimits::stop(Breach breach)
{
    if (breachOf(m_reply) != Breach_None || m_reply->isFinished())
        return;
    m_timer.stop();
    qCCritical(LOG_CAT_NETWORK) << "Answer of" << m_reply->url().toDisplayString(QUrl::RemoveQuery)
                                << (breach == Breach_TooLarge ? "over" : "slower than")
                                << (breach == Breach_TooLarge ? Util::sizeToString(MaxAnswerBytes)
                                                              : Util::timeToString(timeLimitMs()))
                                << ": stopped";
    // Marked first: aborting makes the reply finish at once, and its readers ask why.
    m_reply->setProperty(kBreachProperty, int(breach));
    m_reply->abort();
}
