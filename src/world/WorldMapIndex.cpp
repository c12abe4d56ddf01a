/*
 * Reads the JSON map of games, styles, playlist entries and worlds once, then answers questions
 * about unlocks, new games, stars and names. The constructor does the parsing and the queries only
 * read, taking the finished games and the locale as arguments, so no user state is kept here. Each
 * kind of entry sits in a vector in map order, with a hash from id to position beside it. Counts
 * climb from variant to game to style to world. An unknown id gives a null pointer inside, which
 * each query turns into its own default.
 */
#include "WorldMapIndex.h"

#include "KyLogging.h"

#include <QJsonArray>
#include <QSet>

#include <limits>

namespace {

// Sums run over every variant of every entry of a map that comes from outside: they are kept
// wide and handed out held to what an int can show.
int shown(qint64 stars)
{
    // A sum of 3000000000 comes out as 2147483647, and a negative one as 0.
    return int(qBound<qint64>(0, stars, std::numeric_limits<int>::max()));
}

// Limits maxStars where an entry has it and adds it nowhere else. Values that are not objects pass
// through as they are, so the result keeps the length and order of the input.
QJsonArray entriesWithStarsHeld(const QJsonArray &entries)
{
    QJsonArray result;
    for (const QJsonValue &value : entries) {
        QJsonObject object = value.toObject();
        if (value.isObject() && object.contains(QLatin1String("maxStars")))
            object.insert(QStringLiteral("maxStars"),
                          FinishedGameData::heldStars(object.value(QLatin1String("maxStars")).toInt()));
        result.append(value.isObject() ? QJsonValue(object) : value);
    }
    return result;
}

// A value that is not an array gives an empty list. An element that is not an integer becomes 0
// and is not dropped, so the positions stay the same.
QList<int> intList(const QJsonValue &value)
{
    QList<int> result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue &element : array)
        result.append(element.toInt());
    return result;
}

// Expects an object keyed by locale: {"en": [1, 2], "fr": [3]} gives two lists. A locale without a
// key later reads as an empty list through value().
QHash<QString, QList<int>> perLocaleLists(const QJsonValue &value)
{
    QHash<QString, QList<int>> result;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        result.insert(it.key(), intList(it.value()));
    return result;
}

} // namespace

// Bad or missing input does not stop the parsing: an absent array adds no entries, and absent
// fields become 0, false or empty.
WorldMapIndex::WorldMapIndex(const QJsonObject &map)
{
    for (const QJsonValue &value : map.value(QStringLiteral("games")).toArray()) {
        const QJsonObject object = value.toObject();
        Game game;
        game.id = object.value(QStringLiteral("id")).toInt();
        game.variants = intList(object.value(QStringLiteral("gamesId")));
        game.dependsOn = intList(object.value(QStringLiteral("dependsOn")));
        game.maxStars = FinishedGameData::heldStars(object.value(QStringLiteral("maxStars")).toInt());
        game.styleId = object.value(QStringLiteral("styleId")).toInt();
        game.available = object.value(QStringLiteral("available")).toBool(false);
        game.styleName = object.value(QStringLiteral("styleName")).toObject();
        // The size before the append is the position the entry is about to get. The first entry
        // with an id wins: ids 7, 9, 7 give 7 at 0 and 9 at 1, and the third entry is reached only
        // by loops over the whole vector.
        if (!m_gameById.contains(game.id))
            m_gameById.insert(game.id, m_games.size());
        m_games.append(game);
    }
    // Styles and playlist entries share one layout, so one reader fills both. Availability is kept
    // as raw JSON because it may be one boolean or an object per locale; availableIn decides when
    // asked.
    const auto readGroups = [&map](const QString &key, QVector<Group> &groups, QHash<int, int> &index) {
        for (const QJsonValue &value : map.value(key).toArray()) {
            const QJsonObject object = value.toObject();
            Group group;
            group.id = object.value(QStringLiteral("id")).toInt();
            group.games = perLocaleLists(object.value(QStringLiteral("kygames")));
            group.available = object.value(QStringLiteral("available"));
            group.styleId = object.value(QStringLiteral("styleId")).toInt();
            group.dependsOn = intList(object.value(QStringLiteral("dependsOn")));
            group.styleName = object.value(QStringLiteral("styleName")).toObject();
            if (!index.contains(group.id))
                index.insert(group.id, groups.size());
            groups.append(group);
        }
    };
    readGroups(QStringLiteral("styles"), m_styles, m_styleById);
    readGroups(QStringLiteral("playlist"), m_playlist, m_playlistById);
    for (const QJsonValue &value : map.value(QStringLiteral("worlds")).toArray()) {
        const QJsonObject object = value.toObject();
        World world;
        world.id = object.value(QStringLiteral("id")).toInt();
        world.styles = intList(object.value(QStringLiteral("styles")));
        if (!m_worldById.contains(world.id))
            m_worldById.insert(world.id, m_worlds.size());
        m_worlds.append(world);
    }
}

