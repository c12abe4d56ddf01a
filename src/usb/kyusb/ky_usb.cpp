/*
 * Turns calls on integer ids into calls on the objects behind them. Device functions ask the
 * Manager singleton for the Handler of an id and pass its result back, or return
 * KY_USB_ERROR_UNKNOWN_ID when there is none; packetizer functions work the same way but report an
 * unknown id as 0 or false. No state is kept here, so ids are looked up afresh on every call.
 * Error codes come from two ranges, libusb's and the library's own, and the last functions
 * interpret both.
 */
#include "ky_usb.h"

#include "ky_usb_handler.h"
#include "ky_usb_manager.h"
#include "ky_usb_packetizer.h"
#include "ky_usb_shims.h"

#include <libusb.h>

#include <cstdio>

using ky_usb::Handler;
using ky_usb::Manager;

// The interval is in microseconds and 1 is the smallest accepted value; 0 or less returns false
// before the Manager is touched.
bool ky_usb_init(int intervalUs)
{
    if (intervalUs < 1) {
        std::fprintf(stderr, "Interval must be positive\n");
        return false;
    }
    return Manager::getInstance().start(intervalUs);
}

void ky_usb_exit()
{
    Manager::getInstance().stop();
}

bool ky_usb_is_running()
{
    return Manager::getInstance().isStarted();
}

void ky_usb_register_event(ky_usb_event_callback callback, UsbEventType type, const device_infos &filter,
                           void *userData)
{
    Manager::getInstance().registerEvent(callback, type, filter, userData);
}

void ky_usb_register_event(ky_usb_event_callback callback, UsbEventType type, uint16_t vendorId,
                           uint16_t productId, uint8_t bus, uint8_t port,
                           const std::vector<uint8_t> &portPath, void *userData)
{
    Manager::getInstance().registerEvent(callback, type, vendorId, productId, bus, port, portPath, userData);
}

void ky_usb_register_config(const device_infos &filter, bool openOnPlug, const communication_config &config)
{
    Manager::getInstance().registerConfig(filter, openOnPlug, config);
}

// Opening a device that is already open returns 0 and keeps the existing handle, so callers need
// not track whether they opened it before.
int ky_usb_open_device(int id)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    return handler ? handler->openIFN() : KY_USB_ERROR_UNKNOWN_ID;
}

int ky_usb_close_device(int id)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    return handler ? handler->closeIFN() : KY_USB_ERROR_UNKNOWN_ID;
}

// On an unknown id the caller's infos are left as they were, so the result code has to be checked
// before they are read.
int ky_usb_get_device_infos(int id, device_infos &infos)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    if (!handler)
        return KY_USB_ERROR_UNKNOWN_ID;
    infos = handler->getInfos();
    return 0;
}

int ky_usb_get_device_serial_number(int id, std::string &serial)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    return handler ? handler->getSerialNumber(serial) : KY_USB_ERROR_UNKNOWN_ID;
}

// The handler copies its defaults at the start of each send or receive, so a change applies from
// the next call on and leaves a transfer already under way alone.
int ky_usb_change_device_default_config(int id, const communication_config &config)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    if (!handler)
        return KY_USB_ERROR_UNKNOWN_ID;
    handler->setDefaultConfig(config);
    return 0;
}

// An endpoint of 255, a timeout of UnsetTimeout and a negative configuration or interface are
// placeholders that the handler replaces with the device's defaults. With blocking false the call
// returns KY_USB_ERROR_BLOCKED when another operation holds the handler.
int ky_usb_sendTo(int id, uint8_t *data, int length, int *transferred, uint32_t timeout, uint8_t endpoint,
                  int configuration, int interface, bool blocking)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    if (!handler)
        return KY_USB_ERROR_UNKNOWN_ID;
    return handler->send(data, length, transferred, timeout, endpoint, configuration, interface, blocking);
}

int ky_usb_receiveFrom(int id, uint8_t *data, int length, int *transferred, uint32_t timeout,
                       uint8_t endpoint, int configuration, int interface, bool blocking)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    if (!handler)
        return KY_USB_ERROR_UNKNOWN_ID;
    return handler->receive(data, length, transferred, timeout, endpoint, configuration, interface, blocking);
}

