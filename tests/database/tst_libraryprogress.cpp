/*
 * Drives the finished-game and unlocked-game handling of a ThreadLocal worker and checks the exact
 * JSON text that ends up in KyWorldUserData. init() gives each data row a new LibraryTestSupport
 * and a worker started on it, and cleanup() takes them down in reverse. A test plants the old
 * document with setStored(), calls the worker, then reads the raw rows back with stored() and
 * counts localWorldUserDataChanged with a signal spy. Planting comes before the handler call,
 * because merging and first-time storing follow different rules.
 */
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using FinishedMap = QMap<int, FinishedGameData>;

namespace {

// Without a time the result carries a null QTime, meaning that none was measured. That differs
// from QTime(0, 0), which is a real time of zero.
FinishedGameData result(int stars, const QTime &time = QTime())
{
    return FinishedGameData{stars, time};
}

} // namespace

// ra-razir progress: merges, replacement, the exact stored texts, and failures that must
// neither be announced nor destroy what was stored.
class TestLibraryProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void finishedGamesMerge_data();
    void finishedGamesMerge();
    void unlockedGamesMerge_data();
    void unlockedGamesMerge();
    void saveReplacesBoth();
    void unreadableDocumentIsKeptAside();
    void failedWritesAreNotAnnounced();

private:
    // Inserts for user 5, the account that init() logs in. A null text inserts nothing, which is
    // how a data row asks for a user without a stored document.
    void setStored(const QString &type, const QString &data);
    QStringList stored(const QString &type, int user = 5);

    // The worker is declared after the support object, so it is also destroyed first if cleanup()
    // has not already done it.
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

// Qt Test runs this once, before the first _data() function, so the types are registered before a
// FinishedMap column is declared or a signal argument is read back.
void TestLibraryProgress::initTestCase()
{
    FinishedGameData::registerMetaTypes();
}

void TestLibraryProgress::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->startAsMe(m_worker.get()));
}

void TestLibraryProgress::cleanup()
{
    // The worker goes first because it was started on what the support object set up.
    m_worker.reset();
    m_support.reset();
}

void TestLibraryProgress::setStored(const QString &type, const QString &data)
{
    // isNull() is true for QString() but not for an empty literal, so an empty document could
    // still be planted.
    if (data.isNull())
        return;
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("INSERT INTO KyWorldUserData (User_ID, Type, Data) VALUES (5, ?, ?)"));
    q.addBindValue(type);
    q.addBindValue(data);
    QVERIFY(q.exec());
}

// The Data texts of the user's rows of a type, oldest first.
QStringList TestLibraryProgress::stored(const QString &type, int user)
{
    QSqlQuery q(m_worker->database());
    // The cast gives the text whether the value was bound as text or as bytes. Returning all rows
    // as a list lets a comparison with a one-element list also prove that a document was replaced
    // and not added a second time.
    q.prepare(QStringLiteral(
        "SELECT CAST(Data AS TEXT) FROM KyWorldUserData WHERE User_ID = ? AND Type = ? ORDER BY rowid"));
    q.addBindValue(user);
    q.addBindValue(type);
    QStringList texts;
    if (q.exec())
        while (q.next())
            texts.append(q.value(0).toString());
    return texts;
}

