// The ky-music library without instrument: row objects, list models, the data getter on
// files and on the real database worker, titles and the MIDI export of loops read back by
// mido.
#include "../database/LibraryTestSupport.h"
#include "../sound/ScriptedUi.h"
#include "../support/KyWait.h"
#include "KyExportBatch.h"
#include "KyLibraryText.h"
#include "KyListObject.h"
#include "KyLoopObject.h"
#include "KyMidiExportName.h"
#include "KyMidiTrack.h"
#include "KyMusicDataGetter.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "KyPresetObject.h"
#include "KySoundEnvironment.h"
#include "KyTrackObject.h"
#include "ListModel.h"
#include "MidoDump.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// The loop's notes come out shifted by the instrument's octave: the same shift for every note.
bool sameNotesShifted(const QList<int> &read, const QList<int> &recorded)
{
    // An empty result counts as a failure, so an export that lost its notes cannot pass. It also
    // makes the first() calls below legal, and equal sizes keep recorded.at(i) in range.
    if (read.size() != recorded.size() || read.isEmpty())
        return false;
    // The first pair sets the shift and the other pairs must repeat it. Read {72, 74} against
    // recorded {60, 62} gives 12 and 12 and passes; {72, 75} gives 12 and 13 and fails. A shift of
    // 0 passes too.
    for (int i = 0; i < read.size(); ++i)
        if (read.at(i) - recorded.at(i) != read.first() - recorded.first())
            return false;
    return true;
}

// Gives the list object behind a row through the model's ObjectRole. The result is null when the
// row holds no KyListObject, and the callers here dereference it at once, so the row must exist.
KyListObject *listRow(ListModel *model, int row)
{
    return qobject_cast<KyListObject *>(
        model->data(model->index(row), ListModel::ObjectRole).value<QObject *>());
}

// Waits until every writer of a batch has reported: its notification holds details.
bool waitForNotifications(const QList<QPointer<Notification>> &notes)
{
    // Polls the details of the notifications for up to 20 seconds. A notification that has been
    // destroyed leaves a null QPointer and is skipped, so it does not hold up the wait. With an
    // empty list the condition is true at once, so callers that expect a notification must check
    // what was written as well.
    return KyWait::until(
        [&]() {
            for (const QPointer<Notification> &note : notes)
                if (note && note->getDetails().isEmpty())
                    return false;
            return true;
        },
        20000);
}
} // namespace

// The tests share one database worker and one list of notifications. Qt Test runs the slots in the
// order they are declared, and managerCore and titles compare exact row counts, so a test that
// stores a music deletes it again before it ends.
class TestMusicLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryTestSupport> support;
    // Borrowed from ThreadLocal::getInstance() in initTestCase and not owned here; store() and
    // sendLibrary() need it to be set.
    ThreadLocal *local = nullptr;
    // Filled by the connection made in initTestCase, whichever test is running. A test that looks
    // at it clears it just before its export, so that notifications of earlier tests do not count.
    QList<QPointer<Notification>> notes;

    // Adds a music through the worker and returns its new database id, or -1 when no answer
    // arrives within 5 seconds. The id is what the caller later hands to deleteMusic().
    int store(const KyMusicPtr &music)
    {
        // The spy is set up before the request so that the answer cannot slip past it.
        QSignalSpy added(local, &ThreadLocal::musicHasBeenAdded);
        local->addNewMusics(KyLibraryItem::ofMusics(QVector<KyMusicConstPtr>{music}), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        // wait() waits for a further emission, so an answer that has already arrived must be
        // looked for first; otherwise the call would sit out the 5 seconds and report failure.
        if (added.isEmpty() && !added.wait(5000))
            return -1;
        return added.last().at(0).value<KyModelDisplayData>().databaseId();
    }

    // Plays the worker's "library is ready" message: it reads the musics and lists from the
    // database and emits the worker's own signal with them. A MusicManager has to exist before the
    // call, because a signal is not repeated for later receivers.
    void sendLibrary()
    {
        // The condition 1 = 1 holds for every row, so the selection takes the whole table without
        // bound values.
        emit local->localMusicsReady(
            local->getMusicsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("1 = 1"), {})),
            local->getMusicListsFromDBWhere(KySqlSelection(QStringLiteral("1 = 1"), {})));
    }

