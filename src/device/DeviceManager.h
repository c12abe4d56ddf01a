#pragma once

#include <QObject>

class DeviceListModel;

// The instruments page's manager: the instrument list and the operations on instruments.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    explicit DeviceManager(QObject *parent = nullptr);

    DeviceListModel *getDeviceListModel() const { return m_deviceListModel; }

private:
    DeviceListModel *m_deviceListModel;
};
