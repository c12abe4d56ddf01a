/*
 * Turns stored bytes into a song, packs a song with its sounds into a bundle, and collects the
 * identifiers of the instruments and system sounds a song uses. Reading looks at the leading
 * magic: a bundle is split into chunks, its sounds are appended to the caller's list, and its
 * music chunk goes through the same bare reader as data without the magic. The bare reader
 * compares sizes, fills a zeroed image and passes it to fromKyMusicBinary(). The collectors log
 * entries they can't use and return the rest.
 */
#include "KyMusic.h"

#include "KyChunkFile.h"
#include "KyFieldCorrections.h"
#include "KyGameMetadata.h"
#include "KyLogging.h"
#include "KyMusicMetadata.h"
#include "KySound.h"

#include <QIODevice>

#include <cstring>
#include <memory>

namespace {
const QByteArray BundleMagic("KYMB");
const QByteArray TypeMusic("KMSC");
const QByteArray TypeSound("KSND");
constexpr qint32 BundleVersion = 2;
// Byte positions inside the song block: a 32-bit offset of the metadata, 0 when there is none, and
// a 16-bit count of samples.
constexpr int OffMetadata = 136;
constexpr int OffTotalSample = 206;

// Expects the song block, then the samples, then optional metadata. With a count of 10 samples, a
// nonzero metadata offset must equal MUSIC_SONG_SIZE + 10 * MUSIC_SAMPLE_SIZE, so the stored count
// and offset have to agree.
KyMusicPtr fromBareBinary(const QByteArray &data)
{
    // Has to come before the first copy, which reads a full song block. Data of exactly that size
    // passes this test.
    if (data.size() < MUSIC_SONG_SIZE) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate KyMusic\n"
            << "this file is not a valid kymusic file\n"
            << "total size too small:" << data.size() << "when should be >" << MUSIC_SONG_SIZE;
        return {};
    }
    // Zeroed so that the sample area past the copied events reads as zeros.
    const MusicImage image = newZeroedMusicImage();
    if (!image) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic: no memory for its image";
        return {};
    }
    std::memcpy(image->song.data, data.constData(), MUSIC_SONG_SIZE);
    const quint32 metadataOffset = KyBytes::u32(image->song.data + OffMetadata);
    const quint32 totalSample = KyBytes::u16(image->song.data + OffTotalSample);
    QByteArray metadata;
    int size = 0;
    if (metadataOffset != 0) {
        const quint32 expected = MUSIC_SONG_SIZE + MUSIC_SAMPLE_SIZE * totalSample;
        if (metadataOffset != expected) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Failed to generate KyMusic\n"
                << "this file is not a valid kymusic file\n"
                << "s_metadata != size of ky-music data without metadata:" << metadataOffset
                << "!=" << expected;
            return {};
        }
        // The events are copied from the data: they must all be there.
        if (static_cast<quint32>(data.size()) < metadataOffset) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Failed to generate KyMusic\n"
                << "this file is not a valid kymusic file\n"
                << "data size" << data.size() << "is below the metadata offset" << metadataOffset;
            return {};
        }
        metadata = data.mid(static_cast<int>(metadataOffset));
        std::memcpy(image->samples, data.constData() + MUSIC_SONG_SIZE, MUSIC_SAMPLE_SIZE * totalSample);
        size = static_cast<int>(metadataOffset);
    } else {
        // Without metadata the stored sample count isn't consulted: whatever follows the song
        // block is taken as samples, up to the capacity of the image.
        if (data.size() > MUSIC_TOTAL_BUFFER_SIZE) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Failed to generate KyMusic\n"
                << "this file is not a valid kymusic file\n"
                << "total sample data size > max size:" << data.size() - MUSIC_SONG_SIZE << ">"
                << RECORD_SAMPLEBUFFERSIZE * MUSIC_SAMPLE_SIZE;
            return {};
        }
        std::memcpy(image->samples, data.constData() + MUSIC_SONG_SIZE,
                    static_cast<size_t>(data.size() - MUSIC_SONG_SIZE));
        size = data.size();
    }
    // The size covers the song block and samples only, since the metadata travels separately. The
    // image is a private copy, so upgrading it in place leaves the caller's data as it was.
    return KyMusic::fromKyMusicBinary(*image, size, metadata);
}
} // namespace

