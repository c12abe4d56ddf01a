// The instrument worker on its own thread against simulated instruments on the
// simulated bus, detected by the real checker; the real notification service answers
// the worker's calls on this test's main thread. Every wait has a time-out.
#include "../formats/sound/SoundFixtures.h"
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "../usb/SimRig.h"
#include "DeviceNotification.h"
#include "KyArray.h"
#include "KyLayer.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "NotificationHandler.h"
#include "ProgressRelay.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"
#include "ky_usb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// The id is stored on an instrument as decimal text, so 7 becomes the byte "7" followed by zeros.
// The association case compares the first two register bytes with "7\0" and counts on this being a
// single digit.
constexpr int UserId = 7;
const char *const Login = "alice";
// This limit applies to each single wait, not to a whole case: a case that plugs two instruments
// may spend it several times. It only bounds failures, since the waits return as soon as their
// condition holds.
constexpr int WaitMs = 30000;

// The result has exactly `size` bytes: longer text is cut, shorter text is filled with zeros.
// "alice" with size 16 gives 5 letters and 11 zeros, while a text of 16 bytes or more leaves no
// terminating zero.
QByteArray padded(const QByteArray &text, int size)
{
    QByteArray bytes = text.left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Builds a simulated instrument that is not yet on the bus. An owner id of 0 leaves the owner
// registers alone, which the cases use for an instrument nobody owns, and an empty serial keeps
// the model's own default, such as SIMS00000001 for an S. Two instruments of one model on the bus
// therefore need serials given here.
std::shared_ptr<KySimInstrument> makeInstrument(KySimInstrument::Model model, int ownerId = 0,
                                                const QByteArray &owner = QByteArray(),
                                                const QByteArray &serial = QByteArray(), uchar protocol = 1)
{
    auto instrument = std::make_shared<KySimInstrument>(model, protocol, 512, 512);
    // Exchanges are not recorded unless a case asks for it; the association case turns the log on
    // just around the one call whose requests it examines.
    instrument->setLogging(false);
    if (ownerId != 0) {
        instrument->setRegister(UsbMessages::INFORMATIONS_USERID, padded(QByteArray::number(ownerId), 16));
        instrument->setRegister(UsbMessages::INFORMATIONS_USER, padded(owner, 16));
    }
    if (!serial.isEmpty()) {
        // The field and the register get the same text. The helpers look for events by
        // `instrument->serial`, so a serial set in only one of the two places could leave them
        // waiting for a name that is not reported.
        instrument->serial = serial.toStdString();
        instrument->setRegister(UsbMessages::INFORMATIONS_SN, padded(serial, 16));
    }
    return instrument;
}

// A small sound image as the instrument holds it: header block and 10 sample bytes.
QByteArray occupiedSlot()
{
    // The image is 1930 bytes long. That total goes little-endian at offset 4 and the sample
    // length, 10, at offset 80 (32 + 48), so changing the number of sample bytes means changing
    // both the allocation and the second value. The zero fill also ends the two names, which are
    // copied without a terminator.
    QByteArray image(1920 + 10, '\0');
    std::memcpy(image.data(), "INST", 4);
    qToLittleEndian<quint32>(quint32(image.size()), image.data() + 4);
    qToLittleEndian<quint32>(10u, image.data() + 32 + 48);
    std::memcpy(image.data() + 32, "taken", 5);
    std::memcpy(image.data() + 32 + 1236, "taken", 5);
    return image;
}

// Makes an update file whose size always agrees with its data. With `rightHash` false the hash is
// still 64 hex digits, as a SHA-256 text is, so a refusal comes from the comparison of the hashes
// and not from a malformed text.
VersionChecker::UpdateFile updateFile(VersionChecker::FileType type, const QByteArray &data, int id,
                                      bool rightHash = true)
{
    VersionChecker::UpdateFile file;
    file.id = id;
    file.type = type;
    file.data = data;
    file.size = data.size();
    file.hash = rightHash
                    ? QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())
                    : QString(64, QLatin1Char('0'));
    return file;
}

} // namespace

// Drives the worker through its public calls and checks what comes back as signals. The worker
// lives on `deviceThread`; its signals arrive queued on the main thread, where they are flattened
// to short texts in `events`, while new notifications are collected in `notes`. A case usually
// plugs instruments, logs in, posts calls with `run` and compares the two lists, clearing them
// between steps. One worker and one bus serve all cases, so `cleanup` has to empty both after each
// of them.
class TestThreadKyZidur : public QObject
{
    Q_OBJECT

public:
    // Runs `f` on the device thread and waits, serving the worker's notification calls.
    template<typename F>
    bool run(F f)
    {
        // The flag is shared and not a local variable, because after a time-out the queued call
        // may still run and set it when this function has already returned.
        auto done = std::make_shared<QAtomicInt>(0);
        // Naming the worker as context makes the functor run in the worker's thread, behind
        // whatever was posted there before. An empty functor is thus a barrier: once it has run,
        // the earlier calls are over.
        QMetaObject::invokeMethod(
            worker,
            [f, done]() mutable {
                f();
                done->storeRelease(1);
            },
            Qt::QueuedConnection);
        const bool ok = KyWait::until([done] { return done->loadAcquire() == 1; }, WaitMs);
        // Signals emitted by `f` were posted to this thread before the flag was set, so this call
        // delivers those still pending. Without it a case comparing `events` right after `run`
        // could miss the last ones.
        QCoreApplication::sendPostedEvents();
        return ok;
    }

    bool waitFor(const QString &event)
    {
        // The whole text has to match, not a prefix, and an event already in the list ends the
        // wait at once. Callers clear `events` before the action whose result they wait for, or an
        // older event would be taken for the new one.
        return KyWait::until([&] { return events.contains(event); }, WaitMs);
    }

    void plug(const std::shared_ptr<KySimInstrument> &instrument)
    {
        // The list is what `cleanup` works from, so an instrument put on the bus through this
        // helper is taken off again even when its case stops at a failed check.
        plugged.append(instrument);
        KySimBus::instance().plug(instrument);
    }

    void unplug(const std::shared_ptr<KySimInstrument> &instrument)
    {
        plugged.removeAll(instrument);
        KySimBus::instance().unplug(instrument);
    }

    void login(int id = UserId, const QString &name = QString::fromLatin1(Login))
    {
        // Emits the signal the worker reacts to, without a real account behind it. An id with a
        // name starts detection; 0 with an empty name, or any id with an empty name, releases the
        // instruments.
        emit ThreadLocal::getInstance()->userIdChanged(id, name);
    }

    // The worker reports the release before it stops detection; the log-out is over only once
    // detection has stopped, since the test then reaches the bus and ky_usb from its own thread.
    bool logout()
    {
        // Clearing first keeps a "released" from an earlier log-out from ending the wait, and
        // leaves in `events` just what this log-out reports, which logoutAndLoginAgain compares in
        // full.
        events.clear();
        login(0, QString());
        // The order of the three conditions matters. The signal says the release was announced,
        // the empty `run` waits until the worker has left the function that announced it, and only
        // then is it meaningful to ask from this thread whether ky_usb still runs.
        return waitFor(QStringLiteral("released")) && run([] {}) && !ky_usb_is_running();
    }

    // Plugs the instruments, logs in and waits for every one to be reported.
    bool plugAndLogin(const QList<std::shared_ptr<KySimInstrument>> &list)
    {
        // The instruments are on the bus before the login starts detection, so they are found as
        // already present. On success both lists are emptied, and a case begins with nothing from
        // the arrival in them.
        for (const auto &instrument : list)
            plug(instrument);
        login();
        for (const auto &instrument : list) {
            if (!KyWait::until(
                    [&] {
                        // Matches by prefix because owner and name follow the serial in the text:
                        // "infos:SIMS00000001:" fits "infos:SIMS00000001:alice:" whatever the
                        // instrument is called.
                        return std::any_of(events.cbegin(), events.cend(), [&](const QString &e) {
                            return e.startsWith(
                                QStringLiteral("infos:%1:").arg(QString::fromStdString(instrument->serial)));
                        });
                    },
                    WaitMs))
                return false;
        }
        events.clear();
        notes.clear();
        return true;
    }

    // Keeps the order of the remaining events. Cases use it when the results matter and the number
    // of busy brackets around them does not, often together with `balancedBrackets`.
    QStringList busyFree() const
    {
        QStringList out;
        for (const QString &e : events)
            if (!e.startsWith(QLatin1String("busy:")))
                out << e;
        return out;
    }

    // Checks that the busy signals open and close in turn and never nest. "busy:1, busy:1" reaches
    // depth 2 and fails, a leading "busy:0" reaches -1 and fails, and an operation left open ends
    // at 1 and fails. A list without busy events passes.
    bool balancedBrackets() const
    {
        int depth = 0;
        for (const QString &e : events) {
            if (e == QLatin1String("busy:1"))
                ++depth;
            else if (e == QLatin1String("busy:0"))
                --depth;
            if (depth < 0 || depth > 1)
                return false;
        }
        return depth == 0;
    }

