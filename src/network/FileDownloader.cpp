#include "FileDownloader.h"

#include "KyLogMask.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyOwnerOnly.h"
#include "KySha256.h"
#include "KyWriteFailure.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <limits>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr int MaxDelayMs = 60000;

// The downloaders downloading or waiting to resume, for the question before the program closes.
std::mutex &runningMutex()
{
    static std::mutex mutex;
    return mutex;
}

QSet<FileDownloader *> &running()
{
    static QSet<FileDownloader *> downloaders;
    return downloaders;
}
} // namespace

FileDownloader::FileDownloader(QNetworkAccessManager *manager, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    m_inactivityTimer.setSingleShot(true);
    m_inactivityTimer.setInterval(timeoutMs);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &FileDownloader::timeout);
    m_timeLimitTimer.setSingleShot(true);
    m_timeLimitTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_timeLimitTimer, &QTimer::timeout, this, &FileDownloader::timeLimitReached);
}

FileDownloader::~FileDownloader()
{
    {
        std::lock_guard<std::mutex> lock(runningMutex());
        running().remove(this);
    }
    if (m_waitLoop)
        m_waitLoop->quit();
    releaseReply(true);
    const bool interrupted = m_state == DownloadState_Downloading || m_state == DownloadState_Paused;
    if (m_partFile) {
        m_partFile->flush();
        m_partFile->close();
        if (!interrupted)
            QFile::remove(m_partPath);
        delete m_partFile;
        m_partFile = nullptr;
    }
    if (interrupted) {
        qCDebug(LOG_CAT_FILE_DOWNLOAD)
            << "Interrupted after" << m_received << "bytes: files kept for the next start";
        return;
    }
    removeWrittenFiles();
}

void FileDownloader::setState(DownloadState state)
{
    m_state = state;
    if (state != DownloadState_Downloading && state != DownloadState_Paused)
        m_timeLimitTimer.stop();
    const bool active =
        !m_interrupted && (state == DownloadState_Downloading || state == DownloadState_Paused);
    std::lock_guard<std::mutex> lock(runningMutex());
    if (active)
        running().insert(this);
    else
        running().remove(this);
}

bool FileDownloader::anyRunning()
{
    std::lock_guard<std::mutex> lock(runningMutex());
    return !running().isEmpty();
}

void FileDownloader::interruptAll()
{
    QList<QPointer<FileDownloader>> here;
    {
        std::lock_guard<std::mutex> lock(runningMutex());
        for (FileDownloader *downloader : qAsConst(running())) {
            // One of another thread is reached there; posted while it is known alive, the call is
            // dropped should it go first.
            if (downloader->thread() == QThread::currentThread())
                here << downloader;
            else
                QMetaObject::invokeMethod(downloader, &FileDownloader::interrupt, Qt::QueuedConnection);
        }
    }
    for (const QPointer<FileDownloader> &downloader : qAsConst(here)) {
        if (downloader)
            downloader->interrupt();
    }
}

void FileDownloader::interrupt()
{
    if (m_state != DownloadState_Downloading && m_state != DownloadState_Paused)
        return;
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Interrupted after" << m_received << "bytes: files kept";
    m_inactivityTimer.stop();
    m_timeLimitTimer.stop();
    // A wait before a retry ends on the new generation and sends nothing more.
    ++m_generation;
    releaseReply(true);
    if (m_partFile)
        m_partFile->flush();
    if (m_waitLoop) {
        m_waitLoop->quit();
        m_waitLoop = nullptr;
    }
    // Paused, as a download waiting to resume: the destructor keeps the files.
    m_interrupted = true;
    setState(DownloadState_Paused);
}

void FileDownloader::removeWrittenFiles()
{
    const QString open = m_partFile ? m_partPath : QString();
    QStringList kept;
    for (const QString &path : qAsConst(m_written)) {
        const QString part = path + QStringLiteral(".part");
        if (part == open) {
            kept << path;
            continue;
        }
        QFile::remove(path);
        QFile::remove(part);
    }
    m_written = kept;
}

