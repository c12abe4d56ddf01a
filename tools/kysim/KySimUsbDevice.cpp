/*
 * Gives a simulated USB device its default behaviour: each OUT transfer is queued as one packet,
 * and IN transfers take the packets back in order. Plugging in empties the queue, and unplugging
 * makes later transfers fail. The queue and the gone flag share one mutex, while the device
 * thread, created on first use, has its own.
 */
#include "KySimUsbDevice.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>

KySimUsbDevice::KySimUsbDevice(uint16_t vendorId, uint16_t productId)
    : vendorId(vendorId)
    , productId(productId)
{}

int KySimUsbDevice::bulkOut(uint8_t, const uint8_t *data, int length, int *transferred, unsigned)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (gone_)
        return LIBUSB_ERROR_NO_DEVICE;
    loopback_.emplace_back(data, data + length);
    *transferred = length;
    return 0;
}

int KySimUsbDevice::bulkIn(uint8_t, uint8_t *data, int length, int *transferred, unsigned)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (gone_)
        return LIBUSB_ERROR_NO_DEVICE;
    *transferred = 0;
    if (loopback_.empty())
        return LIBUSB_ERROR_TIMEOUT;
    const std::vector<uint8_t> packet = loopback_.front();
    loopback_.erase(loopback_.begin());
    const int n = std::min<int>(length, static_cast<int>(packet.size()));
    std::memcpy(data, packet.data(), static_cast<size_t>(n));
    *transferred = n;
    // The packet is already off the queue, so what did not fit is lost: reading 64 bytes with
    // length 16 delivers 16 and reports an overflow.
    return static_cast<int>(packet.size()) > length ? LIBUSB_ERROR_OVERFLOW : 0;
}

void KySimUsbDevice::plugged()
{
    std::lock_guard<std::mutex> guard(mutex_);
    gone_ = false;
    loopback_.clear();
}

void KySimUsbDevice::unplugged()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        gone_ = true;
    }
    // The flag is set under the mutex first, so a woken waiter finds it already changed.
    wake_.notify_all();
}

KySimDeviceThread &KySimUsbDevice::deviceThread()
{
    std::lock_guard<std::mutex> guard(threadLock_);
    if (!thread_)
        thread_ = std::make_unique<KySimDeviceThread>();
    return *thread_;
}
