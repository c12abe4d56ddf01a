#pragma once

#include "InstrumentIdentifier.h"
#include "KyDevice.h"
#include "KyEditionChanges.h"
#include "KyList.h"
#include "KyModelDisplayData.h"
#include "KyMusic.h"
#include "KySound.h"
#include "ThreadLocal.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVector>

#include <functional>

class KyDeviceObject;
class KyListObject;
class KySoundModel;
class KySoundObject;
class KySoundProxyModel;
class KySoundsUpdateHandler;
class KyPreset;
class KyPresetObject;
class KySample;
class KySampleObject;
class ListModel;
class ModalWindow;
class Notification;

// The ze-vorod library: its lists, models, files and transfers to instruments. Lives on
// the GUI thread and asks the database and instrument workers by queued signals.
//
// Flows that wait (a fetch, a modal, a message box, a deferred run) run nested event
// loops: what they hold is guarded and checked again after each wait (KySoundFlowGuard).
class SoundManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int nbSoundUpdates READ nbSoundUpdates NOTIFY nbSoundUpdatesChanged)
    Q_PROPERTY(bool isCheckingUpdates READ isCheckingUpdates NOTIFY isCheckingUpdatesChanged)
    Q_PROPERTY(bool isDownloadingUpdates READ isDownloadingUpdates NOTIFY isDownloadingUpdatesChanged)
    Q_PROPERTY(QObject *editionSound READ editionSound CONSTANT)
    Q_PROPERTY(bool showAdvancedEditionData READ showAdvancedEditionData WRITE setShowAdvancedEditionData
                   NOTIFY showAdvancedEditionDataChanged)

public:
    explicit SoundManager(QObject *parent = nullptr);
    ~SoundManager() override;

    KySoundProxyModel *getSoundModel() const { return m_soundProxy; }
    KySoundProxyModel *getGameSoundModel() const { return m_gameSoundProxy; }
    ListModel *getDefaultListModel() const { return m_defaultListModel; }
    ListModel *getListModel() const { return m_listModel; }
    KySoundModel *getLibraryModel() const { return m_soundModel; }
    KySoundModel *getGameLibraryModel() const { return m_gameSoundModel; }
    KySoundsUpdateHandler *updateHandler() const { return m_updateHandler; }
    KySoundModel *getDeviceSoundModel(const QString &serialNumber) const;
    KySoundProxyModel *getDeviceSoundProxyModel(const QString &serialNumber) const;
    KyListConstPtr myZeVorodsList() const { return m_libraryList; }
    QList<QPointer<KySoundObject>> getAllSoundsInLibrary() const;
    KySoundModel *getModelFromList(KyListObject *list) const;
    KySoundProxyModel *getProxyModelFromList(KyListObject *list) const;
    QVector<InstrumentIdentifier> getDeviceSoundIdentifiers(const QString &serialNumber) const;

    QList<QPointer<KySoundObject>> getSoundsFromIndexesInList(const QList<int> &indexes,
                                                              KyListObject *list) const;
    QPointer<KySoundObject> getSoundFromIndexInList(int index, KyListObject *list, bool fromProxy) const;
    static QVariantList urlListToVariantList(const QList<QUrl> &urls);

    // An empty answer is a cancel or a music that found nothing; cancelled, when given, tells
    // which (continuing without every ze-vorod is no cancel).
    QList<QPointer<KySoundObject>> getCorrespondingSounds(const KyMusicConstPtr &music,
                                                          bool *cancelled = nullptr) const;
    bool removeHiddenSoundsFromDevice(const QSet<InstrumentIdentifier> &identifiers,
                                      const QString &serialNumber);
    void addSoundsToDevice(const QVector<KySoundConstPtr> &sounds, const QString &serialNumber,
                           int location = -1);
    // The ze-vorods among `sounds` an instrument can take, in their order. The user is told
    // first which others cannot go and why (a new ze-vorod has no samples yet); this waits for
    // their "Ok".
    static QVector<KySoundConstPtr> leaveOutUnsendable(const QVector<KySoundConstPtr> &sounds);

    int nbSoundUpdates() const;
    bool isCheckingUpdates() const;
    bool isDownloadingUpdates() const;
    QObject *editionSound() const;
    // Setting "sounds/showAdvancedEditionData", false when absent.
    bool showAdvancedEditionData() const;
    void setShowAdvancedEditionData(bool value);

    Q_INVOKABLE QObject *getDeviceSoundModelForQML(QString serialNumber);
    Q_INVOKABLE QObject *getDeviceSoundProxyModelForQML(QString serialNumber);
    Q_INVOKABLE QStringList getCategoriesFromTypeForQML(int type);
    // The same categories, in the same order, as the interface shows them.
    Q_INVOKABLE QStringList getCategoryNamesFromTypeForQML(int type);
    Q_INVOKABLE QObject *getSoundFromIndexInDeviceForQML(int index, QString serialNumber);
    Q_INVOKABLE QVariantList getSoundsInListForQML(KyListObject *list);
    Q_INVOKABLE QVariantList getSoundsInDeviceForQML(QString serialNumber);
    Q_INVOKABLE QObject *getModelFromListForQML(KyListObject *list);

