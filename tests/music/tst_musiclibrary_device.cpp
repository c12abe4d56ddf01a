// The instrument side of the ky-music library: instrument lists and the simulated di-radud
// driven by the real device worker on its thread, with the real database worker.
#include "../database/LibraryTestSupport.h"
#include "../sound/ScriptedUi.h"
#include "../support/DeviceWorkerRig.h"
#include "KyListObject.h"
#include "KyMusicDataGetter.h"
#include "KyMusicModel.h"
#include "KyMusicProxyModel.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "ListModel.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// The same id is the instruments' owner and the logged-in user. An owner of 0 stands for a
// dissociated instrument.
constexpr int Me = 5;
constexpr int WaitMs = 30000;
const QString Serial = QStringLiteral("SNTEST000019");

// Builds a device record without any hardware. Serial is fixed, so repeated calls describe the
// same instrument in a new state, which is how qualification() renames, flashes and dissociates
// it.
KyDevicePtr device(KyDevice::Type type, int apiMajor, int owner, bool flashMe = false,
                   const QString &name = Serial)
{
    auto d = KyDevicePtr::create(type);
    d->setSerialNumber(Serial);
    d->setName(name);
    d->setApiVersion(Version(apiMajor, 0, 0));
    d->setOwnerId(owner);
    d->setIsInFlashMeState(flashMe);
    return d;
}

} // namespace

// The rig and its worker thread are shared by the test functions, while each function builds its
// own MusicManager. qualification() calls the manager's slots directly with device records;
// simulatedInstrument() goes through the simulated bus and the worker, so its results arrive
// asynchronously and are waited for.
class TestMusicLibraryDevice : public QObject
{
    Q_OBJECT

