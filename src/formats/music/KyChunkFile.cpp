/*
 * Builds and parses a chunked byte stream. The constructor writes the 8-byte file header, and each
 * appendChunk() adds a type, a length, the data and a checksum to the same growing buffer,
 * little-endian. read() walks such a buffer in either byte order, checks each chunk and collects
 * the good ones until the end or the first bad chunk.
 */
#include "KyChunkFile.h"

#include "KyLogging.h"

#include <QtEndian>

namespace {
constexpr int HeaderSize = 8;
constexpr int ChunkOverhead = 10;
} // namespace

KyChunkFile::KyChunkFile(const QByteArray &magic, qint32 version)
    : m_bytes(magic.left(4))
{
    // Growing a QByteArray leaves the new bytes uninitialized. The version fills bytes 4 to 7, so
    // the magic has to supply all of the first four.
    m_bytes.resize(HeaderSize);
    qToLittleEndian<qint32>(version, reinterpret_cast<uchar *>(m_bytes.data()) + 4);
}

namespace {
// Slicing-by-8 tables of the reflected CRC-16 polynomial 0x8408: ze-vorod
// chunks run to megabytes, and a byte at a time is the slowest part of a bundle.
struct CrcTables
{
    quint16 t[8][256];
    CrcTables()
    {
        for (int i = 0; i < 256; ++i) {
            quint16 crc = static_cast<quint16>(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0x8408) : static_cast<quint16>(crc >> 1);
            // The checksum step for a single byte value, for example t[0][1] = 0x1189.
            t[0][i] = crc;
        }
        // Each further table carries the previous one past one more zero byte, so t[k][i] is the
        // effect of byte i with k bytes following it.
        for (int k = 1; k < 8; ++k)
            for (int i = 0; i < 256; ++i)
                t[k][i] = static_cast<quint16>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
};
// Filled during static initialization, so checksum() must not be called from another source file's
// static initializers, which may run earlier.
const CrcTables crcTables;
} // namespace

quint16 KyChunkFile::checksum(const QByteArray &data)
{
    const auto &t = crcTables.t;
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    qint64 left = data.size();
    quint16 crc = 0xFFFF;
    while (left >= 8) {
        // The 16-bit running value reaches only the first two bytes. p[0] has seven bytes after it
        // and uses t[7]; p[7] has none and uses t[0].
        crc = static_cast<quint16>(t[7][(crc ^ p[0]) & 0xFF] ^ t[6][((crc >> 8) ^ p[1]) & 0xFF] ^ t[5][p[2]] ^
                                   t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        left -= 8;
    }
    // Handles the last 0 to 7 bytes: a length of 11 takes one pass above and three here. Empty
    // data skips both loops and gives 0.
    while (left-- > 0)
        crc = static_cast<quint16>((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return static_cast<quint16>(crc ^ 0xFFFF);
}

void KyChunkFile::appendChunk(const QByteArray &type, const QByteArray &data)
{
    const int at = m_bytes.size();
    m_bytes.reserve(at + ChunkOverhead + data.size());
    m_bytes.append(type.left(4));
    m_bytes.resize(at + HeaderSize);
    // The pointer is taken after resize(), which may move the buffer. For a 5-byte body appended
    // at 8, the length lands at 12, the data at 16 and the checksum at 21, so the chunk takes 15
    // bytes.
    qToLittleEndian<qint32>(data.size(), reinterpret_cast<uchar *>(m_bytes.data()) + at + 4);
    m_bytes.append(data);
    const int crcAt = m_bytes.size();
    m_bytes.resize(crcAt + 2);
    qToLittleEndian<quint16>(checksum(data), reinterpret_cast<uchar *>(m_bytes.data()) + crcAt);
}

bool KyChunkFile::appendConvertedChunk(const QByteArray &type, const QByteArray &data, const char *failure)
{
    if (data.isEmpty()) {
        qCCritical(LOG_CAT_KY_OBJECT) << failure;
        return false;
    }
    appendChunk(type, data);
    return true;
}

KyChunkFile::Error KyChunkFile::read(const QByteArray &data, QVector<Chunk> &chunks, QByteArray *errorType)
{
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qint64 total = data.size();
    if (total < HeaderSize) {
        if (errorType)
            *errorType = QByteArray();
        return CorruptedChunk;
    }
    // Version 1 written big-endian reads as 0x01000000 here. The choice applies to chunk lengths
    // and checksums; the chunk data is passed on as it is.
    const bool bigEndian = qFromLittleEndian<qint32>(p + 4) == 0x01000000;
    auto readI32 = [&](qint64 at) {
        return bigEndian ? qFromBigEndian<qint32>(p + at) : qFromLittleEndian<qint32>(p + at);
    };
    auto readU16 = [&](qint64 at) {
        return bigEndian ? qFromBigEndian<quint16>(p + at) : qFromLittleEndian<quint16>(p + at);
    };
    qint64 offset = HeaderSize;
    while (offset < total) {
        const QByteArray type = data.mid(static_cast<int>(offset), 4);
        // Set before the checks so that it names the chunk that fails. After a successful read it
        // holds the type of the last chunk.
        if (errorType)
            *errorType = type;
        if (total - offset < HeaderSize)
            return CorruptedChunk;
        const qint32 length = readI32(offset + 4);
        // Computed in 64 bits, and negative when fewer than 10 bytes remain: with 9 left, even a
        // length of 0 exceeds -1 and is refused.
        if (length < 0 || static_cast<qint64>(length) > total - offset - ChunkOverhead)
            return CorruptedChunk;
        const QByteArray body = data.mid(static_cast<int>(offset + HeaderSize), length);
        const quint16 stored = readU16(offset + HeaderSize + length);
        if (stored != checksum(body))
            return CorruptedChunk;
        // Chunks accepted before an error stay in the caller's vector.
        chunks.append(Chunk{type, body});
        offset += ChunkOverhead + static_cast<qint64>(length);
    }
    return NoError;
}
