// The ky-music lists and library operations, and the export of ky-music files, against the
// real database worker on a fresh encrypted library, with the modals and message boxes
// answered by a script.
#include "../database/LibraryTestSupport.h"
#include "../formats/sound/SoundFixtures.h"
#include "../sound/ScriptedUi.h"
#include "KyListObject.h"
#include "KyLoop.h"
#include "KyMusicDataGetter.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Returned by loggedInUserGuid below, so it is also the id a stamped copy must carry as its last
// modifier.
constexpr int Me = 5;
const QString MyName = QStringLiteral("me");
const QString Serial = QStringLiteral("SNLISTS00020");

// Loop (track, loop) plays the ze-vorod (id, userId).
void playSound(KyMusic &music, int track, int loop, int id, int userId, const QString &name)
{
    auto l = music.getTracks()->at(track)->getLoops()->at(loop);
    l->setID(id);
    l->setUserID(userId);
    l->setNameForDevice(name);
    l->setInstrVersion(1);
}

// A music whose loops play the official ze-vorods 3 and 4 and, when custom is set, the
// user's ze-vorod 40 too.
KyMusicPtr musicWithSounds(const QString &title, bool custom)
{
    const KyMusicPtr music = makeMusic(title);
    playSound(*music, 0, 0, 3, 1, QStringLiteral("Grand"));
    playSound(*music, 1, 1, 4, 1, QStringLiteral("Strings"));
    if (custom) {
        fillLoop(*music, 2, 0, {makeEvent(0, 1, 67, 100)});
        playSound(*music, 2, 0, 40, Me, QStringLiteral("Mine"));
    }
    return music;
}

// A file that cannot be opened reads as empty, the same as an empty file. exportOverwrite()
// accepts that for "old or none"; exportFiles() tests for existence separately.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Type, API version and owner are such that addDeviceMusicList creates a list for it;
// copiesOfOtherLists() needs that list as its origin.
KyDevicePtr instrument()
{
    auto d = KyDevicePtr::create(KyDevice::Type_KyZidurS);
    d->setSerialNumber(Serial);
    d->setName(QStringLiteral("My S"));
    d->setApiVersion(Version(2, 0, 0));
    d->setOwnerId(Me);
    return d;
}
} // namespace

// One database and one ThreadLocal serve the whole class, while each test makes its own
// MusicManager and fills it by emitting the worker's signals. What a test stores therefore stays
// for the next ones: tests delete their musics again, and deleteAfterReorder() depends on it
// because it expects exactly two rows.
class TestMusicLibraryLists : public QObject
{
    Q_OBJECT

    SoundFixtures fixtures;
    std::unique_ptr<LibraryTestSupport> support;
    ThreadLocal *local = nullptr;
    // Filled by the connection made in initTestCase(). The pointers are guarded because a
    // notification may be destroyed while the list still names it, so readers check for null
    // first.
    QList<QPointer<Notification>> notes;

