#pragma once

#include <libusb.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class KySimUsbDevice;

// A USB bus in memory, installed as the ky_usb backend (ky_usb_set_backend), so that
// ky_usb and everything above it run unchanged against simulated devices. It plays
// libusb's part: device lists, descriptors, hot-plug events delivered from
// handle_events, handles, configurations, interface claims and bulk transfers.
// Faults can be armed per call kind; counters show how often each call was made.
class KySimBus
{
public:
    enum Call {
        Call_Init,
        Call_GetDeviceList,
        Call_GetDeviceDescriptor,
        Call_GetConfigDescriptor,
        Call_GetPortNumbers,
        Call_Open,
        Call_GetConfiguration,
        Call_SetConfiguration,
        Call_ClaimInterface,
        Call_ReleaseInterface,
        Call_BulkOut,
        Call_BulkIn,
        Call_HotplugRegister,
        Call_HandleEvents,
        Call_Count
    };

    static KySimBus &instance();

    // Installs the bus as ky_usb's backend and forgets every device and fault.
    void install(bool hotplug = true);
    void uninstall();
    void reset(bool hotplug);

    void plug(const std::shared_ptr<KySimUsbDevice> &device);
    void unplug(const std::shared_ptr<KySimUsbDevice> &device);

    // The next `times` calls of this kind fail with `code` (a libusb code).
    void failNext(Call call, int code, int times = 1);
    int callCount(Call call) const;
    int openHandles() const;
    int liveContexts() const;
    // CPU time the simulated devices spent answering bulk transfers: on their own threads for
    // devices that take time to answer, on the calling thread for instant ones.
    long long deviceCpuNs() const { return deviceCpuNs_.load(); }
    // The calling thread's CPU time in nanoseconds.
    static long long threadCpuNs();

    // Backend entry points (static so that they fit the function table).
    static int init(libusb_context **ctx);
    static void exit(libusb_context *ctx);
    static ssize_t getDeviceList(libusb_context *ctx, libusb_device ***list);
    static void freeDeviceList(libusb_device **list, int unref);
    static libusb_device *refDevice(libusb_device *dev);
    static void unrefDevice(libusb_device *dev);
    static int getDeviceDescriptor(libusb_device *dev, libusb_device_descriptor *desc);
    static int getConfigDescriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config);
    static int getConfigDescriptorByValue(libusb_device *dev, uint8_t value,
                                          libusb_config_descriptor **config);
    static void freeConfigDescriptor(libusb_config_descriptor *config);
    static uint8_t getBusNumber(libusb_device *dev);
    static uint8_t getPortNumber(libusb_device *dev);
    static int getPortNumbers(libusb_device *dev, uint8_t *numbers, int length);
    static int open(libusb_device *dev, libusb_device_handle **handle);
    static void close(libusb_device_handle *handle);
    static int getStringDescriptorAscii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                        int length);
    static int getConfiguration(libusb_device_handle *handle, int *config);
    static int setConfiguration(libusb_device_handle *handle, int config);
    static int claimInterface(libusb_device_handle *handle, int interface);
    static int releaseInterface(libusb_device_handle *handle, int interface);
    static int bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                            int length, int *transferred, unsigned int timeout);
    static void setDebug(libusb_context *ctx, int level);
    static int hasCapability(uint32_t capability);
    static int hotplugRegister(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                               int deviceClass, libusb_hotplug_callback_fn callback, void *userData,
                               libusb_hotplug_callback_handle *handle);
    static void hotplugDeregister(libusb_context *ctx, libusb_hotplug_callback_handle handle);
    static int handleEvents(libusb_context *ctx, struct timeval *tv, int *completed);
    static void interruptEventHandler(libusb_context *ctx);

private:
    // One appearance of a device on the bus: plugging the same device again makes a
    // new node, as libusb makes a new device structure.
    struct Node
    {
        std::shared_ptr<KySimUsbDevice> device;
        bool present = false;
        int refs = 0;
    };
    struct Handle
    {
        Node *node;
        std::vector<int> claimed;
    };
    struct Event
    {
        Node *node;
        libusb_hotplug_event event;
    };

    KySimBus() = default;
    int takeFault(Call call);
    static Node *node(libusb_device *dev) { return reinterpret_cast<Node *>(dev); }
    static libusb_device *dev(Node *node) { return reinterpret_cast<libusb_device *>(node); }
    bool present(Node *node) const;

    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::deque<Event> pending_;
    // Wakes handleEvents() when an event is pending or the wait is interrupted.
    std::condition_variable_any events_;
    bool interrupted_ = false;
    std::atomic<long long> deviceCpuNs_{0};
    bool hotplug_ = true;
    libusb_hotplug_callback_fn callback_ = nullptr;
    void *callbackData_ = nullptr;
    libusb_context *callbackContext_ = nullptr;
    int contexts_ = 0;
    int handles_ = 0;
    int calls_[Call_Count] = {};
    std::map<int, std::pair<int, int>> faults_; // call -> (code, times)
};