void FileDownloader::removeStaleFiles(qint64 maxAgeSecs)
{
    // Nothing to make when nothing was ever downloaded; otherwise only a folder proven ours. A
    // temporary folder in its place is this run's own and holds nothing stale.
    const QString folder = folderPath();
    if (folder.isEmpty() || !QFileInfo::exists(folder) || downloadFolder() != folder)
        return;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSecs);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified().toUTC() >= limit)
            continue;
        if (QFile::remove(it.filePath()))
            qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Removed stale download" << it.fileName();
    }
}

void FileDownloader::setRetryPolicy(int maxRetries, int baseDelayMs)
{
    m_maxRetries = qMax(0, maxRetries);
    m_baseDelayMs = qMax(1, baseDelayMs);
}

qint64 FileDownloader::timeLimitMs(qint64 bytes, int baseMs, int minimumBytesPerSecond)
{
    return qint64(baseMs) + qMax<qint64>(0, bytes) * 1000 / qMax(1, minimumBytesPerSecond);
}

void FileDownloader::setTimeLimit(int baseMs, int minimumBytesPerSecond)
{
    m_timeLimitBaseMs = qMax(1, baseMs);
    m_timeLimitRate = qMax(1, minimumBytesPerSecond);
}

void FileDownloader::armTimeLimit(qint64 limitMs)
{
    const qint64 left = qMax<qint64>(0, limitMs - m_startedAt.elapsed());
    m_timeLimitTimer.start(int(qMin<qint64>(left, std::numeric_limits<int>::max())));
}

void FileDownloader::timeLimitReached()
{
    if (m_state != DownloadState_Downloading && m_state != DownloadState_Paused)
        return;
    qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Not complete after" << m_startedAt.elapsed() << "ms:" << m_received
                                      << "of" << m_total << "bytes; stopped, what arrived is kept";
    stopAll();
    fail(DownloadError_Timeout);
}

void FileDownloader::stopAll()
{
    m_inactivityTimer.stop();
    // A wait before a retry ends on the new generation and sends nothing more.
    ++m_generation;
    releaseReply(true);
    releasePartFile();
    if (m_waitLoop) {
        m_waitLoop->quit();
        m_waitLoop = nullptr;
    }
}

QString FileDownloader::folderPath()
{
    // The user's own cache folder, never a name of the shared temporary folder: there another
    // account could take the name first and block every download.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/downloads");
}

namespace {

#ifdef Q_OS_UNIX
// A folder of our own: made 0700 when missing, and refused when it is a link, not ours, or open
// to others.
bool privateFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}
#endif

// Where the downloads go when the cache folder is refused: a folder of this run only, made private
// by the system, removed when the program ends.
QString temporaryFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/di-zorurev-downloads-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

} // namespace

QString FileDownloader::downloadFolder()
{
    const QString folder = folderPath();
    bool own = false;
    if (!folder.isEmpty()) {
        const QString cache = QFileInfo(folder).path();
#ifdef Q_OS_UNIX
        // The cache folder, when it has to be made, is made private too.
        own = QDir().mkpath(QFileInfo(cache).path()) &&
              (mkdir(QFile::encodeName(cache).constData(), 0700) == 0 || errno == EEXIST) &&
              privateFolder(folder);
#else
        own = QDir().mkpath(folder);
#endif
    }
    if (own)
        return folder;
    static std::atomic<bool> told{false};
    const QString fallback = temporaryFolder();
    if (!told.exchange(true))
        qCWarning(LOG_CAT_FILE_DOWNLOAD) << "Download folder refused:" << KyLogPath::of(folder)
                                         << "; downloads go to" << KyLogPath::of(fallback);
    if (fallback.isEmpty())
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "No private folder for downloads";
    return fallback;
}

QString FileDownloader::fileNameFromDisposition(const QByteArray &value)
{
    const int at = value.indexOf("filename=");
    if (at < 0)
        return QString();
    QString name = QString::fromUtf8(value.mid(at + 9));
    const int end = name.indexOf(QLatin1Char(';'));
    if (end >= 0)
        name.truncate(end);
    name.remove(QLatin1Char('"'));
    name = name.trimmed();
    // Only a plain name: no folder part, no parent, nothing hidden, no control characters, and
    // room left in a file name for what the download adds.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")) ||
        QFile::encodeName(name).size() > MaxPlainNameBytes)
        return QString();
    for (const QChar c : qAsConst(name)) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    return name;
}

