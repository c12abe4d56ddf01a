/*
 * Stores a flag in the QVariant of KyValue and turns it into a digit for the binary and form
 * outputs, or into a real boolean for JSON. Both binary forms and the form part share
 * toKyMusicBinary(), so a change there reaches all three.
 */
#include "KyBoolean.h"

#include "KyLogging.h"
#include "KyNumeric.h"

KyBoolean::KyBoolean(bool value)
    : KyValue(QVariant(value), 1)
{}

QSharedPointer<KyObject> KyBoolean::clone() const
{
    return QSharedPointer<KyBoolean>::create(*this);
}

QVariant KyBoolean::checkValue(const QVariant &value, bool &accepted) const
{
    // The test is on convertibility, so a number or a string passes too and is returned
    // unconverted; getBoolean() converts it on reading.
    if (!value.isValid() || !value.canConvert<bool>()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type bool:" << value;
        accepted = false;
        return QVariant();
    }
    accepted = true;
    return value;
}

QByteArray KyBoolean::toKyMusicBinary() const
{
    return getBoolean() ? QByteArray("1") : QByteArray("0");
}

QByteArray KyBoolean::toMidiBinary() const
{
    return toKyMusicBinary();
}

QJsonValue KyBoolean::toJson() const
{
    return QJsonValue(getBoolean());
}

QHttpPart KyBoolean::toHttpPart(const QString &name) const
{
    return kyFormDataPart(name, toKyMusicBinary());
}

QDebug KyBoolean::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyBoolean(" << (getBoolean() ? "true" : "false") << ")";
    dbg.space();
    return dbg;
}
