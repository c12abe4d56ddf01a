#pragma once

#include "KyGame.h"
#include "KyGameDisplayData.h"
#include "KyItemLists.h"
#include "KyLibraryItem.h"
#include "KyList.h"
#include "KyModelDisplayData.h"
#include "KyMusic.h"
#include "KyPasswordHash.h"
#include "KySound.h"
#include "KySqlSelection.h"
#include "KyStoredFiles.h"
#include "KyWorldUserData.h"

#include <QAtomicInt>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class KyFilesAside;
class QJsonArray;
class QSqlQuery;
class QSqlRecord;

using KyGameConstPtr = QSharedPointer<const KyGame>;

// The database worker: the one object that touches the library database. It lives on
// the database thread; managers reach it through queued connections and get their
// answers as signals. Only the current user id may be read from other threads.
class ThreadLocal : public QObject
{
    Q_OBJECT

public:
    enum ConflictResolution {
        Conflict_KeepBoth = 0,
        Conflict_Replace = 1,
        Conflict_DoNotReplace = 2,
        Conflict_Ask = 3,
        No_Conflict = 4
    };
    Q_ENUM(ConflictResolution)

    static ThreadLocal *getInstance();

    explicit ThreadLocal(QObject *parent = nullptr);
    ~ThreadLocal() override;

    int getCurrentUserID() const { return m_currentUserId.loadAcquire(); }
    // The worker's connection; for use on the database thread only.
    QSqlDatabase database() const { return m_db; }

    // The schema version this program writes and reads.
    static int databaseVersion() { return 10; }
    // The key of the library file: the setting "database/key", whose default is the
    // build-time key so that existing libraries keep opening. Never logged.
    static QString databaseKey();
    static QString databaseFilePath();

    bool createDatabase();
    bool upgradeDatabase(int version);

    // Account look-ups used by the login.
    bool isLoginExisting(const QString &login);
    QString getPasswordHash(const QString &login);
    bool setCurrentUserID(const QString &login);

    // Display data of list rows; they never open a stored file.
    QList<KyModelDisplayData> getMusicsDisplayDataFromDBWhere(const KySqlSelection &selection);
    QVector<KyListPtr> getMusicListsFromDBWhere(const KySqlSelection &selection);
    QStringList getMusicLists(int musicId);
    QList<KyModelDisplayData> getGameMusicsDisplayDataFromDB();
    QList<KyModelDisplayData> getSoundsDisplayDataFromDBWhere(const KySqlSelection &selection);
    QVector<KyListPtr> getSoundListsFromDBWhere(const KySqlSelection &selection);
    QStringList getSoundLists(int soundId);
    QList<KyModelDisplayData> getGameSoundsDisplayDataFromDB();

    // Stored ky-musics, parsed from their files.
    QVector<KyMusicPtr> getMusicsFromDBWhere(const KySqlSelection &selection);
    KyMusicPtr getMusicFromDBById(int musicId);
    QVector<KyMusicPtr> getMusicsInList(KyListConstPtr list);
    KyModelDisplayData getMusicDisplayDataFromDBById(int musicId);
    int getNbMusicsWhere(const KySqlSelection &selection);
    int getMusicListId(const QString &listName);
    QString getMusicDataFilePath(int musicId);
    int insertMusicToDB(KyMusicConstPtr music);
    int insertMusicItem(const KyLibraryItem &music);
    KyMusicPtr getGameMusicFromDBById(int id);

    // Stored ze-vorods, parsed from their files.
    QVector<KySoundPtr> getSoundsFromDBWhere(const KySqlSelection &selection);
    KySoundPtr getSoundFromDBById(int soundId);
    QVector<KySoundPtr> getSoundsInList(KyListConstPtr list);
    KyModelDisplayData getSoundDisplayDataFromDBById(int soundId);
    int getNbSoundsWhere(const KySqlSelection &selection);
    int getSoundListId(const QString &listName);
    QString getSoundDataFilePath(int soundId);
    int insertSoundToDB(KySoundConstPtr sound);
    int insertSoundItem(const KyLibraryItem &sound);
    int getSoundListsCount();
    int getSoundListPosition(int listId);
    void incrementSoundListsPositions(int first, int last, int delta);
    KySoundPtr getGameSoundFromDBById(int id);
    // Deletes every sound of the selection with its file; the selection's text is the
    // program's own, its values bound. Returns false when the rows could not be deleted.
    bool deleteSoundsWhere(const KySqlSelection &selection);

    // Music list positions.
    int getMusicListsCount();
    int getMusicListPosition(int listId);
    void incrementMusicListsPositions(int first, int last, int delta);

