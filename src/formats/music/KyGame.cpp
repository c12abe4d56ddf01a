/*
 * Loads and saves a complete game: one music chunk followed by the sounds it uses, in a chunk
 * file. Reading collects the chunks, checks the music header against the data really present,
 * copies header and samples into a zeroed image and lets KyMusic parse it with the metadata that
 * follows. Writing goes through KyChunkFile in the order music, integrated sounds, system sounds.
 * Both directions refuse music without game metadata, and failure is a null pointer or an empty
 * array.
 */
#include "KyGame.h"

#include "KyChunkFile.h"
#include "KyFieldCorrections.h"
#include "KyLogging.h"
#include "KySound.h"

#include <QIODevice>

#include <cstring>
#include <memory>

namespace {
const QByteArray GameMagic("KYGM");
const QByteArray TypeMusic("KMSC");
const QByteArray TypeSound("KSND");
const QByteArray TypeSystemSound("SKSM");
// Byte offsets into the song header: a 32-bit metadata offset at 136 and a 16-bit sample count at
// 206.
constexpr int OffMetadata = 136;
constexpr int OffTotalSample = 206;
} // namespace

KyGame::KyGame() = default;

KyGame::KyGame(const KyMusic &music)
    : KyMusic(music)
{}

QSharedPointer<KyObject> KyGame::clone() const
{
    return QSharedPointer<KyGame>::create(*this);
}

KyGamePtr KyGame::fromKyMusicAndSounds(const KyMusicConstPtr &music,
                                       const QVector<KySoundPtr> &integratedSounds,
                                       const QVector<KySoundPtr> &systemSounds)
{
    if (!music)
        return {};
    auto game = KyGamePtr::create(*music);
    // Only the pointers are copied, so the game and the caller share the same sound objects.
    game->m_integratedSounds = integratedSounds;
    game->m_systemSounds = systemSounds;
    return game;
}

KyGamePtr KyGame::fromKyGameBinary(QIODevice *device)
{
    // Reads from the device's current position. A null device, a failed read and an empty file all
    // end in the same error.
    const QByteArray data = device ? device->readAll() : QByteArray();
    if (data.isEmpty()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyGame\n"
                                      << "selected file could not be read";
        return {};
    }
    return fromKyGameBinary(data);
}

