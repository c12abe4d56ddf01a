/*
 * Turns field tables into child objects and moves values between those children and little-endian
 * binary structures. A record first calls addChildren, then read and write visit the rows, find
 * each child by key and convert it according to the row's kind. Enum children have to be added by
 * the record itself before either call, and Child rows are passed over. The typed getters and
 * setters use the same lookup, so a missing child and one of the wrong type are treated alike.
 */
#include "KyFieldTable.h"

#include "KyBoolean.h"
#include "KyContainer.h"
#include "KyNumeric.h"
#include "KyString.h"

#include <QHash>
#include <algorithm>

namespace {

KyObjectPtr makeChild(const KyField &f)
{
    switch (f.kind) {
    case KyField::Numeric:
        return QSharedPointer<KyNumeric>::create(f.def, f.width, f.max, f.min, f.def);
    case KyField::Flag:
    case KyField::FlagInverted:
        return QSharedPointer<KyBoolean>::create(f.def != 0);
    case KyField::Text:
        // For text, max goes to the string object, while width is the space in the binary
        // structure.
        return QSharedPointer<KyString>::create(f.max);
    case KyField::Enum:
    case KyField::Child:
        break;
    }
    return KyObjectPtr();
}

// The rows of a table that make a child, in key order (table order among equal keys). Worked
// out once per table and thread: sorting the keys anew for every record cost more than the rest
// of building it.
const QVector<int> &childRowsInKeyOrder(const KyField *table, int count)
{
    // The table's address is the lookup key and count matters only on the first call, so a table
    // must stay in place and always come with the same count.
    thread_local QHash<const KyField *, QVector<int>> orders;
    auto it = orders.find(table);
    if (it == orders.end()) {
        QVector<int> rows;
        for (int i = 0; i < count; ++i) {
            if (table[i].kind != KyField::Enum && table[i].kind != KyField::Child)
                rows.append(i);
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [table](int a, int b) { return *table[a].key < *table[b].key; });
        it = orders.insert(table, rows);
    }
    return *it;
}

// The child under key as a T, held by `hold` while the caller uses it; null when absent or of
// another type. Only the one shared pointer getChild answers, none for the cast.
template<class T, class Record, class Held>
T *childAs(Record &record, const QString &key, Held &hold)
{
    // Without this copy in the caller's variable, the raw pointer returned below could outlive its
    // object.
    hold = record.getChild(key);
    auto *object = hold.data();
    if (!object)
        return nullptr;
    // An exact type match avoids the slower dynamic_cast, which remains for classes derived from
    // T. typeid ignores const, so the const lookups match here too.
    if (typeid(*object) == typeid(T))
        return static_cast<T *>(object);
    return dynamic_cast<T *>(object);
}

} // namespace

