// Ky-music and va-reze files coming in, and musics going to instruments with the ze-vorods
// they need: the real database worker on a fresh library, the ze-vorod library beside the
// music library, scripted answers, and the simulated di-radud (an S and a re-raror Eda at
// once) driven by the real device worker on its thread.
#include "../database/LibraryTestSupport.h"
#include "../sound/ScriptedUi.h"
#include "../sound/SoundLibraryFixture.h"
#include "../support/DeviceWorkerRig.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyProfile.h"
#include "KyProxyModel.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "ListModel.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {
// Drives MusicManager and SoundManager through their calls, slots and the workers' signals, and
// checks what comes out: the request signals, the questions put to a scripted user interface and
// the notifications. Each test builds its own managers, while one DeviceWorkerRig, with its
// database and device worker, is started once and keeps its state from test to test. Most tests
// fake an instrument by handing rows to the managers with plug(); the last one plugs simulated
// instruments and lets the worker read and write them. Scripted answers have to be queued before
// the call that asks, in the order of the questions.
constexpr int Me = 5;
// Upper limit for waits that depend on the worker thread. The QTRY macros return as soon as their
// condition holds, so a long limit costs time only when a test fails.
constexpr int WaitMs = 30000;
const QString SerialS = QStringLiteral("SNB20S000001");
const QString SerialPro = QStringLiteral("SNB20P000001");

using MusicPairs = QVector<QPair<KyMusicConstPtr, int>>;
using SoundPairs = QVector<QPair<KySoundConstPtr, int>>;

// The API major is taken from ThreadKyZidur, so the record stays in step with what the worker
// supports for that type. The Pro gets a name with markup in it, which gameFiles() uses to check
// that the dialogue escapes names; another instrument is named by its serial number.
KyDevicePtr device(KyDevice::Type type, const QString &serial)
{
    auto d = KyDevicePtr::create(type);
    d->setSerialNumber(serial);
    d->setName(serial == SerialPro ? QStringLiteral("<b>Pro</b>") : serial);
    d->setApiVersion(Version(ThreadKyZidur::currentlySupportedApiMajor(type), 0, 0));
    d->setOwnerId(Me);
    return d;
}

// A music whose two loops play the given ze-vorod.
KyMusicPtr musicPlaying(const QString &title, const InstrumentIdentifier &sound, int gameId = 0)
{
    // A game id other than 0 ties the music to a va-reze; the default leaves it an ordinary music.
    const KyMusicPtr music = makeMusic(title, gameId);
    // Loop 0 of track 0 and loop 1 of track 1 get the same identifier, so the music uses one
    // ze-vorod in two places. at() needs the index to exist: makeMusic must give at least two
    // tracks, the second with two loops.
    for (const auto &[track, loop] : {std::pair<int, int>{0, 0}, {1, 1}}) {
        auto l = music->getTracks()->at(track)->getLoops()->at(loop);
        l->setID(sound.id);
        l->setUserID(sound.userId);
        l->setNameForDevice(sound.name);
        l->setInstrVersion(sound.version);
    }
    return music;
}

// plug() puts this one in sound slot 0, so a music that plays it finds what it needs on the
// instrument and the transfer raises no ze-vorod question.
const InstrumentIdentifier OnBoard(300, Me, QStringLiteral("Board"), 1);
// Differs from OnBoard by its id, 301, which plug() puts in no slot. A music playing it makes the
// transfer ask about ze-vorods first.
const InstrumentIdentifier Missing(301, Me, QStringLiteral("Missing"), 1);

// Keeps the order of the pairs, so comparing the result checks which music gets which slot in turn
// and not just the set of slots.
QList<int> slotsOf(const MusicPairs &pairs)
{
    QList<int> out;
    for (const auto &p : pairs)
        out << p.second;
    return out;
}

// A null item gives the word "null" rather than a call to name(), so a failed comparison shows
// where the empty item stood.
QStringList namesOf(const QVector<KyLibraryItem> &musics)
{
    QStringList out;
    for (const KyLibraryItem &m : musics)
        out << (m.isNull() ? QStringLiteral("null") : m.name());
    return out;
}
} // namespace

// Qt Test runs the private slots in their order of declaration; a slot ending in _data fills the
// table for the slot it is named after, which then runs once for each row. The helpers above the
// slots are not run as tests.
class TestMusicTransfer : public QObject
{
    Q_OBJECT

    SoundFixtures fixtures;
    // Starts and stops the workers. The two pointers below are borrowed from it: they are set in
    // initTestCase() and must not be used after rig.stop().
    DeviceWorkerRig rig;
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;
    // Guarded pointers, because a notification may be deleted while this list still holds it. The
    // entry then turns null but still counts in size(), so the number of notifications raised
    // stays right.
    QList<QPointer<Notification>> notes;

