// Official ze-vorod updates and the instrument's whole soundbank: the library kept current from
// the local test service, the instrument rows marked and updated from the library, the factory
// soundbank put back and the soundbank check, with the real database and device workers and the
// simulated di-radud.
#include "../database/LibraryTestSupport.h"
#include "../support/DeviceWorkerRig.h"
#include "KyDeviceObject.h"
#include "KyListObject.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundsUpdateHandler.h"
#include "KyUpdateContext.h"
#include "KyZidur.h"
#include "ListModel.h"
#include "LocalService.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ScriptedUi.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UpdateHandler.h"
#include "UsbMessages.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The account the tests are signed in as: loggedInUserGuid returns it, deviceRecord makes it the
// owner, and custom sounds are stored under it. It has to differ from Official, because store
// picks its way into the library by comparing the sound's user with Official.
constexpr int Me = 5;
constexpr int Official = 1;
// Upper bound in milliseconds for the polling checks. The QTRY macros return as soon as their
// condition holds, so a large value costs time only when a case is about to fail.
constexpr int WaitMs = 30000;
const QString SerialA = QStringLiteral("SNUPDA000001");
const QString SerialB = QStringLiteral("SNUPDB000002");

using Pairs = QVector<QPair<KySoundConstPtr, int>>;
using SoundMap = QMap<int, KySoundConstPtr>;

// Builds an instrument record that belongs to Me. Cases about another owner call setOwnerId on the
// result before wrapping it with deviceObject, so the default here has to stay the permitted case.
KyDevicePtr deviceRecord(KyDevice::Type type, const QString &serial, const Version &soundbank,
                         const Version &api, const Version &firmware)
{
    auto d = QSharedPointer<KyZidur>::create(type);
    d->setSerialNumber(serial);
    d->setName(serial);
    d->setOwnerId(Me);
    d->setApiVersion(api);
    d->setVersion(firmware);
    d->setSoundbankVersion(soundbank);
    return d;
}

// Takes the major number from the worker itself, so that raising the supported protocol does not
// break the cases. soundbankCheck shifts this major by one either way to get a version that is too
// old or too recent.
Version supportedApi(KyDevice::Type type)
{
    return Version(ThreadKyZidur::currentlySupportedApiMajor(type), 0, 0);
}
} // namespace

// The rig, the service, the temporary folder and the library file live for the whole run, while
// each case builds its own SoundManager. Cases keep out of each other's way by sound id: base()
// hands out blocks, and loadLibrary passes on only the rows of the block in use. What a case
// leaves in the notification list, the service or the device list is cleared by init and cleanup.
class TestSoundLibraryUpdates : public QObject
{
    Q_OBJECT

    SoundFixtures fixtures;
    // Starts and stops the workers. The two raw pointers below are taken from it in initTestCase
    // and are null until then, so helpers that use local or worker cannot run earlier.
    DeviceWorkerRig rig;
    std::unique_ptr<LocalService> service;
    QTemporaryDir files;
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;
    // Last block handed out by base(). The first block is 1100 to 1199, which leaves the fixed ids
    // 115 to 119 of resetOfficialSoundbank outside the blocks.
    int nextBase = 1000;
    // Weak pointers, because a notification may be deleted while a case still runs;
    // notificationTexts skips those that have become null.
    QList<QPointer<Notification>> notifications;
    // Objects made by deviceObject without a parent. They are owned here and deleted in cleanup,
    // after the case's SoundManager has gone out of scope.
    QList<KyDeviceObject *> devices;

    // A fresh block of ids for each case: the library file is shared by the whole run.
    int base()
    {
        // Advances before returning, so two calls never give the same block. A case may use
        // offsets 0 to 99; a larger one would reach into the next case's ids.
        nextBase += 100;
        return nextBase;
    }

    KySoundPtr sound(int id, int userId, int version, const QString &name = QString())
    {
        return makeSound(fixtures, name.isEmpty() ? QStringLiteral("Sound %1").arg(id) : name, id, userId,
                         version);
    }

