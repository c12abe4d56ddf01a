/*
 * Drives the worker's bulk calls against a seeded library, then compares the tables, the stored
 * files, the emitted signals and the log with what each call should leave. The flag sounds picks
 * tables, signals and calls, so one test body serves both kinds as data rows, each with a new
 * support object and worker from init(). change() makes the call; count() and snapshot() read the
 * result back through the worker's own database. In the first test the steps build on one another,
 * so their expected numbers hold only in this order. In the second, a trigger makes one row fail
 * and the state before and after must match.
 */
#include "../support/LibrarySeed.h"
#include "../support/LogRecorder.h"
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

constexpr int Items = 1000;

// The worker's answers to changes of many items of one kind.
struct Answers
{
    // Both signals of a pair need the same parameter list, as the conditional operator must give
    // one pointer type. The spies count from construction on, so an Answers is built after the
    // preparation and just before the changes it watches.
    Answers(ThreadLocal *worker, bool sounds)
        : lists(worker, sounds ? &ThreadLocal::soundsListsHaveChanged : &ThreadLocal::musicsListsHaveChanged)
        , deleted(worker, sounds ? &ThreadLocal::soundsHaveBeenDeleted : &ThreadLocal::musicsHaveBeenDeleted)
        , leftCommunity(worker,
                        sounds ? &ThreadLocal::soundsLeftCommunity : &ThreadLocal::musicsLeftCommunity)
    {}
    QSignalSpy lists;
    QSignalSpy deleted;
    QSignalSpy leftCommunity;
};

} // namespace

// Changes of many items at once on a real library file, for both kinds: a thousand items put into
// a list, taken out of it, out of the community list and deleted, each in one transaction that
// leaves out what is not the user's, answered by one signal and logged in one line; and each one
// failing half-way through its statements, which leaves the library as it was and tells the user.
class TestLibraryBulk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changesOfManyItems_data();
    void changesOfManyItems();
    void failureHalfWayChangesNothing_data();
    void failureHalfWayChangesNothing();

private:
    // The other table names are built on this one: KySounds gives KySoundsToLists for the
    // memberships and KySoundsLists for the lists.
    QString items(bool sounds) const
    {
        return sounds ? QStringLiteral("KySounds") : QStringLiteral("KyMusics");
    }
    QString members(bool sounds) const { return items(sounds) + QStringLiteral("ToLists"); }
    QString memberColumn(bool sounds) const
    {
        return sounds ? QStringLiteral("KySound_ID") : QStringLiteral("KyMusic_ID");
    }
    int count(const QString &statement);
    // Everything the operations may change: rows, memberships, community marks, stored files.
    QStringList snapshot(bool sounds);
    // The stored list of that name's id, made for the current user.
    int makeList(bool sounds, const QString &name);
    // One change of many items of a kind, as its slot makes it: "add" to or "remove" from the list
    // named list, "community" or "delete".
    bool change(bool sounds, const QString &operation, const QList<int> &ids,
                const QString &list = QString());

    // Declared before the worker, so that even without cleanup() the worker is destroyed first.
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

// Runs before every data row. When the check fails, Qt Test skips that row's test function, so the
// tests may take a started worker for granted.
void TestLibraryBulk::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->startAsMe(m_worker.get()));
}

void TestLibraryBulk::cleanup()
{
    m_worker.reset();
    m_support.reset();
}

// Gives -1 when the statement fails or yields no row, so a broken query can't pass for an expected
// count of 0.
int TestLibraryBulk::count(const QString &statement)
{
    QSqlQuery q(m_worker->database());
    return q.exec(statement) && q.next() ? q.value(0).toInt() : -1;
}

QStringList TestLibraryBulk::snapshot(bool sounds)
{
    QStringList state;
    QSqlQuery q(m_worker->database());
    // The fixed order makes two snapshots comparable as plain lists. The values go in with one
    // arg() call, so a percent sign in a name isn't taken for a placeholder.
    q.exec(QStringLiteral("SELECT ID, Name, IsFromCommunity, FilePath, User_ID FROM %1 ORDER BY ID")
               .arg(items(sounds)));
    while (q.next())
        state << QStringLiteral("item %1 %2 %3 %4 %5")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString());
    q.exec(QStringLiteral("SELECT %1, List_ID FROM %2 ORDER BY 1, 2")
               .arg(memberColumn(sounds), members(sounds)));
    while (q.next())
        state << QStringLiteral("member %1 %2").arg(q.value(0).toString(), q.value(1).toString());
    // A file is recorded by name and size, hidden ones included, so one that vanished, appeared or
    // changed length shows as a difference.
    const QDir folder(KyStoredFiles::folder(sounds ? KyStoredFiles::Kind_Sound : KyStoredFiles::Kind_Music));
    for (const QString &file : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        state << QStringLiteral("file %1 %2").arg(file).arg(QFileInfo(folder.filePath(file)).size());
    return state;
}

