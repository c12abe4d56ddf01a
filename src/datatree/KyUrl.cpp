/*
 * Holds a link as a tree value, checking what is assigned and writing it to JSON as text.
 */
#include "KyUrl.h"

#include "KyLogging.h"

KyUrl::KyUrl(const QUrl &url)
    : KyValue(QVariant(url), -1)
{}

QSharedPointer<KyObject> KyUrl::clone() const
{
    return QSharedPointer<KyUrl>::create(*this);
}

QVariant KyUrl::checkValue(const QVariant &value, bool &accepted) const
{
    // The variant is stored as it came, so a string stays a string and getUrl converts it on
    // reading.
    if (value.isValid() && value.canConvert<QUrl>()) {
        accepted = true;
        return value;
    }
    qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type QUrl:" << value;
    accepted = false;
    // setValue stores this empty variant, so a refused assignment also discards the previous link.
    return QVariant();
}

QByteArray KyUrl::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyUrl::toJson() const
{
    return QJsonValue(getUrl().toString());
}

QDebug KyUrl::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyUrl(" << getUrl() << ")";
    dbg.space();
    return dbg;
}

KY_DEFINE_DEBUG_OPERATORS(KyUrl)
