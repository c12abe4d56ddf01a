/*
 * Extends the common device record with a soundbank version and its update date, and builds such a
 * record from a JSON resource. Both values are child objects stored under string keys: the
 * constructor creates them, and the accessors reach them through the base class's keyed helpers. A
 * parsed record is always marked unplugged, which is what lets the device list tell it from live
 * data. The shared pointer types are registered with Qt's meta-type system at application startup.
 */
#include "KyZidur.h"

#include "JsonApiResourceObject.h"
#include "KyDate.h"
#include "KyVersion.h"

#include <QCoreApplication>
#include <QHttpMultiPart>

KyZidur::KyZidur(Type type)
    : KyDevice(type)
{
    addChild(KeySoundbankVersion, new KyVersion());
    addChild(KeySoundbankUpdateDate, new KyDate(QDateTime()));
}

QSharedPointer<KyObject> KyZidur::clone() const
{
    return QSharedPointer<KyZidur>::create(*this);
}

QHttpMultiPart *KyZidur::toHttpMultiPart(const QByteArray &boundary) const
{
    // The base class creates the form; this override adds one part to that same object and returns
    // it.
    QHttpMultiPart *multiPart = KyDevice::toHttpMultiPart(boundary);
    appendPart(multiPart, KeySoundbankVersion, QStringLiteral("soundbank_version"));
    return multiPart;
}

KyZidurPtr KyZidur::fromJsonApi(const JsonApiResourceObject &resource)
{
    if (resource.isNull() || resource.type() != QLatin1String("kyzidurs"))
        return KyZidurPtr();
    const QJsonObject attributes = resource.attributes();
    const QJsonValue serialNumber = attributes.value(QLatin1String("serial_number"));
    const QJsonValue name = attributes.value(QLatin1String("name"));
    const QJsonValue dissociation = attributes.value(QLatin1String("dissociation_scheduled"));
    // Only these three attributes are required, and their JSON type counts: a serial number sent
    // as a number gives null.
    if (!serialNumber.isString() || !name.isString() || !dissociation.isBool())
        return KyZidurPtr();
    // Optional attributes: a missing or non-string value becomes an empty string, which later
    // gives a -1 version or an invalid date without rejecting the record.
    const QString firmware = attributes.value(QLatin1String("firmware_version")).toString();
    const QString firmwareDate = attributes.value(QLatin1String("last_firmware_update")).toString();
    const QString soundbank = attributes.value(QLatin1String("soundbank_version")).toString();
    const QString soundbankDate = attributes.value(QLatin1String("last_soundbank_update")).toString();

    const QString serial = serialNumber.toString();
    // The first two letters decide, case included: a serial starting with "KS" gives
    // Type_KyZidurS. Any other start keeps Type_Unknown, and the record is still built.
    Type type = Type_Unknown;
    if (serial.startsWith(QLatin1String("KT")))
        type = Type_KyZidurPro;
    else if (serial.startsWith(QLatin1String("KS")))
        type = Type_KyZidurS;
    else if (serial.startsWith(QLatin1String("KL")))
        type = Type_KyZidurL;

    // The text must match exactly; a "T" between date and time gives an invalid QDateTime. No zone
    // is read, so the value counts as local time.
    static const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    auto device = KyZidurPtr::create(type);
    device->setSerialNumber(serial);
    device->setName(name.toString());
    device->setPlugged(false);
    device->setConnected(false);
    device->setBusy(false);
    device->setVersion(Version::extractVersionFromStr(firmware, nullptr));
    device->setSoundbankVersion(Version::extractVersionFromStr(soundbank, nullptr));
    device->setUpdateDate(QDateTime::fromString(firmwareDate, dateFormat));
    device->setSoundbankUpdateDate(QDateTime::fromString(soundbankDate, dateFormat));
    device->setDissocScheduled(dissociation.toBool());
    return device;
}

Version KyZidur::getSoundbankVersion() const
{
    return versionOf(KeySoundbankVersion);
}

bool KyZidur::setSoundbankVersion(const Version &version)
{
    return setVersionOf(KeySoundbankVersion, version);
}

QDateTime KyZidur::getSoundbankUpdateDate() const
{
    return dateOf(KeySoundbankUpdateDate);
}

bool KyZidur::setSoundbankUpdateDate(const QDateTime &date)
{
    return setDateOf(KeySoundbankUpdateDate, date);
}

KY_DEFINE_DEBUG_OPERATORS(KyZidur)

namespace {
void registerZidurMetaTypes()
{
    // Registered under these names so that the pointers can travel as arguments of queued signals.
    qRegisterMetaType<KyZidurPtr>("KyZidurPtr");
    qRegisterMetaType<KyZidurConstPtr>("KyZidurConstPtr");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerZidurMetaTypes)
