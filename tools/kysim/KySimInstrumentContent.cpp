// The simulated instrument's content: music and sound slots, memory map, soundbank,
// keyboard mappings, dumpable areas and firmware pieces.
#include "KySimInstrument.h"

#include "UsbMessages.h"

#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Size of a song without samples. An empty slot reads as this many zero bytes, and handleMusic()
// subtracts it from a music's size to count the samples.
constexpr int MusicSongSize = 10728;
// The 32-byte slot header plus the 1888-byte instrument block; the IP data starts right after
// them.
constexpr int HeaderImageSize = 1920;
// Sent where a piece would carry its offset, to close a transfer or, in some reads, to ask for a
// length. It cannot be mistaken for a real offset, as the limits given to writePiece() are far
// below it.
constexpr quint32 EndMarker = 0xFFFFFFFFu;
// Sounds of type 1 and 2 share this limit; commitSound() counts them together.
constexpr int PercussionAndSampleLimit = 32;

// Does no bounds check, so callers first make sure that four bytes exist at `at`.
quint32 be32(const QByteArray &bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// Reads 0 when the bytes are not there, so a truncated image counts as having no samples rather
// than being read past its end.
quint32 le32(const QByteArray &bytes, int at)
{
    return bytes.size() >= at + 4 ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0;
}

quint16 le16(const QByteArray &bytes, int at)
{
    return bytes.size() >= at + 2 ? qFromLittleEndian<quint16>(bytes.constData() + at) : 0;
}

QByteArray beBytes(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

QByteArray padded(const QByteArray &bytes, int size)
{
    QByteArray out = bytes.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

// The soundbank header this instrument reads: "KYSB", then the version in four ASCII digits.
const QByteArray SoundbankMagic("KYSB");

// The soundbank version register for an image: the version its header carries, "0000" for an
// image without one (the erased placeholders hold no soundbank of any version).
QByteArray soundbankVersionOf(const QByteArray &image)
{
    // mid() returns fewer than four bytes when the image ends early, hence the size check:
    // "KYSB0012" gives "0012", but "KYSB12" gives "0000".
    const QByteArray digits = image.mid(SoundbankMagic.size(), 4);
    const bool versioned =
        image.startsWith(SoundbankMagic) && digits.size() == 4 &&
        std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
    return versioned ? digits : QByteArray("0000");
}

// The slot a music or sound request names in the first 16 bits (big-endian) of its 4-byte
// header; false when the header is short or no such slot exists.
bool requestSlot(const QByteArray &payload, int slotCount, int &slot)
{
    if (payload.size() < 4)
        return false;
    // The number is read as signed, so FF FF becomes -1 and is refused. `slot` is overwritten even
    // when the result is false, so callers must not use it then.
    slot = qFromBigEndian<qint16>(payload.constData());
    return slot >= 0 && slot < slotCount;
}

} // namespace

void KySimInstrument::setMusic(int slot, const QByteArray &bytes, const QString &name, int version)
{
    QMutexLocker locker(&stateLock_);
    // An existing slot keeps its user entries; bytes, name and version are replaced.
    MusicSlot &m = musics_[slot];
    m.bytes = bytes;
    m.version = version;
    // A name given here stands for the name the instrument shows for these bytes.
    m.name = padded(name.toLatin1(), 32);
    m.nameGiven = !name.isEmpty();
}

// The instrument keeps a music's name in its song header: the name register reads and
// writes those bytes, so a written music shows its own name and a rename reaches the data.
bool KySimInstrument::hasSongName(const MusicSlot &m)
{
    // The name field ends at 164 + 32, so a music needs at least 196 bytes to hold one. Shorter
    // ones fall back on MusicSlot::name.
    return m.bytes.size() >= MusicSongNameOffset + 32;
}

QByteArray KySimInstrument::songName(const MusicSlot &m)
{
    // A name given through setMusic() wins over the one in the bytes, until a newly written music
    // clears nameGiven.
    return hasSongName(m) && !m.nameGiven ? m.bytes.mid(MusicSongNameOffset, 32) : m.name;
}

// Expects exactly 32 bytes, which handleMusic() ensures by padding; another length would shift the
// song data behind the name. Both copies are updated, so songName() gives the new name whichever
// one it picks.
void KySimInstrument::setSongName(MusicSlot &m, const QByteArray &name)
{
    m.name = name;
    if (hasSongName(m))
        m.bytes.replace(MusicSongNameOffset, 32, name);
}

QByteArray KySimInstrument::music(int slot) const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return musics_.value(slot).bytes;
}

void KySimInstrument::setSound(int deviceSlot, const QByteArray &image, const QByteArray &mapping,
                               const QByteArray &originalPresets)
{
    QMutexLocker locker(&stateLock_);
    // Puts the sound in place without the capacity and type checks of commitSound(). The test is
    // isNull(), so an array that is empty but not null is kept as empty original presets, while
    // the default argument takes image bytes 32 to 1919.
    sounds_[deviceSlot] =
        SoundSlot{image, mapping, originalPresets.isNull() ? image.mid(32, 1888) : originalPresets};
}

bool KySimInstrument::hasSound(int deviceSlot) const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return sounds_.contains(deviceSlot);
}