    // Stored va-rezes, all accounts alike.
    QList<KyGameDisplayData> getGamesDisplayDataFromDB();

    // ra-razir progress of the current user.
    KyWorldUserDataPtr getWorldUserDataFromDB();
    QMap<int, FinishedGameData> getUserFinishedGamesFromDB();
    QList<int> getUserUnlockedGamesFromDB();

signals:
    void initFinished();
    void loginToDBResult(int ans);
    void userIdChanged(int guid, QString login);
    void localMusicsReady(QList<KyModelDisplayData> musicList, QVector<KyListPtr> listList);
    void musicListsHaveChanged(int musicId, QStringList newLists);
    // A new row of the library, as a restart lists it.
    void musicHasBeenAdded(KyModelDisplayData music);
    void musicHasBeenDeleted(int musicId);
    void musicDataHasBeenEdited(KyMusicPtr music);
    void musicCorrupted(KyModelDisplayData musicDisplayData);
    void localSoundsReady(QList<KyModelDisplayData> soundList, QVector<KyListPtr> listList);
    void soundListsHaveChanged(int soundId, QStringList newLists);
    void soundHasBeenAdded(KyModelDisplayData sound);
    // An import batch of either kind has ended, whatever came of it.
    void importBatchEnded();
    void soundHasBeenDeleted(int soundId);
    void soundDataHasBeenEdited(KySoundPtr sound);
    // The answer to one editSoundData or addNewSound, with the record that was asked for:
    // whether it is stored, and when not, why (empty when no cause is known).
    void soundSaveEnded(KySoundConstPtr sound, bool stored, QString cause);
    // The same answer to one editMusicData.
    void musicSaveEnded(KyMusicConstPtr music, bool stored, QString cause);
    void kyZidurNamesListReady(QStringList names);
    void localGameMusicsReady(QList<KyModelDisplayData> gameMusicsDisplayData);
    void localGameSoundsReady(QList<KyModelDisplayData> gameSoundsDisplayData);
    void localWorldUserDataChanged(KyWorldUserDataPtr worldUserData);
    void localWorldDataReady(QList<KyGameDisplayData> gamesDisplayData);
    void musicListHasBeenAdded(KyListPtr list);
    void musicListHasBeenRemoved(KyListConstPtr list);
    void musicListHasBeenRenamed(KyListConstPtr list, QString newName);
    void soundListHasBeenAdded(KyListPtr list);
    void soundListHasBeenRemoved(KyListConstPtr list);
    void soundListHasBeenRenamed(KyListConstPtr list, QString newName);
    // Answer to checkPswAsync, carrying the caller's request id.
    void pswChecked(int requestId, bool valid);
    // The answers to a change of many items at once (and to the removal or renaming of a list, for
    // its members), one signal each: the lists each item of the change belongs to now, the items
    // deleted, the items taken out of the community list.
    void musicsListsHaveChanged(KyItemLists lists);
    void musicsHaveBeenDeleted(QList<int> musicIds);
    void musicsLeftCommunity(QList<int> musicIds);
    void soundsListsHaveChanged(KyItemLists lists);
    void soundsHaveBeenDeleted(QList<int> soundIds);
    void soundsLeftCommunity(QList<int> soundIds);

public slots:
    void doWork();

    // Local login from the password's digest (KyPasswordHash::hash). An account stored in an
    // older form is stored again, salted, once the digest matched.
    void loginToDB(QString login, QString password);
    // Local login from the password in clear: also accepts the Latin-1 digests of the oldest
    // libraries for a password that Latin-1 encodes exactly. Emits loginToDBResult like loginToDB.
    void loginToDBWithPassword(QString login, QString password);
    // Works out, ahead of loginToDBWithPassword, whether the password matches the stored hash:
    // the derivation is slow on purpose, and can run while the web login is under way. It
    // answers nothing; the next loginToDBWithPassword takes the result while the login, the
    // password and the stored hash are still the same, and works it out afresh otherwise.
    void prepareLoginToDB(QString login, QString password);
    // The database thread itself waits on the GUI thread (conflict questions, progress
    // notifications, message boxes), so the GUI thread must never wait on it: from there,
    // use checkPswAsync, whose answer comes as pswChecked. checkPsw is for direct calls on
    // the database thread and for threads the GUI thread does not wait on.
    bool checkPsw(QString psw);
    void checkPswAsync(int requestId, QString psw);
    // Both take the password's digest and store a salted derivation of it, never the digest.
    void addUserToDb(int guid, QString username, QString passwordHash);
    void updatePassword(QString username, QString newPasswordHash);
    void deleteCurrentUserID();

