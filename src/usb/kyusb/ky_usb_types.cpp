/*
 * Implements matching and ordering of device descriptions, and the constructors that fill in their
 * fields. A device_infos serves both as a concrete device and as a filter, in which 0 for vendor
 * or product, 255 for bus or port and an empty path leave that field open.
 */
#include "ky_usb_types.h"

#include <algorithm>
#include <tuple>

device_infos::device_infos(uint16_t vendorId, uint16_t productId, uint8_t bus, uint8_t port,
                           const std::vector<uint8_t> &portPath)
    : vendorId(vendorId)
    , productId(productId)
    , bus(bus)
    , port(port)
    , portPath(portPath)
{}

bool device_infos::describes(const device_infos &other) const
{
    // Checked first because std::equal reads as many elements from the other path as this one has.
    // The path matches as a prefix: {1, 2} describes a device at {1, 2, 4} but not one at {1}.
    if (portPath.size() > other.portPath.size())
        return false;
    if (!std::equal(portPath.begin(), portPath.end(), other.portPath.begin()))
        return false;
    return (vendorId == 0 || vendorId == other.vendorId) &&
           (productId == 0 || productId == other.productId) && (bus == 255 || bus == other.bus) &&
           (port == 255 || port == other.port);
}

// Leaves configurations out, so two filters equal in these five fields count as the same map key.
bool device_infos::operator<(const device_infos &other) const
{
    return std::tie(vendorId, productId, bus, port, portPath) <
           std::tie(other.vendorId, other.productId, other.bus, other.port, other.portPath);
}

communication_config::communication_config(int32_t configuration, int32_t interface, uint8_t inEndpoint,
                                           uint8_t outEndpoint, uint32_t receiveTimeout, uint32_t sendTimeout)
    : configuration(configuration)
    , interface(interface)
    , inEndpoint(inEndpoint)
    , outEndpoint(outEndpoint)
    , receiveTimeout(receiveTimeout)
    , sendTimeout(sendTimeout)
{}
