/*
 * Simulates a USB bus in memory behind a table of static functions shaped like libusb calls. The
 * entry points reach one shared bus object, whose recursive mutex guards the node list, pending
 * hot-plug events, call counters and armed faults. Opaque libusb device and handle pointers are
 * really Node and Handle pointers, cast back and forth. A typical run installs the bus, plugs
 * devices in, and lets the caller list, open and transfer, while plug and unplug queue events that
 * handleEvents delivers. Nodes stay allocated after an unplug until the next reset, so device
 * pointers and handles must not be used across a reset.
 */
#include "KySimBus.h"

#include "KySimUsbDevice.h"
#include "ky_usb_shims.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {

// The table is filled by position, so the order must match the fields of ky_usb_backend.
// Neighbours with the same signature, such as getBusNumber and getPortNumber, would swap without a
// compile error.
const ky_usb_backend simBackend = {
    KySimBus::init,
    KySimBus::exit,
    KySimBus::getDeviceList,
    KySimBus::freeDeviceList,
    KySimBus::refDevice,
    KySimBus::unrefDevice,
    KySimBus::getDeviceDescriptor,
    KySimBus::getConfigDescriptor,
    KySimBus::getConfigDescriptorByValue,
    KySimBus::freeConfigDescriptor,
    KySimBus::getBusNumber,
    KySimBus::getPortNumber,
    KySimBus::getPortNumbers,
    KySimBus::open,
    KySimBus::close,
    KySimBus::getStringDescriptorAscii,
    KySimBus::getConfiguration,
    KySimBus::setConfiguration,
    KySimBus::claimInterface,
    KySimBus::releaseInterface,
    KySimBus::bulkTransfer,
    KySimBus::setDebug,
    KySimBus::hasCapability,
    KySimBus::hotplugRegister,
    KySimBus::hotplugDeregister,
    KySimBus::handleEvents,
    KySimBus::interruptEventHandler,
};

} // namespace

// The static entry points have no object of their own and find their state here. The local static
// is built on first use, and C++ makes that initialisation thread-safe.
KySimBus &KySimBus::instance()
{
    static KySimBus bus;
    return bus;
}

void KySimBus::install(bool hotplug)
{
    // Resetting first means the backend starts with an empty bus, no faults and zeroed call
    // counters.
    reset(hotplug);
    ky_usb_set_backend(&simBackend);
}

// Only the backend pointer is withdrawn. Nodes and counters stay as they are, so call counts can
// still be read afterwards.
void KySimBus::uninstall()
{
    ky_usb_set_backend(nullptr);
}

// Devices still on the bus are told they are unplugged before their nodes go. The handle and
// context counts are not reset, so anything left open before the reset still shows in
// openHandles() and liveContexts().
void KySimBus::reset(bool hotplug)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (auto &n : nodes_) {
        if (n->present)
            n->device->unplugged();
    }
    nodes_.clear();
    // Pending events hold raw node pointers, so they must be dropped together with the nodes.
    pending_.clear();
    hotplug_ = hotplug;
    callback_ = nullptr;
    callbackData_ = nullptr;
    callbackContext_ = nullptr;
    interrupted_ = false;
    std::fill(std::begin(calls_), std::end(calls_), 0);
    faults_.clear();
    deviceCpuNs_ = 0;
}

// An arrival is queued only while a callback is registered. Without one, the device is found
// through getDeviceList() or by a later registration that asks for enumeration.
void KySimBus::plug(const std::shared_ptr<KySimUsbDevice> &device)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    device->plugged();
    auto n = std::make_unique<Node>();
    n->device = device;
    n->present = true;
    if (callback_)
        pending_.push_back(Event{n.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
    // The event above takes the raw pointer before this move empties n. The node itself does not
    // move when the vector grows, because the vector holds only owning pointers.
    nodes_.push_back(std::move(n));
    events_.notify_all();
}

// The node is marked absent rather than erased, because handles, device lists and the queued event
// may still point at it. Nodes from earlier appearances are already absent and are skipped, so
// unplugging a device that is not on the bus queues nothing.
void KySimBus::unplug(const std::shared_ptr<KySimUsbDevice> &device)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (auto &n : nodes_) {
        if (n->device == device && n->present) {
            n->present = false;
            device->unplugged();
            if (callback_)
                pending_.push_back(Event{n.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT});
        }
    }
    events_.notify_all();
}

