// The ky-music lists end to end, as a user meets them: the real program (main manager, window,
// the three workers on their threads) on a fresh encrypted library, the local test web service
// and a simulated S on the simulated bus holding a plain ky-music and a va-reze with a hidden
// ze-vorod. A bundle carrying a custom ze-vorod is imported from the instrument list's own menu
// through Qt's file dialog: its ze-vorod is ticked for the library, the music placed with the
// slot dialog, the missing ze-vorod accepted and placed; both are then read from the instrument.
// The music is copied into "My ky-musics" and exported from there as a bundle through the file
// dialog again, and read back. The va-reze is removed from the instrument and its hidden
// ze-vorod goes with it. Last, the library's copy has its title edited in its window, kept there
// while the disk is full and saved once there is room. Every question that runs its own event
// loop is answered from a timer started before the click that opens it. Screenshots land in
// KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../sound/SoundLibraryFixture.h"
#include "../support/FullDisk.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyServerConfig.h"
#include "KySimInstrument.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "KyStoredFiles.h"
#include "ListModel.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "UsbMessages.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMLS0020";
// Music slots of the S: the plain music and the va-reze on its first and third pages, the
// imported music's key on the first.
constexpr int PlainSlot = 0, GameSlot = 50, ImportSlot = 3;
// A visible ze-vorod slot of the S for the bundle's ze-vorod, and a hidden one for the va-reze's.
constexpr int SoundSlot = 5, HiddenSlot = 200;
const QString SongName = QStringLiteral("Harbour Lights");
const QString ChoirName = QStringLiteral("Choir Pad");
const QString DrumName = QStringLiteral("Hidden Drum");
constexpr int ChoirId = 9101, DrumId = 9201;

// Every loop of the first two tracks plays `sound`.
void playWith(const KyMusicPtr &music, const KySoundPtr &sound)
{
    for (const auto &[track, loop] : {std::pair<int, int>{0, 0}, {1, 1}}) {
        auto l = music->getTracks()->at(track)->getLoops()->at(loop);
        l->setID(sound->getID());
        l->setUserID(sound->getUserID());
        l->setNameForDevice(sound->getName());
        l->setInstrVersion(sound->getInstrVersion());
    }
}

KyMusicPtr musicIn(const QByteArray &bytes, QVector<KySoundPtr> *sounds = nullptr)
{
    QVector<KySoundPtr> unused;
    return KyMusic::fromBinary(bytes, sounds ? *sounds : unused);
}

} // namespace

