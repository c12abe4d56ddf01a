/*
 * Declares the int-based face of KyArray<KyNumeric>, together with the way a new element of it is
 * made.
 */
#pragma once

#include "KyArray.h"
#include "KyNumeric.h"

#include <QList>

// KyNumeric has no default constructor, so a new element needs a starting value. This
// specialisation has to stand before the first use that would instantiate the general template.
// The caller owns the raw pointer.
template<>
struct KyArrayNewElement<KyNumeric>
{
    static KyNumeric *create() { return new KyNumeric(0); }
};

class KyNumericArray;
using KyNumericArrayPtr = QSharedPointer<KyNumericArray>;
using KyNumericArrayConstPtr = QSharedPointer<const KyNumericArray>;

// An array of plain 4-byte numerics with integer conveniences.
class KyNumericArray : public KyArray<KyNumeric>
{
public:
    explicit KyNumericArray(int maxSize);

    QSharedPointer<KyObject> clone() const override;

    using KyArray<KyNumeric>::append;
    using KyArray<KyNumeric>::insert;
    using KyArray<KyNumeric>::replace;

    QList<int> getNumericArray() const;
    bool setNumericArray(const QList<int> &values);
    bool append(int value);
    void insert(int index, int value);
    void replace(int index, int value);
    // No using declaration covers at() or operator[], so these hide the base versions that return
    // pointers.
    int at(int index) const;
    int operator[](int index) const;
};

KY_DECLARE_DEBUG_OPERATORS(KyNumericArray)

Q_DECLARE_METATYPE(KyNumericArrayPtr)
Q_DECLARE_METATYPE(KyNumericArrayConstPtr)
