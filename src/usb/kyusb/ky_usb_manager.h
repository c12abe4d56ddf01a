/*
 * Declares the single object that ties device detection to the handlers and packetizers callers
 * use. Filters and configurations are registered, start launches the watch thread, and handleEvent
 * feeds arrivals and departures into the registry. The getters lend raw pointers that stop
 * invalidates.
 */
#pragma once

#include "ky_usb_checker.h"
#include "ky_usb_types.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ky_usb {

// Forward declarations are enough for the unique_ptr maps because ~Manager is defined in the .cpp,
// where both types are complete.
class Handler;
class Packetizer;

// Process-wide owner of the checker, the watch thread and the device registry.
class Manager
{
public:
    static Manager &getInstance();
    ~Manager();

    bool start(int intervalUs);
    void stop();
    bool isStarted();

    void registerEvent(ky_usb_event_callback callback, UsbEventType type, const device_infos &filter,
                       void *userData);
    void registerEvent(ky_usb_event_callback callback, UsbEventType type, uint16_t vendorId,
                       uint16_t productId, uint8_t bus, uint8_t port, const std::vector<uint8_t> &portPath,
                       void *userData);
    void registerConfig(const device_infos &filter, bool openOnPlug, const communication_config &config);

    // Returns the id of the device concerned, or -1 for a departure that matches no plugged
    // handler and for any other event value.
    int handleEvent(libusb_device *device, UsbEventType event, const device_infos &infos);
    Handler *getHandler(int id);

    int newPacketizer();
    Packetizer *getPacketizer(int id);

private:
    Manager() = default;

    Checker checker_;
    std::thread watchThread_;
    std::map<int, std::unique_ptr<Handler>> handlers_;
    int nextDeviceId_ = 0;
    // Guards the three maps and both id counters, not the checker or the thread.
    std::mutex lock_;
    std::map<int, std::unique_ptr<Packetizer>> packetizers_;
    int nextPacketizerId_ = 0;
    std::map<device_infos, std::pair<bool, communication_config>> configs_;
    // Serialises start and stop against each other.
    std::mutex lifecycleLock_;
};

} // namespace ky_usb
