/*
 * Tests how a ThreadLocal worker stores ky-musics: the table row, the file beside it, the display
 * data, list membership and what a login sends. Before each test, init runs the startup on a new
 * database, adds accounts 5 ("me") and 6 ("other") and makes the first one current. Tests then
 * call the worker and check return values, signals caught by spies, rows read by SQL, and files.
 * Rows of user 6 are planted by SQL, to show that the worker's calls do not reach them.
 */
#include "KyPasswordHash.h"
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Two calls with one name give separate musics that share it, which the tests of name conflicts
// depend on.
KyMusicPtr makeMusic(const QString &name)
{
    KyMusicPtr music = KyMusicPtr::create();
    music->setSongName(name);
    return music;
}

} // namespace

// Stored ky-musics: rows, files, display data, list membership, the login's library.
class TestLibraryMusics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void insertAndReadBack();
    void membership();
    void deletionAndOtherUsers();
    void corruptedMusic();
    void communityFlag();
    void gameMusicFromBundle();
    void keepBothAndReplace();
    void loginSendsTheLibrary();

private:
    // Writes the row by SQL instead of asking the worker, so a test can choose any position and
    // owner and no signal is emitted. Returns the new row's ID, or -1 if the insert fails.
    int addList(const QString &name, int position, int user = 5);

    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

void TestLibraryMusics::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    // The startup has to come first: the accounts below go into a table that must exist by then.
    QVERIFY(m_support->runStartup(m_worker.get()));
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("INSERT INTO UserAccount VALUES (5, 'me', ?), (6, 'other', 'h')"));
    q.addBindValue(KyPasswordHash::hash(QStringLiteral("pw")));
    QVERIFY(q.exec());
    // The user is chosen by name, so the account row must already be stored.
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("me")));
}

void TestLibraryMusics::cleanup()
{
    // The worker goes first, while the support object it was started with still exists.
    m_worker.reset();
    m_support.reset();
}

