#pragma once

#include "KyObject.h"

#include <QStringList>
#include <QVector>

class QHttpMultiPart;

class KyContainer;
using KyContainerPtr = QSharedPointer<KyContainer>;
using KyContainerConstPtr = QSharedPointer<const KyContainer>;

// A node with named children, always visited in ascending key order (QString
// order: case-sensitive, by UTF-16 code units). Records are subclasses whose
// constructors add one child per field under a static key.
//
// The children are kept in one key-sorted vector rather than a tree map: records
// have a handful of fields and the program holds hundreds of thousands of them,
// so one allocation per container (instead of one per child) keeps building,
// cloning and comparing cheap. The order and the semantics are those of a map.
class KyContainer : public KyObject
{
public:
    struct Child
    {
        QString key;
        KyObjectPtr object;
    };

    KyContainer();
    KyContainer(const KyContainer &other);
    KyContainer &operator=(const KyContainer &other);
    ~KyContainer() override;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QJsonValue toJson() const override;
    bool parseJson(const QJsonValue &value) override;
    QDebug debugPrint(QDebug dbg) const override;
    int size() const override;
    bool equals(const KyObject &other) const override;

    // The caller owns the returned object. Null when a part's text holds the boundary: the
    // caller draws another one.
    virtual QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const;
    virtual KyObjectPtr getChild(const QString &key);
    virtual KyObjectConstPtr getChild(const QString &key) const;

    // The child under key cast to T; null when absent, null or of another type.
    template<class T>
    QSharedPointer<T> getChildAs(const QString &key)
    {
        return kyObjectCast<T>(getChild(key));
    }
    template<class T>
    QSharedPointer<const T> getChildAs(const QString &key) const
    {
        return kyObjectCast<const T>(getChild(key));
    }

    void addChild(const QString &key, const KyObjectPtr &child);
    // Takes ownership of child (null stays a null child).
    void addChild(const QString &key, KyObject *child);
    // The same as addChild for each in turn. Children in strictly ascending key order added to
    // an empty container are taken as they stand: records build their fields this way.
    void addChildren(QVector<Child> children);

    QStringList keys() const;
    int childCount() const { return m_children.size(); }
    // Missing keys are logged and answered with null; the key is not inserted.
    KyObjectPtr operator[](const QString &key);

protected:
    // A copy whose child `kept` (when it has it) is the very same object rather than a clone:
    // a child no one changes in place, shared by many records.
    KyContainer(const KyContainer &other, const KyObject *kept);
    // The children in key order, for subclasses that lay their bytes out themselves.
    const QVector<Child> &children() const { return m_children; }
    // Index of key in the sorted children, or -1.
    int indexOf(const QString &key) const;

private:
    QVector<Child> m_children;
};

Q_DECLARE_TYPEINFO(KyContainer::Child, Q_MOVABLE_TYPE);

KY_DECLARE_DEBUG_OPERATORS(KyContainer)

Q_DECLARE_METATYPE(KyContainerPtr)
Q_DECLARE_METATYPE(KyContainerConstPtr)
