/*
 * Adapts the shared sound handling to one device type, mainly by renumbering slots and by its own
 * version encoding. Sounds to write are turned into buffers here and sent by the base class, which
 * calls back the slot conversion for each message header. The memory map uses the same conversion
 * in the other direction, then reads names from the instrument.
 */
#include "KyZidurProHandler.h"

#include "KyLogging.h"

KyZidurProHandler::KyZidurProHandler(int deviceId, uchar protocol, ushort maxInPacketSize,
                                     ushort maxOutPacketSize, QObject *parent)
    : KyZidurHandler(DeviceType, deviceId, protocol, maxInPacketSize, maxOutPacketSize, 58, 58, 116, 116,
                     2048, parent)
{}

bool KyZidurProHandler::canReturnState(const Version &) const
{
    return false;
}

bool KyZidurProHandler::canReturnApiVersion() const
{
    return firmwareReturnsApiVersion(Version(5, 0, 0, QStringLiteral("dev")));
}

Version KyZidurProHandler::readVersionNumber()
{
    return readVersionNumberWithLayout(true);
}

QString KyZidurProHandler::readVersionSuffix(const Version &)
{
    return QString("");
}

QByteArray KyZidurProHandler::versionToBinary(const Version &version)
{
    if (!version.isValid() || uint(version.major) > 1)
        return KyZidurHandler::versionToBinary(version);
    // Major versions 0 and 1 are stored as two little-endian 16-bit numbers, minor first: 1.5
    // becomes 05 00 01 00.
    QByteArray out(4, '\0');
    out[0] = char(version.minor & 0xFF);
    out[1] = char((version.minor >> 8) & 0xFF);
    out[2] = char(version.major & 0xFF);
    out[3] = char((version.major >> 8) & 0xFF);
    return out;
}

// Swaps the two halves of the visible slots and leaves higher ids alone. With 29 per half and 58
// visible, 3 becomes 32 and 32 becomes 3. The reverse conversion reuses it, which holds only while
// numVisibleSounds() is twice numButtonKeyboard().
int KyZidurProHandler::convertSoundIdDeviceToSoftware(int id) const
{
    if (id >= numVisibleSounds())
        return id;
    return id < numButtonKeyboard() ? id + numButtonKeyboard() : id - numButtonKeyboard();
}

int KyZidurProHandler::convertSoundIdSoftwareToDevice(int id) const
{
    return convertSoundIdDeviceToSoftware(id);
}

bool KyZidurProHandler::writeSound(KySoundConstPtr sound, int slot)
{
    QByteArray image, mapping, metadata;
    if (!buildSoundImage(sound, false, image, mapping, metadata))
        return false;
    return KyZidurHandler::writeSound(image, mapping, metadata, slot);
}

// Groups equal neighbouring bytes into chunks: 05 05 FF FF FF gives a sound chunk of length 2 and
// a free one of length 3. Each run of a visible sound reads its name over USB.
QList<MemoryMappingChunk> KyZidurProHandler::parseSoundsMemoryMapping(const QByteArray &map)
{
    QList<MemoryMappingChunk> chunks;
    auto emitRun = [&](uchar value, int length) {
        if (value == 0xAA || value == 0xBB || value == 0xCC || value == 0xD1 || value == 0xD2) {
            chunks.append(MemoryMappingChunk(MemoryMappingChunk::ReservedId, length, QString()));
        } else if (value == 0xFF) {
            chunks.append(MemoryMappingChunk(MemoryMappingChunk::FreeId, length, QString()));
        } else {
            const int slot = convertSoundIdDeviceToSoftware(value);
            QString name;
            if (slot < numVisibleSounds()) {
                bool error = false;
                name = readSoundName(slot, &error);
                if (error || name.isEmpty())
                    name = tr("unknown");
            } else {
                name = tr("system ze-vorod");
            }
            chunks.append(MemoryMappingChunk(slot, length, name));
        }
    };
    if (map.isEmpty()) {
        chunks.append(MemoryMappingChunk(MemoryMappingChunk::FreeId, 0, QString()));
        return chunks;
    }
    uchar current = uchar(map.at(0));
    int length = 0;
    for (char byte : map) {
        if (uchar(byte) != current) {
            emitRun(current, length);
            current = uchar(byte);
            length = 0;
        }
        ++length;
    }
    // The loop emits a run only when the value changes, so the last one is added here.
    emitRun(current, length);
    return chunks;
}
