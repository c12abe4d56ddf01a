#pragma once

#include "KyValue.h"

class KyString;
using KyStringPtr = QSharedPointer<KyString>;
using KyStringConstPtr = QSharedPointer<const KyString>;

// A text of at most maxSize characters; in the instrument binary a fixed-width,
// zero-padded Latin-1 field.
class KyString : public KyValue
{
public:
    explicit KyString(int maxSize);
    KyString(const QString &text, int maxSize);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    QHttpPart toHttpPart(const QString &name) const override;
    QDebug debugPrint(QDebug dbg) const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    QString getString() const;
    bool setString(const QString &text);

    // Latin-1 text of a fixed-size character field: up to the first zero byte, or
    // all maxLen bytes; empty for a null pointer.
    static QString fromStruct(const unsigned char *data, unsigned int maxLen);
};

KY_DECLARE_DEBUG_OPERATORS(KyString)

Q_DECLARE_METATYPE(KyStringPtr)
Q_DECLARE_METATYPE(KyStringConstPtr)
