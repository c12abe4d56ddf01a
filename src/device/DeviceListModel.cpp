/*
 * Merges two sources of instrument records into one list: live data of plugged instruments and the
 * records of an account. addDevice finds a row by serial number, then inserts a new object or
 * writes into the existing one. The removal methods either delete a row or turn it back into an
 * unplugged one, depending on its owner and the current user. The model owns its row objects, so a
 * pointer obtained from it is valid only while the row exists.
 */
#include "DeviceListModel.h"

#include "KyLogging.h"
#include "ThreadLocal.h"

DeviceListModel::DeviceListModel(QObject *parent)
    : KyAbstractListModel<KyDevice, KyDeviceObject>(parent)
{}

KyDeviceObject *DeviceListModel::addDevice(KyDevicePtr deviceData, bool *isNew)
{
    bool created = false;
    KyDeviceObject *result = nullptr;
    if (!deviceData) {
        qCWarning(LOG_CAT_DEVICE) << "No instrument record to add";
    } else {
        const QString serial = deviceData->getSerialNumber();
        int row = -1;
        for (int i = 0; i < m_objects.size(); ++i) {
            if (m_objects.at(i) && m_objects.at(i)->serialNumber() == serial) {
                row = i;
                break;
            }
        }
        if (row < 0) {
            qCDebug(LOG_CAT_DEVICE) << "Add" << serial << deviceData->getName() << "owner"
                                    << deviceData->getOwnerId() << deviceData->getVersion().toString();
            // The announced position 0 must match the prepend below, or attached views lose track
            // of the rows.
            beginInsertRows(QModelIndex(), 0, 0);
            result = new KyDeviceObject(deviceData, this);
            m_objects.prepend(result);
            endInsertRows();
            created = true;
        } else {
            result = m_objects.at(row);
            // Read before setData replaces the record; afterwards the old state could no longer be
            // compared.
            const bool wasPlugged = result->plugged();
            // Skipped only when an unplugged record meets a plugged row. The caller then still
            // gets the existing row, with `isNew` false.
            if (deviceData->getPlugged() || !wasPlugged) {
                qCDebug(LOG_CAT_DEVICE) << "Update" << serial << result->name() << deviceData->getName()
                                        << deviceData->getOwner() << deviceData->getVersion().toString();
                created = deviceData->getPlugged() && !wasPlugged;
                setData(index(row), QVariant::fromValue(deviceData), Qt::EditRole);
            }
        }
    }
    if (isNew)
        *isNew = created;
    return result;
}

KyDeviceObject *DeviceListModel::getDevice(QString serialNumber) const
{
    for (KyDeviceObject *object : m_objects) {
        if (object && object->serialNumber() == serialNumber)
            return object;
    }
    return nullptr;
}

void DeviceListModel::setDeviceConnected(QString serialNumber, bool connected)
{
    qCDebug(LOG_CAT_DEVICE) << serialNumber << (connected ? "true" : "false");
    KyDeviceObject *object = getDevice(serialNumber);
    if (!object) {
        qCCritical(LOG_CAT_DEVICE) << "Can't find device" << serialNumber;
        return;
    }
    object->setConnected(connected);
}

void DeviceListModel::setDeviceBusy(QString serialNumber, bool busy)
{
    qCDebug(LOG_CAT_DEVICE) << serialNumber << (busy ? "true" : "false");
    KyDeviceObject *object = getDevice(serialNumber);
    if (!object) {
        qCCritical(LOG_CAT_DEVICE) << "Can't find device" << serialNumber;
        return;
    }
    object->setBusy(busy);
}

int DeviceListModel::currentUserId() const
{
    // Without a provider the id comes from ThreadLocal.
    return m_currentUserId ? m_currentUserId() : ThreadLocal::getInstance()->getCurrentUserID();
}

void DeviceListModel::removeRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    // The object dies at once, not through deleteLater, so callers that wait in an event loop must
    // guard their pointer.
    delete m_objects.takeAt(row);
    endRemoveRows();
}

void DeviceListModel::removeDevice(QString serialNumber)
{
    qCDebug(LOG_CAT_DEVICE) << serialNumber;
    const int userId = currentUserId();
    // The index advances only past rows that stay: after a removal the next row has moved into the
    // same position.
    for (int row = 0; row < m_objects.size();) {
        KyDeviceObject *object = m_objects.at(row);
        if (!object || object->serialNumber() != serialNumber) {
            ++row;
            continue;
        }
        if (object->ownerId() != userId) {
            removeRow(row);
            continue;
        }
        // Clearing the plugged flag lets addDevice accept account records for this row again, and
        // report the instrument as new when it is plugged back in.
        object->setPlugged(false);
        object->setConnected(false);
        object->setBusy(false);
        // The empty role list tells views that any role may have changed.
        emit dataChanged(index(row), index(row), {});
        ++row;
    }
}

void DeviceListModel::removeDevicesNotOwnedBy(int userId)
{
    qCDebug(LOG_CAT_DEVICE) << userId;
    for (int row = 0; row < m_objects.size();) {
        KyDeviceObject *object = m_objects.at(row);
        // A plugged instrument stays whoever owns it; it leaves the list through removeDevice.
        if (object && !object->plugged() && object->ownerId() != userId)
            removeRow(row);
        else
            ++row;
    }
}

int DeviceListModel::nbPluggedDevices() const
{
    int count = 0;
    for (const KyDeviceObject *object : m_objects) {
        if (object && object->plugged())
            ++count;
    }
    return count;
}

// Stricter than nbPluggedDevices: of three plugged and connected instruments with one busy, this
// counts 2 and the other 3.
int DeviceListModel::nbAvailableDevices() const
{
    int count = 0;
    for (const KyDeviceObject *object : m_objects) {
        if (object && object->plugged() && object->connected() && !object->busy())
            ++count;
    }
    return count;
}
