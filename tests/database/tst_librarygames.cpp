/*
 * Checks how ThreadLocal stores a game together with its music and sounds, and how it records
 * which account an instrument belongs to. The make functions build the data trees,
 * updateGameFile() stores them, and the tests compare the signals, the table rows read by rows()
 * and the files on disk. Tests about replacing or refusing a game call storeFirstVersion() first,
 * which puts game 4243 in place. Where an update must fail, storeContent() is taken before and
 * after it, so that leftover or lost files show up. The association tests work on table rows and
 * signals alone.
 */
#include "KyGameEvent.h"
#include "KyGameMetadata.h"
#include "KyLayer.h"
#include "KyMusicMetadata.h"
#include "KySample.h"
#include "KyStoredFiles.h"
#include "LibraryTestSupport.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Builds music with two events. gameId decides about the game part: -2 leaves the metadata out,
// and other values, the default -1 included, attach game metadata with that id. Plain music for a
// game is therefore made with -2.
KyMusicPtr makeMusic(const QString &name, int gameId = -1, int version = 1)
{
    KyMusicPtr music = KyMusicPtr::create();
    music->setSongName(name);
    auto loop = music->getTracks()->at(0)->getLoops()->at(0);
    loop->setState(1);
    loop->setDurationModifier(1);
    loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
    // The first event gets time 0 and control 1, the second time 32 and control 0.
    for (int i = 0; i < 2; ++i) {
        auto event = QSharedPointer<KyEvent>::create();
        event->setTime(i * 32);
        event->setControl(1 - i);
        event->setNote(60);
        event->setValue(100);
        loop->appendEvent(event);
    }
    if (gameId != -2) {
        auto metadata = QSharedPointer<KyMusicMetadata>::create();
        auto game = QSharedPointer<KyGameMetadata>::create();
        game->setGameId(gameId);
        game->setVersion(version);
        game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
        metadata->setGameMetadata(game);
        music->setMetadata(metadata);
    }
    return music;
}

// A game is made from music that carries game metadata, so id and version go to makeMusic() first.
// The id is not checked here, which lets a test build a game with id -1.
KyGameConstPtr makeGame(int gameId, int version, const QString &name = QStringLiteral("Quest"))
{
    return KyGame::fromKyMusicAndSounds(makeMusic(name, gameId, version), {}, {});
}

KySoundPtr makeSound(const QString &name, int sampleBytes = 0)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("drums"));
    sound->setUserID(1);
    // User id 1, id 77, version 2 and the category "drums" come back in the row text that
    // newGameIsStoredWhole() expects; change them together.
    sound->setID(77);
    sound->setInstrVersion(2);
    // updateGameFile() refuses a game when one of its sounds has this flag off;
    // refusedGamesChangeNothing() makes use of that.
    sound->setHasSamplesDownloaded(true);
    if (sampleBytes > 0) {
        auto sample = QSharedPointer<KySample>::create();
        sample->setStartNote(0);
        sample->setUnityNote(40);
        sample->setEndNote(60);
        sample->setData(QByteArray(sampleBytes, '\x22'));
        auto layer = QSharedPointer<KyLayer>::create();
        layer->getSampleArray()->append(sample);
        sound->getLayerArray()->append(layer);
    }
    return sound;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of the three store folders with its content, to show that nothing changed.
QMap<QString, QByteArray> storeContent()
{
    // Keyed by full path, so comparing two snapshots notices added, removed and renamed files as
    // well as changed bytes.
    QMap<QString, QByteArray> content;
    for (KyStoredFiles::Kind kind :
         {KyStoredFiles::Kind_Music, KyStoredFiles::Kind_Sound, KyStoredFiles::Kind_Game}) {
        const QDir dir(KyStoredFiles::folder(kind));
        for (const QString &name : dir.entryList(QDir::Files))
            content.insert(dir.filePath(name), fileBytes(dir.filePath(name)));
    }
    return content;
}

} // namespace

// Stored va-rezes with their music and sounds, and the association records.
class TestLibraryGames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newGameIsStoredWhole();
    void replacingSwitchesToNewFiles();
    void gameWithoutMusicOrSounds();
    void refusedGamesChangeNothing();
    void failedReplacementKeepsTheOldGame_data();
    void failedReplacementKeepsTheOldGame();
    void loginAnnouncesStoredGames();
    void association();
    void associationNeverTakesAnotherOwnersInstrument();

