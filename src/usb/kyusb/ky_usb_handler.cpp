/*
 * Holds one device through plugging, opening, transfers and departure. lock_ serialises everything
 * that touches the libusb handle and is held for the full length of a transfer, while the default
 * settings have a lock of their own. A departure may come in the middle of a transfer, so
 * setUnplugged() first clears plugged_ and cleans up only if the lock is free. Otherwise the
 * transfer in progress, or a later open, close or transfer, finds plugged_ false and does the
 * cleaning. Methods ending in Locked expect the caller to hold lock_.
 */
#include "ky_usb_handler.h"

#include "ky_usb_shims.h"

#include <algorithm>
#include <cstdio>

namespace ky_usb {

Handler::Handler(const device_infos &infos)
    : infos_(infos)
{}

Handler::~Handler()
{
    std::lock_guard<std::mutex> guard(lock_);
    closeLocked();
    releaseDeviceLocked();
}

void Handler::setPlugged(libusb_device *device)
{
    if (!device) {
        std::fprintf(stderr, "The device you provided is null\n");
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (plugged_) {
        std::fprintf(stderr, "This device is already plugged\n");
        return;
    }
    // device_ can outlast plugged_ when a departure found the lock taken. A new device is refused
    // until the old reference has been released, as overwriting it would lose that reference.
    if (device_) {
        std::fprintf(stderr, "This device is already set\n");
        return;
    }
    // Our own reference keeps the device valid for as long as the handler uses it.
    device_ = ky_usb_ref_device(device);
    matchDevice_ = device;
    plugged_ = true;
}

void Handler::setUnplugged()
{
    // Cleared before the lock is tried, so that whoever holds the lock sees the departure when it
    // checks again at the end of its transfer.
    plugged_ = false;
    matchDevice_ = nullptr;
    // Only tries the lock, since waiting would hold up event delivery for as long as a running
    // transfer lasts.
    std::unique_lock<std::mutex> guard(lock_, std::try_to_lock);
    if (guard.owns_lock()) {
        closeLocked();
        releaseDeviceLocked();
    }
}

void Handler::closeLocked()
{
    if (opened_) {
        ky_usb_close(handle_);
        handle_ = nullptr;
        opened_ = false;
    }
}

void Handler::releaseDeviceLocked()
{
    // While the device is plugged the reference is kept, so that a closed device can be opened
    // again.
    if (device_ && !plugged_) {
        ky_usb_unref_device(device_);
        device_ = nullptr;
    }
}

// Returns 0 for a device that is already open. An unplugged one is refused, and any handle or
// reference its departure left behind is released on the way.
int Handler::openIFN()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!plugged_) {
        closeLocked();
        releaseDeviceLocked();
        std::fprintf(stderr, "You can't open an unplugged device !!\n");
        return KY_USB_ERROR_NOT_PLUGGED;
    }
    if (opened_)
        return 0;
    // Opened into a local first, so handle_ and opened_ change together and opened_ is true only
    // with a handle from a successful open.
    libusb_device_handle *handle = nullptr;
    const int rc = ky_usb_open(device_, &handle);
    if (rc != 0) {
        std::fprintf(stderr, "Error when opening device : (%s) %s\n", ky_usb_error_name(rc),
                     ky_usb_strerror_libusb(rc));
        handle_ = nullptr;
        return rc;
    }
    handle_ = handle;
    opened_ = true;
    return 0;
}

// Closing a plugged device that is not open also returns 0. As transfers hold the lock, a close
// waits for the running one and never pulls the handle from under it.
int Handler::closeIFN()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!plugged_) {
        closeLocked();
        releaseDeviceLocked();
        std::fprintf(stderr, "You can't close an unplugged device !!\n");
        return KY_USB_ERROR_NOT_PLUGGED;
    }
    closeLocked();
    return 0;
}

// Uses configLock_ rather than lock_, so defaults can be read and changed while a long transfer is
// running.
void Handler::setDefaultConfig(const communication_config &config)
{
    std::lock_guard<std::mutex> guard(configLock_);
    defaultConfig_ = config;
}

communication_config Handler::getDefaultConfig() const
{
    std::lock_guard<std::mutex> guard(configLock_);
    return defaultConfig_;
}

// Works on one copy of the defaults, so a change made meanwhile cannot mix old and new values in a
// single call. A configuration of -1 with a default of 1 becomes 1; if the default is unset as
// well, the placeholder stays and transfer() rejects it.
int Handler::send(uint8_t *data, int length, int *transferred, uint32_t timeout, uint8_t endpoint,
                  int configuration, int interface, bool blocking)
{
    const communication_config defaults = getDefaultConfig();
    if (endpoint == 255)
        endpoint = defaults.outEndpoint;
    if (timeout == communication_config::UnsetTimeout)
        timeout = defaults.sendTimeout;
    if (configuration < 0)
        configuration = defaults.configuration;
    if (interface < 0)
        interface = defaults.interface;
    return transfer(data, length, transferred, endpoint, timeout, configuration, interface, blocking);
}

// Differs from send() only in taking the default inEndpoint and receiveTimeout. The direction
// itself follows from the endpoint address, where bit 7 marks input: 0x81 reads and 0x01 writes.
int Handler::receive(uint8_t *data, int length, int *transferred, uint32_t timeout, uint8_t endpoint,
                     int configuration, int interface, bool blocking)
{
    const communication_config defaults = getDefaultConfig();
    if (endpoint == 255)
        endpoint = defaults.inEndpoint;
    if (timeout == communication_config::UnsetTimeout)
        timeout = defaults.receiveTimeout;
    if (configuration < 0)
        configuration = defaults.configuration;
    if (interface < 0)
        interface = defaults.interface;
    return transfer(data, length, transferred, endpoint, timeout, configuration, interface, blocking);
}