    // Puts one sound in the library and returns its database id, or -1 if no confirmation comes
    // within five seconds. The database id is not the sound id: several records may share a sound
    // id, which is why the cases keep the returned value to find their row again.
    int store(const KySoundPtr &sound)
    {
        // The spy must exist before the sound is added, otherwise a confirmation sent during the
        // call would be missed. The emptiness test below then avoids waiting for a second signal
        // that would not come.
        QSignalSpy added(local, &ThreadLocal::soundHasBeenAdded);
        // Official sounds go through the worker's own slot for them, called by name; other sounds
        // take the ordinary add with an empty list and the keep-both conflict choice.
        if (sound->getUserID() == Official)
            QMetaObject::invokeMethod(local, "addNewVeltoSound", Q_ARG(KySoundConstPtr, sound));
        else
            local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{sound}), KyListConstPtr(),
                                ThreadLocal::Conflict_KeepBoth);
        if (added.isEmpty() && !added.wait(5000))
            return -1;
        return added.last().at(0).value<KyModelDisplayData>().databaseId();
    }

    // Reads the stored rows and keeps those whose sound id lies in from <= id < to. The upper end
    // is excluded, so (id, id + 1) selects a single sound id, though possibly several records of
    // it.
    QList<KyModelDisplayData> storedRows(int from, int to)
    {
        QList<KyModelDisplayData> rows;
        const QList<KyModelDisplayData> all =
            local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {Me}));
        for (const KyModelDisplayData &row : all) {
            const int id = row.otherData().value("id").toInt();
            if (id >= from && id < to)
                rows << row;
        }
        return rows;
    }

    // Publishes official ze-vorods on the service: {id, version, slot L, slot S, in L, in S}.
    void publish(const QList<QList<int>> &published)
    {
        // Earlier releases are dropped first, so each call describes the complete published state.
        // An empty list therefore means that nothing is published, which is how init uses it.
        service->control("clear_releases");
        QJsonArray projects;
        for (const QList<int> &p : published) {
            const QString name = QStringLiteral("official%1").arg(p.at(0));
            KySoundPtr s = sound(p.at(0), Official, p.at(1), name);
            // The version is part of the file name, so publishing the same sound again at a later
            // version writes a second file and leaves the earlier one as it was.
            const QString path = files.filePath(name + QStringLiteral("_v%1.kysound").arg(p.at(1)));
            // A failed check in a helper returns from the helper only. The calling case goes on,
            // but it is already recorded as failed.
            QVERIFY(writeFile(path, s->toBinary(true)));
            service->control(
                "release",
                QJsonObject{{"project", name},
                            {"version", QStringLiteral("%1.0.0").arg(p.at(1))},
                            {"changelog", QStringLiteral("<b>news</b> of %1\nsecond line").arg(name)},
                            {"files", QJsonArray{QJsonObject{{"path", path}, {"type", "KysoundFile"}}}}});
            // The checker needs both halves: the release holds the downloadable file and its
            // changelog, the project entry announces the sound id and latest version. Entries
            // after the version are optional and read as 0, so {1100, 4} gives release 4.0.0,
            // latest version 4.0, default slots 0 and both factory flags false.
            projects.append(QJsonObject{
                {"type", "kysound_projects"},
                {"id", p.at(0)},
                {"attributes", QJsonObject{{"sound_id", p.at(0)},
                                           {"sound_default_slot_L", p.value(2, 0)},
                                           {"sound_default_slot_S", p.value(3, 0)},
                                           {"is_in_L_factory_sndbk", p.value(4, 0) != 0},
                                           {"is_in_S_factory_sndbk", p.value(5, 0) != 0},
                                           {"name", name},
                                           {"sound_type", 1},
                                           {"sound_category", 2},
                                           {"latest_version", QStringLiteral("%1.0").arg(p.at(1))}}}});
        }
        service->control("projects", QJsonObject{{"project_type", "kysound"},
                                                 {"document", QJsonObject{{"data", projects}}}});
    }

    // The library load after a login, restricted to the case's ids, and the checker's whole run.
    void loadLibrary(SoundManager &manager, int from, int to)
    {
        // Emits the worker's signal on its behalf, so the manager receives just the chosen rows
        // and not everything that earlier cases stored. The wait then lets the update handler
        // finish, so callers can look at the results of the check.
        emit local->localSoundsReady(storedRows(from, to), {});
        QTRY_VERIFY_WITH_TIMEOUT(manager.updateHandler()->state() == KySoundsUpdateHandler::State_Idle,
                                 WaitMs);
    }

    // Finds a row by database id and returns null if the model has none. The row is looked up
    // again at each use because its position is not stable: a newly published sound, for instance,
    // appears at index 0.
    KySoundObject *libraryRow(SoundManager &manager, int databaseId)
    {
        KySoundModel *model = manager.getLibraryModel();
        const int row = model->getSoundRowFromDatabaseId(databaseId);
        return row < 0 ? nullptr : model->objectAt(row);
    }

    // An instrument list with the given slots, as the worker reports it; offers answered No.
    void plugRows(SoundManager &manager, const QString &serial, const QList<KyModelDisplayData> &filled)
    {
        // The type is fixed to an S, which decides both the supported protocol and the number of
        // slots. The list is announced first and filled afterwards, in that order, since the
        // second call finds it by serial number.
        const KyDevice::Type type = KyDevice::Type_KyZidurS;
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList",
                                  Q_ARG(KyDevicePtr, deviceRecord(type, serial, Version(1, 0, 0),
                                                                  supportedApi(type), Version(1, 2, 3))));
        QList<KyModelDisplayData> rows;
        for (int slot = 0; slot < ThreadKyZidur::numSounds(type); ++slot)
            rows << slotRow(serial, slot);
        // Each given row replaces the empty one at its own slot, so the order of the argument does
        // not matter; if two rows name the same slot, the later one stays. The slot must be below
        // numSounds(type).
        for (const KyModelDisplayData &row : filled)
            rows[row.indexInDevice()] = row;
        // One answer is queued per filled row, enough for an offer on each of them. This script
        // lives only as long as the helper. The manager belongs to the calling thread, so the
        // invoked slot runs before the script is destroyed.
        ScriptedUi ui;
        for (int i = 0; i < filled.size(); ++i)
            ui.modalAnswers << ScriptedUi::click(1);
        QMetaObject::invokeMethod(&manager, "addKyZidurSoundModel", Q_ARG(QString, serial),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
    }

    // Wraps a record the way the instrument list would and hands ownership to the devices list, so
    // callers must not delete the result or use it after the case.
    KyDeviceObject *deviceObject(const KyDevicePtr &record)
    {
        auto *object = new KyDeviceObject(record, nullptr);
        // The instrument's row of a plugged instrument, as the instrument list holds it: an update
        // run for an unplugged row is withdrawn at once.
        object->setPlugged(true);
        devices << object;
        return object;
    }

    // Joins text and details as "text | details". Looking for an entry in the returned list
    // compares whole strings, so a notification without details must be written with the trailing
    // " | "; cases that want part of a text join the list first.
    QStringList notificationTexts() const
    {
        QStringList texts;
        for (const QPointer<Notification> &n : notifications)
            if (n)
                texts << n->getText() + QStringLiteral(" | ") + n->getDetails();
        return texts;
    }

    // Goes through the recorded requests in order and overwrites the result at each match, so the
    // latest versions query wins. The object stays empty until such a query has been made, which
    // the cases use as their waiting condition.
    QJsonObject lastVersionsQuery()
    {
        QJsonObject found;
        for (const QJsonValue &value : service->requests())
            if (value.toObject().value("path").toString() == "api/json/versions")
                found = value.toObject();
        return found;
    }