int TestLibraryBulk::makeList(bool sounds, const QString &name)
{
    // The creating call's outcome isn't looked at here; the id looked up by name tells, and
    // callers check that it is above 0.
    sounds ? m_worker->createNewSoundList(name) : m_worker->createNewMusicList(name);
    return sounds ? m_worker->getSoundListId(name) : m_worker->getMusicListId(name);
}

bool TestLibraryBulk::change(bool sounds, const QString &operation, const QList<int> &ids,
                             const QString &list)
{
    ThreadLocal *w = m_worker.get();
    if (operation == "add")
        return sounds ? w->addSoundsToList(ids, list) : w->addMusicsToList(ids, list);
    if (operation == "remove")
        return sounds ? w->removeSoundsFromList(ids, list) : w->removeMusicsFromList(ids, list);
    if (operation == "community")
        return sounds ? w->removeSoundsFromCommunityList(ids) : w->removeMusicsFromCommunityList(ids);
    // Whatever is not one of the three names above ends here, so a mistyped operation deletes. The
    // list name plays no part in this call or the community one.
    return sounds ? w->deleteSounds(ids) : w->deleteMusics(ids);
}

void TestLibraryBulk::changesOfManyItems_data()
{
    QTest::addColumn<bool>("sounds");
    QTest::newRow("ze-vorods") << true;
    QTest::newRow("ky-musics") << false;
}

