#include "DeviceListModel.h"

DeviceListModel::DeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int DeviceListModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant DeviceListModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

int DeviceListModel::nbPluggedDevices() const
{
    return 0;
}