private:
    QStringList rows(const QString &statement);
    void storeFirstVersion();

    // Declared before the worker and therefore destroyed after it; cleanup() keeps the same order
    // by hand.
    std::unique_ptr<LibraryTestSupport> m_support;
    std::unique_ptr<ThreadLocal> m_worker;
};

void TestLibraryGames::init()
{
    m_support.reset(new LibraryTestSupport);
    m_worker.reset(new ThreadLocal);
    QVERIFY(m_support->startAsMe(m_worker.get()));
}

void TestLibraryGames::cleanup()
{
    m_worker.reset();
    m_support.reset();
}

// Turns each row into one string with its fields joined by "|", for example "5|Mine". A failed
// statement gives the single entry "<failed>", which differs from the empty list of a query
// without rows.
QStringList TestLibraryGames::rows(const QString &statement)
{
    QStringList result;
    QSqlQuery q(m_worker->database());
    if (!q.exec(statement))
        return {QStringLiteral("<failed>")};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values.append(q.value(i).toString());
        result.append(values.join(QLatin1Char('|')));
    }
    return result;
}

// Stores version 3 of game 4243 with one music and two sounds, which makes four files in the
// store. The tests that build on it rely on this id and these counts.
void TestLibraryGames::storeFirstVersion()
{
    m_worker->updateGameFile(makeGame(4243, 3), makeMusic(QStringLiteral("Quest music"), -2),
                             {makeSound(QStringLiteral("Kick")), makeSound(QStringLiteral("Snare"))});
}

void TestLibraryGames::newGameIsStoredWhole()
{
    QStringList order;
    // The three slots write to one list, because separate spies would count the signals but not
    // show their order.
    connect(m_worker.get(), &ThreadLocal::localWorldDataReady, this, [&] { order << "world"; });
    connect(m_worker.get(), &ThreadLocal::localGameMusicsReady, this, [&] { order << "musics"; });
    connect(m_worker.get(), &ThreadLocal::localGameSoundsReady, this, [&] { order << "sounds"; });
    QSignalSpy world(m_worker.get(), &ThreadLocal::localWorldDataReady);
    const KyGameConstPtr game = makeGame(4243, 3);
    const KyMusicPtr music = makeMusic(QStringLiteral("Quest music"), -2);
    const QList<KySoundPtr> sounds{makeSound(QStringLiteral("Kick")), makeSound(QStringLiteral("Snare"))};
    m_worker->updateGameFile(game, music, sounds);
    QCOMPARE(order, (QStringList{"world", "musics", "sounds"}));

    const QList<KyGameDisplayData> games = world.first().first().value<QList<KyGameDisplayData>>();
    QCOMPARE(games.size(), 1);
    QCOMPARE(games.first().gameId, 4243);
    // The plain number 3 is shown as version 3.0.0 in the display data, while the table row below
    // holds just 3.
    QCOMPARE(games.first().version, Version(3, 0, 0));
    const QString gamePath = m_worker->getGameFilePath(4243);
    QCOMPARE(games.first().filePath, gamePath);
    // The added slash makes sure that the file lies inside the folder, and not in a neighbour
    // whose name begins the same way.
    QVERIFY(gamePath.startsWith(KyStoredFiles::folder(KyStoredFiles::Kind_Game) + QLatin1Char('/')));
    QCOMPARE(fileBytes(gamePath), game->toKyGameBinary());
    QCOMPARE(rows("SELECT GameId, Name, Version, Size FROM KyGames"),
             QStringList{QStringLiteral("4243|Quest|3|%1").arg(game->toKyGameBinary().size())});
    // An id that isn't stored gives an empty path.
    QVERIFY(m_worker->getGameFilePath(1).isEmpty());

    const QStringList musicRows = rows("SELECT GameId, Name, Size, FilePath FROM KyGameMusics");
    QCOMPARE(musicRows.size(), 1);
    // Takes the fourth field up to the end of the string, so a path that contains "|" would still
    // come out whole.
    const QString musicPath = musicRows.first().section('|', 3);
    QVERIFY(musicPath.startsWith(KyStoredFiles::folder(KyStoredFiles::Kind_Music) + QLatin1Char('/')));
    QCOMPARE(fileBytes(musicPath), music->toKyMusicBinary());
    const QStringList soundRows =
        rows("SELECT GameId, Name, InstrType, Category, InstrUserId, InstrId, Version, Size, FilePath FROM "
             "KyGameSounds ORDER BY ID");
    QCOMPARE(soundRows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Fields 0 to 7 are everything before the path. For the first sound they read 4243, Kick,
        // its type, drums, 1, 77, 2 and the size of its binary form.
        QCOMPARE(soundRows.at(i).section('|', 0, 7), QStringLiteral("4243|%1|%2|drums|1|77|2|%3")
                                                         .arg(sounds.at(i)->getName())
                                                         .arg(int(sounds.at(i)->getInstrType()))
                                                         .arg(sounds.at(i)->toBinary(false).size()));
        QCOMPARE(fileBytes(soundRows.at(i).section('|', 8)), sounds.at(i)->toBinary(false));
    }
    // Read back through the detail requests.
    const int gameSoundId = rows("SELECT ID FROM KyGameSounds ORDER BY ID").first().toInt();
    QCOMPARE(m_worker->requestSoundDetails(gameSoundId, true)->getName(), QStringLiteral("Kick"));
}

