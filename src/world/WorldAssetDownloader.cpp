#include "WorldAssetDownloader.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "Util.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

WorldAssetDownloader::WorldAssetDownloader(QNetworkAccessManager *manager, const QString &assetsFolder,
                                           QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_assetsFolder(QDir::cleanPath(assetsFolder))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &WorldAssetDownloader::downloadFinished);
}

QString WorldAssetDownloader::cleanAssetPath(const QString &path)
{
    // The server names files under the assets folder; anything that could reach outside it,
    // or mean something else on another system, is refused rather than repaired.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':')) || path.contains(QChar(0)))
        return QString();
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return QString();
    for (const QString &segment : segments) {
        if (segment == QLatin1String("..") || segment == QLatin1String("."))
            return QString();
    }
    return segments.join(QLatin1Char('/'));
}

QUrl WorldAssetDownloader::assetUrl(const QUrl &baseUrl, const QString &cleanPath)
{
    QByteArray encoded = baseUrl.toEncoded();
    if (!encoded.endsWith('/'))
        encoded += '/';
    encoded += "storage/world_data/assets";
    for (const QString &segment : cleanPath.split(QLatin1Char('/')))
        encoded += '/' + QUrl::toPercentEncoding(segment);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool WorldAssetDownloader::isHttpRedirect(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

void WorldAssetDownloader::execute(const QStringList &assetsPaths)
{
    qCDebug(LOG_CAT_WORLD) << assetsPaths.size() << "assets asked";
    if (assetsPaths.isEmpty()) {
        qCDebug(LOG_CAT_WORLD) << "No asset given";
        return;
    }
    QStringList paths = assetsPaths;
    if (paths.size() > MaxAssetsPerAnswer) {
        qCWarning(LOG_CAT_WORLD).nospace()
            << "The world data names " << paths.size() << " assets: the " << paths.size() - MaxAssetsPerAnswer
            << " beyond the first " << MaxAssetsPerAnswer << " are not fetched";
        paths.erase(paths.begin() + MaxAssetsPerAnswer, paths.end());
    }
    QDir().mkpath(m_assetsFolder);
    const QUrl base = KyServerConfig::baseUrl();
    const QString root = m_assetsFolder + QLatin1Char('/');
    int refused = 0;
    int added = 0;
    for (const QString &path : qAsConst(paths)) {
        const QString clean = cleanAssetPath(path);
        const QString destination = QDir::cleanPath(root + clean);
        if (clean.isEmpty() || !destination.startsWith(root)) {
            if (refused++ == 0)
                qCWarning(LOG_CAT_WORLD) << "Refused asset path" << path;
            continue;
        }
        m_queue.append(Asset{path, destination, assetUrl(base, clean)});
        ++added;
    }
    if (refused > 1)
        qCWarning(LOG_CAT_WORLD) << refused << "asset paths refused in all";
    m_batchSize += added;
    startNext();
    // Every path refused: nothing will answer, so the end is now.
    if (m_pending.isEmpty())
        emit allDownloadsFinished();
}

void WorldAssetDownloader::startNext()
{
    while (m_pending.size() < MaxInFlight && m_next < m_queue.size())
        doDownload(m_queue.at(m_next++));
    if (m_next == m_queue.size()) {
        m_queue.clear();
        m_next = 0;
    }
}

void WorldAssetDownloader::doDownload(const Asset &asset)
{
    QNetworkRequest request(asset.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    KyReplyLimits::watch(reply);
    connect(reply, &QNetworkReply::sslErrors, this, &WorldAssetDownloader::sslErrors);
    m_pending.insert(reply, asset);
}

void WorldAssetDownloader::failed(const Asset &asset, const QString &reason)
{
    if (m_failures++ == 0)
        m_firstFailure = asset.url.toString() + QStringLiteral(": ") + reason;
}

void WorldAssetDownloader::downloadFinished(QNetworkReply *reply)
{
    const auto found = m_pending.find(reply);
    if (found == m_pending.end())
        return;
    const Asset asset = found.value();
    m_pending.erase(found);
    reply->deleteLater();
    if (const KyReplyLimits::Breach breach = KyReplyLimits::breachOf(reply)) {
        failed(asset, breach == KyReplyLimits::Breach_TooLarge ? QStringLiteral("answer too large")
                                                               : QStringLiteral("no answer in time"));
    } else if (reply->error() != QNetworkReply::NoError) {
        failed(asset, reply->errorString());
    } else if (isHttpRedirect(reply)) {
        failed(asset, QStringLiteral("Request was redirected."));
    } else {
        const QString fault = saveToDisk(asset.destination, reply);
        if (fault.isEmpty()) {
            qCDebug(LOG_CAT_WORLD) << "Download of" << asset.url << "succeeded (saved to"
                                   << KyLogPath::of(asset.destination) << ")";
            m_succeeded.insert(asset.path);
        } else {
            failed(asset, fault);
        }
    }
    startNext();
    if (!m_pending.isEmpty())
        return;
    // One line for the whole batch: a document naming thousands of missing files must not
    // write thousands of lines.
    if (m_failures > 0)
        qCCritical(LOG_CAT_WORLD).noquote()
            << QStringLiteral("%1 of %2 asset downloads failed; the first: %3")
                   .arg(m_failures)
                   .arg(m_batchSize)
                   .arg(m_firstFailure);
    m_batchSize = 0;
    m_failures = 0;
    m_firstFailure.clear();
    emit allDownloadsFinished();
}

QString WorldAssetDownloader::saveToDisk(const QString &filename, QIODevice *data)
{
    QDir().mkpath(QFileInfo(filename).path());
    // Written aside and renamed over the old file: a failed write leaves the old asset whole.
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not open %1 for writing: %2")
            .arg(KyLogPath::of(filename), file.errorString());
    const QByteArray body = data->readAll();
    if (file.write(body) != body.size() || !Util::commitWhole(file)) {
        const QString fault = QStringLiteral("Could not write %1: %2").arg(filename, file.errorString());
        file.cancelWriting();
        return fault;
    }
    return QString();
}

void WorldAssetDownloader::sslErrors(const QList<QSslError> &errors)
{
    // The reply then fails and counts in its batch's one line; the details stay at debug level.
    for (const QSslError &error : errors)
        qCDebug(LOG_CAT_WORLD) << "SSL error:" << error.errorString();
}
