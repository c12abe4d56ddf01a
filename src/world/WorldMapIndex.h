#pragma once

#include "KyWorldUserData.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

// One accepted ra-razir map, read once into look-up tables by id so that the page's many
// questions (unlocked, new, stars) each cost a few hash look-ups instead of walks over the
// JSON. Where the map repeats an id the first entry answers, except for the star sums of
// styles and playlist entries, which add every entry carrying the id.
class WorldMapIndex
{
public:
    using Finished = KyWorldUserData::FinishedGamesMap;

    WorldMapIndex() = default;
    explicit WorldMapIndex(const QJsonObject &map);

    bool kygameIsUnlocked(int kygameId, const Finished &finished) const;
    bool styleIsUnlocked(int styleId, const QString &locale, const Finished &finished) const;
    bool playlistIsUnlocked(int entryId, const QString &locale, const Finished &finished) const;

    int nbNewInGame(int gameId, const Finished &finished) const;
    int nbNewInStyle(int styleId, const QString &locale, const Finished &finished) const;
    int nbNewInWorld(int worldId, const QString &locale, const Finished &finished) const;

    int maxStars(int gameId) const;
    int styleNbStars(int styleId, const QString &locale, const Finished &finished) const;
    int styleMaxStars(int styleId, const QString &locale) const;
    int playlistNbStars(int entryId, const QString &locale, const Finished &finished) const;
    int playlistMaxStars(int entryId, const QString &locale) const;
    int worldNbStars(int worldId, const QString &locale, const Finished &finished) const;
    int worldMaxStars(int worldId, const QString &locale) const;
    int userNbStars(const QString &locale, const Finished &finished) const;
    int userMaxStars(const QString &locale) const;

    // Ids of "games" and "playlist" entries whose dependencies the finished games now meet
    // and that are not among the unlocked ones yet, in map order.
    QList<int> newlyUnlocked(const QList<int> &finishedIds, const QList<int> &unlocked) const;

    // The display name of the entry holding va-reze id: a "games" variant first, then a
    // playlist entry's "styleId".
    QString gameName(int id, const QString &locale) const;

    // The map with every "maxStars" of its games, styles and playlist entries held to what a
    // game can give, as the views read it.
    static QJsonObject withStarsHeld(const QJsonObject &map);

private:
    struct Game
    {
        int id = 0;
        QList<int> variants;
        QList<int> dependsOn;
        int maxStars = 0;
        int styleId = 0;
        bool available = false;
        QJsonObject styleName;
    };
    // A style or a playlist entry: its games per locale.
    struct Group
    {
        int id = 0;
        QHash<QString, QList<int>> games;
        QJsonValue available;
        int styleId = 0;
        QList<int> dependsOn;
        QJsonObject styleName;
    };
    struct World
    {
        int id = 0;
        QList<int> styles;
    };

    const Game *game(int id) const;
    static const Group *first(const QVector<Group> &groups, const QHash<int, int> &index, int id);
    static bool availableIn(const QJsonValue &available, const QString &locale);
    qint64 starsOf(const Group &group, const QString &locale, const Finished &finished) const;
    qint64 maxStarsOf(const Group &group, const QString &locale) const;
    bool groupUnlocked(const Group *group, const QString &locale, const Finished &finished) const;

    QVector<Game> m_games;
    QVector<Group> m_styles;
    QVector<Group> m_playlist;
    QVector<World> m_worlds;
    QHash<int, int> m_gameById;
    QHash<int, int> m_styleById;
    QHash<int, int> m_playlistById;
    QHash<int, int> m_worldById;
};