// A new version goes to new files, the game's own included; the rows switch to them and the old
// files go.
void TestLibraryGames::replacingSwitchesToNewFiles()
{
    storeFirstVersion();
    // UNION ALL keeps equal rows, so if two rows named the same file the count would still be 3;
    // one music and two sounds are expected.
    QStringList oldFiles =
        rows("SELECT FilePath FROM KyGameMusics UNION ALL SELECT FilePath FROM KyGameSounds");
    QCOMPARE(oldFiles.size(), 3);
    // Has to be read before the update, after which the worker returns the path of the new file.
    oldFiles << m_worker->getGameFilePath(4243);

    // An older version replaces a newer one all the same.
    const KyGameConstPtr game = makeGame(4243, 2, QStringLiteral("Quest II"));
    m_worker->updateGameFile(game, makeMusic(QStringLiteral("New music"), -2),
                             {makeSound(QStringLiteral("Bell"))});
    const QString gamePath = m_worker->getGameFilePath(4243);
    // The game's file must get a new name too instead of being overwritten, so that the old one
    // stays whole until the switch.
    QVERIFY(!oldFiles.contains(gamePath));
    QCOMPARE(fileBytes(gamePath), game->toKyGameBinary());
    QCOMPARE(rows("SELECT Name, Version FROM KyGames"), QStringList{"Quest II|2"});
    QCOMPARE(rows("SELECT Name FROM KyGameMusics"), QStringList{"New music"});
    QCOMPARE(rows("SELECT Name FROM KyGameSounds"), QStringList{"Bell"});
    for (const QString &path : oldFiles)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    // One game file, one music, one sound: nothing else is left in the store.
    QCOMPARE(storeContent().size(), 3);
}

void TestLibraryGames::gameWithoutMusicOrSounds()
{
    storeFirstVersion();
    QSignalSpy sounds(m_worker.get(), &ThreadLocal::localGameSoundsReady);
    // No music and no sounds is a valid update, not a request to keep the old ones: their rows and
    // files go, and the game file is the one file left.
    m_worker->updateGameFile(makeGame(4243, 4), KyMusicPtr(), {});
    // The signal comes even with nothing to show, and its empty list tells a receiver to drop the
    // sounds it had.
    QCOMPARE(sounds.size(), 1);
    QVERIFY(sounds.first().first().value<QList<KyModelDisplayData>>().isEmpty());
    QCOMPARE(rows("SELECT COUNT(*) FROM KyGameMusics UNION ALL SELECT COUNT(*) FROM KyGameSounds"),
             (QStringList{"0", "0"}));
    QCOMPARE(storeContent().size(), 1);
}