// Arming a call kind again replaces its earlier code and count instead of adding to them. A code
// of 0 would read as no fault, since the callers test for a nonzero result.
void KySimBus::failNext(Call call, int code, int times)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    faults_[call] = std::make_pair(code, times);
}

int KySimBus::callCount(Call call) const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return calls_[call];
}

int KySimBus::openHandles() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return handles_;
}

int KySimBus::liveContexts() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return contexts_;
}

// Entry points that can fail on demand call this first. The call is counted before the lookup, so
// callCount() includes the failed ones. With times = 2, the first call lowers the count to 1, the
// second lowers it to 0 and erases the entry, and the third returns 0.
int KySimBus::takeFault(Call call)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    ++calls_[call];
    auto it = faults_.find(call);
    if (it == faults_.end())
        return 0;
    const int code = it->second.first;
    if (--it->second.second <= 0)
        faults_.erase(it);
    return code;
}

// The answer holds only for the moment of the check, because the lock is released on return and
// another thread may unplug the device right after.
bool KySimBus::present(Node *n) const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return n && n->present;
}

// An armed fault returns before anything is allocated, so a failed init leaves *ctx untouched and
// the context count unchanged. The allocated int serves only as a unique address, which
// handleEvents() compares to tell contexts apart; exit() must delete it as the same type.
int KySimBus::init(libusb_context **ctx)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_Init))
        return rc;
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    ++bus.contexts_;
    *ctx = reinterpret_cast<libusb_context *>(new int(0));
    return 0;
}

void KySimBus::exit(libusb_context *ctx)
{
    KySimBus &bus = instance();
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    --bus.contexts_;
    delete reinterpret_cast<int *>(ctx);
}

ssize_t KySimBus::getDeviceList(libusb_context *, libusb_device ***list)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_GetDeviceList))
        return rc;
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    std::vector<Node *> present;
    for (auto &n : bus.nodes_) {
        if (n->present)
            present.push_back(n.get());
    }
    // One extra slot holds the null terminator by which freeDeviceList() finds the end. The
    // returned count leaves it out: two present devices give an array of three and a result of 2.
    auto **result = new libusb_device *[present.size() + 1];
    for (size_t i = 0; i < present.size(); ++i) {
        // Each listed device carries a reference for the caller, given back by freeDeviceList()
        // with unref set or by separate unrefDevice() calls.
        ++present[i]->refs;
        result[i] = dev(present[i]);
    }
    result[present.size()] = nullptr;
    *list = result;
    return static_cast<ssize_t>(present.size());
}

void KySimBus::freeDeviceList(libusb_device **list, int unref)
{
    if (!list)
        return;
    if (unref) {
        for (libusb_device **d = list; *d; ++d)
            unrefDevice(*d);
    }
    delete[] list;
}

libusb_device *KySimBus::refDevice(libusb_device *d)
{
    KySimBus &bus = instance();
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    ++node(d)->refs;
    return d;
}

// Reaching zero frees nothing; the bus owns the node until reset().
void KySimBus::unrefDevice(libusb_device *d)
{
    KySimBus &bus = instance();
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    --node(d)->refs;
}

