/*
 * Publishes a fake USB device in a umockdev test bed and answers the ioctls made on its node. The
 * constructor turns the instrument's descriptors into a sysfs record, then attaches onIoctl() to
 * the node. A submitted URB is carried out on the instrument straight away and its address queued
 * in the Bridge, from where a later reap request fetches it. The node, the sysfs path and the
 * record must all name the same device.
 */
#include "UmockdevInstrument.h"

#include <umockdev.h>

#include <libusb.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstddef>
#include <deque>
#include <mutex>

namespace {

// Must agree with the N: and DEVNAME entries of the record below, and with its bus number 1 and
// device number 2.
const char *DevNode = "/dev/bus/usb/001/002";

// State shared by the ioctl calls. It holds its own reference to the instrument and lives as long
// as the signal connection that carries it.
struct Bridge
{
    std::shared_ptr<KySimInstrument> instrument;
    std::mutex mutex;
    std::deque<gulong> completed; // client addresses of URBs ready to be reaped
};

// The descriptors file of sysfs: device descriptor, then every configuration with its
// interfaces and endpoints, as the device would send them.
QByteArray descriptors(const KySimUsbDevice &device)
{
    QByteArray out;
    // Descriptor fields of 16 bits go low byte first: vendor id 0x1234 is written as 0x34, 0x12.
    const char deviceDescriptor[18] = {18,
                                       1,
                                       0x00,
                                       0x02,
                                       0,
                                       0,
                                       0,
                                       64,
                                       char(device.vendorId & 0xFF),
                                       char(device.vendorId >> 8),
                                       char(device.productId & 0xFF),
                                       char(device.productId >> 8),
                                       0,
                                       1,
                                       1,
                                       2,
                                       3,
                                       char(device.configurations.size())};
    out.append(deviceDescriptor, 18);
    for (const auto &c : device.configurations) {
        // The body is built before its header because the header states the length of both.
        QByteArray body;
        for (const auto &i : c.interfaces) {
            const char interface[9] = {9,
                                       4,
                                       char(i.number),
                                       char(i.alternateSetting),
                                       char(i.endpoints.size()),
                                       char(i.interfaceClass),
                                       char(i.interfaceSubClass),
                                       char(i.protocol),
                                       0};
            body.append(interface, 9);
            for (const auto &e : i.endpoints) {
                // The packet size is split the same way: 512 is 0x0200, so the bytes are 0x00,
                // 0x02.
                const char endpoint[7] = {7,
                                          5,
                                          char(e.address),
                                          char(e.attributes),
                                          char(e.maxPacketSize & 0xFF),
                                          char(e.maxPacketSize >> 8),
                                          0};
                body.append(endpoint, 7);
            }
        }
        // The length counts the 9-byte header itself. One interface with two endpoints gives 9 +
        // (9 + 7 + 7) = 32, written as 0x20, 0x00.
        const int total = 9 + body.size();
        const char config[9] = {9,
                                2,
                                char(total & 0xFF),
                                char(total >> 8),
                                char(c.interfaces.size()),
                                char(c.value),
                                0,
                                char(c.attributes),
                                char(c.maxPower)};
        out.append(config, 9);
        out.append(body);
    }
    return out;
}

// Each path completes the client exactly once and returns TRUE, which tells umockdev that the
// request was handled. A path that returned without completing would leave the calling process
// waiting in its ioctl.
gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    auto *bridge = static_cast<Bridge *>(user);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    GError *error = nullptr;
    if (request == USBDEVFS_SUBMITURB) {
        // The argument is a pointer in the client's memory. Resolving it gives a local copy of the
        // URB, and changes to that copy go back to the client on completion.
        UMockdevIoctlData *urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
        if (!urbData) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
        // The URB holds a second client pointer, to the data, which needs its own resolve with the
        // length the client gave.
        UMockdevIoctlData *buffer = umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                                                gsize(urb->buffer_length), &error);
        if (!buffer) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        int transferred = 0;
        int rc;
        // The top bit of an endpoint address gives the direction: 0x82 reads from the instrument,
        // 0x02 writes to it.
        if (urb->endpoint & 0x80)
            rc = bridge->instrument->bulkIn(urb->endpoint, buffer->data, urb->buffer_length, &transferred, 0);
        else
            rc =
                bridge->instrument->bulkOut(urb->endpoint, buffer->data, urb->buffer_length, &transferred, 0);
        urb->actual_length = transferred;
        // A failed transfer is reported in the URB, not by the ioctl, which still succeeds. Only a
        // missing device keeps its own code; every other error reaches libusb as a timeout.
        urb->status = rc == 0 ? 0 : (rc == LIBUSB_ERROR_NO_DEVICE ? -ENODEV : -ETIMEDOUT);
        {
            // The lock covers only the queue, so a slow transfer above does not keep another
            // thread from reaping.
            std::lock_guard<std::mutex> guard(bridge->mutex);
            // The client's own address is queued, not that of the local copy, because libusb
            // recognises its transfer by the pointer it gets back.
            bridge->completed.push_back(urbData->client_addr);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    // Both forms of reaping are answered alike: with nothing queued they fail with EAGAIN instead
    // of waiting, otherwise the oldest URB comes first.
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        gulong address = 0;
        {
            std::lock_guard<std::mutex> guard(bridge->mutex);
            if (bridge->completed.empty()) {
                umockdev_ioctl_client_complete(client, -1, EAGAIN);
                return TRUE;
            }
            address = bridge->completed.front();
            bridge->completed.pop_front();
        }
        // The argument points to a pointer-sized slot in the client, which receives the URB
        // address.
        UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), &error);
        if (!slot) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        *reinterpret_cast<gulong *>(slot->data) = address;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    if (request == USBDEVFS_DISCARDURB) {
        umockdev_ioctl_client_complete(client, -1, EINVAL); // every URB completes at once
        return TRUE;
    }
    // Claims, releases, capabilities, configuration: accepted.
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
}