void TestLibraryGames::refusedGamesChangeNothing()
{
    storeFirstVersion();
    const QMap<QString, QByteArray> before = storeContent();
    const QStringList rowsBefore = rows("SELECT * FROM KyGames UNION ALL SELECT ID FROM KyGameSounds");
    QSignalSpy world(m_worker.get(), &ThreadLocal::localWorldDataReady);
    KySoundPtr unwritable = makeSound(QStringLiteral("No samples"));
    // With the samples marked as missing, this sound can't be written.
    unwritable->setHasSamplesDownloaded(false);

    // Three games that can't be stored: a null pointer, one with the id -1, and one made from
    // music without game metadata.
    m_worker->updateGameFile(KyGameConstPtr(), KyMusicPtr(), {});
    m_worker->updateGameFile(makeGame(-1, 1), KyMusicPtr(), {});
    m_worker->updateGameFile(KyGame::fromKyMusicAndSounds(makeMusic(QStringLiteral("Plain"), -2), {}, {}),
                             KyMusicPtr(), {});
    // A sound that cannot be written: the stored game keeps its music and sounds.
    m_worker->updateGameFile(makeGame(4243, 9), makeMusic(QStringLiteral("M"), -2),
                             {makeSound(QStringLiteral("Fine")), unwritable});
    // None of the four calls may announce anything.
    QCOMPARE(world.size(), 0);
    // The writable sound "Fine" was passed ahead of the unwritable one, so this also catches a
    // file left over from it.
    QCOMPARE(storeContent(), before);
    QCOMPARE(rows("SELECT * FROM KyGames UNION ALL SELECT ID FROM KyGameSounds"), rowsBefore);
}

void TestLibraryGames::failedReplacementKeepsTheOldGame_data()
{
    // One row makes the database refuse the update, the other makes writing a file fail, so both
    // halves of the replacement are covered.
    QTest::addColumn<bool>("rowsRefused");
    QTest::newRow("disk full while writing the new sounds") << false;
    QTest::newRow("rows refused") << true;
}

void TestLibraryGames::failedReplacementKeepsTheOldGame()
{
    QFETCH(bool, rowsRefused);
    storeFirstVersion();
    const QMap<QString, QByteArray> before = storeContent();
    const QStringList rowsBefore =
        rows("SELECT * FROM KyGames UNION ALL SELECT ID || FilePath FROM KyGameMusics "
             "UNION ALL SELECT ID || FilePath FROM KyGameSounds");
    QSignalSpy world(m_worker.get(), &ThreadLocal::localWorldDataReady);
    const KyGameConstPtr game = makeGame(4243, 5, QStringLiteral("Quest V"));
    const KyMusicPtr music = makeMusic(QStringLiteral("New"), -2);
    if (rowsRefused) {
        QSqlQuery q(m_worker->database());
        // Makes an insert into KyGameSounds fail. A TEMP trigger belongs to this database
        // connection and disappears with it, so it does not reach later tests.
        QVERIFY(q.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON KyGameSounds BEGIN SELECT RAISE(ABORT, "
                       "'refused'); END"));
        m_worker->updateGameFile(game, music, {makeSound(QStringLiteral("New sound"))});
    } else {
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the worker can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        // The limit is 32768 bytes, while the sample of the new sound has 65536. The music has
        // just two events, so the sound is what fails.
        lowered.rlim_cur = 32 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        m_worker->updateGameFile(game, music, {makeSound(QStringLiteral("Huge"), 64 * 1024)});
        // Put back before the checks, since a failing QCOMPARE returns from the function and would
        // leave the limit in place for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
    }
    QCOMPARE(world.size(), 0);
    // Equal snapshots mean that the old files are intact and that files written before the failure
    // were removed again.
    QCOMPARE(storeContent(), before);
    QCOMPARE(
        rows("SELECT * FROM KyGames UNION ALL SELECT ID || FilePath FROM KyGameMusics UNION ALL SELECT ID || "
             "FilePath FROM KyGameSounds"),
        rowsBefore);
}

void TestLibraryGames::loginAnnouncesStoredGames()
{
    storeFirstVersion();
    QStringList order;
    QList<KyGameDisplayData> games;
    connect(m_worker.get(), &ThreadLocal::localSoundsReady, this, [&] { order << "library sounds"; });
    connect(m_worker.get(), &ThreadLocal::localWorldDataReady, this, [&](QList<KyGameDisplayData> list) {
        order << "games";
        games = list;
    });
    connect(m_worker.get(), &ThreadLocal::localGameMusicsReady, this, [&] { order << "game musics"; });
    connect(m_worker.get(), &ThreadLocal::localGameSoundsReady, this, [&] { order << "game sounds"; });
    connect(m_worker.get(), &ThreadLocal::localWorldUserDataChanged, this, [&] { order << "progress"; });
    // Logs in as another account than the one that stored the game. The game is announced all the
    // same, so stored games are not bound to an account.
    m_worker->loginToDB(QStringLiteral("other"), QStringLiteral("h"));
    // The library's own sounds come first, then the game data, and the progress of the user last.
    QCOMPARE(order, (QStringList{"library sounds", "games", "game musics", "game sounds", "progress"}));
    QCOMPARE(games.size(), 1);
    QCOMPARE(games.first().gameId, 4243);
}

