/*
 * Declares the table of USB operations and the functions that call through it. A caller uses the
 * ky_usb_ functions, which look up the table in force and pass their arguments on. Contexts,
 * devices, handles and descriptors belong to the backend that produced them, so they must go back
 * to that same one. This is why the table may be exchanged only between runs.
 */
#pragma once

#include <libusb.h>

// Thin shims over libusb: one function per libusb call, with the same arguments and
// result. Every libusb call of the library goes through them, and they go through a
// replaceable table, so that a simulated bus can stand where the real one is.

struct ky_usb_backend
{
    // The entries are called without a null check, so a replacement table has to fill all of them,
    // even those it answers with a mere error code.
    int (*init)(libusb_context **ctx);
    void (*exit)(libusb_context *ctx);
    // The context comes first here, as in libusb, while ky_usb_get_device_list takes it second.
    ssize_t (*get_device_list)(libusb_context *ctx, libusb_device ***list);
    void (*free_device_list)(libusb_device **list, int unrefDevices);
    libusb_device *(*ref_device)(libusb_device *dev);
    void (*unref_device)(libusb_device *dev);
    int (*get_device_descriptor)(libusb_device *dev, libusb_device_descriptor *desc);
    int (*get_config_descriptor)(libusb_device *dev, uint8_t index, libusb_config_descriptor **config);
    // Allocates a descriptor as the lookup by index does; both results are freed through
    // free_config_descriptor.
    int (*get_config_descriptor_by_value)(libusb_device *dev, uint8_t value,
                                          libusb_config_descriptor **config);
    void (*free_config_descriptor)(libusb_config_descriptor *config);
    uint8_t (*get_bus_number)(libusb_device *dev);
    uint8_t (*get_port_number)(libusb_device *dev);
    // Writes the chain of ports from the root down to the device and returns how many it wrote, or
    // a negative code when length is too small.
    int (*get_port_numbers)(libusb_device *dev, uint8_t *numbers, int length);
    int (*open)(libusb_device *dev, libusb_device_handle **handle);
    void (*close)(libusb_device_handle *handle);
    // Returns the number of bytes written to data, or a negative code.
    int (*get_string_descriptor_ascii)(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                       int length);
    int (*get_configuration)(libusb_device_handle *handle, int *config);
    int (*set_configuration)(libusb_device_handle *handle, int config);
    int (*claim_interface)(libusb_device_handle *handle, int interface);
    int (*release_interface)(libusb_device_handle *handle, int interface);
    // Lacks the trailing ignored argument that ky_usb_bulk_transfer accepts.
    int (*bulk_transfer)(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                         int length, int *transferred, unsigned int timeout);
    // Takes the level as a plain int, so a replacement need not deal with libusb's option list.
    void (*set_debug)(libusb_context *ctx, int level);
    int (*has_capability)(uint32_t capability);
    int (*hotplug_register_callback)(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                                     int deviceClass, libusb_hotplug_callback_fn callback, void *userData,
                                     libusb_hotplug_callback_handle *handle);
    void (*hotplug_deregister_callback)(libusb_context *ctx, libusb_hotplug_callback_handle handle);
    int (*handle_events_timeout_completed)(libusb_context *ctx, struct timeval *tv, int *completed);
    // Must be callable from another thread than the one handling events, as its purpose is to wake
    // that one.
    void (*interrupt_event_handler)(libusb_context *ctx);
};

// The real libusb.
const ky_usb_backend *ky_usb_libusb_backend();
// Replaces the backend; null restores libusb. Only while the library is stopped.
void ky_usb_set_backend(const ky_usb_backend *backend);
// Not null, even when null was passed to ky_usb_set_backend: the libusb table is returned then.
const ky_usb_backend *ky_usb_get_backend();

int ky_usb_init_libusb(libusb_context **ctx);
// Comes last for a context: its devices must be unreferenced and its handles closed before.
void ky_usb_exit_libusb(libusb_context *ctx);
ssize_t ky_usb_get_device_list(libusb_device ***list, libusb_context *ctx);
// Frees the array; a nonzero unrefDevices also drops the reference the list held on each device.
void ky_usb_free_device_list(libusb_device **list, int unrefDevices);
libusb_device *ky_usb_ref_device(libusb_device *dev);
void ky_usb_unref_device(libusb_device *dev);
int ky_usb_get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc);
int ky_usb_get_config_descriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config);
int ky_usb_get_config_descriptor_by_value(libusb_device *dev, uint8_t value,
                                          libusb_config_descriptor **config);
void ky_usb_free_config_descriptor(libusb_config_descriptor *config);
uint8_t ky_usb_get_bus_number(libusb_device *dev);
uint8_t ky_usb_get_port_number(libusb_device *dev);
int ky_usb_get_port_numbers(libusb_device *dev, uint8_t *numbers, int length);
// On success the handle must be ended with ky_usb_close; on failure there is nothing to close.
int ky_usb_open(libusb_device *dev, libusb_device_handle **handle);
void ky_usb_close(libusb_device_handle *handle);
int ky_usb_get_string_descriptor(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                 int length);
int ky_usb_get_configuration(libusb_device_handle *handle, int *config);
// Fails while interfaces are claimed on the device, so they are released before a switch and
// claimed again after it.
int ky_usb_set_configuration(libusb_device_handle *handle, int config);
// Needed before a transfer on an endpoint of that interface.
int ky_usb_claim_interface(libusb_device_handle *handle, int interface);
int ky_usb_release_interface(libusb_device_handle *handle, int interface);
// A transfer that timed out may still have moved data, so transferred matters next to the result.
int ky_usb_bulk_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                         int length, int *transferred, unsigned int timeout, int ignored);
void ky_usb_set_debug(libusb_context *ctx, int level);
int ky_usb_has_capability(uint32_t capability);
// With the enumerate flag the callback can run for devices already present before this returns, so
// whatever userData points to must be ready beforehand.
int ky_usb_hotplug_register_callback(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                                     int deviceClass, libusb_hotplug_callback_fn callback, void *userData,
                                     libusb_hotplug_callback_handle *handle);
void ky_usb_hotplug_deregister_callback(libusb_context *ctx, libusb_hotplug_callback_handle handle);
// The timeval bounds the wait; a zero one handles what is pending and returns.
int ky_usb_handle_events_timeout_completed(libusb_context *ctx, struct timeval *tv, int *completed);
void ky_usb_interrupt_event_handler(libusb_context *ctx);
// Gives the name of the constant, for logs, while ky_usb_strerror_libusb gives a readable
// sentence. Both strings are libusb's and must not be freed.
const char *ky_usb_error_name(int code);
const char *ky_usb_strerror_libusb(int code);
