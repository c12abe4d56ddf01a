/*
 * Checks how WorldUserDataManager merges the web's and the local copy of a user's progress into
 * one record, and whom it tells afterwards. The tests feed it copies through mergeWebData() and
 * mergeLocalData() and count three signals: the record's change, an upload to the web and a save
 * to the local database. The order of the calls matters, because what is pushed depends on which
 * sides have delivered a copy before; a logout clears that state.
 */
#include "KyWorldUserData.h"
#include "WorldUserDataManager.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Maps a game id to its stars and best time. Each call creates a new object, so two records never
// share data even when their content is equal.
KyWorldUserDataPtr record(const QMap<int, QPair<int, QTime>> &games, const QList<int> &unlocked = {})
{
    auto data = KyWorldUserDataPtr::create();
    KyWorldUserData::FinishedGamesMap map;
    for (auto it = games.constBegin(); it != games.constEnd(); ++it) {
        FinishedGameData entry;
        entry.nbStars = it.value().first;
        entry.bestTime = it.value().second;
        map.insert(it.key(), entry);
    }
    data->setFinishedGames(map);
    data->setUnlockedGames(unlocked);
    return data;
}

// Counts from its construction on. Create it after the merges that prepare the state, or their
// signals are counted too.
struct Spies
{
    explicit Spies(WorldUserDataManager *m)
        : changed(m, &WorldUserDataManager::userDataChanged)
        , upload(m, &WorldUserDataManager::sendLocalDataToWeb)
        , save(m, &WorldUserDataManager::saveWebDataInLocalDB)
    {}
    QSignalSpy changed;
    QSignalSpy upload;
    QSignalSpy save;
};

const QTime kTime(0, 1, 10);

} // namespace

class TestWorldProgress : public QObject
{
    Q_OBJECT

private slots:
    // The six rows of who is told what, each from a prepared state: which copies were merged
    // before, then one arriving copy that either lacks a game the record holds or brings one.
    void pushes_data()
    {
        QTest::addColumn<QString>("before"); // "", "web", "local", "both"
        QTest::addColumn<bool>("arrivingIsWeb");
        QTest::addColumn<bool>("arrivingLacks"); // lacks game 1 (else brings game 2)
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("upload");
        QTest::addColumn<int>("save");

        // With no local copy merged yet there is nothing to compare with on the other side, so the
        // web's games change the record but are not saved.
        QTest::newRow("web, no local yet, brings") << "" << true << false << 1 << 0 << 0;
        // The record already holds game 1 and stays as it is, yet the change is announced, since
        // the web copy turned out to be behind.
        QTest::newRow("web, first after local, lacks") << "local" << true << true << 1 << 1 << 0;
        QTest::newRow("web, first after local, brings") << "local" << true << false << 1 << 0 << 1;
        // The same shortfall in a later web copy no longer triggers an upload; compare the first
        // one after the local copy.
        QTest::newRow("web, later, lacks") << "both" << true << true << 1 << 0 << 0;
        QTest::newRow("local, no web yet, brings") << "" << false << false << 1 << 0 << 0;
        QTest::newRow("local, first after web, brings") << "web" << false << false << 1 << 1 << 0;
        QTest::newRow("local, first after web, lacks") << "web" << false << true << 1 << 0 << 1;
        // A later local copy that brings a game is still uploaded, so games finished during a
        // session reach the web.
        QTest::newRow("local, later, brings") << "both" << false << false << 1 << 1 << 0;
        QTest::newRow("local, later, lacks") << "both" << false << true << 1 << 0 << 0;
    }
    void pushes()
    {
        QFETCH(QString, before);
        QFETCH(bool, arrivingIsWeb);
        QFETCH(bool, arrivingLacks);
        QFETCH(int, changed);
        QFETCH(int, upload);
        QFETCH(int, save);

        WorldUserDataManager m;
        // Earlier copies all agree on game 1, so they set up the state without pushes.
        const auto start = record({{1, {2, kTime}}});
        // For "both", the second merge equals the first, so neither side is behind when the
        // arriving copy comes.
        if (before == QLatin1String("web") || before == QLatin1String("both"))
            m.mergeWebData(start);
        if (before == QLatin1String("local") || before == QLatin1String("both"))
            m.mergeLocalData(start);

        Spies spies(&m);
        // An empty record lacks game 1; the other one repeats game 1 unchanged and adds game 2, so
        // that only one difference is at work per row.
        const auto arriving = arrivingLacks ? record({}) : record({{1, {2, kTime}}, {2, {3, QTime()}}});
        if (arrivingIsWeb)
            m.mergeWebData(arriving);
        else
            m.mergeLocalData(arriving);
        QCOMPARE(spies.changed.count(), changed);
        QCOMPARE(spies.upload.count(), upload);
        QCOMPARE(spies.save.count(), save);
        // What is sent is a copy, never the record itself.
        for (QSignalSpy *spy : {&spies.upload, &spies.save}) {
            if (!spy->isEmpty()) {
                const auto sent = spy->first().first().value<KyWorldUserDataPtr>();
                QVERIFY(sent);
                QCOMPARE(sent->getFinishedGames(), m.finishedGames());
                // Writes to the sent object and looks for the effect in the manager: id 99 is in
                // none of the records, so finding it would mean that both share one object.
                sent->setUnlockedGames({99});
                QVERIFY(!m.isUnlocked(99));
            }
        }
    }

