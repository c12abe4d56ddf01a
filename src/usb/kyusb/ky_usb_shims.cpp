/*
 * Forwards the library's USB calls to a table of function pointers. Each forwarding function
 * fetches the current table through be() and calls the matching entry, passing the result back
 * unchanged. The table is libusb's own until ky_usb_set_backend puts another in place. Only the
 * two error text functions bypass it.
 */
#include "ky_usb_shims.h"

#include <atomic>

namespace {

ssize_t realGetDeviceList(libusb_context *ctx, libusb_device ***list)
{
    return libusb_get_device_list(ctx, list);
}

// libusb_set_option takes variable arguments, so it cannot stand in the table itself; this wrapper
// gives it a fixed signature.
void realSetDebug(libusb_context *ctx, int level)
{
    libusb_set_option(ctx, LIBUSB_OPTION_LOG_LEVEL, level);
}

int realHotplugRegister(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                        int deviceClass, libusb_hotplug_callback_fn callback, void *userData,
                        libusb_hotplug_callback_handle *handle)
{
    return libusb_hotplug_register_callback(ctx, events, flags, vendorId, productId, deviceClass, callback,
                                            userData, handle);
}

int realHasCapability(uint32_t capability)
{
    return libusb_has_capability(capability);
}

// Filled by position, so the order must follow the fields of ky_usb_backend. The compiler catches
// a slip only where the signatures differ: claim and release, or bus number and port number, could
// be swapped unnoticed.
const ky_usb_backend realBackend = {
    libusb_init,
    libusb_exit,
    realGetDeviceList,
    libusb_free_device_list,
    libusb_ref_device,
    libusb_unref_device,
    libusb_get_device_descriptor,
    libusb_get_config_descriptor,
    libusb_get_config_descriptor_by_value,
    libusb_free_config_descriptor,
    libusb_get_bus_number,
    libusb_get_port_number,
    libusb_get_port_numbers,
    libusb_open,
    libusb_close,
    libusb_get_string_descriptor_ascii,
    libusb_get_configuration,
    libusb_set_configuration,
    libusb_claim_interface,
    libusb_release_interface,
    libusb_bulk_transfer,
    realSetDebug,
    realHasCapability,
    realHotplugRegister,
    libusb_hotplug_deregister_callback,
    libusb_handle_events_timeout_completed,
    libusb_interrupt_event_handler,
};

// Holds a pointer to the table, not a copy, so a replacement must stay alive and in place for as
// long as it is set.
std::atomic<const ky_usb_backend *> currentBackend{&realBackend};

// The acquire load pairs with the release store in ky_usb_set_backend: a thread that sees a new
// table also sees the entries written before it was set. The table is loaded anew on each call, so
// nothing ties two successive calls to the same backend.
inline const ky_usb_backend &be()
{
    return *currentBackend.load(std::memory_order_acquire);
}

} // namespace

const ky_usb_backend *ky_usb_libusb_backend()
{
    return &realBackend;
}

void ky_usb_set_backend(const ky_usb_backend *backend)
{
    // Null is mapped to the real table here, which is why be() can dereference the pointer without
    // a check.
    currentBackend.store(backend ? backend : &realBackend, std::memory_order_release);
}

const ky_usb_backend *ky_usb_get_backend()
{
    return currentBackend.load(std::memory_order_acquire);
}

int ky_usb_init_libusb(libusb_context **ctx)
{
    return be().init(ctx);
}

void ky_usb_exit_libusb(libusb_context *ctx)
{
    be().exit(ctx);
}

// Takes the list before the context, the reverse of libusb and of the table entry, so the two are
// swapped here. The result is the number of devices or a negative error code.
ssize_t ky_usb_get_device_list(libusb_device ***list, libusb_context *ctx)
{
    return be().get_device_list(ctx, list);
}

void ky_usb_free_device_list(libusb_device **list, int unrefDevices)
{
    be().free_device_list(list, unrefDevices);
}

// A device taken from a list must be referenced before the list is freed with unrefDevices set, or
// the pointer may dangle.
libusb_device *ky_usb_ref_device(libusb_device *dev)
{
    return be().ref_device(dev);
}

void ky_usb_unref_device(libusb_device *dev)
{
    be().unref_device(dev);
}