// There is no presence check, so the descriptor can still be read through a node whose device has
// been unplugged.
int KySimBus::getDeviceDescriptor(libusb_device *d, libusb_device_descriptor *desc)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_GetDeviceDescriptor))
        return rc;
    const KySimUsbDevice &device = *node(d)->device;
    std::memset(desc, 0, sizeof(*desc));
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->bMaxPacketSize0 = 64;
    desc->idVendor = device.vendorId;
    desc->idProduct = device.productId;
    // This index must match the one getStringDescriptorAscii() accepts, or the serial number can
    // no longer be read.
    desc->iSerialNumber = 3;
    desc->bNumConfigurations = static_cast<uint8_t>(device.configurations.size());
    return 0;
}

namespace {

// Builds a descriptor tree of separate arrays: interfaces, their alternate settings, and the
// endpoints of each setting. The caller owns it and must return it through freeConfigDescriptor(),
// which relies on the counts stored here. The value-initialised allocations leave fields that are
// not set below at zero or null.
libusb_config_descriptor *buildConfig(const KySimUsbDevice::Configuration &c)
{
    auto *config = new libusb_config_descriptor();
    config->bLength = LIBUSB_DT_CONFIG_SIZE;
    config->bDescriptorType = LIBUSB_DT_CONFIG;
    config->bConfigurationValue = c.value;
    config->bmAttributes = c.attributes;
    config->MaxPower = c.maxPower;
    // libusb groups alternate settings under one interface entry per interface number.
    std::vector<uint8_t> numbers;
    // Collects distinct interface numbers in order of first appearance. Entries numbered 0, 0 and
    // 1 give two interfaces, the first with two alternate settings and the second with one.
    for (const auto &i : c.interfaces) {
        if (std::find(numbers.begin(), numbers.end(), i.number) == numbers.end())
            numbers.push_back(i.number);
    }
    config->bNumInterfaces = static_cast<uint8_t>(numbers.size());
    auto *interfaces = new libusb_interface[numbers.size()];
    for (size_t n = 0; n < numbers.size(); ++n) {
        std::vector<const KySimUsbDevice::Interface *> alts;
        for (const auto &i : c.interfaces) {
            if (i.number == numbers[n])
                alts.push_back(&i);
        }
        auto *settings = new libusb_interface_descriptor[alts.size()]();
        for (size_t a = 0; a < alts.size(); ++a) {
            const auto &src = *alts[a];
            auto &dst = settings[a];
            dst.bLength = LIBUSB_DT_INTERFACE_SIZE;
            dst.bDescriptorType = LIBUSB_DT_INTERFACE;
            dst.bInterfaceNumber = src.number;
            dst.bAlternateSetting = src.alternateSetting;
            dst.bInterfaceClass = src.interfaceClass;
            dst.bInterfaceSubClass = src.interfaceSubClass;
            dst.bInterfaceProtocol = src.protocol;
            dst.bNumEndpoints = static_cast<uint8_t>(src.endpoints.size());
            auto *endpoints = new libusb_endpoint_descriptor[src.endpoints.size()]();
            for (size_t e = 0; e < src.endpoints.size(); ++e) {
                endpoints[e].bLength = LIBUSB_DT_ENDPOINT_SIZE;
                endpoints[e].bDescriptorType = LIBUSB_DT_ENDPOINT;
                endpoints[e].bEndpointAddress = src.endpoints[e].address;
                endpoints[e].bmAttributes = src.endpoints[e].attributes;
                endpoints[e].wMaxPacketSize = src.endpoints[e].maxPacketSize;
            }
            dst.endpoint = endpoints;
        }
        interfaces[n].altsetting = settings;
        interfaces[n].num_altsetting = static_cast<int>(alts.size());
    }
    config->interface = interfaces;
    return config;
}

} // namespace

// The index is a position in the device's list, not the configuration value: a device whose only
// configuration has value 1 offers it at index 0.
int KySimBus::getConfigDescriptor(libusb_device *d, uint8_t index, libusb_config_descriptor **config)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_GetConfigDescriptor))
        return rc;
    const KySimUsbDevice &device = *node(d)->device;
    if (index >= device.configurations.size())
        return LIBUSB_ERROR_NOT_FOUND;
    *config = buildConfig(device.configurations[index]);
    return 0;
}

