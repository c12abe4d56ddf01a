/*
 * Declares a value that carries a date and time in the QVariant of KyValue. One built without an
 * argument holds an invalid QDateTime, so callers of getDate() have to check isValid() to learn
 * whether a date is there.
 */
#pragma once

#include "KyValue.h"

#include <QDateTime>

class KyDate;
using KyDatePtr = QSharedPointer<KyDate>;
using KyDateConstPtr = QSharedPointer<const KyDate>;

// A date and time from the web service; it has no instrument binary form.
class KyDate : public KyValue
{
public:
    explicit KyDate(const QDateTime &date = QDateTime());

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QJsonValue toJson() const override;
    QDebug debugPrint(QDebug dbg) const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    QDateTime getDate() const { return m_value.toDateTime(); }
    bool setDate(const QDateTime &date) { return setValue(date); }
};

KY_DECLARE_DEBUG_OPERATORS(KyDate)

Q_DECLARE_METATYPE(KyDatePtr)
Q_DECLARE_METATYPE(KyDateConstPtr)
