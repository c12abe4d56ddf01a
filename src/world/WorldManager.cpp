/*
 * Keeps the published map of games current on disk and in memory, and turns the user's progress
 * into answers and signals. Web data passes a format check, its assets start downloading, and the
 * document is saved before setMap replaces the map, its index and the playlist together and
 * worldMapChanged goes out. Progress lives in the user data manager; the star, unlock and name
 * questions combine it with the index at each call, so nothing is cached here. Instrument reports
 * are compared with that progress and leave as gamesFinished, while any change of map or progress
 * looks for newly unlocked games, which need a logged-in account.
 */
#include "WorldManager.h"

#include "KyLogging.h"
#include "KyPictureCheck.h"
#include "NotificationHandler.h"
#include "PlaylistModel.h"
#include "PlaylistProxyModel.h"
#include "TranslationHandler.h"
#include "Util.h"
#include "VersionChecker.h"
#include "WorldAssetDownloader.h"
#include "WorldUserDataManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The world file keeps Qt's binary JSON form, which installed copies already hold.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QJsonDocument fromBinary(const QByteArray &bytes)
{
    // Validation makes damaged bytes give a null document, whose object is empty, so a broken file
    // reads as an empty map.
    return QJsonDocument::fromBinaryData(bytes, QJsonDocument::Validate);
}
QByteArray toBinary(const QJsonDocument &document)
{
    return document.toBinaryData();
}
QT_WARNING_POP

bool readSetting(const char *key)
{
    // Keys live in the "world" group, so "devModeActivated" is stored as "world/devModeActivated".
    // A key that was never written reads as false.
    QSettings settings;
    settings.beginGroup(QStringLiteral("world"));
    return settings.value(QLatin1String(key), false).toBool();
}

// Returns whether the stored value changed, which the setters use to decide if they emit. A key
// not stored yet counts as a change even when the value is false, the default readSetting gives.
bool writeSetting(const char *key, bool value)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("world"));
    const QString name = QLatin1String(key);
    if (settings.contains(name) && settings.value(name).toBool() == value)
        return false;
    settings.setValue(name, value);
    return true;
}

// A best time is better when it is valid and the other is not, or is shorter.
bool betterTime(const QTime &candidate, const QTime &stored)
{
    // The stored validity is tested before the comparison, so any valid time beats a missing one:
    // 1:10 beats 1:30 and also beats no time, while an equal time is not better.
    return candidate.isValid() && (!stored.isValid() || candidate < stored);
}

} // namespace

// The connections come before loadWorldFile, and the models before both, since loading fills the
// playlist model. Slots run in the order they were connected, so for a new map or new progress the
// unlock check runs before the count of unfinished variants is announced.
WorldManager::WorldManager(QObject *parent, const QString &dataFolder, QNetworkAccessManager *network)
    : QObject(parent)
    , m_dataFolder(dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                        : dataFolder)
    , m_network(network ? network : VersionChecker::managerInstance())
    , m_playlistModel(new PlaylistModel(this))
    , m_playlistProxy(new PlaylistProxyModel(this))
    , m_userDataManager(new WorldUserDataManager(this))
{
    m_playlistProxy->setSourceModel(m_playlistModel);
    m_playlistProxy->setFilterRole(PlaylistModel::NameRole);
    // Queued connections copy their arguments by registered type, so these types must be known
    // before signals carrying them cross threads.
    FinishedGameData::registerMetaTypes();
    qRegisterMetaType<QList<KyGameInfos>>("QList<KyGameInfos>");
    qRegisterMetaType<KyWorldUserDataPtr>("KyWorldUserDataPtr");
    qRegisterMetaType<KyProfilePtr>("KyProfilePtr");
    // Direct, so the check has finished, and gamesUnlocked has been emitted if needed, before the
    // emit of worldMapChanged returns.
    connect(this, &WorldManager::worldMapChanged, this, &WorldManager::checkForUnlockedGames,
            Qt::DirectConnection);
    connect(m_userDataManager, &WorldUserDataManager::userDataChanged, this,
            &WorldManager::checkForUnlockedGames);
    connect(m_userDataManager, &WorldUserDataManager::userDataChanged, this, &WorldManager::userDataChanged);
    connect(this, &WorldManager::userDataChanged, this, &WorldManager::nbUpdatedGamesChanged);
    connect(this, &WorldManager::worldMapChanged, this, &WorldManager::nbUpdatedGamesChanged);
    createGamesUpdateHandler();
    loadWorldFile();
}

