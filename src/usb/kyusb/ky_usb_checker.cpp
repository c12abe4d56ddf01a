/*
 * Watches the bus and reports arrivals and departures to registered callbacks. init() creates the
 * libusb context, run() loops until stopRunning(), and close() destroys the context after the loop
 * has ended. Both ways of watching, libusb's hot-plug events and the comparison of device lists,
 * meet in hotplug_callback_device(), which hands over to dispatch(). There the device's
 * descriptors are gathered, matched against the filters and passed to the Manager, whose id then
 * goes to the callbacks. Where both locks are needed, contextLock_ is taken before registryLock_,
 * and new code has to keep that order.
 */
#include "ky_usb_checker.h"

#include "ky_usb_manager.h"
#include "ky_usb_shims.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

namespace ky_usb {

namespace {
constexpr int HotplugWaitSeconds = 2;
}

// Orders by type first and by filter only within the same type. Registration compares by event
// alone, so two callbacks for the same event rank as equivalent, which the multiset allows.
bool Checker::event_t::operator<(const event_t &other) const
{
    if (type != other.type)
        return type < other.type;
    return filter < other.filter;
}

// Clears an earlier stop request, so a checker can be started again after close(). ready_ is set
// last, and a failed libusb start leaves it untouched with a null context.
bool Checker::init(int intervalUs)
{
    if (intervalUs < 1) {
        std::fprintf(stderr, "Interval must be positive\n");
        return false;
    }
    interval_ = intervalUs;
    stopRequested_ = false;
    const int rc = ky_usb_init_libusb(&context_);
    if (rc != 0) {
        std::fprintf(stderr, "Libusb init failed : %s\n", ky_usb_strerror_libusb(rc));
        context_ = nullptr;
        return false;
    }
    ky_usb_set_debug(context_, 0);
    hotplugAvailable_ = ky_usb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
    if (!hotplugAvailable_) {
        std::fprintf(stdout, "Hotplug not available on this platform\n");
        std::fflush(stdout);
    }
    ready_ = true;
    return true;
}

void Checker::stopRunning()
{
    {
        // The flag changes under the lock the polling loop sleeps with. Otherwise a stop could
        // fall between the loop's test of the flag and the start of its wait, and the wake-up
        // would be lost for a whole interval.
        std::lock_guard<std::mutex> sleeping(sleepLock_);
        stopRequested_ = true;
        running_ = false;
    }
    sleepWake_.notify_all();
    // The context lives until close(), which comes only after the loop has ended.
    if (ready_ && hotplugAvailable_ && context_)
        ky_usb_interrupt_event_handler(context_);
}

void Checker::close()
{
    if (!ready_) {
        std::fprintf(stderr, "Can't close because not ready : call init() first\n");
        return;
    }
    {
        // The loop holds this lock while it uses the context, so the context cannot be freed in
        // the middle of a pass. The hot-plug callback is deregistered first because its handle
        // belongs to the context.
        std::lock_guard<std::mutex> guard(contextLock_);
        if (hasHotplugHandle_) {
            ky_usb_hotplug_deregister_callback(context_, hotplugHandle_);
            hasHotplugHandle_ = false;
        }
        ky_usb_exit_libusb(context_);
        context_ = nullptr;
        std::lock_guard<std::mutex> registry(registryLock_);
        registrations_.clear();
    }
    ready_ = false;
}

// Registering the same event twice keeps both entries, and both callbacks are called. Devices
// already reported are not replayed to a late registration, so one that should hear of devices
// present at start must be made before run().
void Checker::registerEvent(const event_t &event, ky_usb_event_callback callback, void *userData)
{
    std::lock_guard<std::mutex> guard(registryLock_);
    registrations_.insert(Registration{event, callback, userData});
}

void Checker::run()
{
    if (!ready_) {
        std::fprintf(stderr, "Can't start running because not ready : call init() first\n");
        return;
    }
    running_ = !stopRequested_;
    if (!running_)
        return;
    if (hotplugAvailable_) {
        // LIBUSB_HOTPLUG_ENUMERATE makes libusb report devices that are already attached as
        // arrivals. Polling gets the same effect from known_ being empty on its first pass.
        const int rc = ky_usb_hotplug_register_callback(
            context_, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &Checker::hotplug_callback_device, this, &hotplugHandle_);
        if (rc != 0) {
            std::fprintf(stderr, "Register callback failed : %s\n", ky_usb_strerror_libusb(rc));
            running_ = false;
            return;
        }
        hasHotplugHandle_ = true;
    }
    // Both flags are tested because a stop may come just before running_ was set to true above;
    // stopRequested_ still holds it then.
    while (running_ && !stopRequested_) {
        {
            std::lock_guard<std::mutex> guard(contextLock_);
            if (hotplugAvailable_) {
                // Asleep in libusb until an event comes or stopRunning() interrupts the wait;
                // the bound only limits what a lost wake-up could cost. Transfers of other
                // threads are completed by whichever thread handles events, so none waits on
                // this one.
                timeval wait{HotplugWaitSeconds, 0};
                const int rc = ky_usb_handle_events_timeout_completed(context_, &wait, nullptr);
                if (rc != 0 && rc != LIBUSB_ERROR_INTERRUPTED)
                    std::fprintf(stderr, "Handle events failed : %s\n", ky_usb_strerror_libusb(rc));
                // Skips the sleep below, as the wait has already taken place inside libusb;
                // interval_ matters only when polling.
                continue;
            }
            pollCycle();
        }
        std::unique_lock<std::mutex> sleeping(sleepLock_);
        // The predicate makes the sleep ignore spurious wake-ups and end early only for a stop.
        // contextLock_ has been released by now, so it is not held while sleeping.
        sleepWake_.wait_for(sleeping, std::chrono::microseconds(interval_),
                            [this] { return stopRequested_.load(); });
    }
    // These references must be dropped before close() ends the libusb context the devices belong
    // to.
    for (libusb_device *device : known_)
        ky_usb_unref_device(device);
    known_.clear();
}

// Starts from a copy of the known devices and strikes off each one still listed; what remains has
// left. With A and B known and B and C listed, B is struck off, C is reported as arrived and A as
// departed, and known_ ends as B and C.
void Checker::pollCycle()
{
    std::vector<libusb_device *> candidates = known_;
    libusb_device **list = nullptr;
    const ssize_t count = ky_usb_get_device_list(&list, context_);
    // Returning with known_ unchanged keeps a failed listing from looking like the departure of
    // every device.
    if (count < 0) {
        std::fprintf(stderr, "Get device list error : %s\n", ky_usb_strerror_libusb(static_cast<int>(count)));
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device *device = list[i];
        auto it = std::find(candidates.begin(), candidates.end(), device);
        if (it != candidates.end()) {
            candidates.erase(it);
        } else {
            // Our own reference keeps the identity valid for the next comparison.
            known_.push_back(ky_usb_ref_device(device));
            hotplug_callback_device(context_, device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, this);
        }
    }
    for (libusb_device *device : candidates) {
        // The departure is reported before our reference is dropped, so the device pointer is
        // still valid in dispatch().
        hotplug_callback_device(context_, device, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, this);
        known_.erase(std::find(known_.begin(), known_.end(), device));
        ky_usb_unref_device(device);
    }
    // The 1 also drops the list's own reference on each device; those in known_ survive through
    // the reference taken above.
    ky_usb_free_device_list(list, 1);
}

int LIBUSB_CALL Checker::hotplug_callback_device(libusb_context *context, libusb_device *device,
                                                 libusb_hotplug_event event, void *userData)
{
    if (!userData) {
        std::fprintf(stderr, "user_data = NULL\n");
        return 0;
    }
    Checker *checker = static_cast<Checker *>(userData);
    if (context != checker->context_) {
        std::fprintf(stdout, "Error : contexts are different\n");
        std::fflush(stdout);
        return 0;
    }
    UsbEventType type = static_cast<UsbEventType>(0);
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)
        type = USB_EVENT_ARRIVED;
    else if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT)
        type = USB_EVENT_LEFT;
    checker->dispatch(device, type);
    // libusb keeps a hot-plug callback registered only while it returns 0, so errors return 0 too.
    return 0;
}

