#pragma once

#include "ky_usb_types.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct libusb_device;
struct libusb_device_handle;

namespace ky_usb {

// One device that matched a registered filter. Lives from its arrival until the
// manager stops, also after the device left (then every operation returns -100).
class Handler
{
public:
    explicit Handler(const device_infos &infos);
    ~Handler();
    Handler(const Handler &) = delete;
    Handler &operator=(const Handler &) = delete;

    void setPlugged(libusb_device *device);
    // Called on the watch thread at departure. Never waits for a transfer in flight:
    // that transfer is failing anyway, and waiting here would hold libusb's event
    // handling the transfer needs to end. The handle is closed by whoever next holds
    // the handler lock.
    void setUnplugged();
    int openIFN();
    int closeIFN();
    void setDefaultConfig(const communication_config &config);

    int send(uint8_t *data, int length, int *transferred, uint32_t timeout, uint8_t endpoint,
             int configuration, int interface, bool blocking);
    int receive(uint8_t *data, int length, int *transferred, uint32_t timeout, uint8_t endpoint,
                int configuration, int interface, bool blocking);
    int transfer(uint8_t *data, int length, int *transferred, uint8_t endpoint, uint32_t timeout,
                 int configuration, int interface, bool blocking);

    // The device while plugged, null after departure; only for matching departures.
    libusb_device *getDevice() const { return matchDevice_.load(); }
    bool isPlugged() const { return plugged_.load(); }
    bool isOpened() const { return opened_.load(); }
    const device_infos &getInfos() const { return infos_; }
    communication_config getDefaultConfig() const;
    int getSerialNumber(std::string &serial);

private:
    void closeLocked();
    void releaseDeviceLocked();

    libusb_device *device_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
    device_infos infos_;
    communication_config defaultConfig_;
    int currentConfiguration_ = -1;
    std::vector<int> claimedInterfaces_;
    std::mutex lock_;
    std::atomic<bool> plugged_{false};
    std::atomic<bool> opened_{false};
    std::atomic<libusb_device *> matchDevice_{nullptr};
    mutable std::mutex configLock_;
};

} // namespace ky_usb
