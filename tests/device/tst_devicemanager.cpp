// The instrument list, its proxy, the instrument manager and the memory map, against worker
// doubles; message boxes are answered by script, the folder dialog by a scripted chooser.
#include "DeviceDoubles.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyArray.h"
#include "KyDeviceObject.h"
#include "KyDeviceProxyModel.h"
#include "KyZidur.h"
#include "MemoryMapping.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr int Me = 42;
constexpr int Other = 77;

// Makes a fresh record each time, so two calls with equal arguments give two objects, which
// matters where setData() is tested. The owner's name follows the id, for example user42 for 42
// and empty for 0, and a plugged record also counts as connected.
KyZidurPtr record(const QString &serial, bool plugged, int ownerId = 0, const QString &name = QString(),
                  KyDevice::Type type = KyDevice::Type_KyZidurS)
{
    auto device = KyZidurPtr::create(type);
    device->setSerialNumber(serial);
    device->setName(name);
    device->setOwnerId(ownerId);
    device->setOwner(ownerId > 0 ? QStringLiteral("user%1").arg(ownerId) : QString());
    device->setPlugged(plugged);
    device->setConnected(plugged);
    return device;
}

// The text a message box shows for the text it is given: rich text when it looks like it.
QString shownText(const QString &text)
{
    // A name in bold tags pasted unescaped into a rich text comes back without its tags, so
    // looking for the raw name in the result fails; an escaped one comes back as written.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QStringList serials(const DeviceListModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.objectAt(row)->serialNumber();
    return list;
}

} // namespace

// The tests drive a real list, row object, manager or map with the doubles as the outside world:
// records, profiles and unplugging arrive as signals emitted from device, web and database, and
// requests are read back from device.calls. Managers are built per test on the shared doubles; one
// that survived its test would go on reacting to the signals of the next.
class TestDeviceManager : public QObject
{
    Q_OBJECT

    FakeDeviceWorker device;
    FakeWebWorker web;
    FakeDatabaseWorker database;
    ModalViewStandIn modalView;

    DeviceWorkers workers() { return DeviceWorkers{&device, &web, &database}; }

private slots:
    void initTestCase()
    {
        // The names have to be set before QSettings is constructed, because they decide which
        // settings clear() wipes: with them in place it is the test's own. Test mode moves the
        // standard paths away from the user's in the same spirit.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("ky-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_devicemanager"));
        QSettings().clear();
    }

    void init() { device.calls.clear(); }

    // --- The list -----------------------------------------------------------------------

    void merge_data()
    {
        // The table covers each pairing of the three row states with the two kinds of record. A
        // record is new when it brings an instrument not listed before, or one listed as unplugged
        // that now is plugged.
        QTest::addColumn<int>("listed"); // 0 not listed, 1 listed plugged, 2 listed unplugged
        QTest::addColumn<bool>("recordPlugged");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("not listed, plugged record") << 0 << true << true << true;
        QTest::newRow("not listed, account record") << 0 << false << true << true;
        QTest::newRow("listed plugged, plugged record") << 1 << true << false << true;
        // The one case that keeps the old data: what the plugged instrument says about itself
        // outranks the copy from the account.
        QTest::newRow("listed plugged, account record") << 1 << false << false << false;
        QTest::newRow("listed unplugged, plugged record") << 2 << true << true << true;
        QTest::newRow("listed unplugged, account record") << 2 << false << false << true;
    }
    void merge()
    {
        QFETCH(int, listed);
        QFETCH(bool, recordPlugged);
        QFETCH(bool, isNew);
        QFETCH(bool, replaced);
        DeviceListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        bool flag = false;
        // One row is added before SN1 and one after, so a listed SN1 sits in the middle: OTHER2,
        // SN1, OTHER1. Replacing it by removing and inserting again would change that order.
        model.addDevice(record("OTHER1", true), &flag);
        KyDeviceObject *before = nullptr;
        if (listed > 0) {
            model.addDevice(record("SN1", listed == 1, Me, "old"), &flag);
            before = model.getDevice("SN1");
            // The map belongs to the row object and not to the record, so it must survive the
            // replacement of the record.
            before->setMemoryMapping({MemoryMappingChunk(0, 5, "a")});
        }
        model.addDevice(record("OTHER2", true), &flag);
        const QStringList order = serials(model);
        // Starts as the opposite of the expected value, so the comparison proves that addDevice()
        // writes the flag in both directions.
        flag = !isNew;
        const KyDeviceObject *row = model.addDevice(record("SN1", recordPlugged, Me, "new"), &flag);
        QCOMPARE(flag, isNew);
        QCOMPARE(model.getDevice("SN1"), row);
        QCOMPARE(row->name(), replaced ? QString("new") : QString("old"));
        if (before) {
            QCOMPARE(row, before); // the same object, at the same place
            QCOMPARE(serials(model), order);
            QCOMPARE(row->memoryMapping().size(), 1);
            QCOMPARE(row->plugged(), replaced ? recordPlugged : true);
        } else {
            QCOMPARE(serials(model).first(), QString("SN1")); // newest first
        }
        QCOMPARE(serials(model).count("SN1"), 1);
    }

