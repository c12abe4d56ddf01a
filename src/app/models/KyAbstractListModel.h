#pragma once

#include "KyAbstractListModel_NoTemplate.h"
#include "KyModelDisplayData.h"

#include "KyLogging.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <algorithm>

// A list model that owns one row object of type O (a KyAbstractModelObject<T>) per row.
template<class T, class O>
class KyAbstractListModel : public KyAbstractListModel_NoTemplate
{
public:
    static constexpr int RecordRole = Qt::UserRole;
    static constexpr int ObjectRole = Qt::UserRole + 1;

    explicit KyAbstractListModel(QObject *parent = nullptr)
        : KyAbstractListModel_NoTemplate(parent)
    {
        connect(this, &QAbstractItemModel::dataChanged, this,
                &KyAbstractListModel_NoTemplate::nbUpdatesAvailableChanged);
        connect(this, &QAbstractItemModel::modelReset, this,
                &KyAbstractListModel_NoTemplate::nbUpdatesAvailableChanged);
        connect(this, &QAbstractItemModel::rowsInserted, this,
                &KyAbstractListModel_NoTemplate::nbUpdatesAvailableChanged);
        connect(this, &QAbstractItemModel::rowsRemoved, this,
                &KyAbstractListModel_NoTemplate::nbUpdatesAvailableChanged);
    }

