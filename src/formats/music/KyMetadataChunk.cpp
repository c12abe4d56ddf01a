/*
 * Splits a metadata block into its sub-chunks. A 12-byte root header is checked for signature and
 * exact size, then the chunks are walked one after the other, each with its own signature, version
 * and data size. A root error gives an empty map, while a chunk that doesn't fit keeps those found
 * before it.
 */
#include "KyMetadataChunk.h"

#include "KyLogging.h"
#include "KyMusicStructs.h"

KyMetadataChunk::KyMetadataChunk(unsigned int signature, unsigned int version, const QByteArray &data)
    : m_signature(signature)
    , m_version(version)
    , m_data(data)
{}

QMultiMap<unsigned int, KyMetadataChunk> KyMetadataChunk::parse(const QByteArray &block, bool *truncated)
{
    QMultiMap<unsigned int, KyMetadataChunk> chunks;
    // Cleared first, so it stays false after a root error too; the flag speaks only of sub-chunks.
    if (truncated)
        *truncated = false;
    if (block.size() < HeaderSize) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Metadata format error: block of" << block.size() << "bytes is shorter than its root header";
        return chunks;
    }
    const quint8 *p = KyBytes::at(block, 0);
    if (KyBytes::u32(p) != SignatureMeta) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Metadata format error: doesn't start with expected root signature (" << SignatureMeta << ")";
        return chunks;
    }
    const qint64 payload = block.size() - HeaderSize;
    const quint32 stored = KyBytes::u32(p + 8);
    if (payload != static_cast<qint64>(stored)) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Metadata format error: size in general header incorrect"
            << "(total data size is" << payload << "while in header" << stored << "was read)";
        return chunks;
    }
    qint64 offset = HeaderSize;
    while (offset < block.size()) {
        if (block.size() - offset < HeaderSize) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Metadata format error: a chunk header runs past the end of the block";
            if (truncated)
                *truncated = true;
            break;
        }
        const quint8 *h = p + offset;
        const quint32 size = KyBytes::u32(h + 8);
        // Compares with the bytes left, in signed 64 bits, so a huge size can't wrap. In a block
        // of 40 with offset 12, 16 bytes are left: a size of 16 fits, 17 doesn't.
        if (static_cast<qint64>(size) > block.size() - offset - HeaderSize) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Metadata format error: a chunk of" << size << "bytes runs past the end of the block";
            if (truncated)
                *truncated = true;
            break;
        }
        const unsigned int signature = KyBytes::u32(h);
        // Chunks that repeat a signature are all kept, and mid() gives each one its own data.
        chunks.insert(signature, KyMetadataChunk(signature, KyBytes::u32(h + 4),
                                                 block.mid(static_cast<int>(offset + HeaderSize),
                                                           static_cast<int>(size))));
        // Moves on by at least the header size, so a chunk without data can't stall the loop.
        offset += HeaderSize + static_cast<qint64>(size);
    }
    return chunks;
}