KyGamePtr KyGame::fromKyGameBinary(const QByteArray &data)
{
    const KyFieldCorrections corrections("KyGame::fromKyGameBinary()");
    // KyChunkFile::read() does not look at the magic, so it is checked here. Other kinds of file
    // are turned away without a log entry.
    if (!data.startsWith(GameMagic))
        return {};
    QVector<KyChunkFile::Chunk> chunks;
    QByteArray badType;
    const KyChunkFile::Error error = KyChunkFile::read(data, chunks, &badType);
    QByteArray musicBytes;
    QVector<KySoundPtr> integrated;
    QVector<KySoundPtr> system;
    // Runs before the read error is examined, so an unknown type among the intact chunks is
    // reported in preference to a corrupted chunk after them.
    for (const KyChunkFile::Chunk &chunk : qAsConst(chunks)) {
        if (chunk.type == TypeMusic) {
            // If there are several music chunks, the last one counts.
            musicBytes = chunk.data;
        } else if (chunk.type == TypeSound || chunk.type == TypeSystemSound) {
            // A sound that cannot be parsed is left out and the rest of the game still loads.
            if (const KySoundPtr sound = KySound::fromBinary(chunk.data))
                (chunk.type == TypeSound ? integrated : system).append(sound);
        } else {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Failed to parse KyMusic bundle: chunk type unknown:" << chunk.type;
            return {};
        }
    }
    if (error != KyChunkFile::NoError) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to parse KyMusic bundle: a chunk is corrupted (type:" << badType << ")";
        return {};
    }
    // Also catches a file with no music chunk, where musicBytes is still empty. The header reads
    // below rely on this minimum.
    if (musicBytes.size() < MUSIC_SONG_SIZE) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate KyMusic\n"
            << "this file is not a valid kymusic file\n"
            << "total size too small:" << musicBytes.size() << "when should be >" << MUSIC_SONG_SIZE;
        return {};
    }
    const quint8 *song = KyBytes::at(musicBytes, 0);
    const quint32 metadataOffset = KyBytes::u32(song + OffMetadata);
    const quint32 totalSample = KyBytes::u16(song + OffTotalSample);
    if (metadataOffset == 0)
        return {};
    // The metadata must begin right after the last sample: with 100 samples of 8 bytes, at
    // MUSIC_SONG_SIZE + 800. The count comes from 16 bits, so the product stays far from overflow.
    const quint32 expected = MUSIC_SONG_SIZE + MUSIC_SAMPLE_SIZE * totalSample;
    if (metadataOffset != expected) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate KyMusic\n"
            << "this file is not a valid kymusic file\n"
            << "s_metadata != size of ky-music data without metadata:" << metadataOffset << "!=" << expected;
        return {};
    }
    // The offset agrees with the header's own count, but the chunk may still be cut short; without
    // this check the copy below would read past its end.
    if (static_cast<quint32>(musicBytes.size()) < metadataOffset) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate KyGame\n"
            << "the music chunk is shorter than its metadata offset" << metadataOffset;
        return {};
    }
    const MusicImage image = newZeroedMusicImage();
    if (!image) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyGame: no memory for its image";
        return {};
    }
    // Copies the header and the recorded samples only. The rest of the image stays zero, and the
    // metadata is passed to KyMusic separately.
    std::memcpy(image.get(), song, metadataOffset);
    const auto music = KyMusic::fromKyMusicBinary(*image, static_cast<int>(metadataOffset),
                                                  musicBytes.mid(static_cast<int>(metadataOffset)));
    if (!music)
        return {};
    // Without game metadata the file would be filed under no game at all.
    if (!music->getIsKyGame()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyGame\n"
                                      << "the music holds no game metadata";
        return {};
    }
    auto game = KyGamePtr::create(*music);
    game->m_integratedSounds = integrated;
    game->m_systemSounds = system;
    return game;
}

QByteArray KyGame::toKyGameBinary() const
{
    // fromKyGameBinary() rejects music without game metadata, so such a file could not be loaded
    // again.
    if (!getIsKyGame()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Error converting ky-music to binary\n"
                                      << "the music holds no game metadata";
        return QByteArray();
    }
    KyChunkFile file(GameMagic, 1);
    if (!file.appendConvertedChunk(TypeMusic, toKyMusicBinary(), "Error converting ky-music to binary"))
        return QByteArray();
    for (const KySoundPtr &sound : m_integratedSounds) {
        // Stricter than reading: a null sound, or one that converts to nothing, cancels the whole
        // export, so no file is produced with a sound silently absent.
        if (!file.appendConvertedChunk(TypeSound, sound ? sound->toBinary(false) : QByteArray(),
                                       "Error converting integrated ze-vorod to binary"))
            return QByteArray();
    }
    for (const KySoundPtr &sound : m_systemSounds) {
        if (!file.appendConvertedChunk(TypeSystemSound, sound ? sound->toBinary(false) : QByteArray(),
                                       "Error converting system ze-vorod to binary"))
            return QByteArray();
    }
    return file.bytes();
}

KY_DEFINE_DEBUG_OPERATORS(KyGame)

namespace {
// Games travel between threads in queued signals under this name.
void registerGameMetaTypes()
{
    qRegisterMetaType<KyGamePtr>("KyGamePtr");
}
} // namespace
// Runs the registration while the program or library is being loaded, before main() in a normally
// linked program, so no explicit call is needed ahead of the first queued signal.
Q_CONSTRUCTOR_FUNCTION(registerGameMetaTypes)