bool FileDownloader::rangeOf(const QByteArray &value, qint64 *first, qint64 *last)
{
    const QByteArray span = QByteArray(value).replace("bytes ", "").split('/').first();
    const QList<QByteArray> bounds = span.split('-');
    bool firstOk = false;
    bool lastOk = false;
    *first = bounds.size() == 2 ? bounds.at(0).toLongLong(&firstOk) : 0;
    *last = bounds.size() == 2 ? bounds.at(1).toLongLong(&lastOk) : 0;
    return firstOk && lastOk && *first >= 0 && *last >= *first;
}

QString FileDownloader::storedFileName(const QString &plainName, qint64 first, qint64 last)
{
    // Made of the numbers read, never of the header's text.
    if (first < 0)
        return plainName;
    return plainName + QStringLiteral("_%1-%2").arg(first).arg(last);
}

void FileDownloader::logHeaders(const QList<QNetworkReply::RawHeaderPair> &headers) const
{
    qCDebug(LOG_CAT_FILE_DOWNLOAD).noquote() << "Headers:" << KyLogMask::headers(headers);
}

void FileDownloader::startDownload(const QUrl &url, const QString &hash, int minRange, int maxRange,
                                   qint64 expectedSize)
{
    qCDebug(LOG_CAT_FILE_DOWNLOAD).noquote()
        << KyLogMask::url(url) << hash << minRange << maxRange << expectedSize;
    if (!m_interrupted && (m_state == DownloadState_Downloading || m_state == DownloadState_Paused)) {
        qCWarning(LOG_CAT_FILE_DOWNLOAD) << "Already downloading";
        return;
    }
    m_interrupted = false;
    ++m_generation;
    releasePartFile();
    m_request = QNetworkRequest(url);
    m_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::NoLessSafeRedirectPolicy);
    m_minRange = minRange;
    m_maxRange = maxRange;
    m_expectedSize = expectedSize;
    m_hash = hash;
    m_acceptRanges = false;
    m_total = 0;
    m_received = 0;
    m_startOffset = 0;
    m_lastChunk = 0;
    m_retries = 0;
    m_resumedBytes = 0;
    m_writeProblem.clear();
    // Until the probe tells the size, the limit is the part of it every download has.
    m_startedAt.start();
    armTimeLimit(m_timeLimitBaseMs);
    if (minRange != -1 && maxRange != -1)
        m_request.setRawHeader("Range",
                               "bytes=" + QByteArray::number(minRange) + '-' + QByteArray::number(maxRange));
    sendHead();
}

void FileDownloader::sendHead()
{
    m_reply = m_manager->head(m_request);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownloader::finishedHead);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &FileDownloader::handleHeadError);
    m_inactivityTimer.start();
    setState(DownloadState_Downloading);
    emit progress(-1, -1);
}

void FileDownloader::fail(DownloadError result)
{
    setState(DownloadState_Failed);
    emit downloadFinished(result);
}

void FileDownloader::failWriting(const QString &folder)
{
    // The result stays a failed download; its cause is told apart so that the user is not sent
    // after the network for a full disk.
    m_writeProblem = KyWriteFailure::probe(folder);
    if (m_writeProblem.isEmpty())
        m_writeProblem = KyWriteFailure::describe(0, folder);
    qCCritical(LOG_CAT_FILE_DOWNLOAD) << m_writeProblem;
    fail(DownloadError_Network);
}

void FileDownloader::releaseReply(bool abortIt)
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (abortIt && reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}

void FileDownloader::releasePartFile()
{
    if (!m_partFile)
        return;
    m_partFile->flush();
    m_partFile->close();
    m_partFile->deleteLater();
    m_partFile = nullptr;
    m_data = QByteArray();
}

void FileDownloader::truncateTo(qint64 size)
{
    m_partFile->flush();
    m_partFile->resize(size);
    m_partFile->seek(size);
    m_data.truncate(int(size));
    m_hasher.reset();
    m_hasher.addData(m_data);
}

