#pragma once

#include <QAbstractListModel>

// The list of the user's instruments shown on the di-radud page.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DeviceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // How many listed instruments are plugged in.
    int nbPluggedDevices() const;
};