    KyMusicPtr requestMusicDetails(int musicId, bool isGameMusic);
    void addNewMusics(QVector<KyLibraryItem> musics, KyListConstPtr list,
                      ThreadLocal::ConflictResolution confRes = Conflict_Ask);
    // False when the music could not be stored (the user is told why).
    bool addNewMusic(KyMusicConstPtr music, KyListConstPtr list,
                     ThreadLocal::ConflictResolution confRes = Conflict_KeepBoth);
    // Stores the content as a new file and switches the row to it in one statement; false
    // when nothing was stored.
    bool updateMusicContent(KyMusicConstPtr music);
    void editMusicName(int musicId, QString newName);
    void editMusicData(KyMusicPtr music);
    void deleteMusic(int musicId);
    void createNewMusicList(QString newListName);
    void removeMusicList(KyListConstPtr list);
    void renameMusicList(KyListConstPtr list, QString newName);
    void moveMusicList(KyListConstPtr list, int source, int dest);
    bool addMusicToList(int musicId, QString listName);
    bool removeMusicFromList(int musicId, QString listName);
    bool removeMusicFromCommunityList(int musicId);
    // Changes of many items at once, each in one transaction over a few statements: made whole or
    // not at all (the user is told why), answered by one signal and logged in one line. Ids that
    // are not the current user's items are left out. False when nothing was changed.
    bool deleteMusics(QList<int> musicIds);
    bool addMusicsToList(QList<int> musicIds, QString listName);
    bool removeMusicsFromList(QList<int> musicIds, QString listName);
    bool removeMusicsFromCommunityList(QList<int> musicIds);

    KySoundPtr requestSoundDetails(int soundId, bool isGameSound);
    void addNewSounds(QVector<KyLibraryItem> sounds, KyListConstPtr list,
                      ThreadLocal::ConflictResolution confRes = Conflict_Ask);
    // False when the sound could not be stored (the user is told why).
    bool addNewSound(KySoundConstPtr sound, KyListConstPtr list, ThreadLocal::ConflictResolution nameConfRes);
    void addNewVeltoSound(KySoundConstPtr sound);
    // Stores the content as a new file and switches the row to it in one statement; false
    // when nothing was stored.
    bool updateSoundContent(KySoundConstPtr sound);
    void editSoundName(int soundId, QString newName);
    void editOfficialSoundInfos(int soundId, int defaultSlotL, int defaultSlotS, bool isInLFactorySndbk,
                                bool isInSFactorySndbk);
    void editSoundData(KySoundPtr sound);
    void deleteSound(int soundId);
    void createNewSoundList(QString newListName);
    void removeSoundList(KyListConstPtr list);
    void renameSoundList(KyListConstPtr list, QString newName);
    void moveSoundList(KyListConstPtr list, int source, int dest);
    bool addSoundToList(int soundId, QString listName);
    bool removeSoundFromList(int soundId, QString listName);
    bool removeSoundFromCommunityList(int soundId);
    // The changes of many ze-vorods at once, as for ky-musics.
    bool deleteSounds(QList<int> soundIds);
    bool addSoundsToList(QList<int> soundIds, QString listName);
    bool removeSoundsFromList(QList<int> soundIds, QString listName);
    bool removeSoundsFromCommunityList(QList<int> soundIds);

    void requestAssociatedKyZidurList();
    void associateKyZidur(QString serialNumber, QString newName);
    void dissociateKyZidur(QString serialNumber);

    QString getGameFilePath(int gameId);
    void updateGameFile(KyGameConstPtr game, KyMusicPtr music, QList<KySoundPtr> sounds);

    void handleFinishedGames(QMap<int, FinishedGameData> newFinishedGames);
    void handleUnlockedGames(QList<int> newUnlockedGames);
    void saveWorldUserData(KyWorldUserDataPtr userData);

private:
    enum FatalFailure { Fatal_Open, Fatal_Create, Fatal_Version, Fatal_TooRecent, Fatal_Copy, Fatal_Upgrade };