    // Stores a music through the real worker and returns its database id, or -1 after five seconds
    // without an answer. The spy is created before the call and looked at before waiting: wait()
    // sees only signals sent from then on and would miss one already delivered.
    int store(const KyMusicPtr &music)
    {
        QSignalSpy added(local, &ThreadLocal::musicHasBeenAdded);
        local->addNewMusics(KyLibraryItem::ofMusics(QVector<KyMusicConstPtr>{music}), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        if (added.isEmpty() && !added.wait(5000))
            return -1;
        return added.last().at(0).value<KyModelDisplayData>().databaseId();
    }

    // A failing QVERIFY here returns from this helper only; the test is marked as failed, but the
    // caller carries on.
    void createList(const QString &name)
    {
        QSignalSpy created(local, &ThreadLocal::musicListHasBeenAdded);
        local->createNewMusicList(name);
        QVERIFY(created.count() == 1 || created.wait(5000));
    }

    // The library as the worker sends it at login: every music and list of the user.
    void sendLibrary()
    {
        // The condition "1 = 1" is true for each record, so nothing is filtered out. The manager
        // under test has to exist before this call, as a signal is not kept for later receivers.
        emit local->localMusicsReady(
            local->getMusicsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("1 = 1"), {})),
            local->getMusicListsFromDBWhere(KySqlSelection(QStringLiteral("1 = 1"), {})));
    }

    // Exact, case-sensitive match on the first list found, or null. Tests poll it to learn that a
    // list has arrived or has been renamed.
    static KyListObject *customList(MusicManager &manager, const QString &name)
    {
        ListModel *lists = manager.getListModel();
        for (int i = 0; i < lists->rowCount(); ++i)
            if (lists->objectAt(i)->name() == name)
                return lists->objectAt(i);
        return nullptr;
    }

    // Turns a database id into the row that deleteMusics(), askAddMusicsToList() and the like
    // expect. Those take rows of the filtered local model, which need not equal rows of the
    // library model, so the selected list must be set before the row is used.
    static int proxyRowOf(MusicManager &manager, int databaseId)
    {
        KyMusicModel *library = manager.getLibraryModel();
        return manager.getLocalMusicModel()
            ->mapFromSource(library->index(library->getMusicRowFromDatabaseId(databaseId)))
            .row();
    }

    // The rows a music of that title has in the library model.
    static QList<KyMusicObject *> rowsTitled(MusicManager &manager, const QString &title)
    {
        // Matched by prefix, so a copy whose title gained a suffix is found too. The title passed
        // must not be the beginning of another stored music's title.
        QList<KyMusicObject *> rows;
        for (const QPointer<KyMusicObject> &row : manager.getLibraryModel()->getObjects())
            if (row && row->displayString().startsWith(title))
                rows << row;
        return rows;
    }

    // An export still counts as running while its notification is open and has no details. A
    // closed or destroyed one, or one with a result such as "Done!", counts as ended, even if it
    // failed. With no notification at all the answer is also true, so the callers check the files
    // as well.
    bool allWritten() const
    {
        for (const QPointer<Notification> &note : notes)
            if (note && note->getText().startsWith("Exporting") && note->getOpened() &&
                note->getDetails().isEmpty())
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.generate());
        support.reset(new LibraryTestSupport);
        local = ThreadLocal::getInstance();
        QVERIFY(support->startAsMe(local));
        // The environment is a single shared instance whose functions stand in for the login. With
        // fixed answers, the user id and name stamped on copies are known: 5 and "me".
        KySoundEnvironment &environment = KySoundEnvironment::instance();
        environment.loggedInUserGuid = [] { return Me; };
        environment.loggedInUserName = [] { return MyName; };
        environment.gameStars = [](int) { return 3; };
        // Connected once for the whole class, so notifications from each test end up in the same
        // list.
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) { notes << note; });
    }

    // Runs before each data row as well as each test, so a notification from an earlier export
    // cannot be taken for one of the current export.
    void init() { notes.clear(); }

    // Puts a default-constructed environment back, so the functions set above do not outlive this
    // class in the shared instance.
    void cleanupTestCase() { KySoundEnvironment::instance() = KySoundEnvironment(); }

    // New list: the footer refuses empty and taken names (case-sensitive), Cancel creates nothing.
    void createListModal()
    {
        // Created before the manager exists, so the name reaches it through the library sent at
        // login and not through the signal for a new list.
        createList("Taken");
        MusicManager manager;
        sendLibrary();
        QTRY_VERIFY(customList(manager, "Taken"));
        ScriptedUi ui;
        QPointer<ModalWindow> modal;
        // The guarded pointer becomes null when the window is destroyed, and that is how the test
        // sees that the modal is gone.
        ui.onModal = [&](ModalWindow *m) { modal = m; };
        QSignalSpy asked(&manager, &MusicManager::createNewMusicListAsked);
        manager.on_createListButton_clicked();
        QTRY_VERIFY(modal);
        QCOMPARE(modal->title(), QStringLiteral("New list"));
        QSignalSpy closed(ModalsHandler::getInstance(), &ModalsHandler::currentModalClosed);
        // The empty name is tried twice, so a refusal is also checked while the error from the
        // previous one is showing. The window has to survive each attempt.
        for (const QString &name : {QString(), QString(), QStringLiteral("Taken")}) {
            // The typed text must be set before the button is pressed, since the press is what
            // makes the manager read it.
            modal->setOutData({{"input", name}});
            modal->setClickedButton(0);
            QVERIFY(modal);
            QCOMPARE(closed.count(), 0);
            QCOMPARE(modal->footerData().value("error").toString(),
                     name.isEmpty() ? QStringLiteral("You have to choose a name")
                                    : QStringLiteral("You already have a list named Taken"));
        }
        QVERIFY(asked.isEmpty());
        // Another case, or a default list's name, is a new name.
        modal->setOutData({{"input", "taken"}});
        // "taken" differs from "Taken" only in case and is accepted, which makes this the first
        // request sent.
        modal->setClickedButton(0);
        QCOMPARE(asked.count(), 1);
        QTRY_VERIFY(customList(manager, "taken"));
        QTRY_VERIFY(!modal);

        manager.on_createListButton_clicked();
        QTRY_VERIFY(modal);
        modal->setOutData({{"input", "My ky-musics"}});
        // Button 1 is Cancel: although a name was entered, the count of requests stays at 1.
        modal->setClickedButton(1);
        QTRY_VERIFY(!modal);
        QCOMPARE(asked.count(), 1);
    }

    // Renaming, moving and removing custom lists; default lists are never removed.
    void listOperations_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another list's name") << "Second" << true;
        // Renaming a list to its present name counts as a taken name too, and is refused with the
        // same box.
        QTest::newRow("its own name") << "First" << true;
        QTest::newRow("other case") << "second" << false;
        // This name holds characters that are special in HTML, so the removal question further
        // down must show it escaped.
        QTest::newRow("markup") << "<i>R&B</i>" << false;
    }
    void listOperations()
    {
        QFETCH(QString, newName);
        QFETCH(bool, refused);
        emit local->localMusicsReady({}, {});
        MusicManager manager;
        QTRY_COMPARE(manager.getListModel()->rowCount(), 0);
        createList("First");
        createList("Second");
        QTRY_COMPARE(manager.getListModel()->rowCount(), 2);
        KyListObject *first = customList(manager, "First");
        ScriptedUi ui;
        manager.renameMusicList(first, newName);
        // A refused rename shows one box and an accepted one shows none. The later checks count
        // from whatever number this leaves.
        QCOMPARE(ui.boxes.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(ui.boxes.first().title, QStringLiteral("List name already used"));
            QVERIFY(
                ui.boxes.first().text.contains(QStringLiteral("You already have a list named ") + newName));
        } else {
            QTRY_VERIFY(customList(manager, newName));
        }
        // The name the list bears from here on: unchanged after a refusal, the new one otherwise.
        const QString name = refused ? QStringLiteral("First") : newName;

        QSignalSpy moved(&manager, &MusicManager::moveMusicListAsked);
        // A move from row 0 to row 0 changes nothing and must send no request; the next one, to
        // row 1, sends exactly one.
        manager.moveMusicList(customList(manager, name), 0, 0);
        QVERIFY(moved.isEmpty());
        manager.moveMusicList(customList(manager, name), 0, 1);
        QCOMPARE(moved.count(), 1);

        // A default list or a row past the end is refused without a question.
        LogCapture log;
        // Two lists exist, so row 5 is past the end. It is refused in the log before the answers
        // below are queued, so it uses none of them up.
        manager.removeMusicList(5);
        QVERIFY(log.contains("index not valid"));
        // No keeps the list; Yes removes it, its name shown as text.
        ui.boxAnswers << ScriptedUi::no() << ScriptedUi::yes();
        const int boxesBefore = ui.boxes.size();
        manager.removeMusicList(0);
        QCOMPARE(ui.boxes.size(), boxesBefore + 1);
        QCOMPARE(manager.getListModel()->rowCount(), 2);
        manager.removeMusicList(0);
        QCOMPARE(ui.boxes.last().title, QStringLiteral("Remove List"));
        QVERIFY2(ui.boxes.last().text.contains(name.toHtmlEscaped()), qPrintable(ui.boxes.last().text));
        QTRY_COMPARE(manager.getListModel()->rowCount(), 1);
        // The remaining list is removed straight through the worker, without a question. The next
        // data row creates "First" and "Second" again and needs both names free.
        local->removeMusicList(manager.getListModel()->objectAt(0)->data());
        QTRY_COMPARE(manager.getListModel()->rowCount(), 0);
    }

    // The default lists' model holds no custom list: removing through it is refused.
    void removeDefaultList()
    {
        MusicManager manager;
        // The list sent has type Device yet arrives among the user's lists, so it takes row 0 of
        // getListModel(). The index is valid, and the refusal comes from the type of the list,
        // with neither a question nor a request.
        emit local->localMusicsReady({}, {KyListPtr::create("Device", KyList::Device)});
        QTRY_COMPARE(manager.getListModel()->rowCount(), 1);
        ScriptedUi ui;
        LogCapture log;
        QSignalSpy removed(&manager, &MusicManager::removeMusicListAsked);
        manager.removeMusicList(0);
        QVERIFY(log.contains("you can't delete default lists"));
        QVERIFY(ui.boxes.isEmpty() && removed.isEmpty());
    }

    // Delete asks; only Yes deletes, reading the rows of the library proxy.
    void deleteMusics_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << 0 << true;
        QTest::newRow("no") << 1 << false;
        QTest::newRow("dismissed") << 2 << false;
    }
    void deleteMusics()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        // The answer is part of the title, so each data row works on a music of its own.
        const int id = store(makeMusic(QStringLiteral("Doomed %1").arg(answer)));
        MusicManager manager;
        sendLibrary();
        // Selects the first default list, so that the local model, whose rows deleteMusics()
        // takes, shows the library.
        manager.handleDefaultListSelectionChanged(0);
        QTRY_VERIFY(manager.getLibraryModel()->getMusicRowFromDatabaseId(id) >= 0);
        ScriptedUi ui;
        ui.boxAnswers << (answer == 0   ? ScriptedUi::yes()
                          : answer == 1 ? ScriptedUi::no()
                                        : ScriptedUi::dismiss());
        // Row 999 does not exist. It must neither stop the valid row from being handled nor lead
        // to a second question.
        manager.deleteMusics({proxyRowOf(manager, id), 999});
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().text,
                 QStringLiteral("Do you really want to delete the selected ky-musics?"));
        QTRY_COMPARE(manager.getLibraryModel()->getMusicRowFromDatabaseId(id) == -1, deleted);
        // For No and a dismissed box the comparison above is already true at its first try. The
        // pause gives a wrong deletion time to arrive before the second look.
        QTest::qWait(50);
        QCOMPARE(manager.getLibraryModel()->getMusicRowFromDatabaseId(id) == -1, deleted);
        if (!deleted)
            local->deleteMusic(id);
    }

    // The rows are taken before the question: a library that changes order while it waits
    // does not turn the answer onto another music.
    void deleteAfterReorder()
    {
        // Exactly these two musics may be in the database here; a leftover from another test would
        // break the row count and the swap below.
        const int first = store(makeMusic("Reorder one"));
        const int second = store(makeMusic("Reorder two"));
        MusicManager manager;
        sendLibrary();
        manager.handleDefaultListSelectionChanged(0);
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 2);
        ScriptedUi ui;
        // Runs while the question is open: the library is sent again in reverse order, so the two
        // musics trade places. If the first was at row 0 and the second at row 1, row 0 now holds
        // the second.
        ui.beforeBoxAnswer = [&] {
            QList<KyModelDisplayData> rows =
                local->getMusicsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("1 = 1"), {}));
            std::reverse(rows.begin(), rows.end());
            emit local->localMusicsReady(rows, {});
        };
        ui.boxAnswers << ScriptedUi::yes();
        // Taken before the call, and compared again after it to prove that the rows really did
        // change.
        const int row = proxyRowOf(manager, first);
        QSignalSpy asked(&manager, &MusicManager::deleteMusicsAsked);
        manager.deleteMusics({row});
        QCOMPARE(proxyRowOf(manager, second), row); // the other music took that row meanwhile
        QCOMPARE(asked.count(), 1);
        // The request carries the database id and not the row, which is why the reordering cannot
        // redirect it.
        QCOMPARE(asked.first().at(0).value<QList<int>>(), QList<int>{first});
        QTRY_COMPARE(manager.getLibraryModel()->getMusicRowFromDatabaseId(first), -1);
        // The second music must have survived the question; it is removed here to leave the
        // database empty of this test's musics.
        local->deleteMusic(second);
    }

    // Duplicates: the user's own copies, kept beside the original, in the right list.
    void duplicate()
    {
        createList("Dup list");
        const KyMusicPtr original = makeMusic("Dup");
        // A foreign modifier on the original makes the stamping visible: the copy has to show the
        // logged-in user, while the stored original keeps "someone".
        original->setLastModifUser("someone");
        original->setLastModifUserId("77");
        const int id = store(original);
        local->addMusicToList(id, "Dup list");
        MusicManager manager;
        sendLibrary();
        QTRY_VERIFY(customList(manager, "Dup list"));
        KyListObject *list = customList(manager, "Dup list");
        // Selecting the custom list narrows the local model to its single music, so row 0 below is
        // the original.
        manager.handleCustomListSelectionChanged(manager.getListModel()->getListRow(list->data()));
        QTRY_COMPARE(manager.getLocalMusicModel()->rowCount(), 1);
        QSignalSpy asked(&manager, &MusicManager::importMusicsFromOutsideAsked);
        LogCapture log;
        // An empty selection and a null list are both turned down before any request is sent.
        manager.duplicateMusics({}, list);
        manager.duplicateMusics({0}, nullptr);
        QVERIFY(log.contains("No music given or list null"));
        QVERIFY(asked.isEmpty());

        manager.duplicateMusics({0}, list);
        QCOMPARE(asked.count(), 1);
        // The request has three arguments: the items, the list they go to and what to do about a
        // conflict.
        const auto copies = asked.first().at(0).value<QVector<KyLibraryItem>>();
        QCOMPARE(copies.size(), 1);
        const KyMusicPtr copy = copies.first().toMusic();
        QVERIFY(copy);
        QCOMPARE(copy->getAssociatedGameId(), 0);
        QCOMPARE(copy->getLastModifUserId(), QString::number(Me));
        QCOMPARE(copy->getLastModifUser(), MyName);
        QCOMPARE(asked.first().at(1).value<KyListConstPtr>()->getName(), QStringLiteral("Dup list"));
        // Keeping both matters because the copy could otherwise be taken for a conflict with its
        // own original.
        QCOMPARE(asked.first().at(2).value<ThreadLocal::ConflictResolution>(),
                 ThreadLocal::Conflict_KeepBoth);
        // Stored beside the original, in the list it was made in.
        QTRY_COMPARE(rowsTitled(manager, "Dup").size(), 2);
        QTRY_COMPARE(manager.getLocalMusicModel()->rowCount(), 2);
        // Read again from the database, so a change made to the stored original would be seen, not
        // just one in memory.
        QCOMPARE(KyMusicDataGetter::getKyMusicFromDatabase(id, false)->getLastModifUser(),
                 QStringLiteral("someone"));
        // Both musics go, the original included. The list itself stays in the shared database,
        // which does no harm to the tests that follow, as they look lists up by name.
        for (KyMusicObject *row : rowsTitled(manager, "Dup"))
            local->deleteMusic(row->displayData().databaseId());
    }

    // Copies made from the va-reze list and an instrument: which rows go and as whose.
    void copiesOfOtherLists_data()
    {
        QTest::addColumn<bool>("fromGames");
        QTest::addColumn<bool>("duplicate"); // duplicateMusics, else addMusicsToLibrary
        QTest::addColumn<int>("gameId");     // of the row's music
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("stamped"); // game id cleared and the user as last modifier
        QTest::newRow("va-reze duplicated") << true << true << 7 << 2 << true;
        QTest::newRow("va-reze copied") << true << false << 7 << 2 << true;
        // Duplicating on an instrument yields nothing to store. The request is still sent once,
        // with an empty set of items.
        QTest::newRow("instrument duplicated") << false << true << 0 << 0 << false;
        QTest::newRow("instrument copied") << false << false << 0 << 2 << false;
        // What decides the stamping is the music's own game id and not the list it comes from: 9
        // on the instrument is cleared to 0, while a plain instrument music keeps its empty
        // modifier.
        QTest::newRow("instrument va-reze copied") << false << false << 9 << 2 << true;
    }
    void copiesOfOtherLists()
    {
        QFETCH(bool, fromGames);
        QFETCH(bool, duplicate);
        QFETCH(int, gameId);
        QFETCH(int, copies);
        QFETCH(bool, stamped);
        MusicManager manager;
        QList<KyMusicPtr> musics;
        KyListObject *origin = nullptr;
        if (fromGames) {
            emit local->localGameMusicsReady(
                {storedMusicRow("Won A", 901, {}, gameId), storedMusicRow("Won B", 902, {}, gameId)});
            QTRY_COMPARE(manager.getGameLibraryModel()->rowCount(), 2);
            // The ids 901 and 902 are not stored in the database, so each row is given its music
            // by hand.
            for (int i = 0; i < 2; ++i) {
                musics << makeMusic(i ? "Won B" : "Won A", gameId);
                musics.last()->setDatabaseId(901 + i);
                manager.getGameLibraryModel()->objectAt(i)->setData(musics.last());
            }
            // The third default list holds the va-rezes.
            origin = manager.getDefaultListModel()->objectAt(2);
        } else {
            QMetaObject::invokeMethod(&manager, "addDeviceMusicList", Q_ARG(KyDevicePtr, instrument()));
            QList<KyModelDisplayData> slotRows;
            // Slots 0 and 1 get titles and slot 2 an empty one, so the model has an unused slot
            // beside the two that are copied.
            for (int i = 0; i < 3; ++i)
                slotRows << musicSlotRow(Serial, i, i < 2 ? QStringLiteral("On S %1").arg(i) : QString());
            QMetaObject::invokeMethod(&manager, "addKyZidurMusicModel", Q_ARG(QString, Serial),
                                      Q_ARG(QList<KyModelDisplayData>, slotRows));
            for (int i = 0; i < 2; ++i) {
                musics << makeMusic(QStringLiteral("On S %1").arg(i), gameId);
                // Serial number and slot on the music have to agree with the row it is put into by
                // the call below.
                musics.last()->setDeviceSerialNumber(Serial);
                musics.last()->setIndexInDevice(i);
                QMetaObject::invokeMethod(&manager, "updateKyZidurMusicModel", Q_ARG(QString, Serial),
                                          Q_ARG(int, i), Q_ARG(KyMusicPtr, musics.last()));
            }
            origin = manager.getDefaultListModel()->getListFromSerialNumber(Serial);
        }
        QVERIFY(origin);
        // What is handed over is checked here; storing it is the database worker's own work.
        disconnect(&manager, &MusicManager::importMusicsFromOutsideAsked, local, nullptr);
        QSignalSpy asked(&manager, &MusicManager::importMusicsFromOutsideAsked);
        if (duplicate)
            manager.duplicateMusics({0, 1}, origin);
        else
            manager.addMusicsToLibrary({0, 1}, origin);
        QCOMPARE(asked.count(), 1);
        const auto sent = asked.first().at(0).value<QVector<KyLibraryItem>>();
        QCOMPARE(sent.size(), copies);
        // A copy leaves its origin behind and goes to the whole library. With no copies the list
        // is not looked at.
        if (copies > 0)
            QCOMPARE(asked.first().at(1).value<KyListConstPtr>()->getType(), KyList::All);
        // Duplicates are kept beside what is there without asking, whereas a copy into the library
        // asks when it meets a conflict.
        QCOMPARE(asked.first().at(2).value<ThreadLocal::ConflictResolution>(),
                 duplicate ? ThreadLocal::Conflict_KeepBoth : ThreadLocal::Conflict_Ask);
        for (const KyLibraryItem &item : sent) {
            const KyMusicPtr copy = item.toMusic();
            QVERIFY(copy);
            QCOMPARE(copy->getAssociatedGameId(), stamped ? 0 : gameId);
            QCOMPARE(copy->getLastModifUser(), stamped ? MyName : QString());
            QCOMPARE(copy->getLastModifUserId(), stamped ? QString::number(Me) : QString());
        }
        // The originals must keep their game id. Clearing it on the row's own music instead of on
        // a copy would turn the va-reze in the list into an ordinary music.
        for (const KyMusicPtr &music : musics)
            QCOMPARE(music->getAssociatedGameId(), gameId);
    }

    // Copies into the library are refused from the library's own lists, and a stored music
    // of no va-reze is passed over.
    void copyFromLibraryLists()
    {
        const int id = store(makeMusic("Stored"));
        MusicManager manager;
        sendLibrary();
        manager.handleDefaultListSelectionChanged(0);
        QTRY_VERIFY(manager.getLibraryModel()->getMusicRowFromDatabaseId(id) >= 0);
        QSignalSpy asked(&manager, &MusicManager::importMusicsFromOutsideAsked);
        LogCapture log;
        // The first default list already belongs to the library, so the origin is refused in the
        // log and no import request goes out.
        manager.addMusicsToLibrary({proxyRowOf(manager, id)}, manager.getDefaultListModel()->objectAt(0));
        QVERIFY(log.contains("Origin list is a local list"));
        QVERIFY(asked.isEmpty());
        local->deleteMusic(id);
    }

    // The chooser offers the lists still missing a selected music, and goes with its modal.
    void addToListChooser_data()
    {
        QTest::addColumn<QStringList>("listsOfA");
        QTest::addColumn<QStringList>("listsOfB");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("in no list") << QStringList{} << QStringList{} << QStringList{"L1", "L2"};
        QTest::newRow("one holds both") << QStringList{"L1"} << QStringList{"L1"} << QStringList{"L2"};
        // A list is left out only when it holds the whole selection. L1 has A but not B, so it is
        // still offered.
        QTest::newRow("one holds one") << QStringList{"L1"} << QStringList{} << QStringList{"L1", "L2"};
        // The two musics name the lists in opposite order, so the result cannot depend on that
        // order.
        QTest::newRow("every list holds both")
            << QStringList{"L1", "L2"} << QStringList{"L2", "L1"} << QStringList{};
    }
    void addToListChooser()
    {
        QFETCH(QStringList, listsOfA);
        QFETCH(QStringList, listsOfB);
        QFETCH(QStringList, offered);
        MusicManager manager;
        // The rows exist only in the models, with made-up ids 801 and 802. The test ends before
        // anything would have to be linked in the database.
        emit local->localMusicsReady(
            {storedMusicRow("A", 801, listsOfA), storedMusicRow("B", 802, listsOfB)},
            {KyListPtr::create("L1", KyList::Custom), KyListPtr::create("L2", KyList::Custom)});
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 2);
        manager.handleDefaultListSelectionChanged(0);
        ScriptedUi ui;
        QPointer<QAbstractItemModel> chooser;
        QStringList shown;
        // The offered names are copied while the modal is opening, because its model is destroyed
        // together with it and cannot be read afterwards.
        ui.onModal = [&](ModalWindow *m) {
            if (m->type() != ModalWindow::Modal_SelectFromList)
                return;
            chooser = qobject_cast<QAbstractItemModel *>(m->bodyData().value("model").value<QObject *>());
            for (int i = 0; chooser && i < chooser->rowCount(); ++i)
                shown << chooser->index(i, 0).data(Qt::DisplayRole).toString();
        };
        // The click carries no "selectedList", so the manager closes the chooser and links
        // nothing.
        ui.modalAnswers << ScriptedUi::click(0); // "Ok" with no list chosen
        LogCapture log;
        manager.askAddMusicsToList({0, 1}, manager.getDefaultListModel()->objectAt(0));
        QTRY_COMPARE(ui.modals.size(), 1);
        QCOMPARE(ui.modals.first().title, QStringLiteral("Add selected ky-musics to a list"));
        QCOMPARE(ui.modals.first().body.value("emptyDescription").toString(),
                 QStringLiteral("These ky-musics are already in every list"));
        QCOMPARE(shown, offered);
        QTRY_VERIFY(!chooser);
        QVERIFY(log.contains("List null, just close modal"));
        // A confirmation opened by mistake would come a little later, so the number of modals is
        // compared again after a short wait.
        QTest::qWait(20);
        QCOMPARE(ui.modals.size(), 1);
    }

    // A chosen list: the stored musics are linked to it, then the confirmation shows.
    void addToListConfirmed()
    {
        createList("Target");
        const int id = store(makeMusic("Linked"));
        MusicManager manager;
        sendLibrary();
        QTRY_VERIFY(customList(manager, "Target"));
        manager.handleDefaultListSelectionChanged(0);
        ScriptedUi ui;
        // Two answers are queued: the first picks the list, passed as a QObject pointer the way
        // the chooser hands it over, and the second closes the confirmation. The list must already
        // be in the manager, as its pointer is taken here.
        ui.modalAnswers << ScriptedUi::click(0, {{"selectedList", QVariant::fromValue<QObject *>(
                                                                      customList(manager, "Target"))}})
                        << ScriptedUi::click(0);
        QSignalSpy linked(&manager, &MusicManager::addMusicsToListFromDBAsked);
        manager.askAddMusicsToList({proxyRowOf(manager, id)}, manager.getDefaultListModel()->objectAt(0));
        QTRY_COMPARE(ui.modals.size(), 2);
        QCOMPARE(linked.count(), 1);
        QCOMPARE(ui.modals.at(1).body.value("text").toString(),
                 QStringLiteral("Your ky-musics have been successfully added to Target"));
        // The link is made by the database worker, so the list name shows up in the music's row
        // only after its answer has come back.
        QTRY_VERIFY(manager.getLibraryModel()
                        ->objectAt(manager.getLibraryModel()->getMusicRowFromDatabaseId(id))
                        ->displayData()
                        .lists()
                        .contains("Target"));
        local->deleteMusic(id);
    }

    // Export: bare files, or bundles with the custom ze-vorods; read back as they were written.
    void exportFiles_data()
    {
        QTest::addColumn<bool>("custom");     // the first music plays a custom ze-vorod
        QTest::addColumn<int>("integrate");   // answer to the integrate question, -1 not asked
        QTest::addColumn<int>("missing");     // answer to the missing official ze-vorod question
        QTest::addColumn<QList<int>>("kind"); // per music: 0 none, 1 bare, 2 bundle without, 3 with
        // Without a custom ze-vorod no question is asked, not even about the missing official 3.
        QTest::newRow("official only") << false << -1 << -1 << QList<int>{1, 1};
        QTest::newRow("not integrated") << true << 1 << -1 << QList<int>{1, 1};
        // The choice to integrate holds for the whole export. The second music has no custom
        // ze-vorod but still becomes a bundle, with nothing in it.
        QTest::newRow("integrated") << true << 0 << 0 << QList<int>{3, 2};
        // Cancelling at the missing ze-vorod drops the first music only; the second is still
        // written.
        QTest::newRow("sounds question cancelled") << true << 0 << 1 << QList<int>{0, 2};
    }
    void exportFiles()
    {
        QFETCH(bool, custom);
        QFETCH(int, integrate);
        QFETCH(int, missing);
        QFETCH(QList<int>, kind);
        // The ze-vorod library: the user's ze-vorod 40, and the official 4 (found, never
        // bundled); the official 3 is missing.
        const KySoundPtr mine = KySound::fromBinary(fixtures.load(QStringLiteral("sound_layout1")));
        QVERIFY(mine);
        mine->setName("Mine");
        mine->setID(40);
        mine->setUserID(Me);
        QSignalSpy soundAdded(local, &ThreadLocal::soundHasBeenAdded);
        local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{mine}), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        QVERIFY(soundAdded.count() == 1 || soundAdded.wait(5000));
        // The database gives the ze-vorod an id of its own, apart from its ze-vorod id 40. This
        // one is used to query and to delete it.
        const int soundId = soundAdded.last().at(0).value<KyModelDisplayData>().databaseId();
        SoundManager sounds;
        QList<KyModelDisplayData> soundRows =
            local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.ID = ?"), {soundId}));
        QCOMPARE(soundRows.size(), 1);
        // A display row alone, with no ze-vorod stored behind it: enough for official 4 to be
        // found, while user id 1 marks it as one that is not bundled.
        QMap<QString, QVariant> official{{"userID", 1},        {"id", 4},
                                         {"instrVersion", 1},  {"instrType", 0},
                                         {"category", "bass"}, {"size", 10}};
        soundRows << KyModelDisplayData(false, false, true, "Strings", 99999, QStringList(), official);
        emit local->localSoundsReady(soundRows, {});
        QTRY_COMPARE(sounds.getLibraryModel()->rowCount(), 2);

        MusicManager manager;
        // Links the music manager to the ze-vorod library set up above, where official 4 counts as
        // present and 3 as missing.
        manager.setSoundManager(&sounds);
        // The slash in "First/one" cannot be part of a file name and becomes an underscore, hence
        // "First_one.kymusic" below.
        const QList<KyMusicPtr> musics{musicWithSounds("First/one", custom),
                                       musicWithSounds("Second", false)};
        QList<QPointer<KyMusicObject>> rows;
        // The manager is the parent of the rows, so they stay alive through the writing and are
        // freed with it.
        for (const KyMusicPtr &music : musics)
            rows << new KyMusicObject(music, &manager);
        ScriptedUi ui;
        // The order of the answers must follow the order of the modals: first the integrate
        // question, then the one about the missing ze-vorod.
        if (integrate != -1)
            ui.modalAnswers << ScriptedUi::click(integrate);
        // The first music's official ze-vorod 3 is not in the library: continue or cancel.
        if (missing != -1)
            ui.modalAnswers << ScriptedUi::click(missing);
        QTemporaryDir dir;
        notes.clear();
        manager.exportMusicsToFolder(rows, dir.path());
        QTRY_VERIFY(allWritten());
        if (integrate != -1) {
            QCOMPARE(
                ui.modals.first().title,
                QStringLiteral("Do you want to integrate the custom ze-vorods used in your ky-music(s) to "
                               "the exported file(s)?"));
            QCOMPARE(ui.modals.first().buttons, (QStringList{"Yes", "No"}));
        }
        // One modal for each answer that was set: "integrated" gives 1 + 1 = 2, "not integrated"
        // 1, "official only" 0.
        QCOMPARE(ui.modals.size(), (integrate == -1 ? 0 : 1) + (missing == -1 ? 0 : 1));
        const QStringList names{"First_one.kymusic", "Second.kymusic"};
        QStringList expectedFiles;
        for (int i = 0; i < 2; ++i) {
            const QString path = dir.filePath(names.at(i));
            const QByteArray bytes = readAll(path);
            QVector<KySoundPtr> carried;
            switch (kind.at(i)) {
            case 0:
                QVERIFY(!QFile::exists(path));
                // Moves on to the next music, so a cancelled file is neither read back nor added
                // to the expected files.
                continue;
            case 1:
                QCOMPARE(bytes, musics.at(i)->toKyMusicBinary());
                break;
            case 2:
                // A bundle without ze-vorods is compared with the bundle writer and not the bare
                // one, so the two kinds stay told apart even when nothing is carried.
                QCOMPARE(bytes, musics.at(i)->toKyMusicBundleBinary({}));
                break;
            case 3: {
                // Loaded back from the library, not taken from the object built above, because the
                // export bundles the stored ze-vorod and the comparison is byte for byte.
                const KySoundPtr stored =
                    KySoundDataGetter::getKySound(sounds.getLibraryModel()->objectAt(0), true);
                QVERIFY(stored);
                QCOMPARE(bytes, musics.at(i)->toKyMusicBundleBinary({stored}));
                break;
            }
            }
            expectedFiles << names.at(i);
            const KyMusicPtr back = KyMusic::fromBinary(bytes, carried);
            QVERIFY(back);
            QCOMPARE(back->getSongName(), musics.at(i)->getSongName());
            // Reading the file back fills this vector: one ze-vorod for a bundle with the custom
            // one, none for the other kinds.
            QCOMPARE(carried.size(), kind.at(i) == 3 ? 1 : 0);
            for (const KySoundPtr &sound : carried)
                QVERIFY(sound->getUserID() != 1);
            if (kind.at(i) == 3)
                QCOMPARE(carried.first()->getID(), 40);
        }
        // The listing is sorted by name, which matches the order in which the names were
        // collected, and it would also reveal a stray extra file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), expectedFiles);
        // The cancelled music's notification was closed, the written ones ended with "Done!".
        int done = 0;
        for (const QPointer<Notification> &note : notes) {
            if (!note || !note->getText().startsWith("Exporting"))
                continue;
            if (note->getDetails() == "Done!")
                ++done;
            else
                QVERIFY(!note->getOpened());
        }
        QCOMPARE(done, expectedFiles.size());
        // The ze-vorod is stored anew for each data row, so it is removed here to keep one row
        // from seeing another's.
        local->deleteSound(soundId);
    }

    // Existing files: the question by the selection's size, its answers, names shown as text;
    // a music planned earlier in the batch counts as an existing file.
    void exportOverwrite_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("existing"); // files there before
        QTest::addColumn<QList<int>>("answers");   // 0 yes, 1 no, 2 abort, 3 yes to all, 4 no to all
        QTest::addColumn<QList<int>>(
            "writtenBy"); // per title, in order: the music whose bytes the file holds, -1 old or none
        // One selected row gives a box without the "to all" buttons. The title has markup and a
        // slash, so it tests the escaping in the question and the underscore in the file name at
        // once.
        QTest::newRow("single row: three buttons")
            << QStringList{"<b>Solo</b>"} << QStringList{"<b>Solo</b>"} << QList<int>{0} << QList<int>{0};
        // A is answered yes and rewritten, the dismissed box at B aborts, and C keeps its old
        // bytes without a box of its own.
        QTest::newRow("yes, abort: third not asked")
            << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C"} << QList<int>{0, 2}
            << QList<int>{0, -1, -1};
        // The answer at A also covers C, which is not asked about. B has no file to overwrite, so
        // it is written all the same.
        QTest::newRow("no to all") << QStringList{"A", "B", "C"} << QStringList{"A", "C"} << QList<int>{4}
                                   << QList<int>{-1, 1, -1};
        // The folder is empty, so the single question is about the file the first Twin is going to
        // write. Both titles lead to one file, so both entries name music 1, the second.
        QTest::newRow("same name twice, yes: the second wins")
            << QStringList{"Twin", "Twin"} << QStringList{} << QList<int>{0} << QList<int>{1, 1};
        QTest::newRow("same name twice, no: the first stays")
            << QStringList{"Twin", "Twin"} << QStringList{} << QList<int>{1} << QList<int>{0, 0};
        // Yes to all, given at Old, also answers for the clash between the two Twins, so music 2
        // ends up in their shared file with no further box.
        QTest::newRow("same name, yes to all earlier")
            << QStringList{"Old", "Twin", "Twin"} << QStringList{"Old"} << QList<int>{3}
            << QList<int>{0, 2, 2};
    }
    void exportOverwrite()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, existing);
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, writtenBy);
        QTemporaryDir dir;
        // Has to follow the naming of the export, as far as these titles need it: a slash becomes
        // an underscore.
        const auto fileOf = [&dir](QString title) {
            return dir.filePath(title.replace('/', '_') + ".kymusic");
        };
        for (const QString &title : existing)
            QVERIFY(writeBytes(fileOf(title), "old"));
        MusicManager manager;
        QList<KyMusicPtr> musics;
        QList<QPointer<KyMusicObject>> rows;
        for (int i = 0; i < titles.size(); ++i) {
            musics << musicWithSounds(titles.at(i), false);
            // Since tempos run 100, 101, 102, the bytes on disk tell which of two musics with the
            // same title was written.
            musics.last()->setTempo(100 + i); // same names, different bytes
            rows << new KyMusicObject(musics.last(), &manager);
        }
        ScriptedUi ui;
        for (int a : answers)
            ui.boxAnswers << (a == 0   ? ScriptedUi::yes()
                              : a == 1 ? ScriptedUi::no()
                              : a == 2 ? ScriptedUi::dismiss()
                              : a == 3 ? ScriptedUi::yes(QMessageBox::YesToAll)
                                       : ScriptedUi::no(QMessageBox::NoToAll));
        manager.exportMusicsToFolder(rows, dir.path());
        // Equal numbers prove both that each scripted question came and that no other one did, for
        // instance none after an abort or an answer "to all".
        QCOMPARE(ui.boxes.size(), answers.size());
        const int buttons = titles.size() > 1
                                ? int(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                      QMessageBox::NoToAll | QMessageBox::Abort)
                                : int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort);
        QCOMPARE(ui.boxes.first().buttons, buttons);
        QCOMPARE(ui.boxes.first().title, QStringLiteral("Confirm overwrite"));
        // In each data row the first title is the one that raises the first question, so its
        // escaped name must be in the first box.
        QVERIFY2(ui.boxes.first().text.contains(QStringLiteral("There already is a ky-music named %1 in")
                                                    .arg(titles.first().toHtmlEscaped())),
                 qPrintable(ui.boxes.first().text));
        QTRY_VERIFY(allWritten());
        // Notifications that are gone are passed over; an export notification that still exists
        // must have ended well, as a skipped music may not leave an unfinished one.
        for (const QPointer<Notification> &note : notes)
            QVERIFY(!note || !note->getText().startsWith("Exporting") || note->getDetails() == "Done!");
        for (int i = 0; i < titles.size(); ++i) {
            const QByteArray bytes = readAll(fileOf(titles.at(i)));
            // Either the earlier content is untouched or, where no file was there before, reading
            // gives an empty result.
            if (writtenBy.at(i) == -1)
                QVERIFY(bytes.isEmpty() || bytes == "old");
            else
                QCOMPARE(bytes, musics.at(writtenBy.at(i))->toKyMusicBinary());
        }
    }

    // Two exports in a row to one file, the second before the first is written: the writes
    // follow each other, and the file ends with the second's bytes.
    void exportTwiceAtOnce()
    {
        QTemporaryDir dir;
        MusicManager manager;
        const KyMusicPtr first = musicWithSounds("Again", false);
        const KyMusicPtr second = musicWithSounds("Again", false);
        // The other tempo makes the two files differ, so the final comparison shows which write
        // came last.
        second->setTempo(140);
        ScriptedUi ui;
        // One answer is enough: the folder is empty at the first export, and only the second finds
        // its name already taken.
        ui.boxAnswers << ScriptedUi::yes();
        manager.exportMusicsToFolder({new KyMusicObject(first, &manager)}, dir.path());
        manager.exportMusicsToFolder({new KyMusicObject(second, &manager)}, dir.path());
        QTRY_VERIFY(allWritten());
        QCOMPARE(readAll(dir.filePath("Again.kymusic")), second->toKyMusicBinary());
    }

    // Names from file content never lead out of the chosen folder; a folder that cannot be
    // written ends every file in an error.
    void exportNames()
    {
        QTemporaryDir dir;
        // The target sits one level inside the temporary folder, so a file that escaped by one
        // step would be found in the outer folder by the second listing.
        QVERIFY(QDir(dir.path()).mkdir("out"));
        const QString out = dir.filePath("out");
        MusicManager manager;
        QList<QPointer<KyMusicObject>> rows;
        for (const QString &title :
             {QStringLiteral("../../up"), QStringLiteral(".."), QStringLiteral("a\\b")})
            rows << new KyMusicObject(musicWithSounds(title, false), &manager);
        manager.exportMusicsToFolder(rows, out);
        QTRY_VERIFY(allWritten());
        // Each slash turns into an underscore, and ".." just gains the extension. Two of the names
        // start with a dot, so hidden files must be listed too. The backslash is kept, which holds
        // where it is an ordinary character in file names.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"...kymusic", ".._.._up.kymusic", "a\\b.kymusic"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

        notes.clear();
        // A plain file stands where a parent folder is needed, so "file/sub" can be neither opened
        // nor created, whatever the user's rights are.
        QVERIFY(writeBytes(dir.filePath("file"), "x"));
        manager.exportMusicsToFolder({new KyMusicObject(musicWithSounds("Nowhere", false), &manager)},
                                     dir.filePath("file/sub"));
        // The list was cleared above, so its first entry belongs to this export. The pointer is
        // tested before use because the notification may have been destroyed meanwhile.
        QTRY_VERIFY(!notes.isEmpty() && notes.first() && notes.first()->getDetails().startsWith("Fail! ("));
        QCOMPARE(notes.first()->type(), Notification::Error);
        QVERIFY(notes.first()->hasCloseButton());
    }
};

QTEST_MAIN(TestMusicLibraryLists)
#include "tst_musiclibrary_lists.moc"
