// The ze-vorod library on the GUI side: row objects, models, the data getter and the
// manager's library flows, against the real database worker on a fresh encrypted library
// and the shell's modal and message-box services answered by a script.
#include "../database/LibraryTestSupport.h"
#include "KyDeviceList.h"
#include "KyLayerObject.h"
#include "KyListObject.h"
#include "KyNoteObject.h"
#include "KyPresetObject.h"
#include "KyProfile.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "KySoundsUpdateHandler.h"
#include "ListModel.h"
#include "NotificationHandler.h"
#include "ScriptedUi.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "ThreadLocal.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Signed-in user's id for these tests: initTestCase hands it to the environment, and a row made
// with it counts as the user's own, while user 1 marks a sound as official. Several rows also
// carry 5 as their sound id, which has nothing to do with this user.
constexpr int Me = 5;

} // namespace

// Drives SoundManager, the models and the getter through one shared worker, and reads the results
// from signals, model rows and written files. The database lives as long as the run, so a sound
// stored by one test is still there for the next; that is why stored sounds get distinct names and
// ids. Tests that need a SoundManager build their own on the stack and fill it by emitting the
// worker's localSoundsReady, either with hand-made rows or with what sendLibrary reads from the
// database.
class TestSoundLibrary : public QObject
{
    Q_OBJECT

    SoundFixtures fixtures;
    // Stays empty until initTestCase, so that nothing is started before the sound fixtures are
    // known to be good. It is never reset, so it lasts until the test object goes.
    std::unique_ptr<LibraryTestSupport> support;
    // Borrowed from ThreadLocal::getInstance() in initTestCase and not deleted here. It is null
    // before that, so helpers such as store() must not run earlier.
    ThreadLocal *local = nullptr;
    // Notifications registered since init(), oldest first. They are guarded pointers because a
    // notification can be deleted while the test still runs: its entry then reads as null but
    // stays in the list, so size() still counts registrations.
    QList<QPointer<Notification>> notes;

    // Stores a user sound through the worker and returns its database id.
    int store(const KySoundPtr &sound, const KyListConstPtr &list)
    {
        // The spy has to exist before the request goes out, or an answer that comes early would be
        // missed.
        QSignalSpy added(local, &ThreadLocal::soundHasBeenAdded);
        local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{sound}), list,
                            ThreadLocal::Conflict_KeepBoth);
        // If the answer is already recorded, wait() would look for a second signal and time out,
        // so the count is checked first. After five seconds without an answer the caller gets -1,
        // and callers treat just a positive id as stored.
        if (added.isEmpty() && !added.wait(5000))
            return -1;
        return added.last().at(0).value<KyModelDisplayData>().databaseId();
    }

    // Plays the worker's answer by hand: it reads Me's sounds and lists from the database and
    // emits them as localSoundsReady. Official sounds are not in the selection, because it filters
    // on the user id.
    void sendLibrary(SoundManager &manager)
    {
        // The parameter is there for the reader: a manager must already exist when the signal is
        // emitted, since a later one would not hear it.
        Q_UNUSED(manager)
        emit local->localSoundsReady(
            local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {Me})),
            local->getSoundListsFromDBWhere(
                KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {Me})));
    }

    // Returns a built-in list by its row in the default list model, which has five rows, 0 to 4.
    // Row 2 is the All list, as filesToList reads back from the import, and row 4 is the one shown
    // by the game library model.
    KyListObject *defaultList(SoundManager &manager, int row)
    {
        return manager.getDefaultListModel()->objectAt(row);
    }

    QStringList noteTexts() const
    {
        QStringList texts;
        for (const auto &n : notes)
            texts << (n ? n->getText() + QStringLiteral("|") + n->getDetails() : QStringLiteral("<gone>"));
        return texts;
    }

