#pragma once

#include "KySimDeviceThread.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One device on the simulated bus: what its descriptors say and how it answers bulk
// transfers. The default answers loop every OUT transfer back on the next IN transfer.
class KySimUsbDevice : public std::enable_shared_from_this<KySimUsbDevice>
{
public:
    struct Endpoint
    {
        uint8_t address = 0;
        uint8_t attributes = 2; // bulk
        uint16_t maxPacketSize = 64;
    };
    struct Interface
    {
        uint8_t number = 0;
        uint8_t alternateSetting = 0;
        uint8_t interfaceClass = 0xFF;
        uint8_t interfaceSubClass = 0;
        uint8_t protocol = 0;
        std::vector<Endpoint> endpoints;
    };
    struct Configuration
    {
        uint8_t value = 1;
        uint8_t attributes = 0x80;
        uint8_t maxPower = 50;
        std::vector<Interface> interfaces;
    };

    KySimUsbDevice(uint16_t vendorId, uint16_t productId);
    virtual ~KySimUsbDevice() = default;

    uint16_t vendorId;
    uint16_t productId;
    uint8_t bus = 1;
    uint8_t port = 1;
    std::vector<uint8_t> portPath{1};
    std::string serial = "SIM000000001";
    std::vector<Configuration> configurations;
    int activeConfiguration = 0;

    // Called by the bus without its lock held. Results are libusb codes.
    virtual int bulkOut(uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                        unsigned timeoutMs);
    virtual int bulkIn(uint8_t endpoint, uint8_t *data, int length, int *transferred, unsigned timeoutMs);
    // The device arrived on the bus (again).
    virtual void plugged();
    // The device left the bus: wake whatever waits in a transfer.
    virtual void unplugged();
    // Time the device takes to answer a request. A device that takes some answers on its own
    // thread (deviceThread()), while the host's thread waits.
    virtual int answerDelayUs() const { return 0; }
    KySimDeviceThread &deviceThread();

protected:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool gone_ = false;

private:
    std::vector<std::vector<uint8_t>> loopback_;
    std::mutex threadLock_;
    std::unique_ptr<KySimDeviceThread> thread_;
};
