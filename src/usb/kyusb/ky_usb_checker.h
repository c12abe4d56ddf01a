#pragma once

#include "ky_usb_types.h"

#include <libusb.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace ky_usb {

// Owns the libusb context and runs the watch loop: hot-plug events where libusb has
// them, waited for in libusb until one comes, and a comparison of device lists every
// interval otherwise.
class Checker
{
public:
    struct event_t
    {
        UsbEventType type;
        device_infos filter;
        bool operator<(const event_t &other) const;
    };

    Checker() = default;
    Checker(const Checker &) = delete;
    Checker &operator=(const Checker &) = delete;

    bool init(int intervalUs);
    void close();
    void run();
    // Also effective before run() started: a stop that comes first is not lost. Wakes the loop
    // from its wait, so it ends at once.
    void stopRunning();
    void registerEvent(const event_t &event, ky_usb_event_callback callback, void *userData);
    bool isRunning() const { return running_.load(); }
    bool isReady() const { return ready_.load(); }
    bool hotplugAvailable() const { return hotplugAvailable_; }

    static int LIBUSB_CALL hotplug_callback_device(libusb_context *context, libusb_device *device,
                                                   libusb_hotplug_event event, void *userData);

private:
    struct Registration
    {
        event_t event;
        ky_usb_event_callback callback;
        void *userData;
        bool operator<(const Registration &other) const { return event < other.event; }
    };

    void dispatch(libusb_device *device, UsbEventType event);
    void pollCycle();

    int interval_ = 10000;
    libusb_context *context_ = nullptr;
    libusb_hotplug_callback_handle hotplugHandle_ = 0;
    bool hasHotplugHandle_ = false;
    bool hotplugAvailable_ = false;
    std::atomic<bool> ready_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    // The polling loop's sleep, cut short by a stop.
    std::mutex sleepLock_;
    std::condition_variable sleepWake_;
    std::mutex contextLock_;
    std::multiset<Registration> registrations_;
    std::mutex registryLock_;
    std::vector<libusb_device *> known_;
};

} // namespace ky_usb