void FileDownloader::finishedHead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(LOG_CAT_FILE_DOWNLOAD) << "An error occured during head request :" << reply->errorString();
        return;
    }
    m_inactivityTimer.stop();
    m_acceptRanges = false;
    logHeaders(reply->rawHeaderPairs());
    m_reply = nullptr;
    reply->deleteLater();

    if (reply->hasRawHeader("Accept-Ranges")) {
        const QByteArray value = reply->rawHeader("Accept-Ranges");
        m_acceptRanges = value.compare("bytes", Qt::CaseInsensitive) == 0;
        qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Accept-Ranges = " + value << m_acceptRanges;
    }

    if (!reply->hasRawHeader("Content-Disposition")) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Missing Content-Disposition header";
        fail(DownloadError_Network);
        return;
    }
    QString fileName = fileNameFromDisposition(reply->rawHeader("Content-Disposition"));
    if (fileName.isEmpty()) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD)
            << "Content-Disposition without a plain file name:" << reply->rawHeader("Content-Disposition");
        fail(DownloadError_Network);
        return;
    }

    qint64 first = 0;
    qint64 last = -1;
    if (m_acceptRanges && reply->hasRawHeader("Content-Range")) {
        const QByteArray header = reply->rawHeader("Content-Range");
        if (!rangeOf(header, &first, &last)) {
            qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Content-Range header format invalid:" << header;
            fail(DownloadError_Network);
            return;
        }
        fileName = storedFileName(fileName, first, last);
        m_total = last - first + 1;
    } else {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid()) {
            qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Missing Content-Length header";
            fail(DownloadError_Network);
            return;
        }
        if (length.toLongLong() <= 0) {
            qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Content length invalid :" << length.toLongLong();
            fail(DownloadError_Network);
            return;
        }
        m_total = length.toLongLong();
        last = m_total - 1;
    }

    // The bytes to come must be those asked for: a probe announcing another span (a part
    // announced as 2 GB, shifted, shorter, or the whole file) offers other data, and the time
    // and memory a download is given must never rest on its word alone.
    qint64 wantedFirst = 0;
    qint64 wantedLast = -1;
    if (m_minRange != -1 && m_maxRange != -1) {
        wantedFirst = m_minRange;
        wantedLast = m_maxRange;
    } else if (m_expectedSize >= 0) {
        wantedLast = m_expectedSize - 1;
    }
    if (wantedLast >= 0 && (first != wantedFirst || last != wantedLast)) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD).nospace()
            << "The server announces bytes " << first << "-" << last << " where " << wantedFirst << "-"
            << wantedLast << " were asked for";
        fail(DownloadError_HashMismatch);
        return;
    }

    // The data is handed over in one buffer, which cannot reach 2 GiB.
    if (m_total >= qint64(std::numeric_limits<int>::max())) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Download too large:" << m_total;
        fail(DownloadError_Network);
        return;
    }
    const QString folder = downloadFolder();
    if (folder.isEmpty()) {
        failWriting(folderPath());
        return;
    }
    // Once a run, at its first download rather than at start-up: what earlier runs left behind.
    static std::once_flag swept;
    std::call_once(swept, [] { removeStaleFiles(StaleAgeSecs); });
    const QString finalPath = folder + QLatin1Char('/') + fileName;

    m_request.setRawHeader("Connection", "Keep-Alive");
    m_request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    if (!m_written.contains(finalPath))
        m_written << finalPath;
    m_partPath = finalPath + QLatin1String(PartSuffix);
    takeUpKeptFiles(finalPath);
}

struct FileDownloader::KeptFiles
{
    KeptFiles() = default;
    KeptFiles(const KeptFiles &) = delete;
    KeptFiles &operator=(const KeptFiles &) = delete;
    ~KeptFiles()
    {
        if (partFd >= 0)
            ::close(partFd);
    }

    // The finished file, when it holds the download.
    bool finishedTaken = false;
    QByteArray finished;
    // The part file, opened for the download, with the bytes it kept and their hash.
    int partFd = -1;
    int partError = 0;
    QByteArray partData;
    KySha256 partHash;
    // Entries found under the download's names and not taken up, with why.
    QStringList refused;
};

