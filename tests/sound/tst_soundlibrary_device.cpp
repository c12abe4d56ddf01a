// The instrument side of the ze-vorod library: instrument lists, the newer-version offer,
// placement of transfers and the simulated di-radud driven by the real device worker on
// its thread, with the real database worker on a fresh library.
#include "../database/LibraryTestSupport.h"
#include "../support/DeviceWorkerRig.h"
#include "KyListObject.h"
#include "KyProfile.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "ListModel.h"
#include "NotificationHandler.h"
#include "ScriptedUi.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {
// User id returned by the login hook and used as the owner of the test's own instruments and
// sounds. A row with another id, such as 77 in updateOffer, therefore belongs to someone else.
constexpr int Me = 5;
// Upper limit for work done on the rig's threads, not a delay: the QTRY checks that use it go on
// as soon as their condition holds.
constexpr int WaitMs = 30000;
const QString Serial = QStringLiteral("SNTEST000001");

using Pairs = QVector<QPair<KySoundConstPtr, int>>;

// Builds the instrument as the worker would report it. Only the major protocol number varies, with
// minor and patch at 0, and the name repeats the serial. An owner of 0 means the instrument is
// associated with nobody.
KyDevicePtr device(KyDevice::Type type, int apiMajor, int owner, bool flashMe = false,
                   const QString &serial = Serial)
{
    auto d = KyDevicePtr::create(type);
    d->setSerialNumber(serial);
    d->setName(serial);
    d->setApiVersion(Version(apiMajor, 0, 0));
    d->setOwnerId(owner);
    d->setIsInFlashMeState(flashMe);
    return d;
}

// Keeps the order and any duplicates of the pairs, so comparing the result checks which sound went
// where and not just which slots were used.
QList<int> slotsOf(const Pairs &pairs)
{
    QList<int> out;
    for (const auto &p : pairs)
        out << p.second;
    return out;
}
} // namespace

// One rig, with its database and threads, serves the whole class, while the tests that need a
// SoundManager build their own. Library contents and KySoundEnvironment hooks therefore outlive a
// test unless it clears them, which is why several tests end with a delete or a reset.
class TestSoundLibraryDevice : public QObject
{
    Q_OBJECT

    SoundFixtures fixtures;
    DeviceWorkerRig rig;
    // Borrowed from the rig in initTestCase and not deleted here; usable only between rig.start()
    // and rig.stop().
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;

    // Gives an instrument list with the given slots to the manager, as the worker would.
    void plugRows(SoundManager &manager, KyDevice::Type type, const QList<KyModelDisplayData> &filled)
    {
        // Called by name, so a wrong slot name or argument type shows up at run time and not when
        // compiling. The manager lives in the calling thread, so the call is direct and its
        // effects are there on return.
        QMetaObject::invokeMethod(
            &manager, "addDeviceSoundList",
            Q_ARG(KyDevicePtr, device(type, ThreadKyZidur::currentlySupportedApiMajor(type), Me)));
        // The manager is given one row per slot of the instrument, empty ones included. The filled
        // rows then replace those at their own indexInDevice(), which must lie below
        // numSounds(type); if two share a slot, the later one wins.
        QList<KyModelDisplayData> rows;
        for (int slot = 0; slot < ThreadKyZidur::numSounds(type); ++slot)
            rows << slotRow(Serial, slot);
        for (const KyModelDisplayData &row : filled)
            rows[row.indexInDevice()] = row;
        QMetaObject::invokeMethod(&manager, "addKyZidurSoundModel", Q_ARG(QString, Serial),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
    }

    // Returns the database id of the stored row, or -1 if no sound is reported within 5 seconds.
    // Callers check for a value above 0 before they go on.
    int store(const KySoundPtr &sound)
    {
        // The spy must exist before the call, or a signal sent during addNewSounds would be
        // missed. For the same reason the wait is skipped when the signal has already arrived.
        QSignalSpy added(local, &ThreadLocal::soundHasBeenAdded);
        local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{sound}), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        if (added.isEmpty() && !added.wait(5000))
            return -1;
        return added.last().at(0).value<KyModelDisplayData>().databaseId();
    }

