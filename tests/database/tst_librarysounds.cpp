/*
 * Checks how ThreadLocal keeps sounds: a row in KySounds, a separate file that the row names by
 * path, and memberships in the user's lists. Each test starts with a new library and a logged-in
 * worker from init(), works through the worker's methods, and then looks at the tables, the files
 * and the emitted signals. Direct SQL on the worker's connection sets up states such as rows of
 * another user, redirected paths or hand-written progress documents. User 5 is the logged-in
 * account and user 6 stands for someone else.
 */
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Builds a sound that can be stored. The user id given here belongs to the sound itself and is
// separate from the account that owns the library row, so 500 does not clash with user 5.
KySoundPtr makeSound(const QString &name, int userId = 500)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("strings"));
    sound->setUserID(userId);
    sound->setID(9);
    sound->setInstrVersion(4);
    // Without this flag insertSoundToDB() refuses the sound, as refusesUnwritableSound() shows.
    sound->setHasSamplesDownloaded(true);
    return sound;
}

// A file that cannot be opened gives an empty array, which differs from the non-empty contents the
// tests compare with.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Stored ze-vorods: rows, files, display data, list membership and game sounds.
class TestLibrarySounds : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test and each data row, so ids, lists and
    // files do not carry over from one to the next.
    void init();
    void cleanup();
    void insertAndReadBack();
    void refusesUnwritableSound();
    void hostileNamesRoundTrip_data();
    void hostileNamesRoundTrip();
    void listMembershipIsPerUser();
    void deletion();
    void pathsOutsideTheDataFolderAreLeftAlone();
    void missingFileIsReportedCorrupted();
    void listPositions();
    void gameSoundAndProgress();

private:
    // Returns the id of the new list, or -1 when the insert fails. It writes straight to the
    // table, so the caller chooses the position and may create lists for another user.
    int addList(const QString &name, int position, int user = 5);
    // Uses the worker's own connection, so the tests see the same database state as the worker
    // does.
    QSqlQuery query() { return QSqlQuery(m_worker->database()); }

    // Declared in this order so that the worker is destroyed before the support object it was
    // started on.
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

void TestLibrarySounds::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->startAsMe(m_worker.get()));
}

void TestLibrarySounds::cleanup()
{
    // Same order as the declaration demands: first the worker, then what it ran on.
    m_worker.reset();
    m_support.reset();
}

