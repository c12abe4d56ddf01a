/*
 * Describes a device as a container whose fields are typed children under fixed keys. Getters look
 * the child up by key, cast it and fall back to a default when it is absent or of another type;
 * setters return false in that case and otherwise pass on the child's own result. Connection and
 * busy state are plain members outside the children. For uploads the device builds its own form
 * with a chosen set of fields.
 */
#include "KyDevice.h"

#include "KyBoolean.h"
#include "KyDate.h"
#include "KyNumeric.h"
#include "KyString.h"
#include "KyVersion.h"

#include <QCoreApplication>
#include <QHttpMultiPart>

KyDevice::KyDevice(Type type)
{
    // The order of these calls does not matter, since addChild() sorts by key. The child types
    // must match the casts in the getters and setters below: a field added with another type would
    // read as its default and refuse to be set.
    addChild(KeyType, new KyNumeric(int(type)));
    addChild(KeySerialNumber, new KyString(-1));
    addChild(KeyName, new KyString(-1));
    addChild(KeyOwner, new KyString(-1));
    addChild(KeyOwnerId, new KyNumeric(0));
    addChild(KeyDissocScheduled, new KyBoolean(false));
    addChild(KeyApiVersion, new KyVersion());
    addChild(KeyVersion, new KyVersion());
    addChild(KeyUpdateDate, new KyDate(QDateTime()));
}

QSharedPointer<KyObject> KyDevice::clone() const
{
    return QSharedPointer<KyDevice>::create(*this);
}

void KyDevice::appendPart(QHttpMultiPart *multiPart, const QString &key, const QString &name) const
{
    const KyObjectConstPtr child = getChild(key);
    // Skips a missing child or an empty part, so the form simply lacks that field.
    if (!child)
        return;
    const QHttpPart part = child->toHttpPart(name);
    if (!(part == QHttpPart()))
        multiPart->append(part);
}

// Replaces the generic form of KyContainer, which would send all children under their own keys.
// Only four fields are sent, in this order and under the names given here; the owner's id goes out
// as "user". The caller owns the returned object.
QHttpMultiPart *KyDevice::toHttpMultiPart(const QByteArray &boundary) const
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(boundary);
    appendPart(multiPart, KeySerialNumber, QStringLiteral("serial_number"));
    appendPart(multiPart, KeyName, QStringLiteral("name"));
    appendPart(multiPart, KeyVersion, QStringLiteral("version"));
    appendPart(multiPart, KeyOwnerId, QStringLiteral("user"));
    return multiPart;
}

// Takes an int rather than Type, so a number that matches no case still gets a text from the
// default branch.
QString KyDevice::typeToString(int type)
{
    switch (type) {
    case Type_KyZidurPro:
        return QStringLiteral("re-raror Eda");
    case Type_KyZidurS:
        return QStringLiteral("di-ridev I");
    case Type_KyZidurL:
        return QStringLiteral("ri-diror O");
    case Type_Other:
        return QStringLiteral("Other");
    default:
        return QStringLiteral("Unknown");
    }
}

QString KyDevice::getDisplayName() const
{
    const QString name = getName();
    // A device without a name is shown by its serial number; the result is empty only when both
    // are.
    return name.isEmpty() ? getSerialNumber() : name;
}

KyDevice::Type KyDevice::getType() const
{
    const auto child = getChildAs<KyNumeric>(KeyType);
    // The stored number is cast as it is, so the result may match no enumerator, and a switch over
    // it needs a default branch.
    return child ? Type(child->getNumeric()) : Type_Unknown;
}

bool KyDevice::setType(Type type)
{
    const auto child = getChildAs<KyNumeric>(KeyType);
    // The null test comes first, so a missing child yields false without a call through a null
    // pointer.
    return child && child->setNumeric(int(type));
}

QString KyDevice::getSerialNumber() const
{
    const auto child = getChildAs<KyString>(KeySerialNumber);
    return child ? child->getString() : QString();
}

bool KyDevice::setSerialNumber(const QString &serialNumber)
{
    const auto child = getChildAs<KyString>(KeySerialNumber);
    return child && child->setString(serialNumber);
}

