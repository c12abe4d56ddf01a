/*
 * Starts an instrument's session on top of the base class and turns its raw register bytes into
 * versions and a serial number. Start-up runs the base initialisation and then reads the soundbank
 * version into a member, which the snapshot for the rest of the program later copies. Firmware
 * versions come from four bytes in reversed order, and the opposite conversion writes them back in
 * that order. The file also holds the row-by-row reading with progress shared by the slot lists,
 * and adds the memory map to the base class's diagnostic dump.
 */
#include "KyZidurHandler.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyZidur.h"

#include <QSaveFile>

KyZidurHandler::KyZidurHandler(KyDevice::Type type, int deviceId, uchar protocol, ushort maxInPacketSize,
                               ushort maxOutPacketSize, int numButtonKeyboard, int numMusics, int numSounds,
                               int numVisibleSounds, int soundsMemoryMappingSize, QObject *parent)
    : USBDeviceHandler(type, deviceId, protocol, maxInPacketSize, maxOutPacketSize, parent)
    , numButtonKeyboard_(numButtonKeyboard)
    , numMusics_(numMusics)
    , numSounds_(numSounds)
    , numVisibleSounds_(numVisibleSounds)
    , soundsMemoryMappingSize_(soundsMemoryMappingSize)
{}

// A base failure is returned as it is. When only the soundbank version fails, the device is
// already open, so it is disconnected before the specific error code is returned.
int KyZidurHandler::init()
{
    const int result = USBDeviceHandler::init();
    if (result != USB_DEVICE_NO_ERROR)
        return result;
    if (readSoundbankVersion()) {
        qCDebug(LOG_CAT_USB) << "Soundbank version:" << soundbankVersion_;
        return USB_DEVICE_NO_ERROR;
    }
    qCCritical(LOG_CAT_USB) << "Error getting soundbank version";
    disconnectDevice(false);
    return USB_DEVICE_SB_VERSION_GETTING_ERROR;
}

bool KyZidurHandler::readSoundbankVersion()
{
    const QByteArray bytes = readInfo(UsbMessages::INFORMATIONS_VERSION_SOUNDBANK,
                                      registerSize(UsbMessages::INFORMATIONS_VERSION_SOUNDBANK));
    soundbankVersion_ = parseSoundbankVersion(bytes);
    return soundbankVersion_.isValid();
}

// The four bytes are decimal digits in text form, not a binary number: "0123" becomes version
// 123.0.0. Empty, wrongly sized or non-numeric input gives 0.0.0.
Version KyZidurHandler::parseSoundbankVersion(const QByteArray &bytes)
{
    qCDebug(LOG_CAT_USB) << "Soundbank version bytes:" << bytes.toHex(' ');
    if (bytes.isEmpty()) {
        qCWarning(LOG_CAT_USB) << "Version empty";
        return Version(0, 0, 0);
    }
    if (bytes.size() != 4) {
        qCCritical(LOG_CAT_USB) << "Version size incorrect" << bytes.size();
        return Version(0, 0, 0);
    }
    bool ok = false;
    const int number = bytes.toInt(&ok, 10);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "Can't convert version to int" << bytes;
        return Version(0, 0, 0);
    }
    return Version(number, 0, 0);
}

Version KyZidurHandler::readVersionNumber()
{
    return readVersionNumberWithLayout(false);
}

Version KyZidurHandler::readVersionNumberWithLayout(bool proLayout)
{
    const QByteArray bytes = readInfo(UsbMessages::INFORMATIONS_VERSION_FIRMWARE,
                                      registerSize(UsbMessages::INFORMATIONS_VERSION_FIRMWARE));
    // A null array is also empty, so this test has to come first: a null answer gives a default
    // Version, an empty one gives 0.0.0.
    if (bytes.isNull())
        return Version();
    qCDebug(LOG_CAT_USB) << "Firmware version bytes:" << bytes.toHex(' ');
    if (bytes.isEmpty()) {
        qCWarning(LOG_CAT_USB) << "Version empty";
        return Version(0, 0, 0);
    }
    if (bytes.size() != 4) {
        qCCritical(LOG_CAT_USB) << "Version size incorrect" << bytes.size();
        return Version();
    }
    // The last byte received is the most significant. Bytes 05 02 01 00 become the digits
    // "00010205": major 0001, minor 02, patch 05, so 1.2.5.
    QByteArray reversed;
    for (int i = 3; i >= 0; --i)
        reversed.append(bytes[i]);
    const QString digits = QString::fromLatin1(reversed.toHex());
    bool ok = false;
    const int major = digits.mid(0, 4).toInt(&ok, 16);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "Can't convert major version to int" << digits.mid(0, 4);
        return Version();
    }
    // Here the last four digits form one minor number and the patch is 0: "00010205" gives
    // 1.517.0. From major 2 on, the common layout applies to both kinds of call.
    if (proLayout && major <= 1) {
        const int minor = digits.mid(4, 4).toInt(&ok, 16);
        if (!ok) {
            qCCritical(LOG_CAT_USB) << "Can't convert minor version to int" << digits.mid(4, 4);
            return Version();
        }
        return Version(major, minor, 0, QString(""));
    }
    const int minor = digits.mid(4, 2).toInt(&ok, 16);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "Can't convert minor version to int" << digits.mid(4, 2);
        return Version();
    }
    const int patch = digits.mid(6, 2).toInt(&ok, 16);
    if (!ok) {
        qCCritical(LOG_CAT_USB) << "Can't convert patch version to int" << digits.mid(6, 2);
        return Version();
    }
    return Version(major, minor, patch, QString(""));
}