private slots:
    void initTestCase()
    {
        // The MIDI tests read their files back through mido, so the Python module is probed first.
        // A failed QVERIFY2 in initTestCase stops the whole run, with this message instead of
        // obscure failures further on.
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import mido")});
        // waitForFinished() is false when the interpreter cannot be started or hangs; a failed
        // import ends Python with a non-zero exit code. Both conditions are needed to tell that
        // the module is there.
        QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0,
                 "python3-mido is needed by these tests");
        support.reset(new LibraryTestSupport);
        local = ThreadLocal::getInstance();
        QVERIFY(support->startAsMe(local));
        // The test object is the context of the connection, so the lambda, which uses this, is
        // disconnected when the object is destroyed.
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) { notes << note; });
    }

    // Puts a default-built environment back, which drops hooks such as the gameStars function set
    // by proxyFilter.
    void cleanupTestCase() { KySoundEnvironment::instance() = KySoundEnvironment(); }

    // The forms a row takes: without anything, from display data, from a music.
    void rowForms_data()
    {
        // 0 builds a row from a parent alone, 1 from display data, 2 from a music. In the size
        // column -1 means that no size is known, and -2 stands for the size of the music made in
        // the test, which the table cannot know beforehand.
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("isEmpty");
        QTest::addColumn<bool>("isCompatible");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("gameId");
        QTest::addColumn<bool>("booleans"); // isKyGame, isKyArrg and isFromCommunity
        QTest::addColumn<int>("formatVersion");
        QTest::newRow("parent only") << 0 << true << true << false << "" << -1 << -1 << true << -1;
        QTest::newRow("display data without keys")
            << 1 << false << false << true << "" << -1 << 0 << false << -1;
        // A loaded row reports format version 4, the version makeMusic() produces; the two forms
        // without a music report -1.
        QTest::newRow("loaded music") << 2 << false << false << true << "Song" << -2 << 0 << false << 4;
    }
    void rowForms()
    {
        QFETCH(int, form);
        const KyMusicPtr music = makeMusic("Song");
        std::unique_ptr<KyMusicObject> row(
            form == 0 ? new KyMusicObject(nullptr)
            : form == 1
                ? new KyMusicObject(KyModelDisplayData(false, false, true, "Slot", 3, "SN", {}), nullptr)
                : new KyMusicObject(music, nullptr));
        QTEST(row->isNull(), "isNull");
        QTEST(row->isEmpty(), "isEmpty");
        QTEST(row->isCompatible(), "isCompatible");
        QTEST(row->title(), "title");
        QFETCH(int, size);
        // -2 is replaced by the size of the music itself; the other forms are compared with the -1
        // of the table.
        QCOMPARE(row->size(), size == -2 ? music->size() : size);
        // The readable size is empty exactly for the two forms whose size is -1, so a view shows
        // nothing rather than a negative number.
        QCOMPARE(row->sizeStr().isEmpty(), size == -1);
        QTEST(row->associatedGameId(), "gameId");
        QFETCH(bool, booleans);
        QCOMPARE(row->isKyGame(), booleans);
        QCOMPARE(row->isKyArrg(), booleans);
        QCOMPARE(row->isFromCommunity(), booleans);
        QTEST(row->formatVersion(), "formatVersion");
        QCOMPARE(row->kyGameId(), form == 2 ? row->kyGameId() : -1);
        QVERIFY(row->usedInstrumentsIdentifiers().isEmpty() || form == 2);
        // The length limits come from the music, so a row without one answers 0 and a loaded one
        // 32 for the title and 16 for the user.
        QCOMPARE(row->title_maxSize(), form == 2 ? 32 : 0);
        QCOMPARE(row->originalUser_maxSize(), form == 2 ? 16 : 0);
        QCOMPARE(row->nbTrack(), form == 2 ? 7 : 0);
        // Both ends of the range are tried: -1 and the first index past the last track. With 7
        // tracks that is trackAt(7); without a music it is trackAt(0), which has to give null as
        // well.
        QVERIFY(!row->trackAt(-1) && !row->trackAt(row->nbTrack()));
        if (form == 2) {
            // In the fixture's music the first loop of the first track holds events and the second
            // does not, so one track shows both cases.
            KyLoopObject *filled = row->trackAt(0)->loopAt(0);
            KyLoopObject *empty = row->trackAt(0)->loopAt(1);
            QVERIFY(!filled->isEmpty());
            QVERIFY(empty->isEmpty());
            QCOMPARE(empty->nameForDevice(), empty->data()->getNameForDevice());
            QCOMPARE(filled->nameForDevice_maxSize(), 12);
            QVERIFY(qobject_cast<KyPresetObject *>(filled->preset().value<QObject *>()));
        }
    }

    // Handing a row another music: what is kept and what is told.
    void setDataSignals()
    {
        const KyMusicPtr music = makeMusic("Song");
        KyMusicObject row(music, nullptr);
        // The addresses of the child objects are kept so that the test can tell objects that were
        // given new data from objects that were built again. A view bound to a track or preset
        // object relies on the former.
        QObject *firstTrack = row.trackAt(0);
        QObject *firstPreset = row.trackAt(0)->loopAt(0)->presetObject();
        QSignalSpy title(&row, &KyMusicObject::titleChanged);
        QSignalSpy tracks(&row, &KyMusicObject::tracksChanged);
        QSignalSpy count(&row, &KyMusicObject::nbTrackChanged);
        QSignalSpy format(&row, &KyMusicObject::formatVersionChanged);
        // Handing over the very music the row already holds must be silent; otherwise the views
        // would refresh for nothing.
        row.setData(music);
        QCOMPARE(title.count() + tracks.count() + count.count(), 0);

        // A clone: same header, other track records handed to the same objects.
        const KyMusicPtr copy = music->cloneAs<KyMusic>();
        // The clone has an equal header but its own track records, so the title and format signals
        // stay silent while tracksChanged fires once.
        row.setData(copy);
        QCOMPARE(title.count(), 0);
        QCOMPARE(format.count(), 0);
        QCOMPARE(tracks.count(), 1);
        QCOMPARE(count.count(), 0);
        // The same track and preset objects survive, but their data() now points into the clone.
        // Had they kept the old records, edits made through them would reach the previous music.
        QCOMPARE(row.trackAt(0), firstTrack);
        QCOMPARE(row.trackAt(0)->loopAt(0)->presetObject(), firstPreset);
        QCOMPARE(row.trackAt(0)->data(), copy->getTracks()->at(0));
        QCOMPARE(row.trackAt(0)->loopAt(0)->data(), copy->getTracks()->at(0)->getLoops()->at(0));

        // Another number of tracks: the objects are rebuilt.
        const KyMusicPtr fewer = music->cloneAs<KyMusic>();
        // The music has 7 tracks, so index 6 is the last one and 6 remain. The change is made on a
        // second clone, which leaves the music behind the earlier comparisons as it was.
        fewer->getTracks()->removeAt(6);
        row.setData(fewer);
        QCOMPARE(count.count(), 1);
        QCOMPARE(row.nbTrack(), 6);

        // No music: every header signal with its empty value.
        row.setData(KyMusicPtr());
        // The signals carry the new value as their argument: an empty title, and -1 for the format
        // version, the same answers a row without music gives in rowForms.
        QCOMPARE(title.last().at(0).toString(), QString());
        QCOMPARE(format.last().at(0).toInt(), -1);
        QCOMPARE(row.nbTrack(), 0);
        QVERIFY(row.isNull());
    }

    // titleChanged belongs to the loaded music and displayDataChanged to the text of the row. An
    // unloaded row has no music whose title could change, so a new title gives it the second
    // signal alone, and an unchanged title gives neither.
    void setTitle_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("titleSignals");
        QTest::addColumn<int>("displaySignals");
        QTest::newRow("loaded, same title") << true << "Song" << 0 << 0;
        QTest::newRow("loaded, new title") << true << "Other" << 1 << 1;
        QTest::newRow("unloaded, new title") << false << "Other" << 0 << 1;
        QTest::newRow("unloaded, same title") << false << "Song" << 0 << 0;
    }
    void setTitle()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, value);
        const KyMusicPtr music = makeMusic("Song");
        // The unloaded variant has display data for database id 3 but no music, so nothing is
        // fetched for it in this test.
        std::unique_ptr<KyMusicObject> row(loaded ? new KyMusicObject(music, nullptr)
                                                  : new KyMusicObject(storedMusicRow("Song", 3), nullptr));
        QSignalSpy title(row.get(), &KyMusicObject::titleChanged);
        QSignalSpy display(row.get(), &KyMusicObject::displayDataChanged);
        row->setTitle(value);
        QTEST(title.count(), "titleSignals");
        QTEST(display.count(), "displaySignals");
        // Holds in all four cases: whatever signals are sent, the row ends up showing the
        // requested text.
        QCOMPARE(row->displayString(), value);
        // The row edits the music it was given, not a private copy, so the new title can be read
        // from the caller's pointer.
        if (loaded)
            QCOMPARE(music->getSongName(), value);
    }

    void isInList_data()
    {
        QTest::addColumn<int>("listType");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<KyModelDisplayData>("row");
        QTest::addColumn<bool>("inList");
        // The table column is declared as int and Qt Test checks the type of each streamed value,
        // so the enum values are converted first.
        const int all = KyList::All, custom = KyList::Custom, shared = KyList::Shared, games = KyList::Games;
        // The "All" list means the stored musics that are not va-reze: an instrument slot is left
        // out, and so is a stored music with game id 7.
        QTest::newRow("All: stored") << all << "" << storedMusicRow("a", 1) << true;
        QTest::newRow("All: instrument slot") << all << "" << musicSlotRow("SN", 0, "a") << false;
        QTest::newRow("All: stored va-reze") << all << "" << storedMusicRow("a", 1, {}, 7) << false;
        // Membership of a custom list is decided by comparing list names with regard to case:
        // "Mine" is in, "mine" is not.
        QTest::newRow("Custom: member") << custom << "Mine" << storedMusicRow("a", 1, {"Mine"}) << true;
        QTest::newRow("Custom: other case") << custom << "Mine" << storedMusicRow("a", 1, {"mine"}) << false;
        QTest::newRow("Shared: community") << shared << "" << storedMusicRow("a", 1, {}, 0, 1) << true;
        QTest::newRow("Shared: not") << shared << "" << storedMusicRow("a", 1) << false;
        QTest::newRow("Games: va-reze") << games << "" << storedMusicRow("a", 1, {}, 7) << true;
        QTest::newRow("Device: never") << int(KyList::Device) << "" << musicSlotRow("SN", 0, "a") << false;
    }
    void isInList()
    {
        QFETCH(int, listType);
        QFETCH(QString, listName);
        QFETCH(KyModelDisplayData, row);
        KyListObject list(KyListPtr::create(listName, KyList::Type(listType)), nullptr);
        KyMusicObject object(row, nullptr);
        QTEST(object.isInList(&list), "inList");
    }

    void models()
    {
        // Two kinds of model are tried: one with a fixed 69 rows, as for instrument slots, and
        // further down one that starts at 0 rows and grows with its contents.
        KyMusicModel slotModel(nullptr, 69);
        QAbstractItemModelTester tester(&slotModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(slotModel.rowCount(), 69);
        // rowCount() is the number of slots and rows() the number of filled ones, so it starts at
        // 0 and becomes 1 after the first slot is set.
        QCOMPARE(slotModel.rows(), 0);
        QVERIFY(slotModel.objectAt(0)->isNull() && slotModel.objectAt(0)->isEmpty());
        slotModel.setRowDisplayData(0, musicSlotRow("SN", 0, "Zero"));
        // The index shown for an instrument slot counts from 1, so row 0 answers 1. A library row,
        // which sits in no slot, answers 0 below.
        QCOMPARE(slotModel.index(0).data(KyMusicModel::IndexInDeviceRole).toInt(), 1);
        QCOMPARE(slotModel.rows(), 1);
        // Valid rows are 0 to 68. index(69) is an invalid index, and setData() has to refuse it
        // instead of adding a row.
        QVERIFY(!slotModel.setData(slotModel.index(69), QVariant::fromValue(musicSlotRow("SN", 69, "x"))));
        // -1 is the answer for "no such row". Asking for id -1 must not find one of the rows that
        // have no stored music behind them.
        QCOMPARE(slotModel.getMusicRowFromDatabaseId(-1), -1);

        KyMusicModel library(nullptr, 0);
        QAbstractItemModelTester libraryTester(&library,
                                               QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(library.rowCount(), 0);
        // Two rows share id 4 on purpose, to show that lookups and edits by id take the first
        // match, row 0, and leave row 1 alone.
        library.resetModelFromDisplayData(
            {storedMusicRow("One", 4), storedMusicRow("Two", 4), storedMusicRow("Bad", 9)});
        QCOMPARE(library.index(0).data(KyMusicModel::IndexInDeviceRole).toInt(), 0);
        QCOMPARE(library.getMusicRowFromDatabaseId(4), 0);
        QVERIFY(library.containsMusicWithTitle("Two"));
        // An empty title matches nothing, and the comparison respects case, so "two" does not find
        // "Two".
        QVERIFY(!library.containsMusicWithTitle(""));
        QVERIFY(!library.containsMusicWithTitle("two"));
        // The worker marks a corrupted music null: it is shown as an error, never matched.
        library.setMusicCorrupted(
            KyModelDisplayData(true, false, true, "Bad", 9, QStringList(), QMap<QString, QVariant>()));
        // The row is found by its id 9, which is row 2, and it stays in the model. Its title no
        // longer counts in containsMusicWithTitle(), so it cannot pass for a usable music of that
        // name.
        QVERIFY(library.objectAt(2)->isNull());
        QVERIFY(!library.containsMusicWithTitle("Bad"));
        // The first of two rows with one id is the one edited.
        const KyMusicPtr edited = makeMusic("One edited");
        edited->setDatabaseId(4);
        // Marked as loading by hand, because the arrival of the data has to clear the flag; a row
        // left loading would look busy for good.
        library.objectAt(0)->setIsLoading(true);
        library.editMusicData(edited);
        QCOMPARE(library.objectAt(0)->title(), QStringLiteral("One edited"));
        QVERIFY(!library.objectAt(0)->isLoading());
        QCOMPARE(library.objectAt(1)->displayString(), QStringLiteral("Two"));
        library.editMusicLists(4, {"L"});
        QCOMPARE(library.objectAt(0)->displayData().lists(), QStringList{"L"});
        // The added row reuses id 9 of the corrupted one. It is still appended as row 3 and the
        // old row is not replaced.
        library.addMusic(storedMusicRow("Added", 9));
        QCOMPARE(library.rowCount(), 4);
        QCOMPARE(library.objectAt(3)->displayString(), QStringLiteral("Added"));
        // A new row carries display data alone; the music itself is not loaded by adding it.
        QVERIFY(!library.objectAt(3)->hasData());
    }

    // The database's answer to a change of many musics reaches the views once: one rowsRemoved for
    // each run of neighbouring rows, one dataChanged for the rows whose lists or community mark
    // changed.
    void changesOfManyRows()
    {
        KyMusicModel library(nullptr, 0);
        QAbstractItemModelTester tester(&library, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<KyModelDisplayData> rows;
        // Ids 1 to 10 land on rows 0 to 9, so a row is its id minus one until rows are removed.
        // Odd ids carry the community mark, since id % 2 is 1 for them.
        for (int id = 1; id <= 10; ++id)
            rows << storedMusicRow(QStringLiteral("Song %1").arg(id), id, {}, 0, id % 2);
        library.resetModelFromDisplayData(rows);
        QSignalSpy removed(&library, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&library, &QAbstractItemModel::dataChanged);
        // Rows 1-3, 6 and 8; an id without a row is left out.
        library.removeMusics({9, 2, 3, 4, 7, 100});
        // Ids 2, 3 and 4 are neighbours and go in one step, 7 and 9 go alone: three signals for
        // five rows. The ids are passed unsorted, so their order must not decide the number of
        // runs.
        QCOMPARE(removed.size(), 3);
        QStringList left;
        for (int row = 0; row < library.rowCount(); ++row)
            left << library.objectAt(row)->displayString();
        QCOMPARE(left, (QStringList{"Song 1", "Song 5", "Song 6", "Song 8", "Song 10"}));

        // After the removal id 5 sits on row 1 and id 10 on row 4; id 42 has no row and is
        // ignored. The single dataChanged runs from row 1 to row 4 and so covers the unchanged
        // rows 2 and 3 too.
        library.editMusicsLists({{10, {"Live"}}, {5, {"Live", "Best"}}, {42, {"Live"}}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 4);
        QCOMPARE(library.objectAt(1)->displayData().lists(), (QStringList{"Live", "Best"}));
        QCOMPARE(library.objectAt(4)->displayData().lists(), QStringList{"Live"});
        QVERIFY(library.objectAt(0)->displayData().lists().isEmpty());

        // Rows 0 and 1 are now ids 1 and 5, both odd, so both carry the mark before it is taken
        // away.
        QVERIFY(library.objectAt(0)->isFromCommunity() && library.objectAt(1)->isFromCommunity());
        library.leaveCommunity({1, 5});
        // The spy still holds the signal of the list change, so 2 means that one more was sent for
        // both rows together.
        QCOMPARE(changed.size(), 2);
        QVERIFY(!library.objectAt(0)->isFromCommunity() && !library.objectAt(1)->isFromCommunity());
        QVERIFY(!library.objectAt(2)->isFromCommunity());
    }

    // The community and va-reze lists over the library rows.
    void proxyFilter_data()
    {
        QTest::addColumn<int>("listType");
        QTest::addColumn<int>("gameId");
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("community");
        QTest::addColumn<bool>("shown");
        // A va-reze row appears from 3 stars on: game id 7 is hidden with 2 and shown with 3.
        // Stars do not help a row whose game id is 0.
        QTest::newRow("games: 2 stars") << int(KyList::Games) << 7 << 2 << 0 << false;
        QTest::newRow("games: 3 stars") << int(KyList::Games) << 7 << 3 << 0 << true;
        QTest::newRow("games: no game") << int(KyList::Games) << 0 << 3 << 0 << false;
        QTest::newRow("shared: downloaded") << int(KyList::Shared) << 0 << 0 << 1 << true;
        QTest::newRow("shared: own") << int(KyList::Shared) << 0 << 0 << 0 << false;
        QTest::newRow("all: own") << int(KyList::All) << 0 << 0 << 0 << true;
    }
    void proxyFilter()
    {
        QFETCH(int, listType);
        QFETCH(int, gameId);
        QFETCH(int, stars);
        QFETCH(int, community);
        // The filter asks this hook for the stars of a game; here any game gets the number from
        // the table. The value is captured by copy, so the function does not depend on the test's
        // locals.
        KySoundEnvironment::instance().gameStars = [stars](int) { return stars; };
        KyMusicModel model(nullptr, 0);
        model.resetModelFromDisplayData({storedMusicRow("Row", 1, {}, gameId, community)});
        KyMusicProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilteringList(KyListPtr::create("list", KyList::Type(listType)));
        // The source has one row, so the proxy has either 1 row or 0, and that answers whether the
        // row passed the filter.
        QTEST(proxy.rowCount() == 1, "shown");
        KySoundEnvironment::instance().gameStars = nullptr;
    }

    // Files read by the getter: what comes back and which box the user sees.
    void getterFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("music");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<QString>("boxTitle");
        // Starts as a readable file and then gets 5 in its first byte, the format version. The
        // rest stays intact, so the version alone is the reason for the refusal.
        QByteArray future = makeMusic("Later")->toKyMusicBinary();
        future[0] = 5;
        // The fixture is an older format; the check at the end of getterFiles expects the music to
        // come back as version 4.
        QTest::newRow("bare, upgraded") << "old.kymusic" << fixture("music_v3.kymusic") << true << 0 << "";
        // The fixture's sound chunk does not parse: the bundle gives its music alone.
        QTest::newRow("bundle") << "bundle.kymusic" << fixture("bundle_le.kymusic") << true << 0 << "";
        QTest::newRow("version 5") << "later.kymusic" << future << false << 0 << "ky-music not compatible";
        QTest::newRow("garbage") << "<b>bad<b>.kymusic" << QByteArray(300, 'x') << false << 0
                                 << "Impossible to import file <b>bad<b>.kymusic";
        // The same bytes as in the first case, so the suffix makes the difference: it is compared
        // with regard to case, and the refusal shows no box.
        QTest::newRow("upper-case suffix") << "x.KYMUSIC" << fixture("music_v3.kymusic") << false << 0 << "";
    }
    void getterFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, boxTitle);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(writeBytes(path, bytes));
        // Has to exist before the getter runs, since it takes the place of the user for the
        // message boxes and records them.
        ScriptedUi ui;
        // The list starts with one null entry. The table expects 0 sounds in every case, so the
        // getter must clear what the caller left in it, also when the import fails.
        QVector<KySoundPtr> sounds{KySoundPtr()};
        const KyMusicPtr music = KyMusicDataGetter::getKyMusicFromUrl(QUrl::fromLocalFile(path), sounds);
        QTEST(!music.isNull(), "music");
        QTEST(sounds.size(), "sounds");
        // A failure may show one box at most, and a successful import shows none.
        QCOMPARE(ui.boxes.size(), boxTitle.isEmpty() ? 0 : 1);
        if (!boxTitle.isEmpty()) {
            QCOMPARE(ui.boxes.first().title, boxTitle);
            // The name reaches the box's markup escaped.
            QVERIFY(!ui.boxes.first().text.contains("<b>bad"));
        }
        if (music)
            QCOMPARE(music->getFileVersion(), 4);
    }

    // Where the getter takes a row's music from.
    void getterSources()
    {
        const KyMusicPtr held = makeMusic("Held");
        KyMusicObject loaded(held, nullptr);
        // The loaded row returns the very pointer it holds, so a caller that changes the result
        // changes the row's music.
        QCOMPARE(KyMusicDataGetter::getKyMusic(&loaded), held);
        const int id = store(makeMusic("Stored"));
        QVERIFY(id > 0);
        // Database id and serial number both: the database answers.
        KyMusicObject stored(KyModelDisplayData(false, false, true, "Stored", id, {}, 4, "NO-SUCH-SN", {}),
                             nullptr);
        const KyMusicPtr fetched = KyMusicDataGetter::getKyMusic(&stored);
        // Checked on its own so that a failed fetch stops the test here instead of dereferencing
        // null on the next line.
        QVERIFY(fetched);
        QCOMPARE(fetched->getSongName(), QStringLiteral("Stored"));
        // Neither a database id nor a serial number is given, so there is no source to ask and the
        // answer is null.
        KyMusicObject nowhere(KyModelDisplayData(false, false, true, "x", {}), nullptr);
        QVERIFY(!KyMusicDataGetter::getKyMusic(&nowhere));
        // A request leaves a loaded row alone.
        KyMusicDataGetter::requestKyMusic(&loaded);
        QVERIFY(!loaded.isLoading());
        local->deleteMusic(id);
    }

    // The manager follows the database worker; the shown list is re-applied only when it changes.
    void managerCore()
    {
        MusicManager manager;
        // The default lists are there before any library arrives. Row 0 is the one used for the
        // whole library in these tests, and row 2 is the va-reze list.
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 3);
        QCOMPARE(listRow(manager.getDefaultListModel(), 2)->type(), KyList::Games);
        const int one = store(makeMusic("One"));
        const int two = store(makeMusic("Two"));
        QSignalSpy created(local, &ThreadLocal::musicListHasBeenAdded);
        local->createNewMusicList("First");
        local->createNewMusicList("Second");
        // Both lists must have been created before sendLibrary() reads the database, or the list
        // model would come up short.
        QTRY_COMPARE(created.count(), 2);
        QSignalSpy reset(&manager, &MusicManager::modelsHaveBeenReset);
        sendLibrary();
        QTRY_COMPARE(reset.count(), 1);
        // The exact count relies on the earlier tests having deleted what they stored.
        QCOMPARE(manager.getLibraryModel()->rowCount(), 2);
        QCOMPARE(manager.getListModel()->rowCount(), 2);
        QAbstractItemModelTester tester(manager.getLocalMusicModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        manager.handleCustomListSelectionChanged(0);
        const KyListConstPtr shown = manager.getLocalMusicModel()->filteringList();
        QCOMPARE(shown->getName(), QStringLiteral("First"));
        // Renaming the list that is not shown keeps the view on the shown one.
        KyListObject *second = listRow(manager.getListModel(), 1);
        QSignalSpy renamed(local, &ThreadLocal::musicListHasBeenRenamed);
        // The request is made by emitting the manager's own signal. The two waits follow it there
        // and back: first the worker reports the rename, then the list model shows the new name.
        emit manager.renameMusicListAsked(second->data(), "Second renamed");
        QTRY_COMPARE(renamed.count(), 1);
        QTRY_COMPARE(listRow(manager.getListModel(), 1)->name(), QStringLiteral("Second renamed"));
        QCOMPARE(manager.getLocalMusicModel()->filteringList()->getName(), QStringLiteral("First"));

        manager.handleDefaultListSelectionChanged(2);
        QCOMPARE(manager.getLocalMusicModel()->filteringList()->getType(), KyList::Games);
        QCOMPARE(manager.getGameMusicModel()->filteringList()->getType(), KyList::Games);
        // The default model has 3 rows, so 7 is out of range. The selection is ignored and the
        // va-reze list stays in force.
        manager.handleDefaultListSelectionChanged(7);
        QCOMPARE(manager.getLocalMusicModel()->filteringList()->getType(), KyList::Games);

        // Rows 1 and 0 of the shown list, in that order; a row past the end is left out.
        manager.handleDefaultListSelectionChanged(0);
        KyListObject *mine = listRow(manager.getDefaultListModel(), 0);
        // The result follows the order of the request: of {1, 5, 0}, row 5 is dropped and entry 1
        // is the object of row 0, which the next comparison confirms.
        const auto rows = manager.getMusicsFromIndexesInList({1, 5, 0}, mine);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).data(),
                 manager.getLocalMusicModel()->index(0, 0).data(KyMusicModel::ObjectRole).value<QObject *>());
        QCOMPARE(manager.getMusicsInListForQML(second).size(), 2);
        // No model belongs to a list of this type, so the manager answers null and callers have to
        // check for it.
        KyListObject trash(KyListPtr::create("t", KyList::Trash), nullptr);
        QVERIFY(!manager.getModelFromList(&trash));

        QSignalSpy deleted(local, &ThreadLocal::musicHasBeenDeleted);
        // Deletions go through the worker, so the model shrinks a little later; hence the waiting
        // comparisons. They also leave the database without musics for titles().
        local->deleteMusic(one);
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 1);
        local->deleteMusic(two);
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 0);
    }

    // Titles of stored musics: inline, and through the info window's save.
    void titles()
    {
        MusicManager manager;
        const int id = store(makeMusic("Stored"));
        sendLibrary();
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 1);
        // The row number given to editMusicTitle() refers to the shown list, so the list is
        // selected first and row 0 is then the stored music.
        manager.handleDefaultListSelectionChanged(0);
        KyListObject *mine = listRow(manager.getDefaultListModel(), 0);
        QSignalSpy title(&manager, &MusicManager::editTitleAsked);
        // The title the row already has asks for nothing, which saves a pointless write to the
        // database.
        manager.editMusicTitle(0, mine, "Stored");
        QCOMPARE(title.count(), 0);
        manager.editMusicTitle(0, mine, "Renamed");
        QCOMPARE(title.count(), 1);
        QCOMPARE(title.first().at(0).toInt(), id);
        // Waits until the row shows the new title, since the change goes through the database
        // worker and may arrive after the call returns.
        QTRY_COMPARE(manager.getLibraryModel()->objectAt(0)->displayString(), QStringLiteral("Renamed"));

        manager.startEditMusic(manager.getLibraryModel()->objectAt(0));
        KyMusicObject *edition = manager.editionMusicObject();
        QVERIFY(edition->hasData() && !edition->isLoading());
        // The window edits its own copy of the music, so typing there does not alter the library
        // row before saving.
        QVERIFY(edition->data() != manager.getLibraryModel()->objectAt(0)->data());
        QSignalSpy saved(&manager, &MusicManager::editDataAsked);
        edition->setTitle("From window");
        QVERIFY(manager.saveEditionMusic());
        // The emitted music is kept so that the test can check it again after the edition object
        // has been changed once more.
        const KyMusicPtr sent = saved.first().at(0).value<KyMusicPtr>();
        QCOMPARE(sent->getSongName(), QStringLiteral("From window"));
        // A clone: later edits do not reach what was sent.
        edition->setTitle("Later");
        QCOMPARE(sent->getSongName(), QStringLiteral("From window"));
        QTRY_COMPARE(manager.getLibraryModel()->objectAt(0)->displayString(), QStringLiteral("From window"));

        // An empty title is not saved, nor is a va-reze music.
        edition->setTitle("");
        QVERIFY(!manager.saveEditionMusic());
        KyMusicObject game(storedMusicRow("Game", 1, {}, 7), nullptr);
        // Given a valid database id, so that the game id 7 is what makes the save fail and not a
        // missing id.
        const KyMusicPtr gameMusic = makeMusic("Game", 7);
        gameMusic->setDatabaseId(id);
        game.setData(gameMusic);
        manager.startEditMusic(&game);
        QVERIFY(!manager.saveEditionMusic());
        // Still the one successful save: neither of the two refused ones sent anything.
        QCOMPARE(saved.count(), 1);
        manager.startEditMusic(nullptr);
        local->deleteMusic(id);
    }

    // File names of exported loops.
    void midiFileNames_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slashes") << "a/b"
                                 << "x/y"
                                 << "a_b_1-1_x_y.mid";
        // Replacing the slashes turns "../../up" into ".._.._up", and the expected name is that
        // without its leading dots. The result is a single plain file name that cannot point above
        // the chosen folder.
        QTest::newRow("leaving the folder") << "../../up"
                                            << "i"
                                            << "_.._up_1-1_i.mid";
        QTest::newRow("plain") << "Intro"
                               << "Bass"
                               << "Intro_1-1_Bass.mid";
    }
    void midiFileNames()
    {
        QFETCH(QString, song);
        QFETCH(QString, instrument);
        QFETCH(QString, expected);
        const KyMusicPtr music = makeMusic(song);
        // The loop's own name becomes the last part of the file name, after the song's title and
        // the track and loop numbers counted from 1.
        music->getTracks()->at(0)->getLoops()->at(0)->setNameForDevice(instrument);
        KyMusicObject row(music, nullptr);
        QTemporaryDir dir;
        MusicManager manager;
        notes.clear();
        manager.exportAllMidiLoopsToFolder(&row, dir.path());
        // The files are written in the background, so the folder may be listed only after the
        // notifications report the end.
        QVERIFY(waitForNotifications(notes));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        // The folder holds the files of the music's other loops too, so the test looks for one
        // name instead of comparing the list. On failure the message shows what was written.
        QVERIFY2(files.contains(expected), qPrintable(files.join(", ")));
    }

    // Every loop with events is written, read back by mido with its notes and tempo.
    void midiExportAll()
    {
        const KyMusicPtr music = makeMusic("Song");
        KyMusicObject row(music, nullptr);
        QTemporaryDir dir;
        MusicManager manager;
        notes.clear();
        manager.exportAllMidiLoopsToFolder(&row, dir.path());
        // One notification for each of the two filled loops, already registered when the call
        // returns; only their details come later.
        QCOMPARE(notes.size(), 2);
        QVERIFY(waitForNotifications(notes));
        QCOMPARE(notes.first()->getText(), QStringLiteral("Exporting loop 1.1 of ky-music Song"));
        QCOMPARE(notes.first()->getDetails(), QStringLiteral("Done!"));
        // Files are numbered from 1, so these are loop 0 of track 0 and loop 1 of track 1, with
        // the notes the fixture put into them.
        const QList<QPair<QString, QList<int>>> expected{{"Song_1-1.mid", {60, 62}}, {"Song_2-2.mid", {64}}};
        int index = 0;
        for (const auto &file : expected) {
            const QString path = dir.filePath(file.first);
            const QJsonObject midi = MidoDump::read(path);
            QVERIFY2(!midi.isEmpty(), qPrintable(file.first));
            QVERIFY(sameNotesShifted(MidoDump::notesOf(midi, "note_on"), file.second));
            // MIDI stores the tempo as microseconds per quarter note. At 90 beats a minute that is
            // 60000000 / 90 = 666666 after integer division.
            QCOMPARE(MidoDump::tempoOf(midi), 60000000 / 90);
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // The two filled loops lie on the diagonal, so one counter serves as track and as
            // loop: 0, 0 for the first file and 1, 1 for the second.
            const int track = index, loop = index;
            // The file must equal, byte for byte, what the loop yields with the song's tempo,
            // reference duration and transposition, so the export neither adds to it nor cuts it.
            QCOMPARE(written.readAll(),
                     music->getTracks()->at(track)->getLoops()->at(loop)->toMidiOneLoopBinary(
                         music->getTempoTrack(), music->getReferenceLoopDuration(), music->getTranspose(),
                         track, loop));
            ++index;
        }

        // A music whose loops are all empty writes nothing.
        KyMusicObject empty(KyMusicPtr::create(), nullptr);
        notes.clear();
        QTemporaryDir other;
        manager.exportAllMidiLoopsToFolder(&empty, other.path());
        // No notification is registered, so there is no writer to wait for and the folder can be
        // checked at once.
        QVERIFY(notes.isEmpty());
        QVERIFY(QDir(other.path()).entryList(QDir::Files).isEmpty());
    }

    // The second export into one folder: every answer of the five-button question.
    void midiOverwrite_data()
    {
        // An answer for all files ends the questions: "yes to all" asks once and overwrites 2,
        // while "no, yes" asks twice and overwrites 1. The written column counts the two existing
        // files and leaves out the third loop.
        QTest::addColumn<QList<int>>("answers"); // standard buttons clicked, in order
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("written");
        QTest::newRow("yes, yes") << QList<int>{QMessageBox::Yes, QMessageBox::Yes} << 2 << 2;
        QTest::newRow("yes to all") << QList<int>{QMessageBox::YesToAll} << 1 << 2;
        QTest::newRow("no, yes") << QList<int>{QMessageBox::No, QMessageBox::Yes} << 2 << 1;
        QTest::newRow("no to all") << QList<int>{QMessageBox::NoToAll} << 1 << 0;
        QTest::newRow("abort") << QList<int>{QMessageBox::Abort} << 1 << 0;
    }
    void midiOverwrite()
    {
        QFETCH(QList<int>, answers);
        QTemporaryDir dir;
        const KyMusicPtr music = makeMusic("Song");
        // A third loop whose file does not exist yet: written after No to All too.
        fillLoop(*music, 3, 0, {makeEvent(0, 0x90, 67), makeEvent(40, 0x80, 67, 0)});
        // Stand at the names the export will use for the two loops the fixture fills, so both lead
        // to a question. The short content cannot be mistaken for a MIDI file later.
        QVERIFY(writeBytes(dir.filePath("Song_1-1.mid"), "old"));
        QVERIFY(writeBytes(dir.filePath("Song_2-2.mid"), "old"));
        KyMusicObject row(music, nullptr);
        MusicManager manager;
        ScriptedUi ui;
        // Every scripted answer holds both the role and the standard button clicked. Yes and Yes
        // to All share a role, and so do No and No to All, so the button is needed to tell them
        // apart.
        for (int button : answers)
            ui.boxAnswers << ScriptedUi::BoxAnswer(
                button == QMessageBox::Yes || button == QMessageBox::YesToAll ? QMessageBox::YesRole
                : button == QMessageBox::Abort                                ? QMessageBox::RejectRole
                                                                              : QMessageBox::NoRole,
                button);
        // Cleared just before the export, so the wait below concerns this run. If nothing is
        // written the list can stay empty and the wait ends at once.
        notes.clear();
        manager.exportAllMidiLoopsToFolder(&row, dir.path());
        QTEST(ui.boxes.size(), "questions");
        const int allFive = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                            QMessageBox::NoToAll | QMessageBox::Abort;
        QCOMPARE(ui.boxes.first().buttons, allFive);
        QCOMPARE(ui.boxes.first().title, QStringLiteral("Confirm overwrite"));
        QVERIFY(waitForNotifications(notes));
        int overwritten = 0;
        for (const QString &name : {QStringLiteral("Song_1-1.mid"), QStringLiteral("Song_2-2.mid")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Any content other than the placeholder means that the file was replaced.
            overwritten += file.readAll() != "old" ? 1 : 0;
        }
        QTEST(overwritten, "written");
        const bool aborted = answers.first() == QMessageBox::Abort;
        // Track 3, loop 0 becomes 4-1 in the name. Its file did not exist, so no question covers
        // it: it is written after "no to all", but Abort ends the export before it.
        QCOMPARE(QFile::exists(dir.filePath("Song_4-1.mid")), !aborted);
    }

    // Names that reach the file questions and file names: the overwrite question of an export
    // (the ky-music's name and the folder's), the overwrite question of a loop's MIDI file (the
    // file's name and the folder's), a loop's file name, and the box of a file of a later
    // format. Each shows once and as given.
    void namesInFileTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folderName");
        // When texts are filled in by successive QString::arg() calls, a %2 inside an inserted
        // name would be taken for the next placeholder and receive the folder. The names here
        // would expose that, as would markup that is not escaped.
        QTest::newRow("placeholder") << "Intro %2 mix"
                                     << "Outro";
        QTest::newRow("digit after a percent") << "take%3"
                                               << "take%1";
        QTest::newRow("both %1") << "%1"
                                 << "%1";
        QTest::newRow("percent signs") << "50% off"
                                       << "100%";
        // A folder's name cannot hold "/": the markup goes into the item's name alone.
        QTest::newRow("markup") << "<b>x</b>"
                                << "&amp;";
        QTest::newRow("empty name") << ""
                                    << "Outro";
    }
    void namesInFileTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, folderName);
        // Rich text shows runs of spaces as one: an empty name leaves two.
        const auto shown = [](const QString &html) {
            // Renders the box's HTML as the user reads it. An escaped "<b>x</b>" comes back as
            // those characters, while raw markup would vanish and leave "x".
            QTextDocument document;
            document.setHtml(html);
            return document.toPlainText();
        };
        QTemporaryDir dir;
        // The folder really exists under the odd name, so the export runs against a true path and
        // not just a text.
        QVERIFY(QDir(dir.path()).mkpath(folderName));
        const QString folder = dir.filePath(folderName);
        // The names are built with the library's own functions, so the files written here are
        // found in the way by the exports and the questions are sure to come.
        const QString fileName = KyLibraryText::exportFileName(name, QStringLiteral(".kymusic"));
        QVERIFY(writeBytes(folder + "/" + fileName, "old"));
        const KyMusicPtr music = makeMusic(name);
        const QString loopFile = KyMidiExportName::loopFileName(name, 0, 0, QString());
        QVERIFY(writeBytes(folder + "/" + loopFile, "old"));
        KyMusicObject row(music, nullptr);
        MusicManager manager;
        ScriptedUi ui;
        // Its ze-vorods are not integrated; No to the export's question, Abort to the loop's.
        ui.modalAnswers << ScriptedUi::click(1);
        // The answers are used in the order of the exports below, and both decline, so the test is
        // about the questions and nothing has to be written.
        ui.boxAnswers << ScriptedUi::no()
                      << ScriptedUi::BoxAnswer(QMessageBox::RejectRole, QMessageBox::Abort);
        manager.exportMusicsToFolder({&row}, folder);
        manager.exportAllMidiLoopsToFolder(&row, folder);
        QCOMPARE(ui.boxes.size(), 2);
        // simplified() joins runs of spaces in the expected text. With an empty name "named  in"
        // becomes "named in", which is how the rich text shows it.
        QCOMPARE(shown(ui.boxes.at(0).text), QString("There already is a ky-music named " + name + " in " +
                                                     folder + ". Do you want to overwrite it?")
                                                 .simplified());
        QCOMPARE(shown(ui.boxes.at(1).text), "There already is a file named " + loopFile + " in " + folder +
                                                 ". Do you want to overwrite it?");

        // A file of a later format: the box names the file as it is called.
        QByteArray later = makeMusic(QStringLiteral("Later"))->toKyMusicBinary();
        later[0] = 5;
        const QString laterFile = name + ".kymusic";
        // A file name cannot contain a slash, so the markup case ends here; its two questions have
        // been checked by then.
        if (name.contains('/'))
            return;
        QVERIFY(writeBytes(dir.filePath(laterFile), later));
        QVector<KySoundPtr> sounds;
        QVERIFY(!KyMusicDataGetter::getKyMusicFromUrl(QUrl::fromLocalFile(dir.filePath(laterFile)), sounds));
        // The third box is the one from the import, after the two questions, so its index is 2.
        QCOMPARE(ui.boxes.size(), 3);
        QCOMPARE(ui.boxes.at(2).title, QStringLiteral("ky-music not compatible"));
        QCOMPARE(shown(ui.boxes.at(2).info), laterFile + " version: 5, supported version: 4");
    }

    // One loop: indexes outside the arrays write nothing; a music without title is refused.
    void midiOneLoop()
    {
        const KyMusicPtr music = makeMusic("Song");
        KyMusicObject row(music, nullptr);
        MusicManager manager;
        QTemporaryDir dir;
        notes.clear();
        // The tracks are numbered 0 to 6, so 7 is the first index past the end; loop 4 and track
        // -2 lie outside as well. Such requests are dropped without a notification.
        for (const auto &coordinates : QList<QPair<int, int>>{{7, 0}, {0, 4}, {-2, 0}})
            manager.exportMidiLoopToPath(&row, coordinates.first, coordinates.second, dir.filePath("x.mid"));
        manager.exportMidiLoop(&row, -1, 0);
        QVERIFY(notes.isEmpty());
        // An empty loop gives no MIDI data: the user is told, nothing is written.
        manager.exportMidiLoopToPath(&row, 0, 2, dir.filePath("empty loop"));
        QVERIFY(waitForNotifications(notes));
        // Unlike an index outside the arrays, an existing but empty loop is reported, with the
        // reason in brackets.
        QCOMPARE(notes.last()->getDetails(), QStringLiteral("Fail! (the loop holds no MIDI data)"));
        QVERIFY(!QFile::exists(dir.filePath("empty loop")));
        // Indexes 1, 1 are the loop shown as 2.2. The path has no .mid suffix and is used exactly
        // as given, which the read below relies on.
        manager.exportMidiLoopToPath(&row, 1, 1, dir.filePath("loop 2.2"));
        QVERIFY(waitForNotifications(notes));
        QCOMPARE(notes.last()->getDetails(), QStringLiteral("Done!"));
        QVERIFY(
            sameNotesShifted(MidoDump::notesOf(MidoDump::read(dir.filePath("loop 2.2")), "note_on"), {64}));

        const KyMusicPtr untitled = makeMusic("");
        KyMusicObject untitledRow(untitled, nullptr);
        notes.clear();
        // Loop 0 of track 0 holds notes in the fixture, so the missing title is the reason for the
        // refusal, not an empty loop.
        manager.exportMidiLoopToPath(&untitledRow, 0, 0, dir.filePath("untitled.mid"));
        QVERIFY(waitForNotifications(notes));
        QCOMPARE(notes.last()->getDetails(),
                 QStringLiteral("Fail! (the ky-music has no title, so it has no tempo)"));
        QCOMPARE(notes.last()->type(), Notification::Error);
        QVERIFY(!QFile::exists(dir.filePath("untitled.mid")));

        // An unwritable folder ends in an error.
        notes.clear();
        // The folder "missing" is not there and the export does not create it, so the file cannot
        // be opened for writing.
        manager.exportMidiLoopToPath(&row, 0, 0, dir.filePath("missing/x.mid"));
        QVERIFY(waitForNotifications(notes));
        // Only the start of the text is compared, which leaves the wording of the reason open.
        QVERIFY(notes.last()->getDetails().startsWith("Fail! ("));
    }
};

// Supplies main() with the application object and event loop that the waits and queued signals
// need. The class with Q_OBJECT lives in a .cpp file, so its generated .moc has to be included
// after it.
QTEST_MAIN(TestMusicLibrary)
#include "tst_musiclibrary.moc"
