#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QVariant>

#include <vector>

class KyAbstractModelObject_NoTemplate;

// The part of every list model that QML sees and that does not depend on the record
// type: row count, the (multiple) selection kept as row numbers, and update counts.
// The selection is kept in the order its rows were selected, and besides as a mark per row, so
// that a row asks whether it is selected in constant time; every change is made whole and told
// once, as a view selecting all of a library of tens of thousands of rows expects.
class KyAbstractListModel_NoTemplate : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QList<int> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(int nbUpdatesAvailable READ nbUpdatesAvailable NOTIFY nbUpdatesAvailableChanged)
    Q_PROPERTY(bool contentRead READ contentRead NOTIFY contentReadChanged)

public:
    explicit KyAbstractListModel_NoTemplate(QObject *parent = nullptr);

    QList<int> selection() const { return m_selection; }
    // False while the rows wait for what they hold (an instrument's slots before the instrument
    // is read): they stand for nothing yet, not for unreadable items.
    bool contentRead() const { return m_contentRead; }
    void setContentRead(bool read);
    // The row's object, or null: filters and sorts read every row, and the object role's
    // variant and cast cost more than the comparison itself.
    virtual KyAbstractModelObject_NoTemplate *rowObject(int row) const = 0;
    Q_INVOKABLE bool isSelected(int row) const;

signals:
    void rowsChanged();
    void selectionChanged(QList<int> selection);
    void nbUpdatesAvailableChanged();
    void contentReadChanged();

public slots:
    virtual int nbUpdatesAvailable() = 0;
    virtual int rows() const = 0;
    virtual QVariantList getDataForQml(int top, int bottom) = 0;
    virtual int getRowFromIndexModel(QVariant index) = 0;
    void setSelection(QList<int> selection);
    void select(int row);
    void addToSelection(int row);
    void removeFromSelection(int row);
    void clearSelection();

private:
    // Keeps the selection on the same items when rows move.
    void remapSelectionAfterMove(int start, int end, int destination);
    // Makes the marks those of m_selection.
    void markSelection();
    void mark(int row, bool selected);

    QList<int> m_selection;
    // Whether each row is selected, for the rows of the model; a row number outside them (the
    // selection keeps what it is given) is marked in m_otherSelected.
    std::vector<bool> m_selected;
    QSet<int> m_otherSelected;
    bool m_contentRead = true;
};