QString KyDevice::getName() const
{
    const auto child = getChildAs<KyString>(KeyName);
    return child ? child->getString() : QString();
}

bool KyDevice::setName(const QString &name)
{
    const auto child = getChildAs<KyString>(KeyName);
    return child && child->setString(name);
}

QString KyDevice::getOwner() const
{
    const auto child = getChildAs<KyString>(KeyOwner);
    return child ? child->getString() : QString();
}

bool KyDevice::setOwner(const QString &owner)
{
    const auto child = getChildAs<KyString>(KeyOwner);
    return child && child->setString(owner);
}

int KyDevice::getOwnerId() const
{
    const auto child = getChildAs<KyNumeric>(KeyOwnerId);
    // The fallback -1 differs from the 0 that the constructor stores, so a missing field can be
    // told from an owner id that was not set.
    return child ? child->getNumeric() : -1;
}

bool KyDevice::setOwnerId(const int &ownerId)
{
    const auto child = getChildAs<KyNumeric>(KeyOwnerId);
    return child && child->setNumeric(ownerId);
}

bool KyDevice::getDissocScheduled() const
{
    const auto child = getChildAs<KyBoolean>(KeyDissocScheduled);
    // A missing child reads as false, the same as a flag that is not set.
    return child && child->getBoolean();
}

bool KyDevice::setDissocScheduled(bool scheduled)
{
    const auto child = getChildAs<KyBoolean>(KeyDissocScheduled);
    return child && child->setBoolean(scheduled);
}

// Shared by getApiVersion() and getVersion(), which differ only in the key. A missing child gives
// a default-built Version.
Version KyDevice::versionOf(const QString &key) const
{
    const auto child = getChildAs<KyVersion>(key);
    return child ? child->getVersion() : Version();
}

bool KyDevice::setVersionOf(const QString &key, const Version &version)
{
    const auto child = getChildAs<KyVersion>(key);
    return child && child->setVersion(version);
}

// The date counterpart of versionOf(); a missing child gives an invalid QDateTime, the same as a
// date never set.
QDateTime KyDevice::dateOf(const QString &key) const
{
    const auto child = getChildAs<KyDate>(key);
    return child ? child->getDate() : QDateTime();
}

bool KyDevice::setDateOf(const QString &key, const QDateTime &date)
{
    const auto child = getChildAs<KyDate>(key);
    return child && child->setDate(date);
}

Version KyDevice::getApiVersion() const
{
    return versionOf(KeyApiVersion);
}

bool KyDevice::setApiVersion(const Version &version)
{
    return setVersionOf(KeyApiVersion, version);
}

Version KyDevice::getVersion() const
{
    return versionOf(KeyVersion);
}

bool KyDevice::setVersion(const Version &version)
{
    return setVersionOf(KeyVersion, version);
}

QDateTime KyDevice::getUpdateDate() const
{
    return dateOf(KeyUpdateDate);
}

bool KyDevice::setUpdateDate(const QDateTime &date)
{
    return setDateOf(KeyUpdateDate, date);
}

// This flag and m_busy are not children, so KyContainer's toJson(), parseJson() and equals() do
// not cover them. Both setters return true in all cases, since there is no child that could refuse
// the value.
bool KyDevice::setConnected(bool connected)
{
    m_connected = connected;
    return true;
}

bool KyDevice::setBusy(bool busy)
{
    m_busy = busy;
    return true;
}

KY_DEFINE_DEBUG_OPERATORS(KyDevice)

namespace {
// Queued signal connections look argument types up by name at run time, so these strings must
// match the spelling used in signal and slot signatures.
void registerDeviceMetaTypes()
{
    qRegisterMetaType<KyDevicePtr>("KyDevicePtr");
    qRegisterMetaType<KyDeviceConstPtr>("KyDeviceConstPtr");
    qRegisterMetaType<KyDevice::Type>("KyDevice::Type");
}
} // namespace

// Runs the registration when the QCoreApplication object is constructed, so no other code has to
// call it.
Q_COREAPP_STARTUP_FUNCTION(registerDeviceMetaTypes)