class TestMusicListsFlow : public QObject, WindowFixture
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("musiclists")};
    std::shared_ptr<KySimInstrument> m_sim;
    KySoundPtr m_choir;

    MusicManager *musics() const { return m_manager->musicManager(); }
    SoundManager *sounds() const { return m_manager->soundManager(); }
    QString bundlePath() const { return m_dir.filePath(QStringLiteral("import/%1.kymusic").arg(SongName)); }
    QString exportDir() const { return m_dir.filePath(QStringLiteral("export")); }

    KyListObject *musicDeviceList() const
    {
        return musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial));
    }
    KyListObject *soundDeviceList() const
    {
        return sounds()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial));
    }
    KyListObject *musicLibraryList() const
    {
        return ProgramSession::libraryList(musics()->getDefaultListModel());
    }
    KyMusicModel *slotModel() const
    {
        return qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
    }
    KySoundModel *soundSlots() const { return sounds()->getDeviceSoundModel(QString::fromLatin1(Serial)); }
    bool libraryHasSound(const QString &name) const
    {
        for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
            if (row && row->displayString() == name)
                return true;
        return false;
    }

    void saveImage(const QImage &image, const QString &name) { QVERIFY(m_shots.save(image, name)); }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    QQuickWindow *infoWindow() const { return otherWindowWith(m_window, QStringLiteral("ky-music")); }

    QQuickItem *leftListItem(KyListObject *list) const
    {
        return ProgramSession::leftListItem(m_window, list);
    }

    // The row of the page's list that shows `name`.
    QQuickItem *pageRow(const QString &name) const
    {
        return findLast(m_window, [&name](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("displayString").toString() == name;
        });
    }

    QQuickItem *keyOf(int slot) const { return ProgramSession::slotKey(m_window, slot); }

    void showList(KyListObject *list)
    {
        // Clicked once shown and at rest, as a user clicks it.
        QQuickItem *item = WindowDriver::waitSettled([&] { return leftListItem(list); }, WaitMs);
        QVERIFY(item);
        click(m_window, item);
        QQuickItem *page = m_window->findChild<QQuickItem *>("musicPage");
        QTRY_COMPARE_WITH_TIMEOUT(page->property("currentList").value<QObject *>(),
                                  static_cast<QObject *>(list), WaitMs);
    }

    // A right click on `item` opens its menu in a window of its own; `entry` is clicked there.
    // What the entry opens may run its own loop: this returns once it is answered.
    bool menuEntry(QQuickItem *item, const QString &entry)
    {
        if (!item)
            return false;
        QQuickWindow *popup = nullptr;
        QQuickItem *found = nullptr;
        const auto menuShown = [&] {
            for (QWindow *w : QGuiApplication::topLevelWindows()) {
                auto *quick = qobject_cast<QQuickWindow *>(w);
                if (quick && quick != m_window && quick->isVisible() && (found = find(quick, entry))) {
                    popup = quick;
                    return found->isEnabled();
                }
            }
            return false;
        };
        // A check that starts when an instrument connects puts a question over the window for a
        // moment: a right click it took is given again, as a user would.
        bool shownMenu = false;
        for (int attempt = 0; attempt < 3 && !shownMenu; ++attempt) {
            if (!popup || !popup->isVisible())
                QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centreOf(item));
            shownMenu = KyWait::until(menuShown, 5000);
        }
        if (!shownMenu)
            return false;
        // The menu fades in: pictured and clicked once its entry is at rest.
        found = WindowDriver::waitSettled([&] { return find(popup, entry); });
        if (!found)
            return false;
        saveImage(popup->grabWindow(), QStringLiteral("menu"));
        click(popup, found);
        return true;
    }

    // Answers the program's own questions (the window's modal views) in the order they come,
    // each once: the answer of a view is the first step of `steps` whose test matches it.
    struct Step
    {
        std::function<bool(ModalWindow *)> matches;
        // False when the answer could not be given: the view is then dismissed.
        std::function<bool(ModalWindow *)> answer;
    };
    class ModalScript
    {
    public:
        explicit ModalScript(QList<Step> steps)
            : m_steps(std::move(steps))
        {
            QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
            m_timer.start(150);
        }
        QStringList seen;
        bool done() const { return m_steps.isEmpty(); }
        bool clean() const
        {
            return seen.filter(QRegularExpression(QStringLiteral("^(unexpected|failed): "))).isEmpty();
        }

    private:
        void poll()
        {
            if (m_busy)
                return;
            ModalsHandler *modals = ModalsHandler::getInstance();
            for (ModalWindow *modal : modals->openedModals()) {
                if (modals->isClosing(modal) || m_answered.contains(modal) || !modal->isExecuting())
                    continue;
                m_busy = true;
                m_answered << modal;
                const QPointer<ModalWindow> guarded(modal);
                int i = 0;
                while (i < m_steps.size() && !m_steps.at(i).matches(modal))
                    ++i;
                // A view nothing expects, or one whose answer failed, is dismissed: the flow
                // then goes on and the test fails on what it finds, rather than hanging.
                if (i == m_steps.size()) {
                    seen << QStringLiteral("unexpected: ") + modal->title();
                    modal->cancelExec();
                } else {
                    seen << modal->title();
                    const Step step = m_steps.takeAt(i);
                    if (!step.answer(modal) && guarded) {
                        seen << QStringLiteral("failed: ") + guarded->title();
                        guarded->cancelExec();
                    }
                }
                m_busy = false;
                return;
            }
        }
        QList<Step> m_steps;
        QList<QPointer<ModalWindow>> m_answered;
        QTimer m_timer;
        bool m_busy = false;
    };

    static std::function<bool(ModalWindow *)> slotDialogFor(const QString &name)
    {
        return [name](ModalWindow *m) {
            return m->type() == ModalWindow::Modal_SelectKeyboardSlot &&
                   m->bodyData().value("displayString").toString() == name;
        };
    }
    static std::function<bool(ModalWindow *)> titled(const QString &start)
    {
        return [start](ModalWindow *m) { return m->title().startsWith(start); };
    }

    // The slot dialog holding a shown key of `slot`, not the page's keyboard under it.
    static QQuickItem *slotDialogOf(QQuickItem *key)
    {
        for (QQuickItem *i = key; i; i = i->parentItem())
            if (i->property("selectedSlot").isValid() && i->property("buttonEnableStates").isValid())
                return i;
        return nullptr;
    }
    QQuickItem *dialogKeyOf(int slot) const
    {
        return findLast(m_window, [slot](QQuickItem *i) {
            QObject *data = i->property("keyData").value<QObject *>();
            return data && data->property("keyId").toInt() == slot &&
                   QByteArray(i->metaObject()->className()).startsWith("HexagonalKeyItem") &&
                   !i->property("isCopy").toBool() && slotDialogOf(i);
        });
    }

    // A click on the key of `slot` in the slot dialog, then "Ok" once the slot is taken.
    std::function<bool(ModalWindow *)> placeOn(int slot, const QString &shotName)
    {
        return [this, slot, shotName](ModalWindow *) {
            QQuickItem *key = nullptr;
            if (!ready(QStringLiteral("Cancel")) ||
                !(key = WindowDriver::waitSettled([&] { return dialogKeyOf(slot); })))
                return false;
            click(m_window, key);
            QQuickItem *dialog = slotDialogOf(key);
            if (!KyWait::until([&] { return dialog->property("selectedSlot").toInt() == slot; }, 5000))
                return false;
            shot(shotName);
            return clickText(m_window, QStringLiteral("Ok"));
        };
    }
    // The views fade in: their buttons take clicks once shown whole.
    bool ready(const QString &button) const
    {
        return KyWait::until(
            [&] {
                QQuickItem *item = find(m_window, button);
                return item && item->isEnabled();
            },
            10000);
    }

    std::function<bool(ModalWindow *)> pressAfterShot(const QString &button, const QString &shotName)
    {
        return [this, button, shotName](ModalWindow *) {
            if (!ready(button))
                return false;
            shot(shotName);
            return clickText(m_window, button);
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixtures.generate());
        QVERIFY(QDir().mkpath(m_dir.filePath("import")));
        QVERIFY(QDir().mkpath(exportDir()));
        // Reading a whole instrument slot by slot: the transfer traces would dominate the run.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        // User id 1 is velto's own account (official content): people's accounts come after it.
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 1);

        // The bundle another user sent: a music playing alice's "Choir Pad", which it carries.
        m_choir = makeSound(m_fixtures, ChoirName, ChoirId, m_aliceId, 1);
        QVERIFY(m_choir);
        const KyMusicPtr song = makeMusic(SongName);
        playWith(song, m_choir);
        QVERIFY(writeBytes(bundlePath(), song->toKyMusicBundleBinary({m_choir})));

        QVERIFY(startProgram(Options().logIn("alice", Password).at(QPoint(0, 0)).timeout(WaitMs)));
        QTRY_VERIFY(m_window->findChild<QQuickItem *>("musicPage")->isVisible());

        // The S: a plain music, and a va-reze whose loops play alice's "Hidden Drum".
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice", "Stage");
        const KySoundPtr drum = makeSound(m_fixtures, DrumName, DrumId, m_aliceId, 1);
        const KyMusicPtr game = makeGameMusic();
        QVERIFY(drum && game);
        game->setSongName(QStringLiteral("Treasure Hunt"));
        playWith(game, drum);
        m_sim->setMusic(PlainSlot, makeMusic(QStringLiteral("Morning Loop"))->toKyMusicBinary());
        m_sim->setMusic(GameSlot, game->toKyMusicBinary());
        plugInstrument(m_sim);
        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = musicDeviceList()) && !list->deviceBusy() && list->deviceConnected(),
                                 WaitMs);
        QCOMPARE(list->deviceType(), KyDevice::Type_KyZidurS);
        QTRY_VERIFY_WITH_TIMEOUT(slotModel() && slotModel()->objectAt(GameSlot) &&
                                     slotModel()->objectAt(GameSlot)->isKyGame(),
                                 WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(soundSlots() && soundSlots()->objectAt(HiddenSlot), WaitMs);
        // The va-reze's ze-vorod lies in a hidden slot, where loading the va-reze put it.
        QVERIFY(HiddenSlot >= ThreadKyZidur::numVisibleSounds(KyDevice::Type_KyZidurS));
        sounds()->addSoundsToDevice({drum}, QString::fromLatin1(Serial), HiddenSlot);
        QTRY_COMPARE_WITH_TIMEOUT(soundSlots()->objectAt(HiddenSlot)->displayString(), DrumName, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!soundDeviceList()->deviceBusy() && !list->deviceBusy(), WaitMs);
        QVERIFY(m_sim->hasSound(HiddenSlot));
        // The instrument is read again once the checks that follow its plug end; on a slow machine
        // that can come late. The flows start once it is over: a slot question asked during it
        // would be answered on rows the new reading has replaced.
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, 2 * WaitMs));
    }

    // The bundle imported from the instrument list's menu: its ze-vorod ticked for the library,
    // the music placed on key 4, the missing ze-vorod accepted and placed on key 6; both are on
    // the instrument after.
    void importBundleToInstrument()
    {
        KyListObject *list = musicDeviceList();
        showList(list);
        QTRY_VERIFY_WITH_TIMEOUT(keyOf(PlainSlot), WaitMs);
        shot("instrument-page");
        QVERIFY(slotModel()->objectAt(ImportSlot)->isEmpty());
        QVERIFY(soundSlots()->objectAt(SoundSlot)->isEmpty());

        QVariantList ticked;
        QStringList labels;
        QString missingText;
        ModalScript script({
            {[](ModalWindow *m) { return m->type() == ModalWindow::Modal_CheckBoxes; },
             [&](ModalWindow *m) {
                 labels = m->bodyData().value("model").toStringList();
                 if (!ready("Yes") ||
                     !KyWait::until([&] { return find(m_window, "checkBox0") != nullptr; }, 10000))
                     return false;
                 ticked = m->outData().value("result").toList();
                 shot("integrate-question");
                 return clickText(m_window, "Yes");
             }},
            {slotDialogFor(SongName),
             [this, place = placeOn(ImportSlot, "music-slot-dialog")](ModalWindow *m) {
                 // The ticked ze-vorod reaches the library while the slot is chosen.
                 (void)KyWait::until([this] { return libraryHasSound(ChoirName); }, WaitMs);
                 return place(m);
             }},
            {titled("Your ky-musics need the following ze-vorods"),
             [&, press = pressAfterShot("Yes", "missing-sound-question")](ModalWindow *m) {
                 missingText = m->bodyData().value("text").toString();
                 return press(m);
             }},
            {slotDialogFor(ChoirName), placeOn(SoundSlot, "sound-slot-dialog")},
        });
        FileDialogAnswerer files(bundlePath(), [this](QFileDialog *dialog) {
            saveImage(dialog->grab().toImage(), "import-dialog");
        });
        QVERIFY(menuEntry(leftListItem(list), QStringLiteral("Import ky-musics from files...")));
        QTRY_COMPARE_WITH_TIMEOUT(files.titles, QStringList{"Import ky-music"}, WaitMs);
        // Four questions, one of which waits up to WaitMs for the library by itself: the whole
        // exchange gets the time of its steps.
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(script.seen.join(" | ")), 4 * WaitMs);
        QVERIFY2(script.clean(), qPrintable(script.seen.join(" | ")));
        QCOMPARE(labels, QStringList{ChoirName + " (v1)"});
        QCOMPARE(ticked, QVariantList{true});
        QCOMPARE(missingText, ChoirName + " (v1)");

        // Read back from the instrument: the ze-vorod in its slot, the music in its own.
        QTRY_COMPARE_WITH_TIMEOUT(slotModel()->objectAt(ImportSlot)->displayString(), SongName, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(soundSlots()->objectAt(SoundSlot)->displayString(), ChoirName, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        QVERIFY(m_sim->hasSound(SoundSlot));
        const KyMusicPtr held = musicIn(m_sim->music(ImportSlot));
        QVERIFY(held);
        QCOMPARE(held->getSongName(), SongName);
        QVERIFY(held->getUsedInstrumentsIdentifiers().contains(
            InstrumentIdentifier(ChoirId, m_aliceId, ChoirName, 1)));
        QVERIFY(libraryHasSound(ChoirName));
        QTRY_VERIFY_WITH_TIMEOUT(keyOf(ImportSlot) && keyOf(ImportSlot)->property("color").toInt() == 1,
                                 WaitMs);
        shot("imported");
    }

    // "Copy on di-zorurev" from the music's row, then "My ky-musics", its row selected and
    // "Copy on hard drive..." to a folder chosen in the file dialog; Yes to integrating the
    // custom ze-vorods: the file is a bundle holding the music and "Choir Pad".
    void copyToLibraryAndExportBundle()
    {
        KyListObject *list = musicDeviceList();
        showList(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = pageRow(SongName)), WaitMs);
        click(m_window, row);
        QVERIFY(menuEntry(row, QStringLiteral("Copy on di-zorurev")));

        KyListObject *library = musicLibraryList();
        QVERIFY(library);
        showList(library);
        QTRY_VERIFY_WITH_TIMEOUT((row = pageRow(SongName)), WaitMs);
        click(m_window, row);
        shot("library");

        QString integrateText;
        ModalScript script({{titled("Do you want to integrate the custom ze-vorods"),
                             [&, press = pressAfterShot("Yes", "export-integrate-question")](ModalWindow *m) {
                                 integrateText = m->bodyData().value("text").toString();
                                 return press(m);
                             }}});
        FileDialogAnswerer files(exportDir(), [this](QFileDialog *dialog) {
            saveImage(dialog->grab().toImage(), "export-dialog");
        });
        QVERIFY(menuEntry(row, QStringLiteral("Copy on hard drive...")));
        QTRY_COMPARE_WITH_TIMEOUT(files.titles, QStringList{"Export ky-music"}, WaitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(script.seen.join(" | ")), WaitMs);
        QVERIFY2(script.clean(), qPrintable(script.seen.join(" | ")));
        QVERIFY(integrateText.contains("The official velto ze-vorods will not be integrated."));

        const QString path = exportDir() + "/" + SongName + ".kymusic";
        QByteArray bytes;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) && !(bytes = file.readAll()).isEmpty();
            }(),
            WaitMs);
        QVERIFY(bytes.startsWith("KYMB"));
        QVector<KySoundPtr> carried;
        const KyMusicPtr read = musicIn(bytes, &carried);
        QVERIFY(read);
        QCOMPARE(read->getSongName(), SongName);
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.first()->getName(), ChoirName);
        QCOMPARE(carried.first()->getID(), ChoirId);
        // The ze-vorod travels whole: what was imported is what goes out.
        COMPARE_BYTES(carried.first()->toBinary(false), m_choir->toBinary(false));
        // The music plays what the imported file played, at its tempo.
        const KyMusicPtr original = musicIn(song());
        QVERIFY(original);
        QCOMPARE(read->getTempo(), original->getTempo());
        QCOMPARE(read->getUsedInstrumentsIdentifiers(), original->getUsedInstrumentsIdentifiers());
        shot("exported");
    }

    // The va-reze's key selected, "Delete" from its row's menu, Yes to the warning: its slot
    // and its hidden ze-vorod are cleared on the instrument; the other ze-vorods stay.
    void removeGameWithHiddenSound()
    {
        KyListObject *list = musicDeviceList();
        showList(list);
        // The va-reze lies beyond the rows shown: the list is scrolled down to it.
        QQuickItem *first = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((first = pageRow(SongName)), WaitMs);
        const QPoint over = centreOf(first);
        const auto gameRow = [this]() -> QQuickItem * {
            QQuickItem *found = pageRow(QStringLiteral("Treasure Hunt"));
            // The delegate's view: its content item's parent, which clips what lies outside.
            QQuickItem *view = found && found->parentItem() ? found->parentItem()->parentItem() : nullptr;
            if (!view)
                return nullptr;
            const QRectF seen = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
            return seen.contains(found->mapRectToScene(QRectF(0, 0, found->width(), found->height())))
                       ? found
                       : nullptr;
        };
        QQuickItem *row = nullptr;
        for (int turn = 0; turn < 40 && !(row = gameRow()); ++turn) {
            QWheelEvent wheel(over, m_window->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window, &wheel);
            QTest::qWait(100);
        }
        // The list comes to rest before the click.
        QVERIFY((row = WindowDriver::waitSettled([&] { return gameRow(); })));
        click(m_window, row);
        shot("game-selected");
        BoxAnswerer answer(QMessageBox::Yes,
                           [this](QMessageBox *box) { saveImage(box->grab().toImage(), "removal-warning"); });
        QVERIFY(menuEntry(row, QStringLiteral("Delete")));
        QTRY_VERIFY_WITH_TIMEOUT(!answer.seen.isEmpty(), WaitMs);
        QCOMPARE(answer.seen.first(),
                 QStringLiteral("Remove from di-radud|<p>Are you sure that you want to remove the selected "
                                "ky-musics and/or va-rezes from Stage?</p>"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->hasSound(HiddenSlot), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(slotModel()->objectAt(GameSlot)->isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(soundSlots()->objectAt(HiddenSlot)->isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);
        QVERIFY(!musicIn(m_sim->music(GameSlot)));
        QVERIFY(m_sim->hasSound(SoundSlot));
        QCOMPARE(slotModel()->objectAt(ImportSlot)->displayString(), SongName);
        QCOMPARE(answer.seen.size(), 1);
        shot("game-removed");
    }

    // The library's copy renamed in its window, "Ok" on a full disk: the window stays open with
    // the new title and says why, and the library keeps what it held; "Cancel" then drops the
    // edit. Opened again and renamed once there is room, "Ok" saves the title and closes it.
    void libraryEditorSaveOnFullDisk()
    {
        KyListObject *library = musicLibraryList();
        QVERIFY(library);
        showList(library);
        const QMap<QString, QByteArray> before = storedFiles(KyStoredFiles::Kind_Music);
        QVERIFY(!before.isEmpty());
        QQuickWindow *info = openLibraryEditor();
        QVERIFY(info);
        KyMusicObject *edition = musics()->editionMusicObject();
        const QString renamed = QStringLiteral("Harbour Nights");
        QVERIFY(typeInto(info, QStringLiteral("titleField"), renamed));
        QTRY_COMPARE(edition->title(), renamed);

        {
            FullDisk full;
            QVERIFY(full.ok());
            QVERIFY(clickText(info, QStringLiteral("Ok")));
            const QString told =
                QStringLiteral("The ky-music could not be saved: No space left on disk for ") +
                KyStoredFiles::dataFolder() + QStringLiteral(". Your changes are still open in the editor.");
            QTRY_VERIFY_WITH_TIMEOUT(find(info, told), WaitMs);
        }
        QVERIFY(m_shots.take(info, QStringLiteral("save-failed")));
        QCOMPARE(infoWindow(), info);
        QCOMPARE(find(info, QStringLiteral("titleField"))->property("text").toString(), renamed);
        QCOMPARE(storedFiles(KyStoredFiles::Kind_Music), before);
        QVERIFY(pageRow(SongName));

        // "Cancel": the edit is dropped, the library keeps its title.
        QVERIFY(clickText(info, QStringLiteral("Cancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QCOMPARE(storedFiles(KyStoredFiles::Kind_Music), before);
        QVERIFY(pageRow(SongName));

        // Opened again it shows the stored title; room again, "Ok" saves and closes.
        QVERIFY((info = openLibraryEditor()));
        QTRY_COMPARE(find(info, QStringLiteral("titleField"))->property("text").toString(), SongName);
        QVERIFY(typeInto(info, QStringLiteral("titleField"), renamed));
        QTRY_COMPARE(edition->title(), renamed);
        QVERIFY(clickText(info, QStringLiteral("Ok")));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(pageRow(renamed), WaitMs);
        QVERIFY(storedFiles(KyStoredFiles::Kind_Music) != before);
    }

    void cleanupTestCase() { endProgram(); }

private:
    // The library's copy opened by a double click on its row, once its record is read.
    QQuickWindow *openLibraryEditor()
    {
        QQuickWindow *info = nullptr;
        for (int attempt = 0; attempt < 3 && !info; ++attempt) {
            if (!doubleClick(m_window, waitSettled([&] { return pageRow(SongName); }, WaitMs)))
                return nullptr;
            (void)KyWait::until([&] { return (info = infoWindow()) != nullptr; }, 10000);
        }
        if (!info || !QTest::qWaitForWindowExposed(info) ||
            !KyWait::until([&] { return musics()->editionMusicObject()->hasData(); }, WaitMs))
            return nullptr;
        return info;
    }

    QByteArray song() const
    {
        QFile file(bundlePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

int main(int argc, char *argv[])
{
    // Qt's own dialogs, never the platform's: the test types into their fields.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestMusicListsFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_music_lists_e2e.moc"