int ky_usb_get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc)
{
    return be().get_device_descriptor(dev, desc);
}

int ky_usb_get_config_descriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config)
{
    return be().get_config_descriptor(dev, index, config);
}

// Looks up by the value the configuration carries in its descriptor, whereas
// ky_usb_get_config_descriptor counts positions from 0. A device with a single configuration of
// value 1 is reached by index 0 or by value 1.
int ky_usb_get_config_descriptor_by_value(libusb_device *dev, uint8_t value,
                                          libusb_config_descriptor **config)
{
    return be().get_config_descriptor_by_value(dev, value, config);
}

void ky_usb_free_config_descriptor(libusb_config_descriptor *config)
{
    be().free_config_descriptor(config);
}

uint8_t ky_usb_get_bus_number(libusb_device *dev)
{
    return be().get_bus_number(dev);
}

uint8_t ky_usb_get_port_number(libusb_device *dev)
{
    return be().get_port_number(dev);
}

int ky_usb_get_port_numbers(libusb_device *dev, uint8_t *numbers, int length)
{
    return be().get_port_numbers(dev, numbers, length);
}

int ky_usb_open(libusb_device *dev, libusb_device_handle **handle)
{
    return be().open(dev, handle);
}

// The handle is invalid afterwards, so claimed interfaces have to be released before this call.
void ky_usb_close(libusb_device_handle *handle)
{
    be().close(handle);
}

int ky_usb_get_string_descriptor(libusb_device_handle *handle, uint8_t index, unsigned char *data, int length)
{
    return be().get_string_descriptor_ascii(handle, index, data, length);
}

int ky_usb_get_configuration(libusb_device_handle *handle, int *config)
{
    return be().get_configuration(handle, config);
}

int ky_usb_set_configuration(libusb_device_handle *handle, int config)
{
    return be().set_configuration(handle, config);
}

int ky_usb_claim_interface(libusb_device_handle *handle, int interface)
{
    return be().claim_interface(handle, interface);
}

int ky_usb_release_interface(libusb_device_handle *handle, int interface)
{
    return be().release_interface(handle, interface);
}

// The last parameter is accepted and dropped. The direction comes from bit 7 of the endpoint
// address: 0x81 reads into data, 0x01 writes from it. A timeout of 0 waits without limit.
int ky_usb_bulk_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                         int length, int *transferred, unsigned int timeout, int /*ignored*/)
{
    return be().bulk_transfer(handle, endpoint, data, length, transferred, timeout);
}

void ky_usb_set_debug(libusb_context *ctx, int level)
{
    be().set_debug(ctx, level);
}

int ky_usb_has_capability(uint32_t capability)
{
    return be().has_capability(capability);
}

// The handle filled in here is what ky_usb_hotplug_deregister_callback needs to end the
// registration.
int ky_usb_hotplug_register_callback(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                                     int deviceClass, libusb_hotplug_callback_fn callback, void *userData,
                                     libusb_hotplug_callback_handle *handle)
{
    return be().hotplug_register_callback(ctx, events, flags, vendorId, productId, deviceClass, callback,
                                          userData, handle);
}

void ky_usb_hotplug_deregister_callback(libusb_context *ctx, libusb_hotplug_callback_handle handle)
{
    be().hotplug_deregister_callback(ctx, handle);
}

// Runs pending libusb events, hotplug callbacks among them, on the calling thread and waits at
// most the time in tv. A non-null completed lets it return early once another thread has set the
// value to nonzero.
int ky_usb_handle_events_timeout_completed(libusb_context *ctx, struct timeval *tv, int *completed)
{
    return be().handle_events_timeout_completed(ctx, tv, completed);
}

// Wakes a thread waiting in ky_usb_handle_events_timeout_completed, so that it need not sit out
// its timeout.
void ky_usb_interrupt_event_handler(libusb_context *ctx)
{
    be().interrupt_event_handler(ctx);
}

// Error texts never depend on the backend: a simulated bus speaks libusb's codes.
const char *ky_usb_error_name(int code)
{
    return libusb_error_name(code);
}

// Knows libusb's codes only; the values of ky_usb_error from -100 downwards are not among them.
const char *ky_usb_strerror_libusb(int code)
{
    return libusb_strerror(code);
}
