/*
 * Turns a list of server-given paths into files on disk, a few at a time. execute vets and queues
 * the paths, startNext fills the free slots, and downloadFinished sorts each answer into a
 * failure, a refusal or save, which hands the body to a worker for checkAndSave; saved then
 * settles the counts. Both downloadFinished and saved end with startNext and then endIfDone, which
 * emits the end signal once nothing is queued, in flight or being written. The counters have no
 * lock, so work outside checkAndSave and its helpers belongs to the object's own thread.
 */
#include "WorldAssetDownloader.h"

#include "KyAnswerReader.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyPictureCheck.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "Util.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

// Guards the probe, which freeSpace reads on worker threads while setFreeSpaceProbe may run on
// another.
QMutex s_probeMutex;
std::function<qint64(const QString &)> s_freeSpaceProbe;

qint64 freeSpace(const QString &folder)
{
    std::function<qint64(const QString &)> probe;
    {
        // Copied under the lock but called outside it, so a slow probe does not hold up other
        // workers.
        QMutexLocker lock(&s_probeMutex);
        probe = s_freeSpaceProbe;
    }
    if (probe)
        return probe(folder);
    const QStorageInfo storage(folder);
    // -1 means the room is unknown; checkAndSave then writes without the room test.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace

WorldAssetDownloader::WorldAssetDownloader(QNetworkAccessManager *manager, const QString &assetsFolder,
                                           QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_assetsFolder(QDir::cleanPath(assetsFolder))
{
    // The shared manager reports the replies of its other users here too; downloadFinished drops
    // those missing from m_pending.
    connect(m_manager, &QNetworkAccessManager::finished, this, &WorldAssetDownloader::downloadFinished);
}

QString WorldAssetDownloader::cleanAssetPath(const QString &path)
{
    // The server names files under the assets folder; anything that could reach outside it,
    // or mean something else on another system, is refused rather than repaired.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':')) || path.contains(QChar(0)))
        return QString();
    // Doubled and trailing slashes vanish here: "packs//one.png" becomes "packs/one.png".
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
    // Built in encoded form so that a name cannot change the URL's structure: "a b#1.png" becomes
    // "a%20b%231.png", where a bare '#' would start a fragment.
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
    // A reply without an HTTP status gives 0 here and so counts as no redirect.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

qint64 WorldAssetDownloader::maxBytes(const QString &path)
{
    return KyPictureCheck::formatOfName(path) == KyPictureCheck::Format_Unknown ? MaxOtherBytes
                                                                                : MaxPictureBytes;
}

void WorldAssetDownloader::setFreeSpaceProbe(std::function<qint64(const QString &)> probe)
{
    QMutexLocker lock(&s_probeMutex);
    s_freeSpaceProbe = std::move(probe);
}

void WorldAssetDownloader::execute(const QStringList &assetsPaths)
{
    qCDebug(LOG_CAT_WORLD) << assetsPaths.size() << "assets asked";
    // An empty list returns without emitting allDownloadsFinished, unlike a list whose paths are
    // all refused, which reaches endIfDone.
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
    // cleanPath took any trailing slash off the folder, so adding one here makes the prefix test
    // below stop at a folder boundary: "/data/assets2" does not pass for "/data/assets/".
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
        // The path is kept as the caller wrote it, so succeeded() can be matched against the list
        // given to execute.
        m_queue.append(Asset{path, destination, assetUrl(base, clean)});
        ++added;
    }
    if (refused > 1)
        qCWarning(LOG_CAT_WORLD) << refused << "asset paths refused in all";
    // Added rather than set: execute may be called while an earlier batch still runs, and the two
    // then share their counts and one end signal.
    m_batchSize += added;
    startNext();
    // Every path refused: nothing will answer, so the end is now.
    endIfDone();
}

// With 10 paths queued, 4 start. When one answer goes to the writing thread, 3 pending and 1
// writing still make 4, so the fifth starts only after saved has lowered m_writing.
void WorldAssetDownloader::startNext()
{
    // Files being written count too: each holds its answer until it is on disk.
    while (m_pending.size() + m_writing < MaxInFlight && m_next < m_queue.size())
        doDownload(m_queue.at(m_next++));
    // m_next walks the queue without removing entries, so the vector is emptied once the last one
    // has been handed out.
    if (m_next == m_queue.size()) {
        m_queue.clear();
        m_next = 0;
    }
}

void WorldAssetDownloader::doDownload(const Asset &asset)
{
    QNetworkRequest request(asset.url);
    // A redirect is not followed but comes back as an ordinary finished reply, which is why
    // downloadFinished tests for it before saving the body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    // An answer past its kind's bound is stopped as it comes, not read and then refused.
    KyReplyLimits::watchWithin(reply, maxBytes(asset.path));
    connect(reply, &QNetworkReply::sslErrors, this, &WorldAssetDownloader::sslErrors);
    m_pending.insert(reply, asset);
}

void WorldAssetDownloader::failed(const Asset &asset, const QString &reason)
{
    // Just the first failure keeps its text; endIfDone gives the others as a number.
    if (m_failures++ == 0)
        m_firstFailure = asset.url.toString() + QStringLiteral(": ") + reason;
}

void WorldAssetDownloader::refuse(const Asset &asset, const QString &reason)
{
    // Each refused file once, as many as a reader follows; the others are counted at the end.
    if (m_refusals++ < MaxRefusalLines)
        qCWarning(LOG_CAT_WORLD).nospace()
            << "Asset " << asset.path << " refused: " << qUtf8Printable(reason);
}

void WorldAssetDownloader::dropQueue(const QString &reason)
{
    // Entries before m_next have already started and finish normally. The dropped ones count
    // neither as failures nor as refusals.
    const int left = m_queue.size() - m_next;
    m_queue.clear();
    m_next = 0;
    if (left > 0)
        qCWarning(LOG_CAT_WORLD).nospace() << left << " assets not fetched: " << qUtf8Printable(reason);
}

void WorldAssetDownloader::downloadFinished(QNetworkReply *reply)
{
    const auto found = m_pending.find(reply);
    if (found == m_pending.end())
        return;
    const Asset asset = found.value();
    // Taken out of m_pending before save runs, which counts the same file in m_writing instead, so
    // it holds one slot and not two.
    m_pending.erase(found);
    reply->deleteLater();
    // Asked before reply->error(), so that a reply stopped at its bound is told by that bound and
    // not as a network error.
    if (const KyReplyLimits::Breach breach = KyReplyLimits::breachOf(reply)) {
        if (breach == KyReplyLimits::Breach_TooLarge)
            refuse(asset, QStringLiteral("larger than %1, the most a file of its kind may hold")
                              .arg(Util::sizeToString(maxBytes(asset.path))));
        else
            failed(asset, QStringLiteral("no answer in time"));
    } else if (reply->error() != QNetworkReply::NoError) {
        failed(asset, reply->errorString());
    } else if (isHttpRedirect(reply)) {
        failed(asset, QStringLiteral("Request was redirected."));
    } else {
        save(asset, reply->readAll());
    }
    startNext();
    endIfDone();
}

void WorldAssetDownloader::save(const Asset &asset, const QByteArray &body)
{
    const qint64 bytes = body.size();
    // The body itself is measured as well, whatever the watch on the reply reported.
    if (bytes > maxBytes(asset.path)) {
        refuse(asset, QStringLiteral("larger than %1, the most a file of its kind may hold")
                          .arg(Util::sizeToString(maxBytes(asset.path))));
        return;
    }
    // With 250 MiB held and 4 MiB written, a file of 2 MiB just fits and one byte more is refused.
    // m_writtenBytes is not cleared between batches, so the bound covers the downloader's whole
    // life.
    if (m_heldBytes + m_writtenBytes + bytes > MaxWorldBytes) {
        const QString reason = QStringLiteral("the world's assets would hold more than %1")
                                   .arg(Util::sizeToString(MaxWorldBytes));
        refuse(asset, reason);
        dropQueue(reason);
        return;
    }
    // Counted now: the files written meanwhile must not pass the bound together.
    m_writtenBytes += bytes;
    // Raised before the worker starts, so that the endIfDone call in downloadFinished does not end
    // the batch while this file is still being written.
    ++m_writing;
    const QString path = asset.path;
    const QString destination = asset.destination;
    // Checked and written away from the window's thread: reading a whole SVG document and
    // writing a file of megabytes would hold it.
    KyAnswerReader::read<Written>(
        this, body,
        [path, destination](const QByteArray &data) { return checkAndSave(path, destination, data); },
        [this, asset, bytes](Written written) { saved(asset, bytes, written); });
}

// Runs on a worker thread, so it is static and gets what it needs as arguments, touching no
// member. The picture is checked first, then the room on the disk, and the file is written last;
// an empty refusal in the result means it was written.
WorldAssetDownloader::Written
WorldAssetDownloader::checkAndSave(const QString &path, const QString &destination, const QByteArray &body)
{
    Written written;
    const KyPictureCheck::Format format = KyPictureCheck::formatOfName(path);
    if (format != KyPictureCheck::Format_Unknown) {
        written.refusal = KyPictureCheck::problemOf(body, format);
        if (!written.refusal.isEmpty())
            return written;
    }
    // The folder is made before its free room is read, since a path that does not exist belongs to
    // no volume.
    const QString folder = QFileInfo(destination).path();
    QDir().mkpath(folder);
    const qint64 free = freeSpace(folder);
    // With 101 MiB free, a 2 MiB body would leave 99 MiB, under the 100 MiB kept, and is refused.
    if (free >= 0 && free - body.size() < KeptFreeBytes) {
        written.refusal = QStringLiteral("no room on the disk (%1 free)").arg(Util::sizeToString(free));
        written.noRoom = true;
        return written;
    }
    written.refusal = saveToDisk(destination, body);
    return written;
}

// Changes the counters without a lock, so it must run on this object's thread and not on the
// worker's.
void WorldAssetDownloader::saved(const Asset &asset, qint64 bytes, const Written &written)
{
    --m_writing;
    if (written.refusal.isEmpty()) {
        qCDebug(LOG_CAT_WORLD) << "Download of" << asset.url << "succeeded (saved to"
                               << KyLogPath::of(asset.destination) << ")";
        m_succeeded.insert(asset.path);
    } else {
        // Gives back the bytes that save counted in advance, so a file that was not written takes
        // no share of MaxWorldBytes.
        m_writtenBytes -= bytes;
        refuse(asset, written.refusal);
        if (written.noRoom)
            dropQueue(written.refusal);
    }
    startNext();
    endIfDone();
}

void WorldAssetDownloader::endIfDone()
{
    // An answer handed to a worker has left m_pending, so m_writing must be tested too, or the end
    // would be announced before the last files are on disk.
    if (!m_pending.isEmpty() || m_writing > 0 || m_next < m_queue.size())
        return;
    // One line for the whole batch: a document naming thousands of missing files must not
    // write thousands of lines.
    if (m_failures > 0)
        qCCritical(LOG_CAT_WORLD).noquote()
            << QStringLiteral("%1 of %2 asset downloads failed; the first: %3")
                   .arg(m_failures)
                   .arg(m_batchSize)
                   .arg(m_firstFailure);
    // With 25 refusals, refuse names the first 20 and this line counts the other 5.
    if (m_refusals > MaxRefusalLines)
        qCWarning(LOG_CAT_WORLD).nospace() << m_refusals - MaxRefusalLines << " more assets refused";
    // Cleared before the signal, because a slot connected directly may call execute again and its
    // new counts must not be wiped. m_succeeded and m_writtenBytes carry over to later batches.
    m_batchSize = 0;
    m_failures = 0;
    m_firstFailure.clear();
    m_refusals = 0;
    emit allDownloadsFinished();
}

QString WorldAssetDownloader::saveToDisk(const QString &filename, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(filename).path());
    // Written aside and renamed over the old file: a failed write leaves the old asset whole.
    QSaveFile file(filename);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not open %1 for writing: %2")
            .arg(KyLogPath::of(filename), file.errorString());
    if (file.write(body) != body.size() || !Util::commitWhole(file)) {
        // The text is built before cancelWriting, which sets an error of its own and would hide
        // the real cause.
        const QString fault =
            QStringLiteral("Could not write %1: %2").arg(KyLogPath::of(filename), file.errorString());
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