    // Reads the user's sounds in the calling thread and announces them through the database
    // worker's own signal. Call it after the manager is built, since a signal reaches only the
    // receivers connected at that moment.
    void sendLibrary()
    {
        emit local->localSoundsReady(
            local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {Me})),
            {});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.generate());
        QVERIFY(rig.start());
        local = rig.local;
        worker = rig.worker;
        KySoundEnvironment::instance().loggedInUserGuid = [] { return Me; };
        // Needed before a spy records a signal carrying this type: the spy keeps arguments as
        // QVariants, and the tests read them back with value<Pairs>().
        qRegisterMetaType<Pairs>("Pairs");
    }

    // The category the instrument stores ("samples") is shown capitalised, and in French with
    // the French translation; a name outside the table is shown as it is.
    void categoryShown()
    {
        QCOMPARE(KySoundObject::categoryDisplayName("samples"), QStringLiteral("Samples"));
        QCOMPARE(KySoundObject::categoryDisplayName("el. piano"), QStringLiteral("El. piano"));
        QCOMPARE(KySoundObject::categoryDisplayName("bespoke"), QStringLiteral("bespoke"));
        QTranslator french;
        QVERIFY(french.load(QStringLiteral(":/translation/di-zorurev_fr.qm")));
        QCoreApplication::installTranslator(&french);
        // Both names are fetched while French is installed and compared after it is removed. The
        // removal has to come before the manager checks below, which expect the English names.
        const QString samples = KySoundObject::categoryDisplayName("samples");
        const QString piano = KySoundObject::categoryDisplayName("el. piano");
        QCoreApplication::removeTranslator(&french);
        QCOMPARE(samples, QStringLiteral("Échantillons"));
        QCOMPARE(piano, QStringLiteral("Piano électrique"));
        // Offered by type, in the table's order, as the boxes show them.
        SoundManager manager;
        QCOMPARE(manager.getCategoryNamesFromTypeForQML(2), QStringList{"Samples"});
        QCOMPARE(manager.getCategoryNamesFromTypeForQML(1), (QStringList{"Percussions", "El. percussions"}));
    }

    void cleanupTestCase()
    {
        // Assigning a default environment drops the login hook before the rig's threads are
        // stopped.
        KySoundEnvironment::instance() = KySoundEnvironment();
        QVERIFY(rig.stop(WaitMs));
    }

    // Which instruments get a list: type, protocol major, owner and "flash me".
    void qualification_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("api");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("flashMe");
        QTest::addColumn<int>("rows"); // -1: no list
        // The accepted major depends on the type: 1 passes for the Pro and 2 does not, while 2
        // passes for the S. Each refused row differs from an accepted one in a single value, so a
        // failure points at that condition.
        QTest::newRow("Pro, major 1") << int(KyDevice::Type_KyZidurPro) << 1 << Me << false << 234;
        QTest::newRow("Pro, major 2") << int(KyDevice::Type_KyZidurPro) << 2 << Me << false << -1;
        QTest::newRow("S, major 2") << int(KyDevice::Type_KyZidurS) << 2 << Me << false << 1024;
        QTest::newRow("S, no owner") << int(KyDevice::Type_KyZidurS) << 2 << 0 << false << -1;
        QTest::newRow("S, flash me") << int(KyDevice::Type_KyZidurS) << 2 << Me << true << -1;
        QTest::newRow("unknown type") << int(KyDevice::Type_Unknown) << 2 << Me << false << -1;
    }
    void qualification()
    {
        QFETCH(int, type);
        QFETCH(int, api);
        QFETCH(int, owner);
        QFETCH(bool, flashMe);
        QFETCH(int, rows);
        SoundManager manager;
        const auto t = KyDevice::Type(type);
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList",
                                  Q_ARG(KyDevicePtr, device(t, api, owner, flashMe)));
        KySoundModel *model = manager.getDeviceSoundModel(Serial);
        QCOMPARE(model ? model->rowCount() : -1, rows);
        // Five lists exist without an instrument; a qualifying one adds the sixth, and a refused
        // one must not leave an empty entry behind.
        QCOMPARE(manager.getDefaultListModel()->rowCount(), rows == -1 ? 5 : 6);
        if (rows == -1)
            return;
        // The tester stays attached while the later reports change or remove the list, and turns
        // an inconsistent model signal into a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A second report keeps one list and the same model.
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList", Q_ARG(KyDevicePtr, device(t, api, owner)));
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 6);
        QCOMPARE(manager.getDeviceSoundModel(Serial), model);
        // In "flash me" the list stays; dissociated it goes.
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList",
                                  Q_ARG(KyDevicePtr, device(t, api, owner, true)));
        QVERIFY(manager.getDeviceSoundModel(Serial));
        // Created just before the dissociation, so the single count below belongs to the removal
        // of the list and not to the earlier reports.
        QSignalSpy updates(&manager, &SoundManager::nbSoundUpdatesChanged);
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList", Q_ARG(KyDevicePtr, device(t, api, 0)));
        QVERIFY(!manager.getDeviceSoundModel(Serial));
        QVERIFY(!manager.getDeviceSoundProxyModel(Serial));
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 5);
        QCOMPARE(updates.count(), 1);
    }

    // The newer library version of a slot's sound is offered; only the same owner's counts.
    void updateOffer_data()
    {
        QTest::addColumn<QList<int>>("answers"); // button per question, +10 with apply-to-all ticked
        QTest::addColumn<QList<int>>("written");
        // One ticked answer settles all three questions: 10 is button 0 with the box ticked, 11 is
        // button 1 with it ticked. Without the tick, each of the three sounds needs its own
        // answer.
        QTest::newRow("yes to all") << QList<int>{10} << QList<int>{0, 1, 2};
        QTest::newRow("no to all") << QList<int>{11} << QList<int>{};
        QTest::newRow("yes, no, no") << QList<int>{0, 1, 1} << QList<int>{0};
        QTest::newRow("no, yes, no") << QList<int>{1, 0, 1} << QList<int>{1};
    }
    void updateOffer()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, written);
        // Version 5 of ids 300 to 302 goes into the library, against version 2 on the instrument.
        // The library must reach the manager before the rows do, because the questions come up as
        // soon as the rows arrive.
        for (int id : {300, 301, 302})
            QVERIFY(store(makeSound(fixtures, QStringLiteral("Lib %1").arg(id), id, Me, 5)) > 0);
        SoundManager manager;
        sendLibrary();
        ScriptedUi ui;
        // Undoes the packing of the data rows: 11 gives button 1 with the box ticked, 1 gives
        // button 1 without it. Answers are queued beforehand because the questions open inside
        // plugRows.
        for (int a : answers)
            ui.modalAnswers << ScriptedUi::click(a % 10, {}, a >= 10);
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        plugRows(manager, KyDevice::Type_KyZidurS,
                 {slotRow(Serial, 0, "Old 300", 300, Me, 2), slotRow(Serial, 1, "Old 301", 301, Me, 2),
                  slotRow(Serial, 2, "Old 302", 302, Me, 2),
                  // Same id, another owner: not this sound.
                  slotRow(Serial, 3, "Theirs", 300, 77, 1)});
        QVERIFY(ui.modals.first().applyToAllBox);
        QCOMPARE(ui.modals.first().footer.value("status").toString(),
                 QStringLiteral("Version on di-radud: 2.\nAvailable version: 5."));
        // When everything is refused no signal is sent at all, rather than one with an empty list.
        // Otherwise the first signal carries the accepted slots together, so "yes, no, no" gives
        // just slot 0.
        QCOMPARE(saved.isEmpty(), written.isEmpty());
        if (!written.isEmpty())
            QCOMPARE(slotsOf(saved.first().at(1).value<Pairs>()), written);
        // Slot 3 holds version 1 of id 300, older than the library's 5, yet it is not updatable
        // because its owner is 77. Slot 0 stays updatable even after a yes, as its row still shows
        // version 2 here.
        QVERIFY(!manager.getDeviceSoundModel(Serial)->objectAt(3)->isUpdatable());
        QCOMPARE(manager.getDeviceSoundModel(Serial)->objectAt(0)->isUpdatable(), true);
        // The library is shared by the whole class, so the condition that matches each row empties
        // it before the next data row stores the same ids again.
        local->deleteSoundsWhere(KySqlSelection(QStringLiteral("1 = 1"), {}));
    }

    // The instrument goes while its question is open: the flow ends without sending.
    void unplugDuringQuestion()
    {
        QVERIFY(store(makeSound(fixtures, "Lib 310", 310, Me, 5)) > 0);
        SoundManager manager;
        sendLibrary();
        ScriptedUi ui;
        // Runs while the question is open: the list is removed first, then button 0, the yes, is
        // pressed. Consent is thus given, and it is the missing list alone that must stop the
        // transfer.
        ui.onModal = [&](ModalWindow *modal) {
            QMetaObject::invokeMethod(&manager, "removeDeviceSoundList", Q_ARG(QString, Serial));
            modal->setClickedButton(0);
        };
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        plugRows(manager, KyDevice::Type_KyZidurS, {slotRow(Serial, 0, "Old 310", 310, Me, 1)});
        QCOMPARE(ui.modals.size(), 1);
        QVERIFY(saved.isEmpty());
        QVERIFY(!manager.getDeviceSoundModel(Serial));
        local->deleteSoundsWhere(KySqlSelection(QStringLiteral("1 = 1"), {}));
    }

    // Sounds dropped on a key: where each goes.
    void placement_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QList<int>>("occupied");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        const int def = KyProfile::Default, dev = KyProfile::Dev;
        // Slot 10 is free, 11 is taken and skipped, so the three sounds land on 10, 12 and 13.
        QTest::newRow("next empty slots") << def << QList<int>{11} << 10 << 3 << QList<int>{10, 12, 13};
        // After 145 and 146 the search has reached the last visible slot and goes back to 0. That
        // one is taken, so the third sound gets 1.
        QTest::newRow("wraps to the start") << def << QList<int>{0, 2} << 145 << 3 << QList<int>{145, 146, 1};
        QTest::newRow("never the hidden slots") << def << QList<int>{} << 146 << 2 << QList<int>{146, 0};
        QTest::newRow("hidden slots for dev") << dev << QList<int>{} << 146 << 2 << QList<int>{146, 147};
        QTest::newRow("no free slot left") << def << QList<int>{} << 0 << 200 << QList<int>{};
    }
    void placement()
    {
        QFETCH(int, role);
        QFETCH(QList<int>, occupied);
        QFETCH(int, location);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        // An empty expectation stands for each visible slot in order. With 200 sounds dropped on
        // slot 0, the first 147 fill slots 0 to 146 and the other 53 get no place.
        if (expected.isEmpty())
            for (int i = 0; i < 147; ++i)
                expected << i;
        // Set before the manager is built, so the role applies to the whole placement. It decides
        // whether slots from 147 on may be used: two sounds at 146 go to 146 and 0 by default, but
        // to 146 and 147 for dev.
        KySoundEnvironment::instance().profileRole = [role] { return role; };
        SoundManager manager;
        QList<KyModelDisplayData> filled;
        for (int slot : occupied)
            filled << slotRow(Serial, slot, QStringLiteral("Taken %1").arg(slot), 900 + slot, Me, 1);
        plugRows(manager, KyDevice::Type_KyZidurS, filled);
        QVector<KySoundConstPtr> sounds;
        // The same sound is repeated on purpose: each occurrence gets a slot of its own, so only
        // the number of entries matters. Its id, 400, differs from those of the occupied slots,
        // which start at 900.
        const KySoundPtr sound = makeSound(fixtures, "Dropped", 400, Me);
        for (int i = 0; i < count; ++i)
            sounds << sound;
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        manager.addSoundsToDevice(sounds, Serial, location);
        // The start slot is free in each data row, so no overwrite question appears and no
        // scripted answer is needed. The whole batch leaves in one signal.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(slotsOf(saved.first().at(1).value<Pairs>()), expected);
        // Clears the role hook, which would otherwise decide the visible slots for the tests that
        // follow.
        KySoundEnvironment::instance().profileRole = nullptr;
    }

    // Overwriting a key: only Yes goes on; a dismissed box is no consent.
    void dropOnOccupiedKey_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("yes") << 0 << true;
        QTest::newRow("no") << 1 << false;
        QTest::newRow("dismissed") << 2 << false;
    }
    void dropOnOccupiedKey()
    {
        QFETCH(int, answer);
        QFETCH(bool, sent);
        SoundManager manager;
        // The stored name contains markup so that the question can be checked for escaping: the
        // user must read the tags as text and not see a bold name.
        plugRows(manager, KyDevice::Type_KyZidurS, {slotRow(Serial, 5, "<b>Old</b>", 1, Me, 1)});
        ScriptedUi ui;
        ui.boxAnswers << (answer == 0   ? ScriptedUi::yes()
                          : answer == 1 ? ScriptedUi::no()
                                        : ScriptedUi::dismiss());
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        manager.addSoundsToDevice({makeSound(fixtures, "New", 2, Me)}, Serial, 5);
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.boxes.first().text.contains("&lt;b&gt;Old&lt;/b&gt;"));
        QCOMPARE(!saved.isEmpty(), sent);
    }

    // The slot dialog: a slot chosen twice counts as taken, Yes replaces the first choice.
    void slotChosenTwice()
    {
        SoundManager manager;
        plugRows(manager, KyDevice::Type_KyZidurS, {});
        ScriptedUi ui;
        // The first sound takes slot 7, the second picks 7 as well, and the third is declined with
        // button 1. The Yes queued for the box hands slot 7 to the second sound and leaves the
        // first without a slot, so one pair remains.
        ui.modalAnswers << ScriptedUi::click(0, {{"location", 7}}) << ScriptedUi::click(0, {{"location", 7}})
                        << ScriptedUi::click(1);
        ui.boxAnswers << ScriptedUi::yes();
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        const KySoundPtr first = makeSound(fixtures, "First", 10, Me);
        first->setDefaultSlotS(3);
        const KySoundPtr second = makeSound(fixtures, "Second", 11, Me);
        manager.addSoundsToDevice({first, second, makeSound(fixtures, "Third", 12, Me)}, Serial, -1);
        QCOMPARE(ui.modals.size(), 3);
        // The slot set on the sound was 3 and the dialog receives 2: the sound's value counts from
        // 1, the dialog's index from 0.
        QCOMPARE(ui.modals.at(0).body.value("defaultSlot").toInt(), 2);
        // The second dialog shows slot 7 as given to the first sound.
        const auto items = ui.modals.at(1).body.value("itemList").toList();
        // The dialog lists each slot of the S, 1024 in total, not just the visible ones.
        QCOMPARE(items.size(), 1024);
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.boxes.first().text.contains("First"));
        const Pairs pairs = saved.first().at(1).value<Pairs>();
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().first->getName(), QStringLiteral("Second"));
        QCOMPARE(pairs.first().second, 7);
    }

    // A ze-vorod the instrument cannot take (a new one, which has no samples yet) is offered no
    // slot, whichever way it is sent: the user is told which and why first, and the others go.
    void unsendableLeftOut_data()
    {
        QTest::addColumn<int>("location");
        QTest::newRow("slot dialog") << -1;
        QTest::newRow("dropped on a key") << 5;
    }
    void unsendableLeftOut()
    {
        QFETCH(int, location);
        SoundManager manager;
        plugRows(manager, KyDevice::Type_KyZidurS, {});
        ScriptedUi ui;
        // The first answer closes the notice about the sound that cannot go. Only a location of -1
        // opens the slot dialog afterwards, so only that case needs a second answer.
        ui.modalAnswers << ScriptedUi::click(0);
        if (location == -1)
            ui.modalAnswers << ScriptedUi::click(0, {{"location", 7}});
        const KySoundPtr empty = SoundManager::buildNewSound("Empty <Pad>", "Empty Pad", QString(), 2, 2, Me);
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        manager.addSoundsToDevice({empty, makeSound(fixtures, "Night Bass", 11, Me)}, Serial, location);

        QCOMPARE(ui.modals.size(), location == -1 ? 2 : 1);
        QCOMPARE(ui.modals.first().type, ModalWindow::Modal_Simple);
        const QString told = ui.modals.first().body.value("text").toString();
        QVERIFY2(told.contains("Empty &lt;Pad&gt;") && told.contains("no samples"), qPrintable(told));
        if (location == -1) {
            QCOMPARE(ui.modals.at(1).type, ModalWindow::Modal_SelectKeyboardSlot);
            QCOMPARE(ui.modals.at(1).body.value("displayString").toString(), QStringLiteral("Night Bass"));
        }
        // Slots 5 and 7 are both empty, so an overwrite question here would mean that the
        // unsendable sound had been given a place first.
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(saved.size(), 1);
        const Pairs pairs = saved.first().at(1).value<Pairs>();
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().first->getName(), QStringLiteral("Night Bass"));
        QCOMPARE(pairs.first().second, location == -1 ? 7 : location);

        // Alone, it is told about and nothing is sent.
        const int asked = ui.modals.size();
        ui.modalAnswers << ScriptedUi::click(0);
        manager.addSoundsToDevice({empty}, Serial, location);
        QCOMPARE(ui.modals.size(), asked + 1);
        QCOMPARE(ui.modals.last().type, ModalWindow::Modal_Simple);
        QCOMPARE(saved.size(), 1);
    }

    // A ky-music that needs a library ze-vorod without samples: the user who says Yes to adding
    // it is told it cannot go, and is asked for no slot.
    void unsendableNeededByMusic()
    {
        const KySoundPtr empty = SoundManager::buildNewSound("Empty Pad", "Empty Pad", QString(), 2, 2, Me);
        QVERIFY(store(empty) > 0);
        SoundManager manager;
        sendLibrary();
        // The needed sound is looked up in the manager's library, so the test waits until it is
        // there before asking for it.
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 1);
        plugRows(manager, KyDevice::Type_KyZidurS, {});
        ScriptedUi ui;
        // The first click is the Yes to adding the missing sound, the second closes the notice
        // that it cannot be sent. A slot dialog would make a third window, which the size check
        // below rules out.
        ui.modalAnswers << ScriptedUi::click(0) << ScriptedUi::click(0);
        QSignalSpy saved(&manager, &SoundManager::soundsReadyForSavingOnKyZidur);
        // The identifier takes its id and version from the stored sound, so that it matches the
        // library entry. The call returns true even though nothing is sent.
        QVERIFY(manager.addMissingSoundsInKyZidur(
            {InstrumentIdentifier(empty->getID(), Me, "Empty Pad", empty->getInstrVersion())}, Serial));
        QCOMPARE(ui.modals.size(), 2);
        QVERIFY(ui.modals.at(1).body.value("text").toString().contains("Empty Pad"));
        QVERIFY(saved.isEmpty());
        local->deleteSoundsWhere(KySqlSelection(QStringLiteral("1 = 1"), {}));
    }

    void joinNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("joined");
        QTest::newRow("one") << QStringList{"a"} << "a";
        QTest::newRow("two") << QStringList{"a", "b"} << "a and b";
        // Commas separate the names except before the last, which takes "and" alone. The removal
        // warning below relies on this form for its three musics.
        QTest::newRow("three") << QStringList{"a", "b", "c"} << "a, b and c";
    }
    void joinNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, joined);
        QCOMPARE(SoundManager::joinNames(names), joined);
    }

    // Removing slots 1 (used by three musics), 2 (used by one), 3 (used by none) and an empty
    // slot: the question, then a warning per used sound; only Yes removes.
    void removeFromInstrument_data()
    {
        QTest::addColumn<int>("question");        // 0 no, 1 yes, 2 dismissed
        QTest::addColumn<QList<int>>("warnings"); // button per warning, +10 with apply-to-all ticked
        QTest::addColumn<int>("warningsShown");
        QTest::addColumn<QList<int>>("removed");
        QTest::newRow("question refused") << 0 << QList<int>{} << 0 << QList<int>{};
        QTest::newRow("question dismissed") << 2 << QList<int>{} << 0 << QList<int>{};
        // Slot 1 is confirmed and slot 2 refused; slot 3 is used by no music and goes without a
        // warning, which leaves 1 and 3.
        QTest::newRow("yes, then no") << 1 << QList<int>{0, 1} << 2 << QList<int>{1, 3};
        // Closing the warning counts as a refusal for that sound only: slot 1 stays, and the next
        // warning still comes up and releases slot 2.
        QTest::newRow("warning closed") << 1 << QList<int>{-1, 0} << 2 << QList<int>{2, 3};
        QTest::newRow("yes to all") << 1 << QList<int>{10} << 1 << QList<int>{1, 2, 3};
        // The ticked refusal covers both used sounds after one warning, but not slot 3, which
        // needed no warning and is still removed.
        QTest::newRow("no to all") << 1 << QList<int>{11} << 1 << QList<int>{3};
    }
    void removeFromInstrument()
    {
        QFETCH(int, question);
        QFETCH(QList<int>, warnings);
        QFETCH(int, warningsShown);
        QFETCH(QList<int>, removed);
        SoundManager manager;
        plugRows(manager, KyDevice::Type_KyZidurS,
                 {slotRow(Serial, 1, "Bell <b>", 21, Me), slotRow(Serial, 2, "Bass", 22, Me),
                  slotRow(Serial, 3, "Drum", 23, Me)});
        const InstrumentIdentifier bell(21, Me, "Bell <b>", 1);
        const InstrumentIdentifier bass(22, Me, "Bass", 1);
        // Stands in for the reader of the instrument's musics and answers only for this serial. Id
        // 21 appears in three musics and id 22 in one; 23 appears in none.
        manager.setDeviceMusicsReader([&](const QString &serial) {
            QVector<SoundManager::DeviceMusicUse> musics;
            if (serial == Serial)
                musics = {{"Song <1>", {bell, bass}}, {"Game", {bell}}, {"Tune", {bell}}};
            return musics;
        });
        KyListObject *list = manager.getDefaultListModel()->getListFromSerialNumber(Serial);
        QVERIFY(list);
        KySoundProxyModel *proxy = manager.getDeviceSoundProxyModel(Serial);
        KySoundModel *model = manager.getDeviceSoundModel(Serial);
        QList<int> rows;
        // removeSoundsFromList takes rows as the proxy shows them, which need not equal slot
        // numbers, so each slot is mapped first.
        for (int slot : {1, 2, 3, 4})
            rows << proxy->mapFromSource(model->index(slot, 0)).row();

        ScriptedUi ui;
        ui.boxAnswers << (question == 1   ? ScriptedUi::yes()
                          : question == 0 ? ScriptedUi::no()
                                          : ScriptedUi::dismiss());
        for (int a : warnings)
            ui.modalAnswers << ScriptedUi::click(a % 10, {}, a >= 10);
        QSignalSpy asked(&manager, &SoundManager::removeSoundFromDeviceAsked);
        manager.removeSoundsFromList(rows, list);

        QCOMPARE(ui.boxes.size(), 1);
        // Four rows were selected, but the question counts three, because slot 4 is empty.
        QVERIFY2(ui.boxes.first().text.contains("(3)") && ui.boxes.first().text.contains("Bell &lt;b&gt;"),
                 qPrintable(ui.boxes.first().text));
        QCOMPARE(ui.modals.size(), warningsShown);
        if (warningsShown > 0) {
            const QString text = ui.modals.first().body.value("text").toString();
            // Names of musics and of the sound are both escaped, and the last check makes sure no
            // raw tag slips in elsewhere in the text.
            QVERIFY2(text.contains("Song &lt;1&gt;, Game and Tune") && text.contains("Bell &lt;b&gt;") &&
                         !text.contains("<b>"),
                     qPrintable(text));
            QVERIFY(ui.modals.first().applyToAllBox);
        }
        QList<int> slotsAsked;
        for (const QList<QVariant> &call : qAsConst(asked)) {
            QCOMPARE(call.at(0).toString(), Serial);
            slotsAsked << call.at(1).toInt();
        }
        // One signal is sent per slot, in the order of the selection, so this checks the order as
        // well as the choice.
        QCOMPARE(slotsAsked, removed);
    }

    // One sound: its warning has no apply-to-all box. A sound no music plays brings no warning.
    void removeOneUsedSound()
    {
        SoundManager manager;
        plugRows(manager, KyDevice::Type_KyZidurS, {slotRow(Serial, 1, "Bell", 21, Me)});
        manager.setDeviceMusicsReader([](const QString &) {
            return QVector<SoundManager::DeviceMusicUse>{{"Song", {InstrumentIdentifier(21, Me, "Bell", 1)}}};
        });
        KyListObject *list = manager.getDefaultListModel()->getListFromSerialNumber(Serial);
        KySoundProxyModel *proxy = manager.getDeviceSoundProxyModel(Serial);
        const int row = proxy->mapFromSource(manager.getDeviceSoundModel(Serial)->index(1, 0)).row();
        ScriptedUi ui;
        ui.boxAnswers << ScriptedUi::yes();
        ui.modalAnswers << ScriptedUi::click(0);
        QSignalSpy asked(&manager, &SoundManager::removeSoundFromDeviceAsked);
        manager.removeSoundsFromList({row}, list);
        QCOMPARE(ui.modals.size(), 1);
        QVERIFY(!ui.modals.first().applyToAllBox);
        QCOMPARE(asked.size(), 1);
    }

    // Two va-rezes leaving the instrument in one call, sharing a hidden sound: each hidden
    // slot is cleared once; visible slots are never touched.
    void hiddenSoundsOfTwoVaRezes()
    {
        SoundManager manager;
        // Slots count from 0, so the number of visible slots is also the index of the first hidden
        // one.
        const int hidden = ThreadKyZidur::numVisibleSounds(KyDevice::Type_KyZidurS);
        // The shared sound also sits in visible slot 0. Matching by identifier alone would clear
        // that one too, so only the copies at hidden and hidden + 1 may be asked for.
        plugRows(manager, KyDevice::Type_KyZidurS,
                 {slotRow(Serial, 0, "Shared", 30, Me), slotRow(Serial, hidden, "Shared", 30, Me),
                  slotRow(Serial, hidden + 1, "Own", 31, Me)});
        QSignalSpy asked(&manager, &SoundManager::removeSoundFromDeviceAsked);
        QSet<InstrumentIdentifier> first{InstrumentIdentifier(30, Me, "Shared", 1),
                                         InstrumentIdentifier(31, Me, "Own", 1)};
        const QSet<InstrumentIdentifier> second{InstrumentIdentifier(30, Me, "Shared", 1)};
        QVERIFY(manager.removeHiddenSoundsFromDevice(first.unite(second), Serial));
        QSet<int> cleared;
        for (const QList<QVariant> &call : qAsConst(asked))
            cleared << call.at(1).toInt();
        // Both checks are needed: the count would reveal a slot cleared twice, which the set
        // hides, and the set shows that the two calls concern the right slots.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(cleared, (QSet<int>{hidden, hidden + 1}));
    }

    // The library's own lists: custom and community lists remove from the list after a Yes;
    // "My ze-vorods" is not a list this removes from.
    void removeFromLibraryLists()
    {
        const int databaseId = store(makeSound(fixtures, "Listed", 600, Me));
        QVERIFY(databaseId > 0);
        SoundManager manager;
        sendLibrary();
        QTRY_VERIFY(manager.getLibraryModel()->rowCount() > 0);
        KySoundProxyModel *proxy = manager.getSoundModel();
        // Filtering by name makes row 0 of the proxy the stored sound, so the calls below can
        // simply pass row 0.
        proxy->setFilteringString("Listed");
        QTRY_COMPARE(proxy->rowCount(), 1);
        auto custom = KyListPtr::create(QStringLiteral("Mine <i>"), KyList::Custom);
        KyListObject customList(custom, nullptr);
        KyListObject sharedList(KyListPtr::create(QStringLiteral("Shared"), KyList::Shared), nullptr);
        KyListObject allList(KyListPtr::create(QStringLiteral("My ze-vorods"), KyList::All), nullptr);
        QSignalSpy fromList(&manager, &SoundManager::removeSoundsFromListAsked);
        QSignalSpy fromCommunity(&manager, &SoundManager::removeSoundsFromCommunityListAsked);
        ScriptedUi ui;
        // The answers serve the first three calls in turn: dismissed, yes for the custom list, yes
        // for the shared one. The fourth call, on "My ze-vorods", asks nothing, so the box count
        // ends at 3.
        ui.boxAnswers << ScriptedUi::dismiss() << ScriptedUi::yes() << ScriptedUi::yes();
        manager.removeSoundsFromList({0}, &customList);
        QVERIFY(fromList.isEmpty());
        manager.removeSoundsFromList({0}, &customList);
        QCOMPARE(fromList.size(), 1);
        // The signal carries the database id returned by store(), not the sound's own id of 600.
        QCOMPARE(fromList.first().at(0).value<QList<int>>(), QList<int>{databaseId});
        QCOMPARE(fromList.first().at(1).toString(), QStringLiteral("Mine <i>"));
        QVERIFY(ui.boxes.at(1).text.contains("Mine &lt;i&gt;"));
        manager.removeSoundsFromList({0}, &sharedList);
        QCOMPARE(fromCommunity.size(), 1);
        manager.removeSoundsFromList({0}, &allList);
        QCOMPARE(ui.boxes.size(), 3);
    }

    // The simulated S end to end: two files dropped on an occupied key, Yes, then the reread.
    void simulatedInstrument()
    {
        auto instrument = simInstrument(KySimInstrument::Model_S, Serial.toLatin1(), Me, "me");
        SoundManager manager;
        // The firmware check ends at once, as offline; the soundbank check follows from the manager.
        QVERIFY(rig.plugAndReadSounds(manager, instrument, Serial, Me, "me", WaitMs));
        KySoundModel *model = manager.getDeviceSoundModel(Serial);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        KyListObject *list = manager.getDefaultListModel()->getListFromSerialNumber(Serial);
        QVERIFY(list);
        // The list must have finished its first reading before a transfer starts.
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);

        QTemporaryDir dir;
        const KySoundPtr one = makeSound(fixtures, "Sim one", 500, Me);
        const KySoundPtr two = makeSound(fixtures, "Sim two", 501, Me);
        QVERIFY(writeFile(dir.filePath("1.kysound"), one->toBinary(false)));
        QVERIFY(writeFile(dir.filePath("2.kysound"), two->toBinary(false)));
        // Occupy slot 3 first.
        manager.addSoundsToListFromUrls({QUrl::fromLocalFile(dir.filePath("2.kysound"))}, list, 3);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(3)->displayString(), QStringLiteral("Sim two"), WaitMs);

        ScriptedUi ui;
        ui.boxAnswers << ScriptedUi::yes();
        // Slot 3 holds "Sim two", so the drop asks once; slot 4 is free and adds no question.
        // After the Yes, the first file replaces slot 3 and the second goes to slot 4.
        manager.addSoundsToListFromUrls(
            {QUrl::fromLocalFile(dir.filePath("1.kysound")), QUrl::fromLocalFile(dir.filePath("2.kysound"))},
            list, 3);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(3)->displayString(), QStringLiteral("Sim one"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(4)->displayString(), QStringLiteral("Sim two"), WaitMs);
        QCOMPARE(ui.boxes.size(), 1);

        // The getter reads a slot: header only, and the row receives the record too.
        QPointer<KySoundObject> row = model->objectAt(3);
        const KySoundPtr header = KySoundDataGetter::getKySound(row, false);
        QVERIFY(header && !header->getHasSamplesDownloaded());
        QTRY_VERIFY_WITH_TIMEOUT(row && row->hasData(), WaitMs);
        // With true the samples are read as well. The result must match the original file byte for
        // byte, which covers writing and rereading in one comparison.
        const KySoundPtr full = KySoundDataGetter::getKySoundFromDevice(3, Serial, true);
        QVERIFY(full);
        QCOMPARE(full->toBinary(false), one->toBinary(false));

        // Moving onto an occupied key asks; No leaves both.
        ui.boxAnswers << ScriptedUi::no();
        QSignalSpy moved(&manager, &SoundManager::moveSoundInDeviceAsked);
        manager.moveSoundInDevice(3, 4, Serial);
        QTRY_COMPARE(ui.boxes.size(), 2);
        // A signal that must not come cannot be waited for, so a late one gets 50 ms of event
        // processing to show up before the check.
        QTest::qWait(50);
        QVERIFY(moved.isEmpty());

        KySimBus::instance().unplug(instrument);
        // The unplugging reaches the manager through the worker's thread, so the disappearance of
        // the list has to be awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!manager.getDeviceSoundModel(Serial), WaitMs);
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 5);
        emit local->userIdChanged(0, QString());
    }
};

// Qt Test runs the private slots in the order declared, but cleanupTestCase last, wherever it
// stands in the class. The moc include below is needed because the Q_OBJECT class is defined in
// this source and not in a header.
QTEST_MAIN(TestSoundLibraryDevice)
#include "tst_soundlibrary_device.moc"
