/*
 * Checks the queries over a world map's JSON (what is unlocked, how many variants are new, star
 * sums and maxima) and the step that turns an instrument's results into finished games. The index
 * tests build a WorldMapIndex from a JSON literal and hand it the finished variants, keyed by
 * variant id, with each query, so the answers depend on those two inputs. The later tests call
 * WorldManager: its static helpers merge results and join names, and an instance whose owner and
 * profile lookups come from the test shows when results are recorded.
 */
#include "NotificationHandler.h"
#include "WorldManager.h"
#include "WorldMapIndex.h"
#include "WorldUserDataManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

namespace {

using Finished = KyWorldUserData::FinishedGamesMap;

// A literal that does not parse gives an empty object instead of an error, so a typo in a test map
// shows up as lookups that find nothing.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// One map for the queries: games of 0 to 3 variants, a dependency on a missing entry, a style
// available per locale, one with a plain boolean, one without, a repeated style id.
const char *const kQueryMap = R"({
  "games": [
    {"id": 1, "gamesId": [], "maxStars": 3},
    {"id": 2, "gamesId": [21], "maxStars": 3},
    {"id": 3, "gamesId": [31, 32], "maxStars": 3, "dependsOn": [2]},
    {"id": 4, "gamesId": [41, 42, 43], "maxStars": 3, "dependsOn": [3]},
    {"id": 5, "gamesId": [51], "dependsOn": [1]},
    {"id": 6, "gamesId": [61], "dependsOn": [4]},
    {"id": 7, "gamesId": [71], "dependsOn": [99]},
    {"id": 3, "gamesId": [], "maxStars": 9}
  ],
  "styles": [
    {"id": 100, "kygames": {"en_US": [2, 3], "fr_FR": [2]}, "available": {"en_US": true, "fr_FR": false}},
    {"id": 101, "kygames": {"en_US": [4]}, "available": true},
    {"id": 102, "kygames": {"en_US": [3]}},
    {"id": 100, "kygames": {"en_US": [4]}, "available": false}
  ],
  "worlds": [{"id": 1, "styles": [100, 101]}, {"id": 2}],
  "playlist": [
    {"id": 500, "kygames": {"en_US": [2]}},
    {"id": 501, "kygames": {"en_US": [3]}}
  ]
})";

// Takes pairs of variant id and stars and leaves the best time at its default. The ids are those
// listed in "gamesId", not the "id" of a game entry; a repeated id keeps the last stars.
Finished finished(const QList<QPair<int, int>> &starsById)
{
    Finished map;
    for (const auto &pair : starsById) {
        FinishedGameData data;
        data.nbStars = pair.second;
        map.insert(pair.first, data);
    }
    return map;
}

// The defaults describe a finished game without a best time; pass done = false for a slot whose
// game was played but not completed.
KyGameInfos info(int id, const QString &name, int stars, const QTime &time = QTime(), bool done = true)
{
    KyGameInfos i;
    i.gameId = id;
    i.name = name;
    i.nbStars = stars;
    i.bestTime = time;
    i.finished = done;
    return i;
}

} // namespace