int Handler::transfer(uint8_t *data, int length, int *transferred, uint8_t endpoint, uint32_t timeout,
                      int configuration, int interface, bool blocking)
{
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    // blocking decides only whether to wait for the lock. Once it is held, the bulk transfer runs
    // synchronously up to its timeout either way.
    if (blocking)
        guard.lock();
    else if (!guard.try_lock())
        return KY_USB_ERROR_BLOCKED;

    // Checked under the lock, because the device may have left while this call was waiting for it.
    if (!plugged_) {
        closeLocked();
        releaseDeviceLocked();
        std::fprintf(stderr, "You can't communicate with an unplugged device !!\n");
        return KY_USB_ERROR_NOT_PLUGGED;
    }
    if (!opened_) {
        std::fprintf(stderr, "You have to open the handler before communicating with it\n");
        return KY_USB_ERROR_NOT_OPENED;
    }
    if (endpoint == 255) {
        std::fprintf(stderr, "USB transfer error : Bad endpoint\n");
        return KY_USB_ERROR_BAD_ENDPOINT;
    }
    if (timeout == communication_config::UnsetTimeout) {
        std::fprintf(stderr, "Bad timeout\n");
        return KY_USB_ERROR_BAD_TIMEOUT;
    }
    if (configuration < 0) {
        std::fprintf(stderr, "USB transfer error : Bad configuration\n");
        return KY_USB_ERROR_BAD_CONFIGURATION;
    }
    if (interface < 0) {
        std::fprintf(stderr, "USB transfer error : Bad interface\n");
        return KY_USB_ERROR_BAD_INTERFACE;
    }

    if (configuration != currentConfiguration_) {
        // Interfaces are claimed within a configuration, and libusb wants them released before
        // another one is selected. A failed release is only logged, and the list is emptied
        // regardless.
        if (currentConfiguration_ != -1) {
            for (int claimed : claimedInterfaces_) {
                const int rc = ky_usb_release_interface(handle_, claimed);
                if (rc != 0)
                    std::fprintf(stderr, "USB transfer error : Failed to release interface : %s\n",
                                 ky_usb_strerror_libusb(rc));
            }
            claimedInterfaces_.clear();
        }
        int active = -1;
        int rc = ky_usb_get_configuration(handle_, &active);
        if (rc != 0) {
            std::fprintf(stderr, "USB transfer error : Failed to get configuration : %s\n",
                         ky_usb_strerror_libusb(rc));
            return rc;
        }
        // Selecting the configuration that is already active would make the device perform a light
        // reset, so it is set only when it differs.
        if (active != configuration) {
            rc = ky_usb_set_configuration(handle_, configuration);
            if (rc != 0) {
                std::fprintf(stderr, "USB transfer error : Failed to set configuration : %s\n",
                             ky_usb_strerror_libusb(rc));
                return rc;
            }
        }
        // Recorded only after success, so a failed switch is attempted again by the next transfer
        // that asks for this configuration.
        currentConfiguration_ = configuration;
    }
    if (std::find(claimedInterfaces_.begin(), claimedInterfaces_.end(), interface) ==
        claimedInterfaces_.end()) {
        const int rc = ky_usb_claim_interface(handle_, interface);
        if (rc != 0) {
            std::fprintf(stderr, "USB transfer error : Failed to claim interface : %s\n",
                         ky_usb_strerror_libusb(rc));
            return rc;
        }
        claimedInterfaces_.push_back(interface);
    }

    int done = 0;
    const int rc = ky_usb_bulk_transfer(handle_, endpoint, data, length, &done, timeout, 0);
    // Filled in after a failed transfer too, since part of the data may have moved before a
    // timeout. Returns above this point leave it untouched, so callers should give it a starting
    // value.
    if (transferred)
        *transferred = done;
    if (rc != 0)
        std::fprintf(stderr, "USB transfer error : %s\n", ky_usb_strerror_libusb(rc));
    // The device may have left while we were waiting: the departure path could not
    // take the lock, so the handle is closed here.
    if (!plugged_) {
        closeLocked();
        releaseDeviceLocked();
    }
    return rc;
}

// Needs a plugged and opened device, because the string is read through the open handle. serial is
// written only on success.
int Handler::getSerialNumber(std::string &serial)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!plugged_) {
        std::fprintf(stderr, "You can't get the serial number of an unplugged device !!\n");
        return KY_USB_ERROR_NOT_PLUGGED;
    }
    if (!opened_) {
        std::fprintf(stderr, "You have to open the handler before getting the serial number\n");
        return KY_USB_ERROR_NOT_OPENED;
    }
    libusb_device_descriptor descriptor{};
    int rc = ky_usb_get_device_descriptor(device_, &descriptor);
    if (rc != 0) {
        std::fprintf(stderr, "An error occured when getting device descriptor : %s\n",
                     ky_usb_strerror_libusb(rc));
        return rc;
    }
    unsigned char buffer[13] = {};
    rc = ky_usb_get_string_descriptor(handle_, descriptor.iSerialNumber, buffer, sizeof(buffer));
    if (rc < 0) {
        std::fprintf(stderr, "An error occured when getting serial number string descriptor : %s\n",
                     ky_usb_strerror_libusb(rc));
        return rc;
    }
    // The result code doubles as the length, so the string takes exactly the bytes received, at
    // most the 13 of the buffer, and does not depend on a terminating zero.
    serial.assign(reinterpret_cast<const char *>(buffer), static_cast<size_t>(rc));
    return 0;
}

} // namespace ky_usb