void WorldManager::setTranslationHandler(TranslationHandler *handler)
{
    m_translationHandler = handler;
    m_playlistModel->setTranslationHandler(handler);
}

QString WorldManager::locale() const
{
    // The handler is held by a QPointer, so one that has been destroyed reads as null and the
    // language falls back to en_US, as it does before any handler is set.
    return m_translationHandler ? m_translationHandler->locale() : QStringLiteral("en_US");
}

QString WorldManager::assetsFolder() const
{
    return m_dataFolder + QStringLiteral("/data/assets");
}

QString WorldManager::worldFilePath() const
{
    return m_dataFolder + QStringLiteral("/data/world");
}

QString WorldManager::worldImagesLocalPath() const
{
    return QStringLiteral("file://") + assetsFolder();
}

// Returns a file address only for a path that passes cleaning, exists under the assets folder and
// was found usable. An empty text stands for each of the other cases, so a caller can't tell a
// missing file from a refused one.
QString WorldManager::assetSource(const QString &path) const
{
    // The views join "/" and a name; the map's own paths come without it.
    const QString clean =
        WorldAssetDownloader::cleanAssetPath(path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
    if (clean.isEmpty())
        return QString();
    const QFileInfo file(assetsFolder() + QLatin1Char('/') + clean);
    if (!file.exists())
        return QString();
    // The header only, once per version of the file: the views ask on every binding.
    CheckedAsset &checked = m_checkedAssets[clean];
    // A new entry starts with size -1, which no file has, so the first request always runs the
    // check. Later ones run it again only when size or modification time differs, which also
    // limits the warning to one per version of the file.
    if (checked.size != file.size() || checked.modified != file.lastModified()) {
        checked.size = file.size();
        checked.modified = file.lastModified();
        // The format is checked first, and the size limit only matters for a file that passed, so
        // the log names a single problem. A file of exactly MaxPictureBytes is still accepted.
        QString problem = KyPictureCheck::fileProblem(file.filePath());
        if (problem.isEmpty() && file.size() > WorldAssetDownloader::MaxPictureBytes)
            problem = QStringLiteral("larger than %1")
                          .arg(Util::sizeToString(WorldAssetDownloader::MaxPictureBytes));
        checked.usable = problem.isEmpty();
        if (!checked.usable)
            qCWarning(LOG_CAT_WORLD).nospace()
                << "Asset " << clean << " refused: " << qUtf8Printable(problem);
    }
    // The cleaned path is used here and as the cache key, so "/a.png" and "a.png" share one entry
    // and give the same address.
    return checked.usable ? worldImagesLocalPath() + QLatin1Char('/') + clean : QString();
}

qint64 WorldManager::heldAssetBytes(const QJsonObject &map, const QStringList &fetching) const
{
    // The fetch list holds paths as the map spells them, so it is compared with the raw path,
    // while duplicates are found by the cleaned one. A file named by two packs is counted once.
    const QSet<QString> fetched(fetching.begin(), fetching.end());
    QSet<QString> counted;
    qint64 bytes = 0;
    for (const QJsonValue &packValue : map.value(QStringLiteral("assetPacks")).toArray()) {
        for (const QJsonValue &assetValue : packValue.toObject().value(QStringLiteral("assets")).toArray()) {
            const QString path = assetValue.toString();
            const QString clean = WorldAssetDownloader::cleanAssetPath(path);
            if (clean.isEmpty() || fetched.contains(path) || counted.contains(clean))
                continue;
            counted.insert(clean);
            const QFileInfo file(assetsFolder() + QLatin1Char('/') + clean);
            if (file.isFile())
                bytes += file.size();
        }
    }
    return bytes;
}

// The index and the playlist must come from the same map, so all three are replaced together. No
// signal is emitted here: the caller announces the change once the whole state agrees.
void WorldManager::setMap(const QJsonObject &map)
{
    // The index is built from the adjusted map, not from the argument, so the stars it counts are
    // the ones worldMap shows.
    m_map = WorldMapIndex::withStarsHeld(map);
    m_index = WorldMapIndex(m_map);
    m_playlistModel->reset(m_map.value(QStringLiteral("playlist")).toArray());
}

// Restores the map saved by an earlier run. Without a file the map stays empty until web data
// arrives, and worldMapChanged is not emitted.
void WorldManager::loadWorldFile()
{
    QFile file(worldFilePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_WORLD) << "Can't open local ra-razir data file:" << file.errorString();
        return;
    }
    // The file holds the whole web document, so the map is taken out of it here just as the web
    // handler does.
    setMap(fromBinary(file.readAll()).object().value(QStringLiteral("map")).toObject());
}