    // A flat list: rows have no children, as item views and the model tester expect.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_objects.size();
    }

    int rows() const override { return m_objects.size(); }

    // Filters and sorts ask for an index of each row they compare: the base class checks the
    // row and column through three virtual calls.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override
    {
        return row >= 0 && row < m_objects.size() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                                      : QModelIndex();
    }

    // Rows holding a valid record, for models that keep empty or broken slots as rows.
    int validRows() const
    {
        int count = 0;
        for (const O *object : m_objects) {
            if (object && object->isValid()) {
                ++count;
            }
        }
        return count;
    }

    // The row of each library record, by its id, read in one pass over the rows.
    QHash<int, int> rowsByDatabaseId() const
    {
        QHash<int, int> rows;
        rows.reserve(m_objects.size());
        for (int row = 0; row < m_objects.size(); ++row) {
            const int id = m_objects.at(row) ? m_objects.at(row)->displayData().databaseId() : -1;
            // The first row of an id, as rowFromDatabaseId finds it.
            if (id >= 0 && !rows.contains(id)) {
                rows.insert(id, row);
            }
        }
        return rows;
    }

    // The rows of the library records with those ids; ids without a row are left out.
    QList<int> rowsOfDatabaseIds(const QList<int> &databaseIds) const
    {
        const QHash<int, int> byId = rowsByDatabaseId();
        QList<int> rows;
        rows.reserve(databaseIds.size());
        for (int id : databaseIds) {
            const auto found = byId.constFind(id);
            if (found != byId.cend()) {
                rows.append(found.value());
            }
        }
        return rows;
    }

    // The row of the library record with that id, or -1.
    int rowFromDatabaseId(int databaseId) const
    {
        if (databaseId < 0) {
            return -1;
        }
        for (int row = 0; row < m_objects.size(); ++row) {
            if (m_objects.at(row) && m_objects.at(row)->displayData().databaseId() == databaseId) {
                return row;
            }
        }
        return -1;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_objects.size()) {
            return QVariant();
        }
        O *object = m_objects.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return object->displayString();
        case RecordRole:
            return QVariant::fromValue(QSharedPointer<const T>(object->data()));
        case ObjectRole:
            return QVariant::fromValue(object);
        default:
            return dataForOtherRoles(object, role);
        }
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractListModel::roleNames();
        names.insert(ObjectRole, "data");
        return names;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= m_objects.size()) {
            return false;
        }
        const int row = index.row();
        O *object = m_objects.at(row);
        if (value.userType() == qMetaTypeId<QSharedPointer<T>>()) {
            object->setData(value.value<QSharedPointer<T>>());
            object->setIsLoading(false);
        } else if (value.userType() == qMetaTypeId<KyModelDisplayData>()) {
            m_objects[row] = new O(value.value<KyModelDisplayData>(), this);
            delete object;
        } else if (O *replacement = objectFrom(value)) {
            // The row's own object must survive being set again.
            if (replacement != object) {
                replacement->setParent(this);
                m_objects[row] = replacement;
                delete object;
            }
        }
        emit dataChanged(index, index, {});
        return true;
    }

    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (count == 0) {
            return true;
        }
        if (row < 0 || row > m_objects.size() || count < 0) {
            return false;
        }
        beginInsertRows(parent, row, row + count - 1);
        for (int i = 0; i < count; ++i) {
            m_objects.insert(row + i, new O(this));
        }
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        if (row < 0 || count < 1 || row + count > m_objects.size()) {
            return false;
        }
        beginRemoveRows(parent, row, row + count - 1);
        // Out of the list in one step, then deleted: a row's object going never meets a list
        // that still holds it.
        const QList<O *> removed = m_objects.mid(row, count);
        m_objects.erase(m_objects.begin() + row, m_objects.begin() + row + count);
        qDeleteAll(removed);
        endRemoveRows();
        return true;
    }

    // Removes the rows (in any order, each counted once), every run of neighbouring rows in one
    // step, from the last run up: the views hear of a removal of thousands of rows once a run,
    // never once a row.
    void removeRowsInRuns(QList<int> rows)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        int end = rows.size();
        while (end > 0) {
            int start = end - 1;
            while (start > 0 && rows.at(start - 1) == rows.at(start) - 1) {
                --start;
            }
            removeRows(rows.at(start), end - start);
            end = start;
        }
    }

    // Tells the views once that the rows' data changed: one notification over the span they
    // cover, rather than one a row.
    void rowsDataChanged(const QList<int> &rows)
    {
        if (rows.isEmpty()) {
            return;
        }
        const auto span = std::minmax_element(rows.cbegin(), rows.cend());
        emit dataChanged(index(*span.first), index(*span.second), {});
    }

    // Gives the row of each library record its custom lists (record id and list names), the rows
    // told once. The number of records without a row.
    int setListsOfRecords(const QVector<QPair<int, QStringList>> &lists)
    {
        const QHash<int, int> rowOf = rowsByDatabaseId();
        QList<int> changed;
        changed.reserve(lists.size());
        for (const auto &item : lists) {
            const int row = rowOf.value(item.first, -1);
            if (O *object = objectAt(row)) {
                object->setLists(item.second);
                changed.append(row);
            }
        }
        rowsDataChanged(changed);
        return lists.size() - changed.size();
    }

    // The rows of those library records are no longer the community's, told once.
    void leaveCommunityOfRecords(const QList<int> &databaseIds)
    {
        const QList<int> rows = rowsOfDatabaseIds(databaseIds);
        for (int row : rows) {
            objectAt(row)->leaveCommunity();
        }
        rowsDataChanged(rows);
    }

    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override
    {
        if (sourceRow == destinationChild) {
            return true;
        }
        qCDebug(LOG_CAT_LIBRARY) << sourceRow << destinationChild << count;
        if (sourceRow < 0 || destinationChild < 0 || count < 1 || sourceRow + count > m_objects.size() ||
            destinationChild > m_objects.size() ||
            (sourceRow < destinationChild && destinationChild < sourceRow + count)) {
            return false;
        }
        const bool down = destinationChild > sourceRow;
        const int announced = down ? destinationChild + 1 : destinationChild;
        // A block moved down must still fit once it lands.
        if ((down && destinationChild >= m_objects.size()) ||
            !beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent, announced)) {
            qCCritical(LOG_CAT_LIBRARY) << "beginMoveRows failed" << sourceRow << count << destinationChild;
            return false;
        }
        if (down) {
            for (int i = 0; i < count; ++i) {
                m_objects.move(sourceRow, destinationChild);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                m_objects.move(sourceRow + i, destinationChild + i);
            }
        }
        endMoveRows();
        return true;
    }

    int nbUpdatesAvailable() override
    {
        int count = 0;
        for (const O *object : qAsConst(m_objects)) {
            if (object->isUpdatable() || object->isNew() || object->isUpdated()) {
                ++count;
            }
        }
        return count;
    }

    QVariantList getDataForQml(int top, int bottom) override
    {
        const int size = m_objects.size();
        if (top < 0 || bottom < 0 || top >= size || bottom >= size) {
            qCWarning(LOG_CAT_LIBRARY).nospace()
                << "Indexes (" << top << "," << bottom << ") out of bounds (0," << size << ")";
            return {};
        }
        QVariantList list;
        for (int row = top; row <= bottom; ++row) {
            list.append(QVariant::fromValue(m_objects.at(row)));
        }
        return list;
    }

    int getRowFromIndexModel(QVariant index) override
    {
        if (!index.isValid()) {
            qCWarning(LOG_CAT_LIBRARY) << "Index (QVariant) invalid :" << index;
            return -1;
        }
        if (!index.canConvert<QModelIndex>()) {
            qCWarning(LOG_CAT_LIBRARY) << "Index can't be converted to QModelIndex :" << index;
            return -1;
        }
        const QModelIndex modelIndex = index.value<QModelIndex>();
        if (!modelIndex.isValid()) {
            qCWarning(LOG_CAT_LIBRARY) << "Index (QModelIndex) invalid :" << modelIndex;
            return -1;
        }
        if (modelIndex.row() >= m_objects.size()) {
            qCWarning(LOG_CAT_LIBRARY).nospace()
                << "Index (" << modelIndex.row() << ") out of bounds (0," << m_objects.size() << ")";
            return -1;
        }
        return modelIndex.row();
    }

    O *objectAt(int row) const { return row >= 0 && row < m_objects.size() ? m_objects.at(row) : nullptr; }
    KyAbstractModelObject_NoTemplate *rowObject(int row) const override { return objectAt(row); }

    // Every row's object, guarded: a caller that waits may find some gone.
    QList<QPointer<O>> getObjects() const
    {
        QList<QPointer<O>> objects;
        objects.reserve(m_objects.size());
        for (O *object : m_objects) {
            objects.append(object);
        }
        return objects;
    }

    // Replaces every row by a new object of each display data.
    void resetModelFromDisplayData(const QList<KyModelDisplayData> &displayData)
    {
        qCDebug(LOG_CAT_LIBRARY) << displayData.size();
        QList<O *> objects;
        objects.reserve(displayData.size());
        for (const KyModelDisplayData &data : displayData) {
            objects.append(new O(data, this));
        }
        resetObjects(objects, true);
    }

protected:
    virtual QVariant dataForOtherRoles(O *, int) const { return QVariant(); }

    // Replaces every row at once; the old row objects are deleted once the views have
    // let go of them, so a reset never leaks. allNew: none of the objects is a current row.
    void resetObjects(const QList<O *> &objects, bool allNew = false)
    {
        beginResetModel();
        const QList<O *> old = m_objects;
        m_objects = objects;
        for (O *object : objects) {
            object->setParent(this);
        }
        endResetModel();
        if (old.isEmpty()) {
            return;
        }
        if (allNew) {
            qDeleteAll(old);
            return;
        }
        // A set: looking each old row up in the new list made a refill quadratic.
        const QSet<O *> kept(objects.cbegin(), objects.cend());
        for (O *object : old) {
            if (!kept.contains(object)) {
                delete object;
            }
        }
    }

    // Subclasses change the list only between the model's begin and end notifications.
    QList<O *> m_objects;

private:
    static O *objectFrom(const QVariant &value)
    {
        if (!value.canConvert<QObject *>()) {
            return nullptr;
        }
        return qobject_cast<O *>(value.value<QObject *>());
    }
};
