// The ra-razir data as the program keeps it ("data/world", binary JSON) and as the web service
// sends it (JSON text): the map with its stars held, the progress beside it, and every question
// the va-reze page asks of them.
#include "KyWorldUserData.h"
#include "WorldMapIndex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

#include <cstdint>

namespace {

// Gathers into one set the numbers an entry holds under the three keys. A missing or non-numeric
// value counts as 0, so {"id":4,"gamesId":[7,"x"]} gives 4, 0 and 7, and 0 is then asked about
// like the others.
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

// A document that is null or no object gives an empty root, and the questions without an id are
// still asked of the empty map.
void ask(const QJsonDocument &document)
{
    const QJsonObject root = document.object();
    // The index and the id sets below come from this same map, so the ids asked about are those
    // the index was built from.
    const QJsonObject map = WorldMapIndex::withStarsHeld(root.value(QStringLiteral("map")).toObject());
    const WorldMapIndex index(map);
    const KyWorldUserDataPtr progress = KyWorldUserData::fromJsonApi(root.value(QStringLiteral("progress")));
    // The progress pointer may be null; empty collections then stand for a user who has finished
    // and unlocked nothing.
    const KyWorldUserData::FinishedGamesMap finished =
        progress ? progress->getFinishedGames() : KyWorldUserData::FinishedGamesMap();
    const QList<int> unlocked = progress ? progress->getUnlockedGames() : QList<int>();
    const QSet<int> games = ids(map, "games");
    const QSet<int> styles = ids(map, "styles");
    const QSet<int> playlist = ids(map, "playlist");
    const QSet<int> worlds = ids(map, "worlds");
    // Questions that take a locale are repeated for both; those on a game alone follow once, after
    // this loop.
    for (const QString &locale : {QStringLiteral("en_US"), QStringLiteral("fr_FR")}) {
        index.userNbStars(locale, finished);
        index.userMaxStars(locale);
        for (int id : worlds) {
            index.worldNbStars(id, locale, finished);
            index.worldMaxStars(id, locale);
            index.nbNewInWorld(id, locale, finished);
        }
        for (int id : styles) {
            index.styleIsUnlocked(id, locale, finished);
            index.styleNbStars(id, locale, finished);
            index.styleMaxStars(id, locale);
            index.nbNewInStyle(id, locale, finished);
        }
        for (int id : playlist) {
            index.playlistIsUnlocked(id, locale, finished);
            index.playlistNbStars(id, locale, finished);
            index.playlistMaxStars(id, locale);
        }
        for (int id : games)
            index.gameName(id, locale);
    }
    for (int id : games) {
        index.kygameIsUnlocked(id, finished);
        index.nbNewInGame(id, finished);
        index.maxStars(id);
    }
    // Both lists come from the progress, so they may hold ids the map does not name.
    index.newlyUnlocked(finished.keys(), unlocked);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The same bytes are tried in both formats. Those that do not parse in one give a null
    // document there, which ask() takes as an empty map. The warning is switched off around the
    // binary reader because Qt marks it deprecated.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    ask(QJsonDocument::fromBinaryData(bytes, QJsonDocument::Validate));
    QT_WARNING_POP
    ask(QJsonDocument::fromJson(bytes));
    return 0;
}
