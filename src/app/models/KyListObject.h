/*
 * Presents one list record to QML as properties whose changes are told by signals. The object
 * starts from a loaded record or from display data alone, and setData takes a record later. Name,
 * connected and busy can be written from QML; type, serial number and device type can just be read
 * there.
 */
#pragma once

#include "KyAbstractModelObject.h"
#include "KyDevice.h"
#include "KyList.h"

// Used here just as the target of a shared pointer, so the name is enough; code that reads through
// the pointer needs the full class.
class KyDeviceList;

// The row of one list in the left column: a user's list, a fixed list or an
// instrument's list with its connection state.
class KyListObject : public KyAbstractModelObject<KyList>
{
    Q_OBJECT
    Q_PROPERTY(int name_maxSize READ name_maxSize CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(KyList::Type type READ type NOTIFY typeChanged)
    Q_PROPERTY(int deviceSerialNumber_maxSize READ deviceSerialNumber_maxSize CONSTANT)
    Q_PROPERTY(QString deviceSerialNumber READ deviceSerialNumber NOTIFY deviceSerialNumberChanged)
    Q_PROPERTY(
        bool deviceConnected READ deviceConnected WRITE setDeviceConnected NOTIFY deviceConnectedChanged)
    Q_PROPERTY(bool deviceBusy READ deviceBusy WRITE setDeviceBusy NOTIFY deviceBusyChanged)
    Q_PROPERTY(KyDevice::Type deviceType READ deviceType NOTIFY deviceTypeChanged)

public:
    explicit KyListObject(QObject *parent = nullptr);
    KyListObject(const KyListPtr &list, QObject *parent);
    KyListObject(const KyModelDisplayData &displayData, QObject *parent);

    // Behind a CONSTANT property: QML gets no signal for it, so the value must stay the same for
    // the object's life.
    int name_maxSize() const;
    QString name() const;
    KyList::Type type() const;
    int deviceSerialNumber_maxSize() const;
    QString deviceSerialNumber() const;
    bool deviceConnected() const;
    bool deviceBusy() const;
    KyDevice::Type deviceType() const;

    void setData(const KyListPtr &list) override;

signals:
    void nameChanged(QString name);
    void typeChanged(KyList::Type type);
    void deviceSerialNumberChanged(QString deviceSerialNumber);
    void deviceConnectedChanged(bool deviceConnected);
    void deviceBusyChanged(bool deviceBusy);
    void deviceTypeChanged(KyDevice::Type deviceType);

public slots:
    void updateDisplayData() override;
    void setName(QString value);
    void setDeviceConnected(bool value);
    void setDeviceBusy(bool value);

private:
    // The record as a device list, or null (with the warning) for another type.
    QSharedPointer<KyDeviceList> deviceList(const char *property) const;
};
