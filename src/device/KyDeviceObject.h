/*
 * Declares the row object that binds an instrument record to interface properties and to the
 * drawing of its sound memory. Identity, versions and state come out of the record, and the
 * per-model figures depend on its type alone. Signals come from setData, from the four state
 * setters and from setMemoryMapping, the one input that bypasses the record. Properties that hold
 * formatted text share the signal of the value they are made from.
 */
#pragma once

#include "KyAbstractModelObject.h"
#include "KyDevice.h"
#include "MemoryMappingChunk.h"
#include "Version.h"

#include <QList>
#include <QString>

// The interface's row object of one instrument: every property reads the record at call
// time; the sound-memory map is kept beside the record and survives a change of record.
class KyDeviceObject : public KyAbstractModelObject<KyDevice>
{
    Q_OBJECT
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString versionStr READ versionStr NOTIFY versionChanged)
    Q_PROPERTY(bool plugged READ plugged NOTIFY pluggedChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool isInFlashMeState READ isInFlashMeState NOTIFY isInFlashMeStateChanged)
    Q_PROPERTY(QString soundbankVersionStr READ soundbankVersionStr NOTIFY soundbankVersionChanged)
    Q_PROPERTY(QString memoryBlockSizeStr READ memoryBlockSizeStr NOTIFY typeChanged)
    Q_PROPERTY(KyDevice::Type type READ type NOTIFY typeChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString owner READ owner NOTIFY ownerChanged)
    Q_PROPERTY(int ownerId READ ownerId NOTIFY ownerIdChanged)
    Q_PROPERTY(bool dissocScheduled READ dissocScheduled NOTIFY dissocScheduledChanged)
    Q_PROPERTY(Version version READ version NOTIFY versionChanged)
    Q_PROPERTY(Version apiVersion READ apiVersion NOTIFY apiVersionChanged)

public:
    KyDeviceObject(const KyDevicePtr &data, QObject *parent);
    // Starts without a record; the getters give their fallbacks until setData brings one.
    explicit KyDeviceObject(QObject *parent);
    // The list framework's placeholder row: display data only.
    KyDeviceObject(const KyModelDisplayData &displayData, QObject *parent);

    // Taken from the record's getDisplayName(), whereas the list row's text uses the plain name.
    QString displayName() const;
    QString versionStr() const;
    bool plugged() const;
    bool connected() const;
    bool busy() const;
    bool isInFlashMeState() const;
    QString soundbankVersionStr() const;
    // Empty when memoryBlockSize() is -1. It depends on the type alone, which is why typeChanged
    // notifies it.
    QString memoryBlockSizeStr() const;
    KyDevice::Type type() const;
    QString serialNumber() const;
    QString name() const;
    QString owner() const;
    // Without a record this is -1, which differs from the 0 that DeviceManager keeps when nobody
    // is logged in.
    int ownerId() const;
    bool dissocScheduled() const;
    Version version() const;
    Version apiVersion() const;

    // A default Version without a record or when the record is not a KyZidur.
    Version soundbankVersion() const;
    QList<MemoryMappingChunk> memoryMapping() const { return m_memoryMapping; }
    void setMemoryMapping(const QList<MemoryMappingChunk> &memoryMapping);

    // Per-type constants; -1 without a record or for a type outside the three models.
    int memoryBlockSize() const;
    int numSounds() const;
    int numMusics() const;
    int numButtonKeyboard() const;

    // Null is accepted and clears the record.
    void setData(const KyDevicePtr &data) override;

signals:
    void typeChanged(KyDevice::Type type);
    void serialNumberChanged(QString serialNumber);
    void nameChanged(QString name);
    void ownerChanged(QString owner);
    void ownerIdChanged(int ownerId);
    void dissocScheduledChanged(bool dissocScheduled);
    void versionChanged(Version version);
    void apiVersionChanged(Version apiVersion);
    void displayNameChanged(QString displayName);
    void pluggedChanged(bool plugged);
    void connectedChanged(bool connected);
    void busyChanged(bool busy);
    void isInFlashMeStateChanged(bool isInFlashMeState);
    void soundbankVersionChanged(Version soundbankVersion);
    // Sent only when the new map differs from the one held.
    void memoryMappingChanged(QList<MemoryMappingChunk> memoryMapping);

public slots:
    void updateDisplayData() override;
    // These four change a flag of the current record in place and are ignored without one.
    void setPlugged(bool value);
    void setConnected(bool value);
    void setBusy(bool value);
    void setIsInFlashMeState(bool value);

private:
    // The type's entry of the per-model tables (Pro, S, L), or -1.
    int perType(int pro, int s, int l) const;

    // Empty until the first setMemoryMapping; chunk sizes are counted in blocks of
    // memoryBlockSize() bytes.
    QList<MemoryMappingChunk> m_memoryMapping;
};
