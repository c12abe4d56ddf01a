// Loading a va-reze onto an instrument: the grade, the ".kygame" reader, the instrument
// choice, the ze-vorods sent, and a game carried to the simulated di-radud and read back,
// with the real database and device workers.
#include "../database/LibraryTestSupport.h"
#include "../sound/ScriptedUi.h"
#include "../sound/SoundLibraryFixture.h"
#include "../support/DeviceWorkerRig.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "GameFixture.h"
#include "KyDeviceProxyModel.h"
#include "KyGameDataGetter.h"
#include "KyGameMetadata.h"
#include "KyMusicMetadata.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"
#include "WorldManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// One user id runs through the fixtures: it owns the ze-vorods and device records, the library
// query selects by it, and the logged-in user lookup set in initTestCase returns it. A ze-vorod
// made under another id would not be picked up by sendLibrary.
constexpr int Me = 5;
constexpr int WaitMs = 30000;
// Names both the instrument whose rows plugRows hands over by hand and the simulated one plugged
// in simulatedInstrument, so both use the same key in SoundManager.
const QString Serial = QStringLiteral("SNTEST000001");
using Pairs = QVector<QPair<KySoundConstPtr, int>>;
using Sounds = QVector<KySoundConstPtr>;

// A game whose loops play the given ze-vorod ids (owner Me), with star steps 10/20/30.
KyGamePtr makeGame(int gameId, const QList<int> &loopIds, int events = 2,
                   const QVector<KySoundPtr> &integrated = {}, const QVector<KySoundPtr> &system = {})
{
    // The title is derived from the id, and later checks rely on it: game 77 must be asked about
    // as "Quest 77", and game 91 read back as "Quest 91".
    return makeVaReze(QStringLiteral("Quest %1").arg(gameId), gameId, loopIds, Me, QStringLiteral("Loop"),
                      events, integrated, system);
}

// The serial doubles as the name, which is why the refusal text for the record "P" can be checked
// as "the di-radud P". The record is plugged in every case; only connected and busy vary, so a
// disconnected instrument still has a record to list.
KyDevicePtr deviceRecord(const QString &serial, KyDevice::Type type, bool connected, bool busy)
{
    auto d = KyDevicePtr::create(type);
    d->setSerialNumber(serial);
    d->setName(serial);
    d->setOwnerId(Me);
    d->setPlugged(true);
    d->setConnected(connected);
    d->setBusy(busy);
    return d;
}

// Prints the slot only when it is not -1, so comparing with a list of bare names also checks that
// no slot was set. A pair ("Int 601", -1) gives "Int 601"; with slot 4 it would give "Int 601",
// "slot 4?" and the comparison would fail.
QStringList names(const Pairs &pairs)
{
    QStringList out;
    for (const auto &p : pairs) {
        out << p.first->getName();
        if (p.second != -1)
            out << QStringLiteral("slot %1?").arg(p.second);
    }
    return out;
}

QStringList names(const Sounds &sounds)
{
    QStringList out;
    for (const auto &s : sounds)
        out << s->getName();
    return out;
}

} // namespace

// Answers the slot question's list: one entry per music slot.
class MusicSlotsDouble : public QObject
{
    Q_OBJECT
public:
    QStringList asked;
    // The class offers nothing but QObject to its user, so this is reached by name through the
    // meta-object: the name, the QString argument and the QVariantList result must stay as they
    // are.
    Q_INVOKABLE QVariantList getMusicsInDeviceForQML(QString serialNumber)
    {
        // The four entries are invalid variants, as only their number matters: deviceChoice checks
        // that the slot question's itemList has 4.
        asked << serialNumber;
        QVariantList musicSlots;
        for (int i = 0; i < 4; ++i)
            musicSlots << QVariant();
        return musicSlots;
    }
};

// The database and device workers are started once and shared by all the cases, while each case
// builds its own SoundManager or WorldManager. What a case leaves in the database is therefore
// seen by the next one, so the cases that store ze-vorods empty it at their end.
class TestWorldLoad : public QObject
{
    Q_OBJECT

    SoundFixtures fixtures;
    DeviceWorkerRig rig;
    // Borrowed from the rig, like the worker below: null until initTestCase has started it, and
    // not to be used after cleanupTestCase has stopped it.
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;
    // Holds the game files and the data folders of the WorldManagers; it is removed with the test
    // object.
    QTemporaryDir dir;

