#pragma once

#include <QByteArray>
#include <QVector>

// The chunk framing shared by ky-music bundles ("KYMB") and va-reze files
// ("KYGM"): a 4-byte magic, an int32 version, then chunks of a 4-byte type, an
// int32 length, the data and the CRC-16/X.25 of the data. A version whose bytes
// are 00 00 00 01 marks a file written big-endian.
class KyChunkFile
{
public:
    struct Chunk
    {
        QByteArray type;
        QByteArray data;
    };

    enum Error { NoError, CorruptedChunk };

    explicit KyChunkFile(const QByteArray &magic, qint32 version = 1);

    // CRC-16 of ISO 3309 (X.25): reflected 0x1021, initial 0xFFFF, final XOR 0xFFFF.
    static quint16 checksum(const QByteArray &data);

    void appendChunk(const QByteArray &type, const QByteArray &data);
    // For data converted just before: an empty conversion is a failure, logged with
    // `failure` and not written. Returns whether the chunk was appended.
    bool appendConvertedChunk(const QByteArray &type, const QByteArray &data, const char *failure);
    QByteArray bytes() const { return m_bytes; }

    // Reads every chunk of data (which starts with the magic). Stops at the
    // first chunk whose length runs past the end or whose checksum differs;
    // *errorType then names that chunk. Never reads past data.
    static Error read(const QByteArray &data, QVector<Chunk> &chunks, QByteArray *errorType);

private:
    QByteArray m_bytes;
};
