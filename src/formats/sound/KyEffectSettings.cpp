/*
 * Gives the effect records their shared reading and writing steps, working from the field table
 * each one passes in.
 */
#include "KyEffectSettings.h"

#include "KyLogging.h"

// Each concrete unit overrides this; the inherited version would copy only the base part and lose
// the unit's type.
QSharedPointer<KyObject> KyEffectSettings::clone() const
{
    return QSharedPointer<KyEffectSettings>::create(*this);
}

bool KyEffectSettings::readStruct(const KyField *table, int count, const quint8 *data, const char *readerName)
{
    const bool allSet = KyFields::read(*this, table, count, data);
    if (!allSet)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << readerName << "an attribute was not properly set";
    return allSet;
}

QByteArray KyEffectSettings::writeStruct(const KyField *table, int count, int structSize) const
{
    // Zero-filling gives bytes without a field a fixed value. structSize must cover the end of the
    // last field, since KyFields::write checks no bounds.
    QByteArray out(structSize, '\0');
    if (!KyFields::write(*this, table, count, reinterpret_cast<quint8 *>(out.data())))
        return QByteArray();
    return out;
}

KY_DEFINE_DEBUG_OPERATORS(KyEffectSettings)