private slots:
    // The order matters: the service must be running before its address can be read, and the
    // address is set before the workers start. A failed check here makes Qt Test skip the cases.
    void initTestCase()
    {
        QVERIFY(fixtures.generate());
        QVERIFY(files.isValid());
        service = std::make_unique<LocalService>();
        QVERIFY(service->isRunning());
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(service->baseUrl());
        KyUpdateContext::setRoleProvider([]() { return KyProfile::Default; });
        QVERIFY(rig.start());
        local = rig.local;
        worker = rig.worker;
        // The signed-in account as the sound code sees it. The rights cases rely on it: an
        // instrument owned by 5 counts as the user's own, one owned by 6 or by 0 does not.
        KySoundEnvironment::instance().loggedInUserGuid = [] { return Me; };
        // Signals carry these two container types under their short names. They must be registered
        // under exactly those names before a QSignalSpy can record such arguments or a queued call
        // can copy them.
        qRegisterMetaType<Pairs>("Pairs");
        qRegisterMetaType<SoundMap>("SoundMap");
        // The notification handler is shared by the process, so one connection serves the whole
        // run, and init empties the list so that a case sees only what was raised since it began.
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *n) { notifications << n; });
    }

    // Runs before every data row, not just every test function, so each row starts without
    // notifications and with an empty list of published sounds.
    void init()
    {
        notifications.clear();
        service->reset();
        publish({});
    }

    void cleanup()
    {
        // The lookup function captures a raw device pointer, so it is removed before the objects
        // it could return are deleted.
        KySoundEnvironment::instance().deviceObject = nullptr;
        qDeleteAll(devices);
        devices.clear();
    }

    void cleanupTestCase()
    {
        // Puts the default environment back before the workers stop, which drops the functions
        // installed by this class.
        KySoundEnvironment::instance() = KySoundEnvironment();
        QVERIFY(rig.stop(WaitMs));
    }

    // Published versions replace the official library copies, never a custom sound of the same
    // id, each copy under its own database id.
    void libraryUpdates_data()
    {
        // Ids are written as offsets and shifted by base() in the test, so the rows can share
        // numbers without meeting in the library file. The versions and updated lists follow the
        // order of the stored column.
        QTest::addColumn<QList<QList<int>>>("stored");    // {id offset, user, version}
        QTest::addColumn<QList<QList<int>>>("published"); // {id offset, version}
        QTest::addColumn<QList<int>>("versions");         // of the stored rows afterwards
        QTest::addColumn<QList<bool>>("updated");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<int>("nbUpdates");
        QTest::newRow("newer official") << QList<QList<int>>{{0, Official, 3}} << QList<QList<int>>{{0, 4}}
                                        << QList<int>{4} << QList<bool>{true} << 0 << 1;
        // Both records share one sound id. Results are listed in stored order, so the custom copy
        // stays at 3 and unmarked while the official one goes to 4, and only that one is counted.
        QTest::newRow("custom with the official id")
            << QList<QList<int>>{{0, Me, 3}, {0, Official, 3}} << QList<QList<int>>{{0, 4}}
            << QList<int>{3, 4} << QList<bool>{false, true} << 0 << 1;
        // One published release has to reach both records, so a single project counts as two
        // updates.
        QTest::newRow("two official copies")
            << QList<QList<int>>{{0, Official, 3}, {0, Official, 3}} << QList<QList<int>>{{0, 4}}
            << QList<int>{4, 4} << QList<bool>{true, true} << 0 << 2;
        // Offset 1 with nothing stored: the sound is added rather than replaced, giving one extra
        // row that also counts as an update.
        QTest::newRow("not in the library")
            << QList<QList<int>>{} << QList<QList<int>>{{1, 1}} << QList<int>{} << QList<bool>{} << 1 << 1;
        QTest::newRow("up to date") << QList<QList<int>>{{0, Official, 4}} << QList<QList<int>>{{0, 4}}
                                    << QList<int>{4} << QList<bool>{false} << 0 << 0;
    }
    // Stores the starting library, publishes, runs the checker through loadLibrary, then compares
    // three views of each stored sound: the model row, the database record and the edits the
    // manager asked for.
    void libraryUpdates()
    {
        QFETCH(QList<QList<int>>, stored);
        QFETCH(QList<QList<int>>, published);
        QFETCH(QList<int>, versions);
        QFETCH(QList<bool>, updated);
        QFETCH(int, newRows);
        QFETCH(int, nbUpdates);
        const int id0 = base();
        QList<int> databaseIds;
        for (const QList<int> &s : stored) {
            // Kept in stored order, so index i refers to the same sound in databaseIds, stored,
            // versions and updated.
            databaseIds << store(sound(id0 + s.at(0), s.at(1), s.at(2)));
            QVERIFY(databaseIds.last() > 0);
        }
        QList<QList<int>> shifted;
        for (QList<int> p : published) {
            p[0] += id0;
            shifted << p;
        }
        publish(shifted);
        SoundManager manager;
        // Created before the load because the edits are requested while the checker runs.
        QSignalSpy edits(&manager, &SoundManager::editDataAsked);
        loadLibrary(manager, id0, id0 + 100);
        // Waits for the row count first, since a published sound missing from the library shows up
        // as an additional row. For "not in the library" that means 0 stored + 1 new = 1.
        QTRY_COMPARE_WITH_TIMEOUT(manager.getLibraryModel()->rowCount(), stored.size() + newRows, WaitMs);
        for (int i = 0; i < stored.size(); ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(libraryRow(manager, databaseIds.at(i))->instrVersion(), versions.at(i),
                                      WaitMs);
            KySoundObject *row = libraryRow(manager, databaseIds.at(i));
            QCOMPARE(row->isUpdated(), updated.at(i));
            QVERIFY(!row->isUpdatable());
            // The word comes from the changelog written by publish, so a row carries logs exactly
            // when its update was taken from the service.
            QCOMPARE(row->updateLogs().contains("news"), updated.at(i));
            // What the database holds under that id.
            const KySoundPtr inDatabase = KySoundDataGetter::getKySoundFromDatabase(databaseIds.at(i), false);
            QVERIFY(inDatabase);
            QCOMPARE(inDatabase->getInstrVersion(), versions.at(i));
            QCOMPARE(inDatabase->getUserID(), stored.at(i).at(1));
        }
        // One record per row, each carrying its own database id.
        QSet<int> editedIds;
        // Compares the number of distinct database ids with the number of edits. With two official
        // copies, two edits must name two ids; if one record were reused for both, the set would
        // hold one id against two edits.
        for (const QList<QVariant> &edit : edits)
            editedIds << edit.at(0).value<KySoundPtr>()->databaseId();
        QCOMPARE(editedIds.size(), edits.size());
        if (newRows)
            QVERIFY(manager.getLibraryModel()->objectAt(0)->isNew());
        QCOMPARE(manager.nbSoundUpdates(), nbUpdates);
    }

    // Published default slots and factory flags reach the official copy only, once.
    void projectInfos_data()
    {
        // The published version equals the stored one, 4, so no sound update is due and the only
        // possible difference is the default slot: 0 matches what is stored, 150 does not.
        QTest::addColumn<int>("slotL");
        QTest::addColumn<int>("edits");
        QTest::newRow("same values") << 0 << 0;
        QTest::newRow("new default slot") << 150 << 1;
    }
    void projectInfos()
    {
        QFETCH(int, slotL);
        QFETCH(int, edits);
        const int id = base();
        // The custom copy with the same id is there to be left alone. The final check compares the
        // edit's first argument with the official record's database id, which an edit of the
        // custom copy would not match.
        QVERIFY(store(sound(id, Me, 4)) > 0);
        const int official = store(sound(id, Official, 4));
        publish({{id, 4, slotL, 0, 0, 0}});
        SoundManager manager;
        QSignalSpy asked(&manager, &SoundManager::editOfficialSoundInfosAsked);
        loadLibrary(manager, id, id + 1);
        QCOMPARE(asked.count(), edits);
        if (edits)
            QCOMPARE(asked.at(0).at(0).toInt(), official);
    }

    // Instrument rows against the library: same id and owner, the later library row.
    void deviceMarks_data()
    {
        // libraryVersions is stored from left to right, so its last entry is the later library
        // row. The available column is the version the instrument row should be offered.
        QTest::addColumn<int>("slotUser");
        QTest::addColumn<int>("slotVersion");
        QTest::addColumn<QList<int>>("libraryVersions");
        QTest::addColumn<int>("available"); // -1: not updatable
        QTest::newRow("older on the instrument") << Official << 2 << QList<int>{3} << 3;
        QTest::newRow("same version") << Official << 3 << QList<int>{3} << -1;
        QTest::newRow("newer on the instrument") << Official << 4 << QList<int>{3} << -1;
        QTest::newRow("another owner") << Me << 2 << QList<int>{3} << -1;
        // The later row decides, not the highest version: with 5 stored before 3, the instrument's
        // version 2 is offered 3.
        QTest::newRow("later library row counts") << Official << 2 << QList<int>{5, 3} << 3;
    }
    void deviceMarks()
    {
        QFETCH(int, slotUser);
        QFETCH(int, slotVersion);
        QFETCH(QList<int>, libraryVersions);
        QFETCH(int, available);
        const int id = base();
        for (int version : libraryVersions)
            QVERIFY(store(sound(id, Official, version)) > 0);
        SoundManager manager;
        loadLibrary(manager, id, id + 1);
        // Slot 7 is checked again in the pair sent at the end, and the markup in the name is there
        // for the check on the question's title.
        plugRows(manager, SerialA, {slotRow(SerialA, 7, "<i>Slot</i>", id, slotUser, slotVersion)});
        QPointer<KySoundObject> row = manager.getDeviceSoundModel(SerialA)->objectAt(7);
        row->setIsUpdatable(true); // a mark from before is recomputed
        QMetaObject::invokeMethod(&manager, "updateDeviceSoundsUpdateState");
        QCOMPARE(row->isUpdatable(), available != -1);
        // Turns a missing update record into -1, so one comparison covers both outcomes: no record
        // for a row that is not updatable, the right version for one that is.
        QCOMPARE(row->updateData() ? row->updateData()->getInstrVersion() : -1, available);
        if (available == -1)
            return;
        QCOMPARE(manager.nbSoundUpdates(), 1);

        // The question, then "No" opens the ze-vorod.
        ScriptedUi ui;
        // Button 1 is "No" and button 0 is "Yes". The answer is queued before the question is
        // asked, because the script replies when the modal appears.
        ui.modalAnswers << ScriptedUi::click(1);
        QSignalSpy opened(&manager, &SoundManager::openInfoWindow);
        manager.askApplyVeltoKySoundUpdate(row);
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(ui.modals.size(), 1);
        QCOMPARE(ui.modals.at(0).type, ModalWindow::Modal_Simple);
        QCOMPARE(ui.modals.at(0).footer.value("status").toString(),
                 QStringLiteral("Version on di-radud: %1.\nAvailable version: %2.")
                     .arg(slotVersion)
                     .arg(available));
        QVERIFY(ui.modals.at(0).title.contains("<i>Slot</i>"));

        // "Yes" sends exactly one pair for that instrument.
        ui.modalAnswers << ScriptedUi::click(0);
        // The saved sound must be the library's record and not the instrument's own: for the first
        // data row, slot 7 holds version 2 and the pair carries version 3.
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        manager.askApplyVeltoKySoundUpdate(row);
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), SerialA);
        // Each pair is a sound and its target slot. The signal's first argument names the
        // instrument, so a pair has no serial number of its own.
        const Pairs pairs = saved.at(0).at(1).value<Pairs>();
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.at(0).second, 7);
        QCOMPARE(pairs.at(0).first->getInstrVersion(), available);
    }

    // Questions on library rows: the official copy shows its logs escaped; others ask nothing.
    void libraryQuestion()
    {
        // The custom row is asked about first and two answers are queued, so a question wrongly
        // shown for it would be answered and counted as a second modal, and the first modal would
        // not be the official sound's.
        const int id = base();
        const int official = store(sound(id, Official, 3));
        const int custom = store(sound(id + 1, Me, 3));
        publish({{id, 4}});
        SoundManager manager;
        loadLibrary(manager, id, id + 2);
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow(manager, official)->isUpdated(), WaitMs);
        ScriptedUi ui;
        ui.modalAnswers << ScriptedUi::click(0) << ScriptedUi::click(0);
        manager.askApplyVeltoKySoundUpdate(libraryRow(manager, custom));
        manager.askApplyVeltoKySoundUpdate(libraryRow(manager, official));
        QTRY_COMPARE(ui.modals.size(), 1);
        QCOMPARE(ui.modals.at(0).type, ModalWindow::Modal_Update);
        // The changelog was published as "<b>news</b> of ..." followed by a line feed. The tags
        // must arrive escaped while the line feed becomes a br element, so escaping has to come
        // before the line breaks are converted.
        const QString logs = ui.modals.at(0).body.value("logs").toString();
        // The server's markup is shown as text, its line breaks kept.
        QVERIFY2(logs.contains("&lt;b&gt;news&lt;/b&gt;") && logs.contains("<br/>second line"),
                 qPrintable(logs));
        QVERIFY(!logs.contains("<b>"));
        // "Yes" on a library row: its update was already written, so there is nothing to apply.
        QTRY_VERIFY(notificationTexts().contains(
            "An error occurred during the ze-vorod's update | Update data not found"));
    }

    // A library fetch that fails: the question shows the library's version, applying says why.
    void updateDataNotFetched()
    {
        const int id = base();
        SoundManager manager;
        // A library row whose record the database does not have.
        emit local->localSoundsReady({storedRow("Lost", 999999, id, Official, 3)}, {});
        // The instrument holds version 2 and the library row says 3, so the mark can be set from
        // the row alone. The record behind database id 999999 cannot be fetched, so the row stays
        // updatable without update data.
        plugRows(manager, SerialA, {slotRow(SerialA, 2, "Lost", id, Official, 2)});
        QMetaObject::invokeMethod(&manager, "updateDeviceSoundsUpdateState");
        QPointer<KySoundObject> row = manager.getDeviceSoundModel(SerialA)->objectAt(2);
        QVERIFY(row->isUpdatable());
        QVERIFY(!row->updateData());
        ScriptedUi ui;
        ui.modalAnswers << ScriptedUi::click(0);
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        manager.askApplyVeltoKySoundUpdate(row);
        QTRY_COMPARE(ui.modals.size(), 1);
        // Version 3 can only come from the library row here, since no record was loaded.
        QCOMPARE(ui.modals.at(0).footer.value("status").toString(),
                 QStringLiteral("Version on di-radud: 2.\nAvailable version: 3."));
        QTRY_VERIFY(notificationTexts().contains(
            "An error occurred during the ze-vorod's update | Update data not found"));
        QVERIFY(saved.isEmpty());
    }

    // The walk's fetches wait in event loops: what arrives meanwhile neither nests the walk nor
    // leaves it on freed rows, and each library version is fetched once.
    void walkInterrupted_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("library changes during the fetch") << false;
        QTest::newRow("instrument unplugged during the fetch") << true;
    }
    // Two instruments hold version 1 of the same sound while the library has version 2, so one
    // fetched record has to serve both rows. The data row decides what happens while that fetch is
    // waiting.
    void walkInterrupted()
    {
        QFETCH(bool, unplug);
        const int id = base();
        QVERIFY(store(sound(id, Official, 2)) > 0);
        SoundManager manager;
        // Both instruments first, then the library: its load runs the walk, which must fetch.
        plugRows(manager, SerialA, {slotRow(SerialA, 1, "One", id, Official, 1)});
        plugRows(manager, SerialB, {slotRow(SerialB, 1, "One", id, Official, 1)});
        // The library is still empty, so plugging the instruments had nothing to compare with.
        // This fixes the starting point for the count checked at the end.
        QCOMPARE(manager.updateDataFetchCount(), 0);
        // A zero timer fires only once an event loop runs. Nothing here returns to one before
        // loadLibrary, so the interruption lands in the first loop entered after the load begins,
        // such as the one a fetch waits in.
        QTimer::singleShot(0, this, [&]() {
            if (unplug)
                QMetaObject::invokeMethod(&manager, "removeDeviceSoundList", Q_ARG(QString, SerialA));
            else
                local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{sound(id + 1, Me, 1)}),
                                    KyListConstPtr(), ThreadLocal::Conflict_KeepBoth);
        });
        loadLibrary(manager, id, id + 1);
        // The second instrument is checked because its row is reached after the interruption: it
        // must still get its record when the first instrument's list has disappeared.
        QTRY_VERIFY_WITH_TIMEOUT(manager.getDeviceSoundModel(SerialB)->objectAt(1)->updateData(), WaitMs);
        QCOMPARE(manager.getDeviceSoundModel(SerialB)->objectAt(1)->updateData()->getInstrVersion(), 2);
        QCOMPARE(manager.getDeviceSoundModel(SerialA) == nullptr, unplug);
        if (!unplug) {
            // The load passed on only the sound with this id, so the second library row is the
            // custom sound added by the timer. It matches no slot and adds nothing to the update
            // count.
            QTRY_COMPARE_WITH_TIMEOUT(manager.getLibraryModel()->rowCount(), 2, WaitMs);
            QVERIFY(manager.getDeviceSoundModel(SerialA)->objectAt(1)->updateData());
        }
        // The count follows instrument rows: two while both are plugged, one when the first has
        // been removed.
        QCOMPARE(manager.nbSoundUpdates(), unplug ? 1 : 2);
        // Later runs take the kept record.
        QTest::qWait(50);
        QMetaObject::invokeMethod(&manager, "updateDeviceSoundsUpdateState");
        QMetaObject::invokeMethod(&manager, "updateDeviceSoundsUpdateState");
        // Still 1 after the interrupted walk, two instruments and two further runs, so the fetched
        // record is kept and shared rather than read again.
        QCOMPARE(manager.updateDataFetchCount(), 1);
    }

    // Both resets: range by id, S data for an S, L data for a Pro or an L, the later row of a slot.
    void resetOfficialSoundbank_data()
    {
        // Default slots in the library count from 1 while the keys of the result count from 0, so
        // default slot 10 is expected as 9. The ids in slotIds are written without their leading
        // hundred: 17 stands for 117.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("range");
        QTest::addColumn<QList<int>>("slotIds"); // slot, id, slot, id...
        // Ids 115 and 117 both ask for slot 10, and 117 comes later in the library, so it takes
        // key 9. Id 118 follows at key 10, and 119 is past the end of the first range.
        QTest::newRow("Pro, first range") << int(KyDevice::Type_KyZidurPro) << 1 << QList<int>{9, 17, 10, 18};
        QTest::newRow("L, first range") << int(KyDevice::Type_KyZidurL) << 1 << QList<int>{9, 17, 10, 18};
        // Id 118 belongs to both ranges: it closes the first and opens the second. The second
        // range therefore gives 118 at key 10 and 119 at key 11.
        QTest::newRow("L, second range") << int(KyDevice::Type_KyZidurL) << 2 << QList<int>{10, 18, 11, 19};
        // Ids 115 and 118 are not flagged for the S, which leaves 117 with S slot 20, expected as
        // key 19.
        QTest::newRow("S, first range") << int(KyDevice::Type_KyZidurS) << 1 << QList<int>{19, 17};
        QTest::newRow("S, second range") << int(KyDevice::Type_KyZidurS) << 2 << QList<int>{21, 19};
    }
    void resetOfficialSoundbank()
    {
        QFETCH(int, type);
        QFETCH(int, range);
        QFETCH(QList<int>, slotIds);
        // {id, user, slot L, slot S, in L, in S}; ids 115 to 119 around the boundary 118.
        const QList<QList<int>> library{{115, Official, 10, 20, 1, 0},
                                        {117, Official, 10, 20, 1, 1},
                                        {118, Official, 11, 21, 1, 0},
                                        {119, Official, 12, 22, 1, 1},
                                        {117, Me, 30, 30, 1, 1}};
        // The slots and flags are written twice below, in the stored record and in the display
        // row. Both have to agree, since the manager is given the rows while the records are what
        // it can load from the database.
        QList<KyModelDisplayData> rows;
        for (const QList<int> &l : library) {
            KySoundPtr s = sound(l.at(0), l.at(1), 1);
            s->setDefaultSlotL(l.at(2));
            s->setDefaultSlotS(l.at(3));
            s->setIsInLFactorySndbk(l.at(4));
            s->setIsInSFactorySndbk(l.at(5));
            const int databaseId = store(s);
            QVERIFY(databaseId > 0);
            KyModelDisplayData row = storedRow(s->getName(), databaseId, l.at(0), l.at(1));
            // A copy of the row's data. Changing it does not affect the row, so a new display row
            // is built from the completed map.
            QMap<QString, QVariant> other = row.otherData();
            other["defaultSlotL"] = l.at(2);
            other["defaultSlotS"] = l.at(3);
            other["isInLFactorySndbk"] = l.at(4);
            other["isInSFactorySndbk"] = l.at(5);
            rows << KyModelDisplayData(false, false, true, s->getName(), databaseId, QStringList(), other);
        }
        SoundManager manager;
        emit local->localSoundsReady(rows, {});
        KyDeviceObject *device =
            deviceObject(deviceRecord(KyDevice::Type(type), SerialA, Version(1, 0, 0),
                                      supportedApi(KyDevice::Type(type)), Version(1, 0, 0)));
        QSignalSpy replaced(&manager, &SoundManager::replaceAllSoundsInKyZidurAsked);
        ScriptedUi ui;
        // The same reset is run twice, first refused and then confirmed. Two boxes but a single
        // request show that the refusal sends nothing.
        ui.boxAnswers << ScriptedUi::no() << ScriptedUi::yes();
        for (int i = 0; i < 2; ++i) {
            if (range == 1)
                manager.resetOfficialSoundbankInDevice(device);
            else
                manager.resetOfficialSoundbank2InDevice(device);
        }
        QCOMPARE(ui.boxes.size(), 2);
        QCOMPARE(ui.boxes.at(0).title, QStringLiteral("Validation"));
        QCOMPARE(replaced.count(), 1);
        QVERIFY2(notificationTexts().contains("Reading official velto ze-vorods... | "),
                 qPrintable(notificationTexts().join('\n')));
        QVERIFY(!notificationTexts().join('\n').contains("not found"));
        QCOMPARE(replaced.at(0).at(0).toString(), SerialA);
        const SoundMap map = replaced.at(0).at(1).value<SoundMap>();
        QList<int> got;
        // QMap iterates in ascending key order, so the flattened list is predictable and can be
        // compared directly. The custom sound with id 117 would appear under key 29 if it were
        // taken.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            got << it.key() << it.value()->getID() - 100;
            QCOMPARE(it.value()->getUserID(), Official);
            QVERIFY(it.value()->getHasSamplesDownloaded());
        }
        QCOMPARE(got, slotIds);
    }

    // With an empty library the confirmed reset must stop with a notification and send no
    // replacement, because an empty map would be a request to replace everything with nothing.
    void resetWithoutOfficialSounds()
    {
        SoundManager manager;
        emit local->localSoundsReady({}, {});
        KyDeviceObject *device =
            deviceObject(deviceRecord(KyDevice::Type_KyZidurS, SerialA, Version(1, 0, 0),
                                      supportedApi(KyDevice::Type_KyZidurS), Version(1, 0, 0)));
        QSignalSpy replaced(&manager, &SoundManager::replaceAllSoundsInKyZidurAsked);
        ScriptedUi ui;
        ui.boxAnswers << ScriptedUi::yes();
        manager.resetOfficialSoundbank2InDevice(device);
        QVERIFY(replaced.isEmpty());
        QVERIFY(notificationTexts().contains(
            "The official ze-vorods were not found. | Please verify your internet connection. If the problem "
            "remains, please contact support."));
        QSignalSpy erased(&manager, &SoundManager::removeAllSoundsFromKyZidurAsked);
        ui.boxAnswers << ScriptedUi::yes();
        // Returns the device for whatever serial number it is given, even an empty one. The call
        // with an empty string can thus be turned down only by the operation itself, and one
        // request out of two calls shows that it is.
        KySoundEnvironment::instance().deviceObject = [device](const QString &) { return device; };
        manager.flashEmptyHeaderInDevice(QString());
        manager.flashEmptyHeaderInDevice(SerialA);
        QCOMPARE(erased.count(), 1);
    }

    // The rights of the instrument page, checked again by the operations themselves: a call for an
    // instrument the page would not offer asks nothing and sends nothing.
    void resetAndEraseRights_data()
    {
        // An ownerId of 0 is an instrument associated with no account, and -1 stands for an
        // instrument the lookup does not know. Me + 1 is simply another account.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("ownerId");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<bool>("allowed");
        const int other = Me + 1;
        const int dev = KyProfile::Dev, user = KyProfile::Default, test = KyProfile::Test;
        // For the resets the Dev profile is enough on a foreign instrument, and developer mode
        // alone gives no right. The erase below is stricter and needs both together.
        for (const char *reset : {"resetOfficialSoundbankInDevice", "resetOfficialSoundbank2InDevice"}) {
            const QString r = QString::fromLatin1(reset);
            QTest::newRow(qPrintable(r + ", own")) << r << int(Me) << user << false << true;
            QTest::newRow(qPrintable(r + ", foreign")) << r << other << user << true << false;
            QTest::newRow(qPrintable(r + ", not associated")) << r << 0 << test << true << false;
            QTest::newRow(qPrintable(r + ", foreign, Dev profile")) << r << other << dev << false << true;
        }
        const QString erase = QStringLiteral("flashEmptyHeaderInDevice");
        QTest::newRow("erase, own") << erase << int(Me) << user << false << true;
        QTest::newRow("erase, foreign") << erase << other << user << false << false;
        QTest::newRow("erase, foreign, developer mode") << erase << other << user << true << false;
        QTest::newRow("erase, foreign, Dev profile") << erase << other << dev << false << false;
        QTest::newRow("erase, foreign, Dev profile in developer mode")
            << erase << other << dev << true << true;
        QTest::newRow("erase, unknown instrument") << erase << -1 << user << false << false;
    }
    void resetAndEraseRights()
    {
        QFETCH(QString, operation);
        QFETCH(int, ownerId);
        QFETCH(int, role);
        QFETCH(bool, devMode);
        QFETCH(bool, allowed);
        KySoundEnvironment &environment = KySoundEnvironment::instance();
        // Profile and mode are read through functions, so they can be replaced per data row.
        // cleanup resets only the device lookup, so this test has to remove these two itself.
        environment.profileRole = [role] { return role; };
        environment.devMode = [devMode] { return devMode; };
        KyDevicePtr record = deviceRecord(KyDevice::Type_KyZidurS, SerialA, Version(1, 0, 0),
                                          supportedApi(KyDevice::Type_KyZidurS), Version(1, 0, 0));
        // Turns the -1 of the unknown instrument into a valid owner of 0. That case is carried by
        // leaving the lookup unset just below, not by the record.
        record->setOwnerId(qMax(ownerId, 0));
        KyDeviceObject *device = deviceObject(record);
        if (ownerId >= 0)
            environment.deviceObject = [device](const QString &) { return device; };
        SoundManager manager;
        emit local->localSoundsReady({}, {});
        QSignalSpy erased(&manager, &SoundManager::removeAllSoundsFromKyZidurAsked);
        ScriptedUi ui;
        ui.boxAnswers << ScriptedUi::yes();
        // The erase takes a serial number and finds the instrument through the lookup, while the
        // resets receive the object. The resets are called by the name in the data row, directly,
        // so their box has been answered when the call returns.
        if (operation == QLatin1String("flashEmptyHeaderInDevice"))
            manager.flashEmptyHeaderInDevice(SerialA);
        else
            QMetaObject::invokeMethod(&manager, operation.toLatin1().constData(), Qt::DirectConnection,
                                      Q_ARG(KyDeviceObject *, device));
        // Cleared before the comparisons: a failing QCOMPARE leaves the function at once, and the
        // overridden rights would then carry over into the next cases.
        environment.profileRole = nullptr;
        environment.devMode = nullptr;
        QCOMPARE(ui.boxes.size(), allowed ? 1 : 0);
        QCOMPARE(erased.count(), allowed && operation == QLatin1String("flashEmptyHeaderInDevice") ? 1 : 0);
        // The library is empty, so an allowed reset gets past the rights and its question and then
        // ends at the missing sounds. That message is the sign that it really ran.
        if (operation != QLatin1String("flashEmptyHeaderInDevice") && allowed) // nothing official here
            QVERIFY(notificationTexts().join('\n').contains("not found"));
    }

    // The soundbank check: readable versions and a matching protocol, then the model's projects.
    void soundbankCheck_data()
    {
        // apiShift is added to the supported major number, with -100 reserved for an unreadable
        // version. An empty box means the check goes through; otherwise project and query are
        // placeholders that are not compared.
        QTest::addColumn<int>("type");
        QTest::addColumn<Version>("soundbank");
        QTest::addColumn<int>("apiShift");
        QTest::addColumn<Version>("firmware");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("query");
        const Version ok(1, 2, 3);
        // The expected query combines two versions: 3.0.0 is the soundbank's and compat_version
        // 1.2.3 is the firmware's. For the L, both project parameters are sent without a value.
        QTest::newRow("L")
            << int(KyDevice::Type_KyZidurL) << Version(3, 0, 0) << 0 << ok << QString() << 6
            << "project&auth=all&version=3.0.0&ignoreMilestones=0&compat_project&compat_version=1.2.3";
        QTest::newRow("S") << int(KyDevice::Type_KyZidurS) << Version(3, 0, 0) << 0 << ok << QString() << 4
                           << "project=di-ridev%20I%20Soundbank&auth=all&version=3.0.0&ignoreMilestones=0&"
                              "compat_project=di-ridev%20I&compat_version=1.2.3";
        QTest::newRow("Pro") << int(KyDevice::Type_KyZidurPro) << Version(3, 0, 0) << 0 << ok << QString()
                             << 2
                             << "project=di-radud%20Soundbank&auth=all&version=3.0.0&ignoreMilestones=0&"
                                "compat_project=di-radud&compat_version=1.2.3";
        // A component of -1 marks a version that could not be read. One such component is enough,
        // even when the major number is known.
        QTest::newRow("soundbank minor unreadable") << int(KyDevice::Type_KyZidurL) << Version(3, -1, 0) << 0
                                                    << ok << "Can't read the soundbank's version" << -1 << "";
        QTest::newRow("api unreadable") << int(KyDevice::Type_KyZidurL) << Version(3, 0, 0) << -100 << ok
                                        << "Can't read the api's version" << -1 << "";
        QTest::newRow("api too old") << int(KyDevice::Type_KyZidurS) << Version(3, 0, 0) << -1 << ok
                                     << "di-radud's version too old" << -1 << "";
        QTest::newRow("api too recent") << int(KyDevice::Type_KyZidurS) << Version(3, 0, 0) << 1 << ok
                                        << "di-radud's version too recent" << -1 << "";
        QTest::newRow("firmware unreadable")
            << int(KyDevice::Type_KyZidurS) << Version(3, 0, 0) << 0 << Version(1, 2, -1)
            << "Can't read the firmware's version" << -1 << "";
    }
    void soundbankCheck()
    {
        QFETCH(int, type);
        QFETCH(Version, soundbank);
        QFETCH(int, apiShift);
        QFETCH(Version, firmware);
        QFETCH(QString, box);
        QFETCH(int, project);
        QFETCH(QString, query);
        const KyDevice::Type t = KyDevice::Type(type);
        // With a shift of 0 this is the supported protocol, with -1 or 1 its neighbours. The
        // unreadable case uses minor -1, so it is the missing part that must be noticed and not
        // the major number.
        const Version api =
            apiShift == -100 ? Version(2, -1, 0) : Version(supportedApi(t).major + apiShift, 0, 0);
        SoundManager manager;
        ScriptedUi ui;
        KyDeviceObject *device = deviceObject(deviceRecord(t, SerialA, soundbank, api, firmware));
        manager.checkSoundbankUpdate(device);
        // Handlers are created as children of the manager, so their presence tells whether a check
        // was started. A refused instrument must leave none behind.
        const QList<UpdateHandler *> handlers = manager.findChildren<UpdateHandler *>();
        if (!box.isEmpty()) {
            QTRY_COMPARE(ui.boxes.size(), 1);
            // The message may be the box's title or its text, depending on which box is shown, so
            // either is accepted.
            QVERIFY2(ui.boxes.at(0).title == box || ui.boxes.at(0).text == box,
                     qPrintable(ui.boxes.at(0).text));
            QVERIFY(handlers.isEmpty());
            return;
        }
        QCOMPARE(handlers.size(), 1);
        QCOMPARE(int(handlers.at(0)->project()), project);
        QTRY_VERIFY_WITH_TIMEOUT(!lastVersionsQuery().isEmpty(), WaitMs);
        // Compares the beginning only, so parameters after the firmware version may vary.
        QVERIFY2(lastVersionsQuery().value("query").toString().startsWith(query),
                 qPrintable(lastVersionsQuery().value("query").toString()));
        QVERIFY(ui.boxes.isEmpty());
    }

    // Installing a soundbank erases what the instrument holds: for an instrument that is not the
    // user's, whatever the profile, no check runs and nothing is asked.
    void soundbankNotOfferedForOthers_data()
    {
        QTest::addColumn<int>("ownerId");
        QTest::addColumn<int>("role");
        QTest::newRow("another account's") << Me + 1 << int(KyProfile::Default);
        QTest::newRow("another account's, Dev profile") << Me + 1 << int(KyProfile::Dev);
        QTest::newRow("of no account") << 0 << int(KyProfile::Default);
    }
    void soundbankNotOfferedForOthers()
    {
        QFETCH(int, ownerId);
        QFETCH(int, role);
        // Set before the manager is used and removed before the checks, so that a failure cannot
        // leave the Dev profile in place for later cases.
        KySoundEnvironment::instance().profileRole = [role] { return role; };
        KyDevicePtr record = deviceRecord(KyDevice::Type_KyZidurS, SerialA, Version(3, 0, 0),
                                          supportedApi(KyDevice::Type_KyZidurS), Version(1, 2, 3));
        record->setOwnerId(ownerId);
        SoundManager manager;
        ScriptedUi ui;
        // No answer is queued, since no box may appear. Unlike the resets, the Dev profile opens
        // nothing here.
        manager.checkSoundbankUpdate(deviceObject(record));
        KySoundEnvironment::instance().profileRole = nullptr;
        QVERIFY(manager.findChildren<UpdateHandler *>().isEmpty());
        QVERIFY(ui.boxes.isEmpty());
    }

    // The simulated instruments end to end: an older official sound on the instrument, a newer
    // version published, the check after plugging, and the offer accepted.
    void simulatedInstruments_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("L") << int(KySimInstrument::Model_L);
        QTest::newRow("S") << int(KySimInstrument::Model_S);
    }
    // Plugs the instrument twice. The first time, version 3 is transferred to slot 0; then the
    // library moves to version 4, and the second plug must lead to the offer, the transfer and a
    // cleared mark.
    void simulatedInstruments()
    {
        QFETCH(int, model);
        const int id = base();
        // The id is padded to seven digits, so id 2500 gives SNSIM0002500. As each data row takes
        // a new block, the L and the S never share a serial number.
        const QString serial = QStringLiteral("SNSIM%1").arg(id, 7, 10, QLatin1Char('0'));
        const int databaseId = store(sound(id, Official, 3, QStringLiteral("Official %1").arg(id)));
        QVERIFY(databaseId > 0);
        auto instrument = simInstrument(KySimInstrument::Model(model), serial.toLatin1(), Me, "me");
        const KyDevice::Type type =
            model == KySimInstrument::Model_L ? KyDevice::Type_KyZidurL : KyDevice::Type_KyZidurS;
        KyDeviceObject *device =
            deviceObject(deviceRecord(type, serial, Version(1, 0, 0), supportedApi(type), Version(1, 2, 3)));
        KySoundEnvironment::instance().deviceObject = [device](const QString &) { return device; };

        SoundManager manager;
        // The window's part: the soundbank check's own modals pass; the offer is accepted.
        ScriptedUi ui;
        // Answers by title, because the number of other modals is not fixed and a queue of answers
        // could be used up by the wrong one.
        ui.onModal = [](ModalWindow *modal) {
            if (modal->title().startsWith(QStringLiteral("A newer version of this ze-vorod")))
                ScriptedUi::click(0)(modal);
        };
        loadLibrary(manager, id, id + 1);
        // Connects the instrument and signs the user in, then waits for its list to exist before
        // reporting the firmware check as done. That report is queued so that it runs in the
        // worker's own thread.
        const auto plug = [&]() {
            KySimBus::instance().plug(instrument);
            emit local->userIdChanged(Me, "me");
            QTRY_VERIFY_WITH_TIMEOUT(manager.getDeviceSoundModel(serial), WaitMs);
            // Firmware check done: the soundbank check runs against the service, then the import.
            QMetaObject::invokeMethod(worker, "handleUpdateDone", Qt::QueuedConnection,
                                      Q_ARG(QString, serial));
        };
        // Waits until the list is gone before signing out, so the next plug starts from a new list
        // and a new sign-in.
        const auto unplug = [&]() {
            KySimBus::instance().unplug(instrument);
            QTRY_VERIFY_WITH_TIMEOUT(!manager.getDeviceSoundModel(serial), WaitMs);
            emit local->userIdChanged(0, QString());
        };
        plug();
        // Slot 0 being on the device shows that the import has reached the model, so the versions
        // query made before it can be read without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(manager.getDeviceSoundModel(serial)->objectAt(0)->isOnDevice(), WaitMs);
        QCOMPARE(lastVersionsQuery().value("query").toString().section('&', 0, 0),
                 type == KyDevice::Type_KyZidurL ? QStringLiteral("project")
                                                 : QStringLiteral("project=di-ridev%20I%20Soundbank"));
        // Version 3 onto slot 0, as a transfer does.
        const KySoundPtr v3 = KySoundDataGetter::getKySoundFromDatabase(databaseId, false);
        QVERIFY(v3);
        // Emits the manager's own request directly, which brings the older version onto the
        // instrument without going through a question.
        emit manager.soundsReadyForSavingOnKyZidur(serial, {qMakePair(KySoundConstPtr(v3), 0)});
        QTRY_COMPARE_WITH_TIMEOUT(manager.getDeviceSoundModel(serial)->objectAt(0)->instrVersion(), 3,
                                  WaitMs);
        unplug();

        // Version 4 published: the library takes it at the next load.
        publish({{id, 4}});
        // The same database id is kept through the update, so the row found by databaseId moves
        // from 3 to 4 instead of a second row appearing.
        loadLibrary(manager, id, id + 1);
        QTRY_COMPARE_WITH_TIMEOUT(libraryRow(manager, databaseId)->instrVersion(), 4, WaitMs);
        QVERIFY(libraryRow(manager, databaseId)->isUpdated());

        // Until now the instrument and the library held the same version, so no offer may have
        // been shown. This makes the offer after the second plug attributable to version 4.
        QVERIFY(ui.modals.isEmpty() || !ui.modals.last().title.startsWith("A newer"));
        // Remembered so that the wait below accepts only a modal opened after this plug.
        const int asked = ui.modals.size();
        plug();
        QTRY_VERIFY_WITH_TIMEOUT(ui.modals.size() > asked && ui.modals.last().title.startsWith("A newer"),
                                 WaitMs);
        QCOMPARE(ui.modals.last().footer.value("status").toString(),
                 QStringLiteral("Version on di-radud: 3.\nAvailable version: 4."));
        QTRY_COMPARE_WITH_TIMEOUT(manager.getDeviceSoundModel(serial)->objectAt(0)->instrVersion(), 4,
                                  WaitMs);
        // Waited for separately, since the new version and the cleared mark need not reach the row
        // at the same moment.
        QTRY_VERIFY_WITH_TIMEOUT(!manager.getDeviceSoundModel(serial)->objectAt(0)->isUpdatable(), WaitMs);
        // Reads the slot's sound by serial number instead of trusting the model row, so the case
        // ends on the stored data and not only on what the list displays.
        const KySoundPtr onInstrument = KySoundDataGetter::getKySoundFromDevice(0, serial, false);
        QVERIFY(onInstrument);
        QCOMPARE(onInstrument->getInstrVersion(), 4);
        unplug();
    }
};

// Generates main, which runs the private slots in order with init and cleanup around every data
// row. The include that follows is needed because a class with Q_OBJECT is declared in a source
// file.
QTEST_MAIN(TestSoundLibraryUpdates)
#include "tst_soundlibrary_updates.moc"
