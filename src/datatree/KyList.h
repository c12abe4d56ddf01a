#pragma once

#include "KyContainer.h"

#include <QObject>
#include <QVector>

class KyList;
using KyListPtr = QSharedPointer<KyList>;
using KyListConstPtr = QSharedPointer<const KyList>;

// A named list of sounds, musics or games, as the left column shows it.
class KyList : public KyContainer
{
    Q_GADGET

public:
    enum Type {
        None = 0,
        Custom = 1,
        All = 2,
        Official = 3,
        Device = 4,
        Shared = 5,
        Games = 6,
        Trash = 7,
        Shop = 8,
        Official2 = 9,
    };
    Q_ENUM(Type)

    static inline const QString KeyName = QStringLiteral("Name");
    static inline const QString KeyType = QStringLiteral("Type");

    KyList(const QString &name, Type type);

    QSharedPointer<KyObject> clone() const override;
    // Whether other stands for the same list (same name and type).
    virtual bool hasSameAttributes(const KyList &other) const;
    // A device list keeps its type: its override refuses every change.
    virtual bool setType(Type type);

    QString getName() const;
    bool setName(const QString &name);
    Type getType() const;
};

KY_DECLARE_DEBUG_OPERATORS(KyList)

Q_DECLARE_METATYPE(KyListPtr)
Q_DECLARE_METATYPE(KyListConstPtr)
