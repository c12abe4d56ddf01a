#pragma once

#include <cstdint>

namespace ky_usb {

// 64-byte packets: type, payload length, little-endian counter, 58 payload bytes and a
// CRC-16/CCITT-FALSE over the first 62 bytes.
class Packetizer
{
public:
    static constexpr int PacketSize = 64;
    static constexpr int MaxPayload = 58;

    virtual ~Packetizer() = default;

    // Returns the counter written into the packet, 0 (and nothing changed) for a null packet.
    uint16_t format(uint8_t type, const uint8_t *payload, int length, uint8_t *packet, int *ignored);
    bool verify(const uint8_t *packet, uint16_t counter) const;
    static uint16_t crc16(const uint8_t *data, uint8_t length);

private:
    uint16_t counter_ = 0;
};

} // namespace ky_usb