void TestLibraryGames::association()
{
    QSignalSpy names(m_worker.get(), &ThreadLocal::kyZidurNamesListReady);
    // The quote in the serial number and the "%1" in the name must arrive unchanged, so neither
    // may be read as part of a statement or format.
    m_worker->associateKyZidur(QStringLiteral("SN'0001"), QStringLiteral("Bob's %1"));
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.last().first().toStringList(), QStringList{"Bob's %1"});
    // A second association of the same instrument keeps the first name, and is no fault: it
    // logs nothing critical.
    static QStringList criticals;
    criticals.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg)
                criticals << text;
        });
    m_worker->associateKyZidur(QStringLiteral("SN'0001"), QStringLiteral("Renamed"));
    // Put back before the check below, which may return early and would otherwise leave the
    // collecting handler installed.
    qInstallMessageHandler(previous);
    QVERIFY2(criticals.isEmpty(), qPrintable(criticals.join(QLatin1Char('\n'))));
    // The repeated association sends no new list, so the count stays at 1.
    QCOMPARE(names.size(), 1);
    QCOMPARE(rows("SELECT Name FROM KyZidurTable"), QStringList{"Bob's %1"});
    m_worker->associateKyZidur(QStringLiteral("SN0002"), QStringLiteral("Second"));
    QCOMPARE(names.last().first().toStringList(), (QStringList{"Bob's %1", "Second"}));
    // Dissociating what the account does not hold announces the unchanged list.
    m_worker->dissociateKyZidur(QStringLiteral("SN0003"));
    // Three lists so far: one for each of the two new associations and one for this dissociation,
    // which changed nothing.
    QCOMPARE(names.size(), 3);
    QCOMPARE(names.last().first().toStringList(), (QStringList{"Bob's %1", "Second"}));
    m_worker->dissociateKyZidur(QStringLiteral("SN'0001"));
    QCOMPARE(names.last().first().toStringList(), QStringList{"Second"});

    // Nobody logged in: nothing is recorded.
    m_worker->deleteCurrentUserID();
    const int before = names.size();
    m_worker->associateKyZidur(QStringLiteral("SN0009"), QStringLiteral("Ghost"));
    QCOMPARE(names.size(), before);
    // The one record left is "Second", as the other was dissociated above.
    QCOMPARE(rows("SELECT COUNT(*) FROM KyZidurTable"), QStringList{"1"});
}

void TestLibraryGames::associationNeverTakesAnotherOwnersInstrument()
{
    m_worker->associateKyZidur(QStringLiteral("SN0001"), QStringLiteral("Mine"));
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("other")));
    // Created after the first association, so it counts just what the second account causes.
    QSignalSpy names(m_worker.get(), &ThreadLocal::kyZidurNamesListReady);
    m_worker->associateKyZidur(QStringLiteral("SN0001"), QStringLiteral("Taken"));
    QCOMPARE(names.size(), 0);
    // Dissociating as the other account leaves the owner's record.
    m_worker->dissociateKyZidur(QStringLiteral("SN0001"));
    // The record still belongs to account 5 under its first name, after both the attempt to take
    // it and the attempt to remove it.
    QCOMPARE(rows("SELECT User_ID, Name FROM KyZidurTable"), QStringList{"5|Mine"});
    // Once the owner let it go, the other account may take it.
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("me")));
    m_worker->dissociateKyZidur(QStringLiteral("SN0001"));
    // Switching back is needed because associations are written for the current account: the new
    // record carries 6, the ID of "other".
    QVERIFY(m_worker->setCurrentUserID(QStringLiteral("other")));
    m_worker->associateKyZidur(QStringLiteral("SN0001"), QStringLiteral("Now mine"));
    QCOMPARE(rows("SELECT User_ID, Name FROM KyZidurTable"), QStringList{"6|Now mine"});
}

QTEST_GUILESS_MAIN(TestLibraryGames)
#include "tst_librarygames.moc"
