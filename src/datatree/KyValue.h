#pragma once

#include "KyObject.h"

#include <QVariant>

class KyValue;
using KyValuePtr = QSharedPointer<KyValue>;
using KyValueConstPtr = QSharedPointer<const KyValue>;

// A leaf holding one value and a maximum size (-1: no limit). Every assignment
// passes through checkValue, which may repair the value; what it returns is stored
// even when it reports refusal, so callers that must not lose data test the flag.
class KyValue : public KyObject
{
public:
    explicit KyValue(int maxSize);
    KyValue(const QVariant &value, int maxSize);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QJsonValue toJson() const override;
    bool parseJson(const QJsonValue &value) override;
    QDebug debugPrint(QDebug dbg) const override;
    int size() const override;
    bool equals(const KyObject &other) const override;

    // The value to store for value; accepted tells whether it was taken unchanged.
    virtual QVariant checkValue(const QVariant &value, bool &accepted) const;

    bool setValue(const QVariant &value);
    const QVariant &getValue() const { return m_value; }
    QVariant &getValue() { return m_value; }
    int getMaxSize() const { return m_maxSize; }
    void setMaxSize(int maxSize) { m_maxSize = maxSize; }

protected:
    QVariant m_value;
    int m_maxSize;
};

KY_DECLARE_DEBUG_OPERATORS(KyValue)

Q_DECLARE_METATYPE(KyValuePtr)
Q_DECLARE_METATYPE(KyValueConstPtr)
