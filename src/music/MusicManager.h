#pragma once

#include "KyDevice.h"
#include "KyEditionChanges.h"
#include "KyList.h"
#include "KyModelDisplayData.h"
#include "KyMusic.h"
#include "KyMusicProxyModel.h"
#include "ListModel.h"
#include "ThreadLocal.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVector>

#include <functional>

class KyListObject;
class KyMusicModel;
class KyMusicObject;
class SoundManager;

// The ky-music library: its lists, models, instrument slots, titles and MIDI export of
// loops. Lives on the GUI thread and asks the database and instrument workers by queued
// signals.
//
// Flows that wait (a fetch, a message box, a file dialog) run nested event loops: the rows
// they hold are guarded and checked again after each wait.
class MusicManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *editionMusic READ editionMusic CONSTANT)
    // A save of the edition music is on its way to the library: the editor waits for its end.
    Q_PROPERTY(bool editionSaving READ editionSaving NOTIFY editionSavingChanged)

public:
    explicit MusicManager(QObject *parent = nullptr);
    ~MusicManager() override;

    ListModel *getDefaultListModel() const { return m_defaultListModel; }
    ListModel *getListModel() const { return m_listModel; }
    KyMusicProxyModel *getLocalMusicModel() const { return m_musicProxy; }
    KyMusicProxyModel *getGameMusicModel() const { return m_gameMusicProxy; }
    KyMusicModel *getLibraryModel() const { return m_musicModel; }
    KyMusicModel *getGameLibraryModel() const { return m_gameMusicModel; }
    KyListConstPtr myKyMusicsList() const { return m_libraryList; }
    QObject *editionMusic() const;
    KyMusicObject *editionMusicObject() const { return m_editionMusic; }
    bool editionSaving() const { return !m_savingMusic.isNull(); }
    // The edition music holds changes not saved since it was opened or last saved.
    Q_INVOKABLE bool editionHasChanges() const;
    // Asked when the program closes with the info window open on such changes: a
    // KyEditionChanges::Answer (save them, close without them, keep editing).
    Q_INVOKABLE int askAboutEditionChanges();

    KyMusicModel *getModelFromList(KyListObject *list) const;
    KyMusicProxyModel *getProxyModelFromList(KyListObject *list) const;
    QList<QPointer<KyMusicObject>> getMusicsFromIndexesInList(const QList<int> &indexes,
                                                              KyListObject *list) const;
    QList<QPointer<KyMusicObject>> getMusicsInDevice(const QString &serialNumber) const;
    QPointer<KyMusicObject> getMusicFromIndexInList(int index, KyListObject *list, bool fromProxy) const;

    // The MIDI exports after their file dialogs.
    void exportAllMidiLoopsToFolder(KyMusicObject *music, const QString &folder);
    void exportMidiLoopToPath(KyMusicObject *music, int trackId, int loopId, const QString &path);

    Q_INVOKABLE QObject *getKyZidurMusicModel(QString serialNumber);
    Q_INVOKABLE QObject *getKyZidurMusicProxyModel(QString serialNumber);
    Q_INVOKABLE QObject *getMusicFromIndexInDeviceForQML(int index, QString serialNumber);
    Q_INVOKABLE QVariantList getMusicsInListForQML(KyListObject *list);
    Q_INVOKABLE QVariantList getMusicsInDeviceForQML(QString serialNumber);

signals:
    void modelsHaveBeenReset();
    void importMusicsFromOutsideAsked(QVector<KyLibraryItem> musics, KyListConstPtr list,
                                      ThreadLocal::ConflictResolution confRes);
    void importMusicFromOutsideAsked(KyMusicConstPtr music, KyListConstPtr list,
                                     ThreadLocal::ConflictResolution conflictType);
    void editTitleAsked(int musicDatabaseId, QString newName);
    void editDataAsked(KyMusicPtr music);
    // The library's ky-musics of a gesture, asked for at once: the database changes them in one
    // pass and answers once.
    void addMusicsToListFromDBAsked(QList<int> musicIds, QString name);
    void removeMusicsFromListAsked(QList<int> musicIds, QString listName);
    void removeMusicsFromCommunityListAsked(QList<int> musicIds);
    void deleteMusicsAsked(QList<int> musicIds);
    void editTitleOnKyZidurAsked(QString serialNumber, int slot, QString newName);
    void musicsReadyForSavingOnKyZidur(QString serialNumber, QVector<QPair<KyMusicConstPtr, int>> musics);
    void moveMusicInDeviceAsked(QString deviceSerialNumber, int sourceLocation, int destLocation);
    void removeMusicFromDeviceAsked(QString serialNumber, int slot);
    void createNewMusicListAsked(QString newListName);
    void removeMusicListAsked(KyListConstPtr list);
    void renameMusicListAsked(KyListConstPtr list, QString newName);
    void moveMusicListAsked(KyListConstPtr list, int source, int dest);
    void editionSavingChanged();
    // The library's answer to a save of the edition music: the editor closes only once saved,
    // and shows the problem (what failed and why) when not.
    void editionSaveEnded(bool saved, QString problem);

public slots:
    void editMusicTitle(int musicIndex, KyListObject *list, QString newTitle);
    void startEditMusic(KyMusicObject *music);
    bool saveEditionMusic();
    void exportAllMidiLoops(KyMusicObject *music);
    void exportMidiLoop(KyMusicObject *music, int trackId, int loopId);
    void handleDefaultListSelectionChanged(int index);
    void handleCustomListSelectionChanged(int index);

