#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Plain description types of the ky_usb library. No Qt here: the library is meant to
// stay usable from any C++ code that links libusb.

enum UsbEventType : int { USB_EVENT_ARRIVED = 1, USB_EVENT_LEFT = 2, USB_EVENT_BOTH = 3 };

typedef void (*ky_usb_event_callback)(int deviceId, UsbEventType event, void *userData);

enum ky_usb_error : int {
    KY_USB_SUCCESS = 0,
    KY_USB_ERROR_NOT_PLUGGED = -100,
    KY_USB_ERROR_NOT_OPENED = -101,
    KY_USB_ERROR_BAD_ENDPOINT = -102,
    KY_USB_ERROR_BAD_TIMEOUT = -103,
    KY_USB_ERROR_BAD_CONFIGURATION = -104,
    KY_USB_ERROR_BAD_INTERFACE = -105,
    KY_USB_ERROR_BLOCKED = -106,
    KY_USB_ERROR_UNKNOWN_ID = -107,
    KY_USB_ERROR_OTHER = -198
};

struct endpoint_infos
{
    uint8_t address = 0;
    uint8_t attributes = 0;
    uint16_t maxPacketSize = 0;
    uint8_t interval = 0;
    uint8_t refresh = 0;
    uint8_t synchAddress = 0;
};

struct interface_infos
{
    uint8_t alternateSetting = 0;
    uint8_t interfaceClass = 0;
    uint8_t interfaceSubClass = 0;
    uint8_t interfaceProtocol = 0;
    std::vector<endpoint_infos> endpoints;
};

struct configuration_infos
{
    // attributes byte in the low byte, maximum power byte in the high byte
    uint16_t attributesAndPower = 0;
    std::multimap<uint8_t, interface_infos> interfaces;
};

struct device_infos
{
    device_infos(uint16_t vendorId = 0, uint16_t productId = 0, uint8_t bus = 255, uint8_t port = 255,
                 const std::vector<uint8_t> &portPath = {});

    // True when this description, used as a filter, matches `other`.
    bool describes(const device_infos &other) const;
    bool operator<(const device_infos &other) const;

    uint16_t vendorId;
    uint16_t productId;
    uint8_t bus;
    uint8_t port;
    std::vector<uint8_t> portPath;
    std::map<uint8_t, configuration_infos> configurations;
};

struct communication_config
{
    static constexpr uint32_t UnsetTimeout = 0xFFFFFFFFu;

    communication_config(int32_t configuration = -1, int32_t interface = -1, uint8_t inEndpoint = 255,
                         uint8_t outEndpoint = 255, uint32_t receiveTimeout = UnsetTimeout,
                         uint32_t sendTimeout = UnsetTimeout);

    int32_t configuration;
    int32_t interface;
    uint8_t inEndpoint;
    uint8_t outEndpoint;
    uint32_t receiveTimeout;
    uint32_t sendTimeout;
};