namespace {

// Reads up to `size` bytes from the start of the file; fewer when it holds fewer.
QByteArray readFromStart(int fd, qint64 size, qint64 reserve)
{
    QByteArray data;
    data.reserve(int(qMax(size, reserve)));
    data.resize(int(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, data.data() + done, size_t(size - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    data.resize(int(done));
    return data;
}

// Removes an entry of the private folder that cannot be taken up; a link goes, never what it
// leads to.
void removeEntry(const QByteArray &name)
{
    struct stat info;
    if (::lstat(name.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(name.constData());
}

} // namespace

std::shared_ptr<FileDownloader::KeptFiles> FileDownloader::readKeptFiles(const QString &finalPath,
                                                                         const QString &partPath,
                                                                         const QString &hash, qint64 total,
                                                                         bool resumable)
{
    auto kept = std::make_shared<KeptFiles>();
    const QByteArray finalName = QFile::encodeName(finalPath);
    const QByteArray partName = QFile::encodeName(partPath);
    struct stat info;

    // A finished file is taken up by its digest, and only when it is a regular file of this user
    // of the download's very size.
    if (!hash.isEmpty() && ::lstat(finalName.constData(), &info) == 0) {
        QString why;
        const int fd = KyOwnerOnly::openRegular(finalPath, O_RDONLY, total, &why);
        if (fd >= 0) {
            struct stat opened;
            if (::fstat(fd, &opened) == 0 && opened.st_size == total) {
                QByteArray content = readFromStart(fd, total, 0);
                if (content.size() == total && KySha256::hex(content) == hash) {
                    ::close(fd);
                    kept->finishedTaken = true;
                    kept->finished = std::move(content);
                    return kept;
                }
            }
            ::close(fd);
        } else {
            kept->refused << QStringLiteral("%1 not taken up: %2").arg(QFileInfo(finalPath).fileName(), why);
        }
        removeEntry(finalName);
    }

    // The part file: a download that cannot resume starts it anew.
    if (!resumable)
        removeEntry(partName);
    QString why;
    int fd = KyOwnerOnly::openRegular(partPath, O_RDWR | O_CREAT, -1, &why);
    if (fd < 0) {
        if (::lstat(partName.constData(), &info) == 0)
            kept->refused << QStringLiteral("%1 not taken up: %2").arg(QFileInfo(partPath).fileName(), why);
        removeEntry(partName);
        fd = ::open(partName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            kept->partError = errno;
            return kept;
        }
    }
    kept->partFd = fd;
    // A part file longer than the download comes from another transfer: it starts again.
    qint64 keep = 0;
    if (resumable && ::fstat(fd, &info) == 0 && info.st_size <= total)
        keep = info.st_size;
    // The announced size is the server's word only: memory grows with what really arrives.
    kept->partData = readFromStart(fd, keep, qMin<qint64>(total, InitialReserve));
    keep = kept->partData.size();
    if (::ftruncate(fd, off_t(keep)) != 0 || ::lseek(fd, off_t(keep), SEEK_SET) != off_t(keep)) {
        kept->partError = errno;
        return kept;
    }
    kept->partHash.addData(kept->partData);
    return kept;
}

void FileDownloader::takeUpKeptFiles(const QString &finalPath)
{
    // Read and hashed on a thread of their own: such files may be as large as a download, and
    // the thread asking is the window's.
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<std::shared_ptr<KeptFiles>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const std::shared_ptr<KeptFiles> kept = watcher->result();
        // Aborted, interrupted or started anew meanwhile: what was read goes with the result.
        if (generation != m_generation || m_state != DownloadState_Downloading || !kept)
            return;
        adoptKeptFiles(*kept);
    });
    watcher->setFuture(QtConcurrent::run(&FileDownloader::readKeptFiles, finalPath, m_partPath, m_hash,
                                         m_total, m_acceptRanges));
}

void FileDownloader::adoptKeptFiles(KeptFiles &kept)
{
    for (const QString &refused : qAsConst(kept.refused))
        qCWarning(LOG_CAT_FILE_DOWNLOAD).noquote() << refused;
    if (kept.finishedTaken) {
        // Taken up (a retry's, or what a run cut by the end of the program kept): it goes with
        // this downloader's files once handed on.
        setState(DownloadState_Completed);
        emit downloadFinished(DownloadError_NoError, kept.finished);
        return;
    }
    const QString folder = QFileInfo(m_partPath).absolutePath();
    if (kept.partFd < 0) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Can't open file in write mode" << KyLogPath::of(m_partPath)
                                          << qt_error_string(kept.partError);
        failWriting(folder);
        return;
    }
    m_partFile = new QFile(this);
    if (!m_partFile->open(kept.partFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Can't open file in write mode" << KyLogPath::of(m_partPath);
        delete m_partFile;
        m_partFile = nullptr;
        failWriting(folder);
        return;
    }
    kept.partFd = -1;
    m_data = std::move(kept.partData);
    m_hasher = std::move(kept.partHash);
    m_startOffset = m_data.size();
    m_resumedBytes = m_startOffset;
    // m_total is the size asked for, when one was: the probe announcing another was refused.
    armTimeLimit(timeLimitMs(m_total - m_startOffset, m_timeLimitBaseMs, m_timeLimitRate));
    downloadFile();
}

void FileDownloader::downloadFile()
{
    if (m_acceptRanges) {
        const qint64 base = m_minRange != -1 ? m_minRange : 0;
        QByteArray range = "bytes=" + QByteArray::number(m_startOffset + base) + '-';
        if (m_total > 0)
            range += QByteArray::number(base + m_total - 1);
        m_request.setRawHeader("Range", range);
    }
    m_received = m_startOffset;
    m_lastChunk = 0;
    QList<QPair<QByteArray, QByteArray>> sent;
    for (const QByteArray &name : m_request.rawHeaderList())
        sent.append({name, m_request.rawHeader(name)});
    qCDebug(LOG_CAT_FILE_DOWNLOAD).noquote() << KyLogMask::url(m_request.url()) << KyLogMask::headers(sent);

    // Nothing left to fetch (a complete part file from an earlier attempt).
    if (m_acceptRanges && m_total > 0 && m_startOffset >= m_total) {
        setState(DownloadState_Downloading);
        finished();
        return;
    }
    m_reply = m_manager->get(m_request);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownloader::finished);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownloader::readAvailableBytes);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &FileDownloader::handleError);
    m_inactivityTimer.start();
    setState(DownloadState_Downloading);
}