    bool openDatabase();
    void failStartup(FatalFailure failure);
    void repairForeignKeys();
    // Returns false when a table could not be read; names gets the file names rows keep.
    bool cleanOrphanRows(QSet<QString> *names);
    void enableForeignKeys();
    // The stored hash of a login; null once the failure is announced (1: no such login,
    // 3: its hash could not be read).
    QString loginHash(const QString &login);
    // The match of a password against a stored hash: the prepared one when it was worked out
    // for the same login, password and stored hash, else worked out now. Forgets the prepared one.
    KyPasswordHash::Match takePreparedMatch(const QString &login, const QString &password,
                                            const QString &stored);
    bool finishLogin(const QString &login);
    void sendLibrary();
    void sweepUnnamedFiles(const QSet<QString> &named);
    // The backup taken before an upgrade, encrypted with the library's key and owner-only.
    bool writeBackup(const QString &backup, int version);
    // Narrows the library file, its journals and its backups to their owner.
    void restrictLibraryFiles();
    QString freeSoundName(const QString &name);
    QString freeMusicName(const QString &name);
    // One item of a batch, or the item of a single add, stored under its policy; its new id, or
    // -1 when it could not be stored (the user is told why).
    int storeNewMusic(const KyLibraryItem &music, const KyListConstPtr &list, ConflictResolution confRes);
    int storeNewSound(const KyLibraryItem &sound, const KyListConstPtr &list, ConflictResolution confRes);
    // The one line a batch ends on.
    static void logBatchEnd(const char *kind, bool cancelled, int stored, int failed, int leftOut);