KySimInstrument::SoundSlot KySimInstrument::sound(int deviceSlot) const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return sounds_.value(deviceSlot);
}

QByteArray KySimInstrument::soundbank() const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return soundbank_;
}

void KySimInstrument::setSoundbank(const QByteArray &bytes)
{
    QMutexLocker locker(&stateLock_);
    // Replaces the image alone. Unlike a flash through handleUpdate(), it leaves the sound slots
    // and the soundbank version register untouched.
    soundbank_ = bytes;
}

// Fills the body with a repeating pattern, then lays the 8-byte header over it without changing
// the size. Version 12 becomes "0012"; of a number above 9999 the last four digits remain, so
// 12345 becomes "2345".
QByteArray KySimInstrument::soundbankImage(int version, int size)
{
    QByteArray image(qMax(size, 8), '\0');
    for (int i = 8; i < image.size(); ++i)
        image[i] = char(i * 31);
    image.replace(0, 8, SoundbankMagic + QByteArray::number(version).rightJustified(4, '0').right(4));
    return image;
}

QByteArray KySimInstrument::keyboardMapping(int side) const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    // The mask keeps the index within the two arrays. A side that has had no mapping written is
    // empty.
    return keyboards_[side & 1];
}

QByteArray KySimInstrument::memoryMap() const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    // The work sits in a function that takes no lock, because handleUpdate() needs the same map
    // while stateLock_ is already held.
    return memoryMapLocked();
}

void KySimInstrument::setArea(int updateId, const QByteArray &bytes)
{
    QMutexLocker locker(&stateLock_);
    areas_[updateId] = bytes;
}

// A piece of an area (`length` bytes from `base`): the payload is `prefix` bytes of
// slot header, then the offset. Served in place, without copying the area.
QByteArray KySimInstrument::serveRange(const QByteArray &area, const QByteArray &payload, int prefix,
                                       int base, int length) const
{
    // A negative length means up to the end of the area. The clamp that follows also turns a part
    // reaching past the end, as in a truncated image, into a shorter or empty one.
    if (length < 0)
        length = area.size() - base;
    length = qMax(0, qMin(length, area.size() - base));
    quint32 offset = 0;
    // A request without an offset reads from the start.
    if (payload.size() >= prefix + 4)
        offset = be32(payload, prefix);
    // Compared as unsigned before any conversion to int, so a huge offset ends here with an empty
    // reply instead of turning negative.
    if (offset >= quint32(length))
        return QByteArray();
    // With 512-byte packets a reply carries up to 508 bytes: a part of 1888 is read at offsets 0,
    // 508, 1016 and 1524, the last giving 364.
    const int count = qMin(int(quint32(length) - offset), inPacketSize_ - 4);
    return QByteArray(area.constData() + base + offset, count);
}

