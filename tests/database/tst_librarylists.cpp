/*
 * Tests a ThreadLocal worker's custom lists of sounds and ky-musics against a database made new
 * for each test. Tests call the worker, then compare two results with what they expect: the list
 * tables, read back by SQL through storedOrder, and the signals, which record turns into text in
 * m_events. Many tests take a bool that picks the sound or the music half of the worker's
 * interface, so one body covers both. Failures are provoked with SQL triggers, a lowered file size
 * limit and folder permissions, and the data must then be as it was before the call.
 */
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace {

// The sound's own user ID, 500, is not the user 5 under whom the lists here are stored. Apart from
// the name, the sounds made here are alike.
KySoundPtr makeSound(const QString &name)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("strings"));
    sound->setUserID(500);
    sound->setHasSamplesDownloaded(true);
    return sound;
}

// Makes lists comparable whatever order their names arrive in: {"b", "a"} gives "a|b", and no
// names give an empty text. The argument is a copy, so sorting leaves the caller's list alone.
QString joined(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char('|'));
}

} // namespace

// Custom lists of both kinds: positions stay 0..n-1 in the order shown, each operation
// is whole or nothing, and its signals come in the order of its steps.
class TestLibraryLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each data row,
    // so no row sees the lists of another.
    void init();
    void cleanup();
    void randomOperationsMatchAReference_data();
    void randomOperationsMatchAReference();
    void movesThatCannotBeMade_data();
    void movesThatCannotBeMade();
    void failedMoveChangesNothing();
    void membershipEdges();
    void communityList();
    void refusedChangesAreTold_data();
    void refusedChangesAreTold();

private:
    // Has to be called after any setup whose signals should not count. Events pile up in m_events
    // until the test clears it, and a second call in one test would record each signal twice.
    void record(bool sounds);
    // User 5 is the one under whom the worker's own calls store lists in these tests; user 6
    // stands for somebody else.
    QStringList storedOrder(bool sounds, int user = 5);
    int storedCount(const QString &table, int user);
    // A table name cannot be bound as a query parameter, so it is put into the SQL text. It comes
    // from two fixed names, not from input.
    QString listTable(bool sounds) const { return sounds ? "KySoundsLists" : "KyMusicsLists"; }

    // Declared before the worker, so that even without cleanup the support object would be
    // destroyed after it.
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
    QStringList m_events;
};

void TestLibraryLists::init()
{
    // The support object comes first because startAsMe needs both objects. If the check fails
    // here, Qt Test skips the test function itself.
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->startAsMe(m_worker.get()));
    m_events.clear();
}

void TestLibraryLists::cleanup()
{
    // Reverse order of init: the worker goes while the support object it was started through still
    // exists.
    m_worker.reset();
    m_support.reset();
}

// Every list signal of one kind, as text, in the order emitted.
void TestLibraryLists::record(bool sounds)
{
    // Tests compare m_events right after a call to the worker without running an event loop, so
    // these connections must deliver directly, within the emitting call.
    ThreadLocal *w = m_worker.get();
    auto added = [this](KyListPtr list) { m_events << QStringLiteral("added:") + list->getName(); };
    auto removed = [this](KyListConstPtr list) { m_events << QStringLiteral("removed:") + list->getName(); };
    auto renamed = [this](KyListConstPtr list, QString name) {
        // Both names go into one arg call, which fills the two places at once. With two chained
        // calls, a list named "%1 and %2" would have its own text replaced by the next argument.
        m_events << QStringLiteral("renamed:%1>%2").arg(list->getName(), name);
    };
    auto changed = [this](int id, QStringList lists) {
        // Chaining is fine here because the number goes in first and the names last, so nothing is
        // substituted after the names are in. Item 3 in lists b and a gives "changed:3:a|b".
        m_events << QStringLiteral("changed:%1:%2").arg(id).arg(joined(lists));
    };
    // A list's removal or renaming tells its members in one signal: an event each here.
    auto allChanged = [changed](const KyItemLists &items) {
        // Keeps the order in which the signal lists the items, so a test also checks that order.
        for (const auto &item : items)
            changed(item.first, item.second);
    };
    if (sounds) {
        connect(w, &ThreadLocal::soundListHasBeenAdded, this, added);
        connect(w, &ThreadLocal::soundListHasBeenRemoved, this, removed);
        connect(w, &ThreadLocal::soundListHasBeenRenamed, this, renamed);
        connect(w, &ThreadLocal::soundListsHaveChanged, this, changed);
        connect(w, &ThreadLocal::soundsListsHaveChanged, this, allChanged);
    } else {
        connect(w, &ThreadLocal::musicListHasBeenAdded, this, added);
        connect(w, &ThreadLocal::musicListHasBeenRemoved, this, removed);
        connect(w, &ThreadLocal::musicListHasBeenRenamed, this, renamed);
        connect(w, &ThreadLocal::musicListsHaveChanged, this, changed);
        connect(w, &ThreadLocal::musicsListsHaveChanged, this, allChanged);
    }
}