private slots:
    void initTestCase()
    {
        // makeSound builds on these fixtures, so a failure here ends the run before the worker is
        // started.
        QVERIFY(fixtures.generate());
        support.reset(new LibraryTestSupport);
        local = ThreadLocal::getInstance();
        QVERIFY(support->startAsMe(local));
        // Replaces the environment's lookup of the current user, so code that asks who is signed
        // in gets Me without a real login.
        KySoundEnvironment::instance().loggedInUserGuid = [] { return Me; };
        // Connected once for the whole run, with this as context, so the connection ends with the
        // test object. Counting per test works because init() empties the list.
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *n) { notes.append(n); });
    }

    // Qt Test calls this before each test function and again before each data row, so checks such
    // as notes.size() == 1 count from zero.
    void init() { notes.clear(); }

    // Puts a default-made environment back, which drops the lambda set in initTestCase together
    // with any other hook.
    void cleanupTestCase() { KySoundEnvironment::instance() = KySoundEnvironment(); }

    // What a row answers before it holds a record.
    void rowDefaults_data()
    {
        // Picks the constructor in rowDefaults: 0 gives a row with a parent and nothing else, 1 a
        // row from stored display data, 2 a row from an instrument slot.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariantMap>("expected");
        // With no data at all the texts are empty and the numbers are -1, yet the factory and
        // community flags answer true. Code that reads these flags has to look at isNull first.
        QTest::newRow("parent only") << 0
                                     << QVariantMap{{"isNull", true},
                                                    {"isEmpty", true},
                                                    {"displayString", ""},
                                                    {"instrTypeStr", ""},
                                                    {"size", ""},
                                                    {"isInLFactorySndbk", true},
                                                    {"isInSFactorySndbk", true},
                                                    {"isFromCommunity", true},
                                                    {"indexInDevice", -1},
                                                    {"id", -1}};
        // The id and the official mark come from the display data, so they are known at once. The
        // name does not: the row is made as "x" but name is empty, because it belongs to the
        // record, which has not been loaded. Octave and preset values are missing for the same
        // reason.
        QTest::newRow("stored official") << 1
                                         << QVariantMap{{"id", 5},
                                                        {"isOfficial", true},
                                                        {"name", ""},
                                                        {"octave", -1},
                                                        {"octave_max", -1},
                                                        {"name_maxSize", 0},
                                                        {"nbPreset", 0},
                                                        {"presets", QVariant::fromValue(QObjectList())},
                                                        {"hasSamplesDownloaded", false}};
        // Slot 4 of an instrument: the position and isOnDevice are known from the slot data, and
        // in contrast to the empty row the factory flag is now false.
        QTest::newRow("instrument slot")
            << 2
            << QVariantMap{{"defaultSlotL", -1}, {"isInLFactorySndbk", false}, {"associatedGameId", 0},
                           {"indexInDevice", 4}, {"isOnDevice", true},         {"instrTypeStr", "Harmonic"}};
    }
    void rowDefaults()
    {
        QFETCH(int, kind);
        QFETCH(QVariantMap, expected);
        QObject parent;
        // All three variants get the local parent, which frees the row when the function ends,
        // also when a check fails and returns early.
        KySoundObject *row = kind == 0 ? new KySoundObject(&parent)
                             : kind == 1
                                 ? new KySoundObject(storedRow("x", 3, 5, 1), &parent)
                                 : new KySoundObject(slotRow("SN", 4, "slot sound", 9, 7, 2), &parent);
        // Reads through the property system by name, as QML does, so a renamed or unregistered
        // property shows up too. The message gives the key and the value found, since one data row
        // checks many properties.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(row->property(it.key().toLatin1()) == it.value(),
                     qPrintable(it.key() + " = " + row->property(it.key().toLatin1()).toString()));
    }

    // A record change keeps the editing children when the counts match, in a fixed signal order.
    void rowRecordChanges()
    {
        const KySoundPtr sound = makeSound(fixtures, "Piano", 10, Me);
        QVERIFY(sound);
        KySoundObject row(sound, nullptr);
        QCOMPARE(row.nbLayer(), 3);
        QVERIFY(row.nbPreset() > 0);
        QStringList log;
        // Each connection writes a word into one shared log, so the test sees the order across
        // different signals, which separate spies could not show. The connections are kept because
        // row is declared before log and so outlives it; they are cut further down.
        const QList<QPair<QString, QMetaObject::Connection>> watched{
            {"name", connect(&row, &KySoundObject::nameChanged, this, [&] { log << "name"; })},
            {"octave", connect(&row, &KySoundObject::octaveChanged, this, [&] { log << "octave"; })},
            {"hasData", connect(&row, &KySoundObject::hasDataChanged, this, [&] { log << "hasData"; })},
            {"mappingL", connect(&row, &KySoundObject::mappingLChanged, this, [&] { log << "mappingL"; })},
            {"mappingS", connect(&row, &KySoundObject::mappingSChanged, this, [&] { log << "mappingS"; })},
            {"presets", connect(&row, &KySoundObject::presetsChanged, this, [&] { log << "presets"; })},
            {"nbPreset", connect(&row, &KySoundObject::nbPresetChanged, this, [&] { log << "nbPreset"; })},
            {"layers", connect(&row, &KySoundObject::layersChanged, this, [&] { log << "layers"; })},
            {"nbLayer", connect(&row, &KySoundObject::nbLayerChanged, this, [&] { log << "nbLayer"; })},
        };
        // Handing over the record the row already holds is no change, so no signal may come.
        row.setData(sound);
        QVERIFY(log.isEmpty());

        KyPresetObject *preset0 = row.presetAt(0);
        KyLayerObject *layer0 = row.layerAt(0);
        // An equal copy at another address. Signals for the record and its parts are expected, but
        // none for name, octave or the counts, as those values are the same. With equal counts the
        // preset and layer objects survive, so an editor holding them keeps working.
        const KySoundPtr clone = sound->cloneAs<KySound>();
        row.setData(clone);
        QCOMPARE(row.presetAt(0), preset0);
        QCOMPARE(row.layerAt(0), layer0);
        // The kept child must now point into the clone. If it still pointed to the old record,
        // edits would go to data the row no longer shows.
        QCOMPARE(KySoundChildren::element(preset0), KyObjectPtr(clone->getInfo()->getPresetArray()->at(0)));
        QCOMPARE(row.presetAt(0)->name(), clone->getInfo()->getPresetArray()->at(0)->getName());
        // The first mapping entry may be unset in the fixture, so the lookup is tried just when
        // there is a note. Looking it up by its own note number must lead back to the same entry.
        if (row.mappingLAt(0).isValid()) {
            auto *note = qobject_cast<KyNoteObject *>(row.mappingLAt(0).value<QObject *>());
            QVERIFY(note && note->note() >= 0);
            QCOMPARE(row.mappingLFromNote(note->note()), row.mappingLAt(0));
        }
        QCOMPARE(log, (QStringList{"hasData", "mappingL", "mappingS", "presets", "layers"}));

        log.clear();
        // Raises the octave by one and goes from 3 layers to 4. The layer count no longer matches,
        // so the layer objects are built anew and nbLayer is announced after layers; name and
        // nbPreset stay silent because they did not change.
        const KySoundPtr octave = clone->cloneAs<KySound>();
        octave->setOctave(clone->getOctave() + 1);
        octave->getLayerArray()->appendNew();
        row.setData(octave);
        QCOMPARE(row.nbLayer(), 4);
        // layer0 may already be freed here. It serves just as an address to compare and must not
        // be dereferenced.
        QVERIFY(row.layerAt(0) != layer0);
        QCOMPARE(log,
                 (QStringList{"hasData", "octave", "mappingL", "mappingS", "presets", "layers", "nbLayer"}));

        log.clear();
        // Dropping the record takes the counts to 0 and the octave to -1. The order is checked for
        // the first two signals; for the counts it is enough that they were announced.
        row.setData(KySoundPtr());
        QVERIFY(row.isNull() && row.isEmpty());
        QCOMPARE(row.nbPreset(), 0);
        QCOMPARE(row.nbLayer(), 0);
        QCOMPARE(row.octave(), -1);
        QCOMPARE(log.mid(0, 2), (QStringList{"hasData", "name"}));
        QVERIFY(log.contains("nbLayer") && log.contains("nbPreset"));
        // From here on the setters are watched with spies, and the lambdas must no longer write
        // into log.
        for (const auto &w : watched)
            disconnect(w.second);

        // Setters without a record touch only the display.
        QSignalSpy display(&row, &KySoundObject::displayDataChanged);
        QSignalSpy named(&row, &KySoundObject::nameChanged);
        row.setName("shown");
        QCOMPARE(row.displayString(), QStringLiteral("shown"));
        QCOMPARE(display.count(), 1);
        QCOMPARE(named.count(), 0);
        // A position below the range and a note that has no mapping give an invalid variant and
        // not a failure.
        QVERIFY(!row.mappingLAt(-1).isValid());
        QVERIFY(!row.mappingLFromNote(1000).isValid());
    }

    // One table for list membership and what each list's proxy shows.
    void membership_data()
    {
        // Each row describes one sound, one list type and the user's role and stars. inList is the
        // answer of isInList and shown is whether the proxy lets the row through; the two are
        // separate columns because they differ in several cases.
        QTest::addColumn<int>("listType");
        QTest::addColumn<int>("databaseId");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("community");
        QTest::addColumn<int>("gameId");
        QTest::addColumn<int>("stars");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("shown");
        // The enum values are copied into ints because Qt Test checks the type of streamed data
        // against the column, which was added as int.
        const int official = KyList::Official, official2 = KyList::Official2, all = KyList::All;
        const int shared = KyList::Shared, games = KyList::Games, custom = KyList::Custom,
                  device = KyList::Device;
        const int def = KyProfile::Default, dev = KyProfile::Dev;
        // Ids 116 and 117 lie on either side of the border between the two official lists: 116
        // belongs to the first and not to the second, and 117 belongs to the second.
        QTest::newRow("official 116")
            << official << 1 << 1 << 116 << 0 << 0 << 0 << -1 << def << true << true;
        QTest::newRow("official2 116")
            << official2 << 1 << 1 << 116 << 0 << 0 << 0 << -1 << def << false << false;
        QTest::newRow("official2 117")
            << official2 << 1 << 1 << 117 << 0 << 0 << 0 << -1 << def << true << true;
        // A sound tied to game 12 is no member of the official list, but the proxy still shows it
        // there.
        QTest::newRow("official of a game")
            << official << 1 << 1 << 5 << 0 << 12 << 0 << -1 << def << false << true;
        QTest::newRow("mine in all") << all << 1 << Me << 5 << 0 << 0 << 0 << -1 << def << true << true;
        QTest::newRow("official in all") << all << 1 << 1 << 5 << 0 << 0 << 0 << -1 << def << false << false;
        // A database id of -1 means the sound is not stored. isInList then says no, while the
        // proxy does not hide the row.
        QTest::newRow("not stored in all")
            << all << -1 << Me << 5 << 0 << 0 << 0 << -1 << def << false << true;
        QTest::newRow("community") << shared << 1 << Me << 5 << 1 << 0 << 0 << -1 << def << true << true;
        QTest::newRow("not community")
            << shared << 1 << Me << 5 << 0 << 0 << 0 << -1 << def << false << false;
        // Stars decide about showing and not about membership: with 2 stars the sound is in the
        // games list but hidden, with 3 it appears.
        QTest::newRow("game two stars") << games << 1 << Me << 5 << 0 << 3 << 2 << -1 << def << true << false;
        QTest::newRow("game three stars")
            << games << 1 << Me << 5 << 0 << 3 << 3 << -1 << def << true << true;
        QTest::newRow("custom member") << custom << 1 << Me << 5 << 0 << 0 << 0 << -1 << def << true << true;
        // Slots are counted from 0. For the default role slot 146 is still shown and slot 147 is
        // not; the dev role sees even slot 1023. isInList is false for the device rows in either
        // case.
        QTest::newRow("visible slot")
            << device << -1 << Me << 5 << 0 << 0 << 0 << 146 << def << false << true;
        QTest::newRow("hidden slot") << device << -1 << Me << 5 << 0 << 0 << 0 << 147 << def << false
                                     << false;
        QTest::newRow("hidden slot, dev")
            << device << -1 << Me << 5 << 0 << 0 << 0 << 1023 << dev << false << true;
    }
    void membership()
    {
        QFETCH(int, listType);
        QFETCH(int, databaseId);
        QFETCH(int, userId);
        QFETCH(int, id);
        QFETCH(int, community);
        QFETCH(int, gameId);
        QFETCH(int, stars);
        QFETCH(int, slot);
        QFETCH(int, role);
        QFETCH(bool, inList);
        QFETCH(bool, shown);
        KySoundEnvironment &env = KySoundEnvironment::instance();
        // Both lambdas capture by value, as the models may call them at any time while this data
        // row runs.
        env.profileRole = [role] { return role; };
        env.gameStars = [stars](int) { return stars; };

        KyListPtr list;
        // A device list is built around a device, and its serial number has to be the one put on
        // the row below, so that the slot is matched to this device.
        if (listType == KyList::Device) {
            auto device = KyDevicePtr::create(KyDevice::Type_KyZidurS);
            device->setSerialNumber("SN1");
            list = QSharedPointer<KyDeviceList>::create(device);
        } else {
            list = KyListPtr::create(QStringLiteral("Bass"), KyList::Type(listType));
        }
        KyListObject listObject(list, nullptr);
        KyModelDisplayData data = storedRow("row", databaseId, id, userId, 1, {"Bass"}, gameId, community);
        if (slot >= 0) {
            data.setIndexInDevice(slot);
            data.setDeviceSerialNumber("SN1");
        }
        // The second row is a fixed counter-example: stored, owned by Me, not of the community,
        // and in a list spelled "bass". Of the list types tested it belongs to All alone.
        KySoundModel model(nullptr, 0);
        model.resetModelFromDisplayData({data, storedRow("other", 99, 1, Me, 1, {"bass"})});
        QCOMPARE(model.objectAt(0)->isInList(&listObject), inList);
        // Custom lists compare names in exact case.
        QCOMPARE(model.objectAt(1)->isInList(&listObject), listType == KyList::All);
        KySoundProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilteringList(list);
        // A source row that the filter rejects has no proxy index, so the validity of the mapped
        // index tells whether the row is shown.
        QCOMPARE(proxy.mapFromSource(model.index(0)).isValid(), shown);
        // Clears the two hooks so that the role and stars of this data row do not reach later
        // tests.
        env.profileRole = nullptr;
        env.gameStars = nullptr;
    }

    // The models' own operations, under the model tester.
    void models()
    {
        // The second argument is the number of fixed rows. With 0 the model grows with its
        // content; with 1024 it has that many slots from the start, so rowCount() is 1024 while
        // rows(), which counts filled slots, is still 0.
        KySoundModel library(nullptr, 0);
        KySoundModel device(nullptr, 1024);
        KySoundProxyModel proxy;
        proxy.setSourceModel(&library);
        // The testers stay attached for the whole function and check the model signals during each
        // reset, insert and replacement below.
        QAbstractItemModelTester t1(&library, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(&device, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t3(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(device.rowCount(), 1024);
        QCOMPARE(device.rows(), 0);

        library.resetModelFromDisplayData({storedRow("a", 1, 5, Me), storedRow("b", 2, 6, Me)});
        QPointer<KySoundObject> old = library.objectAt(0);
        QCOMPARE(library.data(library.index(0), KySoundModel::IndexInDeviceRole).toInt(), 0);
        library.resetModelFromDisplayData({storedRow("c", 3, 7, Me)});
        QVERIFY(!old); // the shell's resets free the rows they drop

        QSignalSpy updates(&library, &KySoundModel::nbUpdatesAvailableChanged);
        // The new sound lands behind the one existing row, is marked as new and counts as an
        // available update.
        library.addSound(storedRow("Official", 4, 30, 1));
        QVERIFY(library.objectAt(1)->isNew());
        QCOMPARE(library.nbUpdatesAvailable(), 1);
        QVERIFY(!updates.isEmpty());
        // An unknown database id gives -1. Id 3 is found in row 0, since the reset replaced the
        // rows with ids 1 and 2.
        QCOMPARE(library.getSoundRowFromDatabaseId(-5), -1);
        QCOMPARE(library.getSoundRowFromDatabaseId(3), 0);

        // Two slots are given but one has no sound, so rows() becomes 1. The index shown for a
        // slot counts from 1: slot 0 answers 1, while a library row answered 0 above.
        device.resetModelFromDisplayData({slotRow("SN", 0, "first", 5, Me, 2), slotRow("SN", 1)});
        QCOMPARE(device.data(device.index(0), KySoundModel::IndexInDeviceRole).toInt(), 1);
        QCOMPARE(device.rows(), 1);
        QPointer<KySoundObject> slot0 = device.objectAt(0);
        // A refused update: the flag goes, the offer stays and nothing is announced.
        slot0->setIsUpdatable(true);
        // Version 5 is on offer, but the sound read back below is version 3, so the offer has not
        // been taken up.
        slot0->setUpdateData(makeSound(fixtures, "first", 5, Me, 5));
        const KySoundPtr read = makeSound(fixtures, "first", 5, Me, 3);
        // The slot and the serial number tell the model which row the record belongs to, so both
        // have to be set before editSoundData.
        read->setIndexInDevice(0);
        read->setDeviceSerialNumber("SN");
        const int before = notes.size();
        device.editSoundData(read);
        QVERIFY(!slot0->isUpdatable());
        QVERIFY(slot0->updateData());
        QCOMPARE(notes.size(), before);
        // The offered version arrived: announced once.
        slot0->setIsUpdatable(true);
        read->setInstrVersion(5);
        // With version 5 the record matches the offer, so the offer is cleared and one
        // notification appears. The clone gives the model a record separate from the one it
        // received at version 3.
        device.editSoundData(read->cloneAs<KySound>());
        QVERIFY(!slot0->updateData());
        QCOMPARE(notes.size(), before + 1);
        QCOMPARE(notes.last()->getText(), QStringLiteral("The ze-vorod first has been updated!"));

        auto *replacement = new KySoundObject(slotRow("SN", 1, "second", 6, Me, 1), nullptr);
        device.setObjectAt(1, replacement);
        QCOMPARE(device.objectAt(1), replacement);
        // Even an empty slot is a row object of its own. The guarded pointer shows that the model
        // frees the object it replaces, so pointers to a replaced row must not be kept.
        device.setObjectAt(0, new KySoundObject(slotRow("SN", 0), nullptr));
        QVERIFY(!slot0);
    }

    // A number column sorts by value, equal values in their rows' order, and a row given
    // another value moves, once the rows are many enough to be ranked.
    void sortByNumberColumn()
    {
        KySoundModel library(nullptr, 0);
        QList<KyModelDisplayData> rows;
        for (int i = 0; i < 60; ++i) {
            // The ids repeat after 25 rows: rows 0, 25 and 50 all get id 0, and row 3 gets 111 %
            // 25 = 11. Sixty rows therefore hold plenty of equal values to test the order among
            // them.
            rows << storedRow(QStringLiteral("s%1").arg(i), i + 1, i * 37 % 25, Me);
        }
        library.resetModelFromDisplayData(rows);
        KySoundProxyModel proxy;
        proxy.setSourceModel(&library);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto check = [&](Qt::SortOrder order) {
            QVector<QPair<int, int>> expected; // id, source row
            for (int r = 0; r < library.rowCount(); ++r) {
                expected << qMakePair(library.objectAt(r)->id(), r);
            }
            // The expected order comes from a stable sort of the current ids. For descending order
            // the comparison is turned round and not the result, because reversing the result
            // would also reverse rows with equal ids.
            std::stable_sort(expected.begin(), expected.end(), [order](const auto &a, const auto &b) {
                return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first;
            });
            for (int r = 0; r < expected.size(); ++r) {
                if (proxy.mapRowToSource(r) != expected.at(r).second) {
                    return false;
                }
            }
            return proxy.rowCount() == expected.size();
        };
        proxy.sortByRole("id");
        QVERIFY(check(Qt::AscendingOrder));
        // Row 3 goes from 11 to 99 and row 40 from 5 to -1, so they must move to the two ends.
        // sortByRole is not called again: the proxy has to react to the data change by itself.
        library.setData(library.index(3), QVariant::fromValue(storedRow("s3", 4, 99, Me)), Qt::EditRole);
        library.setData(library.index(40), QVariant::fromValue(storedRow("s40", 41, -1, Me)), Qt::EditRole);
        QVERIFY(check(Qt::AscendingOrder));
        proxy.sortByRole("id", Qt::DescendingOrder);
        QVERIFY(check(Qt::DescendingOrder));
        rows[7] = storedRow("s7", 8, 50, Me);
        // The list still holds the original values for rows 3 and 40, so row 7, raised from 9 to
        // 50, is now the highest. The chosen column and direction have to survive the reset.
        library.resetModelFromDisplayData(rows);
        QVERIFY(check(Qt::DescendingOrder));
    }

    // Where the getter takes a record from.
    void getterSources_data()
    {
        // Names the branch taken in getterSources. The text also goes into the sound's name, so
        // the cases can be told apart.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("found");
        QTest::newRow("own record") << "own" << true;
        QTest::newRow("own header, samples asked, no source") << "own-samples" << false;
        QTest::newRow("database") << "database" << true;
        QTest::newRow("neither stored nor on an instrument") << "nowhere" << false;
        QTest::newRow("good file") << "file" << true;
        QTest::newRow("garbage file") << "garbage" << false;
        QTest::newRow("suffix in capitals") << "capitals" << false;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("remote file") << "remote" << false;
    }
    void getterSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const KySoundPtr sound = makeSound(fixtures, "Getter " + source, 40, Me);
        KySoundPtr result;
        if (source.startsWith("own")) {
            // Clears the flag on a copy, because sound itself has to stay intact. A record without
            // its samples, asked for with samples and with no place to load them from, gives null.
            const KySoundPtr header = sound->cloneAs<KySound>();
            header->setHasSamplesDownloaded(false);
            KySoundObject row(source == "own" ? sound : header, nullptr);
            result = KySoundDataGetter::getKySound(&row, true);
            if (source == "own")
                QCOMPARE(result, sound); // the very record, no copy
        } else if (source == "database" || source == "nowhere") {
            // For "nowhere" the row gets database id -1 and no instrument slot, so the getter has
            // no place to ask.
            const int databaseId = source == "database" ? store(sound, KyListConstPtr()) : -1;
            QVERIFY(source == "nowhere" || databaseId > 0);
            KySoundObject row(storedRow("x", databaseId, 40, Me), nullptr);
            result = KySoundDataGetter::getKySound(&row, true);
        } else {
            // "missing" uses this path without writing a file, so the getter meets a name that
            // looks right but does not exist.
            QString path = dir.filePath("s.kysound");
            if (source == "file")
                QVERIFY(writeFile(path, sound->toBinary(false)));
            if (source == "garbage")
                QVERIFY(writeFile(path, "KYSOUND not really"));
            if (source == "capitals") {
                // The content is good here, so a refusal can come from the suffix alone: it is
                // compared in exact case.
                path = dir.filePath("s.KYSOUND");
                QVERIFY(writeFile(path, sound->toBinary(false)));
            }
            const QUrl url =
                source == "remote" ? QUrl("https://example.invalid/s.kysound") : QUrl::fromLocalFile(path);
            result = KySoundDataGetter::getKySoundFromUrl(url);
        }
        QCOMPARE(!result.isNull(), found);
        // Comparing the serialized bytes covers the whole record, so the database case also proves
        // that storing and loading lose nothing. The own record is left out because it was already
        // checked to be the same object.
        if (result && source != "own")
            QCOMPARE(result->toBinary(false), sound->toBinary(false));
    }

    // A fetch started while another one waits ends first.
    void nestedFetch()
    {
        QTemporaryDir dir;
        const KySoundPtr sound = makeSound(fixtures, "Nested", 41, Me);
        QVERIFY(writeFile(dir.filePath("n.kysound"), sound->toBinary(false)));
        const int databaseId = store(makeSound(fixtures, "Outer", 42, Me), KyListConstPtr());
        QStringList order;
        // The timer can fire just when an event loop runs, and the first one to run is the loop in
        // which the database fetch below waits. The inner fetch thus starts and ends inside the
        // outer one, and its entry is written first.
        QTimer::singleShot(0, this, [&] {
            const KySoundPtr inner =
                KySoundDataGetter::getKySoundFromUrl(QUrl::fromLocalFile(dir.filePath("n.kysound")));
            order << (inner ? "inner" : "inner-null");
        });
        const KySoundPtr outer = KySoundDataGetter::getKySoundFromDatabase(databaseId, false);
        order << (outer ? "outer" : "outer-null");
        QTRY_COMPARE(order, (QStringList{"inner", "outer"}));
    }

    // The library arrives whole; official versions go to the update check.
    void libraryReset()
    {
        SoundManager manager;
        QSignalSpy reset(&manager, &SoundManager::modelsHaveBeenReset);
        KyModelDisplayData noUser = storedRow("no user", 3, 9, Me);
        // A row without a user id is still taken into the library, which ends up with three rows,
        // but it adds nothing to the versions to check.
        noUser.otherData().remove("userID");
        manager.getLibraryModel(); // the library model stays the same object across resets
        // Two rows of the official sound 7, in versions 2 and 4, give one entry with the higher
        // version.
        emit local->localSoundsReady({storedRow("o1", 1, 7, 1, 2), storedRow("o2", 2, 7, 1, 4), noUser}, {});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(manager.getLibraryModel()->rowCount(), 3);
        QCOMPARE(manager.updateHandler()->checkedVersions(),
                 (QMap<int, Version>{{7, Version(4, 0, 0, QString())}}));
        // An empty library is an answer too: it resets the models again and clears the versions,
        // so no old entry is checked.
        emit local->localSoundsReady({}, {});
        QCOMPARE(reset.count(), 2);
        QVERIFY(manager.updateHandler()->checkedVersions().isEmpty());

        QAbstractItemModelTester tester(manager.getDefaultListModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 5);
        KyListObject *games = defaultList(manager, 4);
        QCOMPARE(manager.getModelFromList(games), manager.getGameLibraryModel());
        // A list type without a sound model gives null, so callers of getModelFromList have to
        // check the result.
        KyListObject trash(KyListPtr::create("t", KyList::Trash), nullptr);
        QVERIFY(!manager.getModelFromList(&trash));
    }

    // Selecting lists; renaming a list that is not shown leaves the shown one.
    void listSelection()
    {
        SoundManager manager;
        const KyListPtr a = KyListPtr::create("A", KyList::Custom);
        const KyListPtr b = KyListPtr::create("B", KyList::Custom);
        emit local->localSoundsReady(
            {storedRow("in a", 1, 5, Me, 1, {"A"}), storedRow("in b", 2, 6, Me, 1, {"B"})}, {a, b});
        KySoundProxyModel *proxy = manager.getSoundModel();
        manager.handleCustomListSelectionChanged(0);
        QCOMPARE(proxy->rowCount(), 1);
        // The default lists have rows 0 to 4, so -1 and 5 lie just outside. Both calls are ignored
        // and list A, chosen before, stays selected.
        manager.handleDefaultListSelectionChanged(-1);
        manager.handleDefaultListSelectionChanged(5);
        QCOMPARE(proxy->filteringList()->getName(), QStringLiteral("A"));
        manager.getListModel()->renameList(b, "B2");
        QCOMPARE(proxy->filteringList()->getName(), QStringLiteral("A"));
        // The shown list is renamed here, so the proxy's filter has to take on the new name; with
        // the old one its sounds would no longer match.
        manager.getListModel()->renameList(manager.getListModel()->objectAt(0)->data(), "A2");
        QCOMPARE(proxy->filteringList()->getName(), QStringLiteral("A2"));
    }

    // New list: empty and taken names stay in the modal; a good one reaches the library.
    void createList()
    {
        SoundManager manager;
        sendLibrary(manager);
        ScriptedUi ui;
        QPointer<ModalWindow> modal;
        // Keeps a guarded pointer to the modal, both to answer it a second time by hand and to see
        // when it is freed.
        ui.onModal = [&](ModalWindow *m) { modal = m; };
        // Presses the first button with an empty name. The modal must stay open and put its
        // complaint into the footer.
        ui.modalAnswers << ScriptedUi::click(0, {{"input", ""}});
        manager.createSoundList();
        QTRY_VERIFY(modal);
        QTRY_COMPARE(modal->footerData().value("error").toString(),
                     QStringLiteral("You have to choose a name"));
        const int before = manager.getListModel()->rowCount();
        // The text has to be set before the click, because the click is what makes the manager
        // read it. The name contains markup characters, which are allowed in a list name.
        modal->setOutData({{"input", "Drums & <b>bass</b>"}});
        modal->setClickedButton(0);
        QTRY_COMPARE(manager.getListModel()->rowCount(), before + 1);
        QTRY_VERIFY(!modal); // the new-list modal is freed once closed
    }

    // Delete asks; only Yes deletes, the row leaves when the library says so.
    void deleteSounds_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << 0 << true;
        QTest::newRow("no") << 1 << false;
        QTest::newRow("dismissed") << 2 << false;
    }
    void deleteSounds()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        // Name and id differ for each answer, since sounds kept by the "no" and "dismissed" rows
        // remain in the shared database.
        const int databaseId = store(
            makeSound(fixtures, QStringLiteral("Doomed %1").arg(answer), 50 + answer, Me), KyListConstPtr());
        SoundManager manager;
        sendLibrary(manager);
        // Selects the All list so that the proxy shows the sound and can give it a row.
        manager.handleDefaultListSelectionChanged(2);
        KySoundModel *library = manager.getLibraryModel();
        const int row = library->getSoundRowFromDatabaseId(databaseId);
        QVERIFY(row >= 0);
        // deleteSounds takes rows as the user sees them, so the library row is mapped through the
        // proxy first.
        const int proxyRow = manager.getSoundModel()->mapFromSource(library->index(row)).row();
        ScriptedUi ui;
        ui.boxAnswers << (answer == 0   ? ScriptedUi::yes()
                          : answer == 1 ? ScriptedUi::no()
                                        : ScriptedUi::dismiss());
        manager.deleteSounds({proxyRow});
        QCOMPARE(ui.boxes.size(), 1);
        QTRY_COMPARE(library->getSoundRowFromDatabaseId(databaseId) == -1, deleted);
        // When nothing is to be deleted, the check above passes at once. The short wait gives a
        // deletion that was wrongly sent the time to arrive before the second look.
        QTest::qWait(50);
        QCOMPARE(library->getSoundRowFromDatabaseId(databaseId) == -1, deleted);
    }

    // Files dropped on a list: only ".kysound" files are read; the list may go meanwhile.
    void filesToList()
    {
        QTemporaryDir dir;
        SoundManager manager;
        sendLibrary(manager);
        KyListObject *mine = defaultList(manager, 2);
        QSignalSpy imports(&manager, &SoundManager::importSoundsFromOutsideAsked);

        // With no usable file among the URLs the user gets one error at once, before any deferred
        // work.
        manager.addSoundsToListFromUrls({QUrl::fromLocalFile(dir.filePath("a.wav"))}, mine);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->getText(), QStringLiteral("These files are not ze-vorod files."));
        QCOMPARE(notes.first()->type(), Notification::Error);

        const KySoundPtr one = makeSound(fixtures, "File one", 60, Me);
        const KySoundPtr two = makeSound(fixtures, "File two", 61, Me);
        QVERIFY(writeFile(dir.filePath("1.kysound"), one->toBinary(false)));
        QVERIFY(writeFile(dir.filePath("2.kysound"), two->toBinary(false)));
        QVERIFY(writeFile(dir.filePath("3.KYSOUND"), two->toBinary(false)));
        // The file with the capital suffix sits between the two good ones, so the check on the
        // second item shows that it is skipped and that the others keep their order.
        manager.addSoundsToListFromUrls({QUrl::fromLocalFile(dir.filePath("1.kysound")),
                                         QUrl::fromLocalFile(dir.filePath("3.KYSOUND")),
                                         QUrl::fromLocalFile(dir.filePath("2.kysound"))},
                                        mine);
        QVERIFY(imports.isEmpty()); // deferred
        QTRY_COMPARE(imports.size(), 1);
        const auto sounds = imports.first().at(0).value<QVector<KyLibraryItem>>();
        QCOMPARE(sounds.size(), 2);
        QCOMPARE(sounds.at(1).binary(), two->toBinary(false));
        QCOMPARE(imports.first().at(1).value<KyListConstPtr>()->getType(), KyList::All);

        // A custom list removed before the deferred run: the work is dropped.
        imports.clear();
        emit local->localSoundsReady({}, {KyListPtr::create("Gone", KyList::Custom)});
        // The import is deferred, and the next library answer removes the list before it runs. The
        // deferred part must notice that its target is gone and not use the old pointer.
        manager.addSoundsToListFromUrls({QUrl::fromLocalFile(dir.filePath("1.kysound"))},
                                        manager.getListModel()->objectAt(0));
        emit local->localSoundsReady({}, {});
        QTest::qWait(100);
        QVERIFY(imports.isEmpty());
    }

    // An official sound going to a list is copied after a warning that shows its name as text.
    void officialCopyWarning()
    {
        // The "don't show again" choice is kept in the settings. Left over from an earlier run, it
        // would suppress the warning this test waits for.
        QSettings().remove("dontShow/movingOfficialSoundInCustomList");
        QTemporaryDir dir;
        SoundManager manager;
        sendLibrary(manager);
        const KySoundPtr official = makeSound(fixtures, "<b>Grand</b>", 3, 1);
        QVERIFY(writeFile(dir.filePath("o.kysound"), official->toBinary(false)));
        ScriptedUi ui;
        // Accepts the warning with "don't show again" ticked; the last check reads that choice
        // back from the settings.
        ui.modalAnswers << ScriptedUi::click(0, {}, false, true);
        QSignalSpy imports(&manager, &SoundManager::importSoundsFromOutsideAsked);
        manager.addSoundsToListFromUrls({QUrl::fromLocalFile(dir.filePath("o.kysound"))},
                                        defaultList(manager, 2));
        QTRY_COMPARE(imports.size(), 1);
        QCOMPARE(ui.modals.size(), 1);
        QVERIFY(ui.modals.first().body.value("text").toString().contains("&lt;b&gt;Grand&lt;/b&gt;"));
        const auto copy = imports.first().at(0).value<QVector<KyLibraryItem>>().value(0);
        // The copy belongs to the user and has an id other than 3, so it no longer counts as the
        // official sound.
        QCOMPARE(copy.userId(), Me);
        QVERIFY(copy.instrumentId() != 3);
        QVERIFY(QSettings().value("dontShow/movingOfficialSoundInCustomList").toBool());
    }

    // Add to list: the chooser goes with its modal, the confirmation comes after the run.
    void addToListChooser()
    {
        const int databaseId = store(makeSound(fixtures, "Chosen", 70, Me), KyListConstPtr());
        SoundManager manager;
        sendLibrary(manager);
        QSignalSpy added(local, &ThreadLocal::soundListHasBeenAdded);
        // The worker creates the list and the manager hears of it through a signal, hence the wait
        // before the list is looked up by name.
        local->createNewSoundList("Target");
        QTRY_VERIFY(manager.getListModel()->containsList("Target"));
        KyListObject *target = nullptr;
        for (int i = 0; i < manager.getListModel()->rowCount(); ++i)
            if (manager.getListModel()->objectAt(i)->name() == "Target")
                target = manager.getListModel()->objectAt(i);
        manager.handleDefaultListSelectionChanged(2);
        KySoundModel *library = manager.getLibraryModel();
        const int proxyRow =
            manager.getSoundModel()
                ->mapFromSource(library->index(library->getSoundRowFromDatabaseId(databaseId)))
                .row();
        ScriptedUi ui;
        QPointer<QObject> chooser;
        // Two modals follow each other, so the type is checked to catch the chooser's list model
        // and not the confirmation. The guarded pointer later shows that this model is freed.
        ui.onModal = [&](ModalWindow *m) {
            if (m->type() == ModalWindow::Modal_SelectFromList)
                chooser = m->bodyData().value("model").value<QObject *>();
        };
        // The first answer picks the target list and confirms, the second closes the confirmation.
        ui.modalAnswers << ScriptedUi::click(0, {{"selectedList", QVariant::fromValue<QObject *>(target)}})
                        << ScriptedUi::click(0);
        manager.askAddSoundsToList({proxyRow}, defaultList(manager, 2));
        QTRY_COMPARE(ui.modals.size(), 2);
        QCOMPARE(ui.modals.at(1).body.value("text").toString(),
                 QStringLiteral("Your ze-vorods have been successfully added to Target"));
        QTRY_VERIFY(!chooser);
        // The membership is read from the library row, so it must have come back from the worker
        // and not just been shown in a message.
        QTRY_VERIFY(library->objectAt(library->getSoundRowFromDatabaseId(databaseId))
                        ->displayData()
                        .lists()
                        .contains("Target"));
    }

    // Export: one file per sound with the bytes of its record; existing files are asked about.
    void exportSounds_data()
    {
        QTest::addColumn<QList<int>>("answers"); // 0 yes, 1 no, 2 abort, 3 yes to all, 4 dismiss
        QTest::addColumn<QList<bool>>("written");
        QTest::newRow("no question") << QList<int>{} << QList<bool>{true, true, true};
        // Two answers for three files: after the abort the third file is neither asked about nor
        // written.
        QTest::newRow("yes, abort") << QList<int>{0, 2} << QList<bool>{true, false, false};
        QTest::newRow("yes to all") << QList<int>{3} << QList<bool>{true, true, true};
        QTest::newRow("no, yes, no") << QList<int>{1, 0, 1} << QList<bool>{false, true, false};
    }
    void exportSounds()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<bool>, written);
        QTemporaryDir dir;
        SoundManager manager;
        QList<QPointer<KySoundObject>> rows;
        QList<KySoundPtr> sounds;
        for (int i = 0; i < 3; ++i) {
            // The slash cannot stand in a file name and becomes an underscore, so "Ex/port 0" is
            // exported as "Ex_port 0.kysound".
            sounds << makeSound(fixtures, QStringLiteral("Ex/port %1").arg(i), 80 + i, Me);
            rows << new KySoundObject(sounds.last(), &manager);
            // Old files are put in place just for the cases with answers; without them there is
            // nothing to ask about.
            if (!answers.isEmpty())
                QVERIFY(writeFile(dir.filePath(QStringLiteral("Ex_port %1.kysound").arg(i)), "old"));
        }
        ScriptedUi ui;
        for (int a : answers)
            ui.boxAnswers << (a == 0   ? ScriptedUi::yes()
                              : a == 1 ? ScriptedUi::no()
                              : a == 3 ? ScriptedUi::yes(QMessageBox::YesToAll)
                                       : ScriptedUi::dismiss());
        manager.exportSoundsToFolder(rows, dir.path());
        // Equal counts show that "yes to all" ends the questions after the first and that an abort
        // leaves none for the rest.
        QCOMPARE(ui.boxes.size(), answers.size());
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("Ex_port %1.kysound").arg(i));
            // Files are written in the background, so the content is polled. A file that was
            // refused still holds "old", differs from the record and gives false, as a file that
            // cannot be opened does.
            QTRY_COMPARE_WITH_TIMEOUT(
                [&] {
                    QFile f(path);
                    return f.open(QIODevice::ReadOnly) && f.readAll() == sounds.at(i)->toBinary(false);
                }(),
                written.at(i), 5000);
        }
        // A finished notification may already be gone, so a null entry counts as done.
        QTRY_VERIFY(std::all_of(notes.cbegin(), notes.cend(), [](const QPointer<Notification> &n) {
            return !n || n->getDetails() == "Done!";
        }));
    }

    // Two sounds with one file name: the second is asked about and never written at once.
    void exportSameName()
    {
        QTemporaryDir dir;
        SoundManager manager;
        const KySoundPtr a = makeSound(fixtures, "Twin/1", 90, Me);
        const KySoundPtr b = makeSound(fixtures, "Twin_1", 91, Me);
        // Takes one layer away so that the two records differ in bytes; otherwise the last
        // comparison could not tell which sound was written last.
        b->getLayerArray()->removeAt(2);
        ScriptedUi ui;
        ui.boxAnswers << ScriptedUi::yes();
        manager.exportSoundsToFolder({new KySoundObject(a, &manager), new KySoundObject(b, &manager)},
                                     dir.path());
        QCOMPARE(ui.boxes.size(), 1);
        QTRY_COMPARE(notes.size(), 2);
        // Both exports must be finished before the file is opened, or the test could read the
        // first sound or half of the second.
        QTRY_VERIFY(notes.at(0) && notes.at(1) && notes.at(0)->getDetails() == "Done!" &&
                    notes.at(1)->getDetails() == "Done!");
        QFile f(dir.filePath("Twin_1.kysound"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), b->toBinary(false));
    }

    // A folder that cannot be written ends in the writer's error.
    void exportUnwritable()
    {
        QTemporaryDir dir;
        // A plain file stands where the export path needs a folder, so "file/sub" cannot be
        // created whatever rights the user has.
        QVERIFY(writeFile(dir.filePath("file"), "x"));
        SoundManager manager;
        manager.exportSoundsToFolder({new KySoundObject(makeSound(fixtures, "Nowhere", 95, Me), &manager)},
                                     dir.filePath("file/sub"));
        QTRY_VERIFY(!notes.isEmpty() && notes.first() && notes.first()->getDetails().startsWith("Fail! ("));
        QCOMPARE(notes.first()->type(), Notification::Error);
        QVERIFY(notes.first()->hasCloseButton());
    }

    // A community download is stored with its mark and removed, read or not.
    void communityDownload()
    {
        QTemporaryDir dir;
        SoundManager manager;
        QSignalSpy imports(&manager, &SoundManager::importSoundsFromOutsideAsked);
        const QString good = dir.filePath("c.kysound");
        const QString bad = dir.filePath("bad.kysound");
        // User 77 is neither Me nor the official user, as for a sound shared by somebody else.
        QVERIFY(writeFile(good, makeSound(fixtures, "Shared", 96, 77)->toBinary(false)));
        QVERIFY(writeFile(bad, "garbage"));
        // A broken download is not only logged: the user reads what failed and what to do.
        QList<QPointer<Notification>> told;
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&told](Notification *n) {
                    // The library's own update check may speak up meanwhile: not this test's concern.
                    if (n->getText().endsWith(QStringLiteral("to your library")))
                        told << n;
                });
        manager.addSoundToLibraryFromPath(bad, true, true);
        // Checked without waiting: the download is removed by the time the call returns, even
        // though it could not be read.
        QVERIFY(!QFile::exists(bad));
        QVERIFY(imports.isEmpty());
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first());
        QCOMPARE(told.first()->getText(), QStringLiteral("Can't add bad.kysound to your library"));
        QVERIFY(told.first()->getDetails().contains(QStringLiteral("Download it again")));
        QCOMPARE(told.first()->type(), Notification::Error);
        manager.addSoundToLibraryFromPath(good, true, true);
        QVERIFY(!QFile::exists(good));
        // The import is asked for within the call itself, unlike with addSoundsToListFromUrls,
        // which defers it.
        QCOMPARE(imports.size(), 1);
        QCOMPARE(told.size(), 1);
        QVERIFY(imports.first().at(0).value<QVector<KyLibraryItem>>().value(0).isFromCommunity());
    }

    // Sounds inside a ky-music file: labels by what the library holds, names as text.
    void soundsInMusic()
    {
        SoundManager manager;
        // The library holds sound 200 in versions 2 and 5. The file brings version 4, which is
        // newer than one and older than the other; the label has to go by the highest.
        emit local->localSoundsReady({storedRow("v2", 1, 200, Me, 2), storedRow("v5", 2, 200, Me, 5)}, {});
        ScriptedUi ui;
        // Both boxes come back ticked, but the second button was pressed, so nothing may be
        // imported: the button decides and not the boxes.
        ui.modalAnswers << ScriptedUi::click(1, {{"result", QVariantList{true, true}}});
        QSignalSpy imports(&manager, &SoundManager::importSoundsFromOutsideAsked);
        manager.addSoundsIntegratedInMusic(
            {makeSound(fixtures, "Known", 200, Me, 4), makeSound(fixtures, "<i>New</i>", 201, Me, 1)},
            "song.kymusic");
        QCOMPARE(ui.modals.size(), 1);
        const QStringList labels = ui.modals.first().body.value("model").toStringList();
        QVERIFY(labels.at(0).contains("you already have a newer version of this ze-vorod (v5)"));
        QCOMPARE(labels.at(1), QStringLiteral("&lt;i&gt;New&lt;/i&gt; (v1)"));
        // The sound the library has in a newer version starts unticked, the unknown one ticked.
        QCOMPARE(ui.modals.first().body.value("checkedByDefaultList").toList(), (QVariantList{false, true}));
        QVERIFY(imports.isEmpty());
    }
};

// Supplies main() and runs the private slots in the order they are declared. The include below is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSoundLibrary)
#include "tst_soundlibrary.moc"