signals:
    void modelsHaveBeenReset();
    void importSoundsFromOutsideAsked(QVector<KyLibraryItem> sounds, KyListConstPtr list,
                                      ThreadLocal::ConflictResolution confRes);
    void importSoundFromOutsideAsked(KySoundConstPtr sound, KyListConstPtr list,
                                     ThreadLocal::ConflictResolution confRes);
    void importNewVeltoSound(KySoundConstPtr sound);
    void editNameAsked(int databaseId, QString newName);
    void editOfficialSoundInfosAsked(int databaseId, int defaultSlotL, int defaultSlotS,
                                     bool isInLFactorySndbk, bool isInSFactorySndbk);
    void editDataAsked(KySoundPtr sound);
    // The library's ze-vorods of a gesture, asked for at once: the database changes them in one
    // pass and answers once.
    void addSoundsToListFromDBAsked(QList<int> soundIds, QString name);
    void removeSoundsFromListAsked(QList<int> soundIds, QString listName);
    void removeSoundsFromCommunityListAsked(QList<int> soundIds);
    void deleteSoundsAsked(QList<int> soundIds);
    void editNameOnKyZidurAsked(QString serialNumber, int slot, QString newName);
    void editNameForDeviceOnKyZidurAsked(QString serialNumber, int slot, QString newNameForDevice);
    void editPresetsOnKyZidurAsked(QString serialNumber, int slot, QByteArray newPresets);
    void soundsReadyForSavingOnKyZidur(QString serialNumber, QVector<QPair<KySoundConstPtr, int>> sounds);
    void replaceAllSoundsInKyZidurAsked(QString serialNumber, QMap<int, KySoundConstPtr> newSounds);
    void moveSoundInDeviceAsked(QString deviceSerialNumber, int sourceLocation, int destLocation);
    void removeSoundFromDeviceAsked(QString serialNumber, int slot);
    void removeAllSoundsFromKyZidurAsked(QString serialNumber);
    void createNewSoundListAsked(QString newListName);
    void removeSoundListAsked(KyListConstPtr list);
    void renameSoundListAsked(KyListConstPtr list, QString newName);
    void moveSoundListAsked(KyListConstPtr list, int source, int dest);
    void nbSoundUpdatesChanged();
    void isCheckingUpdatesChanged();
    void isDownloadingUpdatesChanged();
    void showAdvancedEditionDataChanged(bool value);
    void openInfoWindow();

