#pragma once

// Pictures as a service could craft them: a PNG that declares more pixels than it holds.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

namespace CraftedPictures {

inline QByteArray pngChunk(const char *kind, const QByteArray &data)
{
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(kind) + data;
    chunk += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + crc;
}

// A PNG picture declaring width x height RGB pixels, with only its first rows of data: a reader
// sizes its picture from the header alone.
inline QByteArray declaredPng(int width, int height)
{
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    const QByteArray rows(16 * (1 + 3 * width), 0);
    const QByteArray data = qCompress(rows).mid(4); // the zlib stream, without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", QByteArray());
}

} // namespace CraftedPictures
