// ky_usb against the simulated bus: dispatch, ids, configurations, locking, errors.
#include "KySimBus.h"
#include "KySimUsbDevice.h"
#include "ky_usb.h"
#include "ky_usb_packetizer.h"
#include "ky_usb_shims.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

namespace {

constexpr uint16_t Vendor = 0x1234;

struct Event
{
    int id;
    UsbEventType type;
    int tag;
};

// Collects callbacks from the watch thread.
struct Recorder
{
    // Guards events, which the watch thread appends to while the test thread reads.
    std::mutex mutex;
    std::vector<Event> events;
    int tag = 0;

    static void callback(int id, UsbEventType type, void *userData)
    {
        auto *r = static_cast<Recorder *>(userData);
        std::lock_guard<std::mutex> guard(r->mutex);
        r->events.push_back(Event{id, type, r->tag});
    }
    // Returns a copy, so a test can index into it without holding the lock while more events come
    // in.
    std::vector<Event> snapshot()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    int count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return static_cast<int>(events.size());
    }
};

// A device whose OUT transfers record their endpoint and, when the gate is closed,
// wait until it opens or the device leaves.
class GatedDevice : public KySimUsbDevice
{
public:
    // Offers configuration 1 with interface 2 and a pair of 512-byte bulk endpoints, 0x02 out and
    // 0x82 in, which is what instrumentConfig addresses.
    GatedDevice(uint16_t vendor, uint16_t product)
        : KySimUsbDevice(vendor, product)
    {
        Configuration c;
        c.value = 1;
        Interface i;
        i.number = 2;
        i.endpoints = {{0x02, 2, 512}, {0x82, 2, 512}};
        c.interfaces.push_back(i);
        configurations.push_back(c);
    }

    int bulkOut(uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                unsigned timeout) override
    {
        {
            std::unique_lock<std::mutex> guard(mutex_);
            lastEndpoint = endpoint;
            answeredOn = std::this_thread::get_id();
            inTransfer = true;
            // Wakes waitInTransfer() before this thread may block on the gate; both wait on the
            // same condition variable.
            wake_.notify_all();
            // Waiting releases the mutex, so setOpen() can get in. A departure ends the wait too,
            // and the base class then decides what the transfer returns.
            wake_.wait(guard, [this] { return open || gone_; });
            inTransfer = false;
        }
        return KySimUsbDevice::bulkOut(endpoint, data, length, transferred, timeout);
    }
    // The flag changes under the mutex, so a transfer that has just found the gate closed cannot
    // miss the wake-up.
    void setOpen(bool value)
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            open = value;
        }
        wake_.notify_all();
    }
    // Gives up after five seconds and returns false. It is dependable only with the gate closed,
    // since with an open gate inTransfer is true just for a moment.
    bool waitInTransfer()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return wake_.wait_for(guard, std::chrono::seconds(5), [this] { return inTransfer; });
    }

    int answerDelayUs() const override { return delayUs; }

    // Atomic because tests read it without taking the mutex.
    std::atomic<int> lastEndpoint{-1};
    // In microseconds; the tests set it before the device is plugged.
    int delayUs = 0;
    // Keeps the default id until a first OUT transfer runs, which lets a test tell "never ran"
    // from "ran on some thread".
    std::thread::id answeredOn;
    bool open = true;
    bool inTransfer = false;
};

std::shared_ptr<GatedDevice> makeDevice(uint16_t vendor = Vendor, uint16_t product = 5)
{
    return std::make_shared<GatedDevice>(vendor, product);
}

// Endpoint 255 and the two -1 values for configuration and interface mean "not given", so the send
// falls back on the defaults of the device's registered configuration.
int sendByte(int id, bool blocking = true, uint8_t endpoint = 255)
{
    uint8_t byte = 0x42;
    int sent = 0;
    return ky_usb_sendTo(id, &byte, 1, &sent, communication_config::UnsetTimeout, endpoint, -1, -1, blocking);
}

// Configuration 1, interface 2, IN endpoint 0x82, OUT endpoint 0x02, then the two timeouts.
const communication_config instrumentConfig(1, 2, 0x82, 0x02, 5000, 5000);

} // namespace