// The pointer leads into m_games and not to a copy. It holds as long as that vector does not
// change, and after the constructor the methods only read it.
const WorldMapIndex::Game *WorldMapIndex::game(int id) const
{
    const auto it = m_gameById.constFind(id);
    return it == m_gameById.constEnd() ? nullptr : &m_games.at(it.value());
}

const WorldMapIndex::Group *WorldMapIndex::first(const QVector<Group> &groups, const QHash<int, int> &index,
                                                 int id)
{
    const auto it = index.constFind(id);
    return it == index.constEnd() ? nullptr : &groups.at(it.value());
}

bool WorldMapIndex::availableIn(const QJsonValue &available, const QString &locale)
{
    // The views read a style's availability per locale; a plain boolean holds for all.
    if (available.isBool())
        return available.toBool();
    // A locale without an entry, or a value that is neither a boolean nor an object, counts as not
    // available.
    return available.toObject().value(locale).toBool(false);
}

// Every dependency has to be met, and only direct ones are looked at. If an entry depends on game
// 4, whose variants are 10 and 11, finishing either of them is enough. An unknown id counts as
// unlocked, but an unknown dependency keeps the entry locked.
bool WorldMapIndex::kygameIsUnlocked(int kygameId, const Finished &finished) const
{
    const Game *entry = game(kygameId);
    if (!entry)
        return true;
    for (int dependency : entry->dependsOn) {
        const Game *needed = game(dependency);
        if (!needed)
            return false;
        const QList<int> &variants = needed->variants;
        bool met = false;
        if (variants.size() == 1)
            met = finished.contains(variants.at(0));
        else if (variants.size() == 2)
            met = finished.contains(variants.at(0)) || finished.contains(variants.at(1));
        if (!met)
            return false;
    }
    return true;
}

// One unlocked game is enough to open the group. A group without games for the locale stays
// locked, as does an unknown one.
bool WorldMapIndex::groupUnlocked(const Group *group, const QString &locale, const Finished &finished) const
{
    if (!group)
        return false;
    for (int gameId : group->games.value(locale)) {
        if (kygameIsUnlocked(gameId, finished))
            return true;
    }
    return false;
}

bool WorldMapIndex::styleIsUnlocked(int styleId, const QString &locale, const Finished &finished) const
{
    return groupUnlocked(first(m_styles, m_styleById, styleId), locale, finished);
}

bool WorldMapIndex::playlistIsUnlocked(int entryId, const QString &locale, const Finished &finished) const
{
    return groupUnlocked(first(m_playlist, m_playlistById, entryId), locale, finished);
}

// Counts variants not finished yet, whether or not the game is unlocked: two variants with one
// finished give 1.
int WorldMapIndex::nbNewInGame(int gameId, const Finished &finished) const
{
    const Game *entry = game(gameId);
    if (!entry)
        return 0;
    int count = 0;
    for (int variant : entry->variants)
        count += finished.contains(variant) ? 0 : 1;
    return count;
}

