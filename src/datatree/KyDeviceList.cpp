/*
 * Builds and reads the list that belongs to one instrument. The record is a child under KeyDevice,
 * and the accessors fetch it afresh on each call, so they follow a replacement made by
 * setDevice(). Without a record the getters give empty, unknown or false, and the setters return
 * false.
 */
#include "KyDeviceList.h"

KyDeviceList::KyDeviceList(const KyDeviceConstPtr &device)
    : KyList(device ? device->getDisplayName() : QString(), Device)
{
    // The caller's record is const and may be shared, so a clone is stored: setBusy() on this list
    // then leaves the original alone. A null device still gives a list, with an empty name and a
    // null child.
    addChild(KeyDevice, device ? device->clone() : KyObjectPtr());
}

QSharedPointer<KyObject> KyDeviceList::clone() const
{
    return QSharedPointer<KyDeviceList>::create(*this);
}

bool KyDeviceList::hasSameAttributes(const KyList &other) const
{
    // The serial number decides and the name is ignored, so two lists of one instrument match even
    // after one is renamed. Two lists without a record match as well, both serial numbers being
    // empty.
    if (other.getType() != Device)
        return false;
    // A plain KyList can also carry the type Device; the cast gives null for it and the answer is
    // false.
    const auto *deviceList = dynamic_cast<const KyDeviceList *>(&other);
    return deviceList && deviceList->getSerialNumber() == getSerialNumber();
}

bool KyDeviceList::setType(Type type)
{
    // The constructor stores the type as a child directly, so this refusal does not get in its
    // way.
    Q_UNUSED(type)
    return false;
}

KyDevicePtr KyDeviceList::getDevice()
{
    return getChildAs<KyDevice>(KeyDevice);
}

KyDeviceConstPtr KyDeviceList::getDevice() const
{
    return getChildAs<KyDevice>(KeyDevice);
}

void KyDeviceList::setDevice(const KyDevicePtr &device)
{
    addChild(KeyDevice, device);
}

QString KyDeviceList::getSerialNumber() const
{
    const KyDeviceConstPtr device = getDevice();
    return device ? device->getSerialNumber() : QString();
}

KyDevice::Type KyDeviceList::getDeviceType() const
{
    const KyDeviceConstPtr device = getDevice();
    return device ? device->getType() : KyDevice::Type_Unknown;
}

bool KyDeviceList::getConnected() const
{
    const KyDeviceConstPtr device = getDevice();
    return device && device->getConnected();
}

bool KyDeviceList::getBusy() const
{
    const KyDeviceConstPtr device = getDevice();
    return device && device->getBusy();
}

bool KyDeviceList::setSerialNumber(const QString &serialNumber)
{
    const KyDevicePtr device = getDevice();
    return device && device->setSerialNumber(serialNumber);
}

bool KyDeviceList::setDeviceType(KyDevice::Type type)
{
    const KyDevicePtr device = getDevice();
    return device && device->setType(type);
}

bool KyDeviceList::setConnected(bool connected)
{
    const KyDevicePtr device = getDevice();
    return device && device->setConnected(connected);
}

bool KyDeviceList::setBusy(bool busy)
{
    const KyDevicePtr device = getDevice();
    return device && device->setBusy(busy);
}

KY_DEFINE_DEBUG_OPERATORS(KyDeviceList)