int TestLibraryMusics::addList(const QString &name, int position, int user)
{
    QSqlQuery q(m_worker->database());
    q.prepare(QStringLiteral("INSERT INTO KyMusicsLists (Position, Name, User_ID) VALUES (?, ?, ?)"));
    q.addBindValue(position);
    q.addBindValue(name);
    q.addBindValue(user);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

void TestLibraryMusics::insertAndReadBack()
{
    // Quotes and a "%1" in the name must come back unchanged from the row, the file and the
    // display data.
    const KyMusicPtr music = makeMusic(QStringLiteral("It's %1, \"live\""));
    music->setIsFromCommunity(true);
    QSignalSpy added(m_worker.get(), &ThreadLocal::musicHasBeenAdded);
    const int id = m_worker->insertMusicToDB(music);
    QVERIFY(id > 0);
    QCOMPARE(added.size(), 1);
    // The new row as a restart lists it: its display data, the music read only when asked for.
    const KyModelDisplayData addedRow = added.first().first().value<KyModelDisplayData>();
    QCOMPARE(addedRow.databaseId(), id);
    QCOMPARE(addedRow.displayString(), music->getSongName());

    const QString path = m_worker->getMusicDataFilePath(id);
    QVERIFY(KyStoredFiles::isInsideDataFolder(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds exactly the music's binary form, with nothing added around it.
    QCOMPARE(file.readAll(), music->toKyMusicBinary());

    const KyMusicPtr read = m_worker->getMusicFromDBById(id);
    QVERIFY(read);
    QCOMPARE(read->getSongName(), music->getSongName());
    QVERIFY(read->getIsFromCommunity());
    const KyModelDisplayData row = m_worker->getMusicDisplayDataFromDBById(id);
    QCOMPARE(row.displayString(), music->getSongName());
    QCOMPARE(row.otherData().value(QStringLiteral("size")).toInt(), music->size());
    QVERIFY(row.otherData().value(QStringLiteral("isFromCommunity")).toBool());
    QVERIFY(row.lists().isEmpty());
}

void TestLibraryMusics::membership()
{
    const int id = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Member")));
    // With a comma in one name and an apostrophe in the other, lists that were joined by commas or
    // pasted into SQL would come back split or broken.
    addList(QStringLiteral("Live, loud"), 0);
    addList(QStringLiteral("O'Neil"), 1);
    addList(QStringLiteral("Theirs"), 0, 6);
    QSignalSpy changed(m_worker.get(), &ThreadLocal::musicListsHaveChanged);
    QVERIFY(m_worker->addMusicToList(id, QStringLiteral("Live, loud")));
    QVERIFY(m_worker->addMusicToList(id, QStringLiteral("O'Neil")));
    QVERIFY(!m_worker->addMusicToList(id, QStringLiteral("O'Neil"))); // already there
    QVERIFY(!m_worker->addMusicToList(id, QStringLiteral("Theirs"))); // another user's list
    QVERIFY(!m_worker->addMusicToList(-1, QStringLiteral("O'Neil")));
    // Only the two accepted calls are announced. The three refusals are for a music already there,
    // another user's list and an invalid ID.
    QCOMPARE(changed.size(), 2);
    QStringList lists = changed.last().at(1).toStringList();
    // The order of the names in the signal is not part of what is checked.
    lists.sort();
    QCOMPARE(lists, (QStringList{QStringLiteral("Live, loud"), QStringLiteral("O'Neil")}));
    QCOMPARE(m_worker->getMusicsInList(KyListConstPtr::create(QStringLiteral("Live, loud"), KyList::Custom))
                 .size(),
             1);

    QVERIFY(m_worker->removeMusicFromList(id, QStringLiteral("Live, loud")));
    QCOMPARE(changed.last().at(1).toStringList(), QStringList{QStringLiteral("O'Neil")});
    QVERIFY(m_worker->removeMusicFromList(id, QStringLiteral("Live, loud"))); // not held: still true
    QVERIFY(m_worker->removeMusicFromList(-1, QStringLiteral("O'Neil")));
    // Taking ID -1 out of a list succeeds and is announced with that ID and no lists.
    QCOMPARE(changed.last(), (QList<QVariant>{-1, QStringList()}));
    QVERIFY(!m_worker->removeMusicFromList(id, QStringLiteral("Nowhere")));
}

void TestLibraryMusics::deletionAndOtherUsers()
{
    const int id = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Gone")));
    const int theirs = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Theirs")));
    addList(QStringLiteral("L"), 0);
    QVERIFY(m_worker->addMusicToList(id, QStringLiteral("L")));
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("UPDATE KyMusics SET User_ID = 6 WHERE ID = %1").arg(theirs)));
    // The path is found through the row, so it has to be asked for before the deletion.
    const QString path = m_worker->getMusicDataFilePath(id);
    QSignalSpy deleted(m_worker.get(), &ThreadLocal::musicHasBeenDeleted);
    m_worker->deleteMusic(theirs);
    QCOMPARE(deleted.size(), 0);
    m_worker->deleteMusic(id);
    QCOMPARE(deleted.size(), 1);
    QVERIFY(!QFile::exists(path));
    // Packs both counts into one number: one music and no membership give 10. A membership left
    // behind would give 11, a music not deleted 20.
    QVERIFY(q.exec(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM KyMusics) * 10 + (SELECT COUNT(*) FROM KyMusicsToLists)")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 10); // only the other user's music is left
}

void TestLibraryMusics::corruptedMusic()
{
    const int id = m_worker->insertMusicToDB(makeMusic(QStringLiteral("Broken")));
    const QString path = m_worker->getMusicDataFilePath(id);
    QFile file(path);
    // Opening for writing empties the file first, so nothing of the stored music remains. The
    // close that follows puts the bytes on disk before the worker reads them.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a music") > 0);
    file.close();
    QSignalSpy corrupted(m_worker.get(), &ThreadLocal::musicCorrupted);
    QSignalSpy edited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);
    QVERIFY(!m_worker->requestMusicDetails(id, false));
    QCOMPARE(corrupted.size(), 1);
    const KyModelDisplayData row = corrupted.first().first().value<KyModelDisplayData>();
    // The row is null yet still carries the ID, so a receiver can tell which music is damaged.
    QVERIFY(row.isNull());
    QCOMPARE(row.databaseId(), id);
    QVERIFY(!m_worker->requestMusicDetails(id, true));
    // The request with false emitted the one signal counted here. The same request with true
    // reports the failure only through its null result.
    QCOMPARE(corrupted.size() + edited.size(), 1);
}

void TestLibraryMusics::communityFlag()
{
    const KyMusicPtr music = makeMusic(QStringLiteral("Shared"));
    music->setIsFromCommunity(true);
    const int id = m_worker->insertMusicToDB(music);
    QSignalSpy edited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);
    QVERIFY(m_worker->removeMusicFromCommunityList(id));
    QCOMPARE(edited.size(), 1);
    QVERIFY(!edited.first().first().value<KyMusicPtr>()->getIsFromCommunity());
    QVERIFY(!m_worker->getMusicFromDBById(id)->getIsFromCommunity());
    // No row has this ID, so there is nothing to change and the call must return false.
    QVERIFY(!m_worker->removeMusicFromCommunityList(id + 100));
}

