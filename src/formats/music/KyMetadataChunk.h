#pragma once

#include <QByteArray>
#include <QMultiMap>

// One sub-chunk of a music's metadata block: signature, version and data.
class KyMetadataChunk
{
public:
    static constexpr unsigned int SignatureMeta = 0x4154454D; // "META"
    static constexpr unsigned int SignatureGame = 0x454D4147; // "GAME"
    static constexpr unsigned int SignatureArrg = 0x47525241; // "ARRG"
    static constexpr int HeaderSize = 12;

    KyMetadataChunk(unsigned int signature, unsigned int version, const QByteArray &data);

    unsigned int signature() const { return m_signature; }
    unsigned int version() const { return m_version; }
    QByteArray data() const { return m_data; }

    // Every chunk of the block, keyed by signature; empty when the root header
    // is wrong. A sub-chunk that runs past the block ends the parsing and sets
    // *truncated (when given): nothing past the block is read or reserved.
    static QMultiMap<unsigned int, KyMetadataChunk> parse(const QByteArray &block, bool *truncated = nullptr);

private:
    unsigned int m_signature;
    unsigned int m_version;
    QByteArray m_data;
};
