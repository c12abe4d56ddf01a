/*
 * Keeps a list's name and type as ordinary children of the container, so each accessor looks its
 * child up by key. A missing child reads as an empty name or None, and makes the setters return
 * false.
 */
#include "KyList.h"

#include "KyNumeric.h"
#include "KyString.h"

#include <QCoreApplication>

KyList::KyList(const QString &name, Type type)
{
    addChild(KeyName, new KyString(name, -1));
    // The one-argument KyNumeric spans the whole int range, so no type number is clamped.
    addChild(KeyType, new KyNumeric(int(type)));
}

QSharedPointer<KyObject> KyList::clone() const
{
    return QSharedPointer<KyList>::create(*this);
}

bool KyList::hasSameAttributes(const KyList &other) const
{
    // Only name and type count; the contents of the two lists are not compared.
    return other.getName() == getName() && other.getType() == getType();
}

QString KyList::getName() const
{
    const auto child = getChildAs<KyString>(KeyName);
    return child ? child->getString() : QString();
}

bool KyList::setName(const QString &name)
{
    const auto child = getChildAs<KyString>(KeyName);
    return child && child->setString(name);
}

KyList::Type KyList::getType() const
{
    const auto child = getChildAs<KyNumeric>(KeyType);
    return child ? Type(child->getNumeric()) : None;
}

bool KyList::setType(Type type)
{
    const auto child = getChildAs<KyNumeric>(KeyType);
    return child && child->setNumeric(int(type));
}

KY_DEFINE_DEBUG_OPERATORS(KyList)

namespace {
// Runs when the QCoreApplication is constructed. Queued signals and lookups by name need these
// types registered under exactly these spellings.
void registerListMetaTypes()
{
    qRegisterMetaType<KyListPtr>("KyListPtr");
    qRegisterMetaType<KyListConstPtr>("KyListConstPtr");
    qRegisterMetaType<QVector<KyListPtr>>("QVector<KyListPtr>");
    qRegisterMetaType<KyList::Type>("KyList::Type");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerListMetaTypes)