// Looks up by configuration value, the first match winning. It does not pass through takeFault(),
// so it is neither counted nor affected by faults armed for Call_GetConfigDescriptor.
int KySimBus::getConfigDescriptorByValue(libusb_device *d, uint8_t value, libusb_config_descriptor **config)
{
    const KySimUsbDevice &device = *node(d)->device;
    for (const auto &c : device.configurations) {
        if (c.value == value) {
            *config = buildConfig(c);
            return 0;
        }
    }
    return LIBUSB_ERROR_NOT_FOUND;
}

// Undoes buildConfig() from the inside out, since each outer array holds the pointers needed to
// free the inner ones. The counts in the descriptor must be unchanged since it was built.
void KySimBus::freeConfigDescriptor(libusb_config_descriptor *config)
{
    if (!config)
        return;
    for (uint8_t n = 0; n < config->bNumInterfaces; ++n) {
        const libusb_interface &interface = config->interface[n];
        for (int a = 0; a < interface.num_altsetting; ++a)
            delete[] interface.altsetting[a].endpoint;
        delete[] interface.altsetting;
    }
    delete[] config->interface;
    delete config;
}

uint8_t KySimBus::getBusNumber(libusb_device *d)
{
    return node(d)->device->bus;
}

uint8_t KySimBus::getPortNumber(libusb_device *d)
{
    return node(d)->device->port;
}

int KySimBus::getPortNumbers(libusb_device *d, uint8_t *numbers, int length)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_GetPortNumbers))
        return rc;
    const auto &path = node(d)->device->portPath;
    // A path that does not fit is refused whole: three ports with room for two gives
    // LIBUSB_ERROR_OVERFLOW and leaves the buffer untouched.
    if (static_cast<int>(path.size()) > length)
        return LIBUSB_ERROR_OVERFLOW;
    std::copy(path.begin(), path.end(), numbers);
    return static_cast<int>(path.size());
}

// The fault check comes before the presence check, so an armed code wins even for an absent
// device. Only a successful open raises the counts and sets *handle, which the caller must later
// pass to close().
int KySimBus::open(libusb_device *d, libusb_device_handle **handle)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_Open))
        return rc;
    if (!bus.present(node(d)))
        return LIBUSB_ERROR_NO_DEVICE;
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    ++bus.handles_;
    ++node(d)->refs;
    *handle = reinterpret_cast<libusb_device_handle *>(new Handle{node(d), {}});
    return 0;
}

// Works after an unplug too, because the node outlives the device's presence. Interface claims
// still held vanish with the handle.
void KySimBus::close(libusb_device_handle *handle)
{
    if (!handle)
        return;
    KySimBus &bus = instance();
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    auto *h = reinterpret_cast<Handle *>(handle);
    --bus.handles_;
    --h->node->refs;
    delete h;
}

int KySimBus::getStringDescriptorAscii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                       int length)
{
    auto *h = reinterpret_cast<Handle *>(handle);
    if (!instance().present(h->node))
        return LIBUSB_ERROR_NO_DEVICE;
    if (index != 3 || length < 1)
        return LIBUSB_ERROR_INVALID_PARAM;
    const std::string &serial = h->node->device->serial;
    // One byte is kept for the terminator, and a longer serial is cut. Ten characters with length
    // 8 copy 7, put the zero in data[7] and return 7; length 1 yields only the terminator and
    // returns 0.
    const int n = std::min(length - 1, static_cast<int>(serial.size()));
    std::memcpy(data, serial.data(), static_cast<size_t>(n));
    data[n] = 0;
    return n;
}

