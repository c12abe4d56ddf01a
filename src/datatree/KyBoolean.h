/*
 * Declares a one-byte flag value. Reading goes through QVariant::toBool() and writing through
 * setValue(), with checkValue() deciding which variants count as a flag; setBoolean() passes on
 * the result of setValue().
 */
#pragma once

#include "KyValue.h"

// A flag; written as the ASCII digit "1" or "0".
class KyBoolean : public KyValue
{
public:
    explicit KyBoolean(bool value);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    QHttpPart toHttpPart(const QString &name) const override;
    QDebug debugPrint(QDebug dbg) const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    bool getBoolean() const { return m_value.toBool(); }
    bool setBoolean(bool value) { return setValue(value); }
};