// The user's lists by position; empty when the positions are not exactly 0..n-1.
QStringList TestLibraryLists::storedOrder(bool sounds, int user)
{
    // A gap or a duplicate comes back as a single marker entry, which makes a failed comparison
    // say what was wrong. Ordering by ID after Position gives rows of equal position a fixed
    // order.
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("SELECT Name, Position FROM %1 WHERE User_ID = ? ORDER BY Position, ID")
                  .arg(listTable(sounds)));
    q.addBindValue(user);
    if (!q.exec())
        return {QStringLiteral("<query failed>")};
    QStringList names;
    while (q.next()) {
        // The number of names read so far is the position this row must have. Positions 0, 2 stop
        // at the second row with "<position 2 at row 1>"; positions 0, 0 stop there with
        // "<position 0 at row 1>".
        if (q.value(1).toInt() != names.size())
            return {QStringLiteral("<position %1 at row %2>").arg(q.value(1).toInt()).arg(names.size())};
        names.append(q.value(0).toString());
    }
    return names;
}

int TestLibraryLists::storedCount(const QString &table, int user)
{
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE User_ID = ?").arg(table));
    q.addBindValue(user);
    // A failed query gives -1, which no real count can equal.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

void TestLibraryLists::randomOperationsMatchAReference_data()
{
    QTest::addColumn<bool>("sounds");
    QTest::newRow("sound lists") << true;
    QTest::newRow("music lists") << false;
}

void TestLibraryLists::randomOperationsMatchAReference()
{
    QFETCH(bool, sounds);
    record(sounds);
    // Another user's lists, which nothing here may move.
    QSqlQuery q(m_worker->database());
    // Inserted by SQL at positions 0 and 1, which the current user's lists also occupy. A shift
    // that forgot to filter by user would move these rows and fail the check after the loop.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (Position, Name, User_ID) VALUES (0, 'Theirs A', 6), (1, "
                                  "'Theirs B', 6)")
                       .arg(listTable(sounds))));

    QVector<int> items;
    for (int i = 0; i < 5; ++i) {
        // Five items are few enough that the random steps often hit the same item and list again,
        // which exercises repeated adding and removing.
        const int id = sounds ? m_worker->insertSoundToDB(makeSound(QStringLiteral("Item %1").arg(i)))
                              : m_worker->insertMusicToDB(KyMusicPtr::create());
        QVERIFY(id > 0);
        items.append(id);
    }
    // Names that upset SQL text, placeholder substitution or comma-joined lists if they are pasted
    // in unescaped, along with a long one and non-Latin ones.
    const QStringList hostile{
        QStringLiteral("Rock 'n' roll"),       QStringLiteral("%1 and %2"), QStringLiteral("a, b"),
        QStringLiteral("x").repeated(40),      QStringLiteral("音楽"),      QStringLiteral("Ωδή \"quoted\""),
        QStringLiteral("'); DROP TABLE x; --")};
    QStringList order;                // the reference: names by position
    QMap<QString, QSet<int>> members; // list name -> member ids
    int serial = 0;
    auto freshName = [&] {
        ++serial;
        // The number keeps names unique although the seven texts repeat: serial 7 gives "Rock 'n'
        // roll #7", serial 14 "Rock 'n' roll #14". Only the suffix goes through arg, so a "%1" in
        // the text itself survives.
        return hostile.at(serial % hostile.size()) + QStringLiteral(" #%1").arg(serial);
    };
    auto listsOf = [&](int item) {
        QStringList names;
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            if (it->contains(item))
                names.append(it.key());
        return joined(names);
    };
    // Reads the reference at the time of the call, so members must already hold the state after
    // the operation when this is used.
    auto memberEvents = [&](const QList<int> &ids) {
        QStringList events;
        for (int id : ids)
            events << QStringLiteral("changed:%1:%2").arg(id).arg(listsOf(id));
        return events;
    };

    // The seed is logged because it determines the whole sequence: putting the printed value in
    // its place repeats a failing run.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    QRandomGenerator random(seed);
    for (int step = 0; step < 250; ++step) {
        m_events.clear();
        QStringList expected;
        // With no lists there is nothing to remove, rename, move or fill, so the step has to
        // create one. This holds for the first step and after a removal that took the last list.
        const int choice = order.isEmpty() ? 0 : int(random.bounded(6));
        if (choice == 0) {
            const QString name = freshName();
            sounds ? m_worker->createNewSoundList(name) : m_worker->createNewMusicList(name);
            order.append(name);
            expected << QStringLiteral("added:") + name;
        } else if (choice == 1) {
            // takeAt closes the gap in the reference: taking index 1 of three lists moves index 2
            // down to 1, and the stored positions must do the same.
            const QString name = order.takeAt(int(random.bounded(order.size())));
            QList<int> ids = members.take(name).values();
            // The set has no order of its own; the worker is expected to report members by
            // ascending ID.
            std::sort(ids.begin(), ids.end());
            // Holds only a name and a kind, so the worker has to find the stored row from the
            // name.
            const auto list = KyListConstPtr::create(name, KyList::Custom);
            sounds ? m_worker->removeSoundList(list) : m_worker->removeMusicList(list);
            // On removal the members are told first and the list last. The members were taken out
            // of the reference above, so the expected texts no longer name the list.
            expected << memberEvents(ids) << QStringLiteral("removed:") + name;
        } else if (choice == 2) {
            const int at = int(random.bounded(order.size()));
            const QString name = order.at(at);
            const QString newName = freshName();
            order[at] = newName;
            // The IDs are read before the next statement takes the entry away from the old name.
            QList<int> ids = members.value(name).values();
            std::sort(ids.begin(), ids.end());
            members.insert(newName, members.take(name));
            const auto list = KyListConstPtr::create(name, KyList::Custom);
            sounds ? m_worker->renameSoundList(list, newName) : m_worker->renameMusicList(list, newName);
            // On renaming the order is the other way round: first the new name, then the members,
            // whose lists already show it.
            expected << QStringLiteral("renamed:%1>%2").arg(name, newName) << memberEvents(ids);
        } else if (choice == 3) {
            const int source = int(random.bounded(order.size()));
            const int dest = int(random.bounded(order.size()));
            const auto list = KyListConstPtr::create(order.at(source), KyList::Custom);
            sounds ? m_worker->moveSoundList(list, source, dest)
                   : m_worker->moveMusicList(list, source, dest);
            // The destination is the index the list has after the move, as in QList::move. Nothing
            // is added to the expected events, so a move must emit none of the recorded signals,
            // also when source and destination are equal.
            order.move(source, dest);
        } else {
            const QString name = order.at(int(random.bounded(order.size())));
            const int item = items.at(int(random.bounded(items.size())));
            const bool add = choice == 4;
            const bool ok = sounds ? (add ? m_worker->addSoundToList(item, name)
                                          : m_worker->removeSoundFromList(item, name))
                                   : (add ? m_worker->addMusicToList(item, name)
                                          : m_worker->removeMusicFromList(item, name));
            // Adding twice is refused; taking out what is not there succeeds.
            QCOMPARE(ok, !add || !members.value(name).contains(item));
            // A refused adding leaves the reference alone and must emit nothing. A removal counts
            // as done even if the item was not a member, and its lists are then announced
            // unchanged.
            if (ok) {
                if (add)
                    members[name].insert(item);
                else
                    members[name].remove(item);
                expected << memberEvents({item});
            }
        }
        // Comparing after every step, not only at the end, stops the test at the first operation
        // that goes wrong.
        QCOMPARE(storedOrder(sounds), order);
        QCOMPARE(m_events, expected);
    }
    QCOMPARE(storedOrder(sounds, 6), (QStringList{"Theirs A", "Theirs B"}));
    // What a login reads back: the lists in position order.
    const QVector<KyListPtr> read =
        sounds ? m_worker->getSoundListsFromDBWhere(KySqlSelection("User_ID = ? ORDER BY Position", {5}))
               : m_worker->getMusicListsFromDBWhere(KySqlSelection("User_ID = ? ORDER BY Position", {5}));
    QStringList readNames;
    for (const KyListPtr &list : read)
        readNames.append(list->getName());
    QCOMPARE(readNames, order);
}

