/*
 * Adapts the shared handler to USB product 6. init runs the base sequence and then checks the
 * firmware against the packet sizes, while the version methods decide which registers the firmware
 * can be asked for. Sounds are built here and written by the base class, and the memory map is
 * decoded into chunks whose names are read from the instrument. Failures of version suffixes are
 * told apart from absent suffixes by null against empty strings.
 */
#include "KyZidurSHandler.h"

#include "KyLogging.h"

#include <QtEndian>

KyZidurSHandler::KyZidurSHandler(int deviceId, uchar protocol, ushort maxInPacketSize,
                                 ushort maxOutPacketSize, QObject *parent)
    : KyZidurHandler(DeviceType, deviceId, protocol, maxInPacketSize, maxOutPacketSize, 26, 69, 511, 147,
                     8192, parent)
{}

int KyZidurSHandler::init()
{
    const int result = KyZidurHandler::init();
    if (result != USB_DEVICE_NO_ERROR)
        return result;
    const Version firmware = getVersion();
    if (!firmware.isValid()) {
        qCCritical(LOG_CAT_USB) << "Version format incorrect";
        disconnectDevice(false);
        return USB_DEVICE_VERSION_GETTING_ERROR;
    }
    // Firmware with major version 0 is rebooted when either direction has packets under 512 bytes,
    // and the caller gets an error for this connection. For example 0.9.0 with 64-byte packets is
    // rebooted, while 1.0.0 with the same packets passes.
    if (firmware.major <= 0 && (maxOutPacketSize() < 512 || maxInPacketSize() < 512)) {
        reboot();
        return USB_DEVICE_BAD_DESCRIPTOR_ERROR;
    }
    return USB_DEVICE_NO_ERROR;
}

bool KyZidurSHandler::canReturnState(const Version &firmware) const
{
    if (!firmware.isValid()) {
        qCCritical(LOG_CAT_USB) << "Version format incorrect";
        return false;
    }
    // Version 1.1.0 itself qualifies; 1.0.9 does not.
    return !(firmware < Version(1, 1, 0));
}

bool KyZidurSHandler::canReturnApiVersion() const
{
    return firmwareReturnsApiVersion(Version(2, 0, 0, QStringLiteral("dev")));
}

QString KyZidurSHandler::readVersionSuffix(const Version &number)
{
    qCDebug(LOG_CAT_USB) << "Version suffix for" << number;
    // The empty string is deliberately non-null: readVersion takes null as a failed read and empty
    // as a version without suffix.
    if (getState() != UsbMessages::STATE_NORMAL || number < Version(2, 0, 0, QStringLiteral("dev")))
        return QString("");
    const QByteArray bytes = readInfo(UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE,
                                      registerSize(UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE));
    if (bytes.isNull()) {
        qCCritical(LOG_CAT_USB) << "Error getting version suffix";
        return QString();
    }
    if (bytes.size() != 4) {
        qCCritical(LOG_CAT_USB) << "Error getting version suffix";
        return QString();
    }
    // The register holds two 16-bit numbers in little-endian order, the counter first and the type
    // second, so reversing the bytes puts the type in front. Bytes 02 00 03 00 become the digits
    // "00030002", which give type 3 and number 2, hence "RC2".
    QByteArray reversed;
    for (int i = 3; i >= 0; --i)
        reversed.append(bytes[i]);
    const QString digits = QString::fromLatin1(reversed.toHex());
    bool ok = false;
    const int type = digits.mid(0, 4).toInt(&ok, 16);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "Can't convert version suffix type to int" << digits.mid(0, 4);
        return QString();
    }
    const int number2 = digits.mid(4, 4).toInt(&ok, 16);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "Can't convert version suffix version to int" << digits.mid(4, 4);
        return QString();
    }
    switch (type) {
    case 0:
        return QStringLiteral("dev");
    case 1:
        return QStringLiteral("alpha%1").arg(number2);
    case 2:
        return QStringLiteral("beta%1").arg(number2);
    case 3:
        return QStringLiteral("RC%1").arg(number2);
    case 4:
        // Type 4 is a valid version without suffix text, so the result is empty but not null.
        return QString("");
    case 5:
        return QStringLiteral("patch%1").arg(number2);
    default:
        qCCritical(LOG_CAT_USB) << "Suffix type unknown" << type;
        // Null makes readVersion reject the whole version rather than keep it with a suffix left
        // out.
        return QString();
    }
}

