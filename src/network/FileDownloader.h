#pragma once

#include "KySha256.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QEventLoop;
class QFile;
class QNetworkAccessManager;

// Downloads one file, or one byte range of it, through a ".part" file in a private folder of the
// user's cache, resuming after errors and stalls when the server accepts ranges, and hands
// the data over once it matches the expected SHA-256. Lives on the thread of its manager and
// waits between retries in nested event loops, so abort is heard meanwhile.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    enum DownloadError {
        DownloadError_NoError = 0,
        DownloadError_Network = 1,
        DownloadError_Timeout = 2,
        DownloadError_Aborted = 3,
        DownloadError_HashMismatch = 4
    };
    Q_ENUM(DownloadError)

    enum DownloadState {
        DownloadState_Idle = 0,
        DownloadState_Downloading = 1,
        DownloadState_Completed = 2,
        DownloadState_Failed = 3,
        DownloadState_Paused = 4
    };
    Q_ENUM(DownloadState)

    // Bytes set aside before any arrive, whatever size the server announces.
    static constexpr qint64 InitialReserve = 1024 * 1024;

    // Besides the inactivity time-out, each download has an overall time limit: a server that
    // never falls silent yet sends next to nothing (a byte every few seconds) would otherwise
    // hold it, and the program waiting for it, for days. The limit counts from the start,
    // retries and their waits included: TimeLimitBaseMs, room for the probe and for the
    // retries a failing server causes, and a second for every TimeLimitMinimumRate bytes still
    // to fetch, a rate below any line an update can come through. A part of 1 MiB gets 7 min
    // 8 s, a file of 100 MB fetched whole 3 h 28 min. The bytes are those asked for: a probe
    // announcing another span than the part, or another size than the one expected, is refused.
    static constexpr int TimeLimitBaseMs = 5 * 60 * 1000;
    static constexpr int TimeLimitMinimumRate = 8 * 1024;
    static qint64 timeLimitMs(qint64 bytes, int baseMs = TimeLimitBaseMs,
                              int minimumBytesPerSecond = TimeLimitMinimumRate);

    FileDownloader(QNetworkAccessManager *manager, int timeoutMs, QObject *parent = nullptr);
    ~FileDownloader() override;

    DownloadState state() const { return m_state; }

    // Failed requests are retried after a wait that starts at baseDelayMs (never below the
    // server's Retry-After) and doubles each time; after maxRetries failures in a row without a
    // byte of progress the download fails.
    void setRetryPolicy(int maxRetries, int baseDelayMs);
    // The overall time limit of the downloads started from now on (see timeLimitMs).
    void setTimeLimit(int baseMs, int minimumBytesPerSecond);

    // The private folder of part and finished files: "downloads" in the user's cache folder, or,
    // when that is refused (not ours, open to others), a private temporary folder of this run;
    // empty when neither can be had.
    static QString downloadFolder();
    // Removes the files of the private folder left unchanged for longer than maxAgeSecs: what
    // earlier runs kept and never took up again. A download still running touches its part
    // file all the time, so no other instance loses a file it uses. The first download of a
    // run calls it with StaleAgeSecs.
    static void removeStaleFiles(qint64 maxAgeSecs);
    static constexpr qint64 StaleAgeSecs = 24 * 60 * 60;
    // The plain file name of a Content-Disposition value; empty when there is none or it is
    // not a plain name (a folder part, a parent, a hidden name, a control character, or too long
    // to be a file name with what a download adds to it).
    static QString fileNameFromDisposition(const QByteArray &value);
    // The span of a Content-Range value ("bytes first-last/size"); false when it is none.
    static bool rangeOf(const QByteArray &value, qint64 *first, qint64 *last);
    // The name of a download's files in the folder: the plain name, followed for a range of the
    // file (first not below 0) by "_first-last"; the part file adds PartSuffix.
    static QString storedFileName(const QString &plainName, qint64 first = -1, qint64 last = -1);
    static constexpr char PartSuffix[] = ".part";
    // The longest plain name taken, in bytes of the file system's encoding: with the longest
    // range and PartSuffix it stays within the 255 bytes a file name may have.
    static constexpr int MaxPlainNameBytes = 200;

    // Why the last download failed when it was its files that could not be written (no space,
    // no write permission, with the folder); empty for any other end.
    QString writeProblem() const { return m_writeProblem; }

    // Whether a downloader of this process is downloading or waiting to resume.
    static bool anyRunning();
    // Interrupts every running download as the end of the program would: each one stops where it
    // is, reports nothing, and its part and finished files stay for the next start.
    static void interruptAll();