    // Stores one ze-vorod and waits for the database's answer. Returns its database id, or -1 if
    // nothing is reported within 5 seconds, so callers check for a result above 0.
    int store(const KySoundPtr &sound)
    {
        // The spy must listen before the call, or a quick answer would be missed.
        QSignalSpy added(local, &ThreadLocal::soundHasBeenAdded);
        // Keeping both on a conflict lets the "two in the library" row store two ze-vorods with
        // the same id 604.
        local->addNewSounds(KyLibraryItem::ofSounds(QVector<KySoundConstPtr>{sound}), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        // wait() only returns true for a signal that comes after it starts, so an answer already
        // recorded has to be looked for first.
        if (added.isEmpty() && !added.wait(5000))
            return -1;
        return added.last().at(0).value<KyModelDisplayData>().databaseId();
    }

    // Emits the database worker's own signal with the stored rows of Me. A signal is not kept for
    // later listeners, so the SoundManager under test has to be built before this is called.
    void sendLibrary()
    {
        emit local->localSoundsReady(
            local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {Me})),
            {});
    }

    // Gives a di-ridev I's slots to the manager, as the worker would: empty but `filled`.
    static void plugRows(SoundManager &manager, const QList<KyModelDisplayData> &filled)
    {
        // Both slots are invoked by their names as text: renaming one still compiles, and the call
        // then fails only when the test runs. The device is announced first, then its rows.
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList", Q_ARG(KyDevicePtr, [] {
            auto d = deviceRecord(Serial, KyDevice::Type_KyZidurS, true, false);
            // The major version is asked from the worker's own table rather than written here, so
            // the record stays a supported one when that number moves.
            d->setApiVersion(
                Version(ThreadKyZidur::currentlySupportedApiMajor(KyDevice::Type_KyZidurS), 0, 0));
            return d;
        }()));
        // The list is built so that a row's position equals its slot number, which is what lets a
        // filled row replace the empty one at its own index. A ze-vorod given for slot 150 lands
        // in rows[150]; an index of numSounds or more would be out of range.
        QList<KyModelDisplayData> rows;
        for (int slot = 0; slot < ThreadKyZidur::numSounds(KyDevice::Type_KyZidurS); ++slot)
            rows << slotRow(Serial, slot);
        for (const KyModelDisplayData &row : filled)
            rows[row.indexInDevice()] = row;
        QMetaObject::invokeMethod(&manager, "addKyZidurSoundModel", Q_ARG(QString, Serial),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
    }

    // Returns the full path, or an empty string if the file could not be written; gameFiles checks
    // for that before reading.
    QString writeGame(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }

private slots:
    // The order counts: the worker pointers can be taken only from a started rig, and the types
    // must be registered before a case spies on or queues a signal that carries them.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(fixtures.generate());
        QVERIFY(rig.start());
        local = rig.local;
        worker = rig.worker;
        // This is a process-wide hook, not a member of the test, so cleanupTestCase has to put the
        // default back.
        KySoundEnvironment::instance().loggedInUserGuid = [] { return Me; };
        // The names are spelled as signal signatures are normalized, hence the space in "> >". The
        // queued connection in simulatedInstrument can only copy arguments whose types are known
        // by name.
        qRegisterMetaType<Pairs>("QVector<QPair<KySoundConstPtr,int> >");
        qRegisterMetaType<Sounds>("QVector<KySoundConstPtr>");
        qRegisterMetaType<KyMusicPtr>("KyMusicPtr");
    }

    void cleanupTestCase()
    {
        // Replaces the whole environment by a fresh one, which drops the user lookup, before the
        // workers are stopped.
        KySoundEnvironment::instance() = KySoundEnvironment();
        QVERIFY(rig.stop(WaitMs));
    }

    // The grade written into the game from the stars already won.
    void grade_data()
    {
        // The game's steps are 10, 20 and 30, so 1, 2 or 3 stars give the step of the same rank,
        // and a count outside that range gives 0. In development mode the stars do not count and
        // the grade is the number of events less one: 5 events give 4, and none gives -1.
        QTest::addColumn<int>("stars");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("grade");
        QTest::newRow("no star") << 0 << false << 5 << 0;
        QTest::newRow("one star") << 1 << false << 5 << 10;
        QTest::newRow("two stars") << 2 << false << 5 << 20;
        QTest::newRow("three stars") << 3 << false << 5 << 30;
        QTest::newRow("four stars: no step") << 4 << false << 5 << 0;
        QTest::newRow("development mode: last event") << 1 << true << 5 << 4;
        QTest::newRow("development mode, no events") << 3 << true << 0 << -1;
    }
    void grade()
    {
        QFETCH(int, stars);
        QFETCH(bool, devMode);
        QFETCH(int, events);
        QFETCH(int, grade);
        const KyGamePtr game = makeGame(1, {}, events);
        QCOMPARE(WorldManager::gradeForStars(*game->getMetadata()->getGameMetadata(), stars, devMode), grade);
    }

    // Reading ".kygame" files: what is refused, and with or without a message box.
    void gameFiles_data()
    {
        // All the files are written before the first row runs, so each row needs a file name of
        // its own or it would overwrite another's. A row that should parse must use game id 41,
        // which gameFiles checks for each parsed game.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("informative");
        const KyGamePtr good = makeGame(41, {600});
        QTest::newRow("valid") << writeGame("good.kygame", good->toKyGameBinary()) << true << true
                               << QString() << QString();
        // The music reader upgrades versions 1 to 3 as it parses: an older game is read as a
        // version 4 one. A newer one is kept as it is and refused.
        KyGamePtr old = makeGame(41, {600});
        old->setFileVersion(3);
        QTest::newRow("version 3, upgraded")
            << writeGame("old.kygame", old->toKyGameBinary()) << true << true << QString() << QString();
        KyGamePtr newer = makeGame(44, {600});
        newer->setFileVersion(5);
        // The box quotes the file name and both version numbers, so the expected text has to
        // follow the name given here and the version set just above.
        QTest::newRow("version 5") << writeGame("newer.kygame", newer->toKyGameBinary()) << true << false
                                   << "va-reze not compatible"
                                   << "newer.kygame version: 5, supported version: 4";
        QByteArray corrupt = good->toKyGameBinary();
        // Keeping only the first third of the bytes makes the data end before the game is
        // complete.
        corrupt.truncate(corrupt.size() / 3);
        QTest::newRow("corrupt") << writeGame("bad.kygame", corrupt) << true << false
                                 << "Impossible to import file bad.kygame"
                                 << "The file may be corrupted.";
        // A plain music with fresh metadata has no game part. It is still written through KyGame,
        // so the file differs from a good one in its content and not in its format or suffix.
        KyMusicPtr plain = makeGame(43, {600})->cloneAs<KyMusic>();
        plain->setMetadata(QSharedPointer<KyMusicMetadata>::create());
        QTest::newRow("music without game metadata")
            << writeGame("plain.kygame", KyGame(*plain).toKyGameBinary()) << true << false
            << "Impossible to import file plain.kygame"
            << "The file may be corrupted.";
        // The same bytes as the valid row, so the suffix alone causes the refusal: it is compared
        // with its case, and no box is shown.
        QTest::newRow("suffix in capitals")
            << writeGame("caps.KYGAME", good->toKyGameBinary()) << true << false << QString() << QString();
        QTest::newRow("not a local file")
            << "http://127.0.0.1:1/good.kygame" << false << false << QString() << QString();
    }
    void gameFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, local);
        QFETCH(bool, parsed);
        QFETCH(QString, box);
        QFETCH(QString, informative);
        QVERIFY(!file.isEmpty());
        ScriptedUi ui;
        // Queued for every row, also those that expect no box; the number of boxes is what tells
        // them apart below.
        ui.boxAnswers << ScriptedUi::yes(QMessageBox::Ok);
        QString informativeSeen;
        // The scripted box is checked for its title; the informative text is caught from the
        // announcer's signal. The lambda writes to a local variable while the announcer is shared,
        // so the connection is cut right after the read.
        QMetaObject::Connection seen =
            connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
                    [&](int, int, QString, QString, QString info, QString, int) { informativeSeen = info; });
        // fromLocalFile turns a path into a file URL; the http row must keep its scheme, so it is
        // parsed as it stands.
        const KyGamePtr game =
            KyGameDataGetter::getKyGameFromUrl(local ? QUrl::fromLocalFile(file) : QUrl(file));
        disconnect(seen);
        QCOMPARE(bool(game), parsed);
        QCOMPARE(ui.boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty()) {
            QCOMPARE(ui.boxes.first().title, box);
            QCOMPARE(informativeSeen, informative);
        }
        if (parsed) {
            // Files of version 3 and 4 both end here with version 4, as the older one is upgraded
            // while it is read.
            QCOMPARE(game->getMetadata()->getGameMetadata()->getGameId(), 41);
            QCOMPARE(game->getFileVersion(), 4);
        }
    }

    // Choosing the instrument: which dialogs, which footer error, what is sent.
    void deviceChoice_data()
    {
        // "A:2:1:0" is an instrument with serial A, of type 2, connected and not busy. In the
        // answers, "0:B" presses button 0 with B selected, and button 1 cancels.
        QTest::addColumn<QStringList>("devices"); // serial:type:connected:busy
        QTest::addColumn<QStringList>("answers"); // button:serial ("-" none, "gone" delete it first)
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("sentTo");
        const QString busyText = "This device is currently busy, please wait or select another device.";
        const QString goneText = "This device is disconnected, please connect it or select another device.";
        // A is busy and C is not connected, which leaves B as the only usable one: no instrument
        // question is asked, only the slot, and the game goes to B.
        QTest::newRow("one available among busy ones")
            << QStringList{"A:2:1:1", "B:2:1:0", "C:3:0:0"} << QStringList{"0:slot"} << QStringList{"slot"}
            << QString() << "B";
        QTest::newRow("none plugged") << QStringList{} << QStringList{"0:-"}
                                      << QStringList{"Select a di-radud"} << QString() << QString();
        QTest::newRow("several, the second")
            << QStringList{"A:2:1:0", "B:3:1:0"} << QStringList{"0:B", "0:slot"}
            << QStringList{"Select a di-radud", "slot"} << QString() << "B";
        // Three answers but two titles: picking the busy A only puts an error in the footer, and
        // the same dialog takes the next answer, C.
        QTest::newRow("busy, then a free one")
            << QStringList{"A:2:1:1", "B:3:1:0", "C:2:1:0"} << QStringList{"0:A", "0:C", "0:slot"}
            << QStringList{"Select a di-radud", "slot"} << busyText << "C";
        QTest::newRow("disconnected, then cancel")
            << QStringList{"A:2:0:0", "B:3:1:0", "C:2:1:0"} << QStringList{"0:A", "1:C"}
            << QStringList{"Select a di-radud"} << goneText << QString();
        QTest::newRow("the only one is a re-raror Eda")
            << QStringList{"P:1:1:0"} << QStringList{"0:-"} << QStringList{"This device is not compatible"}
            << QString() << QString();
        QTest::newRow("re-raror Eda picked among several")
            << QStringList{"P:1:1:0", "B:3:1:0"} << QStringList{"0:P", "0:-"}
            << QStringList{"Select a di-radud", "This device is not compatible"} << QString() << QString();
        QTest::newRow("cancel") << QStringList{"A:2:1:0", "B:3:1:0"} << QStringList{"1:A"}
                                << QStringList{"Select a di-radud"} << QString() << QString();
        QTest::newRow("cancel the slot") << QStringList{"B:3:1:0"} << QStringList{"1:slot"}
                                         << QStringList{"slot"} << QString() << QString();
        QTest::newRow("chosen instrument gone during the wait")
            << QStringList{"A:2:1:1", "B:3:1:0", "C:2:1:0"} << QStringList{"0:A", "0:gone"}
            << QStringList{"Select a di-radud"} << busyText << QString();
    }
    // Runs loadGame through its dialogs with scripted answers, then compares the titles asked, the
    // last footer error and the instrument the game is sent to. Nothing blocks in between, so the
    // results are waited for.
    void deviceChoice()
    {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, titles);
        QFETCH(QString, footer);
        QFETCH(QString, sentTo);

        const QString path = writeGame("stored.kygame", makeGame(77, {}).data()->toKyGameBinary());
        // Each row gets its own data folder, named from the hash of its tag, so that no row finds
        // what another one saved.
        WorldManager world(nullptr, dir.filePath("data-" + QString::number(qHash(QTest::currentDataTag()))));
        // loadGame(77) looks the game up by id among the stored ones, so the file written above
        // has to be listed here first.
        world.setStoredGames({{77, Version(1, 0, 0), path}});
        DeviceManager deviceManager(DeviceWorkers{}, nullptr);
        DeviceListModel *list = deviceManager.getDeviceListModel();
        list->setCurrentUserIdProvider([] { return 0; });
        for (const QString &d : devices) {
            const QStringList f = d.split(':');
            bool isNew = false;
            list->addDevice(deviceRecord(f[0], KyDevice::Type(f[1].toInt()), f[2] == "1", f[3] == "1"),
                            &isNew);
        }
        SoundManager soundManager;
        MusicSlotsDouble music;
        // Has to come before loadGame, which takes the instruments, the ze-vorods and the music
        // slots from these three.
        world.setLoadServices(&deviceManager, &soundManager, &music);

        ScriptedUi ui;
        // The instrument dialog stays open across its questions: a footer error asks again.
        QString footerSeen;
        // Turns each "button:serial" text into a function called with the dialog it answers. The
        // button and serial are captured by value, so each answer keeps its own, while ui and
        // footerSeen are shared by reference.
        for (const QString &a : answers) {
            const int button = a.section(':', 0, 0).toInt();
            const QString serial = a.section(':', 1);
            ui.modalAnswers << [=, &ui, &footerSeen](ModalWindow *modal) {
                if (modal->type() == ModalWindow::Modal_SelectDeviceFromList &&
                    !modal->property("watched").toBool()) {
                    // The mark keeps a second answer on the same dialog from connecting again.
                    // With two connections, one footer error would take two answers from the
                    // queue.
                    modal->setProperty("watched", true);
                    connect(modal, &ModalWindow::footerDataChanged, modal,
                            [&ui, &footerSeen, modal](QVariantMap f) {
                                footerSeen = f.value("error").toString();
                                // With no answer left, the dialog just stays open with its error.
                                if (ui.modalAnswers.isEmpty())
                                    return;
                                const ScriptedUi::ModalAnswer next = ui.modalAnswers.dequeue();
                                // The next answer runs from the event loop, once the dialog has
                                // finished reporting its error, instead of inside that signal.
                                // With the dialog as context, the call is dropped if the dialog is
                                // deleted first.
                                QTimer::singleShot(0, modal, [next, modal]() { next(modal); });
                            });
                }
                // What the dialog would return from its page: the slot question reads "location",
                // the instrument question "selectedList". The slot 3 given here is the one
                // expected in the signal at the end.
                QVariantMap out;
                if (serial == "slot")
                    out["location"] = 3;
                else if (serial == "gone") {
                    // Its row leaves the dialog's list while the dialog waits: nothing is selected.
                    list->removeDevice("A");
                    out["selectedList"] = QVariant::fromValue<QObject *>(list->getDevice("A"));
                } else if (serial != "-")
                    out["selectedList"] = QVariant::fromValue<QObject *>(list->getDevice(serial));
                else
                    out["selectedList"] = QVariant::fromValue<QObject *>(nullptr);
                // click() only builds an answer; the second pair of brackets runs it on this
                // dialog now.
                ScriptedUi::click(button, out)(modal);
            };
        }
        QSignalSpy sent(&world, &WorldManager::loadGameOnDevice);
        world.loadGame(77);
        // Deletes at once what loadGame has already passed to deleteLater, rather than leaving it
        // for a later turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The questions follow one another through the loop, each after the answer before it.
        const auto seen = [&ui] {
            // The slot question is recognized by its type and listed as "slot", so the rows do not
            // depend on its title.
            QStringList titlesSeen;
            for (const AskedModal &m : ui.modals)
                titlesSeen << (m.type == ModalWindow::Modal_SelectKeyboardSlot ? QStringLiteral("slot")
                                                                               : m.title);
            return titlesSeen;
        };
        QTRY_COMPARE_WITH_TIMEOUT(seen(), titles, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(footerSeen, footer, 20000);
        QCOMPARE(ui.unanswered, 0);
        if (titles.first() == "Select a di-radud")
            QCOMPARE(ui.modals.first().body.value("description").toString(),
                     QStringLiteral("Select the di-radud that you want to play with:"));
        if (titles.contains("This device is not compatible"))
            QCOMPARE(ui.modals.last().body.value("text").toString(),
                     QStringLiteral("Sorry, but the di-radud P is not compatible with the va-reze."));
        // The slot question names the game and the instrument's keyboard.
        if (titles.contains("slot")) {
            // In each row that asks for a slot, it is the last question, so the last dialog seen
            // is the right one to inspect.
            const AskedModal &slotModal = ui.modals.last();
            QCOMPARE(slotModal.body.value("displayString").toString(), QStringLiteral("Quest 77"));
            QCOMPARE(slotModal.body.value("defaultSlot").toInt(), -1);
            QCOMPARE(slotModal.body.value("itemList").toList().size(), 4);
        }
        // Each load's instrument list goes with its dialog.
        QTRY_VERIFY(!world.findChild<KyDeviceProxyModel *>());
        // For rows that send nothing this passes at once, which is why it comes after the waits
        // for the titles and the footer.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), sentTo.isEmpty() ? 0 : 1, 20000);
        if (!sentTo.isEmpty()) {
            // The first argument is the serial and the fifth the slot, here the 3 that the
            // scripted answer gave.
            QCOMPARE(sent.first().at(0).toString(), sentTo);
            QCOMPARE(sent.first().at(4).toInt(), 3);
        }
    }

    // No game is stored and no services are set, so the id alone must stop the load.
    void unknownGame()
    {
        WorldManager world(nullptr, dir.filePath("data-unknown"));
        ScriptedUi ui;
        QSignalSpy sent(&world, &WorldManager::loadGameOnDevice);
        // Must be set before the call. It also makes the test fail if the message is not logged,
        // so the text is part of what is checked.
        QTest::ignoreMessage(QtCriticalMsg, "file doesn't exist");
        world.loadGame(12345);
        // The user is told why nothing loads, and nothing is sent.
        QTRY_COMPARE(ui.modals.size(), 1);
        QCOMPARE(ui.modals.first().title, QStringLiteral("This va-reze is not in your library yet"));
        QVERIFY(sent.isEmpty());
    }

    // The ze-vorods sent with a game: what the instrument lacks, from the game or the library.
    void sounds_data()
    {
        // Each loop id is looked for on the instrument, then in the game, then in the library, and
        // the first place that has it decides. The system ze-vorods are listed apart from the
        // loops and come from the game.
        QTest::addColumn<QList<int>>("loops");
        QTest::addColumn<QStringList>("onDevice");   // id:name:version
        QTest::addColumn<QStringList>("library");    // id:name
        QTest::addColumn<QStringList>("integrated"); // id:name
        QTest::addColumn<QStringList>("system");     // id:name
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("systemSent");
        // The match is by id: 600 is on the instrument as "Renamed" version 9, so neither the
        // game's copy nor the library's is sent.
        QTest::newRow("on the instrument under another name and version")
            << QList<int>{600} << QStringList{"600:Renamed:9"} << QStringList{"600:Lib 600"}
            << QStringList{"600:Int 600"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("integrated beats the library")
            << QList<int>{601} << QStringList{} << QStringList{"601:Lib 601"} << QStringList{"601:Int 601"}
            << QStringList{} << QStringList{"Int 601"} << QStringList{};
        QTest::newRow("two integrated: the last")
            << QList<int>{602} << QStringList{} << QStringList{}
            << QStringList{"602:First 602", "602:Last 602"} << QStringList{} << QStringList{"Last 602"}
            << QStringList{};
        QTest::newRow("from the library")
            << QList<int>{603} << QStringList{} << QStringList{"603:Lib 603"} << QStringList{}
            << QStringList{} << QStringList{"Lib 603"} << QStringList{};
        // "last" is not a name but a mark: sounds() replaces it with the last library row once the
        // library is loaded.
        QTest::newRow("two in the library: the later row")
            << QList<int>{604} << QStringList{} << QStringList{"604:Lib 604 a", "604:Lib 604 b"}
            << QStringList{} << QStringList{} << QStringList{"last"} << QStringList{};
        // An id found in no place is left out without stopping the others or reporting a failure
        // through the lists.
        QTest::newRow("nowhere") << QList<int>{605} << QStringList{} << QStringList{} << QStringList{}
                                 << QStringList{} << QStringList{} << QStringList{};
        // 700 is on the instrument and is skipped. 701 is not, and the game's own "Sys 701" is
        // sent even though the library has "Lib 701".
        QTest::newRow("system ze-vorods: present, missing though in the library")
            << QList<int>{} << QStringList{"700:Sys 700:1"} << QStringList{"701:Lib 701"} << QStringList{}
            << QStringList{"700:Sys 700", "701:Sys 701"} << QStringList{} << QStringList{"Sys 701"};
    }
    void sounds()
    {
        QFETCH(QList<int>, loops);
        QFETCH(QStringList, onDevice);
        QFETCH(QStringList, library);
        QFETCH(QStringList, integrated);
        QFETCH(QStringList, system);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, systemSent);
        // Each store waits for its answer, so the rows are in the database, in the order listed,
        // before sendLibrary reads them.
        for (const QString &l : library)
            QVERIFY(store(makeSound(fixtures, l.section(':', 1), l.section(':', 0, 0).toInt(), Me)) > 0);
        SoundManager manager;
        sendLibrary();
        QList<KyModelDisplayData> filled;
        for (int i = 0; i < onDevice.size(); ++i) {
            const QStringList f = onDevice.at(i).split(':');
            // Slots from 150 up, one per entry. The text "600:Renamed:9" gives id 600, the name
            // "Renamed" and version 9.
            filled << slotRow(Serial, 150 + i, f[1], f[0].toInt(), Me, f[2].toInt());
        }
        plugRows(manager, filled);
        QVERIFY(manager.getDeviceSoundModel(Serial));
        if (sent == QStringList{"last"}) {
            sent.clear();
            const auto all = manager.getAllSoundsInLibrary();
            QVERIFY(!all.isEmpty());
            sent << all.last()->displayString();
        }
        // Builds the ze-vorods carried by the game from "id:name". They have the owner and id
        // needed for matching but no samples, which is enough as nothing is written to an
        // instrument here.
        auto parse = [](const QStringList &list) {
            QVector<KySoundPtr> out;
            for (const QString &s : list) {
                auto sound = KySoundPtr::create();
                sound->setID(s.section(':', 0, 0).toInt());
                sound->setUserID(Me);
                sound->setName(s.section(':', 1));
                sound->setInstrVersion(1);
                out << sound;
            }
            return out;
        };
        const KyGamePtr game = makeGame(80, loops, 2, parse(integrated), parse(system));
        WorldManager world(nullptr, dir.filePath("data-sounds"));
        // Without a device manager or music slots no question could be asked; resolveGameSounds is
        // given the serial directly and needs only the ze-vorods.
        world.setLoadServices(nullptr, &manager, nullptr);
        Pairs pairs;
        Sounds systemSounds;
        world.resolveGameSounds(*game, Serial, &pairs, &systemSounds);
        QCOMPARE(names(pairs), sent);
        QCOMPARE(names(systemSounds), systemSent);
        // A library sound goes with its samples.
        for (const auto &p : pairs)
            if (p.first->getName().startsWith("Lib"))
                QVERIFY(p.first->getHasSamplesDownloaded());
        // Empties the library for the next row and for the next case, which counts its rows.
        local->deleteSoundsWhere(KySqlSelection(QStringLiteral("1 = 1"), {}));
    }

    // A library ze-vorod a game plays that has no samples (a new one, never given any) is not
    // sent with the game: the user is told which and why, and the game goes with the others.
    void soundWithoutSamplesLeftOut()
    {
        // Built by the same function as a new ze-vorod and never given samples. The id is set
        // afterwards so that loop 630 of the game finds it.
        const KySoundPtr empty = SoundManager::buildNewSound("Empty 630", "Empty 630", QString(), 2, 2, Me);
        empty->setID(630);
        QVERIFY(store(empty) > 0);
        QVERIFY(store(makeSound(fixtures, "Lib 631", 631, Me)) > 0);
        SoundManager manager;
        sendLibrary();
        // Waits until the library has reached the manager; exactly 2 rows also shows that nothing
        // is left from earlier cases.
        QTRY_COMPARE(manager.getLibraryModel()->rowCount(), 2);
        plugRows(manager, {});
        WorldManager world(nullptr, dir.filePath("data-empty"));
        world.setLoadServices(nullptr, &manager, nullptr);
        ScriptedUi ui;
        // A dialogue an earlier case left unanswered would keep this one waiting behind it.
        for (ModalWindow *left : ModalsHandler::getInstance()->openedModals())
            left->setClickedButton(0);
        ui.modalAnswers << ScriptedUi::click(0);
        QSignalSpy sent(&world, &WorldManager::loadGameOnDevice);
        // This overload is given the game, the instrument and the slot, so no choice is asked and
        // the one dialog expected is the notice about the missing samples. The checks below do not
        // wait: asking and sending are both done when the call returns.
        world.loadGame(makeGame(81, {630, 631}), Serial, 2);
        QCOMPARE(ui.modals.size(), 1);
        QVERIFY(ui.modals.first().body.value("text").toString().contains("Empty 630"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(names(sent.first().at(2).value<Pairs>()), QStringList{"Lib 631"});
        local->deleteSoundsWhere(KySqlSelection(QStringLiteral("1 = 1"), {}));
    }

    // A ".kygame" file imported into slot 2 of the simulated di-radud S: the worker writes the
    // game with its grade and its integrated ze-vorod in a hidden slot; reading the slot back
    // gives the same game.
    void simulatedInstrument()
    {
        // The whole path with real workers: file, WorldManager, queued signal, device worker,
        // simulated instrument, and back through the music reader.
        auto instrument = simInstrument(KySimInstrument::Model_S, Serial.toLatin1(), Me, "me");
        SoundManager manager;
        QVERIFY(rig.plugAndReadSounds(manager, instrument, Serial, Me, "me", WaitMs));
        // Slot 147 must be empty first, or the wait for it further down would prove nothing.
        QVERIFY(!instrument->hasSound(147));

        WorldManager world(nullptr, dir.filePath("data-sim"));
        world.setLoadServices(nullptr, &manager, nullptr);
        // Development mode makes the grade independent of any stars: with the 6 events of this
        // game it is 5, which the check on the read-back game expects.
        world.setDevModeRightLookup([] { return true; });
        world.setKyWorldDevModeActivated(true);
        // Queued, so the worker writes from its own event loop and loadGameFromFile returns before
        // anything is on the instrument; hence the waits below.
        connect(&world, &WorldManager::loadGameOnDevice, worker, &ThreadKyZidur::saveGameIntoKyZidur,
                Qt::QueuedConnection);
        // Its id 610 is the one the game's loop plays, and it is not on the instrument, so the
        // copy in the game has to be sent.
        const KySoundPtr carried = makeSound(fixtures, "Carried", 610, Me);
        const QString path =
            writeGame("sim.kygame", makeGame(91, {610}, 6, {carried}).data()->toKyGameBinary());
        ScriptedUi ui;
        world.loadGameFromFile(QUrl::fromLocalFile(path), Serial, 2);
        // The ze-vorod and the music are written separately, so each has its own wait before the
        // slot is read.
        QTRY_VERIFY_WITH_TIMEOUT(instrument->hasSound(147), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!instrument->music(2).isEmpty(), WaitMs);
        QVERIFY(ui.modals.isEmpty());

        // Read back as the instrument's handler reads a slot.
        QVector<KySoundPtr> noSounds;
        // The reader is given an empty list of ze-vorods, as only the music and its metadata are
        // compared.
        const KyMusicPtr reread = KyMusic::fromBinary(instrument->music(2), noSounds);
        QVERIFY(reread);
        const auto gameMetadata = reread->getMetadata() ? reread->getMetadata()->getGameMetadata() : nullptr;
        QVERIFY(gameMetadata);
        QCOMPARE(gameMetadata->getGameId(), 91);
        QCOMPARE(gameMetadata->getGrade(), 5);
        QCOMPARE(gameMetadata->getEvents()->count(), 6);
        // The third step set by makeGame, which shows that the star steps survive the trip as well
        // as the grade.
        QCOMPARE(gameMetadata->getThirdStarEvent(), 30);
        QCOMPARE(reread->getSongName(), QStringLiteral("Quest 91"));

        // The manager lives only until the end of this method, so the unplugging is followed until
        // its model is gone.
        KySimBus::instance().unplug(instrument);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.getDeviceSoundModel(Serial), WaitMs);
        // Announces user 0 with no name in place of the "me" the instrument was read with, so that
        // user does not stay set in the shared workers.
        emit local->userIdChanged(0, QString());
    }
};

QTEST_MAIN(TestWorldLoad)
#include "tst_worldload.moc"
