/*
 * Provides a typed list of shared elements that itself acts as a KyObject, so arrays can be nested
 * and converted like a single element. Each conversion asks the elements in order and joins their
 * answers. One failed or null element fails the whole result, signalled by a null byte array, an
 * undefined JSON value or a size of -1. Untyped callers reach the elements through the
 * KyArrayNoTemplate overrides, which use the typed methods or the same element vector.
 */
#pragma once

#include "KyArrayNoTemplate.h"
#include "KyLogging.h"

#include <QJsonArray>
#include <QVector>

// How an array makes a new element (for parseJson, appendNew and insertNew).
// Element types whose constructor takes arguments specialise this next to their
// class, before any KyArray of them is instantiated.
template<class T>
struct KyArrayNewElement
{
    // The array wraps the result in a QSharedPointer at once, so a specialisation must return an
    // object from new that nothing else owns.
    static T *create() { return new T(); }
};

// An ordered list of shared pointers to T with a maximum count (-1: none) that
// only append tests. Copying the list shares the elements; clone copies them.
template<class T>
class KyArray : public KyArrayNoTemplate
{
public:
    explicit KyArray(int maxSize)
        : m_maxSize(maxSize)
    {}

    // Asks each element for its own clone instead of sharing the pointer, and keeps a null slot
    // null so that the positions match.
    KyArray(const KyArray &other)
        : KyArrayNoTemplate(other)
        , m_maxSize(other.m_maxSize)
    {
        m_elements.reserve(other.m_elements.size());
        for (const QSharedPointer<T> &element : other.m_elements)
            m_elements.append(element ? element->template cloneAs<T>() : QSharedPointer<T>());
    }

    KyArray &operator=(const KyArray &other)
    {
        if (this != &other) {
            // The copy is complete before the swap. The old elements leave with it at the end of
            // the block, after m_maxSize has been read from other.
            KyArray copy(other);
            m_elements.swap(copy.m_elements);
            m_maxSize = other.m_maxSize;
        }
        return *this;
    }

