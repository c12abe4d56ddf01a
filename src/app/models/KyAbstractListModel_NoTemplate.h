#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

class KyAbstractModelObject_NoTemplate;

// The part of every list model that QML sees and that does not depend on the record
// type: row count, the (multiple) selection kept as row numbers, and update counts.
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
    Q_INVOKABLE bool isSelected(int row) const { return m_selection.contains(row); }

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

    QList<int> m_selection;
    bool m_contentRead = true;
};
