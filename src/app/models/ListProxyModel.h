#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

// The user's own lists minus some names: the choice of a list to add items to.
class ListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ListProxyModel(QObject *parent = nullptr);

    void setFilter(const QStringList &names);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_filter;
};
