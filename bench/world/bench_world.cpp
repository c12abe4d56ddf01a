// One refresh of the va-reze page: every map query once for each world, style, playlist entry
// and game, on a synthetic map of 10 worlds, 200 styles, 2,000 games, 200 playlist entries and
// 1,000 finished games; beside it one plain walk over the same JSON for scale.

#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWorlds = 10;
constexpr int kStyles = 200;
constexpr int kGames = 2000;
constexpr int kPlaylist = 200;
constexpr int kFinished = 1000;

QJsonArray ids(int first, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(first + i);
    return array;
}

QJsonObject perLocale(const QJsonValue &value)
{
    return QJsonObject{{"en_US", value}, {"fr_FR", value}};
}

QJsonObject syntheticMap()
{
    QJsonArray games;
    for (int g = 0; g < kGames; ++g) {
        // Every other game has two variants; each depends on the previous game of its style.
        const QJsonArray variants =
            g % 2 ? QJsonArray{10000 + 2 * g, 10001 + 2 * g} : QJsonArray{10000 + 2 * g};
        games.append(QJsonObject{{"id", g},
                                 {"gamesId", variants},
                                 {"maxStars", 3},
                                 {"styleId", 5000 + g},
                                 {"available", true},
                                 {"dependsOn", g % 10 ? QJsonArray{g - 1} : QJsonArray{}},
                                 {"styleName", perLocale(QStringLiteral("Game %1").arg(g))}});
    }
    QJsonArray styles;
    for (int s = 0; s < kStyles; ++s)
        styles.append(
            QJsonObject{{"id", s}, {"kygames", perLocale(ids(s * 10, 10))}, {"available", perLocale(true)}});
    QJsonArray worlds;
    for (int w = 0; w < kWorlds; ++w)
        worlds.append(QJsonObject{{"id", w}, {"styles", ids(w * 20, 20)}});
    QJsonArray playlist;
    for (int p = 0; p < kPlaylist; ++p)
        playlist.append(QJsonObject{{"id", p},
                                    {"styleId", 9000 + p},
                                    {"kygames", perLocale(ids(p * 10, 3))},
                                    {"dependsOn", QJsonArray{10000 + p}},
                                    {"gameName", perLocale(QStringLiteral("Entry %1").arg(p))}});
    return QJsonObject{{"format", 4},    {"worlds", worlds},     {"styles", styles},
                       {"games", games}, {"playlist", playlist}, {"assetPacks", QJsonArray()}};
}

struct Fixture
{
    Fixture()
        : manager(nullptr, dir.path(), &network)
    {
        QLoggingCategory::setFilterRules(QStringLiteral("world.debug=false"));
        map = syntheticMap();
        manager.handleWorldDataReceivedFromWeb(QJsonObject{{"map", map}});
        auto progress = KyWorldUserDataPtr::create();
        KyWorldUserData::FinishedGamesMap finished;
        for (int i = 0; i < kFinished; ++i)
            finished.insert(10000 + 3 * i, FinishedGameData{1 + i % 3, QTime()});
        progress->setFinishedGames(finished);
        manager.userDataManager()->mergeLocalData(progress);
    }
    QTemporaryDir dir;
    QNetworkAccessManager network;
    WorldManager manager;
    QJsonObject map;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_Refresh(benchmark::State &state)
{
    WorldManager &m = fixture().manager;
    for (auto _ : state) {
        long long sum = m.userNbStars() + m.userMaxStars() + m.nbUpdatedGames();
        for (int w = 0; w < kWorlds; ++w)
            sum += m.nbNewInWorld(w) + m.worldNbStars(w) + m.worldMaxStars(w);
        for (int s = 0; s < kStyles; ++s)
            sum += m.styleIsUnlocked(s) + m.nbNewInStyle(s) + m.styleNbStars(s) + m.styleMaxStars(s);
        for (int p = 0; p < kPlaylist; ++p)
            sum += m.playlistIsUnlocked(p) + m.playlistNbStars(p) + m.playlistMaxStars(p);
        for (int g = 0; g < kGames; ++g)
            sum += m.kygameIsUnlocked(g) + m.nbNewInGame(g) + m.maxStars(g);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State &state)
{
    const QJsonObject &map = fixture().map;
    for (auto _ : state) {
        long long sum = 0;
        for (const QString &key : {QStringLiteral("worlds"), QStringLiteral("styles"),
                                   QStringLiteral("games"), QStringLiteral("playlist")}) {
            for (const QJsonValue &entry : map.value(key).toArray())
                sum += entry.toObject().value(QStringLiteral("id")).toInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