    // An instrument list on both libraries as the worker would give it: the given music
    // slots filled, every sound slot free but one holding the "Board" ze-vorod.
    KyListObject *plug(MusicManager &music, SoundManager &sound, KyDevice::Type type, const QString &serial,
                       const QList<int> &occupied = {}, const QList<KyModelDisplayData> &musicRows = {},
                       const QList<KyModelDisplayData> &soundRows = {})
    {
        // The managers live on the test's thread, so invokeMethod calls the slot directly and its
        // effect is there on the next line. The slot is found by its name and argument types as
        // text: a renamed slot still compiles and shows up only at run time.
        QMetaObject::invokeMethod(&music, "addDeviceMusicList", Q_ARG(KyDevicePtr, device(type, serial)));
        // The position in this list is the slot number, one row for each music slot of the type.
        // With occupied = {5, 9}, rows 5 and 9 are named "Taken 5" and "Taken 9" and the others
        // get a null name, which marks them free.
        QList<KyModelDisplayData> rows;
        for (int slot = 0; slot < ThreadKyZidur::numMusics(type); ++slot)
            rows << musicSlotRow(serial, slot,
                                 occupied.contains(slot) ? QStringLiteral("Taken %1").arg(slot) : QString());
        // Rows given by the caller replace the generated ones at their own indexInDevice(), which
        // must therefore lie within the number of slots of the type.
        for (const KyModelDisplayData &row : musicRows)
            rows[row.indexInDevice()] = row;
        QMetaObject::invokeMethod(&music, "addKyZidurMusicModel", Q_ARG(QString, serial),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
        QMetaObject::invokeMethod(&sound, "addDeviceSoundList", Q_ARG(KyDevicePtr, device(type, serial)));
        QList<KyModelDisplayData> sounds;
        for (int slot = 0; slot < ThreadKyZidur::numSounds(type); ++slot)
            sounds << slotRow(serial, slot);
        // Set before the caller's soundRows are applied, so a caller that passes a row for slot 0
        // takes OnBoard away and musics playing it would then count as lacking their ze-vorod.
        sounds[0] = slotRow(serial, 0, OnBoard.name, OnBoard.id, OnBoard.userId, OnBoard.version);
        for (const KyModelDisplayData &row : soundRows)
            sounds[row.indexInDevice()] = row;
        QMetaObject::invokeMethod(&sound, "addKyZidurSoundModel", Q_ARG(QString, serial),
                                  Q_ARG(QList<KyModelDisplayData>, sounds));
        // The list comes from the music manager, and is null if that manager has none for the
        // serial number. Calling plug() again with the same serial number stands for the
        // instrument being read again, as listReadAgainDuringSlotQuestion() does.
        return music.getDefaultListModel()->getListFromSerialNumber(serial);
    }

    // Turns the numbers of the data tables into message box answers: 0 is Yes, 1 is No, anything
    // else closes the box without a choice. They are appended, so {0, 2} answers the first box
    // with Yes and dismisses the second.
    static void answer(ScriptedUi &ui, const QList<int> &boxes)
    {
        for (int b : boxes)
            ui.boxAnswers << (b == 0 ? ScriptedUi::yes() : b == 1 ? ScriptedUi::no() : ScriptedUi::dismiss());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.generate());
        QVERIFY(rig.start());
        local = rig.local;
        worker = rig.worker;
        // The logged-in user, with an id that differs from Me, the owner of the instruments.
        // itemsByTarget() looks for these two values on the copies made of a va-reze's music.
        KySoundEnvironment::instance().loggedInUserGuid = [] { return 4242; };
        KySoundEnvironment::instance().loggedInUserName = [] { return QStringLiteral("me"); };
        // QSignalSpy can record an argument only if its type is known to the meta-object system
        // under the name used in the signal. Without these two lines the slot pairs could not be
        // read back from the spies.
        qRegisterMetaType<MusicPairs>("MusicPairs");
        qRegisterMetaType<SoundPairs>("SoundPairs");
        // One connection for the whole run: notifications of every test land in the same list, and
        // init() empties it.
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *n) { notes.append(n); });
    }

    void init()
    {
        // Runs before each data row as well as before each plain test, so the counts of
        // notifications in gameFiles() belong to one row.
        notes.clear();
        // gameFiles() and musicWithGame() install hooks that give a role or developer mode.
        // Clearing both here keeps one row's rights from reaching the next.
        KySoundEnvironment::instance().profileRole = nullptr;
        KySoundEnvironment::instance().devMode = nullptr;
    }

    void cleanupTestCase()
    {
        // The environment is a singleton, so the hooks set by the tests are dropped by assigning a
        // fresh one, before the workers are stopped.
        KySoundEnvironment::instance() = KySoundEnvironment();
        QVERIFY(rig.stop(WaitMs));
    }

    // Where each kind of item goes for each kind of list.
    void itemsByTarget_data()
    {
        // The item and target words are keys that itemsByTarget() turns into a music or file and a
        // list. Each row expects at most one of the three outcomes: a link, an import or a send; a
        // row with 0, none and nothing expects no request at all.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("links");          // link requests to the custom list
        QTest::addColumn<QStringList>("stored"); // imported into the target list
        QTest::addColumn<QList<int>>("sent");    // slots written on the instrument
        const QStringList none;
        const QList<int> nothing;
        QTest::newRow("library music on My ky-musics") << "library"
                                                       << "all" << 0 << none << nothing;
        QTest::newRow("library music on a custom list") << "library"
                                                        << "custom" << 1 << none << nothing;
        QTest::newRow("library music already in the list") << "inList"
                                                           << "custom" << 0 << none << nothing;
        QTest::newRow("library music on an instrument") << "library"
                                                        << "device" << 0 << none << QList<int>{4};
        QTest::newRow("library music on the community list") << "library"
                                                             << "shared" << 0 << none << nothing;
        // This music has a database id like the plain library one, yet it is imported and not
        // linked: its game id decides, as the list gets a copy of its own instead of the va-reze's
        // record.
        QTest::newRow("va-reze music on a custom list") << "ofGame"
                                                        << "custom" << 0 << QStringList{"Of game"} << nothing;
        QTest::newRow("va-reze music on My ky-musics") << "ofGame"
                                                       << "all" << 0 << QStringList{"Of game"} << nothing;
        QTest::newRow("instrument music on a custom list")
            << "instrument"
            << "custom" << 0 << QStringList{"On instrument"} << nothing;
        QTest::newRow("instrument music to another instrument") << "instrument"
                                                                << "device" << 0 << none << QList<int>{4};
        QTest::newRow("instrument music on the community list") << "instrument"
                                                                << "shared" << 0 << none << nothing;
        QTest::newRow("row of its own on My ky-musics") << "own"
                                                        << "all" << 0 << QStringList{"Own"} << nothing;
        QTest::newRow("file on a custom list") << "file"
                                               << "custom" << 0 << QStringList{"From file"} << nothing;
        QTest::newRow("file on an instrument") << "file"
                                               << "device" << 0 << none << QList<int>{4};
        // The row object is deleted between the drop and the deferred run, which must then skip it
        // without asking for anything.
        QTest::newRow("deleted row") << "gone"
                                     << "custom" << 0 << none << nothing;
    }
    void itemsByTarget()
    {
        QFETCH(QString, item);
        QFETCH(QString, target);
        QFETCH(int, links);
        QFETCH(QStringList, stored);
        QFETCH(QList<int>, sent);
        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        KyListObject *deviceList = plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS);
        QVERIFY(deviceList);
        // Given the manager as its parent, so it is deleted with the manager at the end of the
        // row.
        auto *custom = new KyListObject(KyListPtr::create(QStringLiteral("Mine"), KyList::Custom), &manager);
        // Relies on the order of the default list model: entry 0 is My ky-musics and entry 1 the
        // community list, also with an instrument plugged.
        QHash<QString, KyListObject *> targets{{"all", manager.getDefaultListModel()->objectAt(0)},
                                               {"shared", manager.getDefaultListModel()->objectAt(1)},
                                               {"custom", custom},
                                               {"device", deviceList}};
        // QHash::value() gives a null pointer for an unknown key, so a misspelt target in the
        // table stops here.
        QVERIFY(targets.value(target));

        // The database worker asks about a name it already holds: each row stores its own names.
        static int round = 0;
        // The counter is static, so it carries on over the data rows. In a full run the sixth row
        // stores "Of game 6", and the loop below puts the same ending on the expected names.
        const QString suffix = QStringLiteral(" %1").arg(++round);
        for (QString &name : stored)
            name += suffix;
        // Declared outside the branch because the directory is deleted with this object, and the
        // drop is handled on a later turn of the event loop, further down.
        QTemporaryDir dir;
        QVariant variant;
        if (item == "file") {
            QVERIFY(writeBytes(dir.filePath("f.kymusic"),
                               musicPlaying("From file" + suffix, OnBoard)->toKyMusicBinary()));
            variant = QUrl::fromLocalFile(dir.filePath("f.kymusic"));
        } else {
            const QString base = item == "ofGame"       ? QStringLiteral("Of game")
                                 : item == "instrument" ? QStringLiteral("On instrument")
                                 : item == "own"        ? QStringLiteral("Own")
                                                        : QStringLiteral("Library");
            // Game id 7 marks the music as part of a va-reze. Whether it is kept or set to 0 on
            // the way is checked at the end.
            KyMusicPtr music =
                musicPlaying(base + suffix, OnBoard, item == "ofGame" || item == "instrument" ? 7 : 0);
            // A database id marks the music as stored in the library. The "own" row and the one
            // from an instrument go without, so there is no record to link to and they have to be
            // imported.
            if (item == "library" || item == "inList" || item == "ofGame" || item == "gone")
                music->setDatabaseId(10);
            // Must equal the name of the custom list above: this is how the manager can tell that
            // the music is in it already.
            if (item == "inList")
                music->setLists({"Mine"});
            // Slot 3 of the Pro, while the "device" target is the S, so the transfer is one
            // between two instruments.
            if (item == "instrument") {
                music->setDeviceSerialNumber(SerialPro);
                music->setIndexInDevice(3);
            }
            auto *row = new KyMusicObject(music, &manager);
            variant = QVariant::fromValue<QObject *>(row);
            // The drop is made here while the row still exists, then the row is deleted before the
            // event loop turns. The empty variant keeps the common call below from dropping it a
            // second time.
            if (item == "gone") {
                manager.addMusicsToList({variant}, targets.value(target), 4);
                delete row;
                variant = QVariant();
            }
        }
        QSignalSpy linkAsked(&manager, &MusicManager::addMusicsToListFromDBAsked);
        QSignalSpy importAsked(&manager, &MusicManager::importMusicsFromOutsideAsked);
        QSignalSpy deviceAsked(&manager, &MusicManager::musicsReadyForSavingOnKyZidur);
        if (variant.isValid())
            manager.addMusicsToList({variant}, targets.value(target), 4);
        // Deferred: nothing happens inside the drop handler.
        QVERIFY(linkAsked.isEmpty() && importAsked.isEmpty() && deviceAsked.isEmpty());
        // What is asked comes on a later turn of the loop; a moment after it, nothing more.
        const int imports = stored.isEmpty() ? 0 : 1;
        const int sends = sent.isEmpty() ? 0 : 1;
        // Waits for lower limits only, so it ends at once for rows that expect nothing. The short
        // wait after it gives an unwanted request time to arrive, and the exact counts below would
        // catch it.
        QTRY_VERIFY_WITH_TIMEOUT(
            linkAsked.size() >= links && importAsked.size() >= imports && deviceAsked.size() >= sends, 20000);
        QTest::qWait(100);

        QCOMPARE(linkAsked.size(), links);
        if (links)
            QCOMPARE(linkAsked.first().at(1).toString(), QStringLiteral("Mine"));
        QCOMPARE(importAsked.size(), stored.isEmpty() ? 0 : 1);
        if (!stored.isEmpty()) {
            // The import request carries the items, the target list and what to do on a name
            // conflict, in that order.
            const auto items = importAsked.first().at(0).value<QVector<KyLibraryItem>>();
            QCOMPARE(namesOf(items), stored);
            QVector<KyMusicPtr> musics;
            for (const KyLibraryItem &item : items)
                musics << item.toMusic();
            QCOMPARE(importAsked.first().at(2).value<ThreadLocal::ConflictResolution>(),
                     ThreadLocal::Conflict_Ask);
            // A music of a va-reze becomes the user's own copy; the row's record stays.
            QCOMPARE(musics.first()->getAssociatedGameId(), 0);
            // The copy is signed by the logged-in user: the id 4242 from the environment is stored
            // as text, beside the name "me".
            if (item == "ofGame" || item == "instrument") {
                QCOMPARE(musics.first()->getLastModifUserId(), QStringLiteral("4242"));
                QCOMPARE(musics.first()->getLastModifUser(), QStringLiteral("me"));
            }
        }
        QCOMPARE(deviceAsked.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            // Argument 1 holds pairs of music and slot. The drop was on slot 4, which is free on
            // the instrument plugged above, so the music stays at 4 and no question comes up.
            const MusicPairs pairs = deviceAsked.first().at(1).value<MusicPairs>();
            QCOMPARE(slotsOf(pairs), sent);
            // Moved between instruments, a va-reze's music keeps its game.
            if (item == "instrument")
                QCOMPARE(pairs.first().first->getAssociatedGameId(), 7);
        }
    }

    // ".kygame" files: who may load them, and where they can go.
    void gameFiles_data()
    {
        // The outcome of a row is a load, a notification or a dialogue, at most one of them. Two
        // game files at once give none of the three.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("modal");
        const QStringList game{"g.kygame"};
        const QString notMusic = QStringLiteral("These files are not ky-music files.");
        // The location goes to the loader as it is: 6 for a key, and -1 when the files were
        // dropped on the list and no key was chosen.
        QTest::newRow("Test role, S key") << int(KyProfile::Test) << false << game << "s" << 6 << true << ""
                                          << "";
        QTest::newRow("Dev role, S list") << int(KyProfile::Dev) << false << game << "s" << -1 << true << ""
                                          << "";
        QTest::newRow("developer mode") << int(KyProfile::Default) << true << game << "s" << 2 << true << ""
                                        << "";
        QTest::newRow("Beta role") << int(KyProfile::Beta) << false << game << "s" << -1 << false << notMusic
                                   << "";
        QTest::newRow("Temp role") << int(KyProfile::Temp) << false << game << "s" << -1 << false << notMusic
                                   << "";
        // The suffix is compared with its case, so "G.KYGAME" is not a game file even for a role
        // that may load games, and gets the same message as a file of another kind.
        QTest::newRow("capital suffix") << int(KyProfile::Dev) << false << QStringList{"G.KYGAME"} << "s"
                                        << -1 << false << notMusic << "";
        QTest::newRow("re-raror Eda") << int(KyProfile::Dev) << false << game << "pro" << -1 << false << ""
                                      << "This device is not compatible";
        QTest::newRow("library list") << int(KyProfile::Dev) << false << game << "all" << -1 << false
                                      << "You can't add a va-reze to anything else than a di-radud."
                                      << "";
        QTest::newRow("two games") << int(KyProfile::Dev) << false << QStringList{"a.kygame", "b.kygame"}
                                   << "s" << -1 << false << ""
                                   << "";
    }
    void gameFiles()
    {
        QFETCH(int, role);
        QFETCH(bool, devMode);
        QFETCH(QStringList, files);
        QFETCH(QString, target);
        QFETCH(int, location);
        QFETCH(bool, loaded);
        QFETCH(QString, notification);
        QFETCH(QString, modal);
        KySoundEnvironment::instance().profileRole = [role] { return role; };
        KySoundEnvironment::instance().devMode = [devMode] { return devMode; };
        MusicManager manager;
        SoundManager sounds;
        KyListObject *s = plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS);
        KyListObject *pro = plug(manager, sounds, KyDevice::Type_KyZidurPro, SerialPro);
        // The loader is replaced by a recorder, so the test sees what would be loaded without
        // loading it.
        QList<std::tuple<QUrl, QString, int>> calls;
        manager.setGameFileLoader([&calls](const QUrl &url, const QString &serial, int slot) {
            calls.append({url, serial, slot});
        });
        // Only paths are built here and no file is written: the decisions tested depend on the
        // suffix, the number of files, the role and the target.
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(dir.filePath(f));
        ScriptedUi ui;
        // One click for the row that opens a dialogue, the re-raror Eda; in the other rows it
        // stays unused.
        ui.modalAnswers << ScriptedUi::click(0);
        KyListObject *list = target == "s"     ? s
                             : target == "pro" ? pro
                                               : manager.getDefaultListModel()->objectAt(0);
        manager.importMusicsFromFiles(urls, list, location);
        // The load, the note or the dialogue asked for come first; a moment after, nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(calls.size() >= (loaded ? 1 : 0) &&
                                     notes.size() >= (notification.isEmpty() ? 0 : 1) &&
                                     ui.modals.size() >= (modal.isEmpty() ? 0 : 1),
                                 20000);
        QTest::qWait(50);
        QCOMPARE(calls.size(), loaded ? 1 : 0);
        if (loaded) {
            QCOMPARE(std::get<0>(calls.first()), urls.first());
            QCOMPARE(std::get<1>(calls.first()), SerialS);
            QCOMPARE(std::get<2>(calls.first()), location);
        }
        QCOMPARE(notes.size(), notification.isEmpty() ? 0 : 1);
        if (!notification.isEmpty()) {
            QCOMPARE(notes.first()->getText(), notification);
            QCOMPARE(notes.first()->type(), Notification::Error);
        }
        QCOMPARE(ui.modals.size(), modal.isEmpty() ? 0 : 1);
        if (!modal.isEmpty()) {
            QCOMPARE(ui.modals.first().title, modal);
            // The instrument's name is the user's: shown as written.
            QVERIFY(ui.modals.first().body.value("text").toString().contains("&lt;b&gt;Pro&lt;/b&gt;"));
        }
    }

    // A music file and a game file dropped together: only the music goes in, no word about the game.
    void musicWithGame()
    {
        // With a role that may load games, the game file is not refused for lack of rights, so the
        // silence checked below comes from its being dropped together with a music.
        KySoundEnvironment::instance().profileRole = [] { return int(KyProfile::Dev); };
        MusicManager manager;
        bool loaderCalled = false;
        manager.setGameFileLoader([&](const QUrl &, const QString &, int) { loaderCalled = true; });
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath("m.kymusic"), makeMusic("Dropped")->toKyMusicBinary()));
        QSignalSpy importAsked(&manager, &MusicManager::importMusicsFromOutsideAsked);
        manager.importMusicsFromFiles(
            {QUrl::fromLocalFile(dir.filePath("m.kymusic")), QUrl::fromLocalFile(dir.filePath("g.kygame"))},
            manager.getDefaultListModel()->objectAt(0));
        QTRY_COMPARE(importAsked.size(), 1);
        QCOMPARE(namesOf(importAsked.first().at(0).value<QVector<KyLibraryItem>>()), QStringList{"Dropped"});
        QVERIFY(!loaderCalled);
        // Notifications of other types are allowed here; only an error would be a word about the
        // game.
        for (const QPointer<Notification> &note : qAsConst(notes))
            QVERIFY2(!note || note->type() != Notification::Error, qPrintable(note->getText()));
    }

    // A bundle's ze-vorods are offered for the library, each labelled by what the library holds.
    void bundleSounds()
    {
        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        // Emitting the worker's own signal fills the sound library by hand, with ze-vorod 200 of
        // user Me in version 2 and nothing else.
        emit local->localSoundsReady({storedRow("Known", 1, 200, Me, 2)}, {});
        // The first has the id, user and version of the library's row, the second an id the
        // library lacks. This gives one label of each kind.
        const KySoundPtr known = makeSound(fixtures, "Known", 200, Me, 2);
        const KySoundPtr fresh = makeSound(fixtures, "<i>Fresh</i>", 201, Me, 1);
        QTemporaryDir dir;
        // The music plays only ze-vorod 200, yet both are offered later: the question goes by what
        // the bundle contains and not by what the loops use.
        const KyMusicPtr music = musicPlaying("Bundled", InstrumentIdentifier(200, Me, "Known", 2));
        QVERIFY(writeBytes(dir.filePath("<b>.kymusic"), music->toKyMusicBundleBinary({known, fresh})));
        ScriptedUi ui;
        // The ticks are in the order of the labels, so this leaves "Known" out and takes "Fresh".
        ui.modalAnswers << ScriptedUi::click(0, {{"result", QVariantList{false, true}}});
        QSignalSpy soundImport(&sounds, &SoundManager::importSoundsFromOutsideAsked);
        QSignalSpy musicImport(&manager, &MusicManager::importMusicsFromOutsideAsked);
        auto *custom = new KyListObject(KyListPtr::create(QStringLiteral("Mine"), KyList::Custom), &manager);
        manager.importMusicsFromFiles({QUrl::fromLocalFile(dir.filePath("<b>.kymusic"))}, custom);
        QTRY_COMPARE(musicImport.size(), 1);
        QCOMPARE(ui.modals.size(), 1);
        QCOMPARE(ui.modals.first().type, ModalWindow::Modal_CheckBoxes);
        // The file name stands in the title as written, while the labels below are escaped: the
        // markup in the ze-vorod's name has to arrive as &lt;i&gt;.
        QVERIFY(ui.modals.first().title.contains("<b>.kymusic"));
        const QStringList labels = ui.modals.first().body.value("model").toStringList();
        QCOMPARE(labels.size(), 2);
        QVERIFY(labels.at(0).contains("you already have this ze-vorod"));
        QVERIFY(labels.at(1).startsWith("&lt;i&gt;Fresh&lt;/i&gt; (v1)"));
        // What the library holds already starts unticked, what is new starts ticked.
        QCOMPARE(ui.modals.first().body.value("checkedByDefaultList").toList(), (QVariantList{false, true}));
        // Offered before the music is stored, and only the ticked one goes.
        QCOMPARE(soundImport.size(), 1);
        const auto imported = soundImport.first().at(0).value<QVector<KyLibraryItem>>();
        QCOMPARE(imported.size(), 1);
        // Escaping is for display only; the item sent to be stored keeps its name with the markup
        // characters.
        QCOMPARE(imported.first().name(), QStringLiteral("<i>Fresh</i>"));
        QCOMPARE(musicImport.first().at(1).value<KyListConstPtr>()->getName(), QStringLiteral("Mine"));
    }

    // The community page's downloads: removed once read, whatever the read gave; a missing
    // path is left alone.
    void communityDownload()
    {
        MusicManager manager;
        ScriptedUi ui; // The getter's warning about the unreadable file.
        QTemporaryDir dir;
        QSignalSpy importAsked(&manager, &MusicManager::importMusicsFromOutsideAsked);
        QSignalSpy added(local, &ThreadLocal::musicHasBeenAdded);
        const QString good = dir.filePath("shared.kymusic");
        const QString bad = dir.filePath("bad.kymusic");
        const QString kept = dir.filePath("kept.kymusic");
        QVERIFY(writeBytes(good, makeMusic("Shared")->toKyMusicBinary()));
        QVERIFY(writeBytes(bad, "garbage"));
        QVERIFY(writeBytes(kept, makeMusic("Kept")->toKyMusicBinary()));
        // Unlike a drop, this call does its work before it returns, so the file and the spy can be
        // checked on the next lines without turning the event loop.
        manager.addMusicToLibraryFromPath(bad, true, true);
        QVERIFY(!QFile::exists(bad));
        QVERIFY(importAsked.isEmpty());
        QCOMPARE(ui.boxes.size(), 1);
        manager.addMusicToLibraryFromPath(dir.filePath("missing.kymusic"), true, true);
        QVERIFY(importAsked.isEmpty());
        manager.addMusicToLibraryFromPath(good, true, true);
        QVERIFY(!QFile::exists(good));
        QCOMPARE(importAsked.size(), 1);
        const auto musics = importAsked.first().at(0).value<QVector<KyLibraryItem>>();
        QCOMPARE(namesOf(musics), QStringList{"Shared"});
        QVERIFY(musics.first().isFromCommunity());
        // The music goes to the list the manager itself holds as My ky-musics, and the comparison
        // is between the same shared pointers.
        QCOMPARE(importAsked.first().at(1).value<KyListConstPtr>(), manager.myKyMusicsList());
        // Stored for real by the database worker, with its mark.
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(added.first().at(0).value<KyModelDisplayData>().otherData().value("isFromCommunity").toInt(),
                 1);
        // With both flags false the file stays on disk, while the music is still imported: the
        // second request of this test.
        manager.addMusicToLibraryFromPath(kept, false, false);
        QVERIFY(QFile::exists(kept));
        QCOMPARE(importAsked.size(), 2);
        // Waiting for the second storing lets the worker finish this test's request before the
        // manager goes away.
        QTRY_COMPARE(added.size(), 2);
    }

    // The add-to-list dialog's confirmation comes after the run, and only when something was
    // linked or stored; a list gone before the run drops it.
    void confirmationAfterRun()
    {
        MusicManager manager;
        auto *custom =
            new KyListObject(KyListPtr::create(QStringLiteral("<Mine>"), KyList::Custom), &manager);
        // A music that is in the list already: the run has nothing to link or store, so no
        // confirmation may follow.
        const KyMusicPtr inList = makeMusic("Already");
        inList->setDatabaseId(11);
        inList->setLists({"<Mine>"});
        auto *row = new KyMusicObject(inList, &manager);
        ScriptedUi ui;
        // Queued once for the whole test. The first run must leave it unused, and the confirmation
        // of the second takes it.
        ui.modalAnswers << ScriptedUi::click(0);
        manager.addMusicsToListAndConfirm({QVariant::fromValue<QObject *>(row)}, custom);
        QTest::qWait(50);
        QCOMPARE(ui.modals.size(), 0);

        const KyMusicPtr other = makeMusic("Other");
        other->setDatabaseId(12);
        auto *otherRow = new KyMusicObject(other, &manager);
        QSignalSpy linkAsked(&manager, &MusicManager::addMusicsToListFromDBAsked);
        manager.addMusicsToListAndConfirm({QVariant::fromValue<QObject *>(otherRow)}, custom);
        // Right after the call nothing is shown yet; the dialogue comes with the deferred run,
        // which is why the next line waits for it.
        QCOMPARE(ui.modals.size(), 0);
        QTRY_COMPARE(ui.modals.size(), 1);
        QCOMPARE(linkAsked.size(), 1);
        QCOMPARE(ui.modals.first().body.value("text").toString(),
                 QStringLiteral("Your ky-musics have been successfully added to &lt;Mine&gt;"));

        // The list is deleted between the call and the deferred run, so neither another link
        // request nor another confirmation may appear. Deleting it by hand also takes it out of
        // its parent, so the manager does not delete it again.
        manager.addMusicsToListAndConfirm({QVariant::fromValue<QObject *>(otherRow)}, custom);
        delete custom;
        QTest::qWait(50);
        QCOMPARE(linkAsked.size(), 1);
        QCOMPARE(ui.modals.size(), 1);
    }

    // Musics to instrument slots: dropped on a key (next free slots, wrapping once) or placed
    // one by one through the slot dialog; only Yes overwrites; missing ze-vorods first.
    void transfers_data()
    {
        QTest::addColumn<QList<int>>("occupied");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("slotAnswers"); // chosen slot, -1 cancels the dialog
        QTest::addColumn<QList<int>>("boxes");       // 0 yes, 1 no, 2 dismissed
        QTest::addColumn<bool>("missingSound");
        QTest::addColumn<int>("noMatchButton"); // 0 continue, 1 "Cancel the transfer"
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QStringList>("names");
        // Takes every music slot of the S, 0 to 68, except 0 and 2, so that a search starting at 2
        // has to wrap to find its second slot.
        QList<int> allButZeroAndTwo;
        for (int slot = 0; slot < 69; ++slot)
            if (slot != 0 && slot != 2)
                allButZeroAndTwo << slot;
        const QList<int> none;
        // Only the slot dropped on is asked about: one Yes for slot 5, then the search goes on to
        // 6 and 7. A taken slot further on would be passed over, so slot 9 needs no answer.
        QTest::newRow("three on slot 5, 5 and 9 taken")
            << QList<int>{5, 9} << 5 << 3 << none << QList<int>{0} << false << 0 << true
            << QList<int>{5, 6, 7} << QStringList{"M1", "M2", "M3"};
        // M1 takes slot 2, which is free. From 3 to 68 everything is taken, so the search wraps
        // and M2 gets 0; then it is back where it began and M3 is left out, without a question.
        QTest::newRow("search wraps, the third has no slot")
            << allButZeroAndTwo << 2 << 3 << none << none << false << 0 << true << QList<int>{2, 0}
            << QStringList{"M1", "M2"};
        // Declining the overwrite of the key ends the whole transfer, also for the two musics that
        // would have gone to free slots.
        QTest::newRow("key overwrite declined") << QList<int>{5} << 5 << 3 << none << QList<int>{1} << false
                                                << 0 << false << none << QStringList{};
        QTest::newRow("key overwrite dismissed") << QList<int>{5} << 5 << 1 << none << QList<int>{2} << false
                                                 << 0 << false << none << QStringList{};
        // Cancelling one slot dialogue skips only that music: M2 is left out and the dialogue for
        // M3 still comes.
        QTest::newRow("slot dialog, second cancelled")
            << none << -1 << 3 << QList<int>{1, -1, 4} << none << false << 0 << true << QList<int>{1, 4}
            << QStringList{"M1", "M3"};
        // The request still goes out when each music has been declined here, with an empty list of
        // pairs. That is why sent is true and expected is empty.
        QTest::newRow("slot dialog, overwrite dismissed")
            << QList<int>{3} << -1 << 1 << QList<int>{3} << QList<int>{2} << false << 0 << true << none
            << QStringList{};
        // Slot 7 is free on the instrument but already chosen for M1, so the second choice counts
        // as an overwrite. Yes gives the slot to M2 and drops M1, leaving one pair.
        QTest::newRow("slot given twice, Yes replaces")
            << none << -1 << 2 << QList<int>{7, 7} << QList<int>{0} << false << 0 << true << QList<int>{7}
            << QStringList{"M2"};
        QTest::newRow("slot given twice, dismissed keeps the first")
            << none << -1 << 2 << QList<int>{7, 7} << QList<int>{2} << false << 0 << true << QList<int>{7}
            << QStringList{"M1"};
        // The button pressed in the second dialogue decides: 0 sends the music without its
        // ze-vorod, 1 stops before anything is sent.
        QTest::newRow("missing ze-vorod, continue without it")
            << none << 10 << 1 << none << none << true << 0 << true << QList<int>{10} << QStringList{"M1"};
        QTest::newRow("missing ze-vorod, Cancel the transfer")
            << none << 10 << 1 << none << none << true << 1 << false << none << QStringList{};
    }
    void transfers()
    {
        QFETCH(QList<int>, occupied);
        QFETCH(int, location);
        QFETCH(int, count);
        QFETCH(QList<int>, slotAnswers);
        QFETCH(QList<int>, boxes);
        QFETCH(bool, missingSound);
        QFETCH(int, noMatchButton);
        QFETCH(bool, sent);
        QFETCH(QList<int>, expected);
        QFETCH(QStringList, names);
        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        // Empties the sound library, so the ze-vorod named Missing is found neither on the
        // instrument nor in the library. This is what leads to the no-match dialogue.
        emit local->localSoundsReady({}, {});
        plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS, occupied);
        ScriptedUi ui;
        // Button 1 cancels the slot dialogue; button 0 confirms it, with the chosen slot in the
        // dialogue's answer under "location".
        for (int slot : slotAnswers)
            ui.modalAnswers << (slot < 0 ? ScriptedUi::click(1) : ScriptedUi::click(0, {{"location", slot}}));
        if (missingSound) // The question, then the no-match dialog.
            ui.modalAnswers << ScriptedUi::click(0) << ScriptedUi::click(noMatchButton);
        answer(ui, boxes);
        QVector<KyMusicConstPtr> musics;
        for (int i = 1; i <= count; ++i)
            musics << musicPlaying(QStringLiteral("M%1").arg(i), missingSound ? Missing : OnBoard);
        QSignalSpy saved(&manager, &MusicManager::musicsReadyForSavingOnKyZidur);
        // The questions are answered while this call runs, so the results can be checked right
        // after it.
        manager.addMusicsToDevice(musics, SerialS, location);
        // Together these two checks make the script exact: no question came without an answer
        // ready, and as many boxes were shown as the row lists.
        QCOMPARE(ui.unanswered, 0);
        QCOMPARE(ui.boxes.size(), boxes.size());
        for (const AskedBox &box : qAsConst(ui.boxes))
            QCOMPARE(box.title, QStringLiteral("Confirm overwrite"));
        QCOMPARE(saved.size(), sent ? 1 : 0);
        if (!sent)
            return;
        const MusicPairs pairs = saved.first().at(1).value<MusicPairs>();
        QCOMPARE(slotsOf(pairs), expected);
        QStringList sentNames;
        for (const auto &p : pairs)
            sentNames << p.first->getSongName();
        QCOMPARE(sentNames, names);
        // Picks the rows with several slot dialogues whose first was confirmed, such as {1, -1, 4}
        // and {7, 7}. A row with a single dialogue has no second item list to compare.
        if (location == -1 && slotAnswers.size() > 1 && slotAnswers.first() >= 0) {
            QCOMPARE(ui.modals.first().body.value("displayString").toString(), QStringLiteral("M1"));
            // -1 tells the dialogue that no slot is chosen beforehand.
            QCOMPARE(ui.modals.first().body.value("defaultSlot").toInt(), -1);
            // The second slot question shows the first choice as taken (its objects are gone now).
            const QVariantList before = ui.modals.at(0).body.value("itemList").toList();
            const QVariantList after = ui.modals.at(1).body.value("itemList").toList();
            QCOMPARE(after.size(), 69);
            // The entries are compared as pointers only, without reading the objects behind them.
            // A different pointer at the chosen slot shows that the second dialogue was given
            // another row there.
            QVERIFY(after.at(slotAnswers.first()) != before.at(slotAnswers.first()));
        }
    }

    // The instrument's list read again while a slot question is open (its rows are replaced):
    // the answer goes by the list as it is now, so a slot taken meanwhile is asked about and the
    // next question shows the list read again, with the first choice as taken.
    void listReadAgainDuringSlotQuestion()
    {
        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        emit local->localSoundsReady({}, {});
        plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS);
        ScriptedUi ui;
        QStringList secondShows;
        // Called for each dialogue as it opens, before its scripted answer is used. This is the
        // moment at which the instrument's rows can be swapped under an open question.
        ui.onModal = [&](ModalWindow *modal) {
            if (modal->type() != ModalWindow::Modal_SelectKeyboardSlot)
                return;
            // The dialogue is counted in ui.modals before this hook runs, so size 1 means the
            // first one.
            if (ui.modals.size() == 1) {
                plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS, {4, 6});
                return;
            }
            // Read while the dialogue is open and kept as text, since the row objects may be gone
            // once it closes.
            const QVariantList items = modal->bodyData().value("itemList").toList();
            // Slot 4 shows whether the first choice is laid over the new list, slot 6 whether the
            // new list is used at all.
            for (int slot : {4, 6}) {
                auto *row = qobject_cast<KyMusicObject *>(items.value(slot).value<QObject *>());
                secondShows << (row ? row->displayString() : QString());
            }
        };
        // Slot 4 was free when the first question opened and is taken when its answer is handled;
        // slot 5 is free in both lists.
        ui.modalAnswers << ScriptedUi::click(0, {{"location", 4}}) << ScriptedUi::click(0, {{"location", 5}});
        // The single Yes is for slot 4. Going by the list from before the second reading, no box
        // would appear and the count below would be 0.
        answer(ui, {0});
        QSignalSpy saved(&manager, &MusicManager::musicsReadyForSavingOnKyZidur);
        manager.addMusicsToDevice(
            {musicPlaying(QStringLiteral("M1"), OnBoard), musicPlaying(QStringLiteral("M2"), OnBoard)},
            SerialS, -1);
        QCOMPARE(ui.unanswered, 0);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().title, QStringLiteral("Confirm overwrite"));
        // The box names the occupant that came with the second reading.
        QVERIFY(ui.boxes.first().text.contains(QStringLiteral("Taken 4")));
        QCOMPARE(saved.size(), 1);
        const MusicPairs pairs = saved.first().at(1).value<MusicPairs>();
        QCOMPARE(slotsOf(pairs), (QList<int>{4, 5}));
        // The second question shows the list read again, with the first choice in its slot.
        QCOMPARE(secondShows, (QStringList{"M1", "Taken 6"}));
    }

    // The overwrite questions of both libraries name the slot's item and the new one: each name
    // shows once and as given, whatever placeholder, percent sign or markup it holds.
    void overwriteNames_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("replacement");
        // Filling a text with chained QString::arg() calls would treat "%2" inside the first name
        // as the place for the second, and show "Intro Outro mix" with no new name at the end.
        QTest::newRow("placeholder in the first") << "Intro %2 mix"
                                                  << "Outro";
        QTest::newRow("digit after a percent") << "take%3"
                                               << "Night";
        QTest::newRow("both %1") << "%1"
                                 << "%1";
        QTest::newRow("percent signs") << "50% off"
                                       << "100%";
        // The second name holds the literal characters "&amp;", which have to be read as such on
        // screen; text put into the question unescaped would show a bare "&".
        QTest::newRow("markup") << "<b>x</b>"
                                << "&amp; <i>y</i>";
        QTest::newRow("empty new name") << "Outro"
                                        << "";
    }
    void overwriteNames()
    {
        QFETCH(QString, current);
        QFETCH(QString, replacement);
        // Renders the question as rich text and takes the plain result, so the test compares what
        // the user reads and does not depend on how the names are escaped.
        const auto shown = [](const QString &html) {
            QTextDocument document;
            document.setHtml(html);
            return document.toPlainText();
        };
        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        emit local->localSoundsReady({}, {});
        // The same name is put on music slot 5 and on sound slot 7, so one data row tests the
        // question of each library.
        plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS, {}, {musicSlotRow(SerialS, 5, current)},
             {slotRow(SerialS, 7, current, 500, Me, 1)});
        ScriptedUi ui;
        // One No for each library: only the wording is tested, and declining keeps anything from
        // being sent.
        answer(ui, {1, 1});
        manager.addMusicsToDevice({musicPlaying(replacement, OnBoard)}, SerialS, 5);
        // The new ze-vorod has id 501 against 500 in the slot, so it is another ze-vorod and has
        // to be asked about.
        sounds.addSoundsToDevice({makeSound(fixtures, replacement, 501, Me)}, SerialS, 7);
        QCOMPARE(ui.boxes.size(), 2);
        QCOMPARE(shown(ui.boxes.at(0).text),
                 "Are you sure you want to overwrite the ky-music " + current + " with " + replacement + "?");
        QCOMPARE(shown(ui.boxes.at(1).text),
                 "Are you sure you want to overwrite the ze-vorod " + current + " with " + replacement + "?");
    }

    // Moves: onto a free slot nothing is asked; onto a taken one only Yes moves.
    void moves_data()
    {
        // Slots 5 and 9 are filled by moves(), and the move starts from 5. That makes 8 the free
        // destination and 9 the taken one.
        QTest::addColumn<int>("dest");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<bool>("moved");
        QTest::newRow("free slot") << 8 << QList<int>{} << true;
        QTest::newRow("taken, yes") << 9 << QList<int>{0} << true;
        QTest::newRow("taken, no") << 9 << QList<int>{1} << false;
        QTest::newRow("taken, dismissed") << 9 << QList<int>{2} << false;
    }
    void moves()
    {
        QFETCH(int, dest);
        QFETCH(QList<int>, boxes);
        QFETCH(bool, moved);
        MusicManager manager;
        SoundManager sounds;
        plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS, {5, 9});
        ScriptedUi ui;
        answer(ui, boxes);
        QSignalSpy asked(&manager, &MusicManager::moveMusicInDeviceAsked);
        manager.moveMusicInDevice(5, dest, SerialS);
        // Checked before the event loop turns: the call itself must return without opening a box.
        QVERIFY(ui.boxes.isEmpty());
        // The question and the move come on later turns of the loop; a moment after, nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(ui.boxes.size() >= boxes.size() && asked.size() >= (moved ? 1 : 0), 20000);
        QTest::qWait(100);
        QCOMPARE(ui.boxes.size(), boxes.size());
        QCOMPARE(asked.size(), moved ? 1 : 0);
    }

    // Removing from a custom or the community list: only Yes removes, each row by its id.
    void removeFromLibraryLists_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("removed");
        QTest::newRow("custom, yes") << int(KyList::Custom) << 0 << "Remove from list" << 2;
        QTest::newRow("custom, dismissed") << int(KyList::Custom) << 2 << "Remove from list" << 0;
        QTest::newRow("community, yes") << int(KyList::Shared) << 0 << "Remove from the community list" << 2;
        QTest::newRow("community, no") << int(KyList::Shared) << 1 << "Remove from the community list" << 0;
    }
    void removeFromLibraryLists()
    {
        QFETCH(int, type);
        QFETCH(int, box);
        QFETCH(QString, title);
        QFETCH(int, removed);
        MusicManager manager;
        const auto listType = KyList::Type(type);
        // The same name and rows serve both list types; the type alone decides which question is
        // asked and which signal goes out.
        const KyListPtr record = KyListPtr::create(QStringLiteral("<Mine>"), listType);
        auto *list = new KyListObject(record, &manager);
        // "One" and "Two" have to pass the filter of the custom list and also that of the
        // community list, "Other" neither; the row count below checks this for the type being run.
        emit local->localMusicsReady({storedMusicRow("One", 21, {"<Mine>"}, 0, 1),
                                      storedMusicRow("Two", 22, {"<Mine>"}, 0, 1),
                                      storedMusicRow("Other", 23)},
                                     {});
        // The rows to remove are positions in the filtered model, so the filter has to be set
        // before the removal is asked for.
        manager.getLocalMusicModel()->setFilteringList(record);
        QCOMPARE(manager.getLocalMusicModel()->rowCount(), 2);
        ScriptedUi ui;
        answer(ui, {box});
        QSignalSpy fromList(&manager, &MusicManager::removeMusicsFromListAsked);
        QSignalSpy fromCommunity(&manager, &MusicManager::removeMusicsFromCommunityListAsked);
        // Row 7 lies beyond the two rows shown and has to be ignored: the request holds ids 21 and
        // 22 only.
        manager.removeMusicsFromList({0, 1, 7}, list);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().title, title);
        if (listType == KyList::Custom)
            QVERIFY(ui.boxes.first().text.contains("&lt;Mine&gt;"));
        // Every music of the selection in one request.
        QSignalSpy &spy = listType == KyList::Custom ? fromList : fromCommunity;
        QCOMPARE(spy.size(), removed ? 1 : 0);
        QCOMPARE((listType == KyList::Custom ? fromCommunity : fromList).size(), 0);
        QList<int> ids;
        for (const auto &args : qAsConst(spy))
            ids << args.at(0).value<QList<int>>();
        // Sorted because the order of the ids within the request is not part of what is tested.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, removed ? (QList<int>{21, 22}) : QList<int>{});
        if (removed && listType == KyList::Custom)
            QCOMPARE(fromList.first().at(1).toString(), QStringLiteral("<Mine>"));
    }

    // Removing va-rezes from an instrument: each one's hidden ze-vorods that no other slot
    // uses go before its slot; two games sharing one pass it with the second, since the first
    // game's slot counts as empty by then.
    void removeGames()
    {
        const InstrumentIdentifier shared(500, Me, QStringLiteral("Shared"), 1);
        const InstrumentIdentifier alsoUsed(501, Me, QStringLiteral("Also used"), 1);
        // Builds a music slot row that also lists the ze-vorods it uses, under "instruments". The
        // manager works out from these sets whether a ze-vorod is still needed by another slot.
        auto usingSounds = [](int slot, const QString &name, bool game, QSet<InstrumentIdentifier> used) {
            KyModelDisplayData row = musicSlotRow(SerialS, slot, name, game);
            row.otherData().insert(QStringLiteral("instruments"), QVariant::fromValue(used));
            return row;
        };
        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        // The visible sound slots are numbered from 0, so their count is also the index of the
        // first hidden slot.
        const int hidden = ThreadKyZidur::numVisibleSounds(KyDevice::Type_KyZidurS);
        // Slot 30 uses both ze-vorods, 31 only the shared one, and the plain music in 40 the
        // other. Removing 30 frees nothing, since 31 and 40 still use them; removing 31 then frees
        // the shared one. The one used by slot 40 stays.
        KyListObject *list =
            plug(manager, sounds, KyDevice::Type_KyZidurS, SerialS, {},
                 {usingSounds(30, "Game A", true, {shared, alsoUsed}),
                  usingSounds(31, "Game B", true, {shared}), usingSounds(40, "Plain", false, {alsoUsed})},
                 {slotRow(SerialS, hidden, shared.name, shared.id, shared.userId, 1),
                  slotRow(SerialS, hidden + 1, alsoUsed.name, alsoUsed.id, alsoUsed.userId, 1)});
        auto *proxy = qobject_cast<KyProxyModel *>(manager.getKyZidurMusicProxyModel(SerialS));
        QVERIFY(proxy);
        // Both managers write to one list because the order between their requests matters, and
        // two separate spies would not show it.
        QStringList requests;
        connect(&sounds, &SoundManager::removeSoundFromDeviceAsked, &manager,
                [&requests](QString, int slot) { requests << QStringLiteral("sound %1").arg(slot); });
        connect(&manager, &MusicManager::removeMusicFromDeviceAsked, &sounds,
                [&requests](QString, int slot) { requests << QStringLiteral("music %1").arg(slot); });
        ScriptedUi ui;
        // The first call is dismissed and must ask for nothing; the second, with the same rows,
        // gets Yes.
        ui.boxAnswers << ScriptedUi::dismiss() << ScriptedUi::yes();
        // removeMusicsFromList() takes rows of the proxy model as displayed, so the slots 30 and
        // 31 have to be mapped first.
        const QList<int> rows{proxy->mapRowFromSource(30), proxy->mapRowFromSource(31)};
        manager.removeMusicsFromList(rows, list);
        QVERIFY(requests.isEmpty());
        manager.removeMusicsFromList(rows, list);
        QCOMPARE(ui.boxes.size(), 2);
        QCOMPARE(ui.boxes.last().title, QStringLiteral("Remove from di-radud"));
        QCOMPARE(requests, (QStringList{"music 30", QStringLiteral("sound %1").arg(hidden), "music 31"}));
    }

    // The whole way on the simulated S, a re-raror Eda plugged too: a bundle dropped on a key
    // of the S, the sound it needs put first, then the music; the worker receives them in
    // that order and both end on the instrument.
    void simulatedInstrumentOrder()
    {
        // The Pro is plugged only as a witness: anything written to it by mistake would show in
        // the log of received slots.
        auto s = simInstrument(KySimInstrument::Model_S, SerialS.toLatin1(), Me, "me");
        auto pro = simInstrument(KySimInstrument::Model_Pro, SerialPro.toLatin1(), Me, "me");
        const KySoundPtr needed = makeSound(fixtures, "Needed", 400, Me);
        const KyMusicPtr first = makeMusic("On board");
        for (const auto &instrument : {s, pro})
            instrument->setMusic(0, first->toKyMusicBinary());
        // The library holds the ze-vorod the dropped music plays.
        QSignalSpy soundAdded(local, &ThreadLocal::soundHasBeenAdded);
        // Stored by the real database worker. With Conflict_KeepBoth a name that is already there
        // leads to no question.
        local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{needed}), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        QTRY_COMPARE(soundAdded.size(), 1);

        MusicManager manager;
        SoundManager sounds;
        manager.setSoundManager(&sounds);
        // The sound manager was created after the ze-vorod was stored, so it is given the list by
        // hand, read from the database for the user Me.
        emit local->localSoundsReady(
            local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {Me})),
            {});
        // The worker runs on its own thread, and context lives on the test's thread, so these
        // lambdas are queued to it and the list needs no lock. context is declared after the list
        // and so destroyed first, which ends the connections while the list still exists.
        QStringList received;
        QObject context;
        connect(worker, &ThreadKyZidur::importSoundDisplayDataFinished, &context,
                [&received](QString serial, int slot, KyModelDisplayData) {
                    received << QStringLiteral("sound %1 %2").arg(serial).arg(slot);
                });
        connect(worker, &ThreadKyZidur::importMusicDisplayDataFinished, &context,
                [&received](QString serial, int slot, KyModelDisplayData) {
                    received << QStringLiteral("music %1 %2").arg(serial).arg(slot);
                });
        KySimBus::instance().plug(s);
        KySimBus::instance().plug(pro);
        // Announces the user who owns both instruments; the music models of the two are then
        // waited for.
        emit local->userIdChanged(Me, "me");
        QTRY_VERIFY_WITH_TIMEOUT(
            manager.getKyZidurMusicModel(SerialS) && manager.getKyZidurMusicModel(SerialPro), WaitMs);
        // Queued, so the slot runs on the worker's thread and not on the test's.
        for (const QString &serial : {SerialS, SerialPro})
            QMetaObject::invokeMethod(worker, "handleUpdateDone", Qt::QueuedConnection,
                                      Q_ARG(QString, serial));
        auto *model = qobject_cast<KyMusicModel *>(manager.getKyZidurMusicModel(SerialS));
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(0)->displayString(), QStringLiteral("On board"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(sounds.getDeviceSoundModel(SerialS) &&
                                     sounds.getDeviceSoundModel(SerialS)->objectAt(0)->isOnDevice(),
                                 WaitMs);
        KyListObject *list = manager.getDefaultListModel()->getListFromSerialNumber(SerialS);
        // The drop has to wait until the first reading of the S is over, with its music, its
        // sounds and the busy mark all settled.
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        // Clears what the first reading logged, so that the positions looked up later come from
        // the drop alone.
        received.clear();

        QTemporaryDir dir;
        // The loops ask for the id, user and name of the ze-vorod stored above, which the library
        // holds and the instrument does not. The manager can therefore offer to put it there
        // first.
        const KyMusicPtr dropped =
            musicPlaying("Dropped", InstrumentIdentifier(needed->getID(), Me, needed->getName(), 1));
        QVERIFY(writeBytes(dir.filePath("d.kymusic"), dropped->toKyMusicBinary()));
        ScriptedUi ui;
        // The missing-sound question, then the sound's slot.
        ui.modalAnswers << ScriptedUi::click(0) << ScriptedUi::click(0, {{"location", 12}});
        // For slot 0, which holds "On board" and is where the file is dropped.
        ui.boxAnswers << ScriptedUi::yes();
        manager.importMusicsFromFiles({QUrl::fromLocalFile(dir.filePath("d.kymusic"))}, list, 0);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(0)->displayString(), QStringLiteral("Dropped"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sounds.getDeviceSoundModel(SerialS)->objectAt(12)->displayString(),
                                  QStringLiteral("Needed"), WaitMs);
        QCOMPARE(ui.boxes.size(), 1);
        QVERIFY(ui.modals.first().title.startsWith("Your ky-musics need the following ze-vorods"));
        QCOMPARE(ui.modals.at(1).type, ModalWindow::Modal_SelectKeyboardSlot);
        // The sound's slot before the music's, on the S alone.
        const int soundAt = received.indexOf(QStringLiteral("sound %1 12").arg(SerialS));
        // indexOf() gives -1 for an entry that is absent. Since soundAt must be at least 0 and
        // musicAt greater, the check also fails if the music never arrived.
        const int musicAt = received.indexOf(QStringLiteral("music %1 0").arg(SerialS));
        QVERIFY2(soundAt >= 0 && musicAt > soundAt, qPrintable(received.join(", ")));
        for (const QString &r : qAsConst(received))
            QVERIFY2(!r.contains(SerialPro), qPrintable(r));
        // Looks into the simulated instrument itself, beside the models that show what the worker
        // reported.
        QVERIFY(!s->music(0).isEmpty());

        // The worker is shared with the whole run, so the instruments are unplugged and the user
        // logged out. Waiting for the model to go lets the removal reach the manager while it
        // still exists.
        KySimBus::instance().unplug(s);
        KySimBus::instance().unplug(pro);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.getKyZidurMusicModel(SerialS), WaitMs);
        emit local->userIdChanged(0, QString());
    }
};

// The include below brings in what moc generates for the class. It is needed because a class with
// Q_OBJECT is defined here in a .cpp and not in a header.
QTEST_MAIN(TestMusicTransfer)
#include "tst_musiclibrary_transfer.moc"
