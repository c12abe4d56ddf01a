#pragma once

#include "KyAbstractListModel.h"
#include "KyDevice.h"
#include "KyDeviceObject.h"

#include <functional>

// The one list of instruments: every plugged instrument and every instrument of the logged-in
// account, one row per serial number, newest first. Rows never move and keep their object
// while their record is replaced, so bindings on them survive.
class DeviceListModel : public KyAbstractListModel<KyDevice, KyDeviceObject>
{
    Q_OBJECT

public:
    explicit DeviceListModel(QObject *parent = nullptr);

    // Where the logged-in user's id is read when an instrument goes away: the database
    // worker's by default; tests give their own.
    void setCurrentUserIdProvider(std::function<int()> provider) { m_currentUserId = std::move(provider); }

public slots:
    // Adds or refreshes the instrument; `isNew` (always written) tells whether it was not
    // listed, or listed unplugged and now comes plugged. Live data of a plugged instrument
    // is never replaced by an unplugged (account) record.
    KyDeviceObject *addDevice(KyDevicePtr deviceData, bool *isNew);
    KyDeviceObject *getDevice(QString serialNumber) const;
    void setDeviceConnected(QString serialNumber, bool connected);
    void setDeviceBusy(QString serialNumber, bool busy);
    // The instrument's handle is gone: the current user's own instrument stays listed as an
    // account instrument, any other row goes.
    void removeDevice(QString serialNumber);
    // Drops the unplugged rows of every account but `userId`.
    void removeDevicesNotOwnedBy(int userId);
    int nbPluggedDevices() const;
    int nbAvailableDevices() const;

public:
    // The logged-in user's id (0 when nobody is logged in).
    int currentUserId() const;

private:
    void removeRow(int row);

    std::function<int()> m_currentUserId;
};
