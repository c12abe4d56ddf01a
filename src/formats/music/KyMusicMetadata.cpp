/*
 * Reads and writes the metadata block that follows a song's samples, with a chunk for a game or an
 * arrangement. Reading splits the block by chunk signature and hands the payload and its stored
 * version to the matching class. Writing calls size() first, since the root header announces the
 * total before the chunks are appended, and compares it with the bytes written at the end. A null
 * pointer from reading means failure; a null array from writing means failure or nothing to write.
 */
#include "KyMusicMetadata.h"

#include "KyArrgMetadata.h"
#include "KyGameMetadata.h"
#include "KyLogging.h"
#include "KyMetadataChunk.h"
#include "KyMusicStructs.h"

const QString KyMusicMetadata::KeyGameMetadata = QStringLiteral("GameMetadata");
const QString KyMusicMetadata::KeyArrgMetadata = QStringLiteral("ArrgMetadata");

namespace {
// Written into the chunk headers whatever version was read; the reader passes on the stored
// version instead.
constexpr quint32 GameVersion = 3;
constexpr quint32 ArrgVersion = 1;

// Appends a header with three 32-bit fields at its bytes 0, 4 and 8. The size counts what follows
// the header, not the header itself.
void appendHeader(QByteArray &out, quint32 signature, quint32 version, quint32 size)
{
    const int at = out.size();
    out.resize(at + KyMetadataChunk::HeaderSize);
    // Taken after resize(), which may move the buffer and leave an earlier pointer dangling.
    quint8 *p = KyBytes::at(out, at);
    KyBytes::setU32(p, signature);
    KyBytes::setU32(p + 4, version);
    KyBytes::setU32(p + 8, size);
}
} // namespace

KyMusicMetadata::KyMusicMetadata() = default;

QSharedPointer<KyObject> KyMusicMetadata::clone() const
{
    return QSharedPointer<KyMusicMetadata>::create(*this);
}

QSharedPointer<KyMusicMetadata> KyMusicMetadata::fromBinary(const QByteArray &block)
{
    bool truncated = false;
    const auto chunks = KyMetadataChunk::parse(block, &truncated);
    if (truncated) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse music metadata: a chunk is truncated";
        return {};
    }
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    // A game takes precedence: arrangement chunks are looked at only when there is no game chunk.
    // More than one chunk of the kind in use fails the read.
    const auto games = chunks.values(KyMetadataChunk::SignatureGame);
    if (!games.isEmpty()) {
        if (games.size() > 1) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Several GAME metadata chunks found";
            return {};
        }
        const auto game = KyGameMetadata::fromBinary(games.first().data(), games.first().version());
        if (!game) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse music metadata: game is corrupted";
            return {};
        }
        metadata->setGameMetadata(game);
        return metadata;
    }
    const auto arrangements = chunks.values(KyMetadataChunk::SignatureArrg);
    if (!arrangements.isEmpty()) {
        if (arrangements.size() > 1) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Several ARRG metadata chunks found";
            return {};
        }
        const auto arrg =
            KyArrgMetadata::fromBinary(arrangements.first().data(), arrangements.first().version());
        if (!arrg) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse music metadata: arrg is corrupted";
            return {};
        }
        metadata->setArrgMetadata(arrg);
    }
    // Finding neither kind is no failure: the result is then an object without children.
    return metadata;
}

QByteArray KyMusicMetadata::toKyMusicBinary() const
{
    const int s = size();
    // 0 means there is no content and -1 that a child has no valid size; both end as a null array.
    if (s <= 0)
        return QByteArray();
    QByteArray out;
    out.reserve(KyMetadataChunk::HeaderSize + s);
    appendHeader(out, KyMetadataChunk::SignatureMeta, 1, static_cast<quint32>(s));
    if (const auto game = getGameMetadata()) {
        const QByteArray bytes = game->toKyMusicBinary();
        // Tests for null, not for empty: an empty payload is still written, as a header with size
        // 0.
        if (bytes.isNull())
            return QByteArray();
        appendHeader(out, KyMetadataChunk::SignatureGame, GameVersion, static_cast<quint32>(bytes.size()));
        out.append(bytes);
    }
    if (const auto arrg = getArrgMetadata()) {
        const QByteArray bytes = arrg->toKyMusicBinary();
        if (bytes.isNull())
            return QByteArray();
        appendHeader(out, KyMetadataChunk::SignatureArrg, ArrgVersion, static_cast<quint32>(bytes.size()));
        out.append(bytes);
    }
    // The sizes announced in the root header must be those written.
    if (out.size() != KyMetadataChunk::HeaderSize + s)
        return QByteArray();
    return out;
}

// Counts each child with its own header but leaves out the root header: a lone game of 100 bytes
// gives HeaderSize + 100, and toKyMusicBinary() then writes 2 * HeaderSize + 100 bytes.
int KyMusicMetadata::size() const
{
    int total = 0;
    if (const auto game = getGameMetadata()) {
        const int s = game->size();
        if (s == -1)
            return -1;
        total += KyMetadataChunk::HeaderSize + s;
    }
    if (const auto arrg = getArrgMetadata()) {
        const int s = arrg->size();
        if (s == -1)
            return -1;
        total += KyMetadataChunk::HeaderSize + s;
    }
    return total;
}

QSharedPointer<KyGameMetadata> KyMusicMetadata::getGameMetadata()
{
    return getChildAs<KyGameMetadata>(KeyGameMetadata);
}
QSharedPointer<const KyGameMetadata> KyMusicMetadata::getGameMetadata() const
{
    return getChildAs<KyGameMetadata>(KeyGameMetadata);
}
void KyMusicMetadata::setGameMetadata(const QSharedPointer<KyGameMetadata> &metadata)
{
    addChild(KeyGameMetadata, metadata);
}
QSharedPointer<KyArrgMetadata> KyMusicMetadata::getArrgMetadata()
{
    return getChildAs<KyArrgMetadata>(KeyArrgMetadata);
}
QSharedPointer<const KyArrgMetadata> KyMusicMetadata::getArrgMetadata() const
{
    return getChildAs<KyArrgMetadata>(KeyArrgMetadata);
}
void KyMusicMetadata::setArrgMetadata(const QSharedPointer<KyArrgMetadata> &metadata)
{
    addChild(KeyArrgMetadata, metadata);
}

KY_DEFINE_DEBUG_OPERATORS(KyMusicMetadata)