    // Relies on the copy constructor for the cloning of the elements.
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<KyArray<T>>::create(*this); }

    QByteArray toKyMusicBinary() const override { return concatenate(&KyObject::toKyMusicBinary); }
    QByteArray toMidiBinary() const override { return concatenate(&KyObject::toMidiBinary); }

    QJsonValue toJson() const override
    {
        QJsonArray array;
        for (const QSharedPointer<T> &element : m_elements) {
            // A null element counts as undefined, so the array is given up rather than written
            // with a gap that would shift the later positions.
            const QJsonValue value = element ? element->toJson() : QJsonValue(QJsonValue::Undefined);
            if (value.isUndefined()) {
                qCCritical(LOG_CAT_KY_OBJECT) << "element json value was undefined";
                return QJsonValue(QJsonValue::Undefined);
            }
            array.append(value);
        }
        return array;
    }

    // Parses into the elements already held and creates only the missing ones. With 3 held and 5
    // in the JSON, the first 3 are parsed in place and 2 are new; with 2 in the JSON, the third
    // stays untouched. A failure part way leaves the earlier changes in place.
    bool parseJson(const QJsonValue &value) override
    {
        if (!kyJsonValuePresent(value))
            return false;
        if (!value.isArray()) {
            qCCritical(LOG_CAT_KY_OBJECT) << "jsonValue is not an array:" << value;
            return false;
        }
        const QJsonArray array = value.toArray();
        const int existing = m_elements.size();
        for (int i = 0; i < array.size(); ++i) {
            QSharedPointer<T> target;
            if (i < existing) {
                target = m_elements.at(i);
            } else {
                target = QSharedPointer<T>(KyArrayNewElement<T>::create());
                // The new element joins the array before it is parsed, so one that fails to parse
                // remains as the last element. With a maximum of 4, the item at index 4 is refused
                // here.
                if (!append(target)) {
                    qCCritical(LOG_CAT_KY_OBJECT) << "Failed to append object at index" << i;
                    return false;
                }
            }
            const QJsonValue item = array.at(i);
            if (!target || !target->parseJson(item)) {
                qCCritical(LOG_CAT_KY_OBJECT)
                    << "Failed to parse json value" << item << "at index" << i << "in json array";
                return false;
            }
        }
        return true;
    }

    QDebug debugPrint(QDebug dbg) const override
    {
        dbg.nospace() << "KyArray(";
        for (int i = 0; i < m_elements.size(); ++i) {
            if (i > 0)
                dbg.nospace() << ", ";
            dbg = (dbg << m_elements.at(i));
            // Printing an element can turn automatic spacing back on, as this method does at its
            // own end, so it is switched off again.
            dbg.nospace();
        }
        dbg.nospace() << ")";
        dbg.space();
        return dbg;
    }

    // The sum of the elements' sizes, not their number, which count gives: elements of 4, 4 and 6
    // make 14. An empty array gives 0.
    int size() const override
    {
        int total = 0;
        for (const QSharedPointer<T> &element : m_elements) {
            const int elementSize = element ? element->size() : -1;
            if (elementSize == -1) {
                qCCritical(LOG_CAT_KY_OBJECT) << "element size was -1";
                return -1;
            }
            total += elementSize;
        }
        return total;
    }

    bool equals(const KyObject &other) const override
    {
        // Must come first: the cast below is unchecked and needs other to be an array of the same
        // T.
        if (!KyObject::equals(other))
            return false;
        const auto &array = static_cast<const KyArray<T> &>(other);
        if (m_maxSize != array.m_maxSize || m_elements.size() != array.m_elements.size())
            return false;
        for (int i = 0; i < m_elements.size(); ++i) {
            const QSharedPointer<T> &mine = m_elements.at(i);
            const QSharedPointer<T> &theirs = array.m_elements.at(i);
            // Two null slots at one position are equal; a null against an element is not.
            if (!mine || !theirs) {
                if (mine || theirs)
                    return false;
                continue;
            }
            // Two slots sharing one object are equal without comparing its content.
            if (mine != theirs && !mine->equals(*theirs))
                return false;
        }
        return true;
    }

    int count() const override { return m_elements.size(); }
    KyObjectPtr objectAt(int index) override { return at(index); }
    KyObjectConstPtr objectAt(int index) const override { return at(index); }
    // False when the maximum is reached; the element just created is then destroyed.
    bool appendNew() override { return append(KyArrayNewElement<T>::create()); }
    // Always true: an index out of range makes insert append the element instead, and the maximum
    // is not tested.
    bool insertNew(int index) override
    {
        insert(index, QSharedPointer<T>(KyArrayNewElement<T>::create()));
        return true;
    }
    void removeAt(int index) override
    {
        if (index < 0 || index >= m_elements.size()) {
            qCWarning(LOG_CAT_KY_OBJECT) << "index" << index << "is invalid";
            return;
        }
        m_elements.removeAt(index);
    }

    // Past the count: a warning and the last element (null for an empty array).
    QSharedPointer<T> at(int index)
    {
        // A negative index takes the same fallback as one past the end, so a non-null result does
        // not prove that the index was valid.
        if (index >= 0 && index < m_elements.size())
            return m_elements.at(index);
        return lastAfterWarning(index);
    }
    QSharedPointer<T> at(int index) const
    {
        if (index >= 0 && index < m_elements.size())
            return m_elements.at(index);
        return lastAfterWarning(index);
    }

    // Past the count: a warning and a null pointer.
    QSharedPointer<T> operator[](int index) const
    {
        if (index >= 0 && index < m_elements.size())
            return m_elements.at(index);
        qCWarning(LOG_CAT_KY_OBJECT) << index << "is above element count\n"
                                     << "default constructed value returned";
        return QSharedPointer<T>();
    }

    bool append(const QSharedPointer<T> &element)
    {
        // -1 switches the test off. With a maximum of 4, the fifth append is refused and the array
        // stays unchanged.
        if (m_maxSize != -1 && m_elements.size() == m_maxSize) {
            qCWarning(LOG_CAT_KY_OBJECT) << "the element was not appended\n"
                                         << "the array already reached its"
                                         << "maximum size" << m_maxSize;
            return false;
        }
        m_elements.append(element);
        return true;
    }
    // Takes ownership; a refused element is destroyed.
    bool append(T *element) { return append(QSharedPointer<T>(element)); }

    void insert(int index, const QSharedPointer<T> &element)
    {
        // An index equal to the count is valid and puts the element at the end without a warning.
        if (index > m_elements.size() || index < 0) {
            qCWarning(LOG_CAT_KY_OBJECT) << index << "is above element count\n"
                                         << "the element was appended to the array";
            m_elements.append(element);
            return;
        }
        m_elements.insert(index, element);
    }

    void replace(int index, const QSharedPointer<T> &element)
    {
        // Here an index equal to the count is out of range, as there is no element to replace, and
        // the array grows by one.
        if (index >= m_elements.size() || index < 0) {
            qCWarning(LOG_CAT_KY_OBJECT) << index << "is above element count\n"
                                         << "the element was appended to the array";
            m_elements.append(element);
            return;
        }
        m_elements[index] = element;
    }

    int getMaxSize() const { return m_maxSize; }
    // Drops this array's references and leaves the maximum as it was. An element that is still
    // shared elsewhere lives on.
    void clear() { m_elements.clear(); }
    void reserve(int count) { m_elements.reserve(count); }
    // A reference to the live vector: it must not outlive the array, and iterators taken from it
    // do not survive a change to the array.
    const QVector<QSharedPointer<T>> &elements() const { return m_elements; }

