/*
 * Implements the key description as stored values with change signals. The setters share one macro
 * body, so they all treat an unchanged value alike, while getCopy() bypasses them and writes the
 * fields of a new object directly.
 */
#include "KeyData.h"

KeyData::KeyData(QObject *parent)
    : QObject(parent)
{}

// Expands to a whole function body, braces included, and expects the setter's parameter to be
// called value. On a new key setRow(2) turns -1 into 2 and emits rowChanged(2); a second setRow(2)
// returns silently, which also ends two-way bindings that would otherwise call each other forever.
#define KY_KEYDATA_SETTER(Setter, member, signal)                                                            \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        emit signal(member);                                                                                 \
    }

// Each macro call below is the body of the function named just before it; the next function's
// header follows its closing parenthesis on the same line.
void KeyData::seKeytId(int value)
    KY_KEYDATA_SETTER(seKeytId, m_keyId, keyIdChanged) void KeyData::setColor(HexagonalKey::Color value)
        KY_KEYDATA_SETTER(setColor, m_color, colorChanged) void KeyData::setName(const QString &value)
            KY_KEYDATA_SETTER(setName, m_name, nameChanged) void KeyData::setRow(int value)
                KY_KEYDATA_SETTER(setRow, m_row, rowChanged) void KeyData::setColumn(int value)
                    KY_KEYDATA_SETTER(setColumn, m_column, columnChanged) void KeyData::setOffset(int value)
                        KY_KEYDATA_SETTER(setOffset, m_offset,
                                          offsetChanged) void KeyData::setEnabled(bool value)
                            KY_KEYDATA_SETTER(setEnabled, m_enabled,
                                              enabledChanged) void KeyData::setDiscrete(bool value)
                                KY_KEYDATA_SETTER(setDiscrete, m_discrete,
                                                  discreteChanged) void KeyData::setDraggable(bool value)
                                    KY_KEYDATA_SETTER(setDraggable, m_draggable,
                                                      draggableChanged) void KeyData::setUpdatable(bool value)
                                        KY_KEYDATA_SETTER(setUpdatable, m_updatable, updatableChanged)

#undef KY_KEYDATA_SETTER

                                            KeyData *KeyData::getCopy() const
{
    // Nothing can be connected to the new object yet, so no signals are needed. A field added to
    // the class must be copied here by hand if copies are to keep it.
    auto *copy = new KeyData();
    copy->m_keyId = m_keyId;
    copy->m_color = m_color;
    copy->m_name = m_name;
    copy->m_row = m_row;
    copy->m_column = m_column;
    copy->m_offset = m_offset;
    copy->m_enabled = m_enabled;
    copy->m_discrete = m_discrete;
    return copy;
}
