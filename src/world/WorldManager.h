#pragma once

#include "KyDevice.h"
#include "KyGame.h"
#include "KyGameDisplayData.h"
#include "KyGameInfos.h"
#include "KyProfile.h"
#include "KySound.h"
#include "KyWorldUserData.h"
#include "WorldMapIndex.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <functional>

class KyGamesUpdateHandler;
class DeviceManager;
class KyGameMetadata;
class KyDeviceObject;
class PlaylistModel;
class SoundManager;
class PlaylistProxyModel;
class QNetworkAccessManager;
class QTimer;
class ThreadKyZidur;
class ThreadLocal;
class ThreadWeb;
class TranslationHandler;
class WorldAssetDownloader;
class WorldUserDataManager;

// The ra-razir map of games behind the va-reze page: the published map kept in "data/world",
// its assets fetched into "data/assets", the playlist, the user's progress, finished and
// unlocked va-rezes, and the page's questions on all of them.
class WorldManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int nbUpdatedGames READ nbUpdatedGames NOTIFY nbUpdatedGamesChanged)
    Q_PROPERTY(bool kyWorldDevModeActivated READ kyWorldDevModeActivated WRITE setKyWorldDevModeActivated
                   NOTIFY kyWorldDevModeActivatedChanged)
    Q_PROPERTY(bool welcomeVideoHasBeenSeen READ welcomeVideoHasBeenSeen WRITE setWelcomeVideoHasBeenSeen
                   NOTIFY welcomeVideoHasBeenSeenChanged)
    // The user skipped the welcome ("I already know everything") while none of the listed
    // instruments could load the welcome va-rezes: the star that brings the welcome back cannot
    // be won there, so it comes back by itself no more (the help button still shows it).
    Q_PROPERTY(bool welcomeDeclined READ welcomeDeclined NOTIFY welcomeDeclinedChanged)
    Q_PROPERTY(QVariant worldMap READ worldMap NOTIFY worldMapChanged)
    Q_PROPERTY(QString worldImagesLocalPath READ worldImagesLocalPath CONSTANT)
    Q_PROPERTY(WorldUserDataManager *userDataManager READ userDataManager CONSTANT)
    Q_PROPERTY(PlaylistProxyModel *playlistModel READ playlistModel CONSTANT)
    // The va-reze checker's state and progress.
    Q_PROPERTY(bool isCheckingUpdates READ isCheckingUpdates NOTIFY updateStateChanged)
    Q_PROPERTY(bool isDownloadingUpdates READ isDownloadingUpdates NOTIFY updateStateChanged)
    Q_PROPERTY(int updateProgressValue READ updateProgressValue NOTIFY updateProgressValueChanged)
    // The world data asked for after a login did not come (the service unreachable, or its
    // answer unreadable), and none has come since.
    Q_PROPERTY(bool worldLoadFailed READ worldLoadFailed NOTIFY worldLoadFailedChanged)

public:
    // dataFolder: the application data folder (tests give their own); network: the manager the
    // asset downloads share, by default the update downloads' one.
    explicit WorldManager(QObject *parent = nullptr, const QString &dataFolder = QString(),
                          QNetworkAccessManager *network = nullptr);

    WorldUserDataManager *userDataManager() const { return m_userDataManager; }
    PlaylistProxyModel *playlistModel() const { return m_playlistProxy; }
    PlaylistModel *playlistSource() const { return m_playlistModel; }
    // Where the interface language is read; without one, English.
    void setTranslationHandler(TranslationHandler *handler);

    QJsonObject map() const { return m_map; }
    QVariant worldMap() const { return QVariant(m_map); }
    QString worldImagesLocalPath() const;
    QString assetsFolder() const;
    QString worldFilePath() const;

    int nbUpdatedGames() const;
    bool kyWorldDevModeActivated() const;
    void setKyWorldDevModeActivated(bool value);
    bool welcomeVideoHasBeenSeen() const;
    void setWelcomeVideoHasBeenSeen(bool value);
    bool welcomeDeclined() const;

    // The address of an asset (a path under the assets folder, as the map names it) once its
    // file is there, else an empty text: the views show a picture only when it arrived, and only
    // a picture of the format its name gives, within the size the map can use (a file of an
    // earlier run, or put there by another hand, is refused and named once in the log).
    Q_INVOKABLE QString assetSource(const QString &path) const;
    Q_INVOKABLE QString getGameNameFromId(int id) const;
    Q_INVOKABLE QVariant getGamesObjects(const QVariant &idList) const;
    Q_INVOKABLE QVariant getGameFromId(int id) const;

    Q_INVOKABLE bool styleIsUnlocked(int styleId) const;
    Q_INVOKABLE bool playlistIsUnlocked(int styleId) const;
    Q_INVOKABLE bool kygameIsUnlocked(int kygameId) const;
    Q_INVOKABLE int nbNewInWorld(int worldId) const;
    Q_INVOKABLE int nbNewInStyle(int styleId) const;
    Q_INVOKABLE int nbNewInGame(int gameId) const;
    Q_INVOKABLE int maxStars(int gameId) const;
    Q_INVOKABLE int userNbStars() const;
    Q_INVOKABLE int userMaxStars() const;
    Q_INVOKABLE int styleNbStars(int styleId) const;
    Q_INVOKABLE int styleMaxStars(int styleId) const;
    Q_INVOKABLE int playlistNbStars(int styleId) const;
    Q_INVOKABLE int playlistMaxStars(int styleId) const;
    Q_INVOKABLE int worldNbStars(int worldId) const;
    Q_INVOKABLE int worldMaxStars(int worldId) const;

    // The asset paths a new map needs: packs whose version differs from the one fully
    // fetched are fetched whole, the others only for their missing files.
    QStringList assetsToFetch(const QJsonObject &newMap) const;
    // Pack id -> version whose files all arrived (the manifest under "data/assets").
    QHash<QString, int> fetchedPacks() const;
    // The bytes held on disk by the files a map names, but for those about to be fetched.
    qint64 heldAssetBytes(const QJsonObject &map, const QStringList &fetching) const;

    // The notification text for the names of completed or improved va-rezes.
    static QString joinNames(const QStringList &names);
    // The new or improved results among what an instrument reports, with the names of the
    // completed and improved games in report order.
    static KyWorldUserData::FinishedGamesMap
    collectFinishedGames(const KyWorldUserData::FinishedGamesMap &stored,
                         const QList<KyGameInfos> &gamesInfos, QStringList *completed, QStringList *improved);

