/*
 * Declares the values that place and describe a key, each readable, writable and observable from
 * QML. A write passes through its setter, which stores the value and then emits the matching
 * signal, so bound views update themselves. KeyboardLayout collects these objects, finds them by
 * id and duplicates them through getCopy().
 */
#pragma once

#include "HexagonalKey.h"

#include <QObject>

// Description of one key of a keyboard layout; the views bind their HexagonalKey items to it.
class KeyData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int keyId READ keyId WRITE seKeytId NOTIFY keyIdChanged)
    Q_PROPERTY(HexagonalKey::Color color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(int column READ column WRITE setColumn NOTIFY columnChanged)
    Q_PROPERTY(int offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool discrete READ discrete WRITE setDiscrete NOTIFY discreteChanged)
    Q_PROPERTY(bool draggable READ draggable WRITE setDraggable NOTIFY draggableChanged)
    Q_PROPERTY(bool updatable READ updatable WRITE setUpdatable NOTIFY updatableChanged)

public:
    explicit KeyData(QObject *parent = nullptr);

    int keyId() const { return m_keyId; }
    HexagonalKey::Color color() const { return m_color; }
    QString name() const { return m_name; }
    int row() const { return m_row; }
    int column() const { return m_column; }
    int offset() const { return m_offset; }
    bool enabled() const { return m_enabled; }
    bool discrete() const { return m_discrete; }
    bool draggable() const { return m_draggable; }
    bool updatable() const { return m_updatable; }

signals:
    // The signals carry the new value and are emitted after it is stored, so a handler that reads
    // the property back gets the same value.
    void keyIdChanged(int keyId);
    // The type is written with its class name, matching the name under which
    // registerKeyboardTypes() registers it.
    void colorChanged(HexagonalKey::Color color);
    void nameChanged(QString name);
    void rowChanged(int row);
    void columnChanged(int column);
    void offsetChanged(int offset);
    void enabledChanged(bool enabled);
    void discreteChanged(bool discrete);
    void draggableChanged(bool draggable);
    void updatableChanged(bool updatable);

public slots:
    // The odd spelling is the established name that QML and the pages call.
    void seKeytId(int keyId);
    void setColor(HexagonalKey::Color color);
    void setName(const QString &name);
    void setRow(int row);
    void setColumn(int column);
    void setOffset(int offset);
    void setEnabled(bool enabled);
    void setDiscrete(bool discrete);
    void setDraggable(bool draggable);
    void setUpdatable(bool updatable);
    // A parentless copy; the view flags (draggable, updatable) start from their defaults.
    KeyData *getCopy() const;

private:
    // Stands for no id yet. Ids are not checked for uniqueness, and
    // KeyboardLayout::getKeyIndexFromId(-1) would find the first key still without one.
    int m_keyId = -1;
    HexagonalKey::Color m_color = HexagonalKey::White;
    QString m_name;
    // Row, column and offset also start at -1 until they are set; their setters accept any int and
    // check no range.
    int m_row = -1;
    int m_column = -1;
    int m_offset = -1;
    // A key declared without flags is enabled and draggable, but neither discrete nor updatable.
    bool m_enabled = true;
    bool m_discrete = false;
    bool m_draggable = true;
    bool m_updatable = false;
};