// A missing or unreadable manifest gives an empty hash. Every pack then reads as version 0, so
// assetsToFetch asks for all files of each pack with another version.
QHash<QString, int> WorldManager::fetchedPacks() const
{
    QHash<QString, int> packs;
    QFile file(assetsFolder() + QStringLiteral("/packs.json"));
    if (!file.open(QIODevice::ReadOnly))
        return packs;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        packs.insert(it.key(), it.value().toInt());
    return packs;
}

QStringList WorldManager::assetsToFetch(const QJsonObject &newMap) const
{
    // Compared against the versions whose files all arrived, not the last map's: a pack whose
    // download failed is fetched whole again with the next document.
    const QHash<QString, int> previous = fetchedPacks();
    // The trailing slash matters for the prefix test below: without it a sibling folder such as
    // "assets-old" would count as being inside "assets".
    const QString root = QDir::cleanPath(assetsFolder()) + QLatin1Char('/');
    QStringList paths;
    int refused = 0;
    for (const QJsonValue &packValue : newMap.value(QStringLiteral("assetPacks")).toArray()) {
        const QJsonObject pack = packValue.toObject();
        const int version = pack.value(QStringLiteral("version")).toInt();
        // With version 3 in the manifest, a pack now at 4 is fetched whole, while one still at 3
        // gives only its missing files. An unknown pack reads as 0, so any other version counts as
        // changed.
        const bool changed = previous.value(pack.value(QStringLiteral("id")).toString(), 0) != version;
        for (const QJsonValue &assetValue : pack.value(QStringLiteral("assets")).toArray()) {
            const QString path = assetValue.toString();
            const QString clean = WorldAssetDownloader::cleanAssetPath(path);
            // cleanPath resolves any ".." before the prefix test, which would otherwise compare
            // text that doesn't show where the file would land.
            const QString destination = QDir::cleanPath(root + clean);
            if (clean.isEmpty() || !destination.startsWith(root)) {
                // Named once: a document full of bad paths must not fill the log.
                if (refused++ == 0)
                    qCWarning(LOG_CAT_WORLD) << "Refused asset path" << path;
                continue;
            }
            // The path is returned as the map spells it, not cleaned, because recordFetchedPacks
            // and heldAssetBytes look it up again by that spelling.
            if (changed || !QFileInfo::exists(destination))
                paths.append(path);
        }
    }
    if (refused > 1)
        qCWarning(LOG_CAT_WORLD) << refused << "asset paths refused in all";
    return paths;
}