void TestLibraryProgress::finishedGamesMerge_data()
{
    QTest::addColumn<QString>("before"); // null: no row yet
    QTest::addColumn<FinishedMap>("reported");
    QTest::addColumn<QString>("after");
    // %1 takes the time and %2 the stars. The comparison is on text, so the key order and the
    // absence of spaces are part of what is checked.
    const QString g5 = QStringLiteral("[{\"bestTime\":\"%1\",\"id\":5,\"nbStars\":%2}]");
    // Stars and time are merged separately: 2 and 3 stars give 3, while 1:30 beats the reported
    // 1:45 and stays.
    QTest::newRow("more stars, slower")
        << g5.arg("00:01:30").arg(2) << FinishedMap{{5, result(3, QTime(0, 1, 45))}}
        << g5.arg("00:01:30").arg(3);
    // An empty bestTime means no time yet, so the reported two minutes are taken although the
    // single star loses to the stored 3.
    QTest::newRow("fewer stars, first time")
        << g5.arg("").arg(3) << FinishedMap{{5, result(1, QTime(0, 2))}} << g5.arg("00:02:00").arg(3);
    QTest::newRow("no new time") << g5.arg("00:01:00").arg(2) << FinishedMap{{5, result(2)}}
                                 << g5.arg("00:01:00").arg(2);
    // Milliseconds are cut and not rounded: 59.999 seconds is stored as 00:00:59, where rounding
    // would give 00:01:00 and hide the improvement.
    QTest::newRow("faster") << g5.arg("00:01:00").arg(1) << FinishedMap{{5, result(1, QTime(0, 0, 59, 999))}}
                            << g5.arg("00:00:59").arg(1);
    QTest::newRow("midnight is a time")
        << g5.arg("").arg(1) << FinishedMap{{5, result(1, QTime(0, 0))}} << g5.arg("00:00:00").arg(1);
    // Game 3 is added with 0 stars although game 5 alone was stored, and the result is ordered by
    // id.
    QTest::newRow("new game with no stars")
        << g5.arg("00:01:00").arg(2) << FinishedMap{{3, result(0, QTime(0, 1, 30, 500))}}
        << QStringLiteral("[{\"bestTime\":\"00:01:30\",\"id\":3,\"nbStars\":0},"
                          "{\"bestTime\":\"00:01:00\",\"id\":5,\"nbStars\":2}]");
    // A bare 7 reads as game 7 with one star and no time.
    QTest::newRow("bare number written back as an object")
        << QStringLiteral("[7]") << FinishedMap{{8, result(2, QTime(0, 0, 40))}}
        << QStringLiteral("[{\"bestTime\":\"\",\"id\":7,\"nbStars\":1},{\"bestTime\":\"00:00:40\",\"id\":8,"
                          "\"nbStars\":2}]");
    // The string and the nested array vanish. The object for game 4 stays, but 2.5 is no whole
    // number and becomes 0 stars.
    QTest::newRow("other elements dropped")
        << QStringLiteral("[\"x\", [1], {\"id\": 4, \"nbStars\": 2.5}]") << FinishedMap{{9, result(1)}}
        << QStringLiteral(
               "[{\"bestTime\":\"\",\"id\":4,\"nbStars\":0},{\"bestTime\":\"\",\"id\":9,\"nbStars\":1}]");
    // With no row to merge into, even -1 stars is stored unchanged. The ids come out as 1, 2
    // because QMap sorts its keys.
    QTest::newRow("first row: stored as reported")
        << QString() << FinishedMap{{2, result(-1)}, {1, result(3, QTime(1, 2, 3))}}
        << QStringLiteral("[{\"bestTime\":\"01:02:03\",\"id\":1,\"nbStars\":3},{\"bestTime\":\"\",\"id\":2,"
                          "\"nbStars\":-1}]");
}

void TestLibraryProgress::finishedGamesMerge()
{
    QFETCH(QString, before);
    QFETCH(FinishedMap, reported);
    QFETCH(QString, after);
    setStored(QStringLiteral("FinishedGames"), before);
    // The spy is created after planting and before the call, so it counts what the handler emits.
    QSignalSpy changed(m_worker.get(), &ThreadLocal::localWorldUserDataChanged);
    m_worker->handleFinishedGames(reported);
    QCOMPARE(stored(QStringLiteral("FinishedGames")), QStringList{after});
    QCOMPARE(changed.size(), 1);
    // The outer first() picks the first emission, the inner one its first argument.
    const KyWorldUserDataPtr announced = changed.first().first().value<KyWorldUserDataPtr>();
    QVERIFY(announced);
    QCOMPARE(announced->getFinishedGames(), m_worker->getUserFinishedGamesFromDB());
    // Reading created the other document, empty.
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{"[]"});
}

void TestLibraryProgress::unlockedGamesMerge_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QString>("after");
    // The union of 9, 3 and 3, 4, 4 is written as 3, 4, 9.
    QTest::newRow("merged, sorted, once each") << "[9,3]" << QList<int>{3, 4, 4} << "[3,4,9]";
    // Without an earlier row nothing is sorted or made unique, unlike in the merge above.
    QTest::newRow("first row as reported") << QString() << QList<int>{4, 4, 2} << "[4,4,2]";
    QTest::newRow("non-numbers dropped") << "[\"5\", 1, {}]" << QList<int>{0} << "[0,1]";
    // The text stays the same, yet the test still expects one announcement for this row.
    QTest::newRow("nothing new") << "[1,2]" << QList<int>{} << "[1,2]";
}

void TestLibraryProgress::unlockedGamesMerge()
{
    QFETCH(QString, before);
    QFETCH(QList<int>, reported);
    QFETCH(QString, after);
    setStored(QStringLiteral("UnlockedGames"), before);
    QSignalSpy changed(m_worker.get(), &ThreadLocal::localWorldUserDataChanged);
    m_worker->handleUnlockedGames(reported);
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{after});
    QCOMPARE(changed.size(), 1);
}

