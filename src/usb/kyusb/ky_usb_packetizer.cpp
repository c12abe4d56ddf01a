/*
 * Builds and checks the fixed-size packets. format stamps a packet with the running counter and
 * seals it with a CRC; verify recomputes that CRC and compares the counter with the one the caller
 * expects. The counter belongs to the object and has no lock, so concurrent format calls on one
 * object need outside serialising.
 */
#include "ky_usb_packetizer.h"

#include <algorithm>
#include <cstring>

namespace ky_usb {

uint16_t Packetizer::format(uint8_t type, const uint8_t *payload, int length, uint8_t *packet,
                            int * /*ignored*/)
{
    if (!packet)
        return 0;
    // Clears the 60 bytes after the header, so a short payload is followed by zeros and not by old
    // buffer content.
    std::memset(packet + 4, 0, PacketSize - 4);
    packet[0] = type;
    packet[1] = static_cast<uint8_t>(length & 0xFF);
    const uint16_t used = counter_;
    packet[2] = static_cast<uint8_t>(used & 0xFF);
    packet[3] = static_cast<uint8_t>(used >> 8);
    // Wraps from 65535 to 0, as the packet has two bytes for it; 0x0102 is stored as 02 01.
    ++counter_;
    // A longer payload would overwrite the CRC: only what fits is copied.
    const int copied = std::clamp(length, 0, MaxPayload);
    if (payload && copied > 0)
        std::memcpy(packet + 4, payload, static_cast<size_t>(copied));
    // Comes after the header and payload are in place, as it covers bytes 0 to 61.
    const uint16_t crc = crc16(packet, 62);
    packet[62] = static_cast<uint8_t>(crc & 0xFF);
    packet[63] = static_cast<uint8_t>(crc >> 8);
    return used;
}

bool Packetizer::verify(const uint8_t *packet, uint16_t counter) const
{
    if (!packet)
        return false;
    const uint16_t stored = static_cast<uint16_t>(packet[62] | (packet[63] << 8));
    const uint16_t storedCounter = static_cast<uint16_t>(packet[2] | (packet[3] << 8));
    return crc16(packet, 62) == stored && storedCounter == counter;
}

// Works bit by bit, highest bit first, without a table. No data gives the start value 0xFFFF.
uint16_t Packetizer::crc16(const uint8_t *data, uint8_t length)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc =
                (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

} // namespace ky_usb