void FileDownloader::readAvailableBytes()
{
    if (!m_reply || !m_partFile)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        qCWarning(LOG_CAT_FILE_DOWNLOAD) << "An error occured during get request :" << m_reply->errorString();
        return;
    }
    m_inactivityTimer.stop();
    if (m_received == m_startOffset && m_startOffset > 0 &&
        m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
        // The server sent the whole file instead of the rest: start the part file again, or,
        // for a range of a file, give up rather than keep the wrong bytes.
        if (m_minRange != -1) {
            qCCritical(LOG_CAT_FILE_DOWNLOAD) << "The server ignored the requested range";
            releaseReply(true);
            releasePartFile();
            fail(DownloadError_Network);
            return;
        }
        qCWarning(LOG_CAT_FILE_DOWNLOAD) << "The server ignored the requested range: starting again";
        truncateTo(0);
        m_startOffset = 0;
        m_resumedBytes = 0;
        m_received = 0;
    }
    // One byte more than the rest of the announced size is enough to know the body runs past it;
    // the block goes straight onto the end of the data, never more than what is there.
    const qint64 wanted = qMin(m_reply->bytesAvailable(), m_total - m_received + 1);
    const int at = m_data.size();
    m_data.resize(at + int(qMax<qint64>(0, wanted)));
    const qint64 read = wanted > 0 ? m_reply->read(m_data.data() + at, wanted) : 0;
    m_data.resize(at + int(qMax<qint64>(0, read)));
    const qint64 blockSize = m_data.size() - at;
    if (m_received + blockSize > m_total) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "The body runs past the announced size of" << m_total << "bytes";
        releaseReply(true);
        releasePartFile();
        QFile::remove(m_partPath);
        fail(DownloadError_Network);
        return;
    }
    // Written and hashed here, as it arrives: a part is small enough that handing blocks to other
    // threads costs more in waiting than the work itself.
    const char *block = m_data.constData() + at;
    if (m_partFile->write(block, blockSize) != blockSize) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD)
            << "Can't write to" << KyLogPath::of(m_partPath) << m_partFile->errorString();
        const QString folder = QFileInfo(m_partPath).absolutePath();
        releaseReply(true);
        releasePartFile();
        failWriting(folder);
        return;
    }
    m_hasher.addData(block, blockSize);
    m_lastChunk = blockSize;
    m_received += m_lastChunk;
    if (m_lastChunk > 0)
        m_retries = 0;
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Download Progress: Received=" << m_lastChunk
                                   << "| Total Received=" << m_received << "| Total=" << m_total;
    emit progress(m_received, m_total);
    m_inactivityTimer.start();
}

