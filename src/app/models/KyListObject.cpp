/*
 * Exposes a shared list record, and the device properties of a device list, as a row object.
 * Getters read the record on each call and fall back to a neutral value when there is none.
 * Setters write into the record and emit only on a real change. Replacing the record goes through
 * setData, which compares the old and new records first, then stores, refreshes the display data
 * and signals what differs.
 */
#include "KyListObject.h"

#include "KyDeviceList.h"
#include "KyLogging.h"
#include "KyValue.h"

KyListObject::KyListObject(QObject *parent)
    : KyAbstractModelObject<KyList>(parent)
{
    connect(this, &KyListObject::nameChanged, this, &KyListObject::updateDisplayData);
    // The call resolves to this class's version, as the base part is already built; with no list
    // yet, it produces the display data of a null row.
    updateDisplayData();
}

KyListObject::KyListObject(const KyListPtr &list, QObject *parent)
    : KyAbstractModelObject<KyList>(list, parent)
{
    connect(this, &KyListObject::nameChanged, this, &KyListObject::updateDisplayData);
    updateDisplayData();
}

KyListObject::KyListObject(const KyModelDisplayData &displayData, QObject *parent)
    : KyAbstractModelObject<KyList>(displayData, parent)
{}

void KyListObject::updateDisplayData()
{
    const KyListPtr list = data();
    // Only the name and the absence of a list feed the display data, so changes to the device
    // state need no refresh.
    setDisplayData(KyModelDisplayData(list.isNull(), false, true, list ? list->getName() : QString(), {}));
}

QSharedPointer<KyDeviceList> KyListObject::deviceList(const char *property) const
{
    const KyListPtr list = data();
    if (!list) {
        // A row without a record is normal and returns quietly, whereas a record of another type
        // is logged, with the property name the caller passed in.
        return {};
    }
    if (list->getType() != KyList::Device) {
        qCWarning(LOG_CAT_LIBRARY).noquote()
            << QStringLiteral("Trying to access %1 for data type != Device :")
                   .arg(QString::fromLatin1(property))
            << list->getType();
        return {};
    }
    // The cast yields null if the record is not a KyDeviceList despite its type, so callers test
    // the result.
    return list.dynamicCast<KyDeviceList>();
}

int KyListObject::name_maxSize() const
{
    const KyListPtr list = data();
    if (!list) {
        return 0;
    }
    const auto name = list->getChildAs<KyValue>(KyList::KeyName);
    return name ? name->getMaxSize() : 0;
}

QString KyListObject::name() const
{
    const KyListPtr list = data();
    return list ? list->getName() : QString();
}

KyList::Type KyListObject::type() const
{
    const KyListPtr list = data();
    return list ? list->getType() : KyList::None;
}

int KyListObject::deviceSerialNumber_maxSize() const
{
    const auto device = deviceList("deviceSerialNumber_maxSize");
    if (!device) {
        return 0;
    }
    // The serial number lives in the list's instrument record, not in the list itself.
    const auto value = device->getChildAs<KyValue>(KyDeviceList::KeySerialNumber);
    return value ? value->getMaxSize() : 0;
}

QString KyListObject::deviceSerialNumber() const
{
    const auto device = deviceList("deviceSerialNumber");
    return device ? device->getSerialNumber() : QString();
}

bool KyListObject::deviceConnected() const
{
    const auto device = deviceList("deviceConnected");
    return device ? device->getConnected() : false;
}

bool KyListObject::deviceBusy() const
{
    const auto device = deviceList("deviceBusy");
    return device ? device->getBusy() : false;
}

KyDevice::Type KyListObject::deviceType() const
{
    const auto device = deviceList("deviceType");
    return device ? device->getDeviceType() : KyDevice::Type_Unknown;
}

void KyListObject::setName(QString value)
{
    const KyListPtr list = data();
    if (!list || list->getName() == value) {
        return;
    }
    // The record is shared, so every holder of the same pointer sees the new name, but only this
    // row object emits the signal.
    list->setName(value);
    emit nameChanged(value);
}

