#pragma once

#include "KyList.h"

#include <QCollator>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QVariantList>
#include <QVector>

#include <optional>
#include <vector>

class KyAbstractListModel_NoTemplate;
class KyAbstractModelObject_NoTemplate;

// What the list views show of a list model: the rows of one list, matching the search
// text, sorted by any role with numbers in their natural order; the clicks of the views
// become the selection kept in the source model.
class KyProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int rows READ rowCountForQml NOTIFY rowsChanged)
    Q_PROPERTY(QList<int> selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList selectedItems READ selectedItems NOTIFY selectionChanged)
    // How many rows the selection holds, shown or not: selectedItemAt reads them one by one.
    Q_PROPERTY(int selectionSize READ selectionSize NOTIFY selectionChanged)
    // The source's rows hold what they stand for; none is shown until they do.
    Q_PROPERTY(bool contentRead READ contentRead NOTIFY contentReadChanged)

public:
    explicit KyProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;

    KyListConstPtr filteringList() const { return m_filteringList; }
    void setFilteringList(const KyListConstPtr &list);
    QString filteringString() const { return m_filteringString; }
    int anchorRow() const { return m_anchorRow; }
    bool contentRead() const;

    Q_INVOKABLE void setFilteringString(QString filteringString);
    Q_INVOKABLE void sortByRole(QString roleStr, Qt::SortOrder order = Qt::AscendingOrder);
    Q_INVOKABLE int mapRowToSource(int row) const;
    Q_INVOKABLE int mapRowFromSource(int row) const;
    Q_INVOKABLE QVariant getDataForQml(int row) const;
    Q_INVOKABLE bool isSelected(int row) const;
    Q_INVOKABLE QList<int> selection() const;
    Q_INVOKABLE QVariantList selectedItems() const;
    int selectionSize() const;
    // The row object of the selection's `index`-th row, in the order of the selection; null when
    // that row is not shown. A script looking for one selected row that fits stops at the first
    // without converting the whole selection.
    Q_INVOKABLE QObject *selectedItemAt(int index) const;

signals:
    void rowsChanged();
    void selectionChanged();
    void contentReadChanged();

public slots:
    void select(int row);
    void addToSelection(int row);
    void removeFromSelection(int row);
    void selectContinuous(int row);
    void selectContinuousNoProxy(int row);
    void selectAllValid();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // The filtering list's type as the current filter pass read it (None without a list).
    KyList::Type filteringListType() const { return m_passList.type; }
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

    KyAbstractListModel_NoTemplate *listModel() const;
    // The object of a row of the source model, or null.
    const KyAbstractModelObject_NoTemplate *sourceObject(int sourceRow,
                                                         const QModelIndex &sourceParent) const;

private:
    // A source row's value of the sort role, made comparable once: numbers as numbers, texts
    // as collation keys. A sort compares each row about log n times; collating the texts at
    // every comparison made a 10,000-row sort take tens of milliseconds.
    struct SortKey
    {
        enum Kind : quint8 { Unset, Number, Text, Other };
        Kind kind = Unset;
        // Whether the value was read since the rows last moved or a sort was asked for.
        bool checked = false;
        double number = 0;
        // The text the collation key was made of: a key is made again only when it changed.
        QString source;
        std::optional<QCollatorSortKey> text;
    };

    int rowCountForQml() const { return rowCount(); }
    void tellMovedSelection();
    // Runs a change of the source's selection, which the views hear of once, at its end.
    template<class Change>
    void changeSelection(Change change);
    // The source rows of the shown rows from `from` to `to` (in either order), in the order shown.
    QList<int> sourceRowsBetween(int from, int to) const;
    const SortKey &sortKeyOf(const QModelIndex &sourceIndex) const;
    // Whether the key's value changed.
    bool setTextKey(SortKey &key, const QString &text) const;
    bool setValueKey(SortKey &key, const QVariant &value) const;
    // Keeps the keys in step with the source rows; runs before the proxy's own handling of
    // the same change, which may sort with them.
    void followSourceRows(QAbstractItemModel *sourceModel);
    void dropSortKeys() const
    {
        m_sortKeys.clear();
        dropRanks();
    }
    // Every value is read again at its next use; collation keys of unchanged texts are kept.
    void uncheckSortKeys() const;
    void uncheckSortKey(size_t row) const;
    void dropRanks() const;
    // Ranks every source row by its key, the sorted column's row `like` telling the column;
    // false when the keys are not all numbers or all texts.
    bool rankRows(const QModelIndex &like) const;
    // Filters every row again in one pass.
    void refilter();
    // Reads the filtering list's name and type for the rows filtered next.
    void readFilteringList() const;

    mutable std::vector<SortKey> m_sortKeys;
    mutable int m_sortKeysRole = -1;
    // Each source row's place in the order of the keys, equal keys sharing one, kept while no
    // key changes. A sort then compares two whole numbers that sit side by side in memory; two
    // collation keys at 50,000 rows were two reads each from anywhere in memory, and a filter's
    // sort of the rows left grew faster than the rows. A row whose key waits to be read again
    // holds its rank's complement (a negative number).
    mutable std::vector<int> m_ranks;
    mutable bool m_ranked = false;
    mutable bool m_rankingRefused = false;
    // Ranking costs a sort of every row: it is done once the comparisons since the keys last
    // changed outnumber the rows, so a single inserted or edited row never pays for it.
    mutable int m_unrankedComparisons = 0;
    QVector<QMetaObject::Connection> m_sourceConnections;
    // The source model when it is a list model, so rows are read without variants.
    QPointer<KyAbstractListModel_NoTemplate> m_listModel;
    KyListConstPtr m_filteringList;
    // A list's name and type are looked up in its record's children: a pass over 50,000 rows
    // read them once per row. They are read again at the start of every pass, so a list
    // renamed or retyped since it was set still filters by what it is now.
    struct PassList
    {
        KyList::Type type = KyList::None;
        QString name;
    };
    mutable PassList m_passList;
    QString m_filteringString;
    // The search text in lower case when it is all ASCII, else empty.
    QByteArray m_asciiSearch;
    int m_anchorRow = -1;
    // Set while this proxy changes the source's selection: the source's own signal is not relayed.
    bool m_changingSelection = false;
    // sortByRole and refilter tell the views once themselves.
    bool m_tellingLayoutItself = false;
    QCollator m_collator;
};