public slots:
    void createSoundList();
    void removeSoundList(int index);
    void renameSoundList(KyListObject *list, QString newName);
    void moveSoundList(KyListObject *list, int source, int dest);
    void handleDefaultListSelectionChanged(int index);
    void handleCustomListSelectionChanged(int index);
    void importSounds(KyListObject *list);
    void exportSounds(QList<int> soundIndexes, KyListObject *soundsList);
    void editSoundName(int soundIndex, KyListObject *list, QString newName);
    void deleteSounds(QList<int> soundIndexes);
    void duplicateSounds(QList<int> soundIndexes, KyListObject *originSoundList);
    void askAddSoundsToList(QList<int> soundIndexes, KyListObject *soundsList);
    void addSoundsToLibrary(QList<int> soundIndexes, KyListObject *originSoundList);
    void addSoundsToLibrary(QVector<KySoundConstPtr> sounds);
    void addSoundsIntegratedInMusic(QVector<KySoundPtr> integratedSounds, QString musicFileName);
    bool addMissingSoundsInKyZidur(QSet<InstrumentIdentifier> usedInstrumentsIdentifiers,
                                   QString serialNumber);
    void addSoundsToListFromUrls(QList<QUrl> sounds, KyListObject *list, int location = -1);
    void addSoundToLibraryFromPath(QString soundPath, bool deleteFileAfterwards, bool isFromCommunity);
    void addSoundsToList(QVariantList sounds, KyListObject *list, int location = -1);
    void moveSoundInDevice(int sourceLocation, int destLocation, QString deviceSerialNumber);

private slots:
    void handleDBChanged(QList<KyModelDisplayData> soundList, QVector<KyListPtr> listList);
    void handleDBGameSoundsChanged(QList<KyModelDisplayData> soundList);
    void handleSoundHasBeenDeletedInDatabase(int soundDatabaseId);
    void handleListModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void updatedKyZidurDetected(QString serialNumber);
    void addDeviceSoundList(KyDevicePtr deviceStruct);
    void addKyZidurSoundModel(QString serialNumber, QList<KyModelDisplayData> soundListDisplayData);
    void updateKyZidurSoundModelDisplayData(QString serialNumber, int numSound,
                                            KyModelDisplayData soundDisplayData);
    void updateKyZidurSoundModel(QString serialNumber, int numSound, KySoundPtr sound);
    void removeDeviceSoundList(QString serialNumber);

private:
    // Which of the manager's models shows a list's rows; None for a list it cannot show.
    enum class ListSource { None, Library, Games, Device };
    static ListSource sourceOfList(KyListObject *list);

    void connectWorkers();
    void scheduleSoundsForList(const QVariantList &sounds, KyListObject *list, int location, bool confirm);
    void processSoundsForList(QVariantList sounds, QPointer<KyListObject> list, int location, bool confirm);
    void confirmMoveSoundInDevice(const QString &serialNumber, int sourceLocation, int destLocation);

public:
    // The export after the folder dialog: one file per row, asking before overwriting.
    void exportSoundsToFolder(const QList<QPointer<KySoundObject>> &rows, const QString &folder);

private:
    // Offers the newer library versions of the listed rows, in slot order.
    void offerDeviceUpdates(const QString &serialNumber, const QList<QPointer<KySoundObject>> &updatable);
    // The newest library row with the same id and owner and a higher version than the row.
    KySoundObject *newerLibraryVersion(const KySoundObject *row, bool firstOnly) const;
    // The newest library row (and its version) of each id and owner. Kept until the library
    // changes: every instrument list fill looks its slots up in it.
    using NewestIndex = QHash<QPair<int, int>, QPair<QPointer<KySoundObject>, int>>;
    NewestIndex newestLibraryVersions();
    // True when the user agrees to overwrite (only an explicit Yes counts).
    static bool confirmOverwrite(const QString &current, const QString &replacement);

    KySoundObject *m_editionSound;
    KySoundsUpdateHandler *m_updateHandler;
    KySoundModel *m_soundModel;
    NewestIndex m_newestIndex;
    bool m_newestIndexValid = false;
    KySoundProxyModel *m_soundProxy;
    KySoundModel *m_gameSoundModel;
    KySoundProxyModel *m_gameSoundProxy;
    ListModel *m_defaultListModel;
    ListModel *m_listModel;
    KyListPtr m_libraryList;
    QMap<QString, KySoundModel *> m_deviceModels;
    QMap<QString, KySoundProxyModel *> m_deviceProxies;

    // ---- Removal from lists and instruments (SoundManagerRemoval.cpp) ----
