#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslError>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches files of the ra-razir map's asset packs into the assets folder, over the network
// manager that the update downloads share; it handles only the replies it started. A few
// downloads run at a time and the rest wait their turn, so that no world document, however many
// files it names, can start them all at once.
//
// What a world may write is bounded: each file by its kind, the world's files together, and the
// room the disk keeps. A file past a bound, or a picture that is not what its name says, is
// refused: named once in the log, not written, and the rest of the world goes on.
class WorldAssetDownloader : public QObject
{
    Q_OBJECT

public:
    // Downloads in flight at once; the others are queued.
    static constexpr int MaxInFlight = 4;
    // Paths taken from one world document: far above the few hundred files a real world has;
    // the rest are left for a later document.
    static constexpr int MaxAssetsPerAnswer = 10000;
    // One picture of the map ("png", "jpg", "svg"): a few times the largest real one.
    static constexpr qint64 MaxPictureBytes = 8LL * 1024 * 1024;
    // A file of any other kind: the views read none.
    static constexpr qint64 MaxOtherBytes = 1LL * 1024 * 1024;
    // All the files a world names, together.
    static constexpr qint64 MaxWorldBytes = 256LL * 1024 * 1024;
    // Room the disk keeps after an asset is written: the library needs it more than the map.
    static constexpr qint64 KeptFreeBytes = 100LL * 1024 * 1024;
    // Refused assets named one by one in a batch; the others are counted in one line.
    static constexpr int MaxRefusalLines = 20;

    // assetsFolder: where files land; every destination must lie under it.
    WorldAssetDownloader(QNetworkAccessManager *manager, const QString &assetsFolder,
                         QObject *parent = nullptr);

    // The relative path made safe for a URL and a file name, or empty when it is refused
    // (empty, absolute, "..", backslashes, drive letters).
    static QString cleanAssetPath(const QString &path);
    // The URL of an asset under baseUrl, each path segment percent-encoded.
    static QUrl assetUrl(const QUrl &baseUrl, const QString &cleanPath);
    static bool isHttpRedirect(QNetworkReply *reply);
    // The most bytes an asset of that path may hold, by its kind.
    static qint64 maxBytes(const QString &path);

    // Bytes that the world's files this downloader does not fetch hold already on disk; they
    // count towards MaxWorldBytes. Set before execute.
    void setHeldBytes(qint64 bytes) { m_heldBytes = bytes; }
    // Where the free room of a disk is read (the folder's disk, as the system reports it); tests
    // give their own. An empty function restores the system's.
    static void setFreeSpaceProbe(std::function<qint64(const QString &folder)> probe);

    // Paths whose file was written by this downloader.
    QSet<QString> succeeded() const { return m_succeeded; }

signals:
    void allDownloadsFinished();

public slots:
    void execute(const QStringList &assetsPaths);
    void downloadFinished(QNetworkReply *reply);
    void sslErrors(const QList<QSslError> &errors);

private:
    struct Asset
    {
        QString path;
        QString destination;
        QUrl url;
    };
    // What became of a file handed to the writing thread.
    struct Written
    {
        QString refusal;
        bool noRoom = false;
    };

    void startNext();
    void doDownload(const Asset &asset);
    void save(const Asset &asset, const QByteArray &body);
    void saved(const Asset &asset, qint64 bytes, const Written &written);
    // Checks and writes one file, on a worker thread.
    static Written checkAndSave(const QString &path, const QString &destination, const QByteArray &body);
    // Empty when written, else why not.
    static QString saveToDisk(const QString &filename, const QByteArray &body);
    void failed(const Asset &asset, const QString &reason);
    void refuse(const Asset &asset, const QString &reason);
    // The queued assets not fetched, for one reason told once.
    void dropQueue(const QString &reason);
    void endIfDone();

    QNetworkAccessManager *m_manager;
    QString m_assetsFolder;
    QVector<Asset> m_queue;
    int m_next = 0;
    QHash<QNetworkReply *, Asset> m_pending;
    // Files being checked and written on a worker thread.
    int m_writing = 0;
    QSet<QString> m_succeeded;
    qint64 m_heldBytes = 0;
    // Bytes written (or being written) by this downloader.
    qint64 m_writtenBytes = 0;
    // The failures of the current batch, told in one line at its end.
    int m_batchSize = 0;
    int m_failures = 0;
    QString m_firstFailure;
    // The refusals of the current batch.
    int m_refusals = 0;
};