signals:
    void userDataChanged();
    void kyWorldDevModeActivatedChanged(bool value);
    void welcomeVideoHasBeenSeenChanged(bool value);
    void welcomeDeclinedChanged(bool value);
    void worldMapChanged(QJsonObject map);
    void worldAssetsChanged();
    void gamesFinished(QMap<int, FinishedGameData> finishedGames);
    void gamesUnlocked(QList<int> unlockedGames);

public slots:
    void handleWorldDataReceivedFromWeb(const QJsonObject &worldData);
    void handleDBUserDataChanged(KyWorldUserDataPtr userData);
    void handleProfileReceivedFromWeb(KyProfilePtr profile);
    void handleFinishedGames(const QString &serialNumber, const QList<KyGameInfos> &gamesInfos);
    void checkForUnlockedGames();

private:
    void loadWorldFile();
    void setMap(const QJsonObject &map);
    QString locale() const;
    void recordFetchedPacks(const QJsonObject &map, const QStringList &asked, const QSet<QString> &arrived);
    void notify(const QString &text, const QString &details);
    void setWelcomeDeclined(bool value);

    QString m_dataFolder;
    QNetworkAccessManager *m_network;
    QJsonObject m_map;
    WorldMapIndex m_index;
    PlaylistModel *m_playlistModel;
    PlaylistProxyModel *m_playlistProxy;
    WorldUserDataManager *m_userDataManager;
    QPointer<TranslationHandler> m_translationHandler;
    // Whether each asset file shown was found usable, by path, with the file's time and size then.
    struct CheckedAsset
    {
        QDateTime modified;
        qint64 size = -1;
        bool usable = false;
    };
    mutable QHash<QString, CheckedAsset> m_checkedAssets;

    // ---- The workers, the va-reze checker and the logged-in account (WorldManagerWorkers.cpp)
public:
    // Reads, when an instrument reports its va-rezes, the owner id of the listed instrument with
    // that serial number (false when none is listed).
    using DeviceOwnerLookup = std::function<bool(const QString &serialNumber, int *ownerId)>;

    // Connects the database, instrument and web workers (queued, they live on their threads);
    // a null worker is left out.
    void connectWorkers(ThreadLocal *database, ThreadKyZidur *device, ThreadWeb *web);
    // The account logged in to the database (-1: none). A web profile is merged only when it
    // is this account's; one that arrives before the database login waits for it.
    void setLoggedInAccountId(int guid);
    void setDeviceOwnerLookup(DeviceOwnerLookup lookup) { m_deviceOwner = std::move(lookup); }
    // The logged-in profile's id (-1: none), read when an instrument reports.
    void setProfileIdLookup(std::function<int()> lookup) { m_profileId = std::move(lookup); }
    // Whether the va-reze development mode may be used now (a developer or test profile, or
    // the program in developer mode); without a lookup it may not.
    void setDevModeRightLookup(std::function<bool()> lookup) { m_devModeRight = std::move(lookup); }
    // The profile or its role changed: the development mode may read differently.
    void handleDevModeRightChanged();

    KyGamesUpdateHandler *gamesUpdateHandler() const { return m_gamesUpdateHandler; }
    // The va-rezes stored in the library, as the database worker last reported them.
    QList<KyGameDisplayData> storedGames() const { return m_storedGames; }
    bool isCheckingUpdates() const;
    bool isDownloadingUpdates() const;
    int updateProgressValue() const;

    // A failed world data request is asked again after each of these delays in turn (10 s, then
    // twice as long each time, five tries in about five minutes); then only the page's showing
    // asks again, or the next login. Tests shorten them.
    void setWorldRetryDelays(const QList<int> &delaysMs) { m_worldRetryDelays = delaysMs; }
    bool worldLoadFailed() const { return m_worldLoadFailed; }
    // The va-reze page was shown: a failed world data request is asked again at once, unless
    // one is under way.
    Q_INVOKABLE void retryWorldLoad();

