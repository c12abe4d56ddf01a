#pragma once

#include "FileDownloader.h"
#include "KyPrefaultThread.h"
#include "KySha256.h"
#include "Version.h"
#include "VersionChecker.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class AbstractUpdateDialog;

// One update run of one project of the update server: asks the server for the releases above
// the installed version, lets its dialog (or its owner) decide, downloads every file part by part
// with a SHA-256 check of each request and of each rebuilt file, and hands the complete files
// on. It installs nothing itself. Lives on the GUI thread.
class UpdateHandler : public QObject
{
    Q_OBJECT

public:
    UpdateHandler(VersionChecker::Project project, const QString &projectName, AbstractUpdateDialog *dialog,
                  QObject *parent);
    ~UpdateHandler() override;

    VersionChecker::Project project() const { return m_project; }
    QString projectName() const { return m_projectName; }

    QString currentLogs() const { return m_versionLog; }
    QStringList currentWarnings() const { return m_warningMessages; }
    QList<VersionChecker::UpdateFile> files() const { return m_files; }
    Version newVersion() const { return m_newVersion; }

    // True exactly when the new release only changes the patch number of the installed one,
    // neither of them carrying a suffix other than "patch".
    static bool patchChange(const Version &local, const Version &next);

    // The address every part of an update file is fetched from.
    static QUrl filePartUrl(int fileId);

    // The kinds of file a run of the project installs; a check without a filter of its own
    // downloads only these.
    static QList<VersionChecker::FileType> fileTypesOf(VersionChecker::Project project);

signals:
    void startChecking();
    void updatesAvailableAutoLaunch();
    void updatesAvailable(QString versionLog, bool patchChange, QStringList warningMessages);
    void noUpdateAvailable(QString versionLog);
    // expectedSize: the size the release gives a file fetched whole; -1 for a part.
    void startDownload(QUrl url, QString hash = QString(), int minRange = -1, int maxRange = -1,
                       qint64 expectedSize = -1);
    void updateProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void errorMessage(QString errorString, QNetworkReply::NetworkError errorCode);
    void abortDownload();
    void downloadFinished(QList<VersionChecker::UpdateFile> files, Version version);
    // unreachable: the check got no answer of the server at all.
    void updateFailed(QString errorMsg, bool failDuringCheck, bool unreachable = false);
    // The user cancelled the check in the dialog: no failure to report.
    void checkCanceled();

public slots:
    void checkUpdate(Version localVersion, VersionChecker::AuthorizationLevel auth,
                     VersionChecker::Project compatProject = VersionChecker::Project_None,
                     Version compatVersion = Version(), QString serialNumber = QString(),
                     bool autoLaunch = false, bool forceUpdate = false,
                     QList<VersionChecker::FileType> restrictTypes = {}, bool ignoreMilestones = false);
    void askUpdate(bool newVersionAvailable, Version parVersion, QList<VersionChecker::UpdateFile> parFiles,
                   QString versionsLog, QStringList warningMessages);
    void downloadUpdate();
    void handleUpdateProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void cancelDownload();
    void retry();

private slots:
    void handleDownloadFinished(FileDownloader::DownloadError result, QByteArray fileData);
    void handleCheckFailed(QNetworkReply::NetworkError error, QString errorStr);

private:
    void nextFile();
    void nextPart();
    void beginFile(VersionChecker::UpdateFile &file);
    void releaseFileData();
    void appendToFile(const QByteArray &part);
    void request(const QString &hash, int minRange, int maxRange, qint64 expectedSize = -1);
    // False, with the run failed, when the file did not come with the size the server gave.
    bool receivedAsAnnounced(const VersionChecker::UpdateFile &file);
    void fail(FileDownloader::DownloadError result);

    VersionChecker::Project m_project;
    QString m_projectName;
    AbstractUpdateDialog *m_dialog;
    VersionChecker *m_checker;
    FileDownloader *m_downloader = nullptr;
    Version m_localVersion;
    Version m_newVersion;
    QString m_versionLog;
    QStringList m_warningMessages;
    QList<VersionChecker::UpdateFile> m_files;
    // SHA-256 of the current file so far, fed as its parts arrive.
    KySha256 m_fileHash;
    // The current file as it arrives. It becomes the file's data only once whole and checked, so
    // nothing else shares it meanwhile and it never moves while its pages are brought in.
    QByteArray m_fileData;
    // Brings in the pages of m_fileData while the network delivers; stopped before m_fileData is
    // freed or replaced.
    KyPrefaultThread m_prefault;
    int m_currentFile = -1;
    int m_currentPart = -1;
    qlonglong m_totalSize = 0;
    qlonglong m_downloaded = 0;
    bool m_autoLaunch = false;
    bool m_forceUpdate = false;
    QList<VersionChecker::FileType> m_restrictTypes;
};