// Runs with stateLock_ held by bulkOut(). Written pieces gather in pendingMusic_ and replace the
// slot at the end marker, so a read during a transfer still gets the old music.
bool KySimInstrument::handleMusic(const Request &request, QByteArray &reply, bool &ack, int &error)
{
    int slot = -1;
    if (!requestSlot(request.payload, numMusicSlots(), slot)) {
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
    // operator[] creates the slot if it is missing, even for a read; such a slot has no bytes and
    // reads as an empty song.
    MusicSlot &m = musics_[slot];
    const QByteArray data = request.payload.mid(4);
    const int size = m.bytes.isEmpty() ? MusicSongSize : m.bytes.size();
    if (!request.set) {
        switch (request.id) {
        case UsbMessages::MUSIC_NAME:
            reply = songName(m);
            return true;
        case UsbMessages::MUSIC_VERSION_MUSIC:
            reply = beBytes(quint32(m.version));
            return true;
        case UsbMessages::MUSIC_TOTALSAMPLE:
            // Each sample entry takes 8 bytes after the fixed part: a music of 18728 bytes reports
            // (18728 - 10728) / 8 = 1000.
            reply = beBytes(quint32((size - MusicSongSize) / 8) & 0xFFFF);
            return true;
        case UsbMessages::MUSIC_SIZE:
            reply = beBytes(quint32(size));
            return true;
        case UsbMessages::MUSIC_ORIGINAL_USER:
        case UsbMessages::MUSIC_ORIGINAL_USERID:
        case UsbMessages::MUSIC_MODIF_USER:
        case UsbMessages::MUSIC_MODIF_USERID:
            reply = padded(m.users.value(request.id), 16);
            return true;
        case UsbMessages::MUSIC_RECORD:
            // The offset follows the 4-byte slot header, hence the prefix of 4.
            reply =
                serveRange(m.bytes.isEmpty() ? QByteArray(MusicSongSize, '\0') : m.bytes, request.payload, 4);
            return true;
        default:
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
    }
    // Set in advance for all writes below; when a branch returns false, bulkOut() sends the error
    // and does not look at `ack`.
    ack = true;
    switch (request.id) {
    case UsbMessages::MUSIC_NAME:
        setSongName(m, padded(data, 32));
        return true;
    case UsbMessages::MUSIC_ORIGINAL_USER:
    case UsbMessages::MUSIC_ORIGINAL_USERID:
    case UsbMessages::MUSIC_MODIF_USER:
    case UsbMessages::MUSIC_MODIF_USERID:
        m.users[request.id] = padded(data, 16);
        return true;
    case UsbMessages::MUSIC_ERASE:
        m = MusicSlot();
        // Pieces of an unfinished transfer go too, or a later end marker would bring them into the
        // erased slot.
        pendingMusic_.remove(slot);
        return true;
    case UsbMessages::MUSIC_RECORD: {
        if (data.size() >= 4 && be32(data, 0) == EndMarker) {
            // An end marker with no pieces before it takes an empty array, which leaves the slot
            // reading as an empty song.
            m.bytes = pendingMusic_.take(slot);
            // The name set for the former bytes no longer applies, so the new music shows the one
            // in its own header.
            m.nameGiven = false;
            // The first four bytes, little-endian, are the file version. Values outside 1 to 100,
            // or a music too short to have one, count as version 4.
            m.version = m.bytes.size() >= 4 ? int(le32(m.bytes, 0)) : 4;
            if (m.version < 1 || m.version > 100)
                m.version = 4;
            return true;
        }
        if (!writePiece(pendingMusic_[slot], data, 64 * 1024 * 1024)) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        return true;
    }
    default:
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
}

// Finds each part from the sizes stored in the instrument block. With an IP size of 200 and an SP
// size of 100, SP starts at 1920 + 200 = 2120 and the samples at 2220. The pointer leads into the
// slot itself, so it holds only while the slot is unchanged and stateLock_ is kept. The range is
// not checked against the image; serveRange() clamps it.
const QByteArray *KySimInstrument::soundPart(const SoundSlot &slot, int id, int &base, int &length) const
{
    const QByteArray &image = slot.image;
    const int ipSize = le16(image, 32 + 44);
    const int spSize = le16(image, 32 + 46);
    const int sampleSize = int(le32(image, 32 + 48));
    switch (id) {
    case UsbMessages::INSTRUMENT_HEADER:
        base = 0;
        length = 32;
        return &image;
    case UsbMessages::INSTRUMENT_M3:
    case UsbMessages::INSTRUMENT_PRESET:
        base = 32;
        length = 1888;
        return &image;
    // Original presets have an array of their own, so edits of the current presets in the image do
    // not reach them.
    case UsbMessages::INSTRUMENT_ORIGINAL_PRESET:
        base = 0;
        length = -1;
        return &slot.originalPresets;
    case UsbMessages::INSTRUMENT_IP:
        base = HeaderImageSize;
        length = ipSize;
        return &image;
    case UsbMessages::INSTRUMENT_SP:
        base = HeaderImageSize + ipSize;
        length = spSize;
        return &image;
    case UsbMessages::INSTRUMENT_SAMPLE:
        base = HeaderImageSize + ipSize + spSize;
        length = sampleSize;
        return &image;
    case UsbMessages::INSTRUMENT_MAPPING_SPECIAL:
        base = 0;
        length = -1;
        return &slot.mapping;
    default:
        return nullptr;
    }
}

bool KySimInstrument::handleInstruments(const Request &request, QByteArray &reply, bool &ack, int &error)
{
    // Handled before requestSlot(), as this payload starts with a key and a side where other
    // requests name a sound slot.
    if (request.set && request.id == UsbMessages::INSTRUMENT_MAPPING) {
        // Eight bytes of header and 32 of mapping data.
        if (request.payload.size() != 40) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        const int key = uchar(request.payload[1]);
        const int side = request.payload[3] ? 1 : 0;
        const int half = uchar(request.payload[7]);
        if (key >= numKeys() || (half != 0 && half != 32)) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        QByteArray &file = keyboards_[side];
        if (file.size() < numKeys() * 64)
            file.resize(numKeys() * 64);
        // Each key owns 64 bytes, written in two halves: key 3 with half 32 goes to 3 * 64 + 32 =
        // 224. The checks on key and half above keep the copy inside the array.
        std::memcpy(file.data() + key * 64 + half, request.payload.constData() + 8, 32);
        ack = true;
        return true;
    }
    if (request.set && request.id == UsbMessages::INSTRUMENT_ERASE_ALL_PRESET) {
        ack = true;
        return true;
    }
    int slot = -1;
    if (!requestSlot(request.payload, numSoundSlots(), slot)) {
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
    const QByteArray data = request.payload.mid(4);
    if (!request.set) {
        // constFind() leaves the map as it is; operator[] would create the slot and make
        // INSTRUMENT_EXIST report a sound.
        const auto it = sounds_.constFind(slot);
        const bool occupied = it != sounds_.constEnd();
        switch (request.id) {
        case UsbMessages::INSTRUMENT_EXIST:
            reply = QByteArray(1, occupied ? 1 : 0);
            return true;
        case UsbMessages::INSTRUMENT_NAME:
            // Offset 1236 counts from the instrument block, which makes it image byte 1268. An
            // empty slot answers with zeros instead of an error, so names can be listed without
            // asking first which slots are in use.
            reply = occupied ? padded(it->image.mid(32 + 1236, 32), 32) : QByteArray(32, '\0');
            return true;
        case UsbMessages::INSTRUMENT_SHORT_NAME:
            reply = occupied ? padded(it->image.mid(32, 12), 12) : QByteArray(12, '\0');
            return true;
        default:
            if (!occupied) {
                error = UsbMessages::UNKNOW_ERROR;
                return false;
            }
            int base = 0;
            int length = 0;
            const QByteArray *area = soundPart(*it, request.id, base, length);
            // An unknown part, or one that would start past the end of a short image, gives an
            // empty payload and not an error.
            if (!area || base > area->size()) {
                reply.clear();
                return true;
            }
            reply = serveRange(*area, request.payload, 4, base, length);
            return true;
        }
    }
    ack = true;
    switch (request.id) {
    case UsbMessages::INSTRUMENT_MAPPING_SPECIAL:
        if (data.size() >= 4 && be32(data, 0) == EndMarker) {
            // The mapping can be closed only on a slot that holds a sound, though its pieces are
            // accepted before that. On a refusal the pieces stay pending, so the end marker can be
            // sent again once the sound is there.
            if (!sounds_.contains(slot)) {
                error = UsbMessages::UNKNOW_ERROR;
                return false;
            }
            sounds_[slot].mapping = pendingMapping_.take(slot);
            return true;
        }
        if (!writePiece(pendingMapping_[slot], data, 5376)) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        return true;
    case UsbMessages::INSTRUMENT_PRESET:
    case UsbMessages::INSTRUMENT_ORIGINAL_PRESET: {
        // Preset writes act on the stored sound at once, with no pending copy and no end marker,
        // so the sound must exist already.
        if (!sounds_.contains(slot) || data.size() < 4) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        SoundSlot &s = sounds_[slot];
        if (request.id == UsbMessages::INSTRUMENT_PRESET) {
            // offsets count from the instrument block, which starts at image byte 32
            QByteArray block = s.image.mid(32, 1888);
            // Works on a copy of the block, so a refused piece leaves the image untouched. Offset
            // 100 lands on image byte 132, and the limit of 1888 keeps a write from running into
            // the IP data behind the block.
            if (!writePiece(block, data, 1888)) {
                error = UsbMessages::UNKNOW_ERROR;
                return false;
            }
            s.image.replace(32, block.size(), block);
        } else if (!writePiece(s.originalPresets, data, 1888)) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        return true;
    }
    default:
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
}

// Turns the collected image into a sound if there is room for it. Expects stateLock_ to be held.
bool KySimInstrument::commitSound(int deviceSlot, int &error)
{
    // Taken out before the checks, so a refused image is dropped and the host has to start again
    // with UPDATE_ADDINSTRU.
    const QByteArray image = pendingImage_.take(deviceSlot);
    // Covers the fields read below: the sample size in bytes 80 to 83 and the type in byte 84.
    if (image.size() < 96) {
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
    const quint64 sampleBytes = le32(image, 32 + 48);
    const int type = uchar(image.at(32 + 52));
    auto blocksOf = [this](quint64 bytes) {
        // Rounds up, with one block as the minimum: on the Pro, 131073 bytes take two blocks and 0
        // bytes still take one.
        return qMax<quint64>(1, (bytes + quint64(blockSize()) - 1) / quint64(blockSize()));
    };
    quint64 used = 0;
    int heavy = 0;
    for (auto it = sounds_.constBegin(); it != sounds_.constEnd(); ++it) {
        // The sound being replaced gives its room back, so it counts neither for blocks nor for
        // the type limit.
        if (it.key() == deviceSlot)
            continue;
        used += blocksOf(le32(it->image, 32 + 48));
        const int otherType = it->image.size() > 84 ? uchar(it->image.at(84)) : 0;
        if (otherType == 1 || otherType == 2)
            ++heavy;
    }
    // Two of the Pro's 2048 blocks are reserved, which leaves 2046. The other models offer all
    // 2048; their mapSize() is a size in bytes, not a count of blocks.
    const quint64 available = quint64(model_ == Model_Pro ? mapSize() - 2 : 2048);
    if (used + blocksOf(sampleBytes) > available) {
        error = UsbMessages::ALLOC_FAIL;
        return false;
    }
    // With 32 such sounds in other slots, one more is refused, while replacing one of the 32 still
    // works.
    if ((type == 1 || type == 2) && heavy >= PercussionAndSampleLimit) {
        error = UsbMessages::MAP_FAIL;
        return false;
    }
    // The new sound starts without a special mapping, and its own presets become the originals.
    sounds_[deviceSlot] = SoundSlot{image, QByteArray(), image.mid(32, 1888)};
    return true;
}

// Recomputed from the sound slots at each call, so it follows each change without upkeep. The
// caller holds stateLock_; QMap iterates by ascending key, which gives the slot order.
QByteArray KySimInstrument::memoryMapLocked() const
{
    auto blocksOf = [this](quint64 bytes) {
        return int(qMax<quint64>(1, (bytes + quint64(blockSize()) - 1) / quint64(blockSize())));
    };
    if (model_ == Model_Pro) {
        // One byte per block, holding the number of the slot that uses it. After the two reserved
        // blocks, a sound of 200000 bytes in slot 5 fills two bytes with 05.
        QByteArray map(mapSize(), char(0xFF));
        map[0] = char(0xAA);
        map[1] = char(0xAA);
        int block = 2;
        for (auto it = sounds_.constBegin(); it != sounds_.constEnd(); ++it) {
            const int n = blocksOf(le32(it->image, 32 + 48));
            for (int i = 0; i < n && block < map.size(); ++i)
                map[block++] = char(it.key());
        }
        return map;
    }
    QByteArray map(mapSize(), '\0');
    int pos = 0;
    int used = 0;
    auto record = [&](quint32 id, qint32 size) {
        // A record that would not fit is left out. A full set of 511 sounds, the free record and
        // the marker need 511 * 8 + 8 + 4 = 4100 of the 8192 bytes.
        if (pos + 8 > map.size())
            return;
        qToLittleEndian(id, map.data() + pos);
        qToLittleEndian(size, map.data() + pos + 4);
        pos += 8;
    };
    for (auto it = sounds_.constBegin(); it != sounds_.constEnd(); ++it) {
        const int n = blocksOf(le32(it->image, 32 + 48));
        used += n;
        // A block counts as 128 in a record: 300000 bytes take two blocks of 262144 and are listed
        // as 256.
        record(quint32(it.key()), n * 128);
    }
    // Written even when no room is left, with size 0. With four blocks used it reads 2044 * 128 =
    // 261632.
    record(0xFFFFFFFFu, qMax(0, 2048 - used) * 128);
    if (pos + 4 <= map.size())
        qToLittleEndian(0xFEFEFEFEu, map.data() + pos);
    return map;
}

// Serves memory dumps, firmware, soundbank and sound transfers, with stateLock_ held by bulkOut().
// Long transfers are gathered in a pending array and take effect at the end marker, so an
// interrupted one leaves the former content in place.
bool KySimInstrument::handleUpdate(const Request &request, QByteArray &reply, bool &ack, int &error)
{
    static const int firmwareIds[] = {UsbMessages::UPDATE_APPLICATIONCODE, UsbMessages::UPDATE_FLASHKEYBOARD,
                                      UsbMessages::UPDATE_FLASHDSP, UsbMessages::UPDATE_EXTDSP};
    constexpr int FirmwareLimit = 16 * 1024 * 1024;
    const QByteArray &payload = request.payload;
    const bool end = payload.size() >= 4 && be32(payload, 0) == EndMarker;
    // Capacity in bytes: 256 MiB on the Pro and 512 MiB on the others. It bounds sound and
    // soundbank transfers.
    const quint64 memory = quint64(2048) * quint64(blockSize());

    if (!request.set) {
        switch (request.id) {
        case UsbMessages::UPDATE_GET_DSP_MEMORY_MAP:
            reply = serveRange(memoryMapLocked(), payload, 0);
            return true;
        case UsbMessages::UPDATE_FLASHAUDIOSOUNDS:
            // With the end marker in place of an offset, the host asks for the size instead of the
            // data.
            if (end) {
                reply = QByteArray(4, '\0');
                qToLittleEndian(quint32(soundbank_.size()), reply.data());
            } else {
                reply = serveRange(soundbank_, payload, 0);
            }
            return true;
        case UsbMessages::UPDATE_GET_HEADER_SNDBK:
        case UsbMessages::UPDATE_GET_M3INFOS:
        case UsbMessages::UPDATE_FLASHDSP: {
            // Reads back the last complete DSP image; pieces still arriving are not visible here.
            const QByteArray area = request.id == UsbMessages::UPDATE_FLASHDSP
                                        ? installedFirmware_.value(request.id)
                                        : areas_.value(request.id);
            reply = end ? beBytes(quint32(area.size())) : serveRange(area, payload, 0);
            return true;
        }
        default:
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
    }

    ack = true;
    if (std::find(std::begin(firmwareIds), std::end(firmwareIds), request.id) != std::end(firmwareIds)) {
        if (end) {
            installedFirmware_[request.id] = firmwareInProgress_.take(request.id);
            if (request.id == UsbMessages::UPDATE_APPLICATIONCODE) {
                // A complete application image: the instrument runs it from its next start.
                registers_[UsbMessages::INFORMATIONS_STATE] = QByteArray(1, char(UsbMessages::STATE_NORMAL));
                if (flashedVersion_[0] >= 0) {
                    QByteArray bytes(4, '\0');
                    bytes[0] = char(flashedVersion_[2]);
                    bytes[1] = char(flashedVersion_[1]);
                    bytes[2] = char(flashedVersion_[0] & 0xFF);
                    bytes[3] = char(flashedVersion_[0] >> 8);
                    // Written to the map directly, because setRegister() would lock stateLock_ a
                    // second time and block for good.
                    registers_[UsbMessages::INFORMATIONS_VERSION_FIRMWARE] = bytes;
                }
            }
        } else if (!writePiece(firmwareInProgress_[request.id], payload, FirmwareLimit)) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        if (protocol_ == 0 && !end)
            reply = payload; // protocol 0 echoes each piece
        return true;
    }
    switch (request.id) {
    case UsbMessages::UPDATE_RESETMEMORY:
        // Clears sounds and musics; registers, soundbank, keyboard mappings and areas remain.
        sounds_.clear();
        musics_.clear();
        return true;
    case UsbMessages::UPDATE_RESET_FACTORY_SETTINGS:
    case UsbMessages::UPDATE_ERASE_NAND:
        return true;
    case UsbMessages::UPDATE_ADDINSTRU:
        if (payload.size() != 4) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        // Opens the transfer with an empty image and discards pieces left from an earlier attempt.
        // The slot range is checked when the pieces come.
        pendingImage_[qFromBigEndian<qint16>(payload.constData())] = QByteArray();
        return true;
    case UsbMessages::UPDATE_ADDINSTRU_IP_SP_SAMPLES: {
        if (payload.size() < 8) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        const int slot = qFromBigEndian<qint16>(payload.constData());
        // A piece needs an UPDATE_ADDINSTRU for the same slot before it. After commitSound() the
        // entry is gone, so further pieces are refused.
        if (!pendingImage_.contains(slot) || slot < 0 || slot >= numSoundSlots()) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        if (be32(payload, 4) == EndMarker)
            return commitSound(slot, error);
        // Dropping the 4-byte slot header leaves the offset and data that writePiece() expects.
        if (!writePiece(pendingImage_[slot], payload.mid(4),
                        int(qMin<quint64>(memory, 512u * 1024u * 1024u)))) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        return true;
    }
    case UsbMessages::UPDATE_ERASE_INSTRU:
        if (payload.size() != 4) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        // Removing from an empty slot does nothing and is acknowledged all the same.
        sounds_.remove(qFromBigEndian<qint16>(payload.constData()));
        return true;
    case UsbMessages::UPDATE_MOVE_INSTRU: {
        if (payload.size() != 8) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        const int from = qFromBigEndian<qint16>(payload.constData());
        const int to = qFromBigEndian<qint16>(payload.constData() + 4);
        if (!sounds_.contains(from)) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        // The sound is taken out before the target is written, so a move onto its own slot puts it
        // back unchanged. A sound already in the target is overwritten.
        const SoundSlot moved = sounds_.take(from);
        sounds_[to] = moved;
        return true;
    }
    case UsbMessages::UPDATE_MOVE_MUSIC: {
        if (payload.size() != 4) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        const int from = qFromBigEndian<qint16>(payload.constData());
        // Both numbers sit in one 4-byte header here, whereas a sound move gives each its own four
        // bytes.
        const int to = qFromBigEndian<qint16>(payload.constData() + 2);
        if (from < 0 || to < 0 || from >= numMusicSlots() || to >= numMusicSlots()) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        // An empty source yields an empty music, so the move then empties the target as well.
        const MusicSlot moved = musics_.take(from);
        musics_[to] = moved;
        return true;
    }
    case UsbMessages::UPDATE_FLASHAUDIOSOUNDS:
        if (end) {
            // An end marker without an opening message is refused; accepting it would replace the
            // soundbank with nothing and clear the sounds.
            if (!soundbankOpen_) {
                error = UsbMessages::UNKNOW_ERROR;
                return false;
            }
            soundbank_ = pendingSoundbank_;
            pendingSoundbank_.clear();
            soundbankOpen_ = false;
            sounds_.clear();
            // Like a real instrument, it reports the soundbank it now holds.
            registers_[UsbMessages::INFORMATIONS_VERSION_SOUNDBANK] = soundbankVersionOf(soundbank_);
            return true;
        }
        // The opening message starts FF 00. Read as an offset it would be at least 0xFF000000, far
        // above the 512 MiB limit, so it cannot be confused with a piece; the end marker, FF FF,
        // was dealt with above.
        if (payload.size() == 4 && uchar(payload[0]) == 0xFF && payload[1] == 0) {
            soundbankOpen_ = true;
            pendingSoundbank_.clear();
            return true;
        }
        if (!soundbankOpen_ ||
            !writePiece(pendingSoundbank_, payload, int(qMin<quint64>(memory, 512u * 1024u * 1024u)))) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        return true;
    case UsbMessages::UPDATE_SET_M3INFOS:
        // Pieces go straight into the area that UPDATE_GET_M3INFOS reads, so the end marker has
        // nothing left to do.
        if (end)
            return true;
        if (!writePiece(areas_[UsbMessages::UPDATE_GET_M3INFOS], payload, 1024 * 1024)) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        return true;
    case UsbMessages::UPDATE_SET_DSP_MEMORY_MAP:
        if (end)
            return true;
        if (!writePiece(areas_[UsbMessages::UPDATE_SET_DSP_MEMORY_MAP], payload, mapSize())) {
            error = UsbMessages::ALLOC_FAIL;
            return false;
        }
        return true;
    default:
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
}

// Pieces may overlap, repeat or come in any order: the target grows to the furthest end and does
// not shrink. A refused piece leaves it as it was.
bool KySimInstrument::writePiece(QByteArray &target, const QByteArray &payload, int limit)
{
    if (payload.size() < 4)
        return false;
    const quint32 offset = be32(payload, 0);
    const QByteArray data = payload.mid(4);
    // The sum is taken in 64 bits so that it cannot wrap. A piece may end exactly at the limit:
    // with 1888 and offset 1880, 8 bytes are accepted and 9 refused.
    if (offset > quint32(limit) || quint64(offset) + quint64(data.size()) > quint64(limit))
        return false;
    if (target.size() < int(offset) + data.size())
        target.resize(int(offset) + data.size());
    std::memcpy(target.data() + offset, data.constData(), size_t(data.size()));
    return true;
}