bool KyZidurSHandler::resetFactoryGeneralSettings()
{
    if (protocol() == 0) {
        qCWarning(LOG_CAT_USB) << "Protocol version too old to handle reset factory general settings:"
                               << protocol();
        return false;
    }
    // The last argument is an explicit timeout of 0, not the -1 that would select the handler's
    // configured timeouts. A null reply is the failure; an empty one is success.
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_RESET_FACTORY_SETTINGS,
                    QByteArray(4, char(0xFF)), 0, 0)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "Reset factory general settings error";
        return false;
    }
    return true;
}

bool KyZidurSHandler::writeSound(KySoundConstPtr sound, int slot)
{
    QByteArray image, mapping, metadata;
    if (!buildSoundImage(sound, true, image, mapping, metadata))
        return false;
    return KyZidurHandler::writeSound(image, mapping, metadata, slot);
}

// Walks records of two little-endian 32-bit words, an id and a size, until the end mark or until
// fewer bytes remain than a word needs. Naming the sounds sends read requests, so this needs a
// connected instrument and not just the bytes of the map.
QList<MemoryMappingChunk> KyZidurSHandler::parseSoundsMemoryMapping(const QByteArray &map)
{
    QList<MemoryMappingChunk> chunks;
    const char *data = map.constData();
    for (int pos = 0; pos + 4 <= map.size();) {
        const qint32 id = qFromLittleEndian<qint32>(data + pos);
        pos += 4;
        if (quint32(id) == 0xFEFEFEFEu)
            break;
        if (pos + 4 > map.size())
            break;
        const qint32 size = qFromLittleEndian<qint32>(data + pos);
        pos += 4;
        // Both words are already consumed, so skipping a negative size leaves the walk aligned on
        // the next record.
        if (size < 0)
            continue;
        // The division drops a remainder: a size of 2048 gives 16 blocks, and 300 gives 2.
        const int blocks = int(quint32(size) / 128u);
        // Several raw ids fold into one: 0xDDDD is reported as ReservedId, and -1 as FreeId, so
        // callers need to know only the two constants.
        if (id == 0xAAAA || id == 0xDDDD) {
            chunks.append(MemoryMappingChunk(MemoryMappingChunk::ReservedId, blocks, QString()));
        } else if (id == -1 || id == 0xFFFF) {
            chunks.append(MemoryMappingChunk(MemoryMappingChunk::FreeId, blocks, QString()));
        } else {
            const int slot = convertSoundIdDeviceToSoftware(id);
            QString name;
            // Ids outside the slot range are kept in the list under a system name, without asking
            // the instrument for one.
            if (slot >= 0 && slot < numSounds()) {
                bool error = false;
                name = readSoundName(slot, &error);
                if (error)
                    name = tr("ze-vorod %1").arg(slot);
            } else {
                name = tr("system ze-vorod");
            }
            chunks.append(MemoryMappingChunk(slot, blocks, name));
        }
    }
    return chunks;
}

bool KyZidurSHandler::dumpDiagnostic(const QString &folder)
{
    // The base dump has to succeed before the second file is attempted. dumpUniversal refuses
    // protocol 0.
    if (!KyZidurHandler::dumpDiagnostic(folder))
        return false;
    const QString path = folder + QStringLiteral("/m3infos.bin");
    return dumpUniversal(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_GET_M3INFOS, QByteArray(), path);
}
