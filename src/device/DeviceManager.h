#pragma once

#include "DeviceWorkers.h"
#include "KyDevice.h"
#include "KyProfile.h"
#include "MemoryMappingChunk.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DeviceListModel;
class KyDeviceObject;

// The instruments page's manager: keeps the one instrument list fed from the device worker
// and the account's profile, confirms maintenance operations before the device worker runs
// them, and starts the association and dissociation dialogues. Never touches an instrument
// itself: every operation is a signal to the device worker.
class DeviceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int maxNameSize READ maxNameSize NOTIFY maxNameSizeChanged)

public:
    // Asks for a folder: caption and start folder in, the chosen folder out (empty when
    // cancelled).
    using DirectoryChooser = std::function<QString(const QString &caption, const QString &startDir)>;
    // Starts the firmware check of an instrument (manual or on first sight); true when a check
    // started, whose flow then tells the device worker itself.
    using FirmwareCheck = std::function<bool(KyDeviceObject *device, bool manual)>;
    // Starts the forced re-flash of an instrument's audio firmware.
    using AudioFirmwareFlash = std::function<void(KyDeviceObject *device)>;

    explicit DeviceManager(QObject *parent = nullptr);
    DeviceManager(const DeviceWorkers &workers, QObject *parent);

    DeviceListModel *getDeviceListModel() const { return m_deviceListModel; }
    // Whether some listed instrument runs an operation.
    bool oneDeviceIsBusy() const;
    // The size of the instrument's name register.
    static int maxNameSize() { return 16; }
    // The address "Join the Group" opens.
    static QString communityGroupUrl();

    // The folder dialog of the diagnostic; a native dialog unless replaced (tests).
    void setDirectoryChooser(DirectoryChooser chooser) { m_chooseDirectory = std::move(chooser); }
    // The update flows live above this library; the application sets them here. Without them an
    // automatic check ends at once having found nothing.
    void setFirmwareCheck(FirmwareCheck check) { m_firmwareCheck = std::move(check); }
    void setAudioFirmwareFlash(AudioFirmwareFlash flash) { m_audioFirmwareFlash = std::move(flash); }

signals:
    void maxNameSizeChanged();
    void eraseMemoryAsked(QString serialNumber);
    void resetFactoryGeneralSettingsAsked(QString serialNumber);
    void cleanAudioMemoryAsked(QString serialNumber);
    void launchDiagnosticAsked(QString serialNumber, QString outputDir);
    void setDeviceConnectedAsked(QString serialNumber, bool value);
    void renameDeviceAsked(QString serialNumber, QString newName);
    void registerDone(QString serialNumber, bool manual, bool registered);
    // The firmware check of an instrument ended; the device worker goes on with its life cycle.
    void updateDone(QString serialNumber);

public slots:
    void askRegisterDevice(QString serialNumber, KyDevice::Type type, bool manual = false);
    void askUnregisterDevice(QString serialNumber, bool plugged);
    void renameDevice(QString serialNumber, QString newName);
    void setDeviceConnected(QString serialNumber, bool value);
    void eraseMemory(KyDeviceObject *device);
    void resetFactoryGeneralSettings(KyDeviceObject *device);
    void cleanAudioMemory(KyDeviceObject *device);
    void launchDiagnostic(KyDeviceObject *device);
    void launchUpdate(KyDeviceObject *device, bool manual = false);
    void flashAudioFirmware(KyDeviceObject *device);

private slots:
    void addDeviceToList(KyDevicePtr device);
    void handleSoundsMemoryMappingChanged(QString serialNumber, QList<MemoryMappingChunk> memoryMapping);
    void updateUserAssociatedDevices(KyProfilePtr profile);
    void handleLocalUserChanged(int guid);

private:
    void connectWorkers();
    // Whether the logged-in user may dissociate or rename this instrument: it carries an owner
    // and that owner is the user (a Dev account may also dissociate from the server).
    bool isOwn(const KyDeviceObject *device) const;
    bool mayDissociate(const KyDeviceObject *device) const;
    static void setDefaultKeyboard(QObject *shell, KyDevice::Type type);

    DeviceListModel *m_deviceListModel;
    DeviceWorkers m_workers;
    // The role of the last profile received for the logged-in user; None without one.
    KyProfile::Role m_profileRole = KyProfile::None;
    // The logged-in local account (0 when none): the owner an association asks the service for.
    int m_localUserId = 0;
    DirectoryChooser m_chooseDirectory;
    FirmwareCheck m_firmwareCheck;
    AudioFirmwareFlash m_audioFirmwareFlash;
};
