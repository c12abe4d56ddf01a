/*
 * Declares the record of one instrument. The lasting fields are reached through string keys and
 * typed accessors on top of KyContainer, while the live connection state sits in plain bool
 * members beside them. KyDeviceList keeps such a record as a child and forwards its own accessors
 * to it, so a change to a signature here reaches that class too. The protected helpers take a key,
 * which lets a derived class add version and date fields under keys of its own.
 */
#pragma once

#include "KyContainer.h"
#include "Version.h"

#include <QDateTime>
#include <QObject>

class KyDevice;
using KyDevicePtr = QSharedPointer<KyDevice>;
using KyDeviceConstPtr = QSharedPointer<const KyDevice>;

// An instrument as the program and the web service know it. The four flags
// (plugged, connected, busy, "flash me") describe the live connection: they are
// copied by clone but never serialised, printed or compared.
class KyDevice : public KyContainer
{
    // Gives the class the static meta-object that Q_ENUM needs. A gadget has no signals, so a
    // change of a field is not announced by the record itself.
    Q_GADGET

public:
    // Type_Unknown is 0, the number KyNumeric::getNumeric() gives for a value that is not set;
    // KyDeviceList also answers it when it holds no device.
    enum Type {
        Type_Unknown = 0,
        Type_KyZidurPro = 1,
        Type_KyZidurS = 2,
        Type_KyZidurL = 3,
        Type_Other = 4,
    };
    Q_ENUM(Type)

    static inline const QString KeyType = QStringLiteral("Type");
    static inline const QString KeySerialNumber = QStringLiteral("SerialNumber");
    static inline const QString KeyName = QStringLiteral("Name");
    static inline const QString KeyOwner = QStringLiteral("Owner");
    static inline const QString KeyOwnerId = QStringLiteral("OwnerId");
    static inline const QString KeyDissocScheduled = QStringLiteral("DissocScheduled");
    static inline const QString KeyApiVersion = QStringLiteral("ApiVersion");
    static inline const QString KeyVersion = QStringLiteral("Version");
    static inline const QString KeyUpdateDate = QStringLiteral("UpdateDate");

    explicit KyDevice(Type type);

    // The result is typed as the base class, so a caller that needs a KyDevice has to cast it
    // back.
    QSharedPointer<KyObject> clone() const override;
    QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const override;

    static QString typeToString(int type);
    // KyDeviceList takes this text as its name once, when it is built; a later change here does
    // not rename that list.
    QString getDisplayName() const;

    Type getType() const;
    bool setType(Type type);
    QString getSerialNumber() const;
    bool setSerialNumber(const QString &serialNumber);
    QString getName() const;
    bool setName(const QString &name);
    QString getOwner() const;
    bool setOwner(const QString &owner);
    int getOwnerId() const;
    bool setOwnerId(const int &ownerId);
    bool getDissocScheduled() const;
    bool setDissocScheduled(bool scheduled);
    Version getApiVersion() const;
    bool setApiVersion(const Version &version);
    Version getVersion() const;
    bool setVersion(const Version &version);
    QDateTime getUpdateDate() const;
    bool setUpdateDate(const QDateTime &date);

    bool getPlugged() const { return m_plugged; }
    void setPlugged(bool plugged) { m_plugged = plugged; }
    bool getConnected() const { return m_connected; }
    // Unlike the setters of plugged and "flash me", this one and setBusy() return a bool, which
    // KyDeviceList hands on to its own callers.
    bool setConnected(bool connected);
    bool getBusy() const { return m_busy; }
    bool setBusy(bool busy);
    bool getIsInFlashMeState() const { return m_isInFlashMeState; }
    void setIsInFlashMeState(bool flashMe) { m_isInFlashMeState = flashMe; }

protected:
    // Appends the form part of the child under key, named name.
    void appendPart(QHttpMultiPart *multiPart, const QString &key, const QString &name) const;
    // Helpers shared with KyZidur's fields.
    Version versionOf(const QString &key) const;
    bool setVersionOf(const QString &key, const Version &version);
    QDateTime dateOf(const QString &key) const;
    bool setDateOf(const QString &key, const QDateTime &date);

private:
    // Plain members, not children under a key, so there is no key by which to reach them; a new
    // record starts with all four false.
    bool m_plugged = false;
    bool m_connected = false;
    bool m_busy = false;
    bool m_isInFlashMeState = false;
};

KY_DECLARE_DEBUG_OPERATORS(KyDevice)

Q_DECLARE_METATYPE(KyDevicePtr)
Q_DECLARE_METATYPE(KyDeviceConstPtr)