public:
    // A ky-music or va-reze stored on an instrument: its name and the ze-vorods it plays.
    struct DeviceMusicUse
    {
        QString name;
        QSet<InstrumentIdentifier> sounds;
    };
    using DeviceMusicsReader = std::function<QVector<DeviceMusicUse>(const QString &serialNumber)>;
    // Where the musics stored on an instrument are read before its sounds are removed; the
    // music library sets it. Without one, no music is known to use a sound.
    void setDeviceMusicsReader(DeviceMusicsReader reader) { m_deviceMusicsReader = std::move(reader); }
    // "a", "a and b", "a, b and c": the names as the removal warning lists them.
    static QString joinNames(const QStringList &names);
    // The identity of a row's ze-vorod, as musics name the sounds they play.
    static InstrumentIdentifier identifierOf(const KySoundObject *row);

public slots:
    void removeSoundsFromList(QList<int> soundIndexes, KyListObject *list);

private:
    void removeSoundsFromLibraryList(const QList<int> &soundIndexes, KyListObject *list, bool community);
    void removeSoundsFromDevice(const QList<int> &soundIndexes, KyListObject *list);
    // Asks, sound by sound, before removing one that a music on the instrument plays; takes the
    // refused ones out of the selection.
    void keepSoundsUsedByMusics(QList<QPointer<KySoundObject>> &selection, const QString &serialNumber);

    DeviceMusicsReader m_deviceMusicsReader;

    // ---- Editing of the edition sound: presets, layers, samples, new ze-vorods ----
    // (SoundManagerEditing.cpp, SoundManagerLayers.cpp, SoundManagerCreation.cpp)
    Q_PROPERTY(bool hasCopiedPreset READ hasCopiedPreset NOTIFY hasCopiedPresetChanged)
    Q_PROPERTY(bool hasCopiedSample READ hasCopiedSample NOTIFY hasCopiedSampleChanged)
    // A save of the edition sound is on its way to the library: the editor waits for its end.
    Q_PROPERTY(bool editionSaving READ editionSaving NOTIFY editionSavingChanged)

public:
    // Keyboard types the sample views pass, as the shell numbers them.
    enum EditKeyboardType { EditKeyboard_None = -1, EditKeyboard_L = 0, EditKeyboard_S = 1 };

    bool hasCopiedPreset() const { return !m_copiedPreset.isNull(); }
    bool hasCopiedSample() const { return !m_copiedSample.isNull(); }
    KySoundObject *editionSoundObject() const { return m_editionSound; }
    KyListConstPtr creationList() const { return m_creationList; }
    bool editionSaving() const { return !m_savingSound.isNull(); }

    // The edition sound holds changes not saved: edits since it was opened or last saved, or a
    // new ze-vorod never saved.
    Q_INVOKABLE bool editionHasChanges() const;
    // Asked when the program closes with the info window open on such changes: a
    // KyEditionChanges::Answer (save them, close without them, keep editing).
    Q_INVOKABLE int askAboutEditionChanges();

    // Where a layer's samples overlap: the 0-based layer, or -1; with no overlap every
    // layer's samples end up ordered by start note.
    static int orderLayersBySampleStart(const KySoundPtr &sound);
    // Every entry of both drum maps takes the attributes of the first mapping-L entry
    // with the same note value.
    static void spreadDrumMapAttributes(const KySoundPtr &sound);
    // Places one sample into a layer of a record; its index in the layer, or -1.
    static int addSampleInSound(const KySoundPtr &sound, int layerIndex,
                                const QSharedPointer<KySample> &sample, int keyboardType,
                                const QString &noteName, const QString &noteCategoryName, bool noteNoteOff,
                                int location);
    // The new ze-vorod of the creation modal's answer, before it becomes the edition sound.
    static KySoundPtr buildNewSound(const QString &name, const QString &nameForDevice,
                                    const QString &category, int type, int octave, int userId);

    // The file halves of the preset import and export, after their dialogs.
    bool importSoundPresetFromFile(int presetIndex, const QString &path);
    bool exportSoundPresetToFile(KyPresetObject *preset, const QString &path);

signals:
    void changeCurrentSelectedLayer(int index);
    void changeCurrentSelectedSample(int index);
    void hasCopiedPresetChanged(bool hasCopiedPreset);
    void hasCopiedSampleChanged(bool hasCopiedSample);
    void editionSavingChanged();
    // The library's answer to a save of the edition sound: the editor closes only once saved,
    // and shows the problem (what failed and why) when not.
    void editionSaveEnded(bool saved, QString problem);