void FileDownloader::finished()
{
    QNetworkReply *reply = m_reply;
    if (reply) {
        qCDebug(LOG_CAT_FILE_DOWNLOAD)
            << "Result :" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        qCDebug(LOG_CAT_FILE_DOWNLOAD)
            << "Reason :" << reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        logHeaders(reply->rawHeaderPairs());
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(LOG_CAT_FILE_DOWNLOAD)
                << "An error occured during get request :" << reply->errorString();
            return;
        }
        // Bytes still buffered when the reply ends are part of the file.
        if (reply->bytesAvailable() > 0)
            readAvailableBytes();
        if (m_state != DownloadState_Downloading)
            return;
        // A connection closed early can end a reply without an error: that is a cut, not the end.
        if (m_total > 0 && m_received < m_total) {
            qCWarning(LOG_CAT_FILE_DOWNLOAD)
                << "Transfer ended after" << m_received << "of" << m_total << "bytes";
            m_inactivityTimer.stop();
            transferFailed(reply, QNetworkReply::RemoteHostClosedError, tr("Connection closed"));
            return;
        }
        releaseReply(false);
    }
    m_inactivityTimer.stop();
    if (!m_partFile) {
        fail(DownloadError_Network);
        return;
    }
    if (m_resumedBytes > 0 && !m_hash.isEmpty() && m_hasher.hexResult() != m_hash) {
        // The bytes an earlier download left are not this file's (another transfer's, or damaged
        // on disk): rather than fail for good on them, the file is fetched once more from its
        // start; what comes then is checked as any download is.
        qCWarning(LOG_CAT_FILE_DOWNLOAD)
            << "The" << m_resumedBytes << "bytes kept from an earlier download do not match: fetched again";
        m_resumedBytes = 0;
        m_retries = 0;
        truncateTo(0);
        m_startOffset = 0;
        downloadFile();
        return;
    }
    const bool flushed = m_partFile->flush();
    const qint64 written = m_partFile->size();
    m_partFile->close();

    const QString finalPath = m_partPath.left(m_partPath.size() - int(sizeof(PartSuffix) - 1));
    // The finished file must be in place and whole, or the download has not succeeded. It takes
    // the place of whatever stands under its name, never writing through it.
    const bool stored =
        flushed && written == m_data.size() &&
        ::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(finalPath).constData()) == 0;
    const QByteArray content = m_data;
    const QString digest = m_hasher.hexResult();
    m_partFile->deleteLater();
    m_partFile = nullptr;
    m_data = QByteArray();

    if (!stored) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Can't store the finished file" << KyLogPath::of(finalPath);
        failWriting(QFileInfo(finalPath).absolutePath());
        return;
    }
    if (m_total > 0 && content.size() != m_total) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Received" << content.size() << "bytes instead of" << m_total;
        fail(DownloadError_Network);
        return;
    }
    if (!m_hash.isEmpty() && digest != m_hash) {
        fail(DownloadError_HashMismatch);
        return;
    }
    setState(DownloadState_Completed);
    emit downloadFinished(DownloadError_NoError, content);
}

