#pragma once

#include <QSortFilterProxyModel>

// A view of the instrument list that can hide the instruments that are not plugged in.
class KyDeviceProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit KyDeviceProxyModel(QObject *parent = nullptr);

    bool filterUnpluggedDevices() const { return m_filterUnpluggedDevices; }
    void setFilterUnpluggedDevices(bool value);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_filterUnpluggedDevices = false;
};
