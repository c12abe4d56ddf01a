// The saved world file ("data/world", Qt's binary JSON) as the world manager loads it at start:
// the map with its stars held, the playlist model sorted and filtered by name, and what the
// va-reze page then asks of the manager for every world, style, game and playlist entry the map
// names, with the assets a new copy of the same map would fetch.
#include "PlaylistModel.h"
#include "PlaylistProxyModel.h"
#include "ThreadLocal.h"
#include "WorldManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QCoreApplication *g_application = nullptr;
QTemporaryDir *g_home = nullptr;
QNetworkAccessManager *g_network = nullptr;

QSet<int> ids(const QJsonObject &map, const char *key)
{
    QSet<int> result;
    for (const QJsonValue &entry : map.value(QLatin1String(key)).toArray()) {
        const QJsonObject object = entry.toObject();
        result.insert(object.value(QStringLiteral("id")).toInt());
        result.insert(object.value(QStringLiteral("styleId")).toInt());
        for (const QJsonValue &variant : object.value(QStringLiteral("gamesId")).toArray())
            result.insert(variant.toInt());
    }
    return result;
}

void ask(WorldManager &manager)
{
    const QJsonObject map = manager.map();
    const QSet<int> games = ids(map, "games");
    for (int id : games) {
        manager.getGameNameFromId(id);
        manager.getGameFromId(id);
        manager.kygameIsUnlocked(id);
        manager.nbNewInGame(id);
        manager.maxStars(id);
    }
    manager.getGamesObjects(QVariantList(games.begin(), games.end()));
    for (int id : ids(map, "styles")) {
        manager.styleIsUnlocked(id);
        manager.nbNewInStyle(id);
        manager.styleNbStars(id);
        manager.styleMaxStars(id);
    }
    for (int id : ids(map, "playlist")) {
        manager.playlistIsUnlocked(id);
        manager.playlistNbStars(id);
        manager.playlistMaxStars(id);
    }
    for (int id : ids(map, "worlds")) {
        manager.nbNewInWorld(id);
        manager.worldNbStars(id);
        manager.worldMaxStars(id);
    }
    manager.userNbStars();
    manager.userMaxStars();
    manager.nbUpdatedGames();

    PlaylistModel *playlist = manager.playlistSource();
    for (int row = 0; row < playlist->rowCount(); ++row) {
        const QModelIndex index = playlist->index(row, 0);
        for (int role : {int(PlaylistModel::NameRole), int(PlaylistModel::DescriptionRole),
                         int(PlaylistModel::DifficultyRole), int(PlaylistModel::DateRole)})
            playlist->data(index, role);
    }
    PlaylistProxyModel *proxy = manager.playlistModel();
    proxy->sort(0);
    proxy->setFilterFixedString(QStringLiteral("a"));
    proxy->rows();
    proxy->setFilterFixedString(QString());

    for (const QString &path : manager.assetsToFetch(map))
        manager.assetSource(path);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    g_application = new QCoreApplication(*argc, *argv);
    g_home = new QTemporaryDir;
    // The settings the manager reads stay in this run's own folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(g_home->filePath(QStringLiteral("data-home"))));
    QDir().mkpath(g_home->filePath(QStringLiteral("app/data")));
    g_network = new QNetworkAccessManager;
    // Each manager's va-reze checker reaches the database worker, which registers its SQL driver
    // with Qt; Qt frees it when the application ends: the application ends here, before the
    // static objects go, so that nothing is left.
    ThreadLocal::getInstance();
    std::atexit([] {
        delete g_network;
        delete g_home;
        delete g_application;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_home) {
        // The corpus driver of other compilers calls no initialiser; the application keeps argc.
        static int argc = 1;
        static char name[] = "fuzz_world_file";
        static char *args[] = {name, nullptr};
        static char **argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const QString folder = g_home->filePath(QStringLiteral("app"));
    QFile file(folder + QStringLiteral("/data/world"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return 0;
    file.close();
    {
        WorldManager manager(nullptr, folder, g_network);
        ask(manager);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