    // "mine" arrives first as the local copy, "theirs" second as the web's. An outdated web copy
    // shows as an upload, a changed record as a save.
    void merges_data()
    {
        QTest::addColumn<KyWorldUserDataPtr>("mine");
        QTest::addColumn<KyWorldUserDataPtr>("theirs");
        QTest::addColumn<int>("stars");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("otherOutdated");
        QTest::addColumn<bool>("thisChanged");

        QTest::newRow("equal") << record({{7, {2, kTime}}}) << record({{7, {2, kTime}}}) << 2 << kTime
                               << false << false;
        // Stars and time merge separately: 3 stars come from the web and 1:10 stays from the local
        // copy. Each side lacked something, so both pushes happen.
        QTest::newRow("more stars, no time")
            << record({{7, {2, kTime}}}) << record({{7, {3, QTime()}}}) << 3 << kTime << true << true;
        // A missing time never replaces a known one. The record stays the same and only the web
        // has to catch up.
        QTest::newRow("missing time only")
            << record({{7, {2, kTime}}}) << record({{7, {2, QTime()}}}) << 2 << kTime << true << false;
        // The shorter time wins, 1:00 over 1:10; the web already has it, so there is a save but no
        // upload.
        QTest::newRow("shorter time") << record({{7, {2, kTime}}}) << record({{7, {2, QTime(0, 1, 0)}}}) << 2
                                      << QTime(0, 1, 0) << false << true;
    }
    void merges()
    {
        QFETCH(KyWorldUserDataPtr, mine);
        QFETCH(KyWorldUserDataPtr, theirs);
        QFETCH(int, stars);
        QFETCH(QTime, time);
        QFETCH(bool, otherOutdated);
        QFETCH(bool, thisChanged);
        WorldUserDataManager m;
        m.mergeLocalData(mine);
        Spies spies(&m);
        m.mergeWebData(theirs);
        QCOMPARE(m.nbStars(7), stars);
        QCOMPARE(m.finishedGames().value(7).bestTime, time);
        // One announcement per merge, even when both sides were behind.
        QCOMPARE(spies.changed.count(), (otherOutdated || thisChanged) ? 1 : 0);
        QCOMPARE(spies.upload.count(), otherOutdated ? 1 : 0);
        QCOMPARE(spies.save.count(), thisChanged ? 1 : 0);
    }

    void unlockedUnionAndQueries()
    {
        WorldUserDataManager m;
        m.mergeLocalData(record({}, {1, 2}));
        m.mergeWebData(record({}, {2, 3}));
        // Id 2 is in both lists and counts once: 1, 2 and 3.
        QCOMPARE(m.unlockedGames().size(), 3);
        QVERIFY(m.isUnlocked(3) && m.isUnlocked(1));
        QCOMPARE(m.nbStars(42), 0);
        QVERIFY(!m.isFinished(42));
        QVERIFY(!m.isUnlocked(42));
    }

    // A profile without progress reads as an empty record: the local progress goes up now.
    void profileWithoutProgressUploadsLocal()
    {
        WorldUserDataManager m;
        m.mergeLocalData(record({{5, {1, QTime()}}}));
        Spies spies(&m);
        // The null pointer counts as a web copy that has arrived and is empty, so game 5 is
        // missing there and is uploaded.
        m.mergeWebData(KyWorldUserDataPtr());
        QCOMPARE(spies.upload.count(), 1);
        QCOMPARE(spies.save.count(), 0);
    }

    // Published from the first announced change on, a logout's too; a merge that changes
    // nothing announces nothing.
    void published()
    {
        WorldUserDataManager m;
        QVERIFY(!m.userDataPublished());
        // An empty copy merged into an empty record changes nothing, so the flag stays off until
        // game 5 arrives.
        m.mergeLocalData(record({}));
        QVERIFY(!m.userDataPublished());
        m.mergeWebData(record({{5, {1, QTime()}}}));
        QVERIFY(m.userDataPublished());

        WorldUserDataManager n;
        // The logout announces a change even though no copy was ever merged.
        n.handleUserLoggedOutFromDB();
        QVERIFY(n.userDataPublished());
    }

    void logOuts()
    {
        WorldUserDataManager m;
        m.mergeWebData(record({{5, {1, QTime()}}}));
        m.mergeLocalData(record({{5, {1, QTime()}}}));
        QSignalSpy changed(&m, &WorldUserDataManager::userDataChanged);
        // Empties the record, including what the web copy brought, and announces it once.
        m.handleUserLoggedOutFromDB();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m.isFinished(5));
        // Both sides start over: the next user's first copies push again.
        Spies spies(&m);
        m.mergeLocalData(record({{6, {2, QTime()}}}));
        // The local copy came first, so this is the first web copy after it; it lacks game 6,
        // which causes the one upload.
        m.mergeWebData(record({}));
        QCOMPARE(spies.upload.count(), 1);

        WorldUserDataManager n;
        n.mergeWebData(record({}));
        // Drops the web side. Had it still counted, the local copy below would bring game 1 and be
        // uploaded, as in the row "local, first after web, brings".
        n.handleUserLoggedOutFromNetwork();
        QVERIFY(!n.isFinished(1));
        Spies nspies(&n);
        n.mergeLocalData(record({{1, {1, QTime()}}}));
        QCOMPARE(nspies.upload.count(), 0); // no web side any more
    }
};

QTEST_GUILESS_MAIN(TestWorldProgress)
#include "tst_worldprogress.moc"
