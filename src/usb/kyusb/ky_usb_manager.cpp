/*
 * Keeps the registry of USB devices and packetizers and runs the checker on its own thread.
 * handleEvent turns an arrival into a configured Handler under a new id, and a departure into an
 * unplugged one; callers reach both kinds of object through their ids. lock_ guards the maps and
 * the id counters, lifecycleLock_ guards starting and stopping, and stop takes lifecycleLock_
 * first. Stopping also drops the registered configurations, so they must be registered again for
 * the next run.
 */
#include "ky_usb_manager.h"

#include "ky_usb_handler.h"
#include "ky_usb_packetizer.h"

#include <cstdio>

namespace ky_usb {

Manager &Manager::getInstance()
{
    static Manager instance;
    return instance;
}

// A std::thread destroyed while joinable terminates the process, so the join has to happen before
// the members go.
Manager::~Manager()
{
    stop();
}

bool Manager::start(int intervalUs)
{
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    if (watchThread_.joinable()) {
        // A second start would leak a context and race the running thread.
        std::fprintf(stderr, "ky_usb is already running\n");
        return true;
    }
    // Set up before the thread exists: when this fails nothing is joinable and start can be tried
    // again.
    if (!checker_.init(intervalUs)) {
        std::fprintf(stderr, "Checker init failed\n");
        return false;
    }
    watchThread_ = std::thread([this] { checker_.run(); });
    return true;
}

bool Manager::isStarted()
{
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    // True from a successful start until stop has joined the thread, even if run has returned
    // earlier.
    return watchThread_.joinable();
}

void Manager::stop()
{
    std::lock_guard<std::mutex> lifecycle(lifecycleLock_);
    // Asked first, since the join waits for run to return. lock_ is not held during the join,
    // because handleEvent on the watch thread may need it to finish. For the same reason stop must
    // not be called from that thread: it would join itself.
    checker_.stopRunning();
    if (watchThread_.joinable())
        watchThread_.join();
    {
        std::lock_guard<std::mutex> guard(lock_);
        handlers_.clear(); // each handler closes its handle in its destructor
        packetizers_.clear();
        configs_.clear();
    }
    if (checker_.isReady())
        checker_.close();
}

void Manager::registerEvent(ky_usb_event_callback callback, UsbEventType type, const device_infos &filter,
                            void *userData)
{
    checker_.registerEvent(Checker::event_t{type, filter}, callback, userData);
}

void Manager::registerEvent(ky_usb_event_callback callback, UsbEventType type, uint16_t vendorId,
                            uint16_t productId, uint8_t bus, uint8_t port,
                            const std::vector<uint8_t> &portPath, void *userData)
{
    registerEvent(callback, type, device_infos(vendorId, productId, bus, port, portPath), userData);
}

// Takes effect on later arrivals; handlers already in the registry keep the configuration they
// got.
void Manager::registerConfig(const device_infos &filter, bool openOnPlug, const communication_config &config)
{
    std::lock_guard<std::mutex> guard(lock_);
    configs_.emplace(filter, std::make_pair(openOnPlug, config)); // an equal filter keeps the first entry
}

int Manager::handleEvent(libusb_device *device, UsbEventType event, const device_infos &infos)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (event == USB_EVENT_LEFT) {
        for (auto &entry : handlers_) {
            // A handler that was unplugged answers null here, so its old entry cannot match a new
            // device that libusb placed at the same address.
            if (entry.second->getDevice() == device) {
                entry.second->setUnplugged();
                return entry.first;
            }
        }
        return -1;
    }
    if (event != USB_EVENT_ARRIVED)
        return -1;

    auto handler = std::make_unique<Handler>(infos);
    handler->setPlugged(device);
    // The default filter describes everything, so the first match is taken; after that only a
    // filter covered by the chosen one replaces it. Vendor 0x1234 with product 0 gives way to
    // 0x1234 with product 0x0010. When neither covers the other, the earlier in map order stays.
    device_infos chosenFilter;
    std::pair<bool, communication_config> chosen(false, communication_config());
    for (const auto &entry : configs_) {
        if (entry.first.describes(infos) && chosenFilter.describes(entry.first)) {
            chosenFilter = entry.first;
            chosen = entry.second;
        }
    }
    handler->setDefaultConfig(chosen.second);
    // Done before the handler enters the map; a failed opening still leaves the device registered.
    if (chosen.first)
        handler->openIFN();
    const int id = nextDeviceId_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

// The registry keeps ownership: the pointer holds until stop clears the map, also after the device
// left. An unknown id gives null.
Handler *Manager::getHandler(int id)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = handlers_.find(id);
    return it == handlers_.end() ? nullptr : it->second.get();
}

int Manager::newPacketizer()
{
    std::lock_guard<std::mutex> guard(lock_);
    const int id = nextPacketizerId_++;
    packetizers_.emplace(id, std::make_unique<Packetizer>());
    return id;
}

Packetizer *Manager::getPacketizer(int id)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = packetizers_.find(id);
    return it == packetizers_.end() ? nullptr : it->second.get();
}

} // namespace ky_usb