// Called by GLib when the signal connection is destroyed, which makes the connection the owner of
// the Bridge.
void freeBridge(gpointer data, GClosure *)
{
    delete static_cast<Bridge *>(data);
}

} // namespace

bool UmockdevInstrument::preloaded()
{
    // An unset variable reads as an empty string and gives false.
    return qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("umockdev"));
}

// Failure does not throw: the constructor returns early with valid_ still false, and the
// destructor releases whatever was created by then. Callers have to ask isValid().
UmockdevInstrument::UmockdevInstrument(std::shared_ptr<KySimInstrument> instrument)
    : instrument_(std::move(instrument))
{
    testbed_ = umockdev_testbed_new();
    const QByteArray hex = descriptors(*instrument_).toHex().toUpper();
    // P: is the sysfs path, N: the node without /dev/, E: a uevent property, A: a text attribute
    // and H: an attribute in hex. The escaped \\n belongs to the attribute's value, while the
    // plain \n ends the record line.
    const QByteArray description = "P: /devices/pci0000:00/usb1/1-1\n"
                                   "N: bus/usb/001/002\n"
                                   "E: DEVNAME=/dev/bus/usb/001/002\n"
                                   "E: DEVTYPE=usb_device\n"
                                   "E: SUBSYSTEM=usb\n"
                                   "E: BUSNUM=001\n"
                                   "E: DEVNUM=002\n"
                                   "A: busnum=1\\n\n"
                                   "A: devnum=2\\n\n"
                                   "A: speed=480\\n\n"
                                   "A: bConfigurationValue=1\\n\n"
                                   "H: descriptors=" +
                                   hex + "\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, description.constData(), &error)) {
        g_clear_error(&error);
        return;
    }
    // The P: path above with /sys in front, the form the test bed calls expect.
    sysPath_ = QStringLiteral("/sys/devices/pci0000:00/usb1/1-1");
    handler_ = umockdev_ioctl_base_new();
    auto *bridge = new Bridge;
    bridge->instrument = instrument_;
    g_signal_connect_data(handler_, "handle-ioctl", G_CALLBACK(onIoctl), bridge, freeBridge,
                          GConnectFlags(0));
    if (!umockdev_testbed_attach_ioctl(testbed_, DevNode, handler_, &error)) {
        g_clear_error(&error);
        return;
    }
    valid_ = true;
}

UmockdevInstrument::~UmockdevInstrument()
{
    // Only a node that was attached is detached, and this must happen while the test bed still
    // exists.
    if (testbed_ && valid_)
        umockdev_testbed_detach_ioctl(testbed_, DevNode, nullptr);
    if (handler_)
        g_object_unref(handler_);
    if (testbed_)
        g_object_unref(testbed_);
}

void UmockdevInstrument::unplug()
{
    // The instrument is told first, so that transfers already fail when the uevent arrives. The
    // uevent goes out while the device is still in the test bed, since it is sent for an existing
    // path.
    instrument_->unplugged();
    umockdev_testbed_uevent(testbed_, sysPath_.toUtf8().constData(), "remove");
    umockdev_testbed_remove_device(testbed_, sysPath_.toUtf8().constData());
}