bool KyZidurHandler::firmwareReturnsApiVersion(const Version &minimum) const
{
    const Version firmware = getVersion();
    if (!firmware.isValid()) {
        qCCritical(LOG_CAT_USB) << "Version format incorrect";
        return false;
    }
    if (getState() == UsbMessages::NUM_STATE) {
        qCCritical(LOG_CAT_USB) << "State format incorrect";
        return false;
    }
    if (getState() == UsbMessages::STATE_FLASH_ME)
        return false;
    return !(firmware < minimum);
}

QByteArray KyZidurHandler::versionToBinary(const Version &version)
{
    if (!version.isValid()) {
        qCCritical(LOG_CAT_USB) << "Version format incorrect:" << version;
        return QByteArray();
    }
    // Same byte order as the firmware register: 1.2.5 becomes 05 02 01 00. Minor and patch keep
    // only their low byte, major its low two.
    QByteArray out(4, '\0');
    out[0] = char(version.patch & 0xFF);
    out[1] = char(version.minor & 0xFF);
    out[2] = char(version.major & 0xFF);
    out[3] = char((version.major >> 8) & 0xFF);
    return out;
}

bool KyZidurHandler::readProcessorSerialNumber()
{
    const QByteArray bytes = readInfo(UsbMessages::INFORMATIONS_SN_M3, 16);
    // A failed read clears the stored number, so a value from an earlier read does not stay
    // behind. On success 16 bytes give 32 hex digits.
    if (bytes.isNull()) {
        processorSerialNumber_ = QString();
        return false;
    }
    processorSerialNumber_ = QString::fromLatin1(bytes.toHex());
    return true;
}

// The object is filled from values the handler already holds, so later changes in the handler need
// a new call to show up.
KyDevicePtr KyZidurHandler::toData() const
{
    QSharedPointer<KyZidur> device(new KyZidur(type()));
    device->setSerialNumber(getSerialNumber());
    device->setName(getName());
    device->setOwner(getOwner());
    device->setOwnerId(getOwnerGUID());
    device->setApiVersion(getApiVersion());
    device->setVersion(getVersion());
    device->setPlugged(true);
    device->setConnected(getConnected());
    device->setBusy(false);
    device->setIsInFlashMeState(getState() == UsbMessages::STATE_FLASH_ME);
    device->setSoundbankVersion(soundbankVersion_);
    return device;
}

QList<KyModelDisplayData> KyZidurHandler::readDisplayRows(int count,
                                                          KyModelDisplayData (KyZidurHandler::*readRow)(int))
{
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(count);
    emit progressTextChanged(QStringLiteral("(0/%1)").arg(count));
    QList<KyModelDisplayData> rows;
    // The loop ends early once the device is gone, so the list can hold fewer than `count` rows.
    // The progress is left visible on return.
    for (int i = 0; i < count && !isGone(); ++i) {
        emit progressValueChanged(i + 1);
        emit progressTextChanged(QStringLiteral("(%1/%2)").arg(i + 1).arg(count));
        rows.append((this->*readRow)(i));
    }
    return rows;
}

bool KyZidurHandler::dumpDiagnostic(const QString &folder)
{
    if (!USBDeviceHandler::dumpDiagnostic(folder))
        return false;
    const QString path = folder + QStringLiteral("/idvectortab.bin");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCCritical(LOG_CAT_USB) << "Can't open temp file:" << KyLogPath::of(path);
        return false;
    }
    const QByteArray map = readSoundsMemoryMappingData();
    // The null test is needed because writing an empty array returns 0, which equals its size: a
    // failed read would otherwise pass as a complete file.
    return !map.isNull() && file.write(map) == map.size() && finishDump(file);
}
