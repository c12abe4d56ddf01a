#include "DeviceManager.h"

#include "DeviceListModel.h"
#include "ThreadKyZidur.h"

DeviceManager::DeviceManager(QObject *parent)
    : QObject(parent)
    , m_deviceListModel(new DeviceListModel(this))
{
    ThreadKyZidur::getInstance();
}
