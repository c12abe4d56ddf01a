#pragma once

#include "KyValue.h"

// A value of any type T registered as a meta-type. Its equality is T's own, which
// T registers with QMetaType::registerEqualsComparator (or registerComparators).
template<class T>
class KyTypedValue : public KyValue
{
public:
    explicit KyTypedValue(const T &value = T())
        : KyValue(-1)
    {
        setValue(QVariant::fromValue(value));
    }

    QSharedPointer<KyObject> clone() const override { return QSharedPointer<KyTypedValue<T>>::create(*this); }

    QDebug debugPrint(QDebug dbg) const override
    {
        dbg.nospace() << "KyTypedValue(";
        dbg << getTypedValue();
        dbg.nospace() << ")";
        dbg.space();
        return dbg;
    }

    T getTypedValue() const { return m_value.template value<T>(); }
    bool setTypedValue(const T &value) { return setValue(QVariant::fromValue(value)); }
};