// A style that is not available in this locale has nothing new, whatever its games hold. The star
// methods do not ask about availability.
int WorldMapIndex::nbNewInStyle(int styleId, const QString &locale, const Finished &finished) const
{
    const Group *style = first(m_styles, m_styleById, styleId);
    if (!style || !availableIn(style->available, locale))
        return 0;
    qint64 count = 0;
    for (int gameId : style->games.value(locale))
        count += nbNewInGame(gameId, finished);
    return shown(count);
}

// Adds up the styles one by one, so a game listed in two of the world's styles is counted in both.
int WorldMapIndex::nbNewInWorld(int worldId, const QString &locale, const Finished &finished) const
{
    const auto it = m_worldById.constFind(worldId);
    if (it == m_worldById.constEnd())
        return 0;
    qint64 count = 0;
    for (int styleId : m_worlds.at(it.value()).styles)
        count += nbNewInStyle(styleId, locale, finished);
    return shown(count);
}

int WorldMapIndex::maxStars(int gameId) const
{
    const Game *entry = game(gameId);
    return entry ? entry->maxStars : 0;
}

// Each variant's stars are held to the allowed range before they are added, so one odd value
// cannot distort the sum. Ids without a game entry add nothing.
qint64 WorldMapIndex::starsOf(const Group &group, const QString &locale, const Finished &finished) const
{
    qint64 stars = 0;
    for (int gameId : group.games.value(locale)) {
        if (const Game *entry = game(gameId)) {
            for (int variant : entry->variants)
                stars += FinishedGameData::heldStars(finished.value(variant).nbStars);
        }
    }
    return stars;
}

// The maximum applies to each variant: 3 stars and 2 variants give 6. The cast comes before the
// multiplication so that the product is already computed in 64 bits.
qint64 WorldMapIndex::maxStarsOf(const Group &group, const QString &locale) const
{
    qint64 stars = 0;
    for (int gameId : group.games.value(locale)) {
        if (const Game *entry = game(gameId))
            stars += qint64(entry->maxStars) * entry->variants.size();
    }
    return stars;
}

// Goes through the vector and not the hash, so styles that share the id are all summed. An unknown
// id matches none and gives 0.
int WorldMapIndex::styleNbStars(int styleId, const QString &locale, const Finished &finished) const
{
    qint64 stars = 0;
    for (const Group &style : m_styles) {
        if (style.id == styleId)
            stars += starsOf(style, locale, finished);
    }
    return shown(stars);
}

int WorldMapIndex::styleMaxStars(int styleId, const QString &locale) const
{
    const Group *style = first(m_styles, m_styleById, styleId);
    return style ? shown(maxStarsOf(*style, locale)) : 0;
}

int WorldMapIndex::playlistNbStars(int entryId, const QString &locale, const Finished &finished) const
{
    qint64 stars = 0;
    for (const Group &entry : m_playlist) {
        if (entry.id == entryId)
            stars += starsOf(entry, locale, finished);
    }
    return shown(stars);
}

int WorldMapIndex::playlistMaxStars(int entryId, const QString &locale) const
{
    const Group *entry = first(m_playlist, m_playlistById, entryId);
    return entry ? shown(maxStarsOf(*entry, locale)) : 0;
}

// Each style's sum arrives already held to an int; adding them in 64 bits and holding the total
// again keeps many large styles from overflowing.
int WorldMapIndex::worldNbStars(int worldId, const QString &locale, const Finished &finished) const
{
    const auto it = m_worldById.constFind(worldId);
    if (it == m_worldById.constEnd())
        return 0;
    qint64 stars = 0;
    for (int styleId : m_worlds.at(it.value()).styles)
        stars += styleNbStars(styleId, locale, finished);
    return shown(stars);
}

int WorldMapIndex::worldMaxStars(int worldId, const QString &locale) const
{
    const auto it = m_worldById.constFind(worldId);
    if (it == m_worldById.constEnd())
        return 0;
    qint64 stars = 0;
    for (int styleId : m_worlds.at(it.value()).styles)
        stars += styleMaxStars(styleId, locale);
    return shown(stars);
}

