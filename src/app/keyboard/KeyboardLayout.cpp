/*
 * Keeps an ordered list of key pointers and opens it to QML as a list property. QML reaches it
 * through static callbacks, which recover the layout from the list's object and forward to the
 * member functions of the same name, so C++ and QML follow the same checks and signals.
 */
#include "KeyboardLayout.h"

#include "KeyData.h"

KeyboardLayout::KeyboardLayout(QObject *parent)
    : QObject(parent)
{}

QQmlListProperty<KeyData> KeyboardLayout::keys()
{
    // Passing this fills list->object, which the callbacks cast back; the constructor's parameter
    // types select the static overloads.
    return QQmlListProperty<KeyData>(this, nullptr, &KeyboardLayout::appendKey, &KeyboardLayout::keyCount,
                                     &KeyboardLayout::keyAt, &KeyboardLayout::clearKeys);
}

void KeyboardLayout::appendKey(KeyData *key)
{
    // Null is kept out because the id search and getCopy() dereference each entry unchecked.
    if (!key)
        return;
    m_keys.append(key);
    emit keysChanged();
}

KeyData *KeyboardLayout::keyAt(int index) const
{
    if (index < 0 || index >= m_keys.size())
        return nullptr;
    return m_keys.at(index);
}

void KeyboardLayout::clearKeys()
{
    // Drops the pointers only; the key objects live on.
    m_keys.clear();
    emit keysChanged();
}

void KeyboardLayout::appendKey(QQmlListProperty<KeyData> *list, KeyData *key)
{
    static_cast<KeyboardLayout *>(list->object)->appendKey(key);
}

int KeyboardLayout::keyCount(QQmlListProperty<KeyData> *list)
{
    return static_cast<KeyboardLayout *>(list->object)->keyCount();
}

KeyData *KeyboardLayout::keyAt(QQmlListProperty<KeyData> *list, int index)
{
    return static_cast<KeyboardLayout *>(list->object)->keyAt(index);
}

void KeyboardLayout::clearKeys(QQmlListProperty<KeyData> *list)
{
    static_cast<KeyboardLayout *>(list->object)->clearKeys();
}

void KeyboardLayout::setRows(int rows)
{
    if (m_rows == rows)
        return;
    m_rows = rows;
    emit rowsChanged(m_rows);
}

int KeyboardLayout::getKeyIndexFromId(int keyId) const
{
    // With duplicate ids the first key wins. A miss gives -1, for which keyAt() returns null.
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i)->keyId() == keyId)
            return i;
    }
    return -1;
}

KeyboardLayout *KeyboardLayout::getCopy() const
{
    auto *copy = new KeyboardLayout();
    copy->m_rows = m_rows;
    for (const KeyData *key : m_keys) {
        KeyData *keyCopy = key->getCopy();
        // The copy is handed to QML without a parent; tying its keys to it lets the
        // garbage collector release them together instead of leaking one object per key.
        keyCopy->setParent(copy);
        copy->m_keys.append(keyCopy);
    }
    return copy;
}