// Raises the manifest entry of each pack whose files are all there. If a pack goes from version 4
// to 5 and two of its three files arrive, the entry stays at 4, so the next document sees a
// difference and asks for all three again.
void WorldManager::recordFetchedPacks(const QJsonObject &map, const QStringList &asked,
                                      const QSet<QString> &arrived)
{
    // Starting from the present manifest keeps the entries of incomplete packs, and those of packs
    // the map no longer names, at their last complete version.
    QHash<QString, int> packs = fetchedPacks();
    const QSet<QString> askedSet(asked.begin(), asked.end());
    const QString root = QDir::cleanPath(assetsFolder()) + QLatin1Char('/');
    for (const QJsonValue &packValue : map.value(QStringLiteral("assetPacks")).toArray()) {
        const QJsonObject pack = packValue.toObject();
        bool whole = true;
        for (const QJsonValue &assetValue : pack.value(QStringLiteral("assets")).toArray()) {
            const QString path = assetValue.toString();
            const QString clean = WorldAssetDownloader::cleanAssetPath(path);
            // A file that was asked for must have arrived in this run: an older copy on disk
            // doesn't count, since it may belong to the previous version. A file that wasn't asked
            // for only has to exist. One unusable path keeps its pack from being recorded.
            if (clean.isEmpty() ||
                (askedSet.contains(path) ? !arrived.contains(path) : !QFileInfo::exists(root + clean))) {
                whole = false;
                break;
            }
        }
        if (whole)
            packs.insert(pack.value(QStringLiteral("id")).toString(),
                         pack.value(QStringLiteral("version")).toInt());
    }
    QJsonObject object;
    for (auto it = packs.constBegin(); it != packs.constEnd(); ++it)
        object.insert(it.key(), it.value());
    QDir().mkpath(assetsFolder());
    // The new manifest replaces the old one only at the commit, so a failed write leaves the
    // previous versions on record and costs at most a repeated download.
    QSaveFile file(assetsFolder() + QStringLiteral("/packs.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson()) < 0 ||
        !Util::commitWhole(file))
        qCCritical(LOG_CAT_WORLD) << "Can't write the asset manifest:" << file.errorString();
}

// Takes a web document through check, download, save and publication, in that order. An empty
// document or an unsupported format leaves the map, its file and the assets as they were.
void WorldManager::handleWorldDataReceivedFromWeb(const QJsonObject &worldData)
{
    // The request's answer was logged when it came, in short as every large answer is.
    qCDebug(LOG_CAT_WORLD) << "World data received:" << worldData.size() << "fields";
    if (worldData.isEmpty()) {
        qCCritical(LOG_CAT_WORLD) << "ra-razir data empty";
        return;
    }
    const QJsonObject newMap = worldData.value(QStringLiteral("map")).toObject();
    // A missing map or a missing "format" reads as 0 and is refused like any other unsupported
    // format.
    const int format = newMap.value(QStringLiteral("format")).toInt();
    if (format != 4) {
        qCDebug(LOG_CAT_WORLD) << "Format not supported:" << format;
        return;
    }
    QDir().mkpath(assetsFolder());
    const QStringList paths = assetsToFetch(newMap);
    auto *downloader = new WorldAssetDownloader(m_network, assetsFolder(), this);
    // The held bytes leave out the files about to be fetched, so a file being replaced isn't
    // counted with its old size as well. This is why the paths are worked out first.
    downloader->setHeldBytes(heldAssetBytes(newMap, paths));
    // The map and the paths are captured by value, because the downloads can end after this call
    // has returned and m_map may by then hold a later document. The manifest is written before the
    // views are told.
    connect(downloader, &WorldAssetDownloader::allDownloadsFinished, this, [this, downloader, newMap, paths] {
        recordFetchedPacks(newMap, paths, downloader->succeeded());
        emit worldAssetsChanged();
    });
    // With nothing to fetch, a pack can still have a new version, for example one that lists no
    // assets, and its entry is brought up to date here.
    if (paths.isEmpty())
        recordFetchedPacks(newMap, paths, {});
    downloader->execute(paths);

    // Written aside and renamed: a failed write keeps the old file and the old map.
    QSaveFile file(worldFilePath());
    const QByteArray bytes = toBinary(QJsonDocument(worldData));
    // A short write counts as a failure too. Returning here skips setMap, so memory and disk still
    // hold the same map, though the downloads started above go on.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !Util::commitWhole(file)) {
        qCCritical(LOG_CAT_WORLD) << "Can't open local ra-razir data file:" << file.errorString();
        return;
    }
    setMap(newMap);
    // Emits the adjusted map from setMap rather than the received one, so listeners get the same
    // content as worldMap.
    emit worldMapChanged(m_map);
}