    // The tables of one kind of item and its custom lists, with the fixed statements
    // read for every item; the list operations of both kinds run on them.
    struct ListTables
    {
        bool sounds;
        QString items;   // the items table
        QString lists;   // the lists table
        QString members; // the membership table
        QString member;  // its column naming the item
        // Fixed statements of the item operations, written out whole once.
        QString allListNames;
        QString itemListNames;
        QString listIdByName;
        QString filePathById;
        QString deleteById;
        QString addMember;
        QString removeMember;
        QString clearCommunity;
        // Log texts naming the kind.
        const char *invalidId;
        QString noSuchItem;
        const char *deleteFailed;
        // The kind's display data of one item and its signals of list changes.
        KyModelDisplayData (ThreadLocal::*displayDataById)(int);
        void (ThreadLocal::*itemListsChanged)(int, QStringList);
        void (ThreadLocal::*listAdded)(KyListPtr);
        void (ThreadLocal::*listRemoved)(KyListConstPtr);
        void (ThreadLocal::*listRenamed)(KyListConstPtr, QString);
        // The kind's word in the log, and its signals of changes of many items.
        const char *plural;
        void (ThreadLocal::*itemsListsChanged)(KyItemLists);
        void (ThreadLocal::*itemsDeleted)(QList<int>);
        void (ThreadLocal::*itemsLeftCommunity)(QList<int>);
    };
    static const ListTables &soundTables();
    static const ListTables &musicTables();
    // The row of a va-reze's music or sound in its table and the bytes of its file;
    // false, logged, when either cannot be read.
    bool readGameItem(const char *table, int id, QSqlRecord *record, QString *path, QByteArray *bytes);
    // Display data of every row of a va-reze music or sound table; addFields, when given,
    // adds the kind's own fields of a row.
    QList<KyModelDisplayData> gameItemsDisplayData(const char *table,
                                                   void (*addFields)(const QSqlRecord &,
                                                                     KyModelDisplayData::OtherData *));
    // Runs a select of items of either kind, read forward only; false, logged with the
    // statement, when it fails.
    bool selectItems(QSqlQuery &query, const QString &statement, const KySqlSelection &selection);
    // Display data of the selected items of a kind: the statement's columns 0 and 1 are the
    // id and name, and the other columns named here the size, the community flag and the
    // GROUP_CONCAT of list ids; addFields adds the kind's own fields of a row.
    QList<KyModelDisplayData>
    itemsDisplayData(const ListTables &tables, const QString &statement, const KySqlSelection &selection,
                     int sizeColumn, int communityColumn, int listsColumn,
                     void (*addFields)(const QSqlQuery &, KyModelDisplayData::OtherData *));
    // Runs a select of stored items whose column pathColumn holds the file path; once every
    // row is read and the statement finished, hands each row with its file's bytes to use
    // (rows whose file cannot be read are left out, logged).
    void readStoredItems(const QString &statement, const KySqlSelection &selection, int pathColumn,
                         const std::function<void(const QSqlRecord &, const QByteArray &)> &use);
    // Stores the item's bytes as a new file of its kind (or moves the file written ahead into
    // place), then inserts its row with statement, whose last two values are the file path and
    // the user id (appended here to values). Returns the new row's id, or -1 with no file left
    // behind.
    int insertStoredItem(const KyLibraryItem &item, const QString &statement, QVariantList values);
    QMap<qlonglong, QString> readListNames(const ListTables &tables);
    // The names of the lists of one GROUP_CONCAT of list ids; the id-to-name map is read
    // once per statement, on the first row that has any list.
    QStringList namesOfListIds(const ListTables &tables, const QString &ids, QMap<qlonglong, QString> *names,
                               bool *namesRead);
    QVector<KyListPtr> listsWhere(const ListTables &tables, const KySqlSelection &selection);
    QStringList itemLists(const ListTables &tables, int itemId);
    int listsCount(const ListTables &tables);
    int countItemsWhere(const ListTables &tables, const KySqlSelection &selection);
    QString itemFilePath(const ListTables &tables, int itemId);
    // Removes the item's file, then its row; false, logged, when the row stays.
    bool deleteItem(const ListTables &tables, int itemId);
    // Runs statement, whose last placeholder (%N) takes the ids' bound placeholders, on each run
    // of the ids with the leading values bound first; the rows it changed, -1 (logged) when a run
    // failed.
    int execOnIds(const QString &statement, const QVariantList &leading, const QList<int> &ids);
    // Selects as execOnIds does, handing each row to use; false, logged, when a run failed.
    bool selectOnIds(const QString &statement, const QVariantList &leading, const QList<int> &ids,
                     const std::function<void(const QSqlQuery &)> &use);
    // Each of the current user's items among ids with the lists it belongs to.
    KyItemLists itemsLists(const ListTables &tables, const QList<int> &ids);
    // Deletes the current user's items among ids in one transaction, their files set aside in files
    // (which puts them back unless told done). False, logged, when the rows stay. deleted gets the
    // ids of the rows that went.
    bool deleteItems(const ListTables &tables, const QList<int> &ids, QList<int> *deleted,
                     KyFilesAside *files);
    // The operations of the slots of many items of both kinds: each takes the ids as the window
    // gives them, tells the user of a failure and, once committed, logs its one line and sends
    // its one signal.
    bool deleteItemsAnnounced(const ListTables &tables, const QList<int> &ids);
    bool changeMembersAnnounced(const ListTables &tables, const QList<int> &ids, const QString &listName,
                                bool add);
    bool leaveCommunityAnnounced(const ListTables &tables, const QList<int> &ids);
    // Membership changes of the current user's own item and list.
    bool addItemToList(const ListTables &tables, int itemId, const QString &listName);
    bool removeItemFromList(const ListTables &tables, int itemId, const QString &listName);
    bool clearCommunityFlag(const ListTables &tables, int itemId);
    int listId(const ListTables &tables, const QString &name);
    // The first numbered form "base (n)" of a name that no item of the kind matching
    // nameCondition holds; base and number together keep within 29 characters.
    QString freeName(const ListTables &tables, const QString &nameCondition, const QString &name);
    int listPosition(const ListTables &tables, int id);
    bool shiftListPositions(const ListTables &tables, int first, int last, int delta);
    KyListPtr createList(const ListTables &tables, const QString &name);
    bool removeList(const ListTables &tables, const QString &name, KyItemLists *members);
    bool renameList(const ListTables &tables, const QString &name, const QString &newName,
                    KyItemLists *members);
    bool moveList(const ListTables &tables, const QString &name, int source, int dest);
    // The list operations of the slots of both kinds: each logs its request and, once
    // committed, announces what changed with the kind's signals.
    void createListAnnounced(const ListTables &tables, const QString &name);
    void removeListAnnounced(const ListTables &tables, const KyListConstPtr &list);
    void renameListAnnounced(const ListTables &tables, const KyListConstPtr &list, const QString &newName);
    void moveListLogged(const ListTables &tables, const KyListConstPtr &list, int source, int dest);
    // Adds the item to the list, or takes it out, then announces the item's lists.
    bool changeItemListAnnounced(const ListTables &tables, int itemId, const QString &listName, bool add);

    // Reads the first progress row of a type of the current user: its array, its rowid
    // (-1 when there is none) and, when it holds something that is not a JSON array, its
    // text. False when the table could not be read.
    bool readProgress(const QString &type, QJsonArray *array, qint64 *rowId, QByteArray *unreadable);
    // Writes a progress document inside the caller's transaction; an unreadable document
    // is kept aside under another type instead of being overwritten.
    bool writeProgress(const QString &type, const QByteArray &json, qint64 rowId,
                       const QByteArray &unreadable);

    QSqlDatabase m_db;
    QAtomicInt m_currentUserId{0};

    struct PreparedLogin
    {
        QString login;
        QString password;
        QString stored;
        KyPasswordHash::Match match = KyPasswordHash::Match_None;
    };
    std::optional<PreparedLogin> m_preparedLogin;
};