void TestLibraryLists::movesThatCannotBeMade_data()
{
    QTest::addColumn<bool>("sounds");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("dest");
    QTest::addColumn<QStringList>("expected");
    // Four lists have the valid positions 0 to 3, so a destination of 4 is the first one past the
    // end.
    const QStringList initial{"A", "B", "C", "D"};
    for (bool sounds : {true, false}) {
        const char *kind = sounds ? "sounds" : "musics";
        QTest::addRow("%s: same place", kind) << sounds << "B" << 1 << 1 << initial;
        QTest::addRow("%s: past the end", kind) << sounds << "B" << 1 << 4 << initial;
        QTest::addRow("%s: negative", kind) << sounds << "B" << 1 << -1 << initial;
        QTest::addRow("%s: unknown list", kind) << sounds << "Z" << 1 << 2 << initial;
        // A stale source: the list's stored place is what moves.
        QTest::addRow("%s: stale source", kind) << sounds << "D" << 0 << 1 << QStringList{"A", "D", "B", "C"};
        // The list is taken out before it is placed: without A the rest is B, C, D, and A at index
        // 2 of the result gives B, C, A, D.
        QTest::addRow("%s: first to third", kind)
            << sounds << "A" << 0 << 2 << QStringList{"B", "C", "A", "D"};
        QTest::addRow("%s: last to second", kind)
            << sounds << "D" << 3 << 1 << QStringList{"A", "D", "B", "C"};
    }
}