void WorldManager::handleDBUserDataChanged(KyWorldUserDataPtr userData)
{
    m_userDataManager->mergeLocalData(userData);
}

void WorldManager::handleProfileReceivedFromWeb(KyProfilePtr profile)
{
    qCDebug(LOG_CAT_WORLD) << "";
    if (!profile) {
        qCCritical(LOG_CAT_WORLD) << "Profile null";
        return;
    }
    // The web login ends before the database one: the profile waits for its account.
    if (m_loggedInAccountId < 0) {
        // Keyed by account id, so a later profile of the same account replaces the one already
        // waiting, and profiles of different accounts wait side by side.
        m_waitingProfiles.insert(profile->getGUID(), profile);
        return;
    }
    // A reply that arrives after a log-out belongs to the previous account.
    if (profile->getGUID() != m_loggedInAccountId) {
        qCWarning(LOG_CAT_WORLD) << "Profile of another account ignored";
        return;
    }
    m_userDataManager->mergeWebData(profile->getWorldUserData());
}

// Counts variants, not games: a game whose gamesId is 11, 12 and 13 with only 12 finished adds 2.
// A variant listed by two games counts twice.
int WorldManager::nbUpdatedGames() const
{
    const KyWorldUserData::FinishedGamesMap finished = m_userDataManager->finishedGames();
    int count = 0;
    for (const QJsonValue &game : m_map.value(QStringLiteral("games")).toArray()) {
        for (const QJsonValue &variant : game.toObject().value(QStringLiteral("gamesId")).toArray())
            count += finished.contains(variant.toInt()) ? 0 : 1;
    }
    return count;
}

bool WorldManager::kyWorldDevModeActivated() const
{
    // The setting outlives the account that switched it on: it counts only for a profile that
    // may use it.
    return mayUseWorldDevMode() && readSetting("devModeActivated");
}

void WorldManager::setKyWorldDevModeActivated(bool value)
{
    if (!mayUseWorldDevMode()) {
        qCWarning(LOG_CAT_WORLD) << "va-reze development mode refused to this profile";
        return;
    }
    // The right was checked above, so the value emitted is also what the getter now returns.
    // Setting the value already stored emits nothing.
    if (writeSetting("devModeActivated", value))
        emit kyWorldDevModeActivatedChanged(value);
}

bool WorldManager::mayUseWorldDevMode() const
{
    // An empty std::function throws when called, so it is tested first, and without a lookup the
    // right is denied.
    return m_devModeRight && m_devModeRight();
}

void WorldManager::handleDevModeRightChanged()
{
    // Sends the effective value, the setting combined with the right, and does so even when it is
    // unchanged. The stored setting isn't touched, so it counts again once a profile with the
    // right returns.
    emit kyWorldDevModeActivatedChanged(kyWorldDevModeActivated());
}

bool WorldManager::welcomeVideoHasBeenSeen() const
{
    return readSetting("welcomeVideoHasBeenSeen");
}

void WorldManager::setWelcomeVideoHasBeenSeen(bool value)
{
    if (writeSetting("welcomeVideoHasBeenSeen", value))
        emit welcomeVideoHasBeenSeenChanged(value);
}

QString WorldManager::getGameNameFromId(int id) const
{
    return m_index.gameName(id, locale());
}

// The result follows the order of the map, not of idList. Each game is added at most once even if
// its id is repeated, and ids the map doesn't have are skipped.
QVariant WorldManager::getGamesObjects(const QVariant &idList) const
{
    const QVariantList ids = idList.toList();
    QJsonArray result;
    for (const QJsonValue &game : m_map.value(QStringLiteral("games")).toArray()) {
        const QVariant id = game.toObject().value(QStringLiteral("id")).toVariant();
        for (const QVariant &wanted : ids) {
            if (wanted == id) {
                result.append(game);
                break;
            }
        }
    }
    return result.toVariantList();
}

