/*
 * Lets callers work with plain ints while the array stores shared KyNumeric objects: writers wrap
 * each int in a new element, readers unwrap it and give 0 for a null element.
 */
#include "KyNumericArray.h"

KyNumericArray::KyNumericArray(int maxSize)
    : KyArray<KyNumeric>(maxSize)
{}

QSharedPointer<KyObject> KyNumericArray::clone() const
{
    return QSharedPointer<KyNumericArray>::create(*this);
}

QList<int> KyNumericArray::getNumericArray() const
{
    QList<int> values;
    values.reserve(m_elements.size());
    // A null element still yields an entry, so positions in the result match those in the array.
    for (const KyNumericPtr &element : m_elements)
        values.append(element ? element->getNumeric() : 0);
    return values;
}

bool KyNumericArray::setNumericArray(const QList<int> &values)
{
    // The old contents go first, even if the new ones do not fit. With a maximum of 3 and five
    // values, the first three are kept and the result is false; -1 means no limit.
    m_elements.clear();
    for (int value : values) {
        if (m_maxSize != -1 && m_elements.size() == m_maxSize) {
            qCWarning(LOG_CAT_KY_OBJECT) << "some elements were not appended\n"
                                         << "the array already reached its"
                                         << "maximum size" << m_maxSize;
            return false;
        }
        m_elements.append(KyNumericPtr::create(value));
    }
    return true;
}

bool KyNumericArray::append(int value)
{
    return KyArray<KyNumeric>::append(KyNumericPtr::create(value));
}

void KyNumericArray::insert(int index, int value)
{
    KyArray<KyNumeric>::insert(index, KyNumericPtr::create(value));
}

void KyNumericArray::replace(int index, int value)
{
    KyArray<KyNumeric>::replace(index, KyNumericPtr::create(value));
}

int KyNumericArray::at(int index) const
{
    // The qualified name is needed: a bare at() would call this function again.
    const KyNumericPtr element = KyArray<KyNumeric>::at(index);
    return element ? element->getNumeric() : 0;
}

int KyNumericArray::operator[](int index) const
{
    const KyNumericPtr element = KyArray<KyNumeric>::operator[](index);
    return element ? element->getNumeric() : 0;
}

KY_DEFINE_DEBUG_OPERATORS(KyNumericArray)