signals:
    void worldLoadFailedChanged(bool worldLoadFailed);
    // The world data is asked of the web service again (ThreadWeb::requestGetWorldData).
    void worldDataAsked();
    void updateStateChanged();
    void updateProgressValueChanged(int updateProgressValue);
    // The count of unfinished variants may change with the progress and with the map.
    void nbUpdatedGamesChanged();

public slots:
    void handleDBChanged(const QList<KyGameDisplayData> &gamesDisplayData);
    // The end of a web request: a world data request that failed is asked again.
    void handleWebOperationFinished(int type, bool success);
    void handleWebOperationFailed(int type);

private:
    void createGamesUpdateHandler();
    void askWorldData();
    void setWorldLoadFailed(bool failed);

    KyGamesUpdateHandler *m_gamesUpdateHandler = nullptr;
    bool m_checkerStarted = false;
    QList<KyGameDisplayData> m_storedGames;
    int m_loggedInAccountId = -1;
    // Web profiles received before the database login, by account id.
    QHash<int, KyProfilePtr> m_waitingProfiles;
    DeviceOwnerLookup m_deviceOwner;
    std::function<int()> m_profileId;
    std::function<bool()> m_devModeRight;
    bool mayUseWorldDevMode() const;
    QTimer *m_worldRetry = nullptr;
    QList<int> m_worldRetryDelays{10000, 20000, 40000, 80000, 160000};
    int m_worldRetries = 0;
    bool m_worldLoadFailed = false;
    bool m_worldAsked = false;

    // --- Loading a va-reze onto an instrument (WorldManagerLoad.cpp) ---
public:
    // The managers the load asks: the instrument list, the ze-vorods on instruments and in
    // the library, and the music slots (any object with an invokable
    // getMusicsInDeviceForQML(QString)). Guarded: one that goes away reads as missing.
    void setLoadServices(DeviceManager *deviceManager, SoundManager *soundManager, QObject *musicManager);
    // Whether an instrument of that type plays va-rezes: a re-raror Eda does not.
    static bool loadsGames(KyDevice::Type type);
    // "I already know everything" in the welcome: records whether the user declined it for
    // instruments that cannot load the welcome va-rezes (welcomeDeclined).
    Q_INVOKABLE void skipWelcome();
    // Loads a stored va-reze: asks the instrument and the music slot, then sends it.
    Q_INVOKABLE void loadGame(int gameId);
    // slot -1 asks the user for the music slot.
    void loadGame(const KyGamePtr &game, const QString &serialNumber, int slot);
    void loadGameFromFile(const QUrl &url, const QString &serialNumber, int slot);
    // The grade written into a game before it is sent, from the stars won on it.
    static int gradeForStars(const KyGameMetadata &metadata, int stars, bool devMode);
    // The two lists sent with a game: the ze-vorods the instrument lacks, from the game or the
    // library (slot -1: the worker chooses), and the system ze-vorods it lacks.
    void resolveGameSounds(const KyGame &game, const QString &serialNumber,
                           QVector<QPair<KySoundConstPtr, int>> *soundToSlotList,
                           QVector<KySoundConstPtr> *systemSounds) const;
    // Takes out of both lists the ze-vorods an instrument cannot take (one without samples),
    // after telling the user which and why: the va-reze goes with the others.
    static void leaveOutUnsendable(QVector<QPair<KySoundConstPtr, int>> *soundToSlotList,
                                   QVector<KySoundConstPtr> *systemSounds);

signals:
    void loadGameOnDevice(QString serialNumber, KyMusicPtr game,
                          QVector<QPair<KySoundConstPtr, int>> soundToSlotList,
                          QVector<KySoundConstPtr> systemSounds, int slot);

public slots:
    // The stored va-rezes as the database worker lists them, without starting the checker.
    void setStoredGames(const QList<KyGameDisplayData> &games) { m_storedGames = games; }

private:
    QPointer<KyDeviceObject> chooseDevice(bool *cancelled);
    void openNotCompatibleDialog(const KyDeviceObject *device);
    void openNotStoredDialog();

    QPointer<DeviceManager> m_loadDeviceManager;
    QPointer<SoundManager> m_loadSoundManager;
    QPointer<QObject> m_loadMusicManager;
    // --- end of the va-reze load ---
};
