/*
 * Packs header fields and offsets into fixed-size byte arrays, with multi-byte numbers high byte
 * first. The functions keep no state, and wider values are cut to their field.
 */
#include "USBCom.h"

QByteArray USBCom::formatGeneralHeader(int protocol, uchar set, uchar category, uchar id, uchar messageType,
                                       ushort payloadLength)
{
    QByteArray header(4, '\0');
    if (protocol == 1) {
        // With set on, category 2 gives 0x82.
        header[0] = char(((set ? 1 : 0) << 7) | (category & 0x7F));
        header[1] = char(id);
        // The upper four length bits share a byte with the type: type 1 and length 300 (0x12C)
        // give 0x11, then 0x2C.
        header[2] = char(((messageType & 0x0F) << 4) | ((payloadLength >> 8) & 0x0F));
        header[3] = char(payloadLength & 0xFF);
    } else if (protocol == 0) {
        header[0] = char(set ? 1 : 0);
        header[1] = char(category);
        header[2] = 0;
        header[3] = char(id);
    } else {
        return QByteArray();
    }
    return header;
}

QByteArray USBCom::formatOffset(uint offset)
{
    QByteArray out(4, '\0');
    out[0] = char((offset >> 24) & 0xFF);
    out[1] = char((offset >> 16) & 0xFF);
    out[2] = char((offset >> 8) & 0xFF);
    out[3] = char(offset & 0xFF);
    return out;
}

// Seven bytes: the block, then page, column and length.
QByteArray USBCom::formatNandOffset(uchar block, ushort page, ushort column, ushort length)
{
    QByteArray out(7, '\0');
    out[0] = char(block);
    out[1] = char(page >> 8);
    out[2] = char(page & 0xFF);
    out[3] = char(column >> 8);
    out[4] = char(column & 0xFF);
    out[5] = char(length >> 8);
    out[6] = char(length & 0xFF);
    return out;
}
