#include "KyQmlNetworkFilter.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyReplyLimits.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// The answer to a refused address: an access error, reported as a network reply would.
class KyRefusedReply_Private : public QNetworkReply
{
public:
    KyRefusedReply_Private(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                           QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("Address refused"));
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(QNetworkReply::ContentAccessDenied);
            emit finished();
        });
    }

    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class KyFilteringAccessManager_Private : public QNetworkAccessManager
{
public:
    KyFilteringAccessManager_Private(const KyQmlNetworkFilter *filter, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_filter(filter)
    {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        if (!m_filter->allows(request.url())) {
            qCWarning(LOG_CAT_NETWORK) << "Address refused to the interface:" << KyLogPath::of(request.url());
            return new KyRefusedReply_Private(operation, request, this);
        }
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
        // The service's pictures are answers like any other: bounded in size and time.
        const QString scheme = request.url().scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            KyReplyLimits::watch(reply);
        return reply;
    }

private:
    const KyQmlNetworkFilter *m_filter;
};

bool sameOrigin(const QUrl &url, const QUrl &other)
{
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return other.isValid() && !url.host().isEmpty() &&
           url.scheme().compare(other.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(other.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == other.port(defaultPort);
}

} // namespace

KyQmlNetworkFilter::KyQmlNetworkFilter(const QString &dataFolder, std::function<QUrl()> serviceBase)
    : m_dataFolder(QDir::cleanPath(QDir(dataFolder).absolutePath()))
    , m_serviceBase(std::move(serviceBase))
{}

QNetworkAccessManager *KyQmlNetworkFilter::create(QObject *parent)
{
    return new KyFilteringAccessManager_Private(this, parent);
}

bool KyQmlNetworkFilter::allows(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data"))
        return true;
    if (scheme == QLatin1String("file")) {
        if (!url.host().isEmpty())
            return false;
        const QString path = QDir::cleanPath(url.toLocalFile());
        return path.startsWith(m_dataFolder + QLatin1Char('/'));
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return m_serviceBase && sameOrigin(url, m_serviceBase());
    return false;
}
