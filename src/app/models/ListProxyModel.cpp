/*
 * Narrows a list model to the custom lists whose names are not excluded.
 */
#include "ListProxyModel.h"

#include "KyList.h"

ListProxyModel::ListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

void ListProxyModel::setFilter(const QStringList &names)
{
    m_filter = names;
    // Has the rows tested again; without it they would stay filtered by the previous names.
    invalidateFilter();
}

bool ListProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        // Rows without a list are refused too.
        return false;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const KyListConstPtr list = index.data(Qt::UserRole).value<KyListConstPtr>();
    return list && list->getType() == KyList::Custom && !m_filter.contains(list->getName());
}
