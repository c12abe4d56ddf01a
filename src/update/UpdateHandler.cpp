#include "UpdateHandler.h"

#include "AbstractUpdateDialog.h"
#include "KyCheckFailureNotice.h"
#include "KyLogging.h"
#include "KyServerConfig.h"
#include "KySha256.h"

#include <QMetaType>

namespace {
constexpr int kInactivityTimeoutMs = 5000;
// The largest announced size a file's buffer is set aside for at once. Setting aside takes only
// address space, and its pages are brought in just ahead of what has arrived, so a size the
// server overstates costs no memory; beyond this the file grows as its parts come.
constexpr int kMostReserved = 1024 * 1024 * 1024;

bool plainOrPatch(const QString &suffix)
{
    return suffix.isEmpty() || suffix == QLatin1String("patch");
}
} // namespace

UpdateHandler::UpdateHandler(VersionChecker::Project project, const QString &projectName,
                             AbstractUpdateDialog *dialog, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_projectName(projectName)
    , m_dialog(dialog)
    , m_checker(new VersionChecker(project, projectName, this))
{
    if (m_dialog) {
        m_dialog->init();
        connect(m_dialog, &AbstractUpdateDialog::checkingCanceled, m_checker, &VersionChecker::abort);
        connect(m_dialog, &AbstractUpdateDialog::updateConfirmed, this, &UpdateHandler::downloadUpdate);
        connect(m_dialog, &AbstractUpdateDialog::downloadCanceled, this, &UpdateHandler::cancelDownload);
        connect(m_dialog, &AbstractUpdateDialog::retryAsked, this, &UpdateHandler::retry);
        connect(this, &UpdateHandler::startChecking, m_dialog, &AbstractUpdateDialog::setChecking);
        connect(this, &UpdateHandler::updatesAvailableAutoLaunch, m_dialog,
                &AbstractUpdateDialog::autoConfirmUpdate);
        connect(this, &UpdateHandler::updatesAvailable, m_dialog,
                &AbstractUpdateDialog::setAskingConfirmation);
        connect(this, &UpdateHandler::noUpdateAvailable, m_dialog,
                &AbstractUpdateDialog::setNoUpdateAvailable);
        connect(this, &UpdateHandler::updateProgress, m_dialog, &AbstractUpdateDialog::updateProgress);
        connect(this, &UpdateHandler::errorMessage, m_dialog, &AbstractUpdateDialog::setError);
        connect(this, &UpdateHandler::downloadFinished, m_dialog, &AbstractUpdateDialog::launchUpdate);
        connect(this, &UpdateHandler::updateFailed, m_dialog, &AbstractUpdateDialog::setUpdateFailed);
        connect(this, &UpdateHandler::checkCanceled, m_dialog, &AbstractUpdateDialog::setCheckCanceled);
    }

    qRegisterMetaType<Version>("Version");
    qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
    connect(m_checker, &VersionChecker::finished, this, &UpdateHandler::askUpdate);
    connect(m_checker, &VersionChecker::failed, this, &UpdateHandler::handleCheckFailed);

    m_downloader = new FileDownloader(VersionChecker::managerInstance(), kInactivityTimeoutMs, this);
    qRegisterMetaType<FileDownloader::DownloadError>("FileDownloader::DownloadError");
    connect(m_downloader, &FileDownloader::error, this, &UpdateHandler::errorMessage);
    connect(m_downloader, &FileDownloader::progress, this, &UpdateHandler::handleUpdateProgress);
    connect(m_downloader, &FileDownloader::downloadFinished, this, &UpdateHandler::handleDownloadFinished);
    connect(this, &UpdateHandler::startDownload, m_downloader, &FileDownloader::startDownload);
    connect(this, &UpdateHandler::abortDownload, m_downloader, &FileDownloader::abort);
}

UpdateHandler::~UpdateHandler()
{
    m_prefault.stop();
}

bool UpdateHandler::patchChange(const Version &local, const Version &next)
{
    return next.major == local.major && next.minor == local.minor && next.patch != local.patch &&
           plainOrPatch(next.suffix) && plainOrPatch(local.suffix);
}

QUrl UpdateHandler::filePartUrl(int fileId)
{
    return KyServerConfig::apiUrl(QStringLiteral("file/filepart/%1").arg(fileId));
}

QList<VersionChecker::FileType> UpdateHandler::fileTypesOf(VersionChecker::Project project)
{
    switch (int(project)) {
    case VersionChecker::Project_KyRareziv:
        return {VersionChecker::SoftwareUpdater};
    case VersionChecker::Project_KySound:
        return {VersionChecker::KysoundFile};
    case VersionChecker::Project_KyGame:
        return {VersionChecker::KygameFile, VersionChecker::KygameSoundFile, VersionChecker::KygameMusicFile};
    case VersionChecker::Project_KyZidur:
    case VersionChecker::Project_KyZidurS:
    case VersionChecker::Project_KyZidurS + 2: // the L's firmware, 2 x type - 1
        return {VersionChecker::Dsp, VersionChecker::Firmware, VersionChecker::FlashExternalDsp,
                VersionChecker::Keyboard};
    case VersionChecker::Project_KyZidurSoundbank:
    case VersionChecker::Project_KyZidurSSoundbank:
    case VersionChecker::Project_KyZidurSSoundbank + 2: // the L's soundbank, 2 x type
        return {VersionChecker::Soundbank, VersionChecker::LeftInstrumentMapping,
                VersionChecker::RightInstrumentMapping};
    default:
        return {};
    }
}

void UpdateHandler::checkUpdate(Version localVersion, VersionChecker::AuthorizationLevel auth,
                                VersionChecker::Project compatProject, Version compatVersion,
                                QString serialNumber, bool autoLaunch, bool forceUpdate,
                                QList<VersionChecker::FileType> restrictTypes, bool ignoreMilestones)
{
    qCDebug(LOG_CAT_UPDATE) << m_projectName << localVersion << auth << compatProject << compatVersion;
    emit startChecking();
    m_versionLog.clear();
    m_warningMessages.clear();
    m_files.clear();
    m_autoLaunch = autoLaunch;
    m_forceUpdate = forceUpdate;
    m_restrictTypes = restrictTypes;
    m_localVersion = localVersion;
    m_checker->setAuthorizationLevel(auth);
    m_checker->setLocalVersion(localVersion);
    if (!serialNumber.isEmpty())
        m_checker->setSerialNumber(serialNumber);
    m_checker->launch(compatProject, compatVersion, ignoreMilestones);
}

void UpdateHandler::askUpdate(bool newVersionAvailable, Version parVersion,
                              QList<VersionChecker::UpdateFile> parFiles, QString versionsLog,
                              QStringList warningMessages)
{
    qCDebug(LOG_CAT_UPDATE) << (newVersionAvailable ? "true" : "false") << parVersion.major
                            << parVersion.minor << parVersion.patch;
    KyCheckFailureNotice::reached();
    // A release may list files of other kinds (the application's installer beside a firmware,
    // say): only what this run installs is fetched.
    const QList<VersionChecker::FileType> wanted =
        m_restrictTypes.isEmpty() ? fileTypesOf(m_project) : m_restrictTypes;
    for (const VersionChecker::UpdateFile &file : qAsConst(parFiles)) {
        if (wanted.contains(file.type))
            m_files.append(file);
        else
            qCDebug(LOG_CAT_UPDATE) << "Not downloaded, not used here:" << file.id << file.type;
    }
    m_newVersion = parVersion;
    m_versionLog = versionsLog;
    m_warningMessages = warningMessages;

    if ((m_autoLaunch && newVersionAvailable) || m_forceUpdate) {
        emit updatesAvailableAutoLaunch();
        downloadUpdate();
    } else if (newVersionAvailable) {
        emit updatesAvailable(m_versionLog, patchChange(m_localVersion, m_newVersion), m_warningMessages);
    } else {
        emit noUpdateAvailable(m_versionLog);
    }
}

void UpdateHandler::downloadUpdate()
{
    m_currentFile = -1;
    m_currentPart = -1;
    m_downloaded = 0;
    m_totalSize = 0;
    for (const VersionChecker::UpdateFile &file : qAsConst(m_files))
        m_totalSize += file.size;
    nextFile();
}

void UpdateHandler::retry()
{
    m_currentFile = -1;
    m_currentPart = -1;
    m_downloaded = 0;
    nextFile();
}

void UpdateHandler::nextFile()
{
    ++m_currentFile;
    qCDebug(LOG_CAT_UPDATE) << "file index" << m_currentFile;
    if (m_currentFile < m_files.size()) {
        qCDebug(LOG_CAT_UPDATE) << "Downloading file" << m_files.at(m_currentFile).id;
        nextPart();
        return;
    }
    m_currentFile = -1;
    // Every file is in memory now: the downloaded parts on disk would only pile up.
    m_downloader->removeWrittenFiles();
    emit downloadFinished(m_files, m_newVersion);
}

void UpdateHandler::nextPart()
{
    ++m_currentPart;
    VersionChecker::UpdateFile &file = m_files[m_currentFile];
    if (m_currentPart == 0)
        beginFile(file);
    if (file.parts.isEmpty()) {
        if (m_currentPart > 0) {
            m_currentPart = -1;
            if (!receivedAsAnnounced(file))
                return;
            file.data = m_fileData;
            m_fileData = QByteArray();
            qCDebug(LOG_CAT_UPDATE) << "File" << file.id << "is downloaded";
            nextFile();
            return;
        }
        // Fetched whole, it is the size the release gives it.
        request(file.hash, -1, -1, file.size);
        return;
    }
    if (m_currentPart >= file.parts.size()) {
        m_currentPart = -1;
        qCDebug(LOG_CAT_UPDATE) << "All parts downloaded for file" << file.id;
        m_prefault.stop();
        if (!receivedAsAnnounced(file))
            return;
        // A file the server gives no hash for cannot be trusted any more than a corrupted one.
        if (file.hash.isEmpty() || m_fileHash.hexResult() != file.hash) {
            qCCritical(LOG_CAT_UPDATE) << "Corruption when putting all parts together";
            fail(FileDownloader::DownloadError_HashMismatch);
            return;
        }
        file.data = m_fileData;
        m_fileData = QByteArray();
        qCDebug(LOG_CAT_UPDATE) << "File" << file.id << "is downloaded";
        nextFile();
        return;
    }
    const VersionChecker::UpdateFilePart &part = file.parts.at(m_currentPart);
    qCDebug(LOG_CAT_UPDATE) << "Downloading part" << m_currentPart << "of file" << file.id;
    request(part.hash, part.minRange, part.maxRange);
}

void UpdateHandler::beginFile(VersionChecker::UpdateFile &file)
{
    // The file is rebuilt from what arrives, never from what the server announced.
    releaseFileData();
    file.data = QByteArray();
    m_fileHash.reset();
    // A file in parts is copied into one buffer part after part. Set aside for the announced size,
    // that buffer never moves, so a thread of its own can bring its pages in while the network
    // delivers, instead of the copies paying for each fresh page; the size check on every part
    // keeps it within what was set aside. A file in one piece is taken as it comes, uncopied.
    if (file.parts.size() > 1 && file.size > 0 && file.size <= kMostReserved) {
        m_fileData.reserve(file.size);
        m_prefault.start(m_fileData.data(), qint64(file.size) + 1);
    }
}

void UpdateHandler::releaseFileData()
{
    m_prefault.stop();
    m_fileData = QByteArray();
}

bool UpdateHandler::receivedAsAnnounced(const VersionChecker::UpdateFile &file)
{
    if (m_fileData.size() == file.size)
        return true;
    qCCritical(LOG_CAT_UPDATE) << "File" << file.id << "holds" << m_fileData.size()
                               << "bytes where the server announced" << file.size;
    fail(FileDownloader::DownloadError_HashMismatch);
    return false;
}

void UpdateHandler::request(const QString &hash, int minRange, int maxRange, qint64 expectedSize)
{
    // The downloader takes an empty hash as "do not verify": such a request is refused here.
    if (hash.isEmpty()) {
        qCCritical(LOG_CAT_UPDATE) << "No hash given for file" << m_files.at(m_currentFile).id << "part"
                                   << m_currentPart;
        fail(FileDownloader::DownloadError_HashMismatch);
        return;
    }
    emit startDownload(filePartUrl(m_files.at(m_currentFile).id), hash, minRange, maxRange, expectedSize);
}

void UpdateHandler::handleDownloadFinished(FileDownloader::DownloadError result, QByteArray fileData)
{
    qCDebug(LOG_CAT_UPDATE) << "request result" << int(result);
    if (result != FileDownloader::DownloadError_NoError) {
        fail(result);
        return;
    }
    if (m_currentFile < 0 || m_currentFile >= m_files.size()) {
        qCWarning(LOG_CAT_UPDATE) << "A download ended outside any run";
        return;
    }
    VersionChecker::UpdateFile &file = m_files[m_currentFile];
    // More than announced is refused at once: the file's memory never outgrows its description.
    if (qint64(m_fileData.size()) + fileData.size() > qint64(file.size)) {
        qCCritical(LOG_CAT_UPDATE) << "File" << file.id << "runs past the" << file.size
                                   << "bytes the server announced";
        fail(FileDownloader::DownloadError_HashMismatch);
        return;
    }
    m_downloaded += fileData.size();
    // The next part is asked for first, on the connection this one has just freed: the file
    // takes this part and its hash while that request is on its way. The last part goes in
    // before the file is checked. Each part goes straight into its file and is not kept on its own.
    if (!file.parts.isEmpty() && m_currentPart + 1 < file.parts.size()) {
        nextPart();
        appendToFile(fileData);
        m_fileHash.addData(fileData);
        return;
    }
    appendToFile(fileData);
    if (!file.parts.isEmpty())
        m_fileHash.addData(fileData);
    nextPart();
}

void UpdateHandler::appendToFile(const QByteArray &part)
{
    // The part's bytes and the zero the array keeps after them.
    m_prefault.aboutToWrite(qint64(m_fileData.size()) + part.size() + 1);
    const char *before = m_fileData.constData();
    m_fileData.append(part);
    // The page thread works on this buffer: it must never move under it.
    Q_ASSERT(!m_prefault.isRunning() || m_fileData.constData() == before);
    Q_UNUSED(before)
}

void UpdateHandler::fail(FileDownloader::DownloadError result)
{
    // What arrived of a failed file is of no use: a retry starts it again.
    releaseFileData();
    QString text;
    switch (result) {
    case FileDownloader::DownloadError_Network:
        // A download whose files could not be written is no network error: the user is told
        // what to free or open instead.
        text = m_downloader->writeProblem().isEmpty()
                   ? tr("Update failed: network error!")
                   : tr("Update failed: %1!").arg(m_downloader->writeProblem());
        break;
    case FileDownloader::DownloadError_Timeout:
        text = tr("Update failed: download timeout!");
        break;
    case FileDownloader::DownloadError_Aborted:
        text = tr("Update failed: canceled by user!");
        break;
    default:
        text = tr("Update failed: file corrupted!");
        break;
    }
    emit updateFailed(text, false);
}

void UpdateHandler::handleUpdateProgress(qlonglong bytesReceived, qlonglong)
{
    const qlonglong received = bytesReceived < 0 ? 0 : bytesReceived;
    qCDebug(LOG_CAT_UPDATE).nospace() << received << "+" << m_downloaded << "/" << m_totalSize;
    emit updateProgress(received + m_downloaded, m_totalSize);
}

void UpdateHandler::cancelDownload()
{
    emit abortDownload();
}

void UpdateHandler::handleCheckFailed(QNetworkReply::NetworkError error, QString errorStr)
{
    qCDebug(LOG_CAT_UPDATE) << error << errorStr;
    // Only the dialog's Cancel aborts a check: the user asked for it, nothing failed. Without a
    // dialog the owner still hears of the end as a failure, to go on with its next check.
    if (error == QNetworkReply::OperationCanceledError && m_dialog) {
        emit checkCanceled();
        return;
    }
    emit updateFailed(errorStr, true, KyCheckFailureNotice::unreachable(error));
}