public slots:
    void startEditSound(KySoundObject *sound);
    void getEditionSoundSamples();
    bool saveEditionSound();
    void copyPreset(KyPresetObject *preset);
    void editSoundPastePreset(int presetIndex);
    void importSoundPreset(int presetIndex);
    void exportSoundPreset(KyPresetObject *preset);
    void addNewSoundToList(KyListObject *soundsList);
    void editSoundAddLayer();
    void editSoundRemoveLayer(int layerIndex);
    void editSoundAddSamples(int layerIndex, int keyboardType = EditKeyboard_None);
    void editSoundAddSamplesFromFiles(int layerIndex, QList<QUrl> urls, int keyboardType = EditKeyboard_None,
                                      int location = -1, int refNote = -1);
    void editSoundPasteSample(int layerIndex, int keyboardType = EditKeyboard_None, int location = -1);
    void editSoundMoveSample(int layerIndex, int sourceSampleLocation, int destSampleLocation,
                             int keyboardType);
    void editSoundRemoveSample(int layerIndex, int sampleIndex);
    void copySample(KySampleObject *sample, QString noteName, QString noteCategoryName, bool noteNoteOff);

private:
    // A deep copy of the edition sound's record; null (logged) when it holds none.
    KySoundPtr editionCopy(const char *operation) const;
    bool saveEditionSoundOnDevice();
    // Why a save of the edition sound did not happen, told through the modal service.
    void tellSaveFailed(const QString &reason);
    void handleCreateNewSoundModalResult(ModalWindow *modal, int button);
    static void handlePresetExportResult(QPointer<Notification> notification, bool success,
                                         const QString &errorStr);
    void handleSoundSaveEnded(const KySoundConstPtr &sound, bool stored, const QString &cause);

    KyListConstPtr m_creationList;
    KyEditionChanges m_editionChanges;
    // The record of the save the library has not answered yet.
    KySoundConstPtr m_savingSound;
    QSharedPointer<KyPreset> m_copiedPreset;
    QSharedPointer<KySample> m_copiedSample;
    QString m_copiedNoteName;
    QString m_copiedNoteCategoryName;
    bool m_copiedNoteOff = true;
    // ---- end of editing ----

    // ---- Official ze-vorod updates and the instrument's whole soundbank
    // (SoundManagerUpdates.cpp, SoundManagerSoundbank.cpp).
public slots:
    void applyVeltoKySoundUpdate(KySoundObject *sound);
    void askApplyVeltoKySoundUpdate(KySoundObject *sound);
    void resetOfficialSoundbankInDevice(KyDeviceObject *device);
    void resetOfficialSoundbank2InDevice(KyDeviceObject *device);
    void flashEmptyHeaderInDevice(QString deviceSerialNumber);
    void checkSoundbankUpdate(KyDeviceObject *device, bool manual = false);

private slots:
    void updateVeltoKySoundProjectsInfos();
    void handleNewVeltoKySoundUpdateAvailable(KySoundPtr sound, QString logs);
    void updateDeviceSoundsUpdateState();

public:
    // How many library fetches the update marks of instrument rows have made so far.
    int updateDataFetchCount() const { return m_updateDataFetches; }

private:
    void connectUpdates();
    void handleApplyUpdateModalResult(QPointer<KySoundObject> row, int button);
    void showUpdateDataNotFound();
    // The full record of a library row for an instrument update: fetched once per
    // (id, user id, version) and kept while that library row stays as it was.
    KySoundPtr updateDataFor(KySoundObject *libraryRow);
    void walkDeviceSoundsUpdateState();
    void resetOfficialSoundbankRange(KyDeviceObject *device, int firstId, int lastId);
    // Whether a check started (only a started check tells the instrument worker it is done).
    bool startSoundbankCheck(KyDeviceObject *device, bool manual);

    struct UpdateDataEntry
    {
        QPointer<KySoundObject> libraryRow;
        int databaseId = -1;
        KySoundPtr data;
    };
    QHash<QString, UpdateDataEntry> m_updateDataCache;
    int m_updateDataFetches = 0;
    bool m_deviceUpdateStateRunning = false;
    bool m_deviceUpdateStateAgain = false;
    // ---- end of the updates block
};