void TestLibraryMusics::gameMusicFromBundle()
{
    const KyMusicPtr music = makeMusic(QStringLiteral("Game song"));
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(QStringLiteral("In bundle"));
    sound->setCategory(QStringLiteral("strings"));
    sound->setUserID(500);
    sound->setHasSamplesDownloaded(true);
    // The bundle carries the sound along with the music, and the worker must get the music out of
    // this form too.
    const QByteArray bundle = music->toKyMusicBundleBinary({sound});
    QVERIFY(!bundle.isEmpty());
    const QString path = KyStoredFiles::store(KyStoredFiles::Kind_Music, bundle);
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO KyGames (GameId, Name, Version, FilePath) VALUES (8, 'g', 3, '')")));
    q.prepare(QStringLiteral(
        "INSERT INTO KyGameMusics (GameId, Name, Size, FilePath) VALUES (8, 'Game song', 1, ?)"));
    q.addBindValue(path);
    QVERIFY(q.exec());
    // This ID belongs to the game musics table. No ky-music was inserted in this test, so the
    // request below can only be answered from there.
    const int id = q.lastInsertId().toInt();
    QSignalSpy edited(m_worker.get(), &ThreadLocal::musicDataHasBeenEdited);
    const KyMusicPtr read = m_worker->requestMusicDetails(id, true);
    QVERIFY(read);
    QCOMPARE(read->getSongName(), QStringLiteral("Game song"));
    // The game's ID was not set on the music above; the value 8 matches the GameId column of the
    // row.
    QCOMPARE(read->getAssociatedGameId(), 8);
    QVERIFY(!read->getIsFromCommunity());
    QCOMPARE(edited.size(), 0);
    QVERIFY(!m_worker->getGameMusicFromDBById(id + 1));
    QCOMPARE(m_worker->getGameMusicsDisplayDataFromDB().size(), 1);
}

void TestLibraryMusics::keepBothAndReplace()
{
    const KyListConstPtr all = KyListConstPtr::create(QStringLiteral("All"), KyList::All);
    m_worker->insertMusicToDB(makeMusic(QStringLiteral("Song")));
    m_worker->insertMusicToDB(makeMusic(QStringLiteral("Song (1)")));
    // "Song" and "Song (1)" are both taken, so keeping both stores this one as "Song (2)". The
    // next call, with Conflict_DoNotReplace, stores a second music named plain "Song".
    m_worker->addNewMusic(makeMusic(QStringLiteral("Song")), all, ThreadLocal::Conflict_KeepBoth);
    m_worker->addNewMusic(makeMusic(QStringLiteral("Song")), all, ThreadLocal::Conflict_DoNotReplace);
    // Two musics of one new name in a batch are both stored under it.
    m_worker->addNewMusics(
        KyLibraryItem::ofMusics({makeMusic(QStringLiteral("Twin")), makeMusic(QStringLiteral("Twin"))}), all);
    QStringList names;
    QSqlQuery q(m_worker->database());
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM KyMusics ORDER BY ID")));
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, (QStringList{"Song", "Song (1)", "Song (2)", "Song", "Twin", "Twin"}));

    QSignalSpy deleted(m_worker.get(), &ThreadLocal::musicHasBeenDeleted);
    m_worker->addNewMusic(makeMusic(QStringLiteral("Song")), all, ThreadLocal::Conflict_Replace);
    // Replacing removes both musics named "Song" and stores the new one, which leaves one. The
    // numbered names are different names and do not count as conflicts.
    QCOMPARE(deleted.size(), 2);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM KyMusics WHERE Name = 'Song'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestLibraryMusics::loginSendsTheLibrary()
{
    m_worker->insertMusicToDB(makeMusic(QStringLiteral("One")));
    // Inserted against their positions, so the lists can arrive as First, Second only if they are
    // sorted by position and not by ID.
    addList(QStringLiteral("Second"), 1);
    addList(QStringLiteral("First"), 0);
    addList(QStringLiteral("Not mine"), 0, 6);
    QSignalSpy musics(m_worker.get(), &ThreadLocal::localMusicsReady);
    QSignalSpy sounds(m_worker.get(), &ThreadLocal::localSoundsReady);
    QSignalSpy progress(m_worker.get(), &ThreadLocal::localWorldUserDataChanged);
    // The login takes the hash of the password, which must match the one init stored for this
    // account.
    m_worker->loginToDB(QStringLiteral("me"), KyPasswordHash::hash(QStringLiteral("pw")));
    QCOMPARE(musics.size(), 1);
    QCOMPARE(musics.first().at(0).value<QList<KyModelDisplayData>>().size(), 1);
    const QVector<KyListPtr> lists = musics.first().at(1).value<QVector<KyListPtr>>();
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists.at(0)->getName(), QStringLiteral("First"));
    QCOMPARE(lists.at(1)->getName(), QStringLiteral("Second"));
    // The sounds are announced even though there are none, so a receiver waiting for both signals
    // is not left waiting.
    QCOMPARE(sounds.size(), 1);
    QVERIFY(sounds.first().at(0).value<QList<KyModelDisplayData>>().isEmpty());
    QCOMPARE(progress.size(), 1);
}

QTEST_GUILESS_MAIN(TestLibraryMusics)
#include "tst_librarymusics.moc"
