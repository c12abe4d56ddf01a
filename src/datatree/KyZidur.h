#pragma once

#include "KyArray.h"
#include "KyDevice.h"

class JsonApiResourceObject;

class KyZidur;
using KyZidurPtr = QSharedPointer<KyZidur>;
using KyZidurConstPtr = QSharedPointer<const KyZidur>;

// A di-radud: a KyDevice that also carries its soundbank version.
class KyZidur : public KyDevice
{
public:
    static inline const QString KeySoundbankVersion = QStringLiteral("SoundbankVersion");
    static inline const QString KeySoundbankUpdateDate = QStringLiteral("SoundbankUpdateDate");

    explicit KyZidur(Type type);

    QSharedPointer<KyObject> clone() const override;
    QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const override;

    // A new record from a "kyzidurs" resource of the web service, or null.
    static KyZidurPtr fromJsonApi(const JsonApiResourceObject &resource);

    Version getSoundbankVersion() const;
    bool setSoundbankVersion(const Version &version);
    QDateTime getSoundbankUpdateDate() const;
    bool setSoundbankUpdateDate(const QDateTime &date);
};

template<>
struct KyArrayNewElement<KyZidur>
{
    static KyZidur *create() { return new KyZidur(KyDevice::Type_Unknown); }
};

KY_DECLARE_DEBUG_OPERATORS(KyZidur)

Q_DECLARE_METATYPE(KyZidurPtr)
Q_DECLARE_METATYPE(KyZidurConstPtr)
