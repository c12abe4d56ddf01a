#pragma once

#include "KyValue.h"

#include <QVector>

class KyNumeric;
using KyNumericPtr = QSharedPointer<KyNumeric>;
using KyNumericConstPtr = QSharedPointer<const KyNumeric>;

// An integer field of 0 to 4 bytes (the maximum size is the byte count) with a
// default, an inclusive range and forbidden values. Out-of-range values are
// clamped, forbidden ones replaced by the default; the instrument binary is
// little-endian, the MIDI form big-endian.
class KyNumeric : public KyValue
{
public:
    explicit KyNumeric(int value);
    KyNumeric(int value, int byteSize, int max, int min);
    KyNumeric(int value, int byteSize, int max, int min, int defaultValue);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    QHttpPart toHttpPart(const QString &name) const override;
    QDebug debugPrint(QDebug dbg) const override;
    bool equals(const KyObject &other) const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    int getNumeric() const;
    bool setNumeric(int value);

    int getDefault() const { return m_default; }
    int getMax() const { return m_max; }
    int getMin() const { return m_min; }
    QVector<int> forbiddenValues() const { return m_forbiddenValues; }

    // None of these re-checks the held value.
    bool setDefault(int defaultValue);
    bool setMax(int max);
    bool setMin(int min);
    bool setForbiddenValues(const QVector<int> &values);

private:
    QByteArray toBytes(bool bigEndian, const char *method) const;

    int m_default;
    int m_max;
    int m_min;
    QVector<int> m_forbiddenValues;
};

// A form part with only the content disposition "form-data; name=\"name\"" and body.
QHttpPart kyFormDataPart(const QString &name, const QByteArray &body);

KY_DECLARE_DEBUG_OPERATORS(KyNumeric)

Q_DECLARE_METATYPE(KyNumericPtr)
Q_DECLARE_METATYPE(KyNumericConstPtr)
