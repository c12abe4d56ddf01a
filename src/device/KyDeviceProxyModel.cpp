/*
 * Filters the instrument list row by row: the base filter decides first, then the row's object is
 * fetched from the source model and its plugged state checked if the option is on.
 */
#include "KyDeviceProxyModel.h"

#include "KyDeviceObject.h"

#include <QPointer>

namespace {
// The list framework's role of the row object.
constexpr int kObjectRole = Qt::UserRole + 1;
} // namespace

KyDeviceProxyModel::KyDeviceProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

void KyDeviceProxyModel::setFilterUnpluggedDevices(bool value)
{
    if (m_filterUnpluggedDevices == value)
        return;
    m_filterUnpluggedDevices = value;
    invalidateFilter();
}

bool KyDeviceProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const QPointer<KyDeviceObject> device =
        qobject_cast<KyDeviceObject *>(sourceModel()->data(index, kObjectRole).value<QObject *>());
    // A row without a KyDeviceObject is hidden whether or not the option is on.
    if (!device)
        return false;
    return !m_filterUnpluggedDevices || device->plugged();
}