int KySimBus::getConfiguration(libusb_device_handle *handle, int *config)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_GetConfiguration))
        return rc;
    auto *h = reinterpret_cast<Handle *>(handle);
    if (!bus.present(h->node))
        return LIBUSB_ERROR_NO_DEVICE;
    *config = h->node->device->activeConfiguration;
    return 0;
}

int KySimBus::setConfiguration(libusb_device_handle *handle, int config)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_SetConfiguration))
        return rc;
    auto *h = reinterpret_cast<Handle *>(handle);
    if (!bus.present(h->node))
        return LIBUSB_ERROR_NO_DEVICE;
    const auto &configs = h->node->device->configurations;
    // An unknown value is rejected before anything changes. The active configuration is stored on
    // the device, so other handles to it see the new value as well.
    if (std::none_of(configs.begin(), configs.end(), [config](const auto &c) { return c.value == config; }))
        return LIBUSB_ERROR_NOT_FOUND;
    h->node->device->activeConfiguration = config;
    return 0;
}

// Claims are recorded per handle and need the device to be present.
int KySimBus::claimInterface(libusb_device_handle *handle, int interface)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_ClaimInterface))
        return rc;
    auto *h = reinterpret_cast<Handle *>(handle);
    if (!bus.present(h->node))
        return LIBUSB_ERROR_NO_DEVICE;
    h->claimed.push_back(interface);
    return 0;
}

// Removes one matching claim. Presence is not checked, so a claim can still be released after the
// device has been unplugged.
int KySimBus::releaseInterface(libusb_device_handle *handle, int interface)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_ReleaseInterface))
        return rc;
    auto *h = reinterpret_cast<Handle *>(handle);
    auto it = std::find(h->claimed.begin(), h->claimed.end(), interface);
    if (it == h->claimed.end())
        return LIBUSB_ERROR_NOT_FOUND;
    h->claimed.erase(it);
    return 0;
}

// Passes the transfer to the simulated device unless an armed fault or an absent device settles it
// first. The bus mutex is not held while the device answers, so other threads can plug, unplug or
// interrupt during a long transfer.
int KySimBus::bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                           int length, int *transferred, unsigned int timeout)
{
    KySimBus &bus = instance();
    auto *h = reinterpret_cast<Handle *>(handle);
    // Bit 7 of the endpoint address gives the direction: 0x81 is an IN endpoint, 0x02 an OUT one.
    // It also selects which fault and counter apply.
    const bool in = (endpoint & 0x80) != 0;
    int done = 0;
    int rc = bus.takeFault(in ? Call_BulkIn : Call_BulkOut);
    if (rc == 0) {
        if (!bus.present(h->node))
            rc = LIBUSB_ERROR_NO_DEVICE;
        else {
            KySimUsbDevice &device = *h->node->device;
            // The lambda captures locals by reference, so it must finish before this function
            // returns, whichever thread runs it. Both clock readings are taken inside it because
            // the CPU clock is per thread and their difference means something only on the thread
            // doing the work. The total is atomic since it is updated without the bus mutex.
            auto answer = [&] {
                const long long start = threadCpuNs();
                const int result = in ? device.bulkIn(endpoint, data, length, &done, timeout)
                                      : device.bulkOut(endpoint, data, length, &done, timeout);
                bus.deviceCpuNs_ += threadCpuNs() - start;
                return result;
            };
            // A device that takes time answers on its own thread while this one sleeps, as a
            // host sleeps in the kernel during a real transfer; an instant one answers here.
            rc = device.answerDelayUs() > 0 ? device.deviceThread().run(answer) : answer();
        }
    }
    // Written on failure as well, so a partial count from the device reaches the caller; after a
    // fault or a missing device it is 0.
    if (transferred)
        *transferred = done;
    return rc;
}

void KySimBus::setDebug(libusb_context *, int) {}

int KySimBus::hasCapability(uint32_t capability)
{
    KySimBus &bus = instance();
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    return capability == LIBUSB_CAP_HAS_HOTPLUG ? bus.hotplug_ : 0;
}

