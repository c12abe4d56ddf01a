/*
 * Gives leaves their shared storage, comparison and assignment. JSON input goes through parseJson
 * to setValue, which calls the virtual checkValue, so a subclass changes the rules by overriding
 * that one method.
 */
#include "KyValue.h"

#include "KyLogging.h"

#include <QJsonValue>

KyValue::KyValue(int maxSize)
    : m_maxSize(maxSize)
{}

// The initial value is stored directly, without passing through checkValue.
KyValue::KyValue(const QVariant &value, int maxSize)
    : m_value(value)
    , m_maxSize(maxSize)
{}

QSharedPointer<KyObject> KyValue::clone() const
{
    return QSharedPointer<KyValue>::create(*this);
}

QByteArray KyValue::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return m_value.toByteArray();
}

QJsonValue KyValue::toJson() const
{
    qWarning() << "Unimplemented code.";
    return QJsonValue::fromVariant(m_value);
}

bool KyValue::parseJson(const QJsonValue &value)
{
    // An absent value returns before setValue, so the stored one stays.
    if (!kyJsonValuePresent(value))
        return false;
    return setValue(value.toVariant());
}

QDebug KyValue::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyValue(" << m_value << ")";
    dbg.space();
    return dbg;
}

int KyValue::size() const
{
    return m_maxSize;
}

bool KyValue::equals(const KyObject &other) const
{
    // The base comparison must come first, since the cast below is valid only for a KyValue.
    if (!KyObject::equals(other))
        return false;
    const auto &value = static_cast<const KyValue &>(other);
    // The limit counts too: equal values with different maximum sizes are unequal.
    return m_maxSize == value.m_maxSize && m_value == value.m_value;
}

QVariant KyValue::checkValue(const QVariant &value, bool &accepted) const
{
    accepted = true;
    return value;
}

bool KyValue::setValue(const QVariant &value)
{
    bool accepted = false;
    m_value = checkValue(value, accepted);
    return accepted;
}

KY_DEFINE_DEBUG_OPERATORS(KyValue)