void TestLibraryBulk::changesOfManyItems()
{
    QFETCH(bool, sounds);
    const char *kind = sounds ? "ze-vorods" : "ky-musics";
    // Every tenth item comes from the community.
    const QList<int> ids = LibrarySeed::store(m_worker.get(), !sounds, QStringLiteral("Item"), Items, 10);
    QCOMPARE(ids.size(), Items);
    // The single quotes would break a statement that pasted the name in unescaped.
    const int live = makeList(sounds, QStringLiteral("Live 'n' loud"));
    QVERIFY(live > 0);
    // Another user's item and list, which nothing here may touch.
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO %1 (Name, IsFromCommunity, FilePath, User_ID) VALUES ('Theirs', 1, "
                       "'/nowhere', 6)")
            .arg(items(sounds))));
    // Read before q runs its next statement, the insert of the list, which would replace the id.
    const int theirs = q.lastInsertId().toInt();
    // The same name under user 6: a lookup by name alone could find this list. The log line and
    // the membership count below both check for the id in live.
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO %1Lists (Position, Name, User_ID) VALUES (0, 'Live ''n'' loud', 6)")
            .arg(items(sounds))));
    // As the window asks: another user's item, one that is not stored, and a row twice.
    const QList<int> asked = ids + QList<int>{theirs, 99999, -1, ids.first()};

    Answers answers(m_worker.get(), sounds);
    QSignalSpy &listsChanged = answers.lists;
    // Anything but exactly one match comes back as a text such as "0 lines", which fails the
    // comparison and shows the number found. Each step has its own recorder, so lines of earlier
    // steps don't count.
    const auto lineOf = [](const LogRecorder &log, const QString &text) {
        const QStringList lines = log.matching(QtInfoMsg, text);
        return lines.size() == 1 ? lines.first() : QStringLiteral("%1 lines").arg(lines.size());
    };

    // Into the list: every item of the user's, once.
    {
        LogRecorder log;
        QVERIFY(change(sounds, "add", asked, QStringLiteral("Live 'n' loud")));
        // 1004 ids are asked for, yet the line says 1000 of 1002: two of the four extra ones are
        // not counted at all, the other two are counted but not added.
        QCOMPARE(
            lineOf(log, QStringLiteral("added to list")),
            QStringLiteral("%1 of %2 %3 added to list %4").arg(Items).arg(Items + 2).arg(kind).arg(live));
    }
    // Checked first because takeFirst() needs an entry. Taking it also empties the spy, so the
    // next step reads its own answer and not this one.
    QCOMPARE(listsChanged.size(), 1);
    const KyItemLists added = listsChanged.takeFirst().first().value<KyItemLists>();
    QCOMPARE(added.size(), Items);
    // The answer keeps the order in which the ids were asked for, and the repeated first id adds
    // no second entry.
    for (int i = 0; i < Items; ++i) {
        QCOMPARE(added.at(i).first, ids.at(i));
        QCOMPARE(added.at(i).second, QStringList{QStringLiteral("Live 'n' loud")});
    }
    QCOMPARE(
        count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE List_ID = %2").arg(members(sounds)).arg(live)),
        Items);
    // Again: nothing more to add, the items' lists told as they stand.
    QVERIFY(change(sounds, "add", ids, QStringLiteral("Live 'n' loud")));
    QCOMPARE(listsChanged.takeFirst().first().value<KyItemLists>(), added);
    // Counts the memberships of all lists, so it also shows that nothing went into the other
    // user's list of the same name.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(members(sounds))), Items);

    // Out of the list: the first half.
    const QList<int> half = ids.mid(0, Items / 2);
    {
        LogRecorder log;
        QVERIFY(change(sounds, "remove", half + QList<int>{theirs}, QStringLiteral("Live 'n' loud")));
        QCOMPARE(lineOf(log, QStringLiteral("taken out of list")),
                 QStringLiteral("%1 of %2 %3 taken out of list %4")
                     .arg(Items / 2)
                     .arg(Items / 2 + 1)
                     .arg(kind)
                     .arg(live));
    }
    const KyItemLists removed = listsChanged.takeFirst().first().value<KyItemLists>();
    QCOMPARE(removed.size(), Items / 2);
    // Order is left open here. The remaining lists are empty because each item was in this one
    // list only.
    for (const auto &item : removed)
        QVERIFY(half.contains(item.first) && item.second.isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(members(sounds))), Items / 2);

    // Out of the community list: the tenth that came from it.
    {
        LogRecorder log;
        // 100 of 1002: the user's 900 items without the community mark are left out, as is the
        // other user's item, although that one is marked.
        QVERIFY(change(sounds, "community", asked));
        QCOMPARE(lineOf(log, QStringLiteral("community")),
                 QStringLiteral("%1 of %2 %3 taken out of the community list")
                     .arg(Items / 10)
                     .arg(Items + 2)
                     .arg(kind));
    }
    QCOMPARE(answers.leftCommunity.size(), 1);
    QList<int> tenth;
    // Indexes 9, 19 and so on to 999, a hundred ids in stored order.
    for (int i = 9; i < Items; i += 10)
        tenth << ids.at(i);
    QCOMPARE(answers.leftCommunity.first().first().value<QList<int>>(), tenth);
    // The one mark left is that of the other user's item, inserted with IsFromCommunity 1.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsFromCommunity <> 0").arg(items(sounds))),
             1);

    // Deleted: all but the last hundred, with their files and memberships.
    const QList<int> gone = ids.mid(0, Items - 100);
    {
        LogRecorder log;
        QVERIFY(change(sounds, "delete", gone + QList<int>{theirs}));
        QCOMPARE(lineOf(log, QStringLiteral("deleted")),
                 QStringLiteral("%1 of %2 %3 deleted").arg(Items - 100).arg(Items - 99).arg(kind));
        int lines = 0;
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            lines += log.matching(type, QString()).size();
        // A line for each deleted item, at whichever of the four levels, would make at least 900.
        QVERIFY2(lines < 10, qPrintable(QString::number(lines)));
    }
    QCOMPARE(answers.deleted.size(), 1);
    QCOMPARE(answers.deleted.first().first().value<QList<int>>(), gone);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE User_ID = 5").arg(items(sounds))), 100);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE User_ID = 6").arg(items(sounds))), 1);
    // Items 1 to 500 had left the list already and 501 to 900 lose their membership by being
    // deleted, which leaves 901 to 1000.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(members(sounds))), 100);
    const QDir folder(KyStoredFiles::folder(sounds ? KyStoredFiles::Kind_Sound : KyStoredFiles::Kind_Music));
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 100);
    // The seeded files are numbered from 1, so number 1000 belongs to the kept hundred and number
    // 1 to the deleted items.
    QVERIFY(folder.exists(QStringLiteral("seed-Item-%1").arg(Items)));
    QVERIFY(!folder.exists(QStringLiteral("seed-Item-1")));
}

