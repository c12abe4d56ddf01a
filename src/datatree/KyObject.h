#pragma once

#include <QByteArray>
#include <QDebug>
#include <QHttpPart>
#include <QJsonValue>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <typeinfo>

class KyObject;
using KyObjectPtr = QSharedPointer<KyObject>;
using KyObjectConstPtr = QSharedPointer<const KyObject>;

// Abstract node of the typed data tree. Every record the program reads, stores,
// edits or sends is a tree of these; the virtual order below is part of the
// contract other libraries are built against, so append, never reorder.
class KyObject
{
public:
    KyObject() = default;
    KyObject(const KyObject &) = default;
    KyObject &operator=(const KyObject &) = default;
    virtual ~KyObject();

    virtual QSharedPointer<KyObject> clone() const = 0;
    virtual QByteArray toKyMusicBinary() const = 0;
    virtual QByteArray toMidiBinary() const;
    virtual QJsonValue toJson() const = 0;
    virtual QHttpPart toHttpPart(const QString &name) const;
    virtual bool parseJson(const QJsonValue &value) = 0;
    virtual QDebug debugPrint(QDebug dbg) const;
    virtual int size() const = 0;
    virtual bool equals(const KyObject &other) const;

    // Deep copy cast to T; null (and the copy released) when the copy is no T.
    template<class T>
    QSharedPointer<T> cloneAs() const
    {
        return clone().template dynamicCast<T>();
    }
};

// object as a T, or null; the same as dynamicCast, settled without a dynamic_cast when the
// object is exactly a T (nearly always, for the children a record reads and writes).
template<class T, class U>
QSharedPointer<T> kyObjectCast(const QSharedPointer<U> &object)
{
    const U *raw = object.data();
    if (raw && typeid(*raw) == typeid(T))
        return object.template staticCast<T>();
    return object.template dynamicCast<T>();
}

bool operator==(const KyObject &left, const KyObject &right);
bool operator!=(const KyObject &left, const KyObject &right);

// Shared helper of the pointer stream operators: "Name(0x0) " for null, else the
// node's own print.
QDebug kyDebugPrintPointer(QDebug dbg, const KyObject *object, const char *className);

// First check of every parseJson: a value that is null or undefined is refused, and logged.
bool kyJsonValuePresent(const QJsonValue &value);

// Every class of the tree declares its pair of pointer stream operators next to
// the class and defines them in its source file with the second macro.
#define KY_DECLARE_DEBUG_OPERATORS(Class)                                                                    \
    QDebug operator<<(QDebug dbg, const QSharedPointer<Class> &ptr);                                         \
    QDebug operator<<(QDebug dbg, const QSharedPointer<const Class> &ptr);

#define KY_DEFINE_DEBUG_OPERATORS(Class)                                                                     \
    QDebug operator<<(QDebug dbg, const QSharedPointer<Class> &ptr)                                          \
    {                                                                                                        \
        return kyDebugPrintPointer(dbg, ptr.data(), #Class);                                                 \
    }                                                                                                        \
    QDebug operator<<(QDebug dbg, const QSharedPointer<const Class> &ptr)                                    \
    {                                                                                                        \
        return kyDebugPrintPointer(dbg, ptr.data(), #Class);                                                 \
    }

KY_DECLARE_DEBUG_OPERATORS(KyObject)

Q_DECLARE_METATYPE(KyObjectPtr)
Q_DECLARE_METATYPE(KyObjectConstPtr)