void TestLibraryProgress::saveReplacesBoth()
{
    setStored(QStringLiteral("FinishedGames"),
              QStringLiteral("[{\"bestTime\":\"\",\"id\":1,\"nbStars\":3}]"));
    setStored(QStringLiteral("UnlockedGames"), QStringLiteral("[1,2,3]"));
    const KyWorldUserDataPtr record = KyWorldUserDataPtr::create();
    record->setFinishedGames({{12, result(2, QTime(0, 1, 23, 400))}});
    record->setUnlockedGames({});
    QSignalSpy changed(m_worker.get(), &ThreadLocal::localWorldUserDataChanged);
    // A null record is ignored without a signal.
    m_worker->saveWorldUserData(KyWorldUserDataPtr());
    QCOMPARE(changed.size(), 0);
    m_worker->saveWorldUserData(record);
    QCOMPARE(changed.size(), 1);
    // No merge: the stored progress is the record's.
    QCOMPARE(stored(QStringLiteral("FinishedGames")),
             QStringList{"[{\"bestTime\":\"00:01:23\",\"id\":12,\"nbStars\":2}]"});
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{"[]"});
    // Saving neither sorts nor removes duplicates, so 7, 7, 1 is stored and announced in that
    // order.
    record->setUnlockedGames({7, 7, 1});
    m_worker->saveWorldUserData(record);
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{"[7,7,1]"});
    QCOMPARE(changed.last().first().value<KyWorldUserDataPtr>()->getUnlockedGames(), (QList<int>{7, 7, 1}));
    // The other account's progress is not touched.
    QVERIFY(stored(QStringLiteral("FinishedGames"), 6).isEmpty());
}

void TestLibraryProgress::unreadableDocumentIsKeptAside()
{
    const QString broken = QStringLiteral("[{\"id\": 5, \"nbStars\": 3");
    setStored(QStringLiteral("FinishedGames"), broken);
    // This text is valid JSON but not an array, and it is treated like the truncated one.
    setStored(QStringLiteral("UnlockedGames"), QStringLiteral("{\"not\": \"an array\"}"));
    // Reading a broken document yields an empty map. The old text must still turn up afterwards
    // under the type with ".unreadable" appended.
    QCOMPARE(m_worker->getUserFinishedGamesFromDB(), FinishedMap());
    QSignalSpy changed(m_worker.get(), &ThreadLocal::localWorldUserDataChanged);
    m_worker->handleFinishedGames({{6, result(1)}});
    m_worker->handleUnlockedGames({2});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(stored(QStringLiteral("FinishedGames")),
             QStringList{"[{\"bestTime\":\"\",\"id\":6,\"nbStars\":1}]"});
    QCOMPARE(stored(QStringLiteral("FinishedGames.unreadable")), QStringList{broken});
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{"[2]"});
    QCOMPARE(stored(QStringLiteral("UnlockedGames.unreadable")), QStringList{"{\"not\": \"an array\"}"});
    // The next merge works on the new document alone.
    m_worker->handleUnlockedGames({1});
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{"[1,2]"});
    QCOMPARE(stored(QStringLiteral("UnlockedGames.unreadable")).size(), 1);
}

void TestLibraryProgress::failedWritesAreNotAnnounced()
{
    QSignalSpy changed(m_worker.get(), &ThreadLocal::localWorldUserDataChanged);
    setStored(QStringLiteral("UnlockedGames"), QStringLiteral("[1]"));
    QSqlQuery q(m_worker->database());
    // A temporary trigger belongs to the connection that made it, so it has to be created on the
    // worker's own. It aborts updates and lets inserts pass, which is why setStored() still works
    // below.
    QVERIFY(q.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON KyWorldUserData BEGIN SELECT RAISE(ABORT, "
                   "'refused'); END"));
    m_worker->handleUnlockedGames({2});
    QCOMPARE(changed.size(), 0);
    QCOMPARE(stored(QStringLiteral("UnlockedGames")), QStringList{"[1]"});
    // A save whose second document fails leaves the first one as it was too.
    setStored(QStringLiteral("FinishedGames"), QStringLiteral("[]"));
    QVERIFY(q.exec("DROP TRIGGER refuse"));
    // Now just the UnlockedGames row refuses its update. FinishedGames must still read "[]"
    // afterwards, so both writes have to stand or fall together.
    QVERIFY(
        q.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON KyWorldUserData WHEN OLD.Type = 'UnlockedGames' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const KyWorldUserDataPtr record = KyWorldUserDataPtr::create();
    record->setFinishedGames({{1, result(1)}});
    record->setUnlockedGames({1, 2});
    m_worker->saveWorldUserData(record);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(stored(QStringLiteral("FinishedGames")), QStringList{"[]"});
    QVERIFY(q.exec("DROP TRIGGER refuse"));

    // Nobody logged in: the rows of account 0 are refused, and nothing is announced.
    m_worker->deleteCurrentUserID();
    m_worker->handleFinishedGames({{1, result(1)}});
    m_worker->handleUnlockedGames({1});
    // The trigger is gone by now, so this refusal comes from the missing login alone.
    m_worker->saveWorldUserData(record);
    QCOMPARE(changed.size(), 0);
    QVERIFY(stored(QStringLiteral("FinishedGames"), 0).isEmpty());
}

// A main without a GUI application is enough here. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLibraryProgress)
#include "tst_libraryprogress.moc"