void TestLibraryBulk::failureHalfWayChangesNothing_data()
{
    QTest::addColumn<bool>("sounds");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    // Two kinds by four operations make eight rows. The texts name the list "Live", which the test
    // has to create under just that name.
    for (bool sounds : {true, false}) {
        const char *kind = sounds ? "ze-vorods" : "ky-musics";
        QTest::addRow("%s: into a list", kind) << sounds << "add"
                                               << "Adding to Live"
                                               << "Failed: nothing was added to the list.";
        QTest::addRow("%s: out of a list", kind) << sounds << "remove"
                                                 << "Removing from Live"
                                                 << "Failed: nothing was taken out of the list.";
        QTest::addRow("%s: out of the community list", kind) << sounds << "community"
                                                             << "Removing from the community list"
                                                             << "Failed: nothing was taken out of the list.";
        QTest::addRow("%s: deleted", kind)
            << sounds << "delete" << QStringLiteral("Deleting %1").arg(kind)
            << QStringLiteral("Failed: the %1 could not be deleted.").arg(kind);
    }
}

// The library refuses the 600th item, in the second of the statements a thousand items take: the
// items the first statement changed are back as they were, with their files.
void TestLibraryBulk::failureHalfWayChangesNothing()
{
    QFETCH(bool, sounds);
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(QString, details);
    // The last argument marks every item as from the community. With one in ten, the community
    // operation would have only a hundred items to change.
    const QList<int> ids = LibrarySeed::store(m_worker.get(), !sounds, QStringLiteral("Item"), Items, 1);
    QCOMPARE(ids.size(), Items);
    QVERIFY(makeList(sounds, QStringLiteral("Live")) > 0);
    // Items must be in the list before they can be taken out. This has to come before the trigger,
    // the snapshot and the spies, so that it counts as part of the starting state.
    if (operation == "remove")
        QVERIFY(change(sounds, "add", ids, QStringLiteral("Live")));
    const int refused = ids.at(599);
    QString trigger;
    // List changes are refused on the membership table, the other two on the item table. An insert
    // has only a NEW row to test, a delete only an OLD one.
    if (operation == "add")
        trigger = QStringLiteral("BEFORE INSERT ON %1 WHEN NEW.%2 = %3")
                      .arg(members(sounds), memberColumn(sounds))
                      .arg(refused);
    else if (operation == "remove")
        trigger = QStringLiteral("BEFORE DELETE ON %1 WHEN OLD.%2 = %3")
                      .arg(members(sounds), memberColumn(sounds))
                      .arg(refused);
    else if (operation == "community")
        trigger = QStringLiteral("BEFORE UPDATE ON %1 WHEN OLD.ID = %2").arg(items(sounds)).arg(refused);
    else
        trigger = QStringLiteral("BEFORE DELETE ON %1 WHEN OLD.ID = %2").arg(items(sounds)).arg(refused);
    // A temporary trigger exists only for the connection that made it, so it has to be created
    // through the worker's own.
    QSqlQuery q(m_worker->database());
    // ABORT undoes the refused statement alone and keeps the transaction open. What earlier
    // statements changed goes away only when the worker rolls back, which the snapshot comparison
    // then proves.
    QVERIFY(q.exec(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(trigger)));
    const QStringList before = snapshot(sounds);

    // QPointer turns null if a notification is deleted meanwhile, so the check further down fails
    // instead of reading a dead object.
    QList<QPointer<Notification>> shown;
    // The lambda refers to the local list shown, while the handler and this object outlive the
    // function. The connection must therefore be cut before returning, so no QVERIFY or QCOMPARE,
    // which return on failure, may stand before the disconnect.
    const QMetaObject::Connection watch =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { shown.append(n); });
    Answers answers(m_worker.get(), sounds);
    const bool done = change(sounds, operation, ids, QStringLiteral("Live"));
    // Lets queued deliveries arrive while the connection still exists.
    QCoreApplication::processEvents();
    disconnect(watch);

    QVERIFY(!done);
    // Covers the files too: a deletion that removed files before its rows were settled would show
    // here.
    QCOMPARE(snapshot(sounds), before);
    QCOMPARE(answers.lists.size() + answers.deleted.size() + answers.leftCommunity.size(), 0);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first());
    QCOMPARE(shown.first()->getText(), text);
    QCOMPARE(shown.first()->getDetails(), details);
    QCOMPARE(shown.first()->type(), Notification::Error);
    // The library goes on: once it takes the change, the change is whole.
    QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse")));
    // Only the deletion is repeated, on the same thousand items. That none is left shows that the
    // failed attempt didn't keep the worker from starting another.
    if (operation == "delete") {
        QVERIFY(change(sounds, operation, ids));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(items(sounds))), 0);
    }
}

// Provides the application object that processEvents() needs, without a GUI.
QTEST_GUILESS_MAIN(TestLibraryBulk)
#include "tst_librarybulk.moc"