int WorldMapIndex::userNbStars(const QString &locale, const Finished &finished) const
{
    qint64 stars = 0;
    for (const World &world : m_worlds)
        stars += worldNbStars(world.id, locale, finished);
    for (const Group &entry : m_playlist) {
        for (int gameId : entry.games.value(locale)) {
            // This entry hides the playlist entry of the outer loop. That works because the list
            // of ids was taken from the outer one before the loop body began.
            const Game *entry = game(gameId);
            if (!entry)
                continue;
            for (int variant : entry->variants) {
                const int won = FinishedGameData::heldStars(finished.value(variant).nbStars);
                qCDebug(LOG_CAT_WORLD) << "playlistgame_id" << variant;
                qCDebug(LOG_CAT_WORLD) << "+ star " << won;
                stars += won;
            }
        }
    }
    return shown(stars);
}

int WorldMapIndex::userMaxStars(const QString &locale) const
{
    qint64 stars = 0;
    for (const World &world : m_worlds)
        stars += worldMaxStars(world.id, locale);
    return shown(stars);
}

// Works in two passes, since an entry may depend on a style that comes later in the map: the first
// collects the met styles, the second tests the dependencies against them. If style 20 is
// available with variants 1 and 2 and 2 is finished, an entry that depends on 20 is unlocked. The
// result holds styleIds, without those already unlocked.
QList<int> WorldMapIndex::newlyUnlocked(const QList<int> &finishedIds, const QList<int> &unlocked) const
{
    const QSet<int> done(finishedIds.begin(), finishedIds.end());
    const QSet<int> already(unlocked.begin(), unlocked.end());
    // A "games" dependency names a styleId; it is met by a finished variant of any available
    // entry carrying that styleId.
    QSet<int> metStyles;
    for (const Game &entry : m_games) {
        if (!entry.available)
            continue;
        for (int variant : entry.variants) {
            if (done.contains(variant)) {
                metStyles.insert(entry.styleId);
                break;
            }
        }
    }
    QList<int> result;
    for (const Game &entry : m_games) {
        if (already.contains(entry.styleId))
            continue;
        // Starts as met, so an entry without dependencies is unlocked at once.
        bool met = true;
        for (int dependency : entry.dependsOn) {
            if (!metStyles.contains(dependency)) {
                met = false;
                break;
            }
        }
        if (met)
            result.append(entry.styleId);
    }
    for (const Group &entry : m_playlist) {
        if (already.contains(entry.styleId))
            continue;
        bool met = true;
        // Playlist dependencies are compared with the finished ids themselves, not with the met
        // styles used for games.
        for (int dependency : entry.dependsOn) {
            if (!done.contains(dependency)) {
                met = false;
                break;
            }
        }
        if (met)
            result.append(entry.styleId);
    }
    return result;
}

// Returns a copy of the raw map for use as JSON, with the same limit on maxStars that the
// constructor applies to games. Only these three arrays are touched; worlds, other keys and a
// value that is not an array stay as they were.
QJsonObject WorldMapIndex::withStarsHeld(const QJsonObject &map)
{
    QJsonObject held = map;
    for (const QString &key :
         {QStringLiteral("games"), QStringLiteral("styles"), QStringLiteral("playlist")}) {
        if (map.value(key).isArray())
            held.insert(key, entriesWithStarsHeld(map.value(key).toArray()));
    }
    return held;
}

// Games are found by one of their variants, playlist entries by their styleId. Games are searched
// first, so they win when a number occurs in both. A name missing for the locale gives an empty
// string, and so does an unknown id.
QString WorldMapIndex::gameName(int id, const QString &locale) const
{
    for (const Game &entry : m_games) {
        if (entry.variants.contains(id))
            return entry.styleName.value(locale).toString();
    }
    for (const Group &entry : m_playlist) {
        if (entry.styleId == id)
            return entry.styleName.value(locale).toString();
    }
    return QString();
}
