// Editing the edition sound: saving (overlaps, drum-map spreading, where it goes),
// presets copied, pasted and carried in ".kypreset" files, layers and samples from
// sox-made WAV files with both drum maps in step, and the creation of a new ze-vorod.
// The database worker runs for real on a fresh encrypted library.
#include "../database/LibraryTestSupport.h"
#include "../support/DeviceWorkerRig.h"
#include "KyDeviceList.h"
#include "KyLayer.h"
#include "KyLayerObject.h"
#include "KyListObject.h"
#include "KyNote.h"
#include "KyPreset.h"
#include "KyPresetObject.h"
#include "KySample.h"
#include "KySampleObject.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "NotificationHandler.h"
#include "ScriptedUi.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The account id that the environment reports as logged in and that the test sounds carry as
// owner. The refusal tests swap it for 0 or 1 and then put it back.
constexpr int Me = 7;
constexpr int L = SoundManager::EditKeyboard_L;
constexpr int S = SoundManager::EditKeyboard_S;
constexpr int NoKeyboard = SoundManager::EditKeyboard_None;
// Upper bound for each wait on the worker or the simulated instrument. The QTRY macros return as
// soon as their condition holds, so a large value only costs time when a test fails.
constexpr int WaitMs = 30000;
const QString Serial = QStringLiteral("SNEDIT000001");

using Span = QPair<int, int>;

// Without a unity note the sample is rooted on its start note: sampleAt(20, 39) gives unity 20,
// start 20, end 39. The value -1 therefore can't be asked for as a unity note.
QSharedPointer<KySample> sampleAt(int start, int end, int unity = -1)
{
    auto sample = QSharedPointer<KySample>::create();
    sample->setStartNote(start);
    sample->setEndNote(end);
    sample->setUnityNote(unity == -1 ? start : unity);
    return sample;
}

// A library sound (database id 12) whose layers hold samples with these spans.
KySoundPtr soundWithLayers(const QList<QList<Span>> &layers, int type = 0)
{
    // buildNewSound supplies the presets and, for the drum types, both key maps. Only the layers
    // are replaced below, so the other parts are those of a real new sound.
    const KySoundPtr sound = SoundManager::buildNewSound(QStringLiteral("Edited"), QStringLiteral("Edited"),
                                                         QString(), type, 2, Me);
    auto array = QSharedPointer<KyArray<KyLayer>>::create(-1);
    for (const QList<Span> &spans : layers) {
        auto layer = QSharedPointer<KyLayer>::create();
        auto samples = QSharedPointer<KyArray<KySample>>::create(-1);
        for (const Span &span : spans)
            samples->append(sampleAt(span.first, span.second));
        layer->setSampleArray(samples);
        array->append(layer);
    }
    sound->setLayerArray(array);
    // A sound with this id is saved through editDataAsked, which the overlap and drum-map tests
    // listen to. The instrument test puts -1 here instead, so that the serial number and slot give
    // the destination.
    sound->setDatabaseId(12);
    return sound;
}

// Notes come back in array order and are not sorted here, so comparing the result also checks the
// order in which the samples are kept.
QList<int> startNotes(const KySoundPtr &sound, int layer)
{
    QList<int> notes;
    for (const auto &sample : sound->getLayerArray()->at(layer)->getSampleArray()->elements())
        notes << sample->getStartNote();
    return notes;
}

// Collects mapping-L names first, then mapping-S ones, keeping duplicates and empty names. The
// length of the result thus tells how many keys play the value: four names for note 1 in a
// percussion sound mean two L keys and two S keys.
QStringList namesOfValue(const KySoundPtr &sound, int value)
{
    QStringList names;
    // Both maps are dereferenced without a null check. A harmonic sound may have no map, so
    // callers use this for the drum types only.
    for (const auto &map : {sound->getMappingL(), sound->getMappingS()})
        for (const auto &note : map->elements())
            if (note->getNote() == value)
                names << note->getName();
    return names;
}

// Runs sox and blocks until it ends. The result is false both when sox can't be started and when
// it exits with an error, since execute returns 0 only for a normal successful run. The file holds
// 0.05 seconds of a 16-bit 440 Hz sine.
bool makeWav(const QString &path, int rate = 22050, int channels = 2)
{
    return QProcess::execute(QStringLiteral("sox"),
                             {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                              QStringLiteral("-c"), QString::number(channels), QStringLiteral("-b"),
                              QStringLiteral("16"), path, QStringLiteral("synth"), QStringLiteral("0.05"),
                              QStringLiteral("sine"), QStringLiteral("440")}) == 0;
}

// The creation dialogue filled in for a new drum kit "Kit" and confirmed.
ScriptedUi::ModalAnswer newKitAnswer()
{
    // Button 0 confirms the dialogue and button 1 cancels it. Type 1 is the percussion layout, and
    // the map gives the dialogue's fields the values they hold when the button is clicked.
    return ScriptedUi::click(
        0, {{"name", "Kit"}, {"nameForDevice", "Kit"}, {"type", 1}, {"category", QString()}, {"octave", 2}});
}

// Builds input in Qt's binary JSON format for the refused preset files. Qt marks toBinaryData as
// deprecated, hence the silenced warning around the call.
QByteArray binaryJson(const QJsonDocument &document)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return document.toBinaryData();
    QT_WARNING_POP
}

} // namespace

// Qt Test runs the private slots in order of declaration, feeding each test from the slot of the
// same name ending in _data. The rig, its library and the WAV files are shared by all tests, while
// each test builds its own SoundManager, so edition sounds and copied items don't pass from one
// test to the next.
class TestSoundEditing : public QObject
{
    Q_OBJECT

    DeviceWorkerRig rig;
    // Taken from the rig once it has started, so it is null before initTestCase. The tests use it
    // to create lists, watch the library's answers and read stored sounds.
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;
    SoundFixtures fixtures;
    // Holds the WAV, sound and preset files that the tests write. The folder is deleted together
    // with the test object.
    QTemporaryDir dir;
    QString wavA;
    QString wavB;