namespace KyFields {

// ownChildren affects only the reserved space; the record still has to add those children itself.
void addChildren(KyContainer &record, const KyField *table, int count, int ownChildren)
{
    const QVector<int> &rows = childRowsInKeyOrder(table, count);
    QVector<KyContainer::Child> children;
    // Room for the Enum and Child rows and the other children the record adds next.
    children.reserve(count + ownChildren);
    for (int row : rows)
        children.append(KyContainer::Child{*table[row].key, makeChild(table[row])});
    record.addChildren(std::move(children));
}

// Reads from the highest byte down: 34 12 in hexadecimal gives 0x12 first, then 0x1234. The width
// must be at most 4, or the upper bytes are shifted out.
quint32 getLE(const quint8 *data, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | data[i];
    return v;
}

qint32 getSignedLE(const quint8 *data, int width)
{
    const quint32 v = getLE(data, width);
    // Four bytes already fill the result, and subtracting the sign bit below would overflow for
    // negative values.
    if (width >= 4)
        return static_cast<qint32>(v);
    // Flipping the sign bit and subtracting it extends the sign. For one byte 0xFF, 255 ^ 128 =
    // 127 and 127 - 128 = -1; for 5, 133 - 128 = 5.
    const quint32 signBit = 1u << (8 * width - 1);
    return static_cast<qint32>((v ^ signBit)) - static_cast<qint32>(signBit);
}

// Bytes above width are dropped: 0x1234 is stored as 34 12 in two bytes, but as 34 in one.
void putLE(quint8 *out, int width, quint32 value)
{
    for (int i = 0; i < width; ++i) {
        out[i] = static_cast<quint8>(value & 0xFF);
        value >>= 8;
    }
}

// Text is cut to width or padded with zeros. A text that fills the field has no terminating zero.
void putText(quint8 *out, int width, const QString &text)
{
    const QByteArray latin = text.toLatin1();
    const int n = qMin(width, latin.size());
    for (int i = 0; i < width; ++i)
        out[i] = i < n ? static_cast<quint8>(latin.at(i)) : 0;
}

bool read(KyContainer &record, const KyField *table, int count, const quint8 *data)
{
    bool allSet = true;
    for (int i = 0; i < count; ++i) {
        const KyField &f = table[i];
        // A negative offset marks a row that has no place in the structure.
        if (f.offset < 0)
            continue;
        const quint8 *p = data + f.offset;
        switch (f.kind) {
        case KyField::Numeric:
        case KyField::Enum: {
            const int v = f.isSigned ? getSignedLE(p, f.width) : static_cast<int>(getLE(p, f.width));
            // The &= still calls the setter after an earlier failure, so one refused value does
            // not keep later fields from being read.
            allSet &= setNumeric(record, *f.key, v);
            break;
        }
        case KyField::Flag:
            // Only 1 counts as set, and for the inverted kind only 0. Other bytes read as false,
            // so a 2 is written back as 0 for Flag and as 1 for FlagInverted.
            allSet &= setFlag(record, *f.key, *p == 1);
            break;
        case KyField::FlagInverted:
            allSet &= setFlag(record, *f.key, *p == 0);
            break;
        case KyField::Text:
            allSet &= setText(record, *f.key,
                              KyString::fromStruct(reinterpret_cast<const unsigned char *>(p),
                                                   static_cast<unsigned int>(f.width)));
            break;
        case KyField::Child:
            break;
        }
    }
    return allSet;
}

// Stops at the first missing child and may leave the buffer partly filled, so callers must discard
// it on false.
bool write(const KyContainer &record, const KyField *table, int count, quint8 *out)
{
    for (int i = 0; i < count; ++i) {
        const KyField &f = table[i];
        if (f.offset < 0)
            continue;
        quint8 *p = out + f.offset;
        switch (f.kind) {
        case KyField::Numeric:
        case KyField::Enum: {
            // A missing child is the failure, not the value: -1 is a legal value of
            // several fields.
            KyObjectConstPtr hold;
            const auto *child = childAs<const KyNumeric>(record, *f.key, hold);
            if (!child)
                return false;
            // The cast keeps the two's complement bits, so -1 is stored as FF in each byte.
            putLE(p, f.width, static_cast<quint32>(child->getNumeric()));
            break;
        }
        case KyField::Flag:
        case KyField::FlagInverted: {
            KyObjectConstPtr hold;
            const auto *child = childAs<const KyBoolean>(record, *f.key, hold);
            if (!child)
                return false;
            const bool v = child->getBoolean();
            *p = (f.kind == KyField::Flag ? v : !v) ? 1 : 0;
            break;
        }
        case KyField::Text: {
            KyObjectConstPtr hold;
            const auto *child = childAs<const KyString>(record, *f.key, hold);
            if (!child)
                return false;
            const QString text = child->getString();
            // A null string is a failure, whereas an empty one is valid and fills the field with
            // zeros.
            if (text.isNull())
                return false;
            putText(p, f.width, text);
            break;
        }
        case KyField::Child:
            break;
        }
    }
    return true;
}

// The fallback can equal a stored value, so a caller that must detect a missing child needs
// another check.
int getNumeric(const KyContainer &record, const QString &key, int fallback)
{
    KyObjectConstPtr hold;
    const auto *child = childAs<const KyNumeric>(record, key, hold);
    return child ? child->getNumeric() : fallback;
}

// False covers both a missing child and a value that the child refused.
bool setNumeric(KyContainer &record, const QString &key, int value)
{
    KyObjectPtr hold;
    auto *child = childAs<KyNumeric>(record, key, hold);
    return child ? child->setNumeric(value) : false;
}

// A missing child also reads as false, unlike in write, which reports it.
bool getFlag(const KyContainer &record, const QString &key)
{
    KyObjectConstPtr hold;
    const auto *child = childAs<const KyBoolean>(record, key, hold);
    return child ? child->getBoolean() : false;
}

bool setFlag(KyContainer &record, const QString &key, bool value)
{
    KyObjectPtr hold;
    auto *child = childAs<KyBoolean>(record, key, hold);
    return child ? child->setBoolean(value) : false;
}

// A missing child gives a null string, not an empty one.
QString getText(const KyContainer &record, const QString &key)
{
    KyObjectConstPtr hold;
    const auto *child = childAs<const KyString>(record, key, hold);
    return child ? child->getString() : QString();
}

bool setText(KyContainer &record, const QString &key, const QString &value)
{
    KyObjectPtr hold;
    auto *child = childAs<KyString>(record, key, hold);
    return child ? child->setString(value) : false;
}

} // namespace KyFields
