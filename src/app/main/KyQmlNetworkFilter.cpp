#include "KyQmlNetworkFilter.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyPictureCheck.h"
#include "KyReplyLimits.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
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

// An answer of the web service held back until it is whole, then given to the engine as it came
// unless it holds a picture that cannot be shown: then it ends with an error, as a picture that
// could not be fetched, and the picture is named in the log.
class KyPictureGuardReply_Private : public QNetworkReply
{
public:
    KyPictureGuardReply_Private(QNetworkReply *inner, QObject *parent)
        : QNetworkReply(parent)
        , m_inner(inner)
    {
        setRequest(inner->request());
        setUrl(inner->url());
        setOperation(inner->operation());
        connect(inner, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
        connect(inner, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
        connect(inner, &QNetworkReply::finished, this, &KyPictureGuardReply_Private::end);
    }

    // The answer stays a child of its manager, which deletes every reply it finds among its
    // children, however deep, when it goes: a reply of this one would be deleted twice.
    ~KyPictureGuardReply_Private() override { delete m_inner.data(); }

    void abort() override
    {
        if (m_inner)
            m_inner->abort();
    }
    qint64 bytesAvailable() const override
    {
        return m_body.size() - m_read + QNetworkReply::bytesAvailable();
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size()) - m_read);
        if (count <= 0)
            return isFinished() ? -1 : 0;
        memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }

private:
    void end()
    {
        QNetworkReply *inner = m_inner;
        for (const QNetworkReply::RawHeaderPair &header : inner->rawHeaderPairs())
            setRawHeader(header.first, header.second);
        for (const QNetworkRequest::Attribute attribute :
             {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
              QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::ConnectionEncryptedAttribute,
              QNetworkRequest::SourceIsFromCacheAttribute, QNetworkRequest::HttpPipeliningWasUsedAttribute,
              QNetworkRequest::Http2WasUsedAttribute})
            setAttribute(attribute, inner->attribute(attribute));
        // What the size and time bounds marked on the answer.
        for (const QByteArray &name : inner->dynamicPropertyNames())
            setProperty(name.constData(), inner->property(name.constData()));
        if (inner->error() != QNetworkReply::NoError) {
            setError(inner->error(), inner->errorString());
        } else {
            m_body = inner->readAll();
            // The engine's reader decodes a picture at whatever size it declares (a description's
            // pictures are read at their own size), and takes any format the bytes hold.
            const QString problem = KyPictureCheck::problemOfAny(m_body);
            if (!problem.isEmpty()) {
                qCWarning(LOG_CAT_NETWORK).noquote()
                    << "Picture refused to the interface:" << url().toDisplayString(QUrl::RemoveQuery)
                    << problem;
                m_body.clear();
                setError(QNetworkReply::UnknownContentError,
                         QStringLiteral("Picture refused: %1").arg(problem));
            }
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setFinished(true);
        emit metaDataChanged();
        if (error() != QNetworkReply::NoError)
            emit errorOccurred(error());
        if (!m_body.isEmpty())
            emit readyRead();
        emit finished();
    }

    QPointer<QNetworkReply> m_inner;
    QByteArray m_body;
    qint64 m_read = 0;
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
        // The service's pictures are answers like any other: bounded in size and time, and looked
        // at before the engine decodes them.
        const QString scheme = request.url().scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return reply;
        KyReplyLimits::watch(reply);
        return new KyPictureGuardReply_Private(reply, this);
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