// QtTest finds the private slots through the meta-object, which is why the .moc is included at the
// end. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row.
class TestWorldMap : public QObject
{
    Q_OBJECT

private slots:
    // A game opens when a variant of the entry it depends on is finished. Entry 4 depends on entry
    // 3, whose variants are 31 and 32, so either id opens it. Dependencies with no variants (5 on
    // 1), with three (6 on 4, even with all of them finished) or on an absent entry (7 on 99) stay
    // locked, while an id the map does not have, 99, reads as unlocked.
    void gameUnlocking_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QList<int>>("done");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("no dependency") << 1 << QList<int>{} << true;
        QTest::newRow("no such entry") << 99 << QList<int>{} << true;
        QTest::newRow("one variant, not finished") << 3 << QList<int>{} << false;
        QTest::newRow("one variant, finished") << 3 << QList<int>{21} << true;
        QTest::newRow("two variants, first") << 4 << QList<int>{31} << true;
        QTest::newRow("two variants, second") << 4 << QList<int>{32} << true;
        QTest::newRow("dependency without variants") << 5 << QList<int>{} << false;
        QTest::newRow("dependency with three variants") << 6 << QList<int>{41, 42, 43} << false;
        QTest::newRow("dependency on no entry") << 7 << QList<int>{} << false;
    }
    void gameUnlocking()
    {
        QFETCH(int, game);
        QFETCH(QList<int>, done);
        QFETCH(bool, unlocked);
        // Default data is enough here: being a key in the map is what marks a variant as finished,
        // whatever its stars.
        Finished map;
        for (int id : done)
            map.insert(id, FinishedGameData());
        QCOMPARE(WorldMapIndex(parse(kQueryMap)).kygameIsUnlocked(game, map), unlocked);
    }

    // A variant is new until its id is among the finished ones, and the groups add up their games.
    // Style 100 in English lists games 2 and 3, so 1 + 2 = 3 variants; its second entry is marked
    // unavailable and adds nothing.
    void newCounts()
    {
        const WorldMapIndex index(parse(kQueryMap));
        const QString en = QStringLiteral("en_US");
        const QString fr = QStringLiteral("fr_FR");
        QCOMPARE(index.nbNewInGame(3, {}), 2);
        QCOMPARE(index.nbNewInGame(3, finished({{31, 1}})), 1);
        // Unlike the unlock query, which answers true for an unknown id, the count for one is 0.
        QCOMPARE(index.nbNewInGame(99, {}), 0);
        QCOMPARE(index.nbNewInStyle(100, en, {}), 3);
        QCOMPARE(index.nbNewInStyle(100, fr, {}), 0); // not available in French
        QCOMPARE(index.nbNewInStyle(101, en, {}), 3); // a plain boolean holds for every locale
        QCOMPARE(index.nbNewInStyle(101, fr, {}), 0); // no French list
        QCOMPARE(index.nbNewInStyle(102, en, {}), 0); // no "available"
        QCOMPARE(index.nbNewInWorld(1, en, {}), 6);
        // Of the six variants 21, 31, 32, 41, 42 and 43, the two finished ones drop out and four
        // remain.
        QCOMPARE(index.nbNewInWorld(1, en, finished({{21, 1}, {31, 1}})), 4);
        // World 2 exists without a "styles" list and world 3 does not exist; both count 0.
        QCOMPARE(index.nbNewInWorld(2, en, {}), 0);
        QCOMPARE(index.nbNewInWorld(3, en, {}), 0);
    }

    // Won stars are summed per variant, and a game's maximum is its "maxStars" times its number of
    // variants. With the progress below, game 2 has won 1, game 3 has 2 + 3 = 5 and game 4 has 1.
    void stars()
    {
        const WorldMapIndex index(parse(kQueryMap));
        const QString en = QStringLiteral("en_US");
        const Finished done = finished({{21, 1}, {31, 2}, {32, 3}, {41, 1}});
        QCOMPARE(index.maxStars(3), 3); // the first entry with the id
        QCOMPARE(index.maxStars(99), 0);
        // Every style entry with the id adds its stars; the maximum reads the first only.
        QCOMPARE(index.styleNbStars(100, en, done), 1 + 5 + 1);
        // Game 2 has one variant and game 3 has two, at 3 stars each: 3 + 6. Game 4 of the second
        // entry would add 9 more if the maximum read it too.
        QCOMPARE(index.styleMaxStars(100, en), 3 + 6);
        // Style 100 gives 7 as above, and style 101 adds the 1 star of game 4 again: a game listed
        // in two styles counts in both.
        QCOMPARE(index.worldNbStars(1, en, done), 7 + 1);
        // Style 101 holds game 4 with three variants, 3 * 3 = 9.
        QCOMPARE(index.worldMaxStars(1, en), 9 + 9);
        QCOMPARE(index.playlistNbStars(501, en, done), 5);
        QCOMPARE(index.playlistMaxStars(501, en), 6);
        // The user's won stars are those of the worlds (8) plus those of the playlist entries 500
        // (1) and 501 (5), so games 2 and 3 count again here.
        QCOMPARE(index.userNbStars(en, done), 8 + 1 + 5);
        // The maximum covers the worlds alone. The playlist entries would bring 3 + 6 more, so won
        // stars and maximum do not span the same games.
        QCOMPARE(index.userMaxStars(en), 18);
        QCOMPARE(index.styleNbStars(100, QStringLiteral("de_DE"), done), 0);

        // Shows the same difference on its own: the world has no styles, so the maximum is 0, yet
        // the playlist's game 2 still yields the star won on variant 21.
        const WorldMapIndex playlistOnly(parse(R"({"games": [{"id": 2, "gamesId": [21]}],
            "worlds": [{"id": 1}], "playlist": [{"id": 5, "kygames": {"en_US": [2]}}]})"));
        QCOMPARE(playlistOnly.userMaxStars(en), 0);
        QCOMPARE(playlistOnly.userNbStars(en, done), 1);
    }

    // Star counts from a hostile map or progress: each game's are held to 0..3 when read, so
    // that no sum overflows (a sanitizer build halts on it, a release build shows negatives).
    void hostileStarCounts_data()
    {
        QTest::addColumn<qint64>("maxStars");
        QTest::addColumn<qint64>("won");
        QTest::addColumn<int>("heldMax");
        QTest::addColumn<int>("heldWon");
        QTest::newRow("huge") << qint64(2000000000) << qint64(2000000000) << 3 << 3;
        QTest::newRow("int max") << qint64(2147483647) << qint64(2147483647) << 3 << 3;
        QTest::newRow("negative") << qint64(-2000000000) << qint64(-7) << 0 << 0;
        // Written as a subtraction because 2147483648 does not fit in an int, so the minimum
        // cannot be spelled as one negated int literal.
        QTest::newRow("int min") << qint64(-2147483647 - 1) << qint64(-2147483647 - 1) << 0 << 0;
        QTest::newRow("in range") << qint64(2) << qint64(1) << 2 << 1;
    }
    void hostileStarCounts()
    {
        QFETCH(qint64, maxStars);
        QFETCH(qint64, won);
        QFETCH(int, heldMax);
        QFETCH(int, heldWon);
        const QString en = QStringLiteral("en_US");
        // Two styles of two variants each in one world, and a playlist entry with the same game.
        QJsonObject map = parse(R"({
          "games": [{"id": 1, "gamesId": [11, 12]}, {"id": 2, "gamesId": [21, 22]}],
          "styles": [{"id": 100, "kygames": {"en_US": [1, 2]}, "maxStars": 0},
                     {"id": 101, "kygames": {"en_US": [2, 1]}}],
          "worlds": [{"id": 1, "styles": [100, 101, 100]}],
          "playlist": [{"id": 500, "kygames": {"en_US": [1, 2]}, "maxStars": 0}]})");
        // QJsonObject and QJsonArray hand out copies, so the changed game has to be put back into
        // the array and the array back into the map. A double holds each 32-bit value of the table
        // exactly.
        QJsonArray games = map.value("games").toArray();
        for (int i = 0; i < games.size(); ++i) {
            QJsonObject game = games.at(i).toObject();
            game.insert("maxStars", double(maxStars));
            games[i] = game;
        }
        map.insert("games", games);
        QJsonObject progressJson;
        QJsonArray finishedArray;
        for (int variant : {11, 12, 21, 22})
            finishedArray.append(QJsonObject{{"id", variant}, {"nbStars", double(won)}, {"bestTime", ""}});
        progressJson.insert("finished_games", finishedArray);
        const KyWorldUserDataPtr progress = KyWorldUserData::fromJsonApi(progressJson);
        QVERIFY(progress);
        // The progress reader has already held the stars, so the sums below start from values in
        // 0..3.
        const Finished done = progress->getFinishedGames();
        QCOMPARE(done.size(), 4);
        for (const FinishedGameData &game : done)
            QCOMPARE(game.nbStars, heldWon);

        const WorldMapIndex index(map);
        QCOMPARE(index.maxStars(1), heldMax);
        // Two games of two variants make four per style. Unheld, the "huge" row would need 4 *
        // 2000000000, far beyond an int.
        QCOMPARE(index.styleMaxStars(100, en), 4 * heldMax);
        QCOMPARE(index.styleNbStars(100, en, done), 4 * heldWon);
        // The world names three styles, 100 twice, and a repeat counts again: 3 * 4 = 12.
        QCOMPARE(index.worldMaxStars(1, en), 12 * heldMax);
        QCOMPARE(index.worldNbStars(1, en, done), 12 * heldWon);
        QCOMPARE(index.playlistMaxStars(500, en), 4 * heldMax);
        QCOMPARE(index.userMaxStars(en), 12 * heldMax);
        // Twelve from the world and four from the playlist entry, which the maximum above leaves
        // out.
        QCOMPARE(index.userNbStars(en, done), 16 * heldWon);
        // Counts that bypass the readers are held all the same.
        Finished raw;
        // Filling the map directly skips fromJsonApi, so this time the index itself has to hold
        // the values. The bound keeps the conversion from qint64 to int in range.
        for (int variant : {11, 12, 21, 22})
            raw.insert(variant, FinishedGameData{int(qBound<qint64>(INT_MIN, won, INT_MAX)), QTime()});
        QCOMPARE(index.userNbStars(en, raw), 16 * heldWon);

        // The views read "maxStars" from the map itself.
        const QJsonObject shown = WorldMapIndex::withStarsHeld(map);
        for (const QJsonValue &game : shown.value("games").toArray())
            QCOMPARE(game.toObject().value("maxStars").toInt(), heldMax);
        // Only the games' values are to be held: a style keeps the "maxStars" it had, and one
        // without the key must not gain it.
        QCOMPARE(shown.value("styles").toArray().at(0).toObject().value("maxStars").toInt(), 0);
        QVERIFY(!shown.value("styles").toArray().at(1).toObject().contains("maxStars"));

        // An instrument's report is held too.
        QStringList completed;
        QStringList improved;
        const Finished reported = WorldManager::collectFinishedGames(
            {}, {info(11, "A", int(qBound<qint64>(INT_MIN, won, INT_MAX)))}, &completed, &improved);
        // The stored map is empty, so variant 11 is reported as new and its stars come straight
        // from the instrument's value.
        QCOMPARE(reported.value(11).nbStars, heldWon);
    }

    // A style or playlist entry opens through the games it lists for the locale. Style 102 lists
    // game 3, which waits for variant 21; a missing list or an unknown id leaves the group locked.
    void groupUnlocking()
    {
        const WorldMapIndex index(parse(kQueryMap));
        QVERIFY(!index.styleIsUnlocked(102, QStringLiteral("en_US"), {}));
        QVERIFY(index.styleIsUnlocked(102, QStringLiteral("en_US"), finished({{21, 1}})));
        // "available" is false for French, yet the style is unlocked: game 2 depends on nothing,
        // and availability plays no part in this query.
        QVERIFY(index.styleIsUnlocked(100, QStringLiteral("fr_FR"), {}));
        QVERIFY(!index.styleIsUnlocked(101, QStringLiteral("fr_FR"), {}));
        QVERIFY(!index.styleIsUnlocked(999, QStringLiteral("en_US"), {}));
        QVERIFY(index.playlistIsUnlocked(500, QStringLiteral("en_US"), {}));
        QVERIFY(!index.playlistIsUnlocked(501, QStringLiteral("en_US"), {}));
    }

    // Unlike the queries above, "dependsOn" of a game names a "styleId" here and is met by a
    // finished variant of that style. The result leaves out what is already unlocked.
    void unlockRules_data()
    {
        QTest::addColumn<QList<int>>("done");
        QTest::addColumn<QList<int>>("unlocked");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("nothing finished") << QList<int>{} << QList<int>{} << QList<int>{10};
        // Variant 11 belongs to style 10, which opens 20; playlist entry 900 asks for 11 itself.
        // Entry 901 stays locked, as it wants the id 10 and not a variant of style 10.
        QTest::newRow("first game") << QList<int>{11} << QList<int>{10} << QList<int>{20, 900};
        // Style 30 is reported although it is unavailable; the flag matters only once another
        // entry depends on it.
        QTest::newRow("either variant") << QList<int>{11, 22} << QList<int>{10, 20, 900} << QList<int>{30};
        // Variant 31 is finished, but its style 30 is unavailable, so style 40 does not open.
        QTest::newRow("unavailable entry meets nothing")
            << QList<int>{11, 22, 31} << QList<int>{10, 20, 900, 30} << QList<int>{};
        QTest::newRow("playlist needs the very id")
            << QList<int>{10} << QList<int>{10, 20} << QList<int>{901};
    }
    void unlockRules()
    {
        QFETCH(QList<int>, done);
        QFETCH(QList<int>, unlocked);
        QFETCH(QList<int>, expected);
        const WorldMapIndex index(parse(R"({
          "games": [
            {"id": 1, "styleId": 10, "gamesId": [11], "available": true},
            {"id": 2, "styleId": 20, "gamesId": [21, 22], "dependsOn": [10], "available": true},
            {"id": 3, "styleId": 30, "gamesId": [31], "dependsOn": [20], "available": false},
            {"id": 4, "styleId": 40, "gamesId": [41], "dependsOn": [30], "available": true}
          ],
          "playlist": [{"styleId": 900, "dependsOn": [11]}, {"styleId": 901, "dependsOn": [10]}]
        })"));
        // The order is part of the comparison: games come before playlist entries, as in 20, 900.
        QCOMPARE(index.newlyUnlocked(done, unlocked), expected);
    }

    // Each row is merged against one stored result: game 5 with 2 stars in 1:10. The output holds
    // just the games that are new or better, and their names go to the completed or the improved
    // list.
    void finishedGames_data()
    {
        QTest::addColumn<QList<KyGameInfos>>("infos");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("stars");
        QTest::addColumn<QList<QTime>>("times");
        QTest::addColumn<QStringList>("completed");
        QTest::addColumn<QStringList>("improved");
        const QTime stored(0, 1, 10);
        QTest::newRow("new") << QList<KyGameInfos>{info(7, "Blues", 3)} << QList<int>{7} << QList<int>{3}
                             << QList<QTime>{QTime()} << QStringList{"Blues"} << QStringList{};
        // Stars and time are judged separately: the report has no time, so the stored 1:10 is kept
        // beside the 3 new stars.
        QTest::newRow("more stars") << QList<KyGameInfos>{info(5, "Rock", 3)} << QList<int>{5}
                                    << QList<int>{3} << QList<QTime>{stored} << QStringList{}
                                    << QStringList{"Rock"};
        // The opposite case: one star is fewer than the stored two, so 2 stays, while 1:00
        // replaces 1:10.
        QTest::newRow("better time") << QList<KyGameInfos>{info(5, "Rock", 1, QTime(0, 1))} << QList<int>{5}
                                     << QList<int>{2} << QList<QTime>{QTime(0, 1)} << QStringList{}
                                     << QStringList{"Rock"};
        QTest::newRow("equal") << QList<KyGameInfos>{info(5, "Rock", 2)} << QList<int>{} << QList<int>{}
                               << QList<QTime>{} << QStringList{} << QStringList{};
        QTest::newRow("unfinished and empty slot")
            << QList<KyGameInfos>{info(8, "Funk", 3, QTime(), false), info(-1, "None", 3)} << QList<int>{}
            << QList<int>{} << QList<QTime>{} << QStringList{} << QStringList{};
        // Both slots count as completed because game 7 is not in the stored map; the single entry
        // keeps the higher stars, 2.
        QTest::newRow("one game in two slots")
            << QList<KyGameInfos>{info(7, "A", 1), info(7, "B", 2)} << QList<int>{7} << QList<int>{2}
            << QList<QTime>{QTime()} << QStringList{"A", "B"} << QStringList{};
    }
    void finishedGames()
    {
        QFETCH(QList<KyGameInfos>, infos);
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, stars);
        QFETCH(QList<QTime>, times);
        QFETCH(QStringList, completed);
        QFETCH(QStringList, improved);
        Finished stored;
        stored.insert(5, FinishedGameData{2, QTime(0, 1, 10)});
        QStringList gotCompleted;
        QStringList gotImproved;
        const Finished out = WorldManager::collectFinishedGames(stored, infos, &gotCompleted, &gotImproved);
        // Keys are compared first, so that an unexpected or missing game fails here and the loop
        // can pair ids, stars and times by position.
        QCOMPARE(out.keys(), ids);
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(out.value(ids.at(i)).nbStars, stars.at(i));
            QCOMPARE(out.value(ids.at(i)).bestTime, times.at(i));
        }
        QCOMPARE(gotCompleted, completed);
        QCOMPARE(gotImproved, improved);
    }

    void names()
    {
        QCOMPARE(WorldManager::joinNames({"Blues"}), QStringLiteral("Blues"));
        QCOMPARE(WorldManager::joinNames({"Blues", "Rock"}), QStringLiteral("Blues and Rock"));
        QCOMPARE(WorldManager::joinNames({"Blues", "Rock", "Funk"}), QStringLiteral("Blues, Rock and Funk"));
    }

    // Only an instrument owned by the logged-in profile records; two unknown owners are no match.
    void owners_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("same") << 4 << 4 << true;
        QTest::newRow("other") << 3 << 4 << false;
        QTest::newRow("both unknown") << -1 << -1 << false;
    }
    void owners()
    {
        QFETCH(int, owner);
        QFETCH(int, profile);
        QFETCH(bool, recorded);
        QTemporaryDir dir;
        WorldManager manager(nullptr, dir.path());
        // The result says whether the instrument is known, apart from the owner written through
        // the pointer. For "SN2" an owner is written but false returned, and that must be enough
        // to record nothing.
        manager.setDeviceOwnerLookup([owner](const QString &serialNumber, int *ownerId) {
            *ownerId = owner;
            return serialNumber == QLatin1String("SN1");
        });
        manager.setProfileIdLookup([profile]() { return profile; });
        QSignalSpy finishedSpy(&manager, &WorldManager::gamesFinished);
        // The handler is a singleton shared by the rows; a new spy per row counts that row's
        // notifications alone.
        QSignalSpy notes(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered);
        manager.handleFinishedGames(QStringLiteral("SN1"),
                                    {info(7, "Blues", 3), info(8, "Rock", 2), info(9, "Funk", 1)});
        // Three games make one signal and one notification, not one per game.
        QCOMPARE(finishedSpy.count(), recorded ? 1 : 0);
        QCOMPARE(notes.count(), recorded ? 1 : 0);
        if (recorded) {
            const auto *note = notes.first().first().value<Notification *>();
            QCOMPARE(
                note->property("text").toString(),
                QStringLiteral("Congratulations! You have completed the va-rezes Blues, Rock and Funk."));
            QCOMPARE(finishedSpy.first().first().value<Finished>().size(), 3);
        }
        // An instrument not in the list records nothing either.
        manager.handleFinishedGames(QStringLiteral("SN2"), {info(7, "Blues", 3)});
        QCOMPARE(finishedSpy.count(), recorded ? 1 : 0);
    }
};

QTEST_MAIN(TestWorldMap)
#include "tst_worldmap.moc"
