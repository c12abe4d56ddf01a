#pragma once

#include <QList>
#include <QObject>
#include <QQmlListProperty>

class KeyData;

// An ordered list of keys with the number of rows of their grid. The list does not own
// its keys, except those of a copy made by getCopy(), which the copy releases with itself.
class KeyboardLayout : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<KeyData> keys READ keys NOTIFY keysChanged)
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)

public:
    explicit KeyboardLayout(QObject *parent = nullptr);

    QQmlListProperty<KeyData> keys();
    const QList<KeyData *> &keyList() const { return m_keys; }
    int rows() const { return m_rows; }

    void appendKey(KeyData *key);
    int keyCount() const { return m_keys.size(); }
    KeyData *keyAt(int index) const;
    void clearKeys();

signals:
    void keysChanged();
    void rowsChanged(int rows);

public slots:
    void setRows(int rows);
    int getKeyIndexFromId(int keyId) const;
    KeyboardLayout *getCopy() const;

private:
    static void appendKey(QQmlListProperty<KeyData> *list, KeyData *key);
    static int keyCount(QQmlListProperty<KeyData> *list);
    static KeyData *keyAt(QQmlListProperty<KeyData> *list, int index);
    static void clearKeys(QQmlListProperty<KeyData> *list);

    QList<KeyData *> m_keys;
    int m_rows = 0;
};
