#pragma once

#include "KyDevice.h"
#include "KyGameInfos.h"
#include "KyModelDisplayData.h"
#include "KyMusic.h"
#include "KySound.h"
#include "MemoryMappingChunk.h"
#include "Notification.h"
#include "USBDeviceHandler.h"
#include "VersionChecker.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

class DeviceNotification;
class KyZidurHandler;
class USBDeviceChecker;

// The instrument worker: owns the handler of every connected instrument and runs every
// instrument operation on the device thread, one slot call at a time and each to its end.
class ThreadKyZidur : public QObject
{
    Q_OBJECT

public:
    // Size of the preset block that a preset edit sends: four 292-byte records.
    static constexpr int PresetBlockSize = 4 * 292;

    static ThreadKyZidur *getInstance();

    // Whether a ze-vorod can be written into a slot: an instrument takes only a valid one with
    // samples (a new ze-vorod has none until some are added).
    static bool hasSamples(const KySoundConstPtr &sound);
    static bool sendableSound(const KySoundConstPtr &sound);

    ~ThreadKyZidur() override;

    static int numMusics(KyDevice::Type type);
    static int numSounds(KyDevice::Type type);
    static int numVisibleSounds(KyDevice::Type type);
    static int currentlySupportedApiMajor(KyDevice::Type type);

    USBDeviceHandler *getDeviceHandlerFromSerialNumber(const QString &serialNumber) const;
    void launchDataImport(const QString &serialNumber);

    // Whether a write to an instrument (content sent, moved or removed, an update, an erase)
    // runs now. Read from any thread: closing and logging out ask before they stop one.
    bool isWriting() const { return m_writesRunning.load() > 0; }
    // The same, without making the worker when there is none yet.
    static bool anyWriteRunning();
    // From any thread: the write running now finishes the item it writes (never a slot half
    // written) and drops the rest of its batch; the writes still queued behind it do not start.
    // Cleared once the handles are released.
    void cancelWrites() { m_writesCancelled.store(true); }

    int currentUserId() const { return m_currentUserId; }
    QString currentUserLogin() const { return m_currentUserLogin; }

signals:
    void unregisteredKyZidurDetected(QString serialNumber, KyDevice::Type type);
    void deviceUnplugged(QString serialNumber);
    void deviceConnectedChanged(QString serialNumber, bool value);
    void kyZidurInfosReady(KyDevicePtr device);
    void handlesHaveBeenReleased();
    void registerFinished(bool success, QString msg);
    void unregisterFinished(bool success, QString msg);
    void importAllMusicsDisplayDataFinished(QString serialNumber,
                                            QList<KyModelDisplayData> musicsDisplayDataList);
    void importMusicDisplayDataFinished(QString serialNumber, int numMusic,
                                        KyModelDisplayData musicDisplayData);
    void importMusicFinished(QString serialNumber, int numMusic, KyMusicPtr music);
    void importSoundsMemoryMappingFinished(QString serialNumber, QList<MemoryMappingChunk> memoryMapping);
    void importAllSoundsDisplayDataFinished(QString serialNumber,
                                            QList<KyModelDisplayData> soundsDisplayDataList);
    void importSoundDisplayDataFinished(QString serialNumber, int numSound,
                                        KyModelDisplayData soundDisplayData);
    void importSoundFinished(QString serialNumber, int numSound, KySoundPtr sound);
    void checkSoundbankUpdate(QString serialNumber);
    void errorOccured(QString errorMsg);
    void criticalOperation(QString serialNumber, bool running);
    void importGamesDataFinished(QString serialNumber, QList<KyGameInfos> gamesData);
    // The reports above that the web service may have: an instrument of the logged-in user, or
    // the record of one without owner (how the service learns that it was freed). Another
    // account's instrument stays that account's business.
    void kyZidurInfosForService(KyDevicePtr device);
    void soundsMemoryMappingForService(QString serialNumber, QList<MemoryMappingChunk> memoryMapping);
    // What installing a soundbank would erase of the user's own on an instrument: the ze-vorods of
    // its visible slots that are not official, and the presets changed on the official ones since
    // they came with it; -1 for both when the instrument could not be read.
    void ownContentCounted(QString serialNumber, int sounds, int changedPresets);

public slots:
    void doWork();
    void setCurrentLoggedInUser(int guid, QString login);
    void handleNewDeviceDetected(ky_usb_device_id deviceID, ushort productId, uchar protocol,
                                 ushort maxInPacketSize, ushort maxOutPacketSize);
    void handleDeviceUnplugged(ky_usb_device_id deviceID);
    void releaseHandles();
    void registerKyZidur(QString serialNumber, QString newName);
    void dissociateKyZidur(QString serialNumber);
    void eraseMemory(QString serialNumber);
    void resetFactoryGeneralSettings(QString serialNumber);
    void cleanAudioMemory(QString serialNumber);
    void launchDiagnostic(QString serialNumber, QString outputDir);
    void setDeviceConnected(QString serialNumber, bool value);
    void renameDevice(QString serialNumber, QString newName);
    void importMusicsDisplayDataFromKyZidur(QString serialNumber);
    KyModelDisplayData importMusicDisplayDataFromKyZidur(QString serialNumber, int numMusic);
    KyMusicPtr importMusicFromKyZidur(QString serialNumber, int numMusic);
    void saveMusicIntoKyZidur(QString serialNumber, QVector<QPair<KyMusicConstPtr, int>> musics);
    void moveMusicInDevice(QString serialNumber, int sourceSlot, int destSlot);
    void removeMusicFromKyZidur(QString serialNumber, int slot);
    void renameMusic(QString serialNumber, int slot, QString newTitle);
    void importSoundsMemoryMapping(QString serialNumber);
    void importSoundsDisplayDataFromKyZidur(QString serialNumber);
    KyModelDisplayData importSoundDisplayDataFromKyZidur(QString serialNumber, int numSound);
    KySoundPtr importSoundFromKyZidur(QString serialNumber, int numSound, bool withSamples);
    void saveSoundIntoKyZidur(QString serialNumber, QVector<QPair<KySoundConstPtr, int>> sounds);
    void replaceAllSoundsInKyZidur(QString serialNumber, QMap<int, KySoundConstPtr> newSounds);
    void moveSoundInDevice(QString serialNumber, int sourceSlot, int destSlot);
    void removeSoundFromKyZidur(QString serialNumber, int slot);
    void removeAllSoundsFromKyZidur(QString serialNumber);
    void renameSound(QString serialNumber, int slot, QString newName);
    void changeSoundNameForDevice(QString serialNumber, int slot, QString newNameForDevice);
    void changeSoundPresets(QString serialNumber, int slot, QByteArray newPresets);
    void processUpdate(QString serialNumber, QList<VersionChecker::UpdateFile> files);
    void handleUpdateDone(QString serialNumber);
    void handleRegisterDone(QString serialNumber, bool manual, bool registered);
    void processSoundbankUpdate(QString serialNumber, QList<VersionChecker::UpdateFile> files);
    void handleSoundbankUpdateDone(QString serialNumber);
    void errorRecievedFromKyZidur(QString errorMsg);
    void handleDeviceTurnedOffDetected();
    void importGamesDataFromKyZidur(QString serialNumber);
    void countOwnContent(QString serialNumber);
    void saveGameIntoKyZidur(QString serialNumber, KyMusicPtr game,
                             QVector<QPair<KySoundConstPtr, int>> loopSoundToSlotList,
                             QVector<KySoundConstPtr> systemSounds, int slot);

private:
    explicit ThreadKyZidur(QObject *parent = nullptr);