// There is one callback slot, so a new registration replaces the previous one.
int KySimBus::hotplugRegister(libusb_context *ctx, int, int flags, int, int, int,
                              libusb_hotplug_callback_fn callback, void *userData,
                              libusb_hotplug_callback_handle *handle)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_HotplugRegister))
        return rc;
    std::vector<Node *> present;
    {
        // Setting the callback and listing the present devices under one lock leaves no gap: a
        // device plugged earlier is in the list, and one plugged later is queued as an event for
        // handleEvents().
        std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
        bus.callback_ = callback;
        bus.callbackData_ = userData;
        bus.callbackContext_ = ctx;
        for (auto &n : bus.nodes_) {
            if (n->present)
                present.push_back(n.get());
        }
    }
    *handle = 1;
    // libusb reports the devices already present from inside the registration.
    if (flags & LIBUSB_HOTPLUG_ENUMERATE) {
        // The callback runs after the lock is released, so it does not hold up other threads that
        // use the bus.
        for (Node *n : present)
            callback(ctx, dev(n), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, userData);
    }
    return 0;
}

// Undelivered events are dropped, so a later registration does not receive events queued for this
// callback.
void KySimBus::hotplugDeregister(libusb_context *, libusb_hotplug_callback_handle)
{
    KySimBus &bus = instance();
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    bus.callback_ = nullptr;
    bus.callbackData_ = nullptr;
    bus.callbackContext_ = nullptr;
    bus.pending_.clear();
}

// Waits under the lock, takes the queued events, then calls back with the lock released. Timeouts
// and interrupts return 0 just as delivered events do, so the result does not tell them apart.
int KySimBus::handleEvents(libusb_context *ctx, struct timeval *tv, int *)
{
    KySimBus &bus = instance();
    if (int rc = bus.takeFault(Call_HandleEvents))
        return rc;
    // As libusb: asleep until an event for this context comes, the time is up, or
    // interruptEventHandler() is called (also before the wait began).
    const auto wait = tv ? std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec)
                         : std::chrono::microseconds(0);
    std::deque<Event> events;
    libusb_hotplug_callback_fn callback = nullptr;
    void *userData = nullptr;
    {
        std::unique_lock<std::recursive_mutex> guard(bus.mutex_);
        // The wait gives up one level of the recursive mutex, so this thread must hold it only
        // once here; otherwise plug() and interruptEventHandler() on other threads would stay
        // blocked. The predicate is rechecked after every wake, which covers spurious wakeups and
        // events meant for another context.
        bus.events_.wait_for(guard, wait, [&bus, ctx] {
            return bus.interrupted_ || (ctx == bus.callbackContext_ && !bus.pending_.empty());
        });
        // Clearing the flag uses up the interrupt, so the next call can sleep again.
        bus.interrupted_ = false;
        // Events stay queued when this context is not the registered one, ready for the context
        // that is.
        if (ctx != bus.callbackContext_)
            return 0;
        // Swapping the queue out lets callbacks plug or unplug devices without disturbing the loop
        // below; events they add wait for the next call.
        events.swap(bus.pending_);
        callback = bus.callback_;
        userData = bus.callbackData_;
    }
    for (const Event &e : events) {
        if (callback)
            callback(ctx, dev(e.node), e.event, userData);
    }
    return 0;
}

void KySimBus::interruptEventHandler(libusb_context *)
{
    KySimBus &bus = instance();
    // Setting the flag under the lock keeps it from slipping in between the waiter's check and its
    // sleep, where the wake would be lost.
    std::lock_guard<std::recursive_mutex> guard(bus.mutex_);
    bus.interrupted_ = true;
    bus.events_.notify_all();
}

// Time spent asleep does not count on this clock. Seconds and nanoseconds are joined in 64 bits: 2
// s and 5 ns become 2000000005.
long long KySimBus::threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