    void unplug_data()
    {
        QTest::addColumn<int>("ownerId");
        QTest::addColumn<bool>("stays");
        QTest::newRow("own") << Me << true;
        QTest::newRow("foreign") << Other << false;
        QTest::newRow("unowned") << 0 << false;
    }
    // Unplugging keeps the user's own instrument in the list, as an account entry without its live
    // flags, and drops the row of any other. Ownership is decided by the id from the provider: 42
    // stays, 77 and 0 go.
    void unplug()
    {
        QFETCH(int, ownerId);
        QFETCH(bool, stays);
        DeviceListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCurrentUserIdProvider([] { return Me; });
        bool flag = false;
        model.addDevice(record("SN1", true, ownerId), &flag);
        model.setDeviceBusy("SN1", true);
        model.removeDevice("SN1");
        KyDeviceObject *row = model.getDevice("SN1");
        QCOMPARE(row != nullptr, stays);
        if (row) {
            QVERIFY(!row->plugged());
            QVERIFY(!row->connected());
            QVERIFY(!row->busy());
        }
        // An unknown serial number changes nothing and is only logged.
        model.setDeviceConnected("NOPE", true);
        model.removeDevice("NOPE");
        QCOMPARE(model.rowCount(), stays ? 1 : 0);
    }

    // A row goes when it is unplugged and belongs to another id. Plugged instruments stay whoever
    // owns them, because they are physically there.
    void removeDevicesNotOwnedBy()
    {
        DeviceListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        bool flag = false;
        model.addDevice(record("MINE_OUT", false, Me), &flag);
        model.addDevice(record("OTHER_OUT", false, Other), &flag);
        model.addDevice(record("OTHER_IN", true, Other), &flag);
        model.addDevice(record("NOBODY_IN", true, 0), &flag);
        model.removeDevicesNotOwnedBy(Me);
        QCOMPARE(serials(model), QStringList({"NOBODY_IN", "OTHER_IN", "MINE_OUT"}));
        // With 0, as after a logout, no account owns anything, so the last unplugged row goes too.
        model.removeDevicesNotOwnedBy(0);
        QCOMPARE(serials(model), QStringList({"NOBODY_IN", "OTHER_IN"}));
        QCOMPARE(model.nbPluggedDevices(), 2);
        model.setDeviceBusy("OTHER_IN", true);
        QCOMPARE(model.nbAvailableDevices(), 1);
    }

    void signalOrder()
    {
        KyDeviceObject object(record("SN1", true, Me, "one"), nullptr);
        QStringList order;
        const QMetaObject *meta = object.metaObject();
        // Watch every change signal through one recorder, in emission order.
        const QStringList names = {"typeChanged",
                                   "serialNumberChanged",
                                   "nameChanged",
                                   "ownerChanged",
                                   "ownerIdChanged",
                                   "dissocScheduledChanged",
                                   "versionChanged",
                                   "apiVersionChanged",
                                   "displayNameChanged",
                                   "pluggedChanged",
                                   "connectedChanged",
                                   "busyChanged",
                                   "isInFlashMeStateChanged",
                                   "soundbankVersionChanged",
                                   "hasDataChanged",
                                   "displayDataChanged"};
        for (const QString &name : names) {
            // The signals are found by name at run time, so one loop serves the whole list.
            // Stopping at the first match keeps a signal with a second overload from being
            // recorded twice.
            for (int i = 0; i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() == QMetaMethod::Signal && QString(method.name()) == name) {
                    QObject::connect(&object, method, this,
                                     metaObject()->method(metaObject()->indexOfSlot("recordSignal()")));
                    break;
                }
            }
        }
        // recordSignal() writes through this pointer into a local list, so it is set once the
        // connections stand and cleared again before the list goes out of scope.
        m_recorded = &order;