    // Gives one text for each entry of `notes`, at the same index. A notification deleted in the
    // meantime yields a placeholder, so the positions still agree and a position found here can be
    // used in `notes`.
    QStringList noteTexts() const
    {
        QStringList out;
        for (const auto &n : notes)
            out << (n ? n->getText() : QStringLiteral("<deleted>"));
        return out;
    }

    // The worker's own notifications, without the handler's transfer-error reports.
    QStringList workerNotes() const
    {
        // The transfer-error reports are recognised by the end of their text alone. Cases that
        // inject a fault use this list because such reports come between the worker's own. Its
        // positions do not correspond to those in `notes`.
        QStringList out;
        for (const QString &text : noteTexts())
            if (!text.endsWith(QLatin1String("has encountered a problem!")))
                out << text;
        return out;
    }

    // The notification registered last, or null when there is none or when it has been deleted
    // since.
    Notification *lastNote() const { return notes.isEmpty() ? nullptr : notes.last().data(); }

    // The singleton lives on `deviceThread` from initTestCase on. Cases reach its member functions
    // through `run`; only the static capacity functions are called directly.
    ThreadKyZidur *worker = nullptr;
    QThread deviceThread;
    QStringList events;
    // Guarded pointers, because the notifications are not owned here and may be deleted while a
    // case still holds the list.
    QList<QPointer<Notification>> notes;
    QList<std::shared_ptr<KySimInstrument>> plugged;
    SoundFixtures fixtures;
    KyMusicPtr music;
    // The last type reported for each serial. The serials repeat from case to case, so a case
    // reading it clears it first.
    QMap<QString, KyDevice::Type> types;

private slots:
    void initTestCase()
    {
        QVERIFY(fixtures.generate());
        QFile file(QStringLiteral(KY_SOURCE_DIR "/tests/formats/music/data/music_v3.kymusic"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVector<KySoundPtr> unused;
        music = KyMusic::fromBinary(file.readAll(), unused);
        QVERIFY(music);

        // The simulated bus is in place before the worker is obtained and before any login, so
        // detection never starts on the real one.
        KySimBus::instance().install(true);
        // The receiver lives on the main thread, and `notes` is filled there as well as read
        // there. No lock guards it.
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *n) { notes.append(n); });
        worker = ThreadKyZidur::getInstance();
        // Qt lets an object be moved only from the thread it currently belongs to, so this happens
        // here, on the main thread, before the device thread starts running.
        worker->moveToThread(&deviceThread);
        deviceThread.start();

        auto *w = worker;
        // With `this` as receiver each lambda runs on the main thread, through a queued
        // connection, as the signals come from the device thread. `events` needs no lock for that
        // reason, and its order is the order in which the worker emitted.
        connect(w, &ThreadKyZidur::criticalOperation, this,
                [this](QString, bool running) { events << QStringLiteral("busy:%1").arg(int(running)); });
        connect(w, &ThreadKyZidur::kyZidurInfosReady, this, [this](KyDevicePtr d) {
            // An empty owner or name leaves its field empty: an instrument without either reads
            // "infos:SIMS00000001::". The cases use this form to tell a dissociated instrument
            // from an owned one.
            events << QStringLiteral("infos:%1:%2:%3").arg(d->getSerialNumber(), d->getOwner(), d->getName());
            types[d->getSerialNumber()] = d->getType();
        });
        connect(w, &ThreadKyZidur::deviceUnplugged, this, [this](QString s) { events << "unplugged:" + s; });
        connect(w, &ThreadKyZidur::handlesHaveBeenReleased, this, [this] { events << "released"; });
        connect(w, &ThreadKyZidur::deviceConnectedChanged, this, [this](QString s, bool v) {
            events << QStringLiteral("connected:%1:%2").arg(s).arg(int(v));
        });
        connect(w, &ThreadKyZidur::unregisteredKyZidurDetected, this,
                [this](QString s, KyDevice::Type) { events << "unregistered:" + s; });
        connect(w, &ThreadKyZidur::checkSoundbankUpdate, this,
                [this](QString s) { events << "sbcheck:" + s; });
        connect(w, &ThreadKyZidur::registerFinished, this, [this](bool ok, QString m) {
            events << QStringLiteral("register:%1:%2").arg(int(ok)).arg(m);
        });
        connect(w, &ThreadKyZidur::unregisterFinished, this, [this](bool ok, QString m) {
            events << QStringLiteral("unregister:%1:%2").arg(int(ok)).arg(m);
        });
        connect(w, &ThreadKyZidur::importAllMusicsDisplayDataFinished, this,
                [this](QString, QList<KyModelDisplayData> rows) {
                    events << QStringLiteral("musics:%1").arg(rows.size());
                });
        connect(w, &ThreadKyZidur::importMusicDisplayDataFinished, this,
                [this](QString, int slot, KyModelDisplayData row) {
                    // The null test comes first, since a null row stands for a failed read and an
                    // empty one for a free slot. The song title is left out, so a case interested
                    // in it reads the row itself.
                    events << QStringLiteral("music:%1:%2")
                                  .arg(slot)
                                  .arg(row.isNull()    ? "error"
                                       : row.isEmpty() ? "empty"
                                                       : "filled");
                });
        connect(w, &ThreadKyZidur::importMusicFinished, this, [this](QString, int slot, KyMusicPtr m) {
            events << QStringLiteral("musicdata:%1:%2").arg(slot).arg(m ? m->getSongName() : "null");
        });
        connect(w, &ThreadKyZidur::importSoundsMemoryMappingFinished, this,
                [this](QString, QList<MemoryMappingChunk>) { events << "map"; });
        connect(w, &ThreadKyZidur::importAllSoundsDisplayDataFinished, this,
                [this](QString, QList<KyModelDisplayData> rows) {
                    events << QStringLiteral("sounds:%1").arg(rows.size());
                });
        connect(w, &ThreadKyZidur::importSoundDisplayDataFinished, this,
                [this](QString, int slot, KyModelDisplayData row) {
                    // The row's own display text is used, so an occupied slot shows the ze-vorod's
                    // name, as in "sound:3:" and its name, and a cleared one shows
                    // "sound:3:empty".
                    events << QStringLiteral("sound:%1:%2").arg(slot).arg(row.displayString());
                });
        connect(w, &ThreadKyZidur::importSoundFinished, this, [this](QString, int slot, KySoundPtr s) {
            // Tells a read of the header alone from one that also brought the samples, which is
            // the difference the third argument of importSoundFromKyZidur makes.
            events << QStringLiteral("sounddata:%1:%2")
                          .arg(slot)
                          .arg(s->getHasSamplesDownloaded() ? "full" : "header");
        });
        connect(w, &ThreadKyZidur::importGamesDataFinished, this, [this](QString, QList<KyGameInfos> games) {
            events << QStringLiteral("games:%1").arg(games.size());
        });
    }

    void cleanup()
    {
        // Instruments leaving the bus drop their handlers without the slow disconnect
        // exchange that a log-out sends; the log-out then has nothing left to release.
        QStringList serials;
        // The serials are noted before the loop below empties the list, since they are needed
        // afterwards to ask the worker about its handlers.
        for (const auto &instrument : qAsConst(plugged))
            serials << QString::fromStdString(instrument->serial);
        // The copy matters. `unplug` takes a reference and first removes the instrument from
        // `plugged`; a reference to the list's own element would be gone when the bus is told.
        while (!plugged.isEmpty())
            unplug(std::shared_ptr<KySimInstrument>(plugged.first()));
        // The departure is noticed by detection on the device thread at a moment of its own, so
        // the question is repeated. Each try goes through `run`, because the handlers belong to
        // that thread.
        QVERIFY(KyWait::until(
            [&] {
                bool left = false;
                run([&] {
                    for (const QString &serial : serials)
                        left = left || worker->getDeviceHandlerFromSerialNumber(serial);
                });
                return !left;
            },
            WaitMs));
        QVERIFY(logout());
        // Installed again, not only reset: a case that failed inside a rig of its own has
        // uninstalled the bus, and the cases after it would look for instruments on the real one.
        KySimBus::instance().install(true);
        events.clear();
        notes.clear();
    }

    void cleanupTestCase()
    {
        // An object has to be destroyed in the thread it lives in, so the deletion is queued there
        // instead of being done here. The bus is uninstalled last, when the thread has ended and
        // nothing can use it any more.
        QMetaObject::invokeMethod(worker, "deleteLater", Qt::QueuedConnection);
        deviceThread.quit();
        QVERIFY(deviceThread.wait(WaitMs));
        KySimBus::instance().uninstall();
    }

