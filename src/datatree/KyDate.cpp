/*
 * Holds a QDateTime in a KyValue without a size limit and gives it out as text in JSON, where an
 * invalid date becomes an empty string.
 */
#include "KyDate.h"

#include "KyLogging.h"

KyDate::KyDate(const QDateTime &date)
    : KyValue(QVariant(date), -1)
{}

QSharedPointer<KyObject> KyDate::clone() const
{
    return QSharedPointer<KyDate>::create(*this);
}

QVariant KyDate::checkValue(const QVariant &value, bool &accepted) const
{
    // A variant holding an invalid QDateTime is still a valid variant, so the value of a default
    // KyDate is accepted.
    if (value.isValid() && value.canConvert<QDateTime>()) {
        accepted = true;
        return value;
    }
    qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type QDateTime:" << value;
    accepted = false;
    return QVariant();
}

QByteArray KyDate::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyDate::toJson() const
{
    return QJsonValue(getDate().toString(Qt::TextDate));
}

QDebug KyDate::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyDate(" << getDate() << ")";
    dbg.space();
    return dbg;
}

KY_DEFINE_DEBUG_OPERATORS(KyDate)