void Checker::dispatch(libusb_device *device, UsbEventType event)
{
    libusb_device_descriptor descriptor{};
    int rc = ky_usb_get_device_descriptor(device, &descriptor);
    if (rc != 0) {
        std::fprintf(stderr, "Error when getting device descriptor : %s\n", ky_usb_strerror_libusb(rc));
        return;
    }
    device_infos infos(descriptor.idVendor, descriptor.idProduct);
    if (infos.vendorId == 0 || infos.productId == 0) {
        std::fprintf(stderr, "Error : vendorId or productId null\n");
        return;
    }
    infos.bus = ky_usb_get_bus_number(device);
    infos.port = ky_usb_get_port_number(device);
    // USB allows at most seven port numbers in a path, so the buffer holds the deepest topology.
    // The call returns how many were filled in, and only those are copied.
    uint8_t path[7] = {};
    rc = ky_usb_get_port_numbers(device, path, sizeof(path));
    if (rc < 0) {
        std::fprintf(stderr, "Error when getting device ports : %s\n", ky_usb_strerror_libusb(rc));
        return;
    }
    infos.portPath.assign(path, path + rc);

    for (uint8_t index = 0; index < descriptor.bNumConfigurations; ++index) {
        libusb_config_descriptor *config = nullptr;
        rc = ky_usb_get_config_descriptor(device, index, &config);
        if (rc != 0 || !config) {
            std::fprintf(stderr, "Error when getting config descriptor %u : %s\n", index,
                         ky_usb_strerror_libusb(rc));
            continue;
        }
        configuration_infos configInfos;
        // Packs two bytes into one value, attributes low and power high: attributes 0x80 with
        // power 0x32 give 0x3280.
        configInfos.attributesAndPower =
            static_cast<uint16_t>(config->bmAttributes | (config->MaxPower << 8));
        for (uint8_t i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface &interface = config->interface[i];
            for (int alt = 0; alt < interface.num_altsetting; ++alt) {
                const libusb_interface_descriptor &setting = interface.altsetting[alt];
                interface_infos interfaceInfos;
                interfaceInfos.alternateSetting = setting.bAlternateSetting;
                interfaceInfos.interfaceClass = setting.bInterfaceClass;
                interfaceInfos.interfaceSubClass = setting.bInterfaceSubClass;
                interfaceInfos.interfaceProtocol = setting.bInterfaceProtocol;
                for (uint8_t e = 0; e < setting.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor &ep = setting.endpoint[e];
                    interfaceInfos.endpoints.push_back(endpoint_infos{ep.bEndpointAddress, ep.bmAttributes,
                                                                      ep.wMaxPacketSize, ep.bInterval,
                                                                      ep.bRefresh, ep.bSynchAddress});
                }
                configInfos.interfaces.emplace(setting.bInterfaceNumber, interfaceInfos);
            }
        }
        infos.configurations.emplace(config->bConfigurationValue, configInfos);
        ky_usb_free_config_descriptor(config);
    }

    struct Pending
    {
        ky_usb_event_callback callback;
        void *userData;
    };
    // Matching callbacks are collected under the lock and called after it is released, so a
    // callback may itself register events without deadlocking.
    std::vector<Pending> pending;
    int id = -1;
    {
        std::lock_guard<std::mutex> guard(registryLock_);
        bool handled = false;
        for (const Registration &registration : registrations_) {
            if (!registration.event.filter.describes(infos))
                continue;
            // The Manager is told once per event however many filters match, and all callbacks
            // receive the same id. It is told even if the matching registrations want the other
            // event type, but not if no filter matches. registryLock_ is held during the call, so
            // handleEvent() must not lead back into registerEvent().
            if (!handled) {
                id = Manager::getInstance().handleEvent(device, event, infos);
                handled = true;
            }
            if (registration.event.type == USB_EVENT_BOTH || registration.event.type == event)
                pending.push_back(Pending{registration.callback, registration.userData});
        }
    }
    // Callbacks run on the thread that is handling libusb events, or in the polling loop, so a
    // slow one delays later events.
    for (const Pending &p : pending)
        p.callback(id, event, p.userData);
}

} // namespace ky_usb