QVariant WorldManager::getGameFromId(int id) const
{
    for (const QJsonValue &game : m_map.value(QStringLiteral("games")).toArray()) {
        if (game.toObject().value(QStringLiteral("id")).toInt() == id)
            return QVariant(game.toObject());
    }
    // An invalid variant tells the caller that no game has this id.
    return QVariant();
}

// This and the questions below read the progress and the language at each call, so an answer is
// only as recent as its call and has to be asked again after userDataChanged or worldMapChanged.
// The maximum counts don't depend on progress.
bool WorldManager::styleIsUnlocked(int styleId) const
{
    return m_index.styleIsUnlocked(styleId, locale(), m_userDataManager->finishedGames());
}

bool WorldManager::playlistIsUnlocked(int styleId) const
{
    return m_index.playlistIsUnlocked(styleId, locale(), m_userDataManager->finishedGames());
}

bool WorldManager::kygameIsUnlocked(int kygameId) const
{
    return m_index.kygameIsUnlocked(kygameId, m_userDataManager->finishedGames());
}

int WorldManager::nbNewInWorld(int worldId) const
{
    return m_index.nbNewInWorld(worldId, locale(), m_userDataManager->finishedGames());
}

int WorldManager::nbNewInStyle(int styleId) const
{
    return m_index.nbNewInStyle(styleId, locale(), m_userDataManager->finishedGames());
}

int WorldManager::nbNewInGame(int gameId) const
{
    return m_index.nbNewInGame(gameId, m_userDataManager->finishedGames());
}

int WorldManager::maxStars(int gameId) const
{
    return m_index.maxStars(gameId);
}

int WorldManager::userNbStars() const
{
    return m_index.userNbStars(locale(), m_userDataManager->finishedGames());
}

int WorldManager::userMaxStars() const
{
    return m_index.userMaxStars(locale());
}

int WorldManager::styleNbStars(int styleId) const
{
    return m_index.styleNbStars(styleId, locale(), m_userDataManager->finishedGames());
}

int WorldManager::styleMaxStars(int styleId) const
{
    return m_index.styleMaxStars(styleId, locale());
}

int WorldManager::playlistNbStars(int styleId) const
{
    return m_index.playlistNbStars(styleId, locale(), m_userDataManager->finishedGames());
}

int WorldManager::playlistMaxStars(int styleId) const
{
    return m_index.playlistMaxStars(styleId, locale());
}

int WorldManager::worldNbStars(int worldId) const
{
    return m_index.worldNbStars(worldId, locale(), m_userDataManager->finishedGames());
}

int WorldManager::worldMaxStars(int worldId) const
{
    return m_index.worldMaxStars(worldId, locale());
}

// Builds "A", "A and B" or "A, B and C", and an empty text for an empty list. The translated
// joining word carries its own spaces.
QString WorldManager::joinNames(const QStringList &names)
{
    if (names.size() <= 1)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + tr(" and ") +
           names.last();
}

