/*
 * Keeps a list model's selection in step with its rows and lets QML change it. The constructor
 * hooks the model's own insert, remove, reset and move signals to slots that rewrite the
 * selection. Those slots and setSelection share one path, which stores the list, rebuilds the
 * marks and then emits selectionChanged once. Adding or removing a single row skips the rebuild
 * and touches one mark.
 */
#include "KyAbstractListModel_NoTemplate.h"

KyAbstractListModel_NoTemplate::KyAbstractListModel_NoTemplate(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &KyAbstractListModel_NoTemplate::rowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &KyAbstractListModel_NoTemplate::rowsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &KyAbstractListModel_NoTemplate::rowsChanged);
    // Newly inserted rows become the whole selection, replacing the earlier one: inserting three
    // rows at 4 selects 4, 5 and 6. This slot is connected after rowsChanged, so listeners of
    // rowsChanged still see the previous selection.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        QList<int> inserted;
        inserted.reserve(last - first + 1);
        for (int row = first; row <= last; ++row) {
            inserted.append(row);
        }
        setSelection(inserted);
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this, &KyAbstractListModel_NoTemplate::clearSelection);
    connect(this, &QAbstractItemModel::modelReset, this, &KyAbstractListModel_NoTemplate::clearSelection);
    connect(this, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                remapSelectionAfterMove(start, end, destination);
            });
}

void KyAbstractListModel_NoTemplate::setContentRead(bool read)
{
    if (m_contentRead == read) {
        return;
    }
    m_contentRead = read;
    emit contentReadChanged();
}

bool KyAbstractListModel_NoTemplate::isSelected(int row) const
{
    if (row >= 0 && size_t(row) < m_selected.size()) {
        return m_selected[size_t(row)];
    }
    return !m_otherSelected.isEmpty() && m_otherSelected.contains(row);
}

void KyAbstractListModel_NoTemplate::mark(int row, bool selected)
{
    // The marks have the size they got at the last markSelection, so a row beyond that size goes
    // to the set, and so does a negative one. isSelected makes the same split, and the two must
    // stay alike.
    if (row >= 0 && size_t(row) < m_selected.size()) {
        m_selected[size_t(row)] = selected;
    } else if (selected) {
        m_otherSelected.insert(row);
    } else {
        m_otherSelected.remove(row);
    }
}

void KyAbstractListModel_NoTemplate::markSelection()
{
    m_selected.assign(size_t(qMax(0, rowCount())), false);
    m_otherSelected.clear();
    for (int row : qAsConst(m_selection)) {
        mark(row, true);
    }
}

void KyAbstractListModel_NoTemplate::setSelection(QList<int> selection)
{
    // The comparison includes order, so {1, 2} replaced by {2, 1} counts as a change and is
    // signalled.
    if (m_selection == selection) {
        return;
    }
    m_selection = selection;
    // The marks are rebuilt before the signal, so a handler that calls isSelected gets the new
    // answer.
    markSelection();
    emit selectionChanged(m_selection);
}

void KyAbstractListModel_NoTemplate::select(int row)
{
    setSelection({row});
}

void KyAbstractListModel_NoTemplate::addToSelection(int row)
{
    if (isSelected(row)) {
        return;
    }
    m_selection.append(row);
    mark(row, true);
    emit selectionChanged(m_selection);
}

void KyAbstractListModel_NoTemplate::removeFromSelection(int row)
{
    if (!isSelected(row)) {
        return;
    }
    // setSelection accepts duplicates, so all copies of the row must go; one left behind would
    // disagree with the cleared mark.
    m_selection.removeAll(row);
    mark(row, false);
    emit selectionChanged(m_selection);
}

void KyAbstractListModel_NoTemplate::clearSelection()
{
    setSelection({});
}

void KyAbstractListModel_NoTemplate::remapSelectionAfterMove(int start, int end, int destination)
{
    // destination is where the block was inserted, counted before the move.
    const int count = end - start + 1;
    QList<int> remapped;
    remapped.reserve(m_selection.size());
    for (int row : qAsConst(m_selection)) {
        int moved = row;
        if (row >= start && row <= end) {
            // Moving rows 1 to 2 with destination 5 sends row 1 to 1 + (5 - 2 - 1) = 3. Moving
            // rows 3 to 4 up to destination 1 sends row 4 to 1 + (4 - 3) = 2.
            moved = destination > end ? row + (destination - end - 1) : destination + (row - start);
        } else if (destination > end && row > end && row < destination) {
            // Rows the block jumped over close the gap: in that downward move, row 3 becomes 1.
            moved = row - count;
        } else if (destination < start && row >= destination && row < start) {
            // In the upward move, row 1 makes room for the two rows and becomes 3.
            moved = row + count;
        }
        remapped.append(moved);
    }
    setSelection(remapped);
}
