/*
 * Stores a Version in a variant and gives it out as text in several encodings. Assignments are
 * filtered by checkValue, and the writers all go through getVersion, so they share its fallback
 * for an empty or refused value.
 */
#include "KyVersion.h"

#include "KyLogging.h"
#include "KyNumeric.h"

KyVersion::KyVersion()
    : KyValue(-1)
{
    // No value is set here, so getVersion returns a default Version until one is assigned.
    Version::registerMetaType();
}

KyVersion::KyVersion(const Version &version)
    : KyValue(-1)
{
    Version::registerMetaType();
    setVersion(version);
}

QSharedPointer<KyObject> KyVersion::clone() const
{
    return QSharedPointer<KyVersion>::create(*this);
}

QVariant KyVersion::checkValue(const QVariant &value, bool &accepted) const
{
    // A convertible value is kept in its own type; getVersion does the conversion later.
    if (value.userType() == qMetaTypeId<Version>() || (value.isValid() && value.canConvert<Version>())) {
        accepted = true;
        return value;
    }
    qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type Version:" << value;
    accepted = false;
    return QVariant();
}

bool KyVersion::setVersion(const Version &version)
{
    return setValue(QVariant::fromValue(version));
}

Version KyVersion::getVersion() const
{
    // An exact match is read straight from the variant's storage, with no conversion.
    if (m_value.userType() == qMetaTypeId<Version>())
        return *static_cast<const Version *>(m_value.constData());
    if (m_value.isValid() && m_value.canConvert<Version>())
        return m_value.value<Version>();
    // Reached when nothing was set or the last assignment was refused.
    return Version();
}

QByteArray KyVersion::toKyMusicBinary() const
{
    return getVersion().toString().toLatin1();
}

QByteArray KyVersion::toMidiBinary() const
{
    return getVersion().toString().toLocal8Bit();
}

QJsonValue KyVersion::toJson() const
{
    return QJsonValue(getVersion().toString());
}

QHttpPart KyVersion::toHttpPart(const QString &name) const
{
    return kyFormDataPart(name, getVersion().toString().toUtf8());
}

QDebug KyVersion::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyVersion(";
    dbg << getVersion();
    dbg.nospace() << ")";
    dbg.space();
    return dbg;
}

KY_DEFINE_DEBUG_OPERATORS(KyVersion)