    DeviceWorkerRig rig;
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(rig.start());
        local = rig.local;
        worker = rig.worker;
    }

    void cleanupTestCase() { QVERIFY(rig.stop(WaitMs)); }

    // Which instruments get a list, and how many slot rows.
    void qualification_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("api");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("flashMe");
        QTest::addColumn<int>("rows"); // -1: no list
        // The API limit depends on the type: a Pro has a list at major 1, where an S has none.
        QTest::newRow("Pro, major 1") << int(KyDevice::Type_KyZidurPro) << 1 << Me << false << 58;
        QTest::newRow("S, major 2") << int(KyDevice::Type_KyZidurS) << 2 << Me << false << 69;
        QTest::newRow("L, major 2") << int(KyDevice::Type_KyZidurL) << 2 << Me << false << 165;
        QTest::newRow("S, major 1") << int(KyDevice::Type_KyZidurS) << 1 << Me << false << -1;
        QTest::newRow("S, no owner") << int(KyDevice::Type_KyZidurS) << 2 << 0 << false << -1;
        QTest::newRow("S, flash me") << int(KyDevice::Type_KyZidurS) << 2 << Me << true << -1;
        QTest::newRow("other type") << int(KyDevice::Type_Other) << 2 << Me << false << -1;
    }
    void qualification()
    {
        QFETCH(int, type);
        QFETCH(int, api);
        QFETCH(int, owner);
        QFETCH(bool, flashMe);
        QFETCH(int, rows);
        MusicManager manager;
        const auto t = KyDevice::Type(type);
        // Invoked by name. The manager lives in this thread, so the slot has finished before the
        // next line reads the model.
        QMetaObject::invokeMethod(&manager, "addDeviceMusicList",
                                  Q_ARG(KyDevicePtr, device(t, api, owner, flashMe)));
        auto *model = qobject_cast<KyMusicModel *>(manager.getKyZidurMusicModel(Serial));
        // A missing model is turned into -1, the value the table uses for "no list".
        QCOMPARE(model ? model->rowCount() : -1, rows);
        // Three default lists exist without an instrument; a qualifying one adds the fourth.
        QCOMPARE(manager.getDefaultListModel()->rowCount(), rows == -1 ? 3 : 4);
        if (rows == -1)
            return;
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // rowCount() counts slots, rows() the filled ones: an S with nothing read yet gives 69 and
        // 0.
        QCOMPARE(model->rows(), 0);
        // Renamed: the same model, the list takes the name.
        QMetaObject::invokeMethod(&manager, "addDeviceMusicList",
                                  Q_ARG(KyDevicePtr, device(t, api, owner, false, "Renamed")));
        // Compared by pointer: a replaced model would leave the tester above, or a view, on a dead
        // object.
        QCOMPARE(manager.getKyZidurMusicModel(Serial), model);
        QCOMPARE(manager.getDefaultListModel()->getListFromSerialNumber(Serial)->name(),
                 QStringLiteral("Renamed"));
        // In "flash me" the list stays; dissociated it goes.
        QMetaObject::invokeMethod(&manager, "addDeviceMusicList",
                                  Q_ARG(KyDevicePtr, device(t, api, owner, true)));
        QVERIFY(manager.getKyZidurMusicModel(Serial));
        QMetaObject::invokeMethod(&manager, "addDeviceMusicList", Q_ARG(KyDevicePtr, device(t, api, 0)));
        QVERIFY(!manager.getKyZidurMusicModel(Serial));
        QVERIFY(!manager.getKyZidurMusicProxyModel(Serial));
        QVERIFY(manager.getMusicsInDevice(Serial).isEmpty());
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 3);
    }

    // A simulated S with two musics and a va-reze: slots, getter, titles, reread, unplug.
    void simulatedInstrument()
    {
        const KyMusicPtr first = makeMusic("First song");
        const KyMusicPtr second = makeMusic("Second song");
        const KyMusicPtr game = makeGameMusic();
        QVERIFY(game);
        // The filled slots 0, 3 and 60 leave gaps, so a row that did not equal its slot number
        // would show up in the checks below.
        auto instrument = simInstrument(KySimInstrument::Model_S, Serial.toLatin1(), Me, "me");
        instrument->setMusic(0, first->toKyMusicBinary());
        instrument->setMusic(3, second->toKyMusicBinary());
        instrument->setMusic(60, game->toKyMusicBinary());
        MusicManager manager;
        KySimBus::instance().plug(instrument);
        emit local->userIdChanged(Me, "me");
        QTRY_VERIFY_WITH_TIMEOUT(manager.getKyZidurMusicModel(Serial), WaitMs);
        // The firmware check ends at once, as offline; the ze-vorod library's soundbank check
        // ends likewise, and then the instrument's content is read.
        QMetaObject::invokeMethod(worker, "handleUpdateDone", Qt::QueuedConnection, Q_ARG(QString, Serial));
        // The worker runs on its own thread, so both calls are queued. Calls queued from one
        // thread to one object run in the order they were posted, which keeps the update step
        // before the soundbank step.
        QMetaObject::invokeMethod(worker, "handleSoundbankUpdateDone", Qt::QueuedConnection,
                                  Q_ARG(QString, Serial));
        auto *model = qobject_cast<KyMusicModel *>(manager.getKyZidurMusicModel(Serial));
        QCOMPARE(model->rowCount(), 69);
        // Only slot 3 is waited for. The checks of slots 0, 1 and 60 below read at once and rely
        // on the content having arrived with it.
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(3)->displayString(), QStringLiteral("Second song"), WaitMs);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->objectAt(0)->displayString(), QStringLiteral("First song"));
        QVERIFY(model->objectAt(60)->isKyGame());
        QVERIFY(model->objectAt(1)->isEmpty());
        QCOMPARE(model->rows(), 3);
        KyListObject *list = manager.getDefaultListModel()->getListFromSerialNumber(Serial);
        QVERIFY(list);
        // The rename below is sent only once the list is no longer busy with the reading.
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        QCOMPARE(manager.getMusicFromIndexInDeviceForQML(3, Serial), model->objectAt(3));

        // Filtered on "Second": the rename reaches slot 3, the row's own slot.
        auto *proxy = qobject_cast<KyMusicProxyModel *>(manager.getKyZidurMusicProxyModel(Serial));
        proxy->setFilteringString("Second");
        // One row is left, so proxy row 0 now stands for slot 3, and the signal must carry 3, not
        // 0.
        QCOMPARE(proxy->rowCount(), 1);
        QSignalSpy asked(&manager, &MusicManager::editTitleOnKyZidurAsked);
        manager.editMusicTitle(0, list, "Renamed");
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(1).toInt(), 3);
        // The instrument keeps the name with the music: the reread shows it.
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(3)->displayString(), QStringLiteral("Renamed"), WaitMs);
        // The display string can be right before the music itself is loaded again, so the title is
        // compared only once the row has its data.
        QTRY_VERIFY_WITH_TIMEOUT(model->objectAt(3)->hasData(), WaitMs);
        QCOMPARE(model->objectAt(3)->title(), QStringLiteral("Renamed"));
        proxy->setFilteringString(QString());

        // The info window: the getter reads the slot; only a changed, non-empty title is written.
        manager.startEditMusic(model->objectAt(0));
        // This object is fetched once and reused: the later startEditMusic() on slot 60 fills the
        // same one.
        KyMusicObject *edition = manager.editionMusicObject();
        QCOMPARE(edition->title(), QStringLiteral("First song"));
        QCOMPARE(edition->indexInDevice(), 0);
        // The spy still holds the rename of slot 3; without clearing, the count of 0 below could
        // not hold.
        asked.clear();
        // An unchanged title and an empty one both report success yet send nothing to the
        // instrument.
        QVERIFY(manager.saveEditionMusic());
        edition->setTitle("");
        QVERIFY(manager.saveEditionMusic());
        QCOMPARE(asked.count(), 0);
        edition->setTitle("First renamed");
        QVERIFY(manager.saveEditionMusic());
        QCOMPARE(asked.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(0)->displayString(), QStringLiteral("First renamed"),
                                  WaitMs);

        // The va-reze is read-only.
        manager.startEditMusic(model->objectAt(60));
        QVERIFY(edition->isKyGame());
        QVERIFY(!manager.saveEditionMusic());

        // The user is still logged in here, so the list goes because of the unplugging. The logout
        // at the end then leaves the shared worker without a user.
        KySimBus::instance().unplug(instrument);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.getKyZidurMusicModel(Serial), WaitMs);
        QCOMPARE(manager.getDefaultListModel()->rowCount(), 3);
        emit local->userIdChanged(0, QString());
    }
};

QTEST_MAIN(TestMusicLibraryDevice)
#include "tst_musiclibrary_device.moc"
