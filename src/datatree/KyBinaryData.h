#pragma once

#include "KyValue.h"

class QDataStream;

class KyBinaryData;
using KyBinaryDataPtr = QSharedPointer<KyBinaryData>;
using KyBinaryDataConstPtr = QSharedPointer<const KyBinaryData>;

// Raw bytes of at most maxSize bytes (-1: no limit), written as they are.
class KyBinaryData : public KyValue
{
public:
    explicit KyBinaryData(int maxSize);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    QDebug debugPrint(QDebug dbg) const override;
    int size() const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    QByteArray getBinaryData() const;
    QByteArray getData() const { return getBinaryData(); }
    QByteArray data() const { return getBinaryData(); }
    bool setBinaryData(const QByteArray &data);
    bool setData(const QByteArray &data) { return setBinaryData(data); }
    // Reads exactly size() bytes from stream: resize to the expected length first.
    bool setData(QDataStream &stream);
    void resize(int n);
    void append(char byte);
};

KY_DECLARE_DEBUG_OPERATORS(KyBinaryData)

Q_DECLARE_METATYPE(KyBinaryDataPtr)
Q_DECLARE_METATYPE(KyBinaryDataConstPtr)