private slots:
    void handleDBChanged(QList<KyModelDisplayData> musicList, QVector<KyListPtr> listList);
    void handleDBGameMusicsChanged(QList<KyModelDisplayData> musicList);
    void handleMusicHasChangedInDatabase(KyMusicPtr music);
    void handleMusicHasBeenDeletedInDatabase(int musicDatabaseId);
    void handleListModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void addDeviceMusicList(KyDevicePtr deviceStruct);
    void addKyZidurMusicModel(QString serialNumber, QList<KyModelDisplayData> musicListDisplayData);
    void updateKyZidurMusicModelDisplayData(QString serialNumber, int numMusic,
                                            KyModelDisplayData musicDisplayData);
    void updateKyZidurMusicModel(QString serialNumber, int numMusic, KyMusicPtr music);
    void removeDeviceMusicList(QString serialNumber);

private:
    void connectWorkers();
    void handleMusicSaveEnded(const KyMusicConstPtr &music, bool stored, const QString &cause);
    // Writes one loop of a music through the batch; false when the batch was aborted.
    bool exportLoop(const KyMusicConstPtr &music, int trackIndex, int loopIndex, const QString &path,
                    const QString &notificationText, class KyExportBatch &batch);

    KyMusicObject *m_editionMusic;
    // The record of the save the library has not answered yet.
    KyMusicConstPtr m_savingMusic;
    KyEditionChanges m_editionChanges;
    KyMusicModel *m_musicModel;
    KyMusicProxyModel *m_musicProxy;
    KyMusicModel *m_gameMusicModel;
    KyMusicProxyModel *m_gameMusicProxy;
    QHash<QString, KyMusicModel *> m_deviceModels;
    QHash<QString, KyMusicProxyModel *> m_deviceProxies;
    ListModel *m_defaultListModel;
    ListModel *m_listModel;
    KyListPtr m_libraryList;

    // --- Music lists, library operations and ky-music file export
    //     (MusicManagerLists.cpp, MusicManagerExport.cpp) ---
public:
    // Writes the musics of those rows into folder, asking the integrate and overwrite
    // questions; what exportMusics does once its folder dialog is accepted.
    void exportMusicsToFolder(const QList<QPointer<KyMusicObject>> &rows, const QString &folder);

public slots:
    void on_createListButton_clicked();
    void removeMusicList(int index);
    void renameMusicList(KyListObject *list, QString newName);
    void moveMusicList(KyListObject *list, int source, int dest);
    void deleteMusics(QList<int> musicIndexes);
    void duplicateMusics(QList<int> musicIndexes, KyListObject *originMusicList);
    void askAddMusicsToList(QList<int> musicIndexes, KyListObject *musicsList);
    void addMusicsToLibrary(QList<int> musicIndexes, KyListObject *originMusicList);
    void exportMusics(QList<int> musicIndexes, KyListObject *musicsList);

private:
    // The bundle of one exported music, empty when the user cancelled the ze-vorods question.
    QByteArray bundleBytes(const KyMusicConstPtr &music);

    // --- Import of ky-music and va-reze files, transfers to instruments
    //     (MusicManagerImport.cpp, MusicManagerTransfer.cpp) ---
public:
    // Loads a va-reze file onto an instrument (the games world), slot -1 asking the user.
    using GameFileLoader = std::function<void(const QUrl &url, const QString &serialNumber, int slot)>;
    // The ze-vorod library: offers the ze-vorods a file carries, puts the ones a transfer
    // needs on the instrument and clears a removed va-reze's hidden ones. Guarded.
    void setSoundManager(SoundManager *soundManager);
    void setGameFileLoader(GameFileLoader loader);
    // location -1 asks a slot per music; otherwise the first goes there, the others to the
    // next free slots (wrapping once).
    void addMusicsToDevice(const QVector<KyMusicConstPtr> &musics, const QString &serialNumber,
                           int location = -1);
    // addMusicsToList for the add-to-list dialog: the confirmation comes from the deferred
    // run, once it knows what it linked or handed over for storing.
    void addMusicsToListAndConfirm(const QVariantList &musics, KyListObject *list);
    // A library user's own copy: no va-reze, the logged-in user as last modifier.
    static KyMusicPtr userCopy(const KyMusicConstPtr &music);

public slots:
    void importMusics(KyListObject *list);
    void importMusicsFromFiles(QList<QUrl> urls, KyListObject *list, int location = -1);
    void addMusicsToList(QVariantList musics, KyListObject *list, int location = -1);
    void addMusicToLibraryFromPath(QString musicPath, bool deleteFileAfterwards, bool isFromCommunity);
    void moveMusicInDevice(int sourceLocation, int destLocation, QString deviceSerialNumber);
    void removeMusicsFromList(QList<int> musicIndexes, KyListObject *list);

private:
    void scheduleMusicsForList(const QVariantList &musics, KyListObject *list, int location, bool confirm);
    void processMusicsForList(QVariantList musics, QPointer<KyListObject> list, int location, bool confirm);
    void confirmMoveMusicInDevice(const QString &serialNumber, int sourceLocation, int destLocation);
    void removeMusicsFromDevice(const QList<int> &musicIndexes, KyListObject *list);
    // Only Yes overwrites: a dismissed box is no consent.
    static bool confirmMusicOverwrite(const QString &current, const QString &replacement);

    QPointer<SoundManager> m_soundManager;
    GameFileLoader m_gameFileLoader;
};
