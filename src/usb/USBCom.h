#pragma once

#include <QByteArray>

// Builders of the protocol's headers and offsets.
class USBCom
{
public:
    // Protocol 1: set flag and category, id, type and 12-bit length. Protocol 0:
    // (set, category, 0, id). Any other protocol gives a null array.
    static QByteArray formatGeneralHeader(int protocol, uchar set, uchar category, uchar id,
                                          uchar messageType, ushort payloadLength);
    static QByteArray formatOffset(uint offset);
    static QByteArray formatNandOffset(uchar block, ushort page, ushort column, ushort length);
};