// Sends and then receives with blocking set, so each half waits its turn on the handler. The
// handler's lock is taken once per half, not across both: callers that share a device must do
// their own ordering if a reply has to belong to its request. Unset fields in config fall back to
// the device's defaults, as they do for single transfers.
int ky_usb_sendAndReceive(int id, uint8_t *sendData, int sendLength, int *sent, uint8_t *receiveData,
                          int receiveLength, int *received, const communication_config &config)
{
    Handler *handler = Manager::getInstance().getHandler(id);
    if (!handler)
        return KY_USB_ERROR_UNKNOWN_ID;
    int rc = handler->send(sendData, sendLength, sent, config.sendTimeout, config.outEndpoint,
                           config.configuration, config.interface, true);
    // Without a complete request there is no reply to wait for, so the send's code is returned at
    // once and neither receiveData nor received is written.
    if (rc != 0) {
        std::fprintf(stdout, "usb send failed\n");
        std::fflush(stdout);
        return rc;
    }
    return handler->receive(receiveData, receiveLength, received, config.receiveTimeout, config.inEndpoint,
                            config.configuration, config.interface, true);
}

// Repeats a blocking receive until it ends in anything but a timeout, be it success or another
// error. The timeout therefore bounds one attempt and not the whole call, which can last
// indefinitely on a silent device.
int ky_usb_receive_ignore_timeout(int id, uint8_t *data, int length, int *received, uint32_t timeout,
                                  uint8_t endpoint, int configuration, int interface)
{
    for (;;) {
        // The id is looked up again before each attempt, so the loop ends with
        // KY_USB_ERROR_UNKNOWN_ID once the Manager no longer knows the device.
        Handler *handler = Manager::getInstance().getHandler(id);
        if (!handler)
            return KY_USB_ERROR_UNKNOWN_ID;
        const int rc =
            handler->receive(data, length, received, timeout, endpoint, configuration, interface, true);
        if (rc != LIBUSB_ERROR_TIMEOUT)
            return rc;
    }
}

int ky_usb_create_packetizer()
{
    return Manager::getInstance().newPacketizer();
}

// An unknown packetizer id yields 0 and leaves both packet and ignored unwritten.
uint16_t ky_usb_packetizer_format(int packetizerId, uint8_t type, const uint8_t *payload, int length,
                                  uint8_t *packet, int *ignored)
{
    ky_usb::Packetizer *packetizer = Manager::getInstance().getPacketizer(packetizerId);
    return packetizer ? packetizer->format(type, payload, length, packet, ignored) : 0;
}

bool ky_usb_packetizer_verify(int packetizerId, const uint8_t *packet, uint16_t counter)
{
    ky_usb::Packetizer *packetizer = Manager::getInstance().getPacketizer(packetizerId);
    return packetizer ? packetizer->verify(packet, counter) : false;
}

const char *ky_usb_strerror(int code)
{
    // libusb's codes run from 0 down to -99, which is LIBUSB_ERROR_OTHER, so -7 is looked up in
    // libusb while -100 and below goes to the switch. Codes added to this library must stay below
    // -99 or they would be given libusb's text.
    if (code >= -99)
        return ky_usb_strerror_libusb(code);
    switch (code) {
    case KY_USB_ERROR_NOT_PLUGGED:
        return "Device not plugged";
    case KY_USB_ERROR_NOT_OPENED:
        return "Device not opened";
    case KY_USB_ERROR_BAD_ENDPOINT:
        return "Bad endpoint";
    case KY_USB_ERROR_BAD_TIMEOUT:
        return "Bad timeout";
    case KY_USB_ERROR_BAD_CONFIGURATION:
        return "Bad configuration";
    case KY_USB_ERROR_BAD_INTERFACE:
        return "Bad interface";
    case KY_USB_ERROR_BLOCKED:
        return "Transfer is blocked";
    case KY_USB_ERROR_UNKNOWN_ID:
        return "Device id unknown";
    case KY_USB_ERROR_OTHER:
        return "Other ky_usb error";
    default:
        return "Other usb error";
    }
}

// An unknown id counts as gone because the device can no longer be reached through it.
// KY_USB_ERROR_NOT_OPENED and KY_USB_ERROR_BLOCKED do not count, since the same device may accept
// a later call.
bool ky_usb_is_device_gone(int code)
{
    return code == KY_USB_ERROR_NOT_PLUGGED || code == KY_USB_ERROR_UNKNOWN_ID ||
           code == LIBUSB_ERROR_NO_DEVICE;
}
