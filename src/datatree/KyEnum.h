/*
 * Binds a bounded integer to a Qt enumeration: the number stays in KyNumeric, and the key names
 * are looked up in E's meta-object when asked for.
 */
#pragma once

#include "KyEnumNoTemplate.h"

#include <QMetaEnum>

// KyEnumNoTemplate over an enumeration E registered with Q_ENUM or Q_ENUM_NS.
template<class E>
class KyEnum : public KyEnumNoTemplate
{
public:
    // max comes before min. Swapped, as in (2, 1, 0, 5), they make 2 fall below a minimum of 5 and
    // be clamped to it. The starting value also becomes the default.
    KyEnum(int value, int byteSize, int max, int min)
        : KyEnumNoTemplate(value, byteSize, max, min)
    {}
    KyEnum(int value, int byteSize, int max, int min, int defaultValue)
        : KyEnumNoTemplate(value, byteSize, max, min, defaultValue)
    {}

    QSharedPointer<KyObject> clone() const override { return QSharedPointer<KyEnum<E>>::create(*this); }

    QDebug debugPrint(QDebug dbg) const override
    {
        dbg.nospace() << "KyEnum<" << QMetaEnum::fromType<E>().name() << ">(";
        // The cast lets QDebug print the enumerator's name instead of a bare number.
        dbg << static_cast<E>(getNumeric());
        dbg.nospace() << ")";
        dbg.space();
        return dbg;
    }

    QMap<int, QString> getEnumKeys() const override
    {
        const QMetaEnum metaEnum = QMetaEnum::fromType<E>();
        QMap<int, QString> keys;
        // The map is ordered by value; where two keys share a value, the later one replaces the
        // earlier.
        for (int i = 0; i < metaEnum.keyCount(); ++i)
            keys.insert(metaEnum.value(i), QString::fromLatin1(metaEnum.key(i)));
        return keys;
    }

    QString getEnumKey() const override
    {
        // valueToKey() gives null for a number without a key, which becomes a null string here.
        return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(getNumeric()));
    }

    E getEnum() const { return static_cast<E>(getNumeric()); }
};