protected:
    // May hold null pointers, since append, insert and replace do not test for them, so each use
    // of an element has to check.
    QVector<QSharedPointer<T>> m_elements;
    qint32 m_maxSize;

private:
    QSharedPointer<T> lastAfterWarning(int index) const
    {
        qCWarning(LOG_CAT_KY_OBJECT) << index << "is above element count\n"
                                     << "last element returned";
        return m_elements.isEmpty() ? QSharedPointer<T>() : m_elements.last();
    }

    // Shared body of the two binary conversions. The member pointer names a virtual method of
    // KyObject, so the call still reaches the element's own override.
    QByteArray concatenate(QByteArray (KyObject::*convert)() const) const
    {
        // Empty but not null: an empty array must return valid empty bytes, because an enclosing
        // array takes null bytes for a failure.
        QByteArray result("");
        for (const QSharedPointer<T> &element : m_elements) {
            // The first non-empty result sets the reservation: 12 bytes with 5 elements reserves
            // 60. Elements of other sizes still fit, as append grows the buffer.
            const QByteArray bytes = element ? (element.data()->*convert)() : QByteArray();
            if (bytes.isNull()) {
                qCCritical(LOG_CAT_KY_OBJECT) << "element byte array was null";
                return QByteArray();
            }
            // Elements of one type are mostly of one size: room for all of them at once.
            if (result.isEmpty())
                result.reserve(bytes.size() * m_elements.size());
            result.append(bytes);
        }
        return result;
    }
};

template<class T>
QDebug operator<<(QDebug dbg, const QSharedPointer<KyArray<T>> &ptr)
{
    return kyDebugPrintPointer(dbg, ptr.data(), "KyArray");
}
// A separate overload is needed for pointers to const arrays, because template deduction does not
// convert between the two pointer types.
template<class T>
QDebug operator<<(QDebug dbg, const QSharedPointer<const KyArray<T>> &ptr)
{
    return kyDebugPrintPointer(dbg, ptr.data(), "KyArray");
}