    // The table fixes the limits that the other cases rely on. An S has music slots 0 to 68 and
    // visible sound slots 0 to 146, so slot 69 is refused in the transfers and 147 is the first
    // hidden slot a va-reze may take. Types without a known capacity give -1 throughout.
    void capacities_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("expected"); // musics, sounds, visible, api major
        QTest::newRow("unknown") << int(KyDevice::Type_Unknown) << QList<int>{-1, -1, -1, -1};
        QTest::newRow("Pro") << int(KyDevice::Type_KyZidurPro) << QList<int>{58, 234, 116, 1};
        QTest::newRow("S") << int(KyDevice::Type_KyZidurS) << QList<int>{69, 1024, 147, 2};
        QTest::newRow("L") << int(KyDevice::Type_KyZidurL) << QList<int>{165, 1024, 339, 2};
        QTest::newRow("other") << int(KyDevice::Type_Other) << QList<int>{-1, -1, -1, -1};
    }
    void capacities()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, expected);
        const auto t = KyDevice::Type(type);
        QCOMPARE(
            (QList<int>{ThreadKyZidur::numMusics(t), ThreadKyZidur::numSounds(t),
                        ThreadKyZidur::numVisibleSounds(t), ThreadKyZidur::currentlySupportedApiMajor(t)}),
            expected);
    }

    // Arrival, firmware and soundbank checks ending without installation, the content
    // read in order, then the instrument leaving.
    void ownedInstrumentIsReadThenUnplugged()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        s->setMusic(4, QByteArray(12000, '\0'), "song");
        QVERIFY(plugAndLogin({s}));
        const QString serial = QString::fromStdString(s->serial);
        // The case stands in for the update checks and calls the functions that continue the
        // chain: the end of the firmware check asks for the soundbank check, and the end of the
        // soundbank check starts the reading of the content.
        QVERIFY(run([=] { worker->handleUpdateDone(serial); }));
        QCOMPARE(events, QStringList{"sbcheck:" + serial});
        events.clear();
        QVERIFY(run([=] { worker->handleSoundbankUpdateDone(serial); }));
        // The 69 and 511 are list lengths and include the free slots; only one music was placed on
        // this instrument.
        QCOMPARE(busyFree(), (QStringList{"musics:69", "sounds:511", "map", "games:0"}));
        QVERIFY(balancedBrackets());
        // the music list is reported before its bracket closes, the sound list after
        QCOMPARE(events.mid(0, 3), (QStringList{"busy:1", "musics:69", "busy:0"}));
        QCOMPARE(events.mid(3, 3), (QStringList{"busy:1", "busy:0", "sounds:511"}));
        QCOMPARE(noteTexts(),
                 (QStringList{"Reading ky-musics from " + serial, "Reading ze-vorods from " + serial,
                              "Analysing va-rezes from " + serial}));
        QVERIFY(!lastNote()->getOpened());

        events.clear();
        unplug(s);
        QVERIFY(waitFor("unplugged:" + serial));
        // operations queued afterwards find no handler: only the rename says so
        notes.clear();
        events.clear();
        KyModelDisplayData row;
        QVERIFY(run([&] {
            row = worker->importMusicDisplayDataFromKyZidur(serial, 2);
            worker->renameMusic(serial, 0, "x");
            worker->setDeviceConnected(serial, true);
        }));
        // Neither the single read nor the change of connection emits anything when there is no
        // handler. The row is still returned: it is null, so it shows as an error, but it carries
        // the slot 2 it was asked for.
        QVERIFY(events.isEmpty());
        QVERIFY(row.isNull());
        QCOMPARE(row.displayString(), QStringLiteral("error"));
        QCOMPARE(row.indexInDevice(), 2);
        QCOMPARE(noteTexts(), QStringList{"Renaming ky-music"});
        QCOMPARE(lastNote()->getDetails(), "Failed (could not find di-radud " + serial + ")!");
        QCOMPARE(lastNote()->type(), Notification::Error);
    }

    // Unplugged while its lists are read, at the first, a middle or the last of the three reads:
    // the job stops there, no list is reported and the failed request is notified once; the
    // departure itself is then reported at once.
    void unpluggedWhileReading_data()
    {
        // The number of requests that still succeed once the fault is armed: 0 makes the very
        // first one fail, 40 the forty-first.
        QTest::addColumn<int>("afterRequests");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("first ky-music") << 0 << QStringList{};
        QTest::newRow("middle of the ky-musics") << 40 << QStringList{};
        // -1: some requests into the ze-vorods, after every ky-music was read
        QTest::newRow("during the ze-vorods") << -1 << QStringList{"musics:69"};
    }

    void unpluggedWhileReading()
    {
        QFETCH(int, afterRequests);
        QFETCH(QStringList, reported);
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        const QString serial = QString::fromStdString(s->serial);
        if (afterRequests < 0) {
            // The number of requests a music list takes is measured instead of being written down.
            // The list is read once and 30 is added, so if it took 100 requests the fault strikes
            // after 130, inside the sound list that follows.
            const int start = s->requestCount();
            QVERIFY(run([=] { worker->importMusicsDisplayDataFromKyZidur(serial); }));
            afterRequests = s->requestCount() - start + 30;
            // The measuring read reported a music list of its own, which would otherwise be
            // counted with the interrupted job.
            events.clear();
        }
        s->armFault(KySimInstrument::Fault_Unplug, afterRequests);
        const int before = s->requestCount();
        QVERIFY(run([=] { worker->handleSoundbankUpdateDone(serial); }));
        QVERIFY(waitFor("unplugged:" + serial));
        QVERIFY(balancedBrackets());
        QCOMPARE(busyFree(), reported + QStringList{"unplugged:" + serial});
        // The extra 1 is the request that met the unplugging. Equality shows that nothing was sent
        // after it: the worker neither retried nor went on to the next list.
        QCOMPARE(s->requestCount(), before + afterRequests + 1);
        // The difference between the two lists is the number of transfer-error reports, which has
        // to be exactly one for the whole job.
        QVERIFY2(noteTexts().size() - workerNotes().size() == 1, qPrintable(noteTexts().join('|')));
    }

    // Arrivals the worker refuses, and the old protocol it only warns about.
    void refusedArrivals_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("outSize");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("accepted");
        // This text appears in two rows. Protocol 0 alone is a warning and the instrument is still
        // taken; only together with the missing OUT size is it followed by a refusal.
        const QString tooOld =
            "The USB protocol used by the detected di-radud is too old for this version of "
            "di-zorurev. You will not be able to handle ky-musics and ze-vorods.";
        QTest::newRow("protocol 2")
            << 2 << 6 << 512
            << QStringList{"The USB protocol used by the detected velto device is not "
                           "supported by this version of di-zorurev."}
            << false;
        QTest::newRow("product 7")
            << 1 << 7 << 512
            << QStringList{"This version of di-zorurev can't handle the detected velto device."} << false;
        QTest::newRow("protocol 0, no OUT size")
            << 0 << 6 << 0 << QStringList{tooOld, "Error with detected device"} << false;
        QTest::newRow("protocol 0") << 0 << 5 << 512 << QStringList{tooOld} << true;
    }
    void refusedArrivals()
    {
        QFETCH(int, protocol);
        QFETCH(int, product);
        QFETCH(int, outSize);
        QFETCH(QStringList, texts);
        QFETCH(bool, accepted);
        if (outSize == 0) {
            // the bus never presents an endpoint without size: the report is sent as the checker would
            login();
            QVERIFY(
                run([=] { worker->handleNewDeviceDetected(999, ushort(product), uchar(protocol), 512, 0); }));
        } else {
            // Built by hand because makeInstrument fixes both packet sizes. The product id is
            // overwritten afterwards, which lets an S present itself as product 7.
            auto instrument = std::make_shared<KySimInstrument>(product == 5 ? KySimInstrument::Model_Pro
                                                                             : KySimInstrument::Model_S,
                                                                uchar(protocol), 512, ushort(outSize));
            instrument->setLogging(false);
            instrument->productId = uint16_t(product);
            plug(instrument);
            login();
            // Notifications are the only sign of a refusal, so the wait is for their number. The
            // short pause for refused instruments gives a wrongly sent record time to arrive
            // before its absence is checked.
            QVERIFY(KyWait::until([&] { return notes.size() >= texts.size(); }, WaitMs));
            if (accepted)
                QVERIFY(
                    waitFor(QStringLiteral("infos:%1::").arg(QString::fromStdString(instrument->serial))));
            else
                QTest::qWait(200);
        }
        // Only the first notifications are compared, so later ones do not disturb the case, while
        // order and wording of the expected ones are fixed.
        QCOMPARE(noteTexts().mid(0, texts.size()), texts);
        if (!accepted)
            QVERIFY(!std::any_of(events.cbegin(), events.cend(),
                                 [](const QString &e) { return e.startsWith(QLatin1String("infos:")); }));
    }

    // The model the worker reports follows the product id alone: the L shares the S's product
    // id and nothing else on the USB side tells them apart, so it is read as an S.
    void modelByProductId_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("type");
        QTest::newRow("Pro, product 5") << int(KySimInstrument::Model_Pro) << int(KyDevice::Type_KyZidurPro);
        QTest::newRow("S, product 6") << int(KySimInstrument::Model_S) << int(KyDevice::Type_KyZidurS);
        QTest::newRow("L, product 6") << int(KySimInstrument::Model_L) << int(KyDevice::Type_KyZidurS);
    }
    void modelByProductId()
    {
        QFETCH(int, model);
        QFETCH(int, type);
        auto instrument = makeInstrument(KySimInstrument::Model(model), UserId, Login);
        // Without this the type recorded for the same serial by an earlier case could be read
        // here.
        types.clear();
        QVERIFY(plugAndLogin({instrument}));
        const QString serial = QString::fromStdString(instrument->serial);
        // For the L row this checks that the type is the S's, and the next check that the
        // simulated L offers the S's 69 music slots, not the 165 listed for the L in `capacities`.
        QCOMPARE(int(types.value(serial)), type);
        // the music list is sized by the type: as many rows as the instrument has slots
        QCOMPARE(ThreadKyZidur::numMusics(KyDevice::Type(type)), instrument->numMusicSlots());
    }

    // A failed initialisation names what could not be read and keeps no handler.
    void failedInitialisation()
    {
        auto s = makeInstrument(KySimInstrument::Model_S);
        // The fault lets no request through first, so the initialisation fails at its very first
        // exchange.
        s->armFault(KySimInstrument::Fault_ErrorCode, 0, 3);
        plug(s);
        login();
        const QString text =
            "An error occured while trying to establish communication with the plugged device.";
        QVERIFY(KyWait::until([&] { return workerNotes().contains(text); }, WaitMs));
        // The position is looked up in `noteTexts` and not in `workerNotes`, because only the
        // former runs parallel to `notes`. A notification is registered before it is opened, hence
        // the second wait.
        const Notification *note = notes.at(noteTexts().indexOf(text));
        QVERIFY(KyWait::until([&] { return note->getOpened(); }, WaitMs));
        QCOMPARE(note->type(), Notification::Error);
        QVERIFY(note->getDetails().startsWith(
            "Details :\nCan't connect with the device.\nPlease try to restart"));
        unplug(s);
        QTest::qWait(200);
        // With no handler kept, the departure is not reported either: there is no "unplugged" to
        // match a record that was never sent.
        QVERIFY(events.isEmpty());
    }

    // Logging out drops every instrument in list order; logging in reports them anew.
    void logoutAndLoginAgain()
    {
        // Two models are used so that the default serials differ.
        auto pro = makeInstrument(KySimInstrument::Model_Pro, UserId, Login);
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({pro, s}));
        QVERIFY(logout());
        // Which of the two instruments was found first is not fixed, so either order is accepted.
        // In both of them "released" has to come last, after every departure.
        const QStringList order{"unplugged:SIMPRO000001", "unplugged:SIMS00000001", "released"};
        const QStringList other{"unplugged:SIMS00000001", "unplugged:SIMPRO000001", "released"};
        QVERIFY2(events == order || events == other, qPrintable(events.join(',')));
        QVERIFY(s->connected() == false && pro->connected() == false);
        events.clear();
        login();
        QVERIFY(waitFor("infos:SIMPRO000001:alice:"));
        QVERIFY(waitFor("infos:SIMS00000001:alice:"));
        // a login without a name releases as a log-out does
        events.clear();
        login(5, QString());
        QVERIFY(waitFor("released"));
        // The three events are the two departures and a single release. A second release for the
        // same login would show in both counts.
        QCOMPARE(events.count(QStringLiteral("released")), 1);
        QCOMPARE(events.size(), 3);
    }

    // Where the chain goes once the firmware check ended without installation.
    void afterFirmwareCheck_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("api");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("expected");
        const int normal = 0;
        // The length 2 is needed because the value begins with a zero byte, at which a plain C
        // string would end. The second byte is the one that varies: an S goes on with 2 and stops
        // with 1, a Pro stops with 2, matching the API numbers in `capacities`.
        QTest::newRow("owned S") << int(KySimInstrument::Model_S) << QByteArray("\x00\x02", 2) << normal
                                 << UserId << "sbcheck:SIMS00000001";
        QTest::newRow("unowned S") << int(KySimInstrument::Model_S) << QByteArray("\x00\x02", 2) << normal
                                   << 0 << "unregistered:SIMS00000001";
        QTest::newRow("S with API 1")
            << int(KySimInstrument::Model_S) << QByteArray("\x00\x01", 2) << normal << UserId << QString();
        QTest::newRow("Pro with API 2")
            << int(KySimInstrument::Model_Pro) << QByteArray("\x00\x02", 2) << normal << UserId << QString();
        QTest::newRow("flash me") << int(KySimInstrument::Model_S) << QByteArray("\x00\x02", 2)
                                  << int(UsbMessages::STATE_FLASH_ME) << UserId << QString();
    }
    void afterFirmwareCheck()
    {
        QFETCH(int, model);
        QFETCH(QByteArray, api);
        QFETCH(int, state);
        QFETCH(int, owner);
        QFETCH(QString, expected);
        auto instrument = makeInstrument(KySimInstrument::Model(model), owner, owner ? Login : "");
        // Registers and state are set before plugging, so that they are already in place when the
        // worker first reads the instrument.
        instrument->setRegister(UsbMessages::INFORMATIONS_VERSION_API, api);
        instrument->setState(state);
        QVERIFY(plugAndLogin({instrument}));
        const QString serial = QString::fromStdString(instrument->serial);
        QVERIFY(run([=] { worker->handleUpdateDone(serial); }));
        // An empty expectation means the chain ends here without any event, not even a busy
        // bracket.
        QCOMPARE(events, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // Association flows, the refusals that protect another account's instrument, and
    // the dissociation.
    void associationAndDissociation()
    {
        auto s = makeInstrument(KySimInstrument::Model_S);
        for (int slot : {3, 5, 6})
            s->setMusic(slot, QByteArray(12000, '\0'), "recorded");
        {
            // authors of the recorded musics, written through a handler of the test's own
            SimRig prep(KySimInstrument::Model_S);
            // The rig's instrument is replaced by the one this case plugs later, so the authors
            // written here are found on it by the worker. The block ends the rig before the worker
            // takes over the same instrument.
            prep.instrument = s;
            QVERIFY(prep.start());
            QCOMPARE(prep.handler->init(), 0);
            // Each entry is slot, original author, modifier, where 0 means none. Slot 3 has an
            // author only, slot 5 has neither and slot 6 has both, which covers the three ways the
            // association can treat a recorded music.
            const QList<QList<int>> authors{{3, 42, 0}, {5, 0, 0}, {6, 42, 55}};
            for (const QList<int> &a : authors) {
                QVERIFY(prep.handler->writeMusicOriginalUserId(a[0], a[1]));
                QVERIFY(prep.handler->writeMusicModifUserId(a[0], a[2]));
            }
        }
        // The rig has uninstalled the bus on leaving the block, so it has to be installed again
        // before anything is plugged for the worker.
        KySimBus::instance().install(true);
        auto taken = makeInstrument(KySimInstrument::Model_Pro, 99, "bob");
        QVERIFY(plugAndLogin({s, taken}));
        const QString serial = "SIMS00000001";
        QVERIFY(run([=] { worker->handleUpdateDone(serial); }));
        QCOMPARE(events, QStringList{"unregistered:" + serial});
        events.clear();
        QVERIFY(run([=] {
            // Of the three calls only the first leads on: a successful registration with false as
            // last argument asks for the soundbank check. With true, as in connectionAndErase, the
            // content is read again instead.
            worker->handleRegisterDone(serial, true, false);
            worker->handleRegisterDone(serial, false, false);
            worker->handleSoundbankUpdateDone(serial); // no owner: nothing is read
        }));
        QCOMPARE(events, QStringList{"sbcheck:" + serial});

        events.clear();
        s->setLogging(true);
        s->clearLog();
        QVERIFY(run([=] { worker->registerKyZidur(serial, "Mine"); }));
        s->setLogging(false);
        QStringList stamps;
        // A request to write has the top bit set in its first byte, and the other seven bits give
        // the category. Byte 1 is the field, byte 5 the slot, and the value starts at byte 8 and
        // is read up to its first zero. Writing id 7 to slot 3 thus gives the field number
        // followed by ":3:7".
        for (const auto &exchange : s->log()) {
            const QByteArray &r = exchange.request;
            if ((uchar(r[0]) & 0x80) && (uchar(r[0]) & 0x7F) == UsbMessages::CATEGORY_MUSIC)
                stamps << QStringLiteral("%1:%2:%3")
                              .arg(int(uchar(r[1])))
                              .arg(int(uchar(r[4 + 1])))
                              .arg(QString::fromLatin1(r.mid(8).constData()));
        }
        // slot 3 recorded by someone else gets its modifier, slot 5 without author gets
        // both, slot 6 keeps the modifier it has, the empty slots are skipped
        QCOMPARE(stamps, (QStringList{QStringLiteral("%1:3:7").arg(UsbMessages::MUSIC_MODIF_USERID),
                                      QStringLiteral("%1:3:alice").arg(UsbMessages::MUSIC_MODIF_USER),
                                      QStringLiteral("%1:5:7").arg(UsbMessages::MUSIC_ORIGINAL_USERID),
                                      QStringLiteral("%1:5:alice").arg(UsbMessages::MUSIC_ORIGINAL_USER),
                                      QStringLiteral("%1:5:7").arg(UsbMessages::MUSIC_MODIF_USERID),
                                      QStringLiteral("%1:5:alice").arg(UsbMessages::MUSIC_MODIF_USER)}));
        QCOMPARE(events,
                 (QStringList{"busy:1", "busy:0", "infos:" + serial + ":alice:Mine", "register:1:Done!"}));
        // The zero after the digit belongs to the check: it shows that the id is 7 and not a
        // longer number beginning with 7.
        QCOMPARE(s->registerBytes(UsbMessages::INFORMATIONS_USERID).left(2), QByteArray("7\0", 2));

        events.clear();
        QVERIFY(run([=] {
            worker->registerKyZidur("SIMPRO000001", "Stolen");
            worker->dissociateKyZidur("SIMPRO000001");
        }));
        // Both refusals come without a busy bracket, so they are decided before any operation on
        // the instrument is announced. The owner's name is checked afterwards to show that nothing
        // was written.
        QCOMPARE(events, (QStringList{"register:0:This di-radud is already associated with another account.",
                                      "unregister:0:This di-radud is not associated with your account."}));
        QCOMPARE(taken->registerBytes(UsbMessages::INFORMATIONS_USER).left(3), QByteArray("bob"));

        events.clear();
        // One request is let through and the next one fails. The busy bracket has to close all the
        // same, and the instrument stays associated, so the second attempt below still has
        // something to dissociate.
        s->armFault(KySimInstrument::Fault_ErrorCode, 1, 3); // the owner-id write
        QVERIFY(run([=] { worker->dissociateKyZidur(serial); }));
        QCOMPARE(busyFree(), QStringList{"unregister:0:Error when erasing the user's id"});
        QVERIFY(balancedBrackets());
        events.clear();
        QVERIFY(run([=] { worker->dissociateKyZidur(serial); }));
        // Both the owner and the name are empty in the record that follows a dissociation.
        QCOMPARE(events, (QStringList{"busy:1", "busy:0", "infos:" + serial + "::", "unregister:1:Done!"}));
        events.clear();
        QVERIFY(run([=] { worker->registerKyZidur("nobody", "x"); }));
        QCOMPARE(events, QStringList{"register:0:Can't find device nobody"});
    }

    // What the web service may hear of: the record and memory map of the user's own instrument,
    // the record alone of one without owner (how it learns of a dissociation), nothing of another
    // account's instrument, whose content is still read and reported for the window.
    void toldToTheService_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("the user's own") << UserId << QStringList{"infos", "map"};
        QTest::newRow("without owner") << 0 << QStringList{"infos"};
        QTest::newRow("another account's") << 99 << QStringList{};
    }
    void toldToTheService()
    {
        QFETCH(int, owner);
        QFETCH(QStringList, told);
        // The user's own instrument carries the name "someone" and not the login, so the row for
        // it passes only if ownership is decided by the id.
        auto s = makeInstrument(KySimInstrument::Model_S, owner, owner ? "someone" : "");
        QStringList heard;
        // The connections end with this object. It is declared after `heard` and so destroyed
        // before it, and no lambda is left holding a reference to a list that is gone. The
        // connections are made before the login because the record is sent on arrival.
        QObject context;
        connect(worker, &ThreadKyZidur::kyZidurInfosForService, &context,
                [&](KyDevicePtr) { heard << "infos"; });
        connect(worker, &ThreadKyZidur::soundsMemoryMappingForService, &context,
                [&](QString, QList<MemoryMappingChunk>) { heard << "map"; });
        QVERIFY(plugAndLogin({s}));
        const QString serial = QString::fromStdString(s->serial);
        QVERIFY(run([=] { worker->importSoundsDisplayDataFromKyZidur(serial); }));
        QVERIFY(events.contains("map"));
        QCOMPARE(heard, told);
    }

    // What installing a soundbank would erase of the user's own: the ze-vorods of the visible
    // slots that are not official (the user's, another user's from the community), and the
    // presets of official ze-vorods that differ from those they came with. A va-reze's ze-vorod
    // in a hidden slot is not counted, nor an official ze-vorod as it came.
    void ownContentCounted()
    {
        // The author's id is at offset 48 and the four presets of 292 bytes fill offsets 100 to
        // 1267, just before the second copy of the name at 1268. The replacement has the same
        // length, so the sizes stored in the image stay right.
        const auto image = [](int userId, char presets) {
            QByteArray bytes = occupiedSlot();
            qToLittleEndian<qint32>(userId, bytes.data() + 32 + 16);
            bytes.replace(32 + 68, 4 * 292, QByteArray(4 * 292, presets));
            return bytes;
        };
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        s->setSound(0, image(UserId, 'a'));
        s->setSound(3, image(42, 'b'));
        // Official, and keeps no original presets.
        s->setSound(4, image(1, 'c'), QByteArray(), QByteArray(""));
        const QByteArray came = image(1, 'd');
        QByteArray played = came;
        // Two presets are changed: the first one entirely, the fourth one in its last byte only,
        // at 100 + 876 + 291 = 1267. The expected count of 2 shows that presets are counted, not
        // bytes, and that a single differing byte is enough.
        played.replace(32 + 68, 292, QByteArray(292, 'x'));
        played.replace(32 + 68 + 3 * 292 + 291, 1, "y");
        // The original is the header block without its first 32 bytes, 32 + 1888 = 1920, so it
        // ends where the samples begin.
        s->setSound(5, played, QByteArray(), came.mid(32, 1888));
        // Slot 200 lies beyond the 147 visible slots of an S. Although it carries the user's own
        // id, it must not raise the count.
        s->setSound(200, image(UserId, 'e'));
        QVERIFY(plugAndLogin({s}));
        const QString serial = QString::fromStdString(s->serial);
        QList<QVariantList> counted;
        QObject context;
        connect(worker, &ThreadKyZidur::ownContentCounted, &context,
                [&](QString sn, int sounds, int presets) {
                    counted << QVariantList{sn, sounds, presets};
                });
        {
            // Slot 4 is official and keeps no original presets: the instrument answers that
            // question with nothing, which is what it means, not an exchange that failed.
            const LogRecorder log;
            QVERIFY(run([=] {
                worker->countOwnContent(serial);
                worker->countOwnContent("nobody");
            }));
            for (const char *failure : {"Error getting info", "short read"})
                QVERIFY2(log.matching(QtCriticalMsg, failure).isEmpty(),
                         qPrintable(log.matching(QtCriticalMsg, failure).join('\n')));
        }
        // The two sounds are slots 0 and 3, the two presets those changed in slot 5. An unknown
        // serial is answered too, with -1 for both numbers, so a listener is not left waiting; it
        // opens no busy bracket.
        QCOMPARE(counted, (QList<QVariantList>{{serial, 2, 2}, {"nobody", -1, -1}}));
        QCOMPARE(events, (QStringList{"busy:1", "busy:0"}));
        // An instrument that stops answering is not counted as holding nothing.
        counted.clear();
        // The fault strikes after two requests have succeeded, so whatever was counted by then has
        // to be dropped in favour of -1.
        s->armFault(KySimInstrument::Fault_ErrorCode, 2, 3);
        QVERIFY(run([=] { worker->countOwnContent(serial); }));
        QCOMPARE(counted, (QList<QVariantList>{{serial, -1, -1}}));
    }

    void maintenance()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        const QString serial = "SIMS00000001";
        QTemporaryDir dir;
        // With "diagnostic" and "diagnostic2" present the next free name is "diagnostic3". The
        // call with an empty folder leaves no notification, which is why just one is expected
        // below.
        QVERIFY(QDir(dir.path()).mkpath("diagnostic") && QDir(dir.path()).mkpath("diagnostic2"));
        const QString base = dir.path();
        QVERIFY(run([=] {
            worker->launchDiagnostic(serial, QString());
            worker->launchDiagnostic(serial, base);
        }));
        QVERIFY(QFileInfo(dir.filePath("diagnostic3")).isDir());
        QCOMPARE(noteTexts(), QStringList{"The diagnostic of " + serial + " was successful!"});
        QCOMPARE(lastNote()->getDetails(), "You can find the result at " + dir.filePath("diagnostic3"));
        QVERIFY(!QDir(dir.filePath("diagnostic3")).isEmpty());

        notes.clear();
        events.clear();
        QVERIFY(run([=] {
            // The two calls run one after the other, and the text of the second shows that the new
            // name is used at once, without the instrument having to be detected again.
            worker->renameDevice(serial, "Renamed");
            worker->resetFactoryGeneralSettings(serial);
        }));
        QCOMPARE(busyFree(), QStringList{"infos:" + serial + ":alice:Renamed"});
        QCOMPARE(noteTexts(), QStringList{"General settings reset of Renamed successful!"});

        // a failed erase says so instead of reporting success
        notes.clear();
        events.clear();
        // The first request of the erase fails, so the failure is known before the reboot is
        // requested.
        s->armFault(KySimInstrument::Fault_ErrorCode, 0, 3);
        QVERIFY(run([=] { worker->eraseMemory(serial); }));
        QCOMPARE(workerNotes(), QStringList{"Factory settings reset of Renamed failed!"});
        QCOMPARE(notes.last()->type(), Notification::Error);
        // the reboot sent all the same brings the instrument back through detection
        QVERIFY(waitFor("unplugged:" + serial));
        QVERIFY(waitFor("infos:" + serial + ":alice:Renamed"));

        // a successful audio clean reboots the instrument, which comes back through detection
        notes.clear();
        // The arrival after the previous reboot is still in the list and would satisfy the wait
        // for the next one.
        events.clear();
        QVERIFY(run([=] { worker->cleanAudioMemory(serial); }));
        QCOMPARE(noteTexts(), QStringList{"The audio memory of Renamed was successfully cleaned!"});
        QCOMPARE(lastNote()->getDetails(), QStringLiteral("Your di-radud will now restart."));
        QVERIFY(waitFor("unplugged:" + serial));
        QVERIFY(waitFor("infos:" + serial + ":alice:Renamed"));
    }

    // Releasing and taking the connection again rereads the content; so does a
    // successful association started by the user. The erase reboots the instrument.
    void connectionAndErase()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        const QString serial = "SIMS00000001";
        QVERIFY(run([=] { worker->setDeviceConnected(serial, false); }));
        // The connection is reported as released only after the bracket has closed, and the
        // instrument itself confirms that it is no longer connected.
        QCOMPARE(events, (QStringList{"busy:1", "busy:0", "connected:" + serial + ":0"}));
        QVERIFY(!s->connected());
        events.clear();
        QVERIFY(run([=] { worker->setDeviceConnected(serial, true); }));
        QCOMPARE(busyFree(),
                 (QStringList{"connected:" + serial + ":1", "musics:69", "sounds:511", "map", "games:0"}));
        events.clear();
        QVERIFY(run([=] { worker->handleRegisterDone(serial, true, true); }));
        QCOMPARE(busyFree(), (QStringList{"musics:69", "sounds:511", "map", "games:0"}));

        events.clear();
        notes.clear();
        QVERIFY(run([=] { worker->eraseMemory(serial); }));
        QCOMPARE(noteTexts(), QStringList{"Factory settings reset of " + serial + " successful!"});
        QCOMPARE(lastNote()->getDetails(), QStringLiteral("Your di-radud will now restart."));
        QVERIFY(waitFor("unplugged:" + serial));
        // The reset takes the given name but not the owner: "alice" is still there when the
        // instrument returns.
        QVERIFY(waitFor("infos:" + serial + ":alice:"));
    }

    void musicTransfers()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        const QString serial = "SIMS00000001";
        QVector<QPair<KyMusicConstPtr, int>> batch{{music, 0}, {music, 1}};
        QVERIFY(run([=] { worker->saveMusicIntoKyZidur(serial, batch); }));
        // Each music takes two brackets, one for the write and one for reading the slot back, and
        // the new row is reported inside the second. The pattern repeats for slot 1, so the batch
        // is shown as it proceeds.
        QCOMPARE(events, (QStringList{"busy:1", "busy:0", "busy:1", "music:0:filled", "busy:0", "busy:1",
                                      "busy:0", "busy:1", "music:1:filled", "busy:0"}));
        QCOMPARE(s->music(1), music->toKyMusicBinary());
        QCOMPARE(lastNote()->getDetails(), QStringLiteral("Done!"));
        QCOMPARE(lastNote()->type(), Notification::Info);

        // a slot beyond the instrument's 69 is refused and the batch ends as an error
        events.clear();
        // Valid slots are 0 to 68. The bad entry comes first to show that the batch goes on to
        // slot 2 after it and still ends as an error, with the number of failures in the text.
        batch = {{music, 69}, {music, 2}};
        QVERIFY(run([=] { worker->saveMusicIntoKyZidur(serial, batch); }));
        QCOMPARE(busyFree(), QStringList{"music:2:filled"});
        QCOMPARE(lastNote()->type(), Notification::Error);
        QCOMPARE(lastNote()->getDetails(), QStringLiteral("Failed! 1 of 2 ky-musics could not be loaded."));

        events.clear();
        QVERIFY(run([=] {
            worker->moveMusicInDevice(serial, 1, 5);
            worker->removeMusicFromKyZidur(serial, -1);
            worker->removeMusicFromKyZidur(serial, 69);
            worker->removeMusicFromKyZidur(serial, 2);
            worker->moveMusicInDevice(serial, 0, 69);
        }));
        // A move reports the emptied slot first and the filled one second. The removals at -1 and
        // 69 and the move to 69 leave no event, so the only other change is slot 2.
        QCOMPARE(busyFree(), (QStringList{"music:1:empty", "music:5:filled", "music:2:empty"}));
        QVERIFY(s->music(2).isEmpty());

        events.clear();
        notes.clear();
        QVERIFY(run([=] { worker->renameMusic(serial, 5, "New title"); }));
        // The instrument keeps the name with the music: the reread music carries it.
        QCOMPARE(busyFree(), QStringList{"musicdata:5:New title"});
        KyModelDisplayData renamed;
        QVERIFY(run([&] { renamed = worker->importMusicDisplayDataFromKyZidur(serial, 5); }));
        QCOMPARE(renamed.displayString(), QStringLiteral("New title"));
        QCOMPARE(lastNote()->getDetails(), QStringLiteral("Done!"));

        // an empty slot gives an empty music, not a failure
        KyMusicPtr empty;
        QVERIFY(run([&] { empty = worker->importMusicFromKyZidur(serial, 30); }));
        // A free slot gives a valid object that knows its slot, while a failed read gives null.
        // Callers have to keep the two apart.
        QVERIFY(empty);
        QCOMPARE(empty->indexInDevice(), 30);
        // a failed read shows both notifications with the slot counted from 1
        notes.clear();
        events.clear();
        s->armFault(KySimInstrument::Fault_ErrorCode, 0, 3);
        // It starts as a valid music, so the check for null passes only if the call really
        // returned null.
        KyMusicPtr failed = music;
        QVERIFY(run([&] { failed = worker->importMusicFromKyZidur(serial, 2); }));
        QVERIFY(!failed);
        QCOMPARE(workerNotes(), (QStringList{"Can't read ky-music 3 on di-radud " + serial,
                                             "The ky-music at slot 3 seems to be corrupted."}));
        QCOMPARE(busyFree(), QStringList{"musicdata:2:null"});
    }

    void soundTransfers()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        const QString serial = "SIMS00000001";
        const KySoundPtr sound = KySound::fromBinary(fixtures.load("sound_layout1"));
        QVERIFY(sound);
        const KySoundPtr noSamples = KySoundPtr::create();
        noSamples->setName(QStringLiteral("Empty"));
        // The entries are a good sound, one without samples, a null pointer and a slot just past
        // the last one, 510. The last two are dropped without a notification; only the second is
        // refused with one.
        QVector<QPair<KySoundConstPtr, int>> batch{
            {sound, 3}, {noSamples, 4}, {KySoundConstPtr(), 5}, {sound, 511}};
        QVERIFY(run([=] { worker->saveSoundIntoKyZidur(serial, batch); }));
        // The memory map is reported once, at the end of the batch, not after each sound.
        QCOMPARE(events, (QStringList{"busy:1", "busy:0", "busy:1", "sound:3:" + sound->getName(), "busy:0",
                                      "busy:1", "busy:0", "map"}));
        // The ze-vorod without samples is refused aloud, its slot left empty.
        QCOMPARE(noteTexts(),
                 (QStringList{"Loading ze-vorod " + sound->getName() + " on slot 4 of di-radud " + serial,
                              "Loading ze-vorod Empty on slot 5 of di-radud " + serial}));
        QCOMPARE(notes.first()->getDetails(), QStringLiteral("Done!"));
        QCOMPARE(lastNote()->type(), Notification::Error);
        QCOMPARE(lastNote()->getDetails(),
                 QStringLiteral("Failed! This ze-vorod has no samples, or its data is not valid."));
        QVERIFY(!s->hasSound(4));
        QVERIFY(s->hasSound(3));

        events.clear();
        notes.clear();
        KySoundPtr header;
        KySoundPtr full;
        QVERIFY(run([&] {
            // The same slot is read twice, first the header alone and then with the samples. The
            // notification counts slots from 1, so slot 3 is called 4.
            header = worker->importSoundFromKyZidur(serial, 3, false);
            full = worker->importSoundFromKyZidur(serial, 3, true);
        }));
        QVERIFY(header && full);
        QVERIFY(!header->getHasSamplesDownloaded());
        QVERIFY(full->getHasSamplesDownloaded());
        QCOMPARE(full->toBinary(false), sound->toBinary(false));
        QCOMPARE(noteTexts().value(0), "Reading ze-vorod 4 from " + serial);

        // presets: the one valid length is written and reread; any other is refused untouched
        QByteArray presets = sound->toBinary(false).mid(32 + 64, ThreadKyZidur::PresetBlockSize);
        // One changed byte makes the block differ from what the instrument holds. The two blocks
        // tried first are shorter and longer than the valid size and must not cause any exchange.
        presets[5] = 'Z';
        events.clear();
        QVERIFY(run([=] {
            worker->changeSoundPresets(serial, 3, presets.left(1000));
            worker->changeSoundPresets(serial, 3, presets + QByteArray(400, 'x'));
        }));
        QVERIFY(events.isEmpty());
        QCOMPARE(lastNote()->type(), Notification::Error);
        QVERIFY(run([=] { worker->changeSoundPresets(serial, 3, presets); }));
        QCOMPARE(events, (QStringList{"busy:1", "busy:0", "busy:1", "sounddata:3:header", "busy:0"}));

        events.clear();
        QVERIFY(run([=] {
            worker->moveSoundInDevice(serial, 3, 300);
            worker->removeSoundFromKyZidur(serial, -1);
            worker->removeSoundFromKyZidur(serial, 511);
            worker->removeSoundFromKyZidur(serial, 300);
            worker->renameSound(serial, 1, "x");
        }));
        // The move and the accepted removal are each followed by a new map for every slot they
        // touch, so the move brings two. The out-of-range removals and the renaming of the free
        // slot 1 leave no event.
        QCOMPARE(busyFree(), (QStringList{"sound:3:empty", "map", "sound:300:" + sound->getName(), "map",
                                          "sound:300:empty", "map"}));
        QVERIFY(!s->hasSound(300));
    }

    // Erase with the model's empty image, and the reset slot by slot.
    void soundbankOperations()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login, "KT2S00000001");
        // Both instruments are the same model and differ only in their serials, so the different
        // outcome below depends on the serial. Where no matching empty image is known, the erase
        // does nothing at all.
        auto unknownSize = makeInstrument(KySimInstrument::Model_S, UserId, Login, "KT4S00000002");
        QVERIFY(plugAndLogin({s, unknownSize}));
        const KySoundPtr sound = KySound::fromBinary(fixtures.load("sound_layout1"));
        QVERIFY(sound);
        QVERIFY(run([=] { worker->removeAllSoundsFromKyZidur("KT4S00000002"); }));
        QVERIFY(events.isEmpty() && notes.isEmpty());

        QVERIFY(run([=] { worker->removeAllSoundsFromKyZidur("KT2S00000001"); }));
        QCOMPARE(s->soundbank().size(), 1581056);
        QCOMPARE(busyFree(), (QStringList{"sounds:511", "map"}));
        QCOMPARE(noteTexts().value(0), QStringLiteral("Erasing all ze-vorods on KT2S00000001"));
        QCOMPARE(notes.value(0)->getDetails(), QStringLiteral("All ze-vorods have been erased!"));

        // a reset whose map holds a sound without samples leaves that slot empty and says so
        QMap<int, KySoundConstPtr> map{
            {0, sound}, {1, KySoundPtr::create()}, {2, sound}, {147, sound}, {-1, sound}};
        events.clear();
        notes.clear();
        QVERIFY(run([=] { worker->replaceAllSoundsInKyZidur("KT2S00000001", map); }));
        QVERIFY(s->hasSound(0) && !s->hasSound(1) && s->hasSound(2) && !s->hasSound(147));
        // `value` gives null when fewer than three notifications have arrived, and the next check
        // then fails cleanly instead of reading past the list.
        const Notification *reset = notes.value(2);
        QVERIFY(reset);
        QCOMPARE(reset->getText(), QStringLiteral("Resetting ze-vorods in di-radud KT2S00000001"));
        QCOMPARE(reset->type(), Notification::Warning);
        QCOMPARE(reset->getDetails(),
                 QStringLiteral("Done! 1 ze-vorods without sample data were not loaded."));
        QCOMPARE(events.count("sounds:511"), 2);
        QVERIFY(balancedBrackets());
    }

    void gameLoad_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<QList<int>>("written");
        // Five sounds need a slot: the two system sounds that have samples and the three loops
        // marked -1. They take the lowest free hidden slots from 147 on, and the loop with slot 20
        // goes there. With 147 and 149 taken, the five move to 148, 150, 151, 152 and 153.
        QTest::newRow("all free") << QList<int>{} << QList<int>{147, 148, 149, 150, 151, 20};
        QTest::newRow("147 and 149 taken") << QList<int>{147, 149} << QList<int>{148, 150, 151, 152, 153, 20};
    }
    void gameLoad()
    {
        QFETCH(QList<int>, taken);
        QFETCH(QList<int>, written);
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        for (int slot : taken)
            s->setSound(slot, occupiedSlot());
        QVERIFY(plugAndLogin({s}));
        const QString serial = "SIMS00000001";
        const KySoundPtr sound = KySound::fromBinary(fixtures.load("sound_layout1"));
        QVERIFY(sound);
        const int mappingNotes = sound->getMappingL()->count();
        // The middle one has no samples. It uses up no slot, so the sounds after it follow without
        // a gap.
        const QVector<KySoundConstPtr> system{sound, KySoundPtr::create(), sound};
        const QVector<QPair<KySoundConstPtr, int>> loops{{sound, -1}, {sound, -1}, {sound, -1}, {sound, 20}};
        QVERIFY(run([=] { worker->saveGameIntoKyZidur(serial, music, loops, system, 7); }));
        QStringList rereads{"music:7:filled"};
        for (int slot : written)
            rereads << QStringLiteral("sound:%1:%2").arg(slot).arg(sound->getName()) << "map";
        QCOMPARE(busyFree(), rereads);
        QVERIFY(balancedBrackets());
        QCOMPARE(lastNote()->getDetails(), QStringLiteral("Done!"));
        QCOMPARE(lastNote()->getMaxProgressValue(), 7);
        QCOMPARE(s->music(7), music->toKyMusicBinary());
        // the system sound went without its drum mappings; the library's sound is untouched
        QCOMPARE(sound->getMappingL()->count(), mappingNotes);
        KySoundPtr placed;
        // The first slot written belongs to a system sound. It is read back from the instrument to
        // see what was really stored there.
        QVERIFY(run([&] { placed = worker->importSoundFromKyZidur(serial, written.first(), true); }));
        QVERIFY(placed);
        QCOMPARE(placed->getMappingL()->count(), 0);
    }

    // No hidden slot left: the load ends as an error and shows what it wrote.
    void gameLoadWithoutHiddenSlot()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        // Fills all 364 hidden slots, 147 to 510, and leaves the visible ones free.
        for (int slot = 147; slot < 511; ++slot)
            s->setSound(slot, occupiedSlot());
        QVERIFY(plugAndLogin({s}));
        const KySoundPtr sound = KySound::fromBinary(fixtures.load("sound_layout1"));
        QVERIFY(run([=] {
            // The loop with a fixed slot comes before the one that needs a hidden slot, so the
            // music and slot 20 are already written when the load fails. Both are read back and
            // reported, and nothing is undone.
            worker->saveGameIntoKyZidur("SIMS00000001", music, {{sound, 20}, {sound, -1}}, {}, 3);
        }));
        QCOMPARE(busyFree(),
                 (QStringList{"music:3:filled", QStringLiteral("sound:20:%1").arg(sound->getName()), "map"}));
        QCOMPARE(lastNote()->type(), Notification::Error);
        QVERIFY(lastNote()->hasCloseButton());
        QCOMPARE(lastNote()->getDetails(),
                 QStringLiteral("Failed! No free slot left for the va-reze's ze-vorods."));
        QVERIFY(!lastNote()->getProgressVisible());
        // a music slot out of range writes nothing at all
        events.clear();
        QVERIFY(run([=] { worker->saveGameIntoKyZidur("SIMS00000001", music, {}, {}, 69); }));
        QVERIFY(events.isEmpty());
        QCOMPARE(lastNote()->type(), Notification::Error);
    }

    void firmwareInstallation_data()
    {
        QTest::addColumn<QList<VersionChecker::UpdateFile>>("files");
        QTest::addColumn<bool>("installed");
        const QByteArray app(3000, 'a');
        const QByteArray keys(700, 'k');
        QTest::newRow("firmware and keyboard")
            << QList<VersionChecker::UpdateFile>{updateFile(VersionChecker::Firmware, app, 1),
                                                 updateFile(VersionChecker::Keyboard, keys, 2)}
            << true;
        QTest::newRow("empty list") << QList<VersionChecker::UpdateFile>{} << false;
        QTest::newRow("unknown type")
            << QList<VersionChecker::UpdateFile>{updateFile(VersionChecker::Firmware, app, 1),
                                                 updateFile(VersionChecker::Soundbank, keys, 2)}
            << false;
        // The first file is good and only the second has a wrong hash. That no firmware is
        // installed shows that the whole list is checked before anything is sent; the row with the
        // unknown type shows the same.
        QTest::newRow("wrong hash")
            << QList<VersionChecker::UpdateFile>{updateFile(VersionChecker::Firmware, app, 1),
                                                 updateFile(VersionChecker::Keyboard, keys, 2, false)}
            << false;
    }
    void firmwareInstallation()
    {
        QFETCH(QList<VersionChecker::UpdateFile>, files);
        QFETCH(bool, installed);
        auto pro = makeInstrument(KySimInstrument::Model_Pro, UserId, Login);
        QVERIFY(plugAndLogin({pro}));
        QVERIFY(run([=] { worker->processUpdate("SIMPRO000001", files); }));
        QCOMPARE(noteTexts().value(0), QStringLiteral("Updating SIMPRO000001"));
        QVERIFY(lastNote()->hasCloseButton());
        if (installed) {
            // The simulated instrument files what it received under the update type, so this also
            // checks that each file was sent as the right kind.
            QCOMPARE(pro->installedFirmware().value(UsbMessages::UPDATE_APPLICATIONCODE), files.at(0).data);
            QCOMPARE(pro->installedFirmware().value(UsbMessages::UPDATE_FLASHKEYBOARD), files.at(1).data);
            QCOMPARE(lastNote()->getDetails(), QStringLiteral("Update succeeded!"));
            QCOMPARE(lastNote()->type(), Notification::Info);
            QVERIFY(waitFor("unplugged:SIMPRO000001"));
        } else {
            QVERIFY(pro->installedFirmware().isEmpty());
            QCOMPARE(pro->reboots(), 0);
            QCOMPARE(lastNote()->type(), Notification::Error);
            QVERIFY(events.isEmpty());
        }
    }

    void soundbankInstallation()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        const QByteArray bank(40000, 'b');
        QVERIFY(run([=] {
            // A soundbank without data and one with a wrong hash are both turned away before the
            // first exchange, without a busy bracket.
            worker->processSoundbankUpdate("SIMS00000001",
                                           {updateFile(VersionChecker::Soundbank, QByteArray(), 1)});
            worker->processSoundbankUpdate("SIMS00000001",
                                           {updateFile(VersionChecker::Soundbank, bank, 1, false)});
        }));
        QVERIFY(events.isEmpty());
        QCOMPARE(s->soundbank().size(), 0);
        notes.clear();
        QVERIFY(run([=] {
            // The keyboard file has no place in a soundbank update and is passed over. A single
            // mapping is not sent either, as the empty mapping below shows, but the soundbank is
            // installed all the same.
            worker->processSoundbankUpdate("SIMS00000001", {updateFile(VersionChecker::Keyboard, "k", 9),
                                                            updateFile(VersionChecker::LeftInstrumentMapping,
                                                                       QByteArray(26 * 64, 'l'), 2),
                                                            updateFile(VersionChecker::Soundbank, bank, 1)});
        }));
        QCOMPARE(s->soundbank(), bank);
        QVERIFY(s->keyboardMapping(0).isEmpty());
        // The update's own notification first; the lists read again after it bring their own.
        QCOMPARE(noteTexts().value(0), QStringLiteral("Updating soundbank of SIMS00000001"));
        QCOMPARE(notes.first()->getDetails(), QStringLiteral("Soundbank update succeeded!"));
        // The instrument's lists are read again, its busy marks in pairs.
        QVERIFY(!busyFree().isEmpty());
        QVERIFY(balancedBrackets());
        // with both mappings, the mappings go first
        const QByteArray left(26 * 64, 'l');
        const QByteArray right(26 * 64, 'r');
        QVERIFY(run([=] {
            worker->processSoundbankUpdate("SIMS00000001",
                                           {updateFile(VersionChecker::RightInstrumentMapping, right, 3),
                                            updateFile(VersionChecker::LeftInstrumentMapping, left, 2),
                                            updateFile(VersionChecker::Soundbank, bank, 1)});
        }));
        QCOMPARE(s->keyboardMapping(0), left);
        QCOMPARE(s->keyboardMapping(1), right);
        // The first installation left a notification with the same text in the list. The loop runs
        // to the end and so keeps the last match, which is the one for this update.
        Notification *update = nullptr;
        for (const auto &n : notes)
            if (n && n->getText() == QLatin1String("Updating soundbank of SIMS00000001"))
                update = n.data();
        QVERIFY(update);
        QCOMPARE(update->type(), Notification::Info);
    }

    // A handler reporting from the device thread reaches the notification at most once a frame,
    // ending on its last state (a lower maximum cutting the value, as the notification does),
    // and a call the worker makes on the notification lands after what the relay held.
    void progressRelayedOncePerFrame()
    {
        auto s = makeInstrument(KySimInstrument::Model_S, UserId, Login);
        QVERIFY(plugAndLogin({s}));
        int valueChanges = 0;
        // The count is attached as each notification is registered, so it covers the one opened
        // below from its first progress change.
        const QMetaObject::Connection counting =
            connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                    [&valueChanges](Notification *n) {
                        connect(n, &Notification::progressChanged, [&valueChanges] { ++valueChanges; });
                    });
        const int reports = 2000;
        qint64 reportingMs = 0;
        QVERIFY(run([&] {
            USBDeviceHandler *handler = worker->getDeviceHandlerFromSerialNumber("SIMS00000001");
            // Leaving here registers no "relay" notification and keeps `reportingMs` at 0, so the
            // checks after the call fail instead of passing on an empty run.
            if (!handler)
                return;
            DeviceNotification notification(Notification::KyZidur, "relay", -1);
            notification.open();
            ProgressRelay relay(handler, notification.get());
            QElapsedTimer timer;
            timer.start();
            emit handler->progressVisiblityChanged(true);
            emit handler->progressMaxValueChanged(reports);
            for (int i = 1; i <= reports; ++i) {
                emit handler->progressValueChanged(i);
                emit handler->progressTextChanged(QStringLiteral("(%1/%2)").arg(i).arg(reports));
                // 2000 pauses of at least 20 microseconds stretch the reports over 40 ms or more,
                // so that they span several frames instead of falling into one.
                QThread::usleep(20);
            }
            // The value stands at 2000 when the maximum drops to 1500, so the notification has to
            // end at 1500 for both. The worker's own text follows and must not be overwritten by a
            // held "(2000/2000)".
            emit handler->progressMaxValueChanged(1500);
            reportingMs = timer.elapsed();
            notification.setDetails("worker's own text");
            emit handler->progressVisiblityChanged(false);
            relay.release();
        }));
        disconnect(counting);
        Notification *n = lastNote();
        QVERIFY(n);
        QCOMPARE(n->getText(), QStringLiteral("relay"));
        QVERIFY(reportingMs > 0);
        QCOMPARE(n->getMaxProgressValue(), 1500);
        QCOMPARE(n->getProgress(), 1500);
        QCOMPARE(n->getDetails(), QStringLiteral("worker's own text"));
        QVERIFY(!n->getProgressVisible());
        // The allowance is one change for each interval that passed plus 6 for the start, the end
        // and the calls that deliver at once. If the interval were 20 ms and the reports took 100
        // ms, at most 11 changes would pass. The next check sets a fixed ceiling of 199, whatever
        // the speed of the machine.
        QVERIFY2(valueChanges <= reportingMs / ProgressRelay::IntervalMs + 6,
                 qPrintable(QStringLiteral("%1 value changes in %2 ms").arg(valueChanges).arg(reportingMs)));
        QVERIFY(valueChanges < reports / 10);
    }
};

// Qt Test calls the private slots in the order of their declaration, with `cleanup` after every
// data row. The generated file is included below because the class with Q_OBJECT is defined in
// this source and not in a header.
QTEST_MAIN(TestThreadKyZidur)
#include "tst_threadkyzidur.moc"
