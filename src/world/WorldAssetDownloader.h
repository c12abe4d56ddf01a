#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslError>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// Fetches files of the ra-razir map's asset packs into the assets folder, over the network
// manager that the update downloads share; it handles only the replies it started. A few
// downloads run at a time and the rest wait their turn, so that no world document, however many
// files it names, can start them all at once.
class WorldAssetDownloader : public QObject
{
    Q_OBJECT

public:
    // Downloads in flight at once; the others are queued.
    static constexpr int MaxInFlight = 4;
    // Paths taken from one world document: far above the few hundred files a real world has;
    // the rest are left for a later document.
    static constexpr int MaxAssetsPerAnswer = 10000;

    // assetsFolder: where files land; every destination must lie under it.
    WorldAssetDownloader(QNetworkAccessManager *manager, const QString &assetsFolder,
                         QObject *parent = nullptr);

    // The relative path made safe for a URL and a file name, or empty when it is refused
    // (empty, absolute, "..", backslashes, drive letters).
    static QString cleanAssetPath(const QString &path);
    // The URL of an asset under baseUrl, each path segment percent-encoded.
    static QUrl assetUrl(const QUrl &baseUrl, const QString &cleanPath);
    static bool isHttpRedirect(QNetworkReply *reply);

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

    void startNext();
    void doDownload(const Asset &asset);
    // Empty when written, else why not.
    QString saveToDisk(const QString &filename, QIODevice *data);
    void failed(const Asset &asset, const QString &reason);

    QNetworkAccessManager *m_manager;
    QString m_assetsFolder;
    QVector<Asset> m_queue;
    int m_next = 0;
    QHash<QNetworkReply *, Asset> m_pending;
    QSet<QString> m_succeeded;
    // The failures of the current batch, told in one line at its end.
    int m_batchSize = 0;
    int m_failures = 0;
    QString m_firstFailure;
};