// Compares a report with the stored progress without changing either. Games that are unfinished,
// have no id or bring nothing better are left out, so an empty result means there is nothing to
// announce or store.
KyWorldUserData::FinishedGamesMap
WorldManager::collectFinishedGames(const KyWorldUserData::FinishedGamesMap &stored,
                                   const QList<KyGameInfos> &gamesInfos, QStringList *completed,
                                   QStringList *improved)
{
    KyWorldUserData::FinishedGamesMap outgoing;
    for (const KyGameInfos &info : gamesInfos) {
        if (!info.finished || info.gameId == -1)
            continue;
        FinishedGameData reported;
        // Stars are brought to their held form before the comparison, so that reported and stored
        // counts are measured alike.
        reported.nbStars = FinishedGameData::heldStars(info.nbStars);
        reported.bestTime = info.bestTime;
        const auto found = stored.constFind(info.gameId);
        // A first finish counts whatever its stars or time, even with no valid time.
        if (found == stored.constEnd()) {
            completed->append(info.name);
            outgoing.insert(info.gameId, reported);
            continue;
        }
        const FinishedGameData &was = found.value();
        // Either a higher star count or a better time is enough to go on; a result equal in both
        // is dropped.
        if (reported.nbStars <= was.nbStars && !betterTime(reported.bestTime, was.bestTime))
            continue;
        improved->append(info.name);
        FinishedGameData merged;
        // Each part keeps its own best, which may come from different runs: stored 2 stars in 1:30
        // and reported 1 star in 1:10 give 2 stars and 1:10. Sending the report alone would lose
        // the second star.
        merged.nbStars = qMax(reported.nbStars, was.nbStars);
        merged.bestTime = betterTime(reported.bestTime, was.bestTime) ? reported.bestTime : was.bestTime;
        outgoing.insert(info.gameId, merged);
    }
    return outgoing;
}

void WorldManager::notify(const QString &text, const QString &details)
{
    Notification *notification =
        NotificationHandler::getInstance()->registerNewNotification(Notification::World, text, 50);
    if (!notification)
        return;
    notification->setDetails(details);
    notification->setDeleteAfterClosed(true);
    notification->setHasCloseButton(true);
    notification->open();
}

// Handles a report only when the instrument's owner is the logged-in profile, then notifies the
// user and emits the merged results. It doesn't store them itself; that is left to the receivers
// of gamesFinished.
void WorldManager::handleFinishedGames(const QString &serialNumber, const QList<KyGameInfos> &gamesInfos)
{
    qCDebug(LOG_CAT_WORLD) << serialNumber << gamesInfos.size();
    if (gamesInfos.isEmpty())
        return;
    int owner = -1;
    // The lookup returns false for a serial number that isn't listed, and an unset lookup is
    // treated the same way.
    if (!m_deviceOwner || !m_deviceOwner(serialNumber, &owner)) {
        qCCritical(LOG_CAT_WORLD) << "device null";
        return;
    }
    if (!m_profileId) {
        qCCritical(LOG_CAT_WORLD) << "profile null";
        return;
    }
    // Both must be known: an instrument and a profile that are both unowned are not a match.
    const int profile = m_profileId();
    if (owner < 0 || profile < 0 || owner != profile)
        return;
    QStringList completed;
    QStringList improved;
    const KyWorldUserData::FinishedGamesMap outgoing =
        collectFinishedGames(m_userDataManager->finishedGames(), gamesInfos, &completed, &improved);
    if (outgoing.isEmpty())
        return;
    if (!completed.isEmpty()) {
        // Singular and plural are separate sentences so each can be translated whole; the names
        // fill %1 afterwards.
        const QString text = completed.size() == 1
                                 ? tr("Congratulations! You have completed the va-reze %1.")
                                 : tr("Congratulations! You have completed the va-rezes %1.");
        notify(text.arg(joinNames(completed)), tr("Some new va-rezes have been unlocked!"));
    }
    if (!improved.isEmpty()) {
        const QString text = improved.size() == 1
                                 ? tr("Congratulations! You have improved your score for the va-reze %1.")
                                 : tr("Congratulations! You have improved your scores for the va-rezes %1.");
        notify(text.arg(joinNames(improved)), QString());
    }
    emit gamesFinished(outgoing);
}

// Runs after each change of map or progress. It gives the index both the finished games and those
// already stored as unlocked, and emits only when something is found.
void WorldManager::checkForUnlockedGames()
{
    qCDebug(LOG_CAT_WORLD) << "";
    // The world data arrive with the web login, before the library's: unlocked games are stored
    // for an account, and are looked for again once one is logged in.
    if (m_loggedInAccountId < 0)
        return;
    const QList<int> unlocked =
        m_index.newlyUnlocked(m_userDataManager->finishedGames().keys(), m_userDataManager->unlockedGames());
    if (!unlocked.isEmpty())
        emit gamesUnlocked(unlocked);
}
