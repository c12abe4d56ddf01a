#pragma once

#include <QMap>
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
// manager that the update downloads share; it handles only the replies it started.
class WorldAssetDownloader : public QObject
{
    Q_OBJECT

public:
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
    void doDownload(const QUrl &url);
    bool saveToDisk(const QString &filename, QIODevice *data);

    QNetworkAccessManager *m_manager;
    QString m_assetsFolder;
    QVector<QNetworkReply *> m_pending;
    QMap<QUrl, QString> m_destinations;
    QMap<QUrl, QString> m_paths;
    QSet<QString> m_succeeded;
};
