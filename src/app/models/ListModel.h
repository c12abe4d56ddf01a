#pragma once

#include "KyAbstractListModel.h"
#include "KyListObject.h"

#include <QVector>

// The lists of the left column of the ze-vorod and ky-music pages.
class ListModel : public KyAbstractListModel<KyList, KyListObject>
{
    Q_OBJECT

public:
    explicit ListModel(QObject *parent = nullptr);

    int getListRow(const KyListConstPtr &list) const;
    QStringList getListsNames() const;
    bool containsList(const QString &name) const;
    KyListObject *getListFromSerialNumber(const QString &serialNumber) const;
    // Replaces every row by one per list, in order.
    void resetListModelFromLists(const QVector<KyListPtr> &lists);

public slots:
    void addList(KyListPtr list);
    void renameList(KyListConstPtr list, QString newName);
    void removeList(KyListConstPtr list);
    void removeListFromSerialNumber(QString serialNumber);
    void setDeviceListConnected(QString serialNumber, bool connected);
    void setDeviceListBusy(QString serialNumber, bool busy);
    void moveList(int source, int dest);
};