public slots:
    // Downloads bytes minRange to maxRange of the file, or the whole file when both are -1; a
    // whole file of known size is given expectedSize (-1: whatever the server announces).
    void startDownload(const QUrl &url, const QString &hash = QString(), int minRange = -1, int maxRange = -1,
                       qint64 expectedSize = -1);
    void pause();
    void abort();
    // Removes the finished and part files this downloader wrote, once their data has been handed
    // on and no retry needs them. The destructor does it too, unless a download is still running
    // or waiting to resume: the program closing in the middle of one keeps what arrived, and the
    // next start resumes the part file and takes the finished files up by their digest (what
    // is never taken up goes with the stale files).
    void removeWrittenFiles();
    // Stops the running download where it is without reporting it, keeping its files; a new
    // startDownload may follow.
    void interrupt();

signals:
    void progress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished(FileDownloader::DownloadError result, QByteArray fileData = QByteArray());
    void error(QString errorString, QNetworkReply::NetworkError errorCode);

private slots:
    void finishedHead();
    void handleHeadError(QNetworkReply::NetworkError code);
    void downloadFile();
    void readAvailableBytes();
    void finished();
    void handleError(QNetworkReply::NetworkError code);
    void timeout();
    void timeLimitReached();

private:
    // What an earlier download left under this one's names, as a thread of its own read it.
    struct KeptFiles;
    static std::shared_ptr<KeptFiles> readKeptFiles(const QString &finalPath, const QString &partPath,
                                                    const QString &hash, qint64 total, bool resumable);
    // Takes up the finished file or the part file of the download away from this thread, then
    // goes on with the download here.
    void takeUpKeptFiles(const QString &finalPath);
    void adoptKeptFiles(KeptFiles &kept);
    // Where the private folder of the cache is, made or not.
    static QString folderPath();
    void setState(DownloadState state);
    void sendHead();
    void fail(DownloadError result);
    // The download's files could not be written in `folder`: fails, keeping why.
    void failWriting(const QString &folder);
    void transferFailed(QNetworkReply *reply, QNetworkReply::NetworkError code, const QString &text);
    void releaseReply(bool abortIt);
    void releasePartFile();
    void truncateTo(qint64 size);
    // Starts the overall time limit's timer for the time left of `limitMs` since the start.
    void armTimeLimit(qint64 limitMs);
    // Stops the request in flight, a wait before a retry and the timers; the part file is
    // closed and kept.
    void stopAll();
    int retryDelay(QNetworkReply *reply) const;
    bool countRetry();
    bool waitBeforeRetry(int delayMs);
    void logHeaders(const QList<QNetworkReply::RawHeaderPair> &headers) const;

    DownloadState m_state = DownloadState_Idle;
    QNetworkAccessManager *m_manager;
    QNetworkRequest m_request;
    QNetworkReply *m_reply = nullptr;
    int m_minRange = -1;
    int m_maxRange = -1;
    qint64 m_expectedSize = -1;
    QString m_hash;
    bool m_acceptRanges = false;
    qint64 m_total = 0;
    qint64 m_received = 0;
    qint64 m_startOffset = 0;
    qint64 m_lastChunk = 0;
    QFile *m_partFile = nullptr;
    // The part file's path; the file itself is opened by its descriptor, never by this name.
    QString m_partPath;
    // The part file's content, kept in step with it: each block is read straight into it, then
    // written and hashed where it arrives, so the finished data needs neither a second read nor a
    // second pass, nor a wait on another thread.
    QByteArray m_data;
    KySha256 m_hasher;
    QTimer m_inactivityTimer;
    QTimer m_timeLimitTimer;
    QElapsedTimer m_startedAt;
    int m_timeLimitBaseMs = TimeLimitBaseMs;
    int m_timeLimitRate = TimeLimitMinimumRate;
    // Bytes this download took from a part file an earlier one left; 0 once they were dropped.
    qint64 m_resumedBytes = 0;
    // Set by interrupt until the next start: the download neither runs nor ended.
    bool m_interrupted = false;

    int m_maxRetries = 5;
    int m_baseDelayMs = 1000;
    int m_retries = 0;
    QString m_writeProblem;
    quint64 m_generation = 0;
    QEventLoop *m_waitLoop = nullptr;
    // Finished-file paths this downloader has written, or written the part file of.
    QStringList m_written;
};