// Despite the name, some rows describe moves that do take place; the expected order in the row
// tells which.
void TestLibraryLists::movesThatCannotBeMade()
{
    QFETCH(bool, sounds);
    QFETCH(QString, name);
    QFETCH(int, source);
    QFETCH(int, dest);
    QFETCH(QStringList, expected);
    for (const char *list : {"A", "B", "C", "D"})
        sounds ? m_worker->createNewSoundList(list) : m_worker->createNewMusicList(list);
    // For the name "Z" this describes a list without a stored row, and the move must leave the
    // others as they are.
    const auto list = KyListConstPtr::create(name, KyList::Custom);
    sounds ? m_worker->moveSoundList(list, source, dest) : m_worker->moveMusicList(list, source, dest);
    QCOMPARE(storedOrder(sounds), expected);
}

void TestLibraryLists::failedMoveChangesNothing()
{
    for (const char *list : {"A", "B", "C", "D"}) {
        m_worker->createNewSoundList(list);
        m_worker->createNewMusicList(list);
    }
    // The last step of a move (placing the moved list) fails after the others shifted.
    QSqlQuery q(m_worker->database());
    // RAISE(ABORT) undoes only the statement that hit the trigger, so earlier shifts stay unless
    // the worker rolls back its transaction. A TEMP trigger belongs to one connection, hence its
    // creation through the worker's own database.
    for (const char *table : {"KySoundsLists", "KyMusicsLists"})
        QVERIFY(q.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE UPDATE OF Position ON %1 WHEN "
                                      "OLD.Name = 'A' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(table)));
    // To move A from 0 to 2, B and C go down to 0 and 1, which the trigger allows; writing A's own
    // position is what it refuses.
    m_worker->moveSoundList(KyListConstPtr::create("A", KyList::Custom), 0, 2);
    m_worker->moveMusicList(KyListConstPtr::create("A", KyList::Custom), 0, 2);
    QCOMPARE(storedOrder(true), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(storedOrder(false), (QStringList{"A", "B", "C", "D"}));
    // A removal whose shift fails keeps the list and its members.
    const int sound = m_worker->insertSoundToDB(makeSound("S"));
    QVERIFY(m_worker->addSoundToList(sound, "C"));
    // Recording starts after the sound was added to C, so that this signal does not spoil the
    // check for no events.
    record(true);
    // The trigger for A has to make way for one without a condition: removing B at 1 moves C from
    // 2 to 1 and D from 3 to 2, and neither of these is named A.
    QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse_KySoundsLists")));
    QVERIFY(
        q.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_shift BEFORE UPDATE OF Position ON KySoundsLists "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    m_worker->removeSoundList(KyListConstPtr::create("B", KyList::Custom));
    QCOMPARE(storedOrder(true), (QStringList{"A", "B", "C", "D"}));
    // A removal that is undone must not have been announced.
    QVERIFY(m_events.isEmpty());
    QCOMPARE(m_worker->getSoundLists(sound), QStringList{"C"});
    // The same removal works once the trigger is gone, which shows that the failure left no
    // transaction open and no half-done state behind.
    QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse_shift")));
    m_worker->removeSoundList(KyListConstPtr::create("B", KyList::Custom));
    QCOMPARE(storedOrder(true), (QStringList{"A", "C", "D"}));
}

void TestLibraryLists::membershipEdges()
{
    m_worker->createNewSoundList("L");
    const int sound = m_worker->insertSoundToDB(makeSound("S"));
    // Created after the sound is inserted, so it counts only what the membership calls below emit.
    QSignalSpy changed(m_worker.get(), &ThreadLocal::soundListsHaveChanged);
    QVERIFY(!m_worker->addSoundToList(-1, "L"));
    QVERIFY(m_worker->removeSoundFromList(-1, "L"));
    QVERIFY(!m_worker->removeSoundFromList(sound, "No such list"));
    QVERIFY(m_worker->addSoundToList(sound, "L"));
    QVERIFY(!m_worker->addSoundToList(sound, "L"));
    QVERIFY(m_worker->removeSoundFromList(sound, "L"));
    QVERIFY(m_worker->removeSoundFromList(sound, "L")); // not a member: repeats its lists
    // One signal for each accepted call: the removal of item -1, the adding, the removal and the
    // repeated removal. The three refused calls emit none.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed.last().at(0).toInt(), sound);
    QVERIFY(changed.last().at(1).toStringList().isEmpty());

    // Lists and memberships of another user are out of reach.
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec("INSERT INTO KySoundsLists (Position, Name, User_ID) VALUES (0, 'Theirs', 6)"));
    m_worker->removeSoundList(KyListConstPtr::create("Theirs", KyList::Custom));
    m_worker->renameSoundList(KyListConstPtr::create("Theirs", KyList::Custom), "Mine now");
    QCOMPARE(storedOrder(true, 6), QStringList{"Theirs"});
    // The one list is L: renaming another user's list must not create "Mine now" for the current
    // user either.
    QCOMPARE(storedCount("KySoundsLists", 5), 1);
}

void TestLibraryLists::communityList()
{
    KySoundPtr shared = makeSound("Shared");
    shared->setIsFromCommunity(true);
    const int id = m_worker->insertSoundToDB(shared);
    // Inserting the same object twice gives two rows with separate IDs, so one can be handed to
    // user 6.
    const int theirs = m_worker->insertSoundToDB(shared);
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE KySounds SET User_ID = 6 WHERE ID = %1").arg(theirs)));
    QSignalSpy edited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);
    QVERIFY(!m_worker->removeSoundFromCommunityList(theirs));
    // No row has this ID; the answer must be the same refusal as for another user's sound.
    QVERIFY(!m_worker->removeSoundFromCommunityList(9999));
    QVERIFY(m_worker->removeSoundFromCommunityList(id));
    // The two refused calls count too, since the spy was there before them: only the accepted one
    // may announce an edit.
    QCOMPARE(edited.size(), 1);
    QVERIFY(!edited.first().first().value<KySoundPtr>()->getIsFromCommunity());
    QVERIFY(!m_worker->getSoundFromDBById(id)->getIsFromCommunity());
    // The other user's row is read straight from the table, to see the stored flag itself.
    QVERIFY(q.exec(QStringLiteral("SELECT IsFromCommunity FROM KySounds WHERE ID = %1").arg(theirs)) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// A list created or a ky-music deleted while the library cannot be written (a full disk, a folder
// turned read-only during the session): the user is told what failed and why, with the folder,
// and the library keeps what it held, the ky-music's file included.
void TestLibraryLists::refusedChangesAreTold_data()
{
    // The folders are known only while a test runs, so the texts carry %1 and %2, which the test
    // replaces before comparing.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    const QString listFailed = QStringLiteral("Failed: the list could not be created. ");
    const QString deleteFailed = QStringLiteral("Failed: the ky-music could not be deleted. ");
    QTest::newRow("list, full disk") << "list"
                                     << "full"
                                     << "Creating the list Gigs"
                                     << listFailed + "No space left on disk for %1";
    QTest::newRow("list, read-only data folder")
        << "list"
        << "read-only data"
        << "Creating the list Gigs" << listFailed + "No write permission in %1";
    QTest::newRow("ky-music, full disk") << "delete"
                                         << "full"
                                         << "Deleting Song" << deleteFailed + "No space left on disk for %1";
    QTest::newRow("ky-music, read-only data folder")
        << "delete"
        << "read-only data"
        << "Deleting Song" << deleteFailed + "No write permission in %1";
    QTest::newRow("ky-music, read-only ky-musics folder")
        << "delete"
        << "read-only ky-musics"
        << "Deleting Song" << deleteFailed + "No write permission in %2";
}

void TestLibraryLists::refusedChangesAreTold()
{
    QFETCH(QString, action);
    QFETCH(QString, situation);
    QFETCH(QString, text);
    QFETCH(QString, details);
    KyMusicPtr music = KyMusicPtr::create();
    music->setSongName(QStringLiteral("Song"));
    const int id = m_worker->insertMusicToDB(music);
    QVERIFY(id > 0);
    // Both tables as text, one line for each row in a fixed order, so that comparing two snapshots
    // finds any row added, lost or changed in these columns.
    const auto snapshot = [this] {
        QStringList rows;
        QSqlQuery q(m_worker->database());
        q.exec(QStringLiteral("SELECT 'music', ID, Name, FilePath FROM KyMusics UNION ALL "
                              "SELECT 'list', ID, Name, Position FROM KyMusicsLists ORDER BY 1, 2"));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString());
        return rows;
    };
    const QStringList before = snapshot();
    // Takes everything from the fourth field on, so a path with spaces stays whole: "music 1 Song
    // /a b/c" gives "/a b/c". This relies on the song's name having no space.
    const QString file = before.filter(QStringLiteral("music ")).first().section(QLatin1Char(' '), 3);
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    stored.close();

    const QString data = m_support->dataFolder();
    const QString musics = KyStoredFiles::folder(KyStoredFiles::Kind_Music);
    // Matters only in the read-only situations; with a full disk no folder is closed.
    const QString closed = situation == "read-only data" ? data : musics;
    const auto open = [&] {
        for (const QString &folder : {data, musics})
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    // The check macros and QSKIP return from the function early. The guard gives the write
    // permission back on those paths too, so that cleanup does not meet closed folders.
    auto reopen = qScopeGuard(open);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (situation == "full") {
        // Growing a file past the limit raises SIGXFSZ, which by default ends the process.
        // Ignored, the signal lets the write fail with an error that the worker can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        // Only the soft limit is lowered: a process without privileges may raise it again up to
        // the hard limit, which the restoring below depends on.
        lowered.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    } else {
        QVERIFY(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Permission bits do not bind root, so the test tries a write to learn whether the folder
        // is really closed.
        QFile probe(closed + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user writes into read-only folders (root): ctest runs this case again as the "
                  "unprivileged user nobody (tst_librarylists_unprivileged)");
        }
    }
    // A QPointer becomes null when its notification is deleted, so the check below fails cleanly
    // instead of reading a dead object.
    QList<QPointer<Notification>> shown;
    // The handler and this test object both outlive the function, while the lambda refers to the
    // local list. The connection is therefore kept and cut by hand before the function ends.
    const QMetaObject::Connection watch =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { shown.append(n); });
    QSignalSpy added(m_worker.get(), &ThreadLocal::musicListHasBeenAdded);
    QSignalSpy deleted(m_worker.get(), &ThreadLocal::musicHasBeenDeleted);
    if (action == "list")
        m_worker->createNewMusicList(QStringLiteral("Gigs"));
    else
        m_worker->deleteMusic(id);
    // The limit holds for the whole process, so it is lifted straight after the call, before the
    // checks can write any output.
    setrlimit(RLIMIT_FSIZE, &saved);
    open();
    // Delivers notifications that were queued rather than registered during the call; it has to
    // come before the disconnect.
    QCoreApplication::processEvents();
    disconnect(watch);

    QCOMPARE(added.size(), 0);
    QCOMPARE(deleted.size(), 0);
    // Exactly one: the user is neither left without a message nor told twice about one failure.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first());
    QCOMPARE(shown.first()->getText(), text);
    // %1 the data folder, %2 the ky-musics folder.
    QCOMPARE(shown.first()->getDetails(),
             QString(details).replace(QLatin1String("%1"), data).replace(QLatin1String("%2"), musics));
    QCOMPARE(shown.first()->type(), Notification::Error);
    QCOMPARE(snapshot(), before);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), bytes);
    // The original file must be the only one, so a failed change may leave no temporary or partial
    // file behind, hidden ones included.
    QCOMPARE(QDir(musics).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
}

// Runs the tests under a QCoreApplication, which needs no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLibraryLists)
#include "tst_librarylists.moc"
