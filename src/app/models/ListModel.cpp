/*
 * Keeps one row object per list and answers lookups over them by scanning the rows. Lists passed
 * in are matched through getListRow, devices through getListFromSerialNumber, and the methods that
 * add, rename, remove or update build on these two. Single-row changes go through the model's row
 * calls or signals, so attached views follow them, while a full replacement goes through
 * resetObjects.
 */
#include "ListModel.h"

#include "KyLogging.h"

ListModel::ListModel(QObject *parent)
    : KyAbstractListModel<KyList, KyListObject>(parent)
{}

// Matches by attributes rather than by pointer, so a separate object describing the same list
// finds its row. Rows without data are skipped, the first match wins, and a null list gives -1.
int ListModel::getListRow(const KyListConstPtr &list) const
{
    if (!list) {
        return -1;
    }
    for (int row = 0; row < m_objects.size(); ++row) {
        const KyListPtr held = m_objects.at(row)->data();
        if (held && list->hasSameAttributes(*held)) {
            return row;
        }
    }
    return -1;
}

QStringList ListModel::getListsNames() const
{
    QStringList names;
    for (const KyListObject *object : m_objects) {
        names << object->name();
    }
    return names;
}

bool ListModel::containsList(const QString &name) const
{
    return getListsNames().contains(name);
}

KyListObject *ListModel::getListFromSerialNumber(const QString &serialNumber) const
{
    for (KyListObject *object : m_objects) {
        if (object->type() == KyList::Device && object->deviceSerialNumber() == serialNumber) {
            return object;
        }
    }
    return nullptr;
}

void ListModel::addList(KyListPtr list)
{
    if (!list) {
        return;
    }
    qCDebug(LOG_CAT_LIBRARY) << list->getName();
    const int row = getListRow(list);
    // A list that already has a row is handed to setData for that row, so adding it twice makes no
    // second one.
    if (row >= 0) {
        setData(index(row), QVariant::fromValue(list), Qt::EditRole);
        return;
    }
    const int end = m_objects.size();
    // Qt needs the range announced before the append: with three rows, the new one is row 3, first
    // and last alike.
    beginInsertRows(QModelIndex(), end, end);
    m_objects.append(new KyListObject(list, this));
    endInsertRows();
}

void ListModel::renameList(KyListConstPtr list, QString newName)
{
    qCDebug(LOG_CAT_LIBRARY) << (list ? list->getName() : QString()) << "->" << newName;
    if (m_objects.isEmpty()) {
        return;
    }
    // Looked up before the name changes, because the match compares the attributes of the held
    // list.
    const int row = getListRow(list);
    if (row < 0) {
        return;
    }
    m_objects.at(row)->setName(newName);
    emit dataChanged(index(row), index(row));
}

void ListModel::removeList(KyListConstPtr list)
{
    qCDebug(LOG_CAT_LIBRARY) << (list ? list->getName() : QString());
    if (m_objects.isEmpty()) {
        return;
    }
    const int row = getListRow(list);
    if (row < 0) {
        qCWarning(LOG_CAT_LIBRARY) << "List not found in model" << (list ? list->getName() : QString());
        return;
    }
    removeRows(row, 1);
}

void ListModel::removeListFromSerialNumber(QString serialNumber)
{
    if (m_objects.isEmpty()) {
        return;
    }
    // An unknown serial number gives a null object, which no row holds, so indexOf returns -1.
    const int row = m_objects.indexOf(getListFromSerialNumber(serialNumber));
    if (row < 0) {
        qCWarning(LOG_CAT_LIBRARY) << "List not found in model from SN" << serialNumber;
        return;
    }
    removeRows(row, 1);
}

void ListModel::setDeviceListConnected(QString serialNumber, bool connected)
{
    qCDebug(LOG_CAT_LIBRARY) << serialNumber << (connected ? "true" : "false");
    if (KyListObject *object = getListFromSerialNumber(serialNumber)) {
        object->setDeviceConnected(connected);
    }
}

void ListModel::setDeviceListBusy(QString serialNumber, bool busy)
{
    qCDebug(LOG_CAT_LIBRARY) << serialNumber << (busy ? "true" : "false");
    if (KyListObject *object = getListFromSerialNumber(serialNumber)) {
        object->setDeviceBusy(busy);
    }
}

void ListModel::moveList(int source, int dest)
{
    moveRows(QModelIndex(), source, 1, QModelIndex(), dest);
}

void ListModel::resetListModelFromLists(const QVector<KyListPtr> &lists)
{
    qCDebug(LOG_CAT_LIBRARY) << lists.size();
    QList<KyListObject *> objects;
    for (const KyListPtr &list : lists) {
        objects.append(new KyListObject(list, nullptr));
    }
    resetObjects(objects);
}
