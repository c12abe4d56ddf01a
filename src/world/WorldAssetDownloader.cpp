#include "WorldAssetDownloader.h"

#include "KyLogging.h"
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
    qCDebug(LOG_CAT_WORLD) << assetsPaths;
    if (assetsPaths.isEmpty()) {
        qCDebug(LOG_CAT_WORLD) << "No asset given";
        return;
    }
    QDir().mkpath(m_assetsFolder);
    const QUrl base = KyServerConfig::baseUrl();
    const QString root = m_assetsFolder + QLatin1Char('/');
    for (const QString &path : assetsPaths) {
        const QString clean = cleanAssetPath(path);
        const QString destination = QDir::cleanPath(root + clean);
        if (clean.isEmpty() || !destination.startsWith(root)) {
            qCWarning(LOG_CAT_WORLD) << "Refused asset path" << path;
            continue;
        }
        const QUrl url = assetUrl(base, clean);
        m_destinations.insert(url, destination);
        m_paths.insert(url, path);
        doDownload(url);
    }
    // Every path refused: nothing will answer, so the end is now.
    if (m_pending.isEmpty())
        emit allDownloadsFinished();
}

void WorldAssetDownloader::doDownload(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    connect(reply, &QNetworkReply::sslErrors, this, &WorldAssetDownloader::sslErrors);
    m_pending.append(reply);
}

void WorldAssetDownloader::downloadFinished(QNetworkReply *reply)
{
    if (!m_pending.contains(reply))
        return;
    const QUrl url = reply->url();
    if (reply->error() != QNetworkReply::NoError) {
        qCCritical(LOG_CAT_WORLD) << "Download of" << url << "failed:" << reply->errorString();
    } else if (isHttpRedirect(reply)) {
        qCWarning(LOG_CAT_WORLD) << "Request was redirected.";
    } else {
        const QString destination = m_destinations.value(url);
        if (!destination.isEmpty() && saveToDisk(destination, reply)) {
            qCDebug(LOG_CAT_WORLD) << "Download of" << url << "succeeded (saved to" << destination << ")";
            m_succeeded.insert(m_paths.value(url));
        }
    }
    m_pending.removeAll(reply);
    reply->deleteLater();
    if (m_pending.isEmpty())
        emit allDownloadsFinished();
}

bool WorldAssetDownloader::saveToDisk(const QString &filename, QIODevice *data)
{
    QDir().mkpath(QFileInfo(filename).path());
    // Written aside and renamed over the old file: a failed write leaves the old asset whole.
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly)) {
        qCCritical(LOG_CAT_WORLD) << "Could not open" << filename << "for writing:" << file.errorString();
        return false;
    }
    const QByteArray body = data->readAll();
    if (file.write(body) != body.size() || !Util::commitWhole(file)) {
        qCCritical(LOG_CAT_WORLD) << "Could not write" << filename << ":" << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

void WorldAssetDownloader::sslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors)
        qCCritical(LOG_CAT_WORLD) << "SSL error:" << error.errorString();
}