void KyListObject::setDeviceConnected(bool value)
{
    const KyListPtr list = data();
    // Unlike the getters, the setters log a missing list too, reporting its type as None.
    if (!list || list->getType() != KyList::Device) {
        qCWarning(LOG_CAT_LIBRARY) << "Trying to access deviceConnected for data type != Device :"
                                   << (list ? list->getType() : KyList::None);
        return;
    }
    const auto device = list.dynamicCast<KyDeviceList>();
    if (!device || device->getConnected() == value) {
        return;
    }
    device->setConnected(value);
    emit deviceConnectedChanged(value);
}

void KyListObject::setDeviceBusy(bool value)
{
    const KyListPtr list = data();
    if (!list || list->getType() != KyList::Device) {
        qCWarning(LOG_CAT_LIBRARY) << "Trying to access deviceBusy for data type != Device :"
                                   << (list ? list->getType() : KyList::None);
        return;
    }
    const auto device = list.dynamicCast<KyDeviceList>();
    if (!device || device->getBusy() == value) {
        return;
    }
    device->setBusy(value);
    emit deviceBusyChanged(value);
}

void KyListObject::setData(const KyListPtr &list)
{
    // Holding the old record keeps it alive for the comparisons, which must finish before
    // storeData replaces it.
    const KyListPtr current = data();
    bool nameDiffers = false;
    bool typeDiffers = false;
    // In order: serial number, connected, busy, device type. The comparisons and the signals below
    // rely on these positions.
    bool devicePropertiesDiffer[4] = {false, false, false, false};
    if (current.isNull() && list.isNull()) {
        return;
    }
    if (current.isNull() || list.isNull()) {
        // Going from no record to one, or back, counts as a change of every property, even where
        // the value read stays the same.
        nameDiffers = typeDiffers = true;
        for (bool &differs : devicePropertiesDiffer) {
            differs = true;
        }
    } else {
        nameDiffers = current->getName() != list->getName();
        typeDiffers = current->getType() != list->getType();
        const auto oldDevice = current.dynamicCast<KyDeviceList>();
        const auto newDevice = list.dynamicCast<KyDeviceList>();
        if (oldDevice && newDevice) {
            devicePropertiesDiffer[0] = oldDevice->getSerialNumber() != newDevice->getSerialNumber();
            devicePropertiesDiffer[1] = oldDevice->getConnected() != newDevice->getConnected();
            devicePropertiesDiffer[2] = oldDevice->getBusy() != newDevice->getBusy();
            devicePropertiesDiffer[3] = oldDevice->getDeviceType() != newDevice->getDeviceType();
        } else if (oldDevice || newDevice) {
            // Only one side is a device list, so its properties appear or vanish together; on a
            // list of another type the getters then return an empty string, false or Type_Unknown.
            for (bool &differs : devicePropertiesDiffer) {
                differs = true;
            }
        }
    }
    // The same pointer compares equal in every property, so setting it again emits nothing. A
    // different record with equal values emits hasDataChanged but none of the property signals
    // below.
    if (list != current) {
        storeData(list);
        // The display data is refreshed before any property signal, so handlers find the row
        // consistent.
        updateDisplayData();
        emit hasDataChanged();
    }
    if (nameDiffers) {
        // Values are read back through the getters, so each signal carries what the new record
        // holds. If only the connected state went from false to true, hasDataChanged is followed
        // by deviceConnectedChanged(true) alone.
        emit nameChanged(name());
    }
    if (typeDiffers) {
        emit typeChanged(type());
    }
    if (devicePropertiesDiffer[0]) {
        emit deviceSerialNumberChanged(deviceSerialNumber());
    }
    if (devicePropertiesDiffer[1]) {
        emit deviceConnectedChanged(deviceConnected());
    }
    if (devicePropertiesDiffer[2]) {
        emit deviceBusyChanged(deviceBusy());
    }
    if (devicePropertiesDiffer[3]) {
        emit deviceTypeChanged(deviceType());
    }
}
