/*
 * Declares a KyList tied to a single instrument. It replaces the identity test and the type setter
 * of its base, and passes the instrument's fields through to the record it holds, so that callers
 * need not fetch the record or test it for null.
 */
#pragma once

#include "KyDevice.h"
#include "KyList.h"

class KyDeviceList;
using KyDeviceListPtr = QSharedPointer<KyDeviceList>;
using KyDeviceListConstPtr = QSharedPointer<const KyDeviceList>;

// The Device list of one instrument: holds its own copy of the instrument's record.
class KyDeviceList : public KyList
{
public:
    static inline const QString KeyDevice = QStringLiteral("Device");
    static inline const QString KeyDeviceType = QStringLiteral("DeviceType");
    static inline const QString KeySerialNumber = QStringLiteral("SerialNumber");
    static inline const QString KeyConnected = QStringLiteral("Connected");
    static inline const QString KeyBusy = QStringLiteral("Busy");

    explicit KyDeviceList(const KyDeviceConstPtr &device);

    QSharedPointer<KyObject> clone() const override;
    bool hasSameAttributes(const KyList &other) const override;
    bool setType(Type type) override;

    // The overload follows the constness of the list: through a const list the record can be read
    // but not changed.
    KyDevicePtr getDevice();
    KyDeviceConstPtr getDevice() const;
    // Stores device itself, not a copy; the list's name stays.
    void setDevice(const KyDevicePtr &device);

    QString getSerialNumber() const;
    KyDevice::Type getDeviceType() const;
    bool getConnected() const;
    bool getBusy() const;
    // False means either that there is no record or that the record's own setter returned false.
    bool setSerialNumber(const QString &serialNumber);
    bool setDeviceType(KyDevice::Type type);
    bool setConnected(bool connected);
    bool setBusy(bool busy);
};

KY_DECLARE_DEBUG_OPERATORS(KyDeviceList)

Q_DECLARE_METATYPE(KyDeviceListPtr)
Q_DECLARE_METATYPE(KyDeviceListConstPtr)
