/*
 * Watches the USB bus through ky_usb and reports instruments as Qt signals. init registers a
 * callback with this object as its context, then starts the watch; hotplug_callback turns each
 * event into deviceUnplugged or hands it to deviceArrived, which reads the descriptors and emits
 * newDeviceDetected. detecting_ records that the watch was started, so that init does not register
 * twice and the destructor knows whether to stop it.
 */
#include "USBDeviceChecker.h"

#include "KyLogging.h"
#include "ky_usb.h"

#ifdef KY_WITH_SIMULATED_INSTRUMENT
#include "KySimulatedInstrument.h"
#endif

#ifndef KY_VENDOR_ID
#define KY_VENDOR_ID 0xFFFE
#endif

namespace {

// In microseconds: 10000 is 10 ms.
constexpr int WatchIntervalUs = 10000;

device_infos instrumentFilter()
{
    return device_infos(KY_VENDOR_ID, 0, 255, 255, {});
}

} // namespace

USBDeviceChecker::USBDeviceChecker(QObject *parent)
    : QObject(parent)
{}

// ky_usb holds a raw pointer to this object as callback context, so a watch still marked as
// started is shut down before the object goes away.
USBDeviceChecker::~USBDeviceChecker()
{
    qCDebug(LOG_CAT_USB) << "USB device checker destroyed";
    if (detecting_)
        ky_usb_exit();
}

void USBDeviceChecker::init()
{
    qCDebug(LOG_CAT_USB) << "Starting instrument detection";
    // The worker calls init each time the logged-in user becomes known: registering
    // again while running would double every event.
    if (detecting_ && ky_usb_is_running()) {
        qCDebug(LOG_CAT_USB) << "Instrument detection already running";
        return;
    }
#ifdef KY_WITH_SIMULATED_INSTRUMENT
    if (KySimulatedInstrument::installFromEnvironment())
        qCWarning(LOG_CAT_USB) << "Presenting a simulated instrument instead of the USB bus";
#endif
    // One filter serves both registrations, so that the devices announced are the same ones that
    // get the communication settings.
    const device_infos filter = instrumentFilter();
    ky_usb_register_event(&USBDeviceChecker::hotplug_callback, USB_EVENT_BOTH, filter, this);
    // Configuration 1, interface 2 and endpoints 0x82 (IN) and 0x02 (OUT) are the ones
    // deviceArrived looks up; change them in both places together.
    ky_usb_register_config(filter, true, communication_config(1, 2, 0x82, 0x02, 5000, 5000));
    ky_usb_init(WatchIntervalUs);
    detecting_ = true;
}

void USBDeviceChecker::deinit()
{
    qCDebug(LOG_CAT_USB) << "Stopping instrument detection";
    ky_usb_exit();
    // Lets a later init start again and keeps the destructor from calling ky_usb_exit a second
    // time.
    detecting_ = false;
}

// Static because ky_usb takes a plain function pointer; the object comes back through the context
// argument given at registration.
void USBDeviceChecker::hotplug_callback(int deviceId, UsbEventType event, void *checker)
{
    auto *self = static_cast<USBDeviceChecker *>(checker);
    if (event == USB_EVENT_LEFT) {
        qCDebug(LOG_CAT_USB) << "good bye device" << deviceId;
        emit self->deviceUnplugged(deviceId);
    } else if (event == USB_EVENT_ARRIVED) {
        self->deviceArrived(deviceId);
    } else {
        qCDebug(LOG_CAT_USB) << "Unhandled event :" << int(event);
    }
}

void USBDeviceChecker::deviceArrived(int deviceId)
{
    qCDebug(LOG_CAT_USB) << "new device" << deviceId;
    device_infos infos;
    if (ky_usb_get_device_infos(deviceId, infos) != 0) {
        qCCritical(LOG_CAT_USB) << "Error getting device infos";
        return;
    }
    // These zeros survive when the configuration, interface or endpoint is not found, and the
    // signal is emitted all the same, with 0 meaning a missing size.
    uchar protocol = 0;
    ushort inSize = 0;
    ushort outSize = 0;
    auto config = infos.configurations.find(1);
    if (config != infos.configurations.end()) {
        auto interface = config->second.interfaces.find(2);
        if (interface != config->second.interfaces.end()) {
            protocol = interface->second.interfaceProtocol;
            for (const endpoint_infos &endpoint : interface->second.endpoints) {
                if (endpoint.address == 0x02)
                    outSize = endpoint.maxPacketSize;
                else if (endpoint.address == 0x82)
                    inSize = endpoint.maxPacketSize;
            }
        }
    }
    qCDebug(LOG_CAT_USB) << "Protocol:" << protocol;
    // A size the protocol cannot work with is reported as missing, which the device
    // worker refuses with its message to the user.
    auto bounded = [](ushort size, const char *direction) -> ushort {
        // A size that is already 0 passes without a warning. Both limits are inclusive: 64 and
        // 1024 are kept, 32 and 2048 become 0.
        if (size != 0 && (size < MinPacketSize || size > MaxPacketSize)) {
            qCWarning(LOG_CAT_USB) << "Refusing" << direction << "packet size" << size << "outside"
                                   << MinPacketSize << "to" << MaxPacketSize;
            return 0;
        }
        return size;
    };
    inSize = bounded(inSize, "IN");
    outSize = bounded(outSize, "OUT");
    emit newDeviceDetected(deviceId, infos.productId, protocol, inSize, outSize);
}