        auto renamed = record("SN1", true, Me, "two");
        // A new name changes two derived values as well, so displayDataChanged and
        // displayNameChanged come along with nameChanged. Values that do not differ stay silent:
        // owner, type and flags are equal in both records.
        object.setData(renamed);
        QCOMPARE(order,
                 QStringList({"displayDataChanged", "hasDataChanged", "nameChanged", "displayNameChanged"}));
        QCOMPARE(object.displayString(), QString("two"));

        order.clear();
        auto flashing = record("SN1", true, Me, "two");
        flashing->setIsInFlashMeState(true);
        object.setData(flashing);
        QCOMPARE(order, QStringList({"hasDataChanged", "isInFlashMeStateChanged"}));

        order.clear();
        object.setData(flashing); // the record it holds: nothing
        QVERIFY(order.isEmpty());
        m_recorded = nullptr;
    }

    void rowObjectWithoutRecord()
    {
        // Row objects must be readable without a record. The owner id is then -1 and not 0, since
        // 0 is what a record without an owner reports.
        KyDeviceObject empty(nullptr);
        QCOMPARE(empty.ownerId(), -1);
        QCOMPARE(empty.type(), KyDevice::Type_Unknown);
        QVERIFY(empty.memoryBlockSizeStr().isEmpty());
        QCOMPARE(empty.soundbankVersion(), Version());
        KyDeviceObject other(record("X", true, 0, QString(), KyDevice::Type_Other), nullptr);
        QVERIFY(other.memoryBlockSizeStr().isEmpty());
        QCOMPARE(other.numSounds(), -1);
        QCOMPARE(other.displayName(), QString("X")); // the serial number stands for an empty name

        QSignalSpy spy(&other, &KyDeviceObject::memoryMappingChanged);
        other.setMemoryMapping({MemoryMappingChunk(1, 2, "x")});
        // An equal map built anew must not signal again, so the comparison is by content and not
        // by address.
        other.setMemoryMapping({MemoryMappingChunk(1, 2, "x")});
        QCOMPARE(spy.count(), 1);
    }

    void proxy()
    {
        DeviceListModel model;
        KyDeviceProxyModel proxy;
        proxy.setSourceModel(&model);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        bool flag = false;
        model.addDevice(record("IN", true, Me), &flag);
        model.addDevice(record("OUT", false, Me), &flag);
        // Without the filter both rows show. The last step changes a row in place, without
        // inserting one, so the proxy learns of it only through the model's change notice.
        QCOMPARE(proxy.rowCount(), 2);
        proxy.setFilterUnpluggedDevices(true);
        QCOMPARE(proxy.rowCount(), 1);
        model.addDevice(record("OUT", true, Me), &flag); // plugged through a record replacement
        QCOMPARE(proxy.rowCount(), 2);
    }

    // --- The manager --------------------------------------------------------------------

    void firmwareCheckPerNewRow()
    {
        // No firmware check is set on this manager, so a new row shows directly as
        // handleUpdateDone in the device calls. The second record for SN1 replaces the data of a
        // row already plugged and must not cause another.
        DeviceManager manager(workers(), nullptr);
        emit device.kyZidurInfosReady(record("SN1", true));
        emit device.kyZidurInfosReady(record("SN1", true, 0, "renamed"));
        QCOMPARE(device.calls.count("handleUpdateDone(SN1)"), 1);

        // An account instrument that gets plugged counts as new.
        auto profile = KyProfilePtr::create();
        profile->setGUID(Me);
        auto list = QSharedPointer<KyArray<KyZidur>>::create(-1);
        // ACC is not listed yet and arrives as an unplugged account row. SN1 is plugged, so the
        // account's name for it is refused and the row keeps renamed, following the rule in
        // merge().
        list->append(record("ACC", false, Me, "acc"));
        list->append(record("SN1", false, Me, "account data"));
        profile->setKyZidurList(list);
        emit web.profileReceived(profile);
        QCOMPARE(device.calls.count(), 1); // account rows start no check
        KyDeviceListCheck(manager, "SN1", "renamed", true);
        KyDeviceListCheck(manager, "ACC", "acc", false);
        emit device.kyZidurInfosReady(record("ACC", true, Me, "acc"));
        QCOMPARE(device.calls.count("handleUpdateDone(ACC)"), 1);

        // The map reaches the row; a map for an unknown instrument is dropped.
        const QList<MemoryMappingChunk> map{MemoryMappingChunk(0, 3, "a")};
        emit device.importSoundsMemoryMappingFinished("ACC", map);
        emit device.importSoundsMemoryMappingFinished("NOPE", map);
        QCOMPARE(manager.getDeviceListModel()->getDevice("ACC")->memoryMapping(), map);

        emit device.criticalOperation("ACC", true);
        QVERIFY(manager.oneDeviceIsBusy());
    }

    // The firmware flow set by the application: a check that started tells the worker itself;
    // an automatic one that did not start still lets the life cycle go on; a manual one never
    // does. The audio re-flash goes to its own flow.
    void firmwareCheckHandler_data()
    {
        // updateDones counts what the manager itself sends from launchUpdate(), after the traces
        // of the first check have been cleared.
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("updateDones");
        QTest::newRow("automatic, started") << true << false << 0;
        QTest::newRow("automatic, none started") << false << false << 1;
        QTest::newRow("manual, started") << true << true << 0;
        QTest::newRow("manual, none started") << false << true << 0;
    }
    void firmwareCheckHandler()
    {
        QFETCH(bool, started);
        QFETCH(bool, manual);
        QFETCH(int, updateDones);
        DeviceManager manager(workers(), nullptr);
        QStringList checks;
        manager.setFirmwareCheck([&](KyDeviceObject *row, bool manualCheck) {
            checks << QStringLiteral("%1 %2").arg(row->serialNumber()).arg(int(manualCheck));
            return started;
        });
        QStringList flashes;
        manager.setAudioFirmwareFlash([&](KyDeviceObject *row) { flashes << row->serialNumber(); });
        emit device.kyZidurInfosReady(record("SN1", true));
        KyDeviceObject *row = manager.getDeviceListModel()->getDevice("SN1");
        QVERIFY(row);
        QCOMPARE(checks, QStringList{"SN1 0"}); // the first sight of a row
        checks.clear();
        device.calls.clear();
        manager.launchUpdate(row, manual);
        QCOMPARE(checks, QStringList{QStringLiteral("SN1 %1").arg(int(manual))});
        QCOMPARE(device.calls.count("handleUpdateDone(SN1)"), updateDones);
        manager.flashAudioFirmware(row);
        manager.flashAudioFirmware(nullptr);
        QCOMPARE(flashes, QStringList{"SN1"});
    }

    void localUserChangeDropsOldAccount()
    {
        DeviceManager manager(workers(), nullptr);
        auto profile = KyProfilePtr::create();
        profile->setGUID(Me);
        auto list = QSharedPointer<KyArray<KyZidur>>::create(-1);
        list->append(record("ACC", false, Me));
        profile->setKyZidurList(list);
        emit web.profileReceived(profile);
        emit device.kyZidurInfosReady(record("PLUGGED", true, Me));
        QCOMPARE(manager.getDeviceListModel()->rowCount(), 2);
        // ACC goes because it was listed for the account alone; PLUGGED carries the same owner id
        // but stays, as a plugged instrument is independent of who is logged in.
        emit database.userIdChanged(0, QString()); // logout
        QCOMPARE(serials(*manager.getDeviceListModel()), QStringList({"PLUGGED"}));
    }

    void confirmations_data()
    {
        // answers are used up in order, one per question, and questions says how many boxes must
        // have appeared. A no ends the sequence, so "erase S no" stops after one box and the
        // second question is not put.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("sent");
        const int pro = KyDevice::Type_KyZidurPro, s = KyDevice::Type_KyZidurS, l = KyDevice::Type_KyZidurL;
        QTest::newRow("erase Pro yes")
            << "eraseMemory" << pro << QStringList{"yes"} << 1 << "eraseMemory(SN)";
        QTest::newRow("erase Pro no") << "eraseMemory" << pro << QStringList{"no"} << 1 << "";
        QTest::newRow("erase S yes yes")
            << "eraseMemory" << s << QStringList{"yes", "yes"} << 2 << "eraseMemory(SN)";
        QTest::newRow("erase L yes yes")
            << "eraseMemory" << l << QStringList{"yes", "yes"} << 2 << "eraseMemory(SN)";
        QTest::newRow("erase S no") << "eraseMemory" << s << QStringList{"no"} << 1 << "";
        QTest::newRow("erase S yes no") << "eraseMemory" << s << QStringList{"yes", "no"} << 2 << "";
        QTest::newRow("general S yes") << "resetFactoryGeneralSettings" << s << QStringList{"yes"} << 1
                                       << "resetFactoryGeneralSettings(SN)";
        QTest::newRow("general L no") << "resetFactoryGeneralSettings" << l << QStringList{"no"} << 1 << "";
        // For the Pro this operation does nothing: no question appears and no call is sent, so the
        // scripted yes stays unused.
        QTest::newRow("general Pro nothing")
            << "resetFactoryGeneralSettings" << pro << QStringList{"yes"} << 0 << "";
        QTest::newRow("clean yes yes")
            << "cleanAudioMemory" << s << QStringList{"yes", "yes"} << 2 << "cleanAudioMemory(SN)";
        QTest::newRow("clean yes no") << "cleanAudioMemory" << s << QStringList{"yes", "no"} << 2 << "";
    }
    void confirmations()
    {
        QFETCH(QString, operation);
        QFETCH(int, type);
        QFETCH(QStringList, answers);
        QFETCH(int, questions);
        QFETCH(QString, sent);
        DeviceManager manager(workers(), nullptr);
        manager.getDeviceListModel()->setCurrentUserIdProvider([] { return Me; });
        // The instrument belongs to the current user, so ownership does not stand in the way and
        // the questions alone decide. Listing it already sent a call, hence the clear that
        // follows.
        emit device.kyZidurInfosReady(record("SN", true, Me, "mine", KyDevice::Type(type)));
        device.calls.clear();
        MessageBoxScript boxes;
        boxes.answers = answers;
        QMetaObject::invokeMethod(&manager, operation.toLatin1().constData(), Qt::DirectConnection,
                                  Q_ARG(KyDeviceObject *, manager.getDeviceListModel()->getDevice("SN")));
        QCoreApplication::processEvents();
        QCOMPARE(boxes.titles.size(), questions);
        QCOMPARE(device.calls, sent.isEmpty() ? QStringList() : QStringList{sent});
    }

    // Instrument names come from the instrument: each question shows the name as written, whatever
    // markup it holds (the message box guesses rich text from the text it is given).
    void namesInQuestions_data()
    {
        // Four names times four operations give 16 rows. The last name is no markup at all and
        // guards against the opposite mistake, showing escape sequences to the user in a plain
        // text.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        const int pro = KyDevice::Type_KyZidurPro, s = KyDevice::Type_KyZidurS;
        const QStringList names{"<b>X</b>", "<img src=\"http://127.0.0.1:9/x\">", "a & b <i>", "1 < 2"};
        for (const QString &name : names) {
            QTest::newRow(qPrintable("reset Pro " + name)) << "eraseMemory" << pro << name;
            QTest::newRow(qPrintable("erase S " + name)) << "eraseMemory" << s << name;
            QTest::newRow(qPrintable("general " + name)) << "resetFactoryGeneralSettings" << s << name;
            QTest::newRow(qPrintable("clean " + name)) << "cleanAudioMemory" << s << name;
        }
    }
    void namesInQuestions()
    {
        QFETCH(QString, operation);
        QFETCH(int, type);
        QFETCH(QString, name);
        DeviceManager manager(workers(), nullptr);
        manager.getDeviceListModel()->setCurrentUserIdProvider([] { return Me; });
        emit device.kyZidurInfosReady(record("SN", true, Me, name, KyDevice::Type(type)));
        MessageBoxScript boxes;
        boxes.answers = QStringList{"no"};
        QMetaObject::invokeMethod(&manager, operation.toLatin1().constData(), Qt::DirectConnection,
                                  Q_ARG(KyDeviceObject *, manager.getDeviceListModel()->getDevice("SN")));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(shownText(boxes.texts.first()).contains(name), qPrintable(boxes.texts.first()));
    }

    void rowDeletedWhileAsking()
    {
        DeviceManager manager(workers(), nullptr);
        manager.getDeviceListModel()->setCurrentUserIdProvider([] { return Me; });
        // The instrument has no owner, so unplugging deletes its row as in unplug(); the user's
        // own would stay and the test would prove nothing. The Pro needs just one answer.
        emit device.kyZidurInfosReady(record("SN", true, 0, "", KyDevice::Type_KyZidurPro));
        device.calls.clear();
        MessageBoxScript boxes;
        boxes.answers = QStringList{"yes"};
        // Unplugs while the box is open, so the object passed to eraseMemory() is no longer in the
        // list when yes comes back. Nothing may be sent then, and the old pointer must not be
        // used.
        boxes.beforeAnswer = [this] { emit device.deviceUnplugged("SN"); };
        manager.eraseMemory(manager.getDeviceListModel()->getDevice("SN"));
        QCOMPARE(boxes.titles.size(), 1);
        QVERIFY(manager.getDeviceListModel()->getDevice("SN") == nullptr);
        QVERIFY(device.calls.isEmpty());
    }

    void diagnosticFolderRemembered()
    {
        QSettings().remove("device/lastDiagnosticDir");
        QTemporaryDir dir;
        DeviceManager manager(workers(), nullptr);
        emit device.kyZidurInfosReady(record("SN", true, Me));
        device.calls.clear();
        QStringList starts;
        QString answer;
        QStringList captions;
        // Returns whatever answer holds at the time of the call, because it is captured by
        // reference; an empty string plays the cancelled dialog. Each call records the folder the
        // dialog would have started in.
        manager.setDirectoryChooser([&](const QString &caption, const QString &start) -> QString {
            captions << caption;
            starts << start;
            return answer;
        });
        KyDeviceObject *row = manager.getDeviceListModel()->getDevice("SN");
        manager.launchDiagnostic(row); // cancelled
        // The four starts follow from the calls: a cancel stores nothing, so the second launch
        // still starts at the fallback; its choice is the start of the third; the fourth falls
        // back again because the folder has been deleted by then.
        answer = dir.path();
        manager.launchDiagnostic(row);
        manager.launchDiagnostic(row);
        // The folder chosen last, while it exists; else the downloads folder, or the home
        // folder of an account that has none.
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString fallback = QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
        QVERIFY(dir.remove());
        answer.clear();
        manager.launchDiagnostic(row);
        QCOMPARE(captions.first(), QString("Save diagnostic files"));
        QCOMPARE(starts, (QStringList{fallback, fallback, dir.path(), fallback}));
        QCOMPARE(device.calls.count(QStringLiteral("launchDiagnostic(SN,%1)").arg(dir.path())), 2);
    }

    void ownershipRules_data()
    {
        QTest::addColumn<int>("ownerId");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("renames");
        QTest::addColumn<bool>("dissociates");
        // Like the erase and the soundbank resets: the user's own instrument, or a Dev account.
        QTest::addColumn<bool>("resetsSettings");
        // Renaming is for the owner alone: even a Dev account may not do it on a foreign
        // instrument. Dissociating needs an owner to dissociate from, so it stays closed for an
        // unowned one, while the settings reset is open to a Dev account there too.
        QTest::newRow("own") << Me << int(KyProfile::Default) << true << true << true;
        QTest::newRow("foreign") << Other << int(KyProfile::Default) << false << false << false;
        QTest::newRow("foreign, Dev account") << Other << int(KyProfile::Dev) << false << true << true;
        QTest::newRow("unowned") << 0 << int(KyProfile::Default) << false << false << false;
        QTest::newRow("unowned, Dev account") << 0 << int(KyProfile::Dev) << false << false << true;
    }
    void ownershipRules()
    {
        QFETCH(int, ownerId);
        QFETCH(int, role);
        QFETCH(bool, renames);
        QFETCH(bool, dissociates);
        QFETCH(bool, resetsSettings);
        DeviceManager manager(workers(), nullptr);
        manager.getDeviceListModel()->setCurrentUserIdProvider([] { return Me; });
        auto profile = KyProfilePtr::create();
        profile->setGUID(Me);
        profile->setRole(KyProfile::Role(role));
        emit web.profileReceived(profile);
        emit device.kyZidurInfosReady(record("SN", true, ownerId, "name"));
        device.calls.clear();
        manager.renameDevice("SN", "new");
        QCOMPARE(device.calls.contains("renameDevice(SN,new)"), renames);
        manager.askUnregisterDevice("SN", true);
        // The password modal opening at all is the sign of permission. It is cancelled at once and
        // waited for, so that it does not overlap the message boxes that follow.
        QCOMPARE(currentModal() != nullptr, dissociates);
        if (currentModal())
            click(1); // cancel
        QTRY_VERIFY(currentModal() == nullptr);
        MessageBoxScript boxes;
        boxes.answers = QStringList{"yes"};
        manager.resetFactoryGeneralSettings(manager.getDeviceListModel()->getDevice("SN"));
        QCOMPARE(boxes.titles.size(), resetsSettings ? 1 : 0);
        QCOMPARE(device.calls.contains("resetFactoryGeneralSettings(SN)"), resetsSettings);
    }

    void associationSetsKeyboard_data()
    {
        // S sets 1 on the shell, Pro and L set 0. The cancelled row expects -1, so neither value
        // may have been set.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("keyboard");
        QTest::newRow("S") << int(KyDevice::Type_KyZidurS) << true << 1;
        QTest::newRow("Pro") << int(KyDevice::Type_KyZidurPro) << true << 0;
        QTest::newRow("L") << int(KyDevice::Type_KyZidurL) << true << 0;
        QTest::newRow("S cancelled") << int(KyDevice::Type_KyZidurS) << false << -1;
    }
    void associationSetsKeyboard()
    {
        QFETCH(int, type);
        QFETCH(bool, complete);
        QFETCH(int, keyboard);
        FakeShell shell;
        auto *manager = new DeviceManager(workers(), &shell);
        emit device.unregisteredKyZidurDetected("SN", KyDevice::Type(type));
        QVERIFY(currentModal());
        if (complete) {
            click(0);
            click(0, "Name");
            click(0);
            QCOMPARE(device.calls.last(), QString("registerKyZidur(SN,Name)"));
            emit device.registerFinished(true, "Done!");
            click(0);
            click(1);
        } else {
            click(1);
        }
        QCOMPARE(shell.keyboard, keyboard);
        // The worker is told of the end in both branches, with the last argument saying whether
        // the association went through.
        QCOMPARE(device.calls.last(),
                 QStringLiteral("handleRegisterDone(SN,false,%1)").arg(complete ? "true" : "false"));
        // The dialogue's handler must not stay behind as a child of the manager, or one more would
        // pile up with each detected instrument.
        QVERIFY(manager->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size() ==
                1); // the list
        QTRY_VERIFY(currentModal() == nullptr);
    }

    // --- The memory map -----------------------------------------------------------------

    void totals()
    {
        KyDeviceObject object(record("SN", true, Me, "", KyDevice::Type_KyZidurPro), nullptr);
        // 0xFFFF marks free space. Used is 100 + 30 = 130, free 50 + 70 = 120, and the largest
        // free piece is 70, since the two are not adjacent and cannot be added.
        object.setMemoryMapping({MemoryMappingChunk(0, 100, "a"), MemoryMappingChunk(0xFFFF, 50, QString()),
                                 MemoryMappingChunk(3, 30, "b"), MemoryMappingChunk(0xFFFF, 70, QString())});
        MemoryMapping map;
        map.setDevice(&object);
        QCOMPARE(map.totalSize(), 250);
        QCOMPARE(map.totalUsedSpace(), 130);
        QCOMPARE(map.totalFreeSpace(), 120);
        QCOMPARE(map.largestFreeSpace(), 70);
        QCOMPARE(map.implicitHeight(), 25.0); // under 128 MiB: one row rather than none

        // The item follows the object without another setDevice(). 8192 blocks give 200 pixels,
        // that is 8 rows of 25, so 1024 blocks fill one row; the 250 blocks above are less than a
        // row and still get one.
        object.setMemoryMapping({MemoryMappingChunk(0, 8192, "big")});
        QCOMPARE(map.implicitHeight(), 200.0);

        map.setDevice(nullptr);
        QCOMPARE(map.totalSize(), 0);
        QCOMPARE(map.tooltip(5, 5), QString());
    }

    void painting()
    {
        KyDeviceObject object(record("SN", true, Me, "", KyDevice::Type_KyZidurPro), nullptr);
        // One row 100 pixels long (width 102): 10 blocks of 10 pixels each.
        QList<MemoryMappingChunk> chunks;
        chunks << MemoryMappingChunk(5, 6, "five") << MemoryMappingChunk(0xFFFF, 4, QString())  // exact fit
               << MemoryMappingChunk(0xAAAA, 3, QString()) << MemoryMappingChunk(7, 9, "wraps") // wraps
               << MemoryMappingChunk(200, 8, "sys") << MemoryMappingChunk(0xFFFF, 10, QString());
        object.setMemoryMapping(chunks);
        MemoryMapping map;
        map.setDevice(&object);
        // The frame takes one pixel on each side, which leaves 100 by 100. With 4 rows of 100
        // pixels for 6 + 4 + 3 + 9 + 8 + 10 = 40 blocks, a block is 400 / 40 = 10 pixels wide. The
        // sound named wraps needs 90: it starts at 30 in row 1, gets 70 there and the other 20 in
        // row 2.
        map.setSize(QSizeF(102, 102)); // 4 rows of 25 pixels; total 40 blocks
        QImage image(102, 102, QImage::Format_ARGB32);
        image.fill(Qt::cyan);
        {
            // The painter lives in its own block because it must have ended before the image is
            // read.
            QPainter painter(&image);
            map.paint(&painter);
        }
        QCOMPARE(QColor(image.pixel(30, 10)), QColor(Qt::red));   // row 0: slot 5
        QCOMPARE(QColor(image.pixel(80, 10)), QColor(Qt::white)); // row 0: free, up to the row's end
        QCOMPARE(QColor(image.pixel(10, 35)), QColor(Qt::black)); // row 1 starts anew: reserved
        QCOMPARE(QColor(image.pixel(60, 35)), QColor(Qt::green)); // the next sound takes the next colour
        QCOMPARE(QColor(image.pixel(10, 60)), QColor(Qt::green)); // ...and goes on at the left of row 2
        QCOMPARE(QColor(image.pixel(0, 50)), QColor(Qt::black));  // the frame
        // Slots are counted from 0 in the chunk and from 1 for the user, so slot 5 shows as 6.
        QCOMPARE(map.tooltip(30, 10), QString("<b>five</b> (slot 6, 6 block(s))"));
        QCOMPARE(map.tooltip(80, 10), QString("empty (4 block(s))"));
        QCOMPARE(map.tooltip(10, 35), QString("reserved (3 block(s))"));
        // Row 2 begins with the 20 pixels left of the previous sound, so 60 lies in the next
        // chunk, whose slot 200 is reported as system instead of slot 201.
        QCOMPARE(map.tooltip(60, 60), QString("system ze-vorod (8 block(s))"));
        QCOMPARE(map.tooltip(95, 85), QString("empty (10 block(s))"));
    }

    void colourCycle()
    {
        KyDeviceObject object(record("SN", true, Me, "", KyDevice::Type_KyZidurS), nullptr);
        QList<MemoryMappingChunk> chunks;
        // Each sound is followed by a filler block, alternately reserved and free. Fillers must
        // not use up a colour, which the green of the second sound shows.
        for (int i = 0; i < 15; ++i) {
            chunks << MemoryMappingChunk(i, 1, QString::number(i));
            chunks << MemoryMappingChunk(i % 2 ? 0xFFFF : 0xAAAA, 1, QString());
        }
        object.setMemoryMapping(chunks);
        MemoryMapping map;
        map.setDevice(&object);
        map.setSize(QSizeF(302, 27)); // one row, 10 pixels per block
        QImage image(302, 27, QImage::Format_ARGB32);
        {
            QPainter painter(&image);
            map.paint(&painter);
        }
        QCOMPARE(QColor(image.pixel(5, 10)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(25, 10)), QColor(Qt::green));
        // Sound and filler take 20 pixels together, so sound i covers 20 i + 1 to 20 i + 10: x 265
        // is i = 13 and 285 is i = 14. The cycle therefore has 14 colours.
        QCOMPARE(QColor(image.pixel(265, 10)), QColor(Qt::lightGray)); // the 14th sound
        QCOMPARE(QColor(image.pixel(285, 10)), QColor(Qt::red));       // the 15th: red again
    }

    void degenerateSizes_data()
    {
        QTest::addColumn<QSizeF>("size");
        // Less the frame, a width of 2 leaves 0 pixels, a width of 0 a negative number, and a
        // height of 10 leaves 8, which is no full row of 25.
        QTest::newRow("width 2") << QSizeF(2, 50);
        QTest::newRow("width 0") << QSizeF(0, 50);
        QTest::newRow("height 10: no row") << QSizeF(100, 10);
    }
    void degenerateSizes()
    {
        QFETCH(QSizeF, size);
        KyDeviceObject object(record("SN", true, Me, "", KyDevice::Type_KyZidurS), nullptr);
        object.setMemoryMapping({MemoryMappingChunk(1, 10, "a"), MemoryMappingChunk(2, 10, "b")});
        MemoryMapping map;
        map.setDevice(&object);
        map.setSize(size);
        QImage image(120, 60, QImage::Format_ARGB32);
        image.fill(Qt::cyan);
        {
            QPainter painter(&image);
            map.paint(&painter); // returns at once instead of looping or dividing by zero
        }
        QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::cyan));
        QCOMPARE(map.tooltip(1, 1), QString());
    }

public slots:
    // Kept out of the private slots, since QtTest runs those as tests. sender() and
    // senderSignalIndex() are valid only inside a slot called by a signal, and they give the name
    // to record.
    void recordSignal()
    {
        if (m_recorded)
            *m_recorded << QString(sender()->metaObject()->method(senderSignalIndex()).name());
    }

private:
    // QVERIFY and QCOMPARE return from this helper and not from its caller: after a failure here
    // the test is marked failed but runs on.
    static void KyDeviceListCheck(DeviceManager &manager, const QString &serial, const QString &name,
                                  bool plugged)
    {
        const KyDeviceObject *row = manager.getDeviceListModel()->getDevice(serial);
        QVERIFY(row);
        QCOMPARE(row->name(), name);
        QCOMPARE(row->plugged(), plugged);
    }

    QStringList *m_recorded = nullptr;
};

QTEST_MAIN(TestDeviceManager)
#include "tst_devicemanager.moc"
