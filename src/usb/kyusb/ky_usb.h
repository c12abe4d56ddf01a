#pragma once

// The flat interface of the ky_usb library: all that the rest of the program calls.
// Result codes: 0 success, -100..-107 (ky_usb_error) or libusb's own negative codes.

#include "ky_usb_types.h"

#include <cstdint>
#include <string>
#include <vector>

bool ky_usb_init(int intervalUs);
void ky_usb_exit();
bool ky_usb_is_running();

void ky_usb_register_event(ky_usb_event_callback callback, UsbEventType type, const device_infos &filter,
                           void *userData);
void ky_usb_register_event(ky_usb_event_callback callback, UsbEventType type, uint16_t vendorId,
                           uint16_t productId, uint8_t bus, uint8_t port,
                           const std::vector<uint8_t> &portPath, void *userData);
void ky_usb_register_config(const device_infos &filter, bool openOnPlug, const communication_config &config);

int ky_usb_open_device(int id);
int ky_usb_close_device(int id);
int ky_usb_get_device_infos(int id, device_infos &infos);
int ky_usb_get_device_serial_number(int id, std::string &serial);
int ky_usb_change_device_default_config(int id, const communication_config &config);

int ky_usb_sendTo(int id, uint8_t *data, int length, int *transferred, uint32_t timeout, uint8_t endpoint,
                  int configuration, int interface, bool blocking);
int ky_usb_receiveFrom(int id, uint8_t *data, int length, int *transferred, uint32_t timeout,
                       uint8_t endpoint, int configuration, int interface, bool blocking);
int ky_usb_sendAndReceive(int id, uint8_t *sendData, int sendLength, int *sent, uint8_t *receiveData,
                          int receiveLength, int *received, const communication_config &config);
int ky_usb_receive_ignore_timeout(int id, uint8_t *data, int length, int *received, uint32_t timeout,
                                  uint8_t endpoint, int configuration, int interface);

int ky_usb_create_packetizer();
uint16_t ky_usb_packetizer_format(int packetizerId, uint8_t type, const uint8_t *payload, int length,
                                  uint8_t *packet, int *ignored);
bool ky_usb_packetizer_verify(int packetizerId, const uint8_t *packet, uint16_t counter);

const char *ky_usb_strerror(int code);
// Whether a transfer's result means the device has left the bus: nothing sent to it again can
// succeed, and its departure is reported on its own.
bool ky_usb_is_device_gone(int code);