    // Returns the shared pointer itself. Comparing two results of held() compares identity and not
    // content, which is how the tests tell a replaced record from an untouched one.
    KySoundPtr held(SoundManager &manager) { return manager.editionSoundObject()->data(); }

private slots:
    // Runs once before the tests, and a failed check here keeps all of them from running. The rig
    // has to be started before its pointers are copied.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(fixtures.generate());
        QVERIFY(rig.start());
        local = rig.local;
        worker = rig.worker;
        // SoundManager learns the current user through this replaceable function. It is global
        // state, so a test that changes it has to restore it for the tests that follow.
        KySoundEnvironment::instance().loggedInUserGuid = [] { return Me; };
        wavA = dir.filePath(QStringLiteral("Kick.wav"));
        // The base names matter, since they become the names of drum entries. The upper-case
        // suffix checks that file filtering ignores case, and the second file also differs from
        // the first in rate and channel count.
        wavB = dir.filePath(QStringLiteral("Snare.WAV"));
        QVERIFY(makeWav(wavA));
        QVERIFY(makeWav(wavB, 48000, 1));
    }

    void cleanupTestCase()
    {
        // Assigning a default environment drops the user function installed by initTestCase before
        // the worker is stopped.
        KySoundEnvironment::instance() = KySoundEnvironment();
        QVERIFY(rig.stop(WaitMs));
    }

    // A slot whose row never loaded its presets still gets them: it counts as changed.
    void instrumentRowWithoutPresets()
    {
        SoundManager manager;
        auto d = KyDevicePtr::create(KyDevice::Type_KyZidurS);
        d->setSerialNumber(QStringLiteral("SNROWS"));
        d->setName(QStringLiteral("SNROWS"));
        // Takes the major version that the worker itself declares as supported, so the device
        // stays compatible when that number changes.
        d->setApiVersion(Version(ThreadKyZidur::currentlySupportedApiMajor(KyDevice::Type_KyZidurS), 0, 0));
        d->setOwnerId(Me);
        // Invoked by name through the meta-object system. The manager lives in the calling thread,
        // so the call is direct and the list exists before the rows are added. A misspelt name
        // would only make invokeMethod return false, which the check on the model below would
        // reveal.
        QMetaObject::invokeMethod(&manager, "addDeviceSoundList", Q_ARG(KyDevicePtr, d));
        // Slot 2 alone gets false as its second flag. It is the slot whose save is accepted below,
        // while slot 3, with true, is refused as empty. The rows' extra data holds only an
        // instrument type and no presets.
        QList<KyModelDisplayData> rows;
        for (int slot = 0; slot < 8; ++slot)
            rows << KyModelDisplayData(false, slot != 2, true, QStringLiteral("row"), slot,
                                       QStringLiteral("SNROWS"), QMap<QString, QVariant>{{"instrType", 0}});
        QMetaObject::invokeMethod(&manager, "addKyZidurSoundModel", Q_ARG(QString, QStringLiteral("SNROWS")),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
        QVERIFY(manager.getDeviceSoundModel(QStringLiteral("SNROWS")));
        // Pins the starting condition: the row is known but has no presets to compare the edited
        // ones with.
        QCOMPARE(manager.getDeviceSoundModel(QStringLiteral("SNROWS"))->objectAt(2)->nbPreset(), 0);

        QSignalSpy sent(&manager, &SoundManager::editPresetsOnKyZidurAsked);
        const KySoundPtr sound = soundWithLayers({{}});
        // Without a library id, the serial number and slot set below identify the sound as one on
        // an instrument.
        sound->setDatabaseId(-1);
        sound->setDeviceSerialNumber(QStringLiteral("SNROWS"));
        sound->setIndexInDevice(2);
        manager.editionSoundObject()->setData(sound);
        QVERIFY(manager.saveEditionSound());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).at(1).toInt(), 2);
        // The request carries the whole preset block even if a single preset differs: four presets
        // of 292 bytes, 1168 bytes in all.
        QCOMPARE(sent.at(0).at(2).toByteArray().size(), 4 * 292);

        // An empty slot, or an instrument without a list, is refused.
        const KySoundPtr onEmptySlot = sound->cloneAs<KySound>();
        // Works on a clone, so the first sound keeps slot 2 and the slot number is the only thing
        // that differs from the accepted save.
        onEmptySlot->setIndexInDevice(3);
        manager.editionSoundObject()->setData(onEmptySlot);
        QVERIFY(!manager.saveEditionSound());
        const KySoundPtr elsewhere = sound->cloneAs<KySound>();
        elsewhere->setDeviceSerialNumber(QStringLiteral("SNNONE"));
        manager.editionSoundObject()->setData(elsewhere);
        QVERIFY(!manager.saveEditionSound());
        // Still the one request from the first save: neither refused save sent anything to the
        // worker.
        QCOMPARE(sent.size(), 1);
    }

    // The simulated S: open a slot's sound, change a preset, save, and read the block back.
    void instrumentPresetsSaved()
    {
        // The instrument is plugged into a simulated bus under the test account, and its sound
        // list is read by the real worker before anything is edited.
        auto instrument = simInstrument(KySimInstrument::Model_S, Serial.toLatin1(), Me, "me");
        SoundManager manager;
        QVERIFY(rig.plugAndReadSounds(manager, instrument, Serial, Me, "me", WaitMs));
        KySoundModel *model = manager.getDeviceSoundModel(Serial);
        KyListObject *list = manager.getDefaultListModel()->getListFromSerialNumber(Serial);
        QVERIFY(list);
        // The first reading of the list has to be over before a sound is sent to the same device.
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);

        const KySoundPtr sound = makeSound(fixtures, QStringLiteral("Edited"), 900, Me);
        QVERIFY(sound);
        const QString file = dir.filePath(QStringLiteral("onslot.kysound"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(sound->toBinary(false));
        // Closing flushes the buffered bytes, so the manager reads a complete file when it gets
        // the URL just below.
        out.close();
        manager.addSoundsToListFromUrls({QUrl::fromLocalFile(file)}, list, 4);
        // The name shows that the sound has reached slot 4, and the wait that follows lets the
        // device finish its transfer. Editing any earlier could meet a busy device.
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(4)->displayString(), QStringLiteral("Edited"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);

        // Opening from the row fills the edition sound with the serial number, the slot and the
        // four presets, and those are what the save relies on to find its destination.
        manager.startEditSound(model->objectAt(4));
        KySoundObject *edition = manager.editionSoundObject();
        QVERIFY(edition->hasData());
        QCOMPARE(edition->deviceSerialNumber(), Serial);
        QCOMPARE(edition->indexInDevice(), 4);
        QCOMPARE(edition->nbPreset(), 4);
        // Changes the record directly, without going through the manager. The save has to notice
        // the new value by itself.
        edition->presetAt(1)->data()->setVolume(77);

        QSignalSpy sent(&manager, &SoundManager::editPresetsOnKyZidurAsked);
        QVERIFY(manager.saveEditionSound());
        QCOMPARE(sent.size(), 1);
        const QByteArray block = sent.at(0).at(2).toByteArray();
        QCOMPARE(block.size(), 4 * 292);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        // Looks for the block in the images of all occupied sound slots. The presets are only a
        // part of an image, hence contains, and the search makes no assumption about which
        // simulated slot backs row 4.
        const auto onInstrument = [&instrument](const QByteArray &bytes) {
            for (int slot = 0; slot < instrument->numSoundSlots(); ++slot)
                if (instrument->hasSound(slot) && instrument->sound(slot).image.contains(bytes))
                    return true;
            return false;
        };
        // saveEditionSound only emits the request. The bytes reach the simulated memory later
        // through the worker, so the image has to be polled.
        QTRY_VERIFY_WITH_TIMEOUT(onInstrument(block), WaitMs);
        // A second proof by the normal reading path: the sound is fetched again by row and serial
        // number, and both the single changed volume and the complete block have to match.
        const KySoundPtr reread = KySoundDataGetter::getKySoundFromDevice(4, Serial, false);
        QVERIFY(reread);
        QCOMPARE(reread->getInfo()->getPresetArray()->at(1)->getVolume(), 77);
        QCOMPARE(reread->getInfo()->getPresetArray()->toKyMusicBinary(), block);

        // Unplugs and waits until the manager has dropped the model, so the worker is done with
        // this instrument before the next test runs. The signal below then announces user 0,
        // nobody.
        KySimBus::instance().unplug(instrument);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.getDeviceSoundModel(Serial), WaitMs);
        emit local->userIdChanged(0, QString());
    }

    // Each layer's samples ordered by start note; the first overlap refuses the save.
    void overlaps_data()
    {
        QTest::addColumn<QList<QList<Span>>>("layers");
        // Index of the first faulty layer counted from 0, or -1 when the save has to succeed. The
        // expected order in the next column is read only in the successful case.
        QTest::addColumn<int>("refusedLayer");
        QTest::addColumn<QList<int>>("firstLayerOrder");
        // Neighbouring spans share no note: one ends on 19 and the next starts on 20.
        QTest::newRow("touching spans")
            << QList<QList<Span>>{{{1, 19}, {20, 39}, {40, 60}}} << -1 << QList<int>{1, 20, 40};
        QTest::newRow("unordered spans are ordered")
            << QList<QList<Span>>{{{40, 60}, {1, 19}, {20, 39}}} << -1 << QList<int>{1, 20, 40};
        // Note 19 belongs to both the first and second span of layer 1, and one shared note is
        // enough. Layer 0 is valid, so the refusal has to name the second layer.
        QTest::newRow("second starts on the first's end")
            << QList<QList<Span>>{{{1, 20}}, {{1, 19}, {19, 39}, {40, 60}}} << 1 << QList<int>{1};
        QTest::newRow("same start note") << QList<QList<Span>>{{{30, 40}, {30, 35}}} << 0 << QList<int>{};
        // Only samples of the same layer are compared, so two layers may both cover 1 to 127.
        QTest::newRow("layers may overlap each other")
            << QList<QList<Span>>{{{1, 127}}, {{1, 127}}} << -1 << QList<int>{1};
    }
    void overlaps()
    {
        QFETCH(QList<QList<Span>>, layers);
        QFETCH(int, refusedLayer);
        QFETCH(QList<int>, firstLayerOrder);
        SoundManager manager;
        // Has to exist before the save, since it records the message box that a refused save
        // opens.
        ScriptedUi ui;
        const KySoundPtr sound = soundWithLayers(layers);
        manager.editionSoundObject()->setData(sound);
        QSignalSpy edited(&manager, &SoundManager::editDataAsked);
        QCOMPARE(manager.saveEditionSound(), refusedLayer == -1);
        // The edition sound keeps its record either way: the save works on a copy.
        QCOMPARE(held(manager), sound);
        if (refusedLayer == -1) {
            QCOMPARE(edited.size(), 1);
            const KySoundPtr saved = edited.at(0).at(0).value<KySoundPtr>();
            // A different pointer shows that the sorting was done on the copy sent out, while the
            // edition sound still holds the record that was set.
            QVERIFY(saved != sound);
            QCOMPARE(startNotes(saved, 0), firstLayerOrder);
            QVERIFY(ui.boxes.isEmpty());
        } else {
            QVERIFY(edited.isEmpty());
            // The box is allowed to appear after saveEditionSound has returned, so its arrival is
            // polled.
            QTRY_COMPARE(ui.boxes.size(), 1);
            QCOMPARE(ui.boxes.at(0).title, QStringLiteral("Can not save ze-vorod"));
            // Users count layers from 1: a refusal of layer index 1 reads "layer 2".
            QVERIFY(
                ui.boxes.at(0).text.contains(QStringLiteral("(detected in layer %1)").arg(refusedLayer + 1)));
        }
    }

    // Entries sharing a note value take the first mapping-L entry's attributes, in both maps.
    void drumMapSpreading()
    {
        SoundManager manager;
        // In type 2 the L key j plays note j + 1, so entry 4 already has the value 5 that is
        // shared below.
        const KySoundPtr sound = soundWithLayers({{}}, 2);
        auto mapL = sound->getMappingL();
        mapL->at(4)->setName(QStringLiteral("First"));
        mapL->at(4)->setNoteGM(38);
        mapL->at(4)->setIsExclusive(true);
        // Entry 90 would play 91. Giving it 5 makes it a second L key for the same note, with a
        // name and a GM note that conflict with those of entry 4.
        mapL->at(90)->setNote(5);
        mapL->at(90)->setName(QStringLiteral("Second"));
        mapL->at(90)->setNoteGM(40);
        sound->getMappingS()->at(3)->setName(QStringLiteral("OnS")); // value 5 in the S table
        manager.editionSoundObject()->setData(sound);
        QSignalSpy edited(&manager, &SoundManager::editDataAsked);
        QVERIFY(manager.saveEditionSound());
        const KySoundPtr saved = edited.at(0).at(0).value<KySoundPtr>();
        // The three names come from L entries 4 and 90 and S entry 3. The earliest L entry wins,
        // so both "Second" and "OnS" are overwritten in the saved copy.
        QCOMPARE(namesOfValue(saved, 5), QStringList({"First", "First", "First"}));
        QCOMPARE(saved->getMappingL()->at(90)->getNoteGM(), 38);
        // The exclusive flag was set on L entry 4 only, so finding it here shows that spreading
        // crosses from one map to the other and covers more than the name.
        QVERIFY(saved->getMappingS()->at(3)->getIsExclusive());
        // Other values are untouched.
        QCOMPARE(saved->getMappingL()->at(5)->getName(), QString());
        // The held record keeps its own names until the library answers.
        QCOMPARE(sound->getMappingL()->at(90)->getName(), QStringLiteral("Second"));
    }

    // A new ze-vorod goes once to its creation list, keeping both on a name clash; a second
    // save from the same window has no list to go to.
    void newSoundSavedIntoCreationList()
    {
        SoundManager manager;
        ScriptedUi ui;
        QSignalSpy created(local, &ThreadLocal::soundListHasBeenAdded);
        local->createNewSoundList(QStringLiteral("Drums"));
        // The answer may already have come when this line runs. Calling wait alone would then wait
        // for a second signal and time out, so the spy is checked for being empty first. The same
        // form is used below.
        QVERIFY(!created.isEmpty() || created.wait(5000));
        const KyListPtr list = created.at(0).at(0).value<KyListPtr>();
        KyListObject listObject(list, nullptr);

        // The answer is queued before the dialogue opens, so it is there when ScriptedUi meets the
        // modal.
        ui.modalAnswers.enqueue(newKitAnswer());
        QSignalSpy opened(&manager, &SoundManager::openInfoWindow);
        manager.addNewSoundToList(&listObject);
        QVERIFY(opened.wait(5000));
        // The manager remembers the list from the creation until the save, because the edition
        // sound itself does not say where it will go.
        QCOMPARE(manager.creationList(), KyListConstPtr(list));

        // These follow one save through its three stages: the request to import, the sound stored
        // by the library, and the end reported back by the manager.
        QSignalSpy imported(&manager, &SoundManager::importSoundFromOutsideAsked);
        QSignalSpy added(local, &ThreadLocal::soundHasBeenAdded);
        QSignalSpy ended(&manager, &SoundManager::editionSaveEnded);
        QVERIFY(manager.saveEditionSound());
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.at(0).at(2).value<ThreadLocal::ConflictResolution>(),
                 ThreadLocal::Conflict_KeepBoth);
        QVERIFY(!added.isEmpty() || added.wait(5000));
        QVERIFY(!ended.isEmpty() || ended.wait(5000));
        QCOMPARE(ended.at(0).at(0).toBool(), true);
        QVERIFY(!manager.editionSaving());
        // A stored sound has a positive id, whereas a newly built one has -1.
        const int storedId = added.at(0).at(0).value<KyModelDisplayData>().databaseId();
        QVERIFY(storedId > 0);
        // Reads the sound back from the database, so the name and the list membership are checked
        // on what was stored and not on what was sent.
        const KySoundPtr stored = local->getSoundFromDBById(storedId);
        QVERIFY(stored);
        QCOMPARE(stored->getName(), QStringLiteral("Kit"));
        QVERIFY(stored->lists().contains(QStringLiteral("Drums")));

        // The second save is refused, and the user is told why.
        ui.modalAnswers.enqueue(ScriptedUi::click(0));
        // The first save has used up the creation list. Without it the second save has no
        // destination and emits no import request, which the unchanged count below confirms.
        QVERIFY(!manager.creationList());
        QVERIFY(!manager.saveEditionSound());
        QCOMPARE(imported.size(), 1);
        QTRY_COMPARE(ui.modals.last().title, QStringLiteral("Can not save ze-vorod"));
    }

    // A ze-vorod is created only for an account that can own one: id 1 holds velto's official
    // ze-vorods (a new one would open read-only and never be stored) and 0 is nobody. The
    // creation dialogue says why and stays open; nothing opens for editing.
    void newSoundRefusedWithoutAnAccountToOwnIt_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("error");
        QTest::newRow("nobody logged in")
            << 0 << QStringLiteral("Log in to your account to create a ze-vorod.");
        QTest::newRow("velto's own account")
            << 1
            << QStringLiteral(
                   "This account holds the official velto ze-vorods: a ze-vorod created with it could "
                   "be neither edited nor stored.");
    }

    void newSoundRefusedWithoutAnAccountToOwnIt()
    {
        QFETCH(int, user);
        QFETCH(QString, error);
        KySoundEnvironment::instance().loggedInUserGuid = [user] { return user; };
        SoundManager manager;
        ScriptedUi ui;
        // The pointer turns null when the modal is deleted, which is what the last check of this
        // test waits for.
        QPointer<ModalWindow> creation;
        ui.onModal = [&creation](ModalWindow *modal) { creation = modal; };
        ui.modalAnswers.enqueue(newKitAnswer());
        QSignalSpy opened(&manager, &SoundManager::openInfoWindow);
        manager.addNewSoundToList(nullptr);
        // Waits until the scripted answer has clicked the confirm button. By then the
        // environment's user has been needed, so it must not be restored any earlier.
        QTRY_VERIFY(creation && creation->getClickedButton() == 0);
        // Restored ahead of the comparisons below, because a failing one returns at once and would
        // leave the wrong user to the tests that follow.
        KySoundEnvironment::instance().loggedInUserGuid = [] { return Me; };
        QCOMPARE(creation->footerData().value("error").toString(), error);
        QVERIFY(ModalsHandler::getInstance()->openedModals().contains(creation.data()));
        QCOMPARE(opened.size(), 0);
        // The refused dialogue stays open, so the test has to cancel it. A modal left behind would
        // disturb later tests, such as cancelCreation, which waits for the list of open modals to
        // be empty.
        creation->setClickedButton(1);
        QTRY_VERIFY(!creation);
    }

    // Identity of records: the copy is the record itself, a paste is a deep copy of it.
    void copyAndPastePresets()
    {
        SoundManager manager;
        KySoundObject *edition = manager.editionSoundObject();
        manager.editSoundPastePreset(0); // nothing copied, nothing held: nothing happens
        edition->setData(soundWithLayers({{}}));
        const KySoundPtr before = held(manager);

        QSignalSpy copied(&manager, &SoundManager::hasCopiedPresetChanged);
        // Copying null is the way to clear the copied preset, and it is announced with false.
        manager.copyPreset(nullptr);
        QCOMPARE(copied.takeFirst().at(0).toBool(), false);
        QVERIFY(!manager.hasCopiedPreset());

        manager.copyPreset(edition->presetAt(0));
        QCOMPARE(copied.takeFirst().at(0).toBool(), true);
        manager.editSoundPastePreset(0); // onto itself
        QCOMPARE(held(manager), before);
        // A sound has four presets, at indexes 0 to 3, so 4 is the first index past the end.
        manager.editSoundPastePreset(4); // no preset there
        manager.editSoundPastePreset(-1);
        QCOMPARE(held(manager), before);

        // Edited after the copy: the edited values are pasted.
        edition->presetAt(0)->data()->setVolume(33);
        // The copy refers to the live record, so the volume set after copying, 33, is the one that
        // arrives in preset 2. The paste puts a new sound record in the edition object and leaves
        // the earlier one as it was.
        manager.editSoundPastePreset(2);
        const KySoundPtr after = held(manager);
        QVERIFY(after != before);
        const auto presets = after->getInfo()->getPresetArray();
        QCOMPARE(presets->count(), 4);
        QCOMPARE(presets->at(2)->getVolume(), 33);
        // New presets are named by their position counted from 1. Preset 2 was "3" and now reads
        // "1", so the name is pasted along with the values.
        QCOMPARE(presets->at(2)->getName(), QStringLiteral("1"));
        QVERIFY(presets->at(2) != before->getInfo()->getPresetArray()->at(0));
        // The copied record belongs to the earlier record, not to the pasted copy.
        before->getInfo()->getPresetArray()->at(0)->setVolume(12);
        QCOMPARE(presets->at(2)->getVolume(), 33);
    }

    // Exports preset 1, imports the file as preset 3 and exports that one again. Equal files and
    // equal binary forms show that nothing is lost or altered on the way.
    void presetFileRoundTrip()
    {
        SoundManager manager;
        KySoundObject *edition = manager.editionSoundObject();
        const KySoundPtr sound = soundWithLayers({{}});
        // A slash can't be part of a file name, so this name has to travel inside the file and not
        // be derived from its path.
        sound->getInfo()->getPresetArray()->at(1)->setName(QStringLiteral("Warm/Pad"));
        sound->getInfo()->getPresetArray()->at(1)->setPanning(20);
        edition->setData(sound);
        // Guarded pointers, since a notification may be deleted while the list still refers to it.
        // That is also why the last one is tested before it is read.
        QList<QPointer<Notification>> notes;
        auto c = connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                         this, [&notes](Notification *n) { notes.append(n); });
        const QString first = dir.filePath(QStringLiteral("first.kypreset"));
        const QString second = dir.filePath(QStringLiteral("second.kypreset"));
        QVERIFY(manager.exportSoundPresetToFile(edition->presetAt(1), first));
        QTRY_VERIFY(QFileInfo(first).size() > 0);
        // A size above zero may still mean a half-written file. The "Done!" notification marks the
        // end of the export, and only then is the file imported.
        QTRY_VERIFY(!notes.isEmpty() && notes.last() &&
                    notes.last()->getDetails() == QStringLiteral("Done!"));
        // The lambda holds a reference to a local list, while the notification handler outlives
        // this test. Left connected, it would write to a list that no longer exists.
        disconnect(c);

        QVERIFY(manager.importSoundPresetFromFile(3, first));
        const auto imported = held(manager)->getInfo()->getPresetArray()->at(3);
        QCOMPARE(imported->getName(), QStringLiteral("Warm/Pad"));
        QCOMPARE(imported->getPanning(), 20);
        QVERIFY(manager.exportSoundPresetToFile(edition->presetAt(3), second));
        QFile a(first), b(second);
        // The second export may also finish after the call returns. Waiting for the sizes to agree
        // prevents the comparison from reading a partial file.
        QTRY_VERIFY(QFileInfo(second).size() == QFileInfo(first).size());
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        QCOMPARE(imported->toKyMusicBinary(), sound->getInfo()->getPresetArray()->at(1)->toKyMusicBinary());
    }

    // Files that are not presets change nothing.
    void refusedPresetFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not binary JSON") << QByteArray("{\"Name\": \"text JSON\"}");
        // This is valid binary JSON, so decoding succeeds and the refusal has to come from the
        // root not being an object.
        QTest::newRow("binary JSON array") << binaryJson(QJsonDocument(QJsonArray{1, 2, 3}));
        // A well-formed object with a Name of 40000 characters, so its size is the reason for
        // refusing it.
        QByteArray big = binaryJson(QJsonDocument(QJsonObject{{"Name", QString(40000, QLatin1Char('x'))}}));
        QTest::newRow("over the size cap") << big;
        QTest::newRow("empty") << QByteArray();
    }
    void refusedPresetFiles()
    {
        QFETCH(QByteArray, bytes);
        // Makes sure that this row still tests the cap: if the limit were raised above the size of
        // the data, the test would fail here and not pass or fail for another reason.
        if (QByteArray(QTest::currentDataTag()) == "over the size cap")
            QVERIFY(bytes.size() > KyPreset::MaxPresetFileSize);
        SoundManager manager;
        manager.editionSoundObject()->setData(soundWithLayers({{}}));
        const KySoundPtr before = held(manager);
        const QString path = dir.filePath(QStringLiteral("refused.kypreset"));
        QFile file(path);
        // The rows share one path, so the content left by the previous row has to be cut off.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Index 0 is a valid preset, so only the file can be the cause of the refusal.
        QVERIFY(!manager.importSoundPresetFromFile(0, path));
        QVERIFY(!manager.importSoundPresetFromFile(0, dir.filePath(QStringLiteral("missing.kypreset"))));
        QCOMPARE(held(manager), before);
    }

    void layers_data()
    {
        QTest::addColumn<int>("layerCount");
        QTest::addColumn<int>("removed"); // -1: add a layer
        // The layer selected afterwards. Adding selects the new layer, index 2 of three. Removing
        // the last of three moves the selection to index 1, and removing the first leaves it on 0,
        // where the next layer now stands.
        QTest::addColumn<int>("selected");
        QTest::newRow("add to two") << 2 << -1 << 2;
        QTest::newRow("remove the last of three") << 3 << 2 << 1;
        QTest::newRow("remove the first of three") << 3 << 0 << 0;
    }
    void layers()
    {
        QFETCH(int, layerCount);
        QFETCH(int, removed);
        QFETCH(int, selected);
        SoundManager manager;
        QList<QList<Span>> spans;
        for (int i = 0; i < layerCount; ++i)
            spans << QList<Span>{};
        manager.editionSoundObject()->setData(soundWithLayers(spans));
        QSignalSpy selection(&manager, &SoundManager::changeCurrentSelectedLayer);
        if (removed == -1)
            manager.editSoundAddLayer();
        else
            manager.editSoundRemoveLayer(removed);
        QCOMPARE(held(manager)->getLayerArray()->count(), layerCount + (removed == -1 ? 1 : -1));
        // The edition object has to report the same count as the record it holds, since the
        // interface reads the layers through the object.
        QCOMPARE(manager.editionSoundObject()->nbLayer(), layerCount + (removed == -1 ? 1 : -1));
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.at(0).at(0).toInt(), selected);
    }

    // Samples added from files: their notes by sound, keyboard, key and reference note.
    void addSamplesFromFiles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("octave");
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("refNote");
        QTest::addColumn<QList<int>>("notes"); // unity, start, end
        QTest::addColumn<QStringList>("namesOfStart");
        // Without a key, a harmonic sample spreads over the keyboard from note 1, rooted by the
        // octave. Both octave rows fit unity = 36 + 12 x octave and end = unity + 43: octave 4
        // gives 84 and 127, octave 0 gives 36 and 79.
        QTest::newRow("harmonic octave 4")
            << 0 << 4 << NoKeyboard << -1 << -1 << QList<int>{84, 1, 127} << QStringList();
        QTest::newRow("harmonic octave 0")
            << 0 << 0 << NoKeyboard << -1 << -1 << QList<int>{36, 1, 79} << QStringList();
        // A reference note overrides the octave and narrows the sample to that single note.
        QTest::newRow("harmonic key 50")
            << 0 << 2 << NoKeyboard << -1 << 50 << QList<int>{50, 50, 50} << QStringList();
        // Percussion key 0 and key 58 both play note 1, as do two S keys.
        QTest::newRow("percussion L key 0")
            << 1 << 2 << L << 0 << -1 << QList<int>{1, 1, 1} << QStringList{"Kick", "Kick", "Kick", "Kick"};
        // Percussion key 10 plays note 21. Two names mean that the note sits on two L keys and on
        // no S key, so the smaller keyboard doesn't reach every note.
        QTest::newRow("percussion L key 10")
            << 1 << 2 << L << 10 << -1 << QList<int>{21, 21, 21} << QStringList{"Kick", "Kick"};
        // In the sample layout S key 26 plays note 59, as does L key 58. A drop on one keyboard
        // therefore names an entry of each map.
        QTest::newRow("sample S key 26")
            << 2 << 2 << S << 26 << -1 << QList<int>{59, 59, 59} << QStringList{"Kick", "Kick"};
    }
    void addSamplesFromFiles()
    {
        QFETCH(int, type);
        QFETCH(int, octave);
        QFETCH(int, keyboard);
        QFETCH(int, location);
        QFETCH(int, refNote);
        QFETCH(QList<int>, notes);
        QFETCH(QStringList, namesOfStart);
        SoundManager manager;
        const KySoundPtr sound = SoundManager::buildNewSound("S", "S", QString(), type, octave, Me);
        manager.editionSoundObject()->setData(sound);
        QSignalSpy selection(&manager, &SoundManager::changeCurrentSelectedSample);
        manager.editSoundAddSamplesFromFiles(0, {QUrl::fromLocalFile(wavA)}, keyboard, location, refNote);
        // A new sound starts with one empty layer, so the file goes into layer 0 and is its only
        // sample.
        const auto samples = held(manager)->getLayerArray()->at(0)->getSampleArray();
        QCOMPARE(samples->count(), 1);
        const auto sample = samples->at(0);
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // of macro arguments.
        QCOMPARE((QList<int>{sample->getUnityNote(), sample->getStartNote(), sample->getEndNote()}), notes);
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.at(0).at(0).toInt(), 0);
        // Harmonic sounds use no drum maps, so there are no names to look up.
        if (type != 0)
            QCOMPARE(namesOfValue(held(manager), notes.at(1)), namesOfStart);
        // The held record was replaced, never changed in place.
        QCOMPARE(sound->getLayerArray()->at(0)->getSampleArray()->count(), 0);
    }

    // Several files: upper-case suffix accepted, other suffixes and remote files skipped; a
    // file without key goes to the first note with no sample in the layer.
    void percussionDropsAndSkippedFiles()
    {
        SoundManager manager;
        manager.editionSoundObject()->setData(SoundManager::buildNewSound("P", "P", QString(), 1, 2, Me));
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        // Creates an empty file, so that the text file exists and is skipped for its suffix and
        // not for being missing.
        QFile(text).open(QIODevice::WriteOnly);
        // Occupies note 1, which makes note 2 the first free one for the drop without a key below.
        manager.editSoundAddSamplesFromFiles(0, {QUrl::fromLocalFile(wavA)}, L, 0, -1);
        QSignalSpy selection(&manager, &SoundManager::changeCurrentSelectedSample);
        manager.editSoundAddSamplesFromFiles(0,
                                             {QUrl::fromLocalFile(wavB), QUrl::fromLocalFile(text),
                                              QUrl(QStringLiteral("https://x.test/a.wav"))},
                                             L, -1, -1);
        const KySoundPtr sound = held(manager);
        // Three URLs were given and only Snare.WAV was added. With note 1 taken by the Kick
        // sample, it lands on note 2.
        QCOMPARE(startNotes(sound, 0), (QList<int>{1, 2}));
        QCOMPARE(namesOfValue(sound, 2).first(), QStringLiteral("Snare"));
        QCOMPARE(selection.last().at(0).toInt(), 1);

        // A key whose entry is named keeps its name and category.
        sound->getMappingL()->at(2)->setCategoryName(QStringLiteral("Toms"));
        // The held record is edited in place here to prepare a named entry. The drop on key 2
        // below must not rename it to "Kick".
        sound->getMappingL()->at(2)->setName(QStringLiteral("Tom"));
        manager.editSoundAddSamplesFromFiles(0, {QUrl::fromLocalFile(wavA)}, L, 2, -1);
        QCOMPARE(held(manager)->getMappingL()->at(2)->getName(), QStringLiteral("Tom"));
        QCOMPARE(held(manager)->getMappingL()->at(2)->getCategoryName(), QStringLiteral("Toms"));
        // Still storable: the library keeps its binary form.
        QVERIFY(!held(manager)->toBinary(false).isNull());
    }

    void moveRemoveAndPasteSamples()
    {
        SoundManager manager;
        // Sample type: mapping L key j plays note j + 1.
        manager.editionSoundObject()->setData(SoundManager::buildNewSound("M", "M", QString(), 2, 2, Me));
        // The second layer allows both layers to play note 4, which decides below whether a map
        // entry may be reset.
        manager.editSoundAddLayer();
        manager.editSoundAddSamplesFromFiles(0, {QUrl::fromLocalFile(wavA)}, L, 3, -1); // note 4 in layer 0
        // The entry of key 3 was named "Kick" by the previous drop and keeps that name, although
        // this file is Snare.WAV.
        manager.editSoundAddSamplesFromFiles(1, {QUrl::fromLocalFile(wavB)}, L, 3, -1); // note 4 in layer 1
        held(manager)->getMappingL()->at(3)->setNoteGM(36);

        // Moving with no keyboard changes nothing.
        KySoundPtr before = held(manager);
        manager.editSoundMoveSample(0, 3, 10, NoKeyboard);
        // Key 500 lies beyond the 116 entries of the L map, so this move is ignored like the one
        // without a keyboard.
        manager.editSoundMoveSample(0, 3, 500, L);
        QCOMPARE(held(manager), before);

        QSignalSpy selection(&manager, &SoundManager::changeCurrentSelectedSample);
        // The numbers 3 and 10 are keys and not sample indexes: layer 0 holds a single sample. Key
        // 10 plays note 11, and the name and GM note of the old entry go with the sample.
        manager.editSoundMoveSample(0, 3, 10, L);
        KySoundPtr sound = held(manager);
        QCOMPARE(startNotes(sound, 0), QList<int>{11});
        QCOMPARE(sound->getMappingL()->at(10)->getName(), QStringLiteral("Kick"));
        QCOMPARE(sound->getMappingL()->at(10)->getNoteGM(), 36);
        // Layer 1 still plays note 4: its entry keeps its name.
        QCOMPARE(sound->getMappingL()->at(3)->getName(), QStringLiteral("Kick"));
        QCOMPARE(selection.last().at(0).toInt(), 0);

        // Removing the last sample of note 4 resets it; the only sample of a layer selects -1.
        manager.editSoundRemoveSample(1, 0);
        QCOMPARE(held(manager)->getMappingL()->at(3)->getName(), QString());
        QCOMPARE(held(manager)->getMappingL()->at(3)->getNoteOff(), true);
        QCOMPARE(selection.last().at(0).toInt(), -1);

        // Copy and paste onto the S map: at an empty key, then on the first free entry.
        KySampleObject *copied = manager.editionSoundObject()->layerAt(0)->sampleAt(0);
        QVERIFY(copied);
        QSignalSpy copiedSpy(&manager, &SoundManager::hasCopiedSampleChanged);
        // The name given here goes to the map entry on pasting, in place of the one the source
        // entry has.
        manager.copySample(copied, QStringLiteral("Pasted sample"), QString(), true);
        QCOMPARE(copiedSpy.last().at(0).toBool(), true);
        // Layer 1 is empty by now, so the paste on key 27 meets no other sample. The expected note
        // is read from the S table and not written as a number.
        manager.editSoundPasteSample(1, S, 27);
        QCOMPARE(startNotes(held(manager), 1), QList<int>{KyNote::sampleMappingS[27]});
        manager.editSoundPasteSample(1, S);
        // The second paste named no key and took S key 0, the first free entry. It stands first in
        // the layer although it was added last, because its note is the lower one.
        QCOMPARE(startNotes(held(manager), 1),
                 (QList<int>{KyNote::sampleMappingS[0], KyNote::sampleMappingS[27]}));
        QCOMPARE(held(manager)->getMappingS()->at(0)->getName(), QStringLiteral("Pasted sample"));
        QVERIFY(!held(manager)->toBinary(false).isNull());
    }

    // Layer and sample edits need a record and indexes inside the arrays; else nothing changes.
    void badIndexes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("emptyEdition");
        // Each operation runs twice, once on a real record where only the index is wrong and once
        // with no record at all. The suffix keeps the row names distinct.
        for (const bool empty : {false, true}) {
            const char *suffix = empty ? " (empty edition sound)" : "";
            // newRow copies the name, so the temporary string behind qPrintable may vanish at the
            // end of the statement.
            QTest::newRow(qPrintable(QStringLiteral("remove layer 5%1").arg(suffix)))
                << "removeLayer5" << empty;
            QTest::newRow(qPrintable(QStringLiteral("remove layer -1%1").arg(suffix)))
                << "removeLayer-1" << empty;
            QTest::newRow(qPrintable(QStringLiteral("remove sample 3%1").arg(suffix)))
                << "removeSample3" << empty;
            QTest::newRow(qPrintable(QStringLiteral("remove sample -1%1").arg(suffix)))
                << "removeSample-1" << empty;
            QTest::newRow(qPrintable(QStringLiteral("add file to layer 4%1").arg(suffix)))
                << "addFile4" << empty;
            QTest::newRow(qPrintable(QStringLiteral("add file to layer -2%1").arg(suffix)))
                << "addFile-2" << empty;
            QTest::newRow(qPrintable(QStringLiteral("paste to layer 9%1").arg(suffix))) << "paste9" << empty;
            QTest::newRow(qPrintable(QStringLiteral("move in layer -1%1").arg(suffix))) << "move-1" << empty;
        }
        // Adding a layer takes no index and succeeds on a real record, so it belongs only with the
        // empty edition sound.
        QTest::newRow("add layer (empty edition sound)") << "addLayer" << true;
    }
    void badIndexes()
    {
        QFETCH(QString, op);
        QFETCH(bool, emptyEdition);
        SoundManager manager;
        // Two layers with one sample each: the valid layers are 0 and 1, and the only valid sample
        // index is 0.
        const KySoundPtr sound = soundWithLayers({{{1, 10}}, {{1, 10}}}, 2);
        manager.editionSoundObject()->setData(sound);
        // Copied while the record is still there, because layerAt needs it. With a sample at hand,
        // the later paste is refused for its target and not for want of something to paste.
        manager.copySample(manager.editionSoundObject()->layerAt(0)->sampleAt(0), QString(), QString(), true);
        if (emptyEdition)
            manager.editionSoundObject()->setData(KySoundPtr());
        // The spies start after the preparation, so only signals from the tested operation are
        // counted.
        QSignalSpy layerSel(&manager, &SoundManager::changeCurrentSelectedLayer);
        QSignalSpy sampleSel(&manager, &SoundManager::changeCurrentSelectedSample);
        if (op == "removeLayer5")
            manager.editSoundRemoveLayer(5);
        else if (op == "removeLayer-1")
            manager.editSoundRemoveLayer(-1);
        else if (op == "removeSample3")
            manager.editSoundRemoveSample(0, 3);
        else if (op == "removeSample-1")
            manager.editSoundRemoveSample(1, -1);
        else if (op == "addFile4")
            manager.editSoundAddSamplesFromFiles(4, {QUrl::fromLocalFile(wavA)});
        else if (op == "addFile-2")
            manager.editSoundAddSamplesFromFiles(-2, {QUrl::fromLocalFile(wavA)});
        else if (op == "paste9")
            manager.editSoundPasteSample(9, L, 0);
        else if (op == "move-1")
            manager.editSoundMoveSample(-1, 0, 1, L);
        else if (op == "addLayer")
            manager.editSoundAddLayer();
        // The first check shows that the record was not replaced, and the two after it that it was
        // not changed in place either.
        QCOMPARE(held(manager), emptyEdition ? KySoundPtr() : sound);
        QCOMPARE(sound->getLayerArray()->count(), 2);
        QCOMPARE(startNotes(sound, 0), QList<int>{1});
        QVERIFY(layerSel.isEmpty());
        QVERIFY(sampleSel.isEmpty());
    }

    // The drum tables of new ze-vorods, pinned at the entries that show their layout.
    void newSoundTables_data()
    {
        QTest::addColumn<int>("type");
        // The list is flat: 0, 1, 9, 10 means that key 0 plays note 1 and key 9 plays note 10. The
        // test reads it two numbers at a time, so its length has to be even.
        QTest::addColumn<QList<int>>("lEntries"); // pairs: key id, note value
        QTest::addColumn<QList<int>>("sEntries");
        // The 116 L keys form two runs of 58, the second beginning again at note 1 on key 58. The
        // runs are ordered differently: key 10 plays 21, while key 68, ten into the second run,
        // plays 11. The S map likewise starts again at key 26, half of its 52 keys.
        QTest::newRow("percussion") << 1 << QList<int>{0,  1,  9,  10, 10, 21, 14, 11, 34,  45,
                                                       38, 35, 57, 58, 58, 1,  68, 11, 115, 58}
                                    << QList<int>{0,  1,  3,  5, 8,  22, 9,  23, 10, 11,
                                                  25, 34, 26, 1, 34, 11, 42, 22, 51, 34};
        // L key k plays note k + 1 from end to end. On S, the second half repeats the first one
        // raised by 58: key 0 plays 1 and key 26 plays 59, key 25 plays 34 and key 51 plays 92.
        QTest::newRow("samples") << 2 << QList<int>{0, 1, 57, 58, 115, 116}
                                 << QList<int>{0, 1, 8, 12, 25, 34, 26, 59, 51, 92};
    }
    void newSoundTables()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, lEntries);
        QFETCH(QList<int>, sEntries);
        const KySoundPtr sound = SoundManager::buildNewSound("N", "N", QString(), type, 2, Me);
        QCOMPARE(sound->getMappingL()->count(), 116);
        QCOMPARE(sound->getMappingL()->getMaxSize(), 116);
        QCOMPARE(sound->getMappingS()->count(), 52);
        for (int i = 0; i < lEntries.size(); i += 2)
            QCOMPARE(sound->getMappingL()->at(lEntries.at(i))->getNote(), lEntries.at(i + 1));
        for (int i = 0; i < sEntries.size(); i += 2)
            QCOMPARE(sound->getMappingS()->at(sEntries.at(i))->getNote(), sEntries.at(i + 1));
        // Percussion: each of the 58 notes once on each keyboard.
        if (type == 1) {
            // Sized 59 so that notes 1 to 58 can serve as indexes directly. Slot 0 stays unused.
            QVector<int> seen(59, 0);
            for (const auto &note : sound->getMappingL()->elements())
                ++seen[note->getNote()];
            // Counts the values seen exactly twice. With 58 of them, the 116 L entries are all
            // accounted for, so no note is missing or found a third time.
            QCOMPARE(seen.count(2), 58);
        }
        // Storable as it is: the library keeps its binary form.
        QVERIFY(!sound->toBinary(false).isNull());
        const auto first = sound->getMappingL()->at(0);
        QCOMPARE(first->getName(), QString());
        QCOMPARE(first->getNoteGM(), 0);
        QCOMPARE(first->getIsExclusive(), false);
    }

    // The creation modal: both footer errors, then the created fields.
    void createNewSoundFromModal()
    {
        SoundManager manager;
        ScriptedUi ui;
        const KySoundPtr earlier = soundWithLayers({{}});
        manager.editionSoundObject()->setData(earlier);
        const QVariantMap harmonic{
            {"name", "Organ"}, {"nameForDevice", "Organ"}, {"type", 0}, {"category", "Organ"}, {"octave", 4}};
        // QVariantMap copies by value, so each variant changes only its own fields. With both
        // names empty, the expected error is about the sound's name, which shows that it is
        // checked before the device name.
        QVariantMap noName = harmonic;
        noName["name"] = QString();
        noName["nameForDevice"] = QString();
        QVariantMap noDeviceName = harmonic;
        noDeviceName["nameForDevice"] = QString();
        QPointer<ModalWindow> shown;
        ui.onModal = [&shown](ModalWindow *modal) { shown = modal; };
        // Only the first answer goes through the queue. The dialogue stays open after an error, so
        // the later attempts are applied directly to the same modal.
        ui.modalAnswers.enqueue(ScriptedUi::click(0, noName));
        QSignalSpy opened(&manager, &SoundManager::openInfoWindow);
        QSignalSpy selection(&manager, &SoundManager::changeCurrentSelectedSample);
        manager.addNewSoundToList(nullptr);
        QTRY_VERIFY(shown && shown->footerData().contains("error"));
        QCOMPARE(shown->footerData().value("error").toString(),
                 QStringLiteral("You have to give a name to your ze-vorod"));
        QCOMPARE(ui.modals.at(0).type, ModalWindow::Modal_CreateNewSound);
        QCOMPARE(held(manager), earlier);

        // click returns a function, called here on the open modal. The error is compared at once,
        // so the click is handled before the call returns.
        ScriptedUi::click(0, noDeviceName)(shown);
        QCOMPARE(shown->footerData().value("error").toString(),
                 QStringLiteral("You have to give the name that will be displayed on your di-radud."));

        ScriptedUi::click(0, harmonic)(shown);
        QCOMPARE(opened.size(), 1);
        // The new layer has no sample yet, so the sample selection is cleared with -1.
        QCOMPARE(selection.last().at(0).toInt(), -1);
        const KySoundPtr sound = held(manager);
        QCOMPARE(sound->getName(), QStringLiteral("Organ"));
        QCOMPARE(sound->getOctave(), 4);
        QCOMPARE(sound->getUserID(), Me);
        QCOMPARE(sound->getSoftInstrVersion(), 4);
        QVERIFY(sound->getHasSamplesDownloaded());
        // The sound exists only in the edition object until it is saved, so it has no library id.
        QCOMPARE(sound->databaseId(), -1);
        QCOMPARE(sound->getLayerArray()->count(), 1);
        QCOMPARE(sound->getLayerArray()->at(0)->getMinVelocity(), 1);
        QCOMPARE(sound->getLayerArray()->at(0)->getMaxVelocity(), 127);
        // Either no map or an empty one is accepted for a harmonic sound.
        QVERIFY(!sound->getMappingL() || sound->getMappingL()->count() == 0);
        const auto presets = sound->getInfo()->getPresetArray();
        for (int i = 0; i < presets->count(); ++i) {
            // Each preset starts with the octave chosen for the sound and is named by its position
            // counted from 1.
            QCOMPARE(presets->at(i)->getOctave(), 4);
            QCOMPARE(presets->at(i)->getName(), QString::number(i + 1));
        }
        const KySoundPtr other = SoundManager::buildNewSound("A", "A", QString(), 0, 2, Me);
        QVERIFY(other->getID() != sound->getID());
    }

    // "Cancel" closes without a sound and keeps the earlier edition sound.
    void cancelCreation()
    {
        SoundManager manager;
        ScriptedUi ui;
        const KySoundPtr earlier = soundWithLayers({{}});
        manager.editionSoundObject()->setData(earlier);
        ui.modalAnswers.enqueue(ScriptedUi::click(1));
        QSignalSpy opened(&manager, &SoundManager::openInfoWindow);
        manager.addNewSoundToList(nullptr);
        // First waits for the dialogue to have been shown. The list of open modals is also empty
        // before it opens, so the next check alone could pass too early.
        QTRY_COMPARE(ui.modals.size(), 1);
        QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
        QVERIFY(opened.isEmpty());
        QCOMPARE(held(manager), earlier);
    }
};

// Provides main, with the application object and event loop that the spies and polling macros
// need. The moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestSoundEditing)
#include "tst_sound_editing.moc"