    KyZidurHandler *kyZidurHandler(const QString &serialNumber, const char *words) const;
    // As above, but a device that is there and is no di-radud is logged apart, with
    // `notKyZidurWords`, or not at all when they are null.
    KyZidurHandler *kyZidurHandler(const QString &serialNumber, const char *words,
                                   const char *notKyZidurWords) const;
    static void logMissingHandler(const QString &serialNumber, const char *words);
    bool ownedByCurrentUser(const USBDeviceHandler *handler) const;
    // kyZidurInfosReady with the handler's record, and kyZidurInfosForService when it may go.
    void reportInfos(USBDeviceHandler *handler);
    // One handler call that marks the instrument busy, drives `notification`'s bar with its
    // progress and, when it fails, turns the notification into an error; either way the
    // notification gets its close button. Returns what the call returned.
    bool runReported(const QString &serialNumber, USBDeviceHandler *handler, DeviceNotification &notification,
                     const std::function<bool()> &call);
    // First free hidden slot at or after `from`; -1 when none is left or a check failed.
    int findFreeHiddenSlot(KyZidurHandler *handler, int from);
    void endGameLoadEarly(DeviceNotification &notification, const QString &serialNumber, int musicSlot,
                          const QVector<int> &writtenSlots, const QString &why);

    // Counts a write while it runs, on the device thread. `cancelled()` tells a write that was
    // queued before cancelWrites() not to start; a write called from inside another one is
    // part of it and is never cancelled on its own.
    class WriteScope
    {
    public:
        explicit WriteScope(ThreadKyZidur *worker);
        ~WriteScope();
        WriteScope(const WriteScope &) = delete;
        WriteScope &operator=(const WriteScope &) = delete;
        bool cancelled() const;

    private:
        ThreadKyZidur *m_worker;
        bool m_outermost;
    };
    bool writesCancelled() const { return m_writesCancelled.load(); }

    std::atomic<int> m_writesRunning{0};
    std::atomic<bool> m_writesCancelled{false};
    int m_currentUserId = 0;
    QString m_currentUserLogin;
    QList<USBDeviceHandler *> m_handlers;
    USBDeviceChecker *m_checker = nullptr;
};