KyMusicPtr KyMusic::fromBinary(const QByteArray &data, QVector<KySoundPtr> &sounds)
{
    const KyFieldCorrections corrections("KyMusic::fromBinary()");
    if (!data.startsWith(BundleMagic))
        return fromBareBinary(data);

    QVector<KyChunkFile::Chunk> chunks;
    QByteArray badType;
    const KyChunkFile::Error error = KyChunkFile::read(data, chunks, &badType);
    QByteArray musicBytes;
    for (const KyChunkFile::Chunk &chunk : qAsConst(chunks)) {
        if (chunk.type == TypeMusic) {
            // If several music chunks occur, the last one wins.
            musicBytes = chunk.data;
        } else if (chunk.type == TypeSound) {
            // A sound that can't be read is left out without failing the song.
            if (const KySoundPtr sound = KySound::fromBinary(chunk.data))
                sounds.append(sound);
        } else {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Failed to parse KyMusic bundle: chunk type unknown:" << chunk.type;
            return {};
        }
    }
    // Tested after the loop, so sounds may already have been appended to the caller's list when
    // null is returned.
    if (error != KyChunkFile::NoError) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to parse KyMusic bundle: a chunk is corrupted (type:" << badType << ")";
        return {};
    }
    // A bundle without a music chunk arrives here with empty bytes and is refused by the size
    // test.
    return fromBareBinary(musicBytes);
}

KyMusicPtr KyMusic::fromBinary(QIODevice *device, QVector<KySoundPtr> &sounds)
{
    const QByteArray data = device ? device->readAll() : QByteArray();
    if (data.isEmpty()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic\n"
                                      << "selected file could not be read";
        return {};
    }
    return fromBinary(data, sounds);
}

QByteArray KyMusic::toKyMusicBundleBinary(const QVector<KySoundConstPtr> &sounds) const
{
    KyChunkFile file(BundleMagic, BundleVersion);
    if (!file.appendConvertedChunk(TypeMusic, toKyMusicBinary(), "Error converting ky-music to binary"))
        return QByteArray();
    for (const KySoundConstPtr &sound : sounds) {
        if (!file.appendConvertedChunk(TypeSound, sound ? sound->toBinary(false) : QByteArray(),
                                       "Error converting ze-vorod to binary"))
            return QByteArray();
    }
    return file.bytes();
}

QSet<InstrumentIdentifier> KyMusic::getUsedInstrumentsIdentifiers() const
{
    QSet<InstrumentIdentifier> identifiers;
    const auto tracks = getTracks();
    if (!tracks) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't get ky-music tracks";
        return identifiers;
    }
    for (const auto &track : tracks->elements()) {
        const auto loops = track ? track->getLoops() : QSharedPointer<const KyArray<KyLoop>>();
        if (!loops) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't get track's loops";
            // One track without loops doesn't hide the instruments of the others.
            continue;
        }
        for (const auto &loop : loops->elements()) {
            if (!loop || loop->getState() == 0)
                continue;
            const int id = loop->getID();
            const int userId = loop->getUserID();
            const QString name = loop->getNameForDevice();
            const int version = loop->getInstrVersion();
            // A value of -1 or a null name marks a missing field; an empty but non-null name is
            // accepted. Only the first missing field of a loop is logged.
            if (id == -1)
                qCCritical(LOG_CAT_KY_OBJECT) << "Can't get loop's id";
            else if (userId == -1)
                qCCritical(LOG_CAT_KY_OBJECT) << "Can't get loop's user id";
            else if (name.isNull())
                qCCritical(LOG_CAT_KY_OBJECT) << "Can't get loop's name";
            else if (version == -1)
                qCCritical(LOG_CAT_KY_OBJECT) << "Can't get loop's version";
            else
                identifiers.insert(InstrumentIdentifier(id, userId, name, version));
        }
    }
    return identifiers;
}

QSet<InstrumentIdentifier> KyMusic::getUsedSystemSoundsIdentifiers() const
{
    QSet<InstrumentIdentifier> identifiers;
    const auto metadata = getMetadata();
    const auto game = metadata ? metadata->getGameMetadata() : QSharedPointer<const KyGameMetadata>();
    // A song without a game is a normal case and returns silently, whereas a game without its
    // sounds array is logged.
    if (!game)
        return identifiers;
    const auto sounds = game->getSounds();
    if (!sounds) {
        qCCritical(LOG_CAT_KY_OBJECT) << "game sounds array null";
        return identifiers;
    }
    for (const auto &sound : sounds->elements()) {
        if (!sound) {
            qCCritical(LOG_CAT_KY_OBJECT) << "system sound identifier null";
            continue;
        }
        // Only id and user id are taken from the sound, so name and version get the same fixed
        // values in each entry.
        identifiers.insert(InstrumentIdentifier(sound->getID(), sound->getUserID(), QString(), 0));
    }
    return identifiers;
}