int TestLibrarySounds::addList(const QString &name, int position, int user)
{
    QSqlQuery q = query();
    q.prepare(QStringLiteral("INSERT INTO KySoundsLists (Position, Name, User_ID) VALUES (?, ?, ?)"));
    q.addBindValue(position);
    q.addBindValue(name);
    q.addBindValue(user);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

void TestLibrarySounds::insertAndReadBack()
{
    // User id 1 replaces the default 500, so the check of "userID" further down shows that the
    // value comes from the sound and not from the owning account, 5.
    KySoundPtr official = makeSound(QStringLiteral("Grand"), 1);
    official->setDefaultSlotL(12);
    official->setIsInLFactorySndbk(true);
    official->setIsFromCommunity(true);
    QSignalSpy added(m_worker.get(), &ThreadLocal::soundHasBeenAdded);
    const int id = m_worker->insertSoundToDB(official);
    QVERIFY(id > 0);
    // One insertion gives one announcement, whose argument is compared with the row below.
    QCOMPARE(added.size(), 1);
    // The new row as a restart lists it: its display data, the ze-vorod read only when asked for.
    const KyModelDisplayData announced = added.first().first().value<KyModelDisplayData>();
    QCOMPARE(announced.databaseId(), id);
    QCOMPARE(announced.displayString(), QStringLiteral("Grand"));
    QVERIFY(announced.lists().isEmpty());

    const QString path = m_worker->getSoundDataFilePath(id);
    QVERIFY(KyStoredFiles::isInsideDataFolder(path));
    // The name in the store has 32 characters and is not the sound's own name.
    QCOMPARE(QFileInfo(path).fileName().size(), 32);
    // The file holds exactly what toBinary(false) gives, with nothing before or after it.
    QCOMPARE(fileBytes(path), official->toBinary(false));

    const KySoundPtr read = m_worker->getSoundFromDBById(id);
    QVERIFY(read);
    QCOMPARE(read->getName(), QStringLiteral("Grand"));
    QCOMPARE(read->getDefaultSlotL(), 12);
    // The S slot was not set above and reads 0, and the S factory flag reads false. This shows
    // that the L and S values are not mixed up on the way through the table.
    QCOMPARE(read->getDefaultSlotS(), 0);
    QVERIFY(read->getIsInLFactorySndbk());
    QVERIFY(!read->getIsInSFactorySndbk());
    QVERIFY(read->getIsFromCommunity());

    const KyModelDisplayData row = m_worker->getSoundDisplayDataFromDBById(id);
    QCOMPARE(row.displayString(), QStringLiteral("Grand"));
    QCOMPARE(row.otherData().value(QStringLiteral("userID")).toInt(), 1);
    QCOMPARE(row.otherData().value(QStringLiteral("category")).toString(), QStringLiteral("strings"));
    QCOMPARE(row.otherData().value(QStringLiteral("defaultSlotL")).toInt(), 12);
    // The size is that of the sound object, so it can be shown without opening the file.
    QCOMPARE(row.otherData().value(QStringLiteral("size")).toInt(), official->size());
    QVERIFY(row.lists().isEmpty()); // no empty name for a sound in no list

    // The same bytes twice: two files, two rows.
    const int again = m_worker->insertSoundToDB(official);
    QVERIFY(again > id);
    // Files are not shared between rows with equal contents. Deleting one sound therefore cannot
    // take away the file of the other.
    QVERIFY(m_worker->getSoundDataFilePath(again) != path);

    // Another user sees none of it.
    QSqlQuery q = query();
    // The row is handed to user 6 by SQL. Afterwards the lookups for the logged-in user must
    // behave as if the id did not exist: a null sound and an empty path.
    QVERIFY(q.exec(QStringLiteral("UPDATE KySounds SET User_ID = 6 WHERE ID = %1").arg(again)));
    QVERIFY(!m_worker->getSoundFromDBById(again));
    QVERIFY(m_worker->getSoundDataFilePath(again).isEmpty());
}

void TestLibrarySounds::refusesUnwritableSound()
{
    KySoundPtr sound = makeSound(QStringLiteral("No samples"));
    sound->setHasSamplesDownloaded(false); // cannot be written whole
    QCOMPARE(m_worker->insertSoundToDB(sound), -1);
    // The refusal must leave no file behind, and the count below shows that it leaves no row
    // either. A folder that was not created also lists zero files.
    QCOMPARE(QDir(KyStoredFiles::folder(KyStoredFiles::Kind_Sound)).entryList(QDir::Files).size(), 0);
    QSqlQuery q = query();
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM KySounds")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestLibrarySounds::hostileNamesRoundTrip_data()
{
    QTest::addColumn<QString>("soundName");
    QTest::addColumn<QStringList>("listNames");
    // Apostrophes and double quotes would end a string literal early if a name were pasted into
    // the SQL text.
    QTest::newRow("quotes") << QStringLiteral("It's \"my\" sound")
                            << QStringList{QStringLiteral("Rock 'n' roll")};
    // These look like markers of QString::arg() and of bound parameters, so a name inserted too
    // early would be filled in a second time.
    QTest::newRow("placeholders") << QStringLiteral("%1 ? :name") << QStringList{QStringLiteral("%2 and ?")};
    // Names with commas, and one that is just a comma, would fall apart if the lists of a sound
    // were joined with commas and split again.
    QTest::newRow("commas") << QStringLiteral("a, b")
                            << QStringList{QStringLiteral("Live, loud"), QStringLiteral(",")};
    QTest::newRow("long") << QStringLiteral("x").repeated(40)
                          << QStringList{QStringLiteral("y").repeated(40)};
    // These names do not fit into Latin-1, so a conversion through it would lose characters.
    QTest::newRow("non-latin-1 lists")
        << QStringLiteral("Piano") << QStringList{QStringLiteral("音楽"), QStringLiteral("Ωδή")};
    QTest::newRow("sql") << QStringLiteral("x'); DROP TABLE KySounds; --")
                         << QStringList{QStringLiteral("'; --")};
}

void TestLibrarySounds::hostileNamesRoundTrip()
{
    QFETCH(QString, soundName);
    QFETCH(QStringList, listNames);
    const KySoundPtr sound = makeSound(soundName);
    const int id = m_worker->insertSoundToDB(sound);
    QVERIFY(id > 0);
    QSignalSpy changed(m_worker.get(), &ThreadLocal::soundListsHaveChanged);
    for (int i = 0; i < listNames.size(); ++i) {
        // The lists get positions 0, 1 and so on in the order of the names, which makes the order
        // expected below well defined.
        QVERIFY(addList(listNames.at(i), i) > 0);
        QVERIFY(m_worker->addSoundToList(id, listNames.at(i)));
    }
    // Each addition is announced once. The second argument of the last signal holds all lists the
    // sound is in, not just the one added last.
    QCOMPARE(changed.size(), listNames.size());
    QCOMPARE(changed.last().at(1).toStringList(), listNames);

    const KyModelDisplayData row = m_worker->getSoundDisplayDataFromDBById(id);
    // The comparison is with getName() and not with soundName, so it holds for the text that
    // setName() really kept.
    QCOMPARE(row.displayString(), sound->getName());
    QCOMPARE(row.lists(), listNames);
    const KySoundPtr read = m_worker->getSoundFromDBById(id);
    QVERIFY(read);
    QCOMPARE(read->lists(), listNames);
    QCOMPARE(m_worker->getSoundsInList(KyListConstPtr::create(listNames.first(), KyList::Custom)).size(), 1);
    // The selection carries its values apart from its text, so a name containing "?" or quotes
    // still matches exactly one row.
    QCOMPARE(m_worker->getNbSoundsWhere(
                 KySqlSelection(QStringLiteral("Name = ? AND User_ID = ?"), {sound->getName(), 5})),
             1);
}

void TestLibrarySounds::listMembershipIsPerUser()
{
    const int mine = m_worker->insertSoundToDB(makeSound(QStringLiteral("Mine")));
    const int theirs = m_worker->insertSoundToDB(makeSound(QStringLiteral("Theirs")));
    QSqlQuery q = query();
    // The sound is inserted as the logged-in user's and then given to user 6, since the worker
    // inserts for the current account.
    QVERIFY(q.exec(QStringLiteral("UPDATE KySounds SET User_ID = 6 WHERE ID = %1").arg(theirs)));
    addList(QStringLiteral("Shared name"), 0, 5);
    addList(QStringLiteral("Their list"), 0, 6);

    // -1 is what a failed insertSoundToDB() returns, so passing that result on must add nothing.
    QVERIFY(!m_worker->addSoundToList(-1, QStringLiteral("Shared name")));
    QVERIFY(!m_worker->addSoundToList(theirs, QStringLiteral("Shared name"))); // not the user's sound
    QVERIFY(!m_worker->addSoundToList(mine, QStringLiteral("Their list")));    // not the user's list
    QVERIFY(!m_worker->addSoundToList(mine, QStringLiteral("No such list")));
    QVERIFY(m_worker->addSoundToList(mine, QStringLiteral("Shared name")));
    QVERIFY(!m_worker->addSoundToList(mine, QStringLiteral("Shared name"))); // already there
    // Of the six attempts one succeeded, so one membership row may exist. The refused repetition
    // must not have added a second.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM KySoundsToLists")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Two lists exist in the table, but the one of user 6 is not counted.
    QCOMPARE(m_worker->getSoundListsCount(), 1);
}

void TestLibrarySounds::deletion()
{
    const int id = m_worker->insertSoundToDB(makeSound(QStringLiteral("Gone")));
    addList(QStringLiteral("L"), 0);
    QVERIFY(m_worker->addSoundToList(id, QStringLiteral("L")));
    // The path is read before the deletion, because the lookup gives an empty text once the row is
    // gone.
    const QString path = m_worker->getSoundDataFilePath(id);
    QSignalSpy deleted(m_worker.get(), &ThreadLocal::soundHasBeenDeleted);

    // Nobody logged in: nothing can be removed.
    m_worker->deleteCurrentUserID();
    m_worker->deleteSound(id);
    QVERIFY(QFile::exists(path));
    // Logging in again brings back access to the same row, which the next call then deletes.
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("me")));

    m_worker->deleteSound(id);
    QCOMPARE(deleted.size(), 1);
    QVERIFY(!QFile::exists(path));
    QSqlQuery q = query();
    // Both counts are added so that one comparison with 0 covers the sound and its membership. The
    // list itself is not part of the sum.
    QVERIFY(q.exec(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM KySounds) + (SELECT COUNT(*) FROM KySoundsToLists)")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    // A file removed by hand counts as removed: the row can still go.
    const int second = m_worker->insertSoundToDB(makeSound(QStringLiteral("Hand")));
    // The row still names a path here, but no file is behind it. If a missing file counted as a
    // failed removal, such a row could not be deleted.
    QVERIFY(QFile::remove(m_worker->getSoundDataFilePath(second)));
    m_worker->deleteSound(second);
    QCOMPARE(deleted.size(), 2);
    QCOMPARE(deleted.last().first().toInt(), second);
    QVERIFY(m_worker->getSoundDataFilePath(second).isEmpty());
}

void TestLibrarySounds::pathsOutsideTheDataFolderAreLeftAlone()
{
    // The temporary folder lies apart from the store and is removed with this object.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("precious.txt"));
    QFile file(outside);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep me") == 7);
    file.close();
    // Starts inside the store, ends outside it.
    QVERIFY(QDir().mkpath(KyStoredFiles::folder(KyStoredFiles::Kind_Sound)));
    // Going up from the root stays at the root, so 40 steps are enough for a folder less deep than
    // that. The absolute path appended after them then leads to the outside file, although the
    // text begins with the store's folder.
    const QString sneaky =
        KyStoredFiles::folder(KyStoredFiles::Kind_Sound) + QStringLiteral("/..").repeated(40) + outside;
    // Confirms that the built path really reaches the outside file. Otherwise the test would prove
    // nothing. The folder had to exist for the ".." steps to resolve.
    QCOMPARE(QFileInfo(sneaky).canonicalFilePath(), QFileInfo(outside).canonicalFilePath());
    for (const QString &path : {outside, sneaky}) {
        const int id = m_worker->insertSoundToDB(makeSound(QStringLiteral("Redirected")));
        // Remembers the file written by the insertion before the row is pointed elsewhere. Nothing
        // names it afterwards, and the deletion leaves it in place.
        const QString stored = m_worker->getSoundDataFilePath(id);
        QSqlQuery q = query();
        q.prepare(QStringLiteral("UPDATE KySounds SET FilePath = ? WHERE ID = ?"));
        q.addBindValue(path);
        q.addBindValue(id);
        QVERIFY(q.exec());
        QSignalSpy deleted(m_worker.get(), &ThreadLocal::soundHasBeenDeleted);
        m_worker->deleteSound(id);
        // The row goes; the file it named outside the store is not touched.
        QCOMPARE(deleted.size(), 1);
        QVERIFY(m_worker->getSoundDataFilePath(id).isEmpty());
        QVERIFY(QFile::exists(stored));
    }
    QCOMPARE(fileBytes(outside), QByteArray("keep me"));
    // The file helper refuses the path by itself too, without relying on the caller to check.
    QVERIFY(!KyStoredFiles::remove(sneaky));
    QCOMPARE(fileBytes(outside), QByteArray("keep me"));
}

void TestLibrarySounds::missingFileIsReportedCorrupted()
{
    const int id = m_worker->insertSoundToDB(makeSound(QStringLiteral("Lost")));
    QVERIFY(QFile::remove(m_worker->getSoundDataFilePath(id)));
    QSignalSpy edited(m_worker.get(), &ThreadLocal::soundDataHasBeenEdited);
    // The last argument tells library sounds (false) from game sounds (true). For a library sound
    // whose file is missing, the failure is both returned and signalled, with a null sound as
    // argument.
    QVERIFY(!m_worker->requestSoundDetails(id, false));
    QCOMPARE(edited.size(), 1);
    QVERIFY(!edited.first().first().value<KySoundPtr>());
    // Game sounds are answered without a signal.
    QVERIFY(!m_worker->requestSoundDetails(id, true));
    QCOMPARE(edited.size(), 1);
}

void TestLibrarySounds::listPositions()
{
    QCOMPARE(m_worker->getSoundListsCount(), 0);
    QVector<int> ids;
    for (int i = 0; i < 4; ++i)
        ids.append(addList(QStringLiteral("L%1").arg(i), i));
    // This list of user 6 sits at position 1, inside the first shifted range, so a shift without a
    // user condition would move it.
    const int foreign = addList(QStringLiteral("Other"), 1, 6);
    // Both ends of the range count: 0, 1, 2, 3 becomes 0, 2, 3, 3. The method just shifts, so two
    // lists may share a position afterwards.
    m_worker->incrementSoundListsPositions(1, 2, +1);
    QVector<int> positions;
    for (int id : qAsConst(ids))
        positions.append(m_worker->getSoundListPosition(id));
    QCOMPARE(positions, (QVector<int>{0, 2, 3, 3}));
    // The range refers to the positions as they are now. The lists at 2, 3 and 3 all move down by
    // one, giving 0, 1, 2, 2.
    m_worker->incrementSoundListsPositions(2, 3, -1);
    positions.clear();
    for (int id : qAsConst(ids))
        positions.append(m_worker->getSoundListPosition(id));
    QCOMPARE(positions, (QVector<int>{0, 1, 2, 2}));
    // -1 stands for a list of another user as well as for an unknown id. The real position of the
    // foreign list is therefore read by SQL below.
    QCOMPARE(m_worker->getSoundListPosition(foreign), -1); // not the user's list
    QSqlQuery q = query();
    QVERIFY(q.exec(QStringLiteral("SELECT Position FROM KySoundsLists WHERE ID = %1").arg(foreign)) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(m_worker->getSoundListPosition(9999), -1);
    QCOMPARE(m_worker->getSoundListsCount(), 4);
}

void TestLibrarySounds::gameSoundAndProgress()
{
    const KySoundPtr sound = makeSound(QStringLiteral("Game sound"));
    // The file is stored directly, because the test builds the game's rows by hand.
    const QString path = KyStoredFiles::store(KyStoredFiles::Kind_Sound, sound->toBinary(false));
    QSqlQuery q = query();
    // The game comes first, since a game sound has to refer to an existing GameId.
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO KyGames (GameId, Name, Version, FilePath) VALUES (3, 'g', 2, '')")));
    q.prepare(QStringLiteral(
        "INSERT INTO KyGameSounds (GameId, Name, Size, FilePath) VALUES (3, 'Game sound', 10, ?)"));
    q.addBindValue(path);
    QVERIFY(q.exec());
    const int id = q.lastInsertId().toInt();
    const KySoundPtr read = m_worker->requestSoundDetails(id, true);
    QVERIFY(read);
    QCOMPARE(read->getAssociatedGameId(), 3);
    QCOMPARE(read->databaseId(), id);
    // An id that is not in the table gives a null sound.
    QVERIFY(!m_worker->getGameSoundFromDBById(id + 1));
    const QList<KyModelDisplayData> rows = m_worker->getGameSoundsDisplayDataFromDB();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().otherData().value(QStringLiteral("associatedGameId")).toInt(), 3);

    // First read of a user's progress creates both rows empty.
    KyWorldUserDataPtr progress = m_worker->getWorldUserDataFromDB();
    QVERIFY(progress->getFinishedGames().isEmpty() && progress->getUnlockedGames().isEmpty());
    QVERIFY(q.exec(QStringLiteral(
                "SELECT group_concat(Type || '=' || Data) FROM KyWorldUserData WHERE User_ID = 5")) &&
            q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("FinishedGames=[],UnlockedGames=[]"));
    // The document mixes the accepted forms with others: a bare 4, a full object for game 7, and a
    // string and an array that are skipped.
    QVERIFY(q.exec(QStringLiteral("UPDATE KyWorldUserData SET Data = '[4, {\"id\": 7, \"nbStars\": 3, "
                                  "\"bestTime\": \"00:01:30\"}, \"x\", [1]]' WHERE Type = 'FinishedGames'")));
    // The text "9" is not converted to a number, so 2 and 5 remain.
    QVERIFY(q.exec(
        QStringLiteral("UPDATE KyWorldUserData SET Data = '[2, \"9\", 5]' WHERE Type = 'UnlockedGames'")));
    progress = m_worker->getWorldUserDataFromDB();
    const auto finished = progress->getFinishedGames();
    QCOMPARE(finished.keys(), (QList<int>{4, 7}));
    // The bare number counts as one star and has no time.
    QCOMPARE(finished.value(4).nbStars, 1);
    QVERIFY(finished.value(4).bestTime.isNull());
    QCOMPARE(finished.value(7).nbStars, 3);
    QCOMPARE(finished.value(7).bestTime, QTime(0, 1, 30));
    QCOMPARE(progress->getUnlockedGames(), (QList<int>{2, 5}));
}

// No window system is needed to run these tests, since the main function creates no GUI
// application.
QTEST_GUILESS_MAIN(TestLibrarySounds)
#include "tst_librarysounds.moc"