int FileDownloader::retryDelay(QNetworkReply *reply) const
{
    // Doubling from the base, never below the server's Retry-After, never below the base.
    qint64 delay = qint64(m_baseDelayMs) << qMin(m_retries > 0 ? m_retries - 1 : 0, 16);
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 429 &&
        reply->hasRawHeader("X-RateLimit-Limit") && reply->hasRawHeader("X-RateLimit-Remaining") &&
        reply->hasRawHeader("Retry-After")) {
        bool ok = false;
        const qint64 seconds = reply->rawHeader("Retry-After").trimmed().toLongLong(&ok);
        if (ok && seconds > 0)
            delay = qMax(delay, seconds * 1000);
    }
    return int(qBound<qint64>(m_baseDelayMs, delay, qMax(MaxDelayMs, m_baseDelayMs)));
}

bool FileDownloader::countRetry()
{
    ++m_retries;
    if (m_retries > m_maxRetries) {
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Giving up after" << m_maxRetries << "retries";
        return false;
    }
    return true;
}

bool FileDownloader::waitBeforeRetry(int delayMs)
{
    const quint64 generation = m_generation;
    QPointer<FileDownloader> self(this);
    QEventLoop loop;
    m_waitLoop = &loop;
    QTimer::singleShot(delayMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    if (!self)
        return false;
    if (m_waitLoop == &loop)
        m_waitLoop = nullptr;
    return generation == m_generation && m_state == DownloadState_Paused;
}

void FileDownloader::handleHeadError(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << reply->errorString() << code;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_inactivityTimer.stop();
    const bool retry = status != 404 && countRetry();
    const int delay = retryDelay(reply);
    releaseReply(false);
    emit error(reply->errorString(), code);
    if (!retry) {
        fail(DownloadError_Network);
        return;
    }
    setState(DownloadState_Paused);
    if (!waitBeforeRetry(delay)) {
        qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Download aborted during head error";
        return;
    }
    sendHead();
}

void FileDownloader::handleError(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != m_reply)
        return;
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << reply->errorString() << code;
    m_inactivityTimer.stop();
    // Bytes that arrived before the error are kept; only the last block is taken as damaged.
    if (reply->bytesAvailable() > 0)
        readAvailableBytes();
    if (m_state != DownloadState_Downloading)
        return;
    transferFailed(reply, code, reply->errorString());
}

void FileDownloader::transferFailed(QNetworkReply *reply, QNetworkReply::NetworkError code,
                                    const QString &text)
{
    const bool retry = m_acceptRanges && countRetry();
    const int delay = retryDelay(reply);
    if (!retry) {
        releaseReply(false);
        releasePartFile();
        emit error(text, code);
        fail(DownloadError_Network);
        return;
    }
    pause();
    emit error(text, code);
    if (m_partFile) {
        qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Erasing" << m_lastChunk << "corrupted bytes from file";
        m_startOffset = qMax<qint64>(0, m_startOffset - m_lastChunk);
        truncateTo(m_startOffset);
        m_lastChunk = 0;
    }
    if (!waitBeforeRetry(delay)) {
        qCDebug(LOG_CAT_FILE_DOWNLOAD) << "Download aborted during error";
        return;
    }
    downloadFile();
}

void FileDownloader::pause()
{
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << m_received;
    if (!m_reply) {
        qCWarning(LOG_CAT_FILE_DOWNLOAD) << "Can't pause a not running download";
        return;
    }
    m_inactivityTimer.stop();
    releaseReply(true);
    if (m_partFile)
        m_partFile->flush();
    m_startOffset = m_received;
    setState(DownloadState_Paused);
}

void FileDownloader::timeout()
{
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << m_received;
    if (m_acceptRanges && m_reply && m_partFile && countRetry()) {
        pause();
        downloadFile();
        return;
    }
    releaseReply(true);
    releasePartFile();
    fail(DownloadError_Timeout);
}

void FileDownloader::abort()
{
    qCDebug(LOG_CAT_FILE_DOWNLOAD) << m_received;
    stopAll();
    fail(DownloadError_Aborted);
}