// Every test runs between init() and cleanup(), on a bus installed anew. Events and configurations
// are registered before ky_usb_init(), so that devices already plugged are matched as well.
class TestKyUsb : public QObject
{
    Q_OBJECT

private slots:
    void init() { KySimBus::instance().install(true); }
    void cleanup()
    {
        // The library must stop before the counts are read: any handle or context still there
        // afterwards is a leak. This also runs after tests that never started the library or
        // stopped it themselves, so a stop must be harmless then.
        ky_usb_exit();
        QCOMPARE(KySimBus::instance().openHandles(), 0);
        QCOMPARE(KySimBus::instance().liveContexts(), 0);
        KySimBus::instance().uninstall();
    }

    // The real libusb path: context, hot-plug registration and watch loop start and
    // stop cleanly (no instrument is attached to this machine).
    void realLibusbStartsAndStops()
    {
        // Removing the simulated bus puts the libusb backend back in place, which the next line
        // confirms. The bus is installed again at the end, as cleanup() expects it.
        KySimBus::instance().uninstall();
        QCOMPARE(ky_usb_get_backend(), ky_usb_libusb_backend());
        Recorder r;
        // The vendor filter keeps real devices plugged into the machine from being counted.
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(0xFFFE), &r);
        if (!ky_usb_init(1000))
            QSKIP("libusb cannot create a context here");
        QVERIFY(ky_usb_is_running());
        QTest::qWait(30);
        ky_usb_exit();
        QVERIFY(!ky_usb_is_running());
        QCOMPARE(r.count(), 0);
        KySimBus::instance().install(true);
    }

    void refusesNonPositiveInterval()
    {
        QVERIFY(!ky_usb_init(0));
        QVERIFY(!ky_usb_is_running());
        // The interval is refused before a context is created, so there is nothing to release.
        QCOMPARE(KySimBus::instance().liveContexts(), 0);
    }

    void secondInitKeepsRunningLibrary()
    {
        QVERIFY(ky_usb_init(1000));
        QVERIFY(ky_usb_init(1000));
        QCOMPARE(KySimBus::instance().liveContexts(), 1);
        // The live count alone would also be 1 if the second call had replaced the context; the
        // number of init calls rules that out.
        QCOMPARE(KySimBus::instance().callCount(KySimBus::Call_Init), 1);
    }

    void dispatchAndIds_data()
    {
        QTest::addColumn<bool>("hotplug");
        QTest::newRow("hot-plug") << true;
        QTest::newRow("polling") << false;
    }
    void dispatchAndIds()
    {
        QFETCH(bool, hotplug);
        KySimBus &bus = KySimBus::instance();
        // Replaces the hot-plug bus from init() by one in the mode of this row, before anything is
        // plugged.
        bus.install(hotplug);
        auto present = makeDevice();
        bus.plug(present); // already there when the library starts
        bus.plug(makeDevice(0x9999, 5));
        bus.plug(makeDevice(Vendor, 0)); // product id 0 is refused
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &r);
        ky_usb_register_config(device_infos(Vendor), true, instrumentConfig);
        QVERIFY(ky_usb_init(1000));
        // Three devices are present but only one event is expected: the second has another vendor
        // and the third has product id 0.
        QTRY_COMPARE(r.count(), 1);
        const int firstId = r.snapshot()[0].id;
        QCOMPARE(r.snapshot()[0].type, USB_EVENT_ARRIVED);
        // The configuration was registered with true, which opens a matching device on arrival.
        // The two other devices must not be opened.
        QCOMPARE(bus.openHandles(), 1); // open on plug

        bus.unplug(present);
        QTRY_COMPARE(r.count(), 2);
        QCOMPARE(r.snapshot()[1].type, USB_EVENT_LEFT);
        QCOMPARE(r.snapshot()[1].id, firstId);
        // The id of a departed device stays known, so the error differs from the one for an id
        // that was never given out, such as 12345 below.
        QCOMPARE(sendByte(firstId), int(KY_USB_ERROR_NOT_PLUGGED));
        QCOMPARE(bus.openHandles(), 0);

        // The same device object comes back, yet it counts as a new arrival with a higher id.
        bus.plug(present);
        QTRY_COMPARE(r.count(), 3);
        QVERIFY(r.snapshot()[2].id > firstId); // never reused
        QCOMPARE(sendByte(r.snapshot()[2].id), 0);

        device_infos infos;
        QCOMPARE(ky_usb_get_device_infos(r.snapshot()[2].id, infos), 0);
        QCOMPARE(infos.productId, uint16_t(5));
        // Configurations and interfaces are looked up by their own numbers, 1 and 2, not by their
        // position in the descriptors.
        QCOMPARE(int(infos.configurations.count(1)), 1);
        QCOMPARE(int(infos.configurations.at(1).interfaces.count(2)), 1);
        QCOMPARE(ky_usb_get_device_infos(12345, infos), int(KY_USB_ERROR_UNKNOWN_ID));

        // Ids keep growing across a restart of the library.
        ky_usb_exit();
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &r);
        QVERIFY(ky_usb_init(1000));
        // The device is still plugged, so the restart reports it again as the fourth event. A
        // departure reported by the stop would take that place with the old id and fail the next
        // check.
        QTRY_COMPARE(r.count(), 4);
        QVERIFY(r.snapshot()[3].id > r.snapshot()[2].id);
    }

    // With hot-plug events the watch thread sleeps in libusb until one comes: a plugged
    // instrument that is left alone wakes it no more than its long bound allows, arrivals
    // and departures still come at once, and a stop ends the wait.
    void watchSleepsAtRest()
    {
        KySimBus &bus = KySimBus::instance();
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &r);
        // The interval is in microseconds: 1000 is the 1 ms mentioned below.
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        bus.plug(device);
        QTRY_COMPARE(r.count(), 1);
        // Read only after the arrival was recorded, so the calls that led to it are not counted.
        const int before = bus.callCount(KySimBus::Call_HandleEvents);
        QTest::qWait(300); // 300 cycles of the 1 ms interval, had it been polling
        // One more call is allowed, because the watch thread may go back to its wait just after
        // the count was read.
        QVERIFY2(bus.callCount(KySimBus::Call_HandleEvents) - before <= 1,
                 qPrintable(QString::number(bus.callCount(KySimBus::Call_HandleEvents) - before)));
        bus.unplug(device);
        QTRY_COMPARE(r.count(), 2);
        QCOMPARE(r.snapshot()[1].type, USB_EVENT_LEFT);
        // Stops here and not only in cleanup(), while the watch thread is in its long wait; the
        // stop has to wake it to return.
        ky_usb_exit();
        QVERIFY(!ky_usb_is_running());
    }

    void registrationsByType()
    {
        Recorder both, arrivals, departures, twin;
        both.tag = 1;
        arrivals.tag = 2;
        departures.tag = 3;
        twin.tag = 4;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &both);
        ky_usb_register_event(&Recorder::callback, USB_EVENT_ARRIVED, device_infos(Vendor), &arrivals);
        ky_usb_register_event(&Recorder::callback, USB_EVENT_LEFT, Vendor, 5, 255, 255, {}, &departures);
        // Same callback, type and filter as the first registration, but other user data, so it
        // counts as a registration of its own and must be called too.
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &twin);
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        KySimBus::instance().plug(device);
        // The arrival has to be seen before the device is unplugged, so that the two events stay
        // apart.
        QTRY_COMPARE(arrivals.count(), 1);
        KySimBus::instance().unplug(device);
        QTRY_COMPARE(departures.count(), 1);
        QCOMPARE(both.count(), 2);
        QCOMPARE(twin.count(), 2);
        // Still 1 after the departure: an arrival-only registration is not called for it.
        QCOMPARE(arrivals.count(), 1);
    }

    void departureWithoutHandlerReportsMinusOne()
    {
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &r);
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        // Makes the port query fail once, so no handler is created for the device and no arrival
        // is reported. It must be set before the plug.
        KySimBus::instance().failNext(KySimBus::Call_GetPortNumbers, LIBUSB_ERROR_IO);
        KySimBus::instance().plug(device);
        // Waits until the failure has been used up, so the unplug below comes after the failed
        // arrival.
        QTRY_COMPARE(KySimBus::instance().callCount(KySimBus::Call_GetPortNumbers), 1);
        KySimBus::instance().unplug(device);
        QTRY_COMPARE(r.count(), 1);
        QCOMPARE(r.snapshot()[0].type, USB_EVENT_LEFT);
        // With no handler there is no id to report, so the only event is a departure with -1.
        QCOMPARE(r.snapshot()[0].id, -1);
    }

    void mostSpecificConfigurationWins()
    {
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_ARRIVED, device_infos(Vendor), &r);
        // The registrations differ in their endpoints, so the endpoint a send arrives on shows
        // which one was chosen.
        ky_usb_register_config(device_infos(Vendor), true, communication_config(1, 2, 0x81, 0x01, 500, 500));
        ky_usb_register_config(device_infos(Vendor, 5), true,
                               communication_config(1, 2, 0x82, 0x02, 500, 500));
        // An equal filter registered again is ignored.
        ky_usb_register_config(device_infos(Vendor, 5), true,
                               communication_config(1, 2, 0x83, 0x03, 500, 500));
        QVERIFY(ky_usb_init(1000));
        auto p = makeDevice(Vendor, 5);
        auto q = makeDevice(Vendor, 7);
        KySimBus::instance().plug(p);
        // One device is plugged at a time, so the first event belongs to p and the second to q.
        QTRY_COMPARE(r.count(), 1);
        KySimBus::instance().plug(q);
        QTRY_COMPARE(r.count(), 2);
        QCOMPARE(sendByte(r.snapshot()[0].id), 0);
        // Product 5 matches both filters and takes the narrower one. 0x03 here would mean that the
        // repeated registration had replaced the earlier one.
        QCOMPARE(p->lastEndpoint.load(), 0x02);
        QCOMPARE(sendByte(r.snapshot()[1].id), 0);
        // Product 7 matches only the filter on the vendor, whose OUT endpoint is 0x01.
        QCOMPARE(q->lastEndpoint.load(), 0x01);
    }

    void transferChecksAndClaimsOnce()
    {
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_ARRIVED, device_infos(Vendor), &r);
        // With false the device is not opened on arrival, and 255 leaves the OUT endpoint without
        // a default.
        ky_usb_register_config(device_infos(Vendor), false, communication_config(1, 2, 0x82, 255, 500, 500));
        QVERIFY(ky_usb_init(1000));
        KySimBus::instance().plug(makeDevice());
        QTRY_COMPARE(r.count(), 1);
        const int id = r.snapshot()[0].id;
        // The closed device is reported first, although the endpoint is missing as well.
        QCOMPARE(sendByte(id), int(KY_USB_ERROR_NOT_OPENED));
        QCOMPARE(ky_usb_open_device(id), 0);
        QCOMPARE(sendByte(id), int(KY_USB_ERROR_BAD_ENDPOINT)); // no default OUT endpoint
        uint8_t byte = 1;
        // Endpoint and interface given in the call win over the defaults, while -1 still takes
        // configuration 1 from them. The count of bytes sent may be null.
        QCOMPARE(ky_usb_sendTo(id, &byte, 1, nullptr, 500, 0x02, -1, 5, true), 0);
        QCOMPARE(ky_usb_change_device_default_config(id, communication_config(-1, -1, 0x82, 0x02, 500, 500)),
                 0);
        // Both configuration and interface are missing now, and the configuration is checked
        // first. The next call supplies configuration 1, which leaves the interface as the one at
        // fault.
        QCOMPARE(sendByte(id), int(KY_USB_ERROR_BAD_CONFIGURATION));
        QCOMPARE(ky_usb_sendTo(id, &byte, 1, nullptr, 500, 0x02, 1, -1, true),
                 int(KY_USB_ERROR_BAD_INTERFACE));
        QCOMPARE(ky_usb_change_device_default_config(id, instrumentConfig), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(sendByte(id), 0);
        // Four sends have succeeded by now, but the configuration was read and set only for the
        // first of them.
        QCOMPARE(KySimBus::instance().callCount(KySimBus::Call_GetConfiguration), 1);
        QCOMPARE(KySimBus::instance().callCount(KySimBus::Call_SetConfiguration), 1);
        // interface 5 for the first send, interface 2 afterwards
        QCOMPARE(KySimBus::instance().callCount(KySimBus::Call_ClaimInterface), 2);

        // Fails only the next OUT transfer; the libusb code must reach the caller unchanged.
        KySimBus::instance().failNext(KySimBus::Call_BulkOut, LIBUSB_ERROR_PIPE);
        QCOMPARE(sendByte(id), int(LIBUSB_ERROR_PIPE));
        QCOMPARE(sendByte(id), 0); // the handler stays usable
        QCOMPARE(ky_usb_close_device(id), 0);
        // A closed device keeps its id, so this is "not opened", while 999 was never given out.
        QCOMPARE(sendByte(id), int(KY_USB_ERROR_NOT_OPENED));
        QCOMPARE(sendByte(999), int(KY_USB_ERROR_UNKNOWN_ID));
    }

    void nonBlockingTransferFailsWhileBusy()
    {
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_ARRIVED, device_infos(Vendor), &r);
        ky_usb_register_config(device_infos(Vendor), true, instrumentConfig);
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        KySimBus::instance().plug(device);
        QTRY_COMPARE(r.count(), 1);
        const int id = r.snapshot()[0].id;
        // The gate closes before the first send starts, which keeps that send inside its transfer
        // and the device busy.
        device->setOpen(false);
        auto first = std::async(std::launch::async, [id] { return sendByte(id); });
        // Without this wait the non-blocking send could come before the first one and succeed.
        QVERIFY(device->waitInTransfer());
        QCOMPARE(sendByte(id, false), int(KY_USB_ERROR_BLOCKED));
        auto second = std::async(std::launch::async, [id] { return sendByte(id, true); });
        // Still unfinished after 50 ms: a blocking send waits for its turn where the non-blocking
        // one failed at once.
        QCOMPARE(second.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        // The gate must open before the results are fetched, or get() would wait on a transfer
        // that cannot go on.
        device->setOpen(true);
        QCOMPARE(first.get(), 0);
        QCOMPARE(second.get(), 0);
    }

    // A device that takes time to answer does it on its own thread, the caller asleep meanwhile,
    // and hands back what the caller's thread would have had.
    void slowDeviceAnswersOnItsOwnThread()
    {
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_ARRIVED, device_infos(Vendor), &r);
        ky_usb_register_config(device_infos(Vendor), true, instrumentConfig);
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        device->delayUs = 2000;
        KySimBus::instance().plug(device);
        QTRY_COMPARE(r.count(), 1);
        const int id = r.snapshot()[0].id;
        uint8_t out[3] = {1, 2, 3};
        uint8_t in[8] = {};
        int sent = 0;
        int received = 0;
        QCOMPARE(ky_usb_sendAndReceive(id, out, 3, &sent, in, 8, &received, instrumentConfig), 0);
        QCOMPARE(sent, 3);
        // The simulated device returns the bytes it was sent, so 3 of the 8 bytes in the buffer
        // are filled.
        QCOMPARE(received, 3);
        QCOMPARE(std::memcmp(in, out, 3), 0);
        // The default id would mean that the transfer never reached the device, and would pass the
        // next check unnoticed.
        QVERIFY(device->answeredOn != std::thread::id());
        QVERIFY(device->answeredOn != std::this_thread::get_id());
        KySimBus::instance().failNext(KySimBus::Call_BulkOut, LIBUSB_ERROR_PIPE);
        QCOMPARE(sendByte(id), int(LIBUSB_ERROR_PIPE));
    }

    // A transfer stuck on a device that leaves must neither hold the watch thread nor
    // be left waiting: the departure is reported and the transfer fails with "no device".
    void unplugDuringTransfer_data()
    {
        QTest::addColumn<int>("delayUs");
        // With no delay the transfer waits in the caller's own thread; the other row has the
        // caller waiting for the device's thread, so the departure must free both kinds.
        QTest::newRow("instant device") << 0;
        QTest::newRow("device answering on its own thread") << 2000;
    }
    void unplugDuringTransfer()
    {
        QFETCH(int, delayUs);
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_BOTH, device_infos(Vendor), &r);
        ky_usb_register_config(device_infos(Vendor), true, instrumentConfig);
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        device->delayUs = delayUs;
        KySimBus::instance().plug(device);
        QTRY_COMPARE(r.count(), 1);
        const int id = r.snapshot()[0].id;
        device->setOpen(false);
        auto stuck = std::async(std::launch::async, [id] { return sendByte(id); });
        QVERIFY(device->waitInTransfer());
        KySimBus::instance().unplug(device);
        // The gate is never opened in this test, so only the departure can end the stuck transfer.
        QTRY_COMPARE(r.count(), 2);
        QCOMPARE(stuck.get(), int(LIBUSB_ERROR_NO_DEVICE));
        // The handle must be closed even though a transfer was using it when the device left.
        QCOMPARE(KySimBus::instance().openHandles(), 0);
        QCOMPARE(sendByte(id), int(KY_USB_ERROR_NOT_PLUGGED));
    }

    void serialNumber()
    {
        Recorder r;
        ky_usb_register_event(&Recorder::callback, USB_EVENT_ARRIVED, device_infos(Vendor), &r);
        ky_usb_register_config(device_infos(Vendor), true, instrumentConfig);
        QVERIFY(ky_usb_init(1000));
        auto device = makeDevice();
        // Sixteen characters are set but only the first twelve, up to L, are expected back.
        device->serial = "ABCDEFGHIJKLMNOP";
        KySimBus::instance().plug(device);
        QTRY_COMPARE(r.count(), 1);
        std::string serial;
        QCOMPARE(ky_usb_get_device_serial_number(r.snapshot()[0].id, serial), 0);
        QCOMPARE(QString::fromStdString(serial), QStringLiteral("ABCDEFGHIJKL"));
    }

    void packetizer()
    {
        ky_usb::Packetizer p;
        uint8_t packet[64];
        // Filling with 0xEE lets the test tell a byte written as zero from one left untouched.
        std::memset(packet, 0xEE, sizeof(packet));
        QCOMPARE(p.format(1, nullptr, 3, nullptr, nullptr), uint16_t(0));
        // A null payload of length 3 is written as zeros, as byte 4 shows below, and the packet
        // takes counter 0.
        QCOMPARE(p.format(7, nullptr, 3, packet, nullptr),
                 uint16_t(0)); // counter unchanged by the null buffer
        QCOMPARE(packet[0], uint8_t(7));
        QCOMPARE(packet[1], uint8_t(3));
        QCOMPARE(packet[4], uint8_t(0));
        // The packet is checked against the counter the caller expects, so an intact packet with
        // another counter is refused.
        QVERIFY(p.verify(packet, 0));
        QVERIFY(!p.verify(packet, 1));
        const uint8_t payload[2] = {0xAB, 0xCD};
        // The returned number is the counter put into the packet at byte 2. The payload starts at
        // byte 4, so its second byte, 0xCD, is at 5.
        QCOMPARE(p.format(2, payload, 2, packet, nullptr), uint16_t(1));
        QCOMPARE(packet[2], uint8_t(1));
        QCOMPARE(packet[5], uint8_t(0xCD));
        QVERIFY(p.verify(packet, 1));
        // Byte 10 lies behind the two payload bytes at 4 and 5, so the check has to cover the
        // unused rest of the packet too.
        packet[10] ^= 1;
        QVERIFY(!p.verify(packet, 1));
        const char check[] = "123456789";
        // 0x29B1 is the well-known check value of this CRC-16 variant for the nine digits; the
        // terminating zero is left out. With length 0 the start value 0xFFFF comes back.
        QCOMPARE(ky_usb::Packetizer::crc16(reinterpret_cast<const uint8_t *>(check), 9), uint16_t(0x29B1));
        QCOMPARE(ky_usb::Packetizer::crc16(packet, 0), uint16_t(0xFFFF));

        const int id = ky_usb_create_packetizer();
        // A packetizer made by id has a counter of its own: it starts at 0 although p has already
        // formatted two packets.
        QCOMPARE(ky_usb_packetizer_format(id, 1, payload, 2, packet, nullptr), uint16_t(0));
        QVERIFY(ky_usb_packetizer_verify(id, packet, 0));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Compared with libusb's own text, so the test does not depend on its wording.
        QTest::newRow("libusb timeout") << -7 << QString::fromLatin1(libusb_strerror(-7));
        QTest::newRow("not plugged") << -100 << "Device not plugged";
        QTest::newRow("blocked") << -106 << "Transfer is blocked";
        QTest::newRow("unknown id") << -107 << "Device id unknown";
        // -198 has a text of its own, while a code without an entry, such as -150, falls back to
        // the general one.
        QTest::newRow("other ky_usb") << -198 << "Other ky_usb error";
        QTest::newRow("unlisted") << -150 << "Other usb error";
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(QString::fromLatin1(ky_usb_strerror(code)), text);
    }
};

// Runs the slots under a QCoreApplication, without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestKyUsb)
#include "tst_kyusb.moc"
