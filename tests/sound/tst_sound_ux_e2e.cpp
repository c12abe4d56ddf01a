// What a careful user meets on the ze-vorod page, through the real program (main manager, window,
// the three workers on their threads), the local test web service and a simulated di-ridev I, in
// the language the program was started in (KY_TEST_LOCALE, "en_US" unless given):
// - a new ze-vorod, made with "Create a ze-vorod" and so without samples, dragged with another
//   onto the instrument's list is offered no slot: the user is told which and why, and the other
//   is placed through the slot dialog; dragged alone, it is told about and nothing is asked;
// - the two "Name for di-radud" fields, of the creation dialogue and of the info window, select
//   their text when the focus comes in (what is typed replaces it) and cut what is typed to the
//   instrument's 11 characters, without the space a cut leaves at the end;
// - closing the window while the info window has unsaved changes asks about them: "Cancel" keeps
//   both open (the ky-music page's info window too), and so does "Yes" when the save fails on a
//   full disk, the editor saying why; the ending answer the run is given (KY_TEST_CLOSE: "yes" saves and
//   closes both, "no" closes both without saving, "unchanged" is a close with an editor without changes,
//   which asks nothing) ends the program, so a run gives one of them (CMake runs one per answer);
// - on a 900 x 600 screen (KY_TEST_SMALL_SCREEN), every left menu reaches each of its entries,
//   in sight or behind a scroll bar that shows, and the ze-vorod page's instrument without
//   scrolling; the info window fits the screen, its "Ok" takes a click and its "Samples editor"
//   shows every line whole; the file dialog of the "File" menu fits the screen too.
// Screenshots land in KY_SCREENSHOT_DIR.
#include "../music/MusicLibraryFixture.h"
#include "../network/LocalService.h"
#include "../support/FullDisk.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KyMusicObject.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "SoundLibraryFixture.h"
#include "SoundManager.h"
#include "SoundPageRows.h"

#include <QDir>
#include <QLoggingCategory>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WindowDriver;
using ProgramSession::titles;

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMSL0074";

// A text as the program shows it, in the language it was started in (`count` for a counted one).
QString said(const char *context, const char *text, int count = -1)
{
    return QCoreApplication::translate(context, text, nullptr, count);
}

bool smallScreen()
{
    return qEnvironmentVariableIsSet("KY_TEST_SMALL_SCREEN");
}

} // namespace

class TestSoundUxFlow : public QObject, WindowFixture
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("sound-ux-") + qEnvironmentVariable("KY_TEST_LOCALE", "en_US") +
                        (smallScreen() ? QStringLiteral("-900x600") : QString())};
    std::shared_ptr<KySimInstrument> m_sim;

    SoundManager *sounds() const { return m_manager->soundManager(); }
    void shot(QQuickWindow *window, const QString &name) { QVERIFY(m_shots.take(window, name)); }
    QQuickWindow *infoWindow() const { return otherWindowWith(m_window, QStringLiteral("soundEditMenu")); }

    KyListObject *deviceList() const { return SoundPageRows::instrumentList(sounds(), Serial); }
    KyListObject *libraryList() const { return ProgramSession::libraryList(sounds()->getDefaultListModel()); }

    KySoundObject *libraryRow(const QString &name) const { return SoundPageRows::libraryRow(sounds(), name); }

    // The row of the page's list that shows `name`.
    QQuickItem *pageRow(const QString &name) const
    {
        return findLast(m_window, [&name](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("displayString").toString() == name;
        });
    }

    // Shows `list` of the left menu on `page` ("soundPage", "musicPage").
    bool showList(KyListObject *list, const char *page = "soundPage")
    {
        QQuickItem *item = waitSettled([&] { return ProgramSession::leftListItem(m_window, list); }, WaitMs);
        if (!clickOn(m_window, item))
            return false;
        QQuickItem *shownPage = m_window->findChild<QQuickItem *>(page);
        return KyWait::until(
            [&] {
                return shownPage->property("currentList").value<QObject *>() == static_cast<QObject *>(list);
            },
            WaitMs);
    }

    // Opens the info window of the library row `name` from its menu ("More informations"), as a
    // user does; a double click would leave the row holding the pointer, its release taken by the
    // window that opens. The ky-music page's when `music` is true.
    QQuickWindow *openEditor(const QString &name, bool music = false)
    {
        const bool shown =
            music ? showList(ProgramSession::libraryList(m_manager->musicManager()->getDefaultListModel()),
                             "musicPage")
                  : showList(libraryList());
        if (!shown)
            return nullptr;
        QQuickItem *row = waitSettled([&] { return pageRow(name); }, WaitMs);
        if (!row)
            return nullptr;
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centreOf(row));
        const QString entry = said("ListMenuLineDelegate", "More informations");
        QQuickWindow *menu = nullptr;
        if (!KyWait::until(
                [&] {
                    for (QQuickWindow *popup : shownMenus())
                        if (find(popup, entry))
                            menu = popup;
                    return menu != nullptr;
                },
                WaitMs) ||
            !hoverClick(menu, waitSettledIn(menu, entry)))
            return nullptr;
        const QString content = music ? QStringLiteral("titleField") : QStringLiteral("soundInfos");
        QQuickWindow *info = nullptr;
        if (!KyWait::until([&] { return (info = otherWindowWith(m_window, content)) != nullptr; }, WaitMs) ||
            !QTest::qWaitForWindowExposed(info))
            return nullptr;
        return info;
    }

    // Clicks into a text field as a user does and types `text` without selecting anything first:
    // what the field holds afterwards.
    QString clickAndType(QQuickWindow *window, const QString &field, const QString &text)
    {
        QQuickItem *item = waitSettled([&] { return find(window, field); }, WaitMs);
        if (!item)
            return QStringLiteral("<no field %1>").arg(field);
        // Towards its left end: a cursor placed there would keep the text after it.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 4, item->height() / 2)).toPoint());
        if (!KyWait::until([item] { return item->hasActiveFocus(); }, WaitMs))
            return QStringLiteral("<no focus in %1>").arg(field);
        QCoreApplication::processEvents();
        typeText(window, text);
        return item->property("text").toString();
    }

    // The shown lines of `window` that do not show whole: elided, or running past the window or
    // past a part that clips them without scrolling to them.
    static QStringList cutLines(QQuickWindow *window)
    {
        QStringList cut;
        const QList<QQuickItem *> texts = WindowDriver::findAll(window, [](QQuickItem *i) {
            return i->property("truncated").isValid() && i->property("contentWidth").isValid() &&
                   !i->property("text").toString().trimmed().isEmpty() && i->width() > 0;
        });
        const QRectF whole(0, 0, window->width(), window->height());
        for (QQuickItem *text : texts) {
            const QString line = text->property("text").toString().left(60);
            if (text->property("truncated").toBool()) {
                cut << QStringLiteral("\"%1\" elided: %2 wide, needs %3")
                           .arg(line)
                           .arg(text->width())
                           .arg(text->implicitWidth());
                continue;
            }
            const QRectF painted = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(),
                                                               text->property("contentHeight").toReal()));
            QRectF room = whole;
            for (QQuickItem *up = text->parentItem(); up; up = up->parentItem()) {
                // What a scroll view holds is reached by scrolling.
                if (up->inherits("QQuickFlickable") &&
                    up->property("contentWidth").toReal() > up->width() + 0.5)
                    break;
                if (up->clip())
                    room &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
            }
            if (painted.right() > room.right() + 1 || painted.left() < room.left() - 1)
                cut << QStringLiteral("\"%1\" cut: painted %2 to %3, room %4 to %5")
                           .arg(line)
                           .arg(painted.left())
                           .arg(painted.right())
                           .arg(room.left())
                           .arg(room.right());
        }
        return cut;
    }

    // Each dialogue, as it opens, answered by `answer`; the titles seen, in order.
    struct DialogueWatch
    {
        QStringList seen;
        QTimer timer;
        QList<QPointer<ModalWindow>> handled;
    };
    void watchDialogues(DialogueWatch &watch, const std::function<void(ModalWindow *)> &answer)
    {
        connect(&watch.timer, &QTimer::timeout, this, [&watch, answer] {
            ModalsHandler *modals = ModalsHandler::getInstance();
            const QList<ModalWindow *> opened = modals->openedModals();
            if (opened.isEmpty() || modals->isClosing(opened.first()) ||
                watch.handled.contains(QPointer<ModalWindow>(opened.first())) ||
                !ProgramSession::modalLayerSettled(true, 0))
                return;
            watch.handled << opened.first();
            watch.seen << opened.first()->title();
            answer(opened.first());
        });
        watch.timer.start(150);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixtures.generate());
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 1);
        Options options =
            Options().logIn("alice", Password).language(qEnvironmentVariable("KY_TEST_LOCALE", "en_US"));
        if (smallScreen()) {
            QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(900, 600));
            options.size(QSize(900, 600)).at(QPoint(0, 0));
        }
        QVERIFY(startProgram(options));
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice");
        QVERIFY(plugAtRest(m_sim));
        QTRY_VERIFY_WITH_TIMEOUT(deviceList() && libraryList(), WaitMs);

        // "Night Bass", with its samples, in the library.
        const QString path = m_dir.filePath("Night Bass.kysound");
        QVERIFY(writeFile(path, makeSound(m_fixtures, "Night Bass", 9002, m_aliceId)->toBinary(false)));
        sounds()->addSoundsToListFromUrls({QUrl::fromLocalFile(path)}, libraryList());
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Night Bass"), WaitMs);
    }

    // The creation dialogue's "Name for di-radud": the name typed first fills it, cut; the focus
    // coming in selects it, so what is typed replaces it, cut at 11 characters without the space
    // left at the cut. "Create" then "Ok" store the new ze-vorod, which has no samples.
    void creationNameForDevice()
    {
        QVERIFY(showList(libraryList()));
        QVERIFY(clickText(m_window, "createButton"));
        QVERIFY(ProgramSession::waitTitle(said("SoundManager", "Create new ze-vorod")));
        QVERIFY(typeInto(m_window, "newSoundName", "Empty Pad"));
        QQuickItem *forDevice = find(m_window, "newSoundNameForDevice");
        QVERIFY(forDevice);
        QCOMPARE(forDevice->property("text").toString(), QStringLiteral("Empty Pad"));
        // Read at the end: the ze-vorod is made whatever the field did, for the flows after.
        const QString clicked = clickAndType(m_window, "newSoundNameForDevice", "Bright pad Xylo");
        shot(m_window, "creation-name-for-device");
        // Tab out and back in: selected again, replaced again.
        QTest::keyClick(m_window, Qt::Key_Backtab);
        QTRY_VERIFY(!forDevice->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(forDevice->hasActiveFocus());
        typeText(m_window, "Dark pad");
        const QString tabbed = forDevice->property("text").toString();
        QTest::keyClick(m_window, Qt::Key_Backtab);
        QTRY_VERIFY(!forDevice->hasActiveFocus());
        QVERIFY(typeInto(m_window, "newSoundNameForDevice", "Dark pad"));
        QVERIFY(clickText(m_window, said("SoundManager", "Create")));

        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QCOMPARE(sounds()->editionSoundObject()->nameForDevice(), QStringLiteral("Dark pad"));
        QVERIFY(clickText(info, said("ListEditMenu", "Ok")));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(libraryRow("Empty Pad"), WaitMs);
        QCOMPARE(clicked, QStringLiteral("Bright pad"));
        QCOMPARE(tabbed, QStringLiteral("Dark pad"));
    }

    // The info window's "Name for di-radud" follows the same rule.
    void infoNameForDevice()
    {
        QQuickWindow *info = openEditor("Night Bass");
        QVERIFY(info);
        QQuickItem *field = waitSettled([&] { return find(info, "infoNameForDevice"); }, WaitMs);
        QVERIFY(field);
        QVERIFY(!field->property("text").toString().isEmpty());
        const QString replaced = clickAndType(info, "infoNameForDevice", "War");
        QTest::keyClick(info, Qt::Key_Tab);
        const QString cut = clickAndType(info, "infoNameForDevice", "Bright pad Xylo");
        const bool refused = find(info, said("StoredName", "A name cannot end with a space.")) != nullptr;
        shot(info, "info-name-for-device");
        // Taken when the field is left.
        QTest::keyClick(info, Qt::Key_Tab);
        QTRY_VERIFY(!field->hasActiveFocus());
        const QString taken = sounds()->editionSoundObject()->nameForDevice();
        QVERIFY(clickText(info, said("ListEditMenu", "Cancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QCOMPARE(replaced, QStringLiteral("War"));
        QCOMPARE(cut, QStringLiteral("Bright pad"));
        QVERIFY(!refused);
        QCOMPARE(taken, QStringLiteral("Bright pad"));
    }

    // "Empty Pad" (no samples) and "Night Bass" dragged together onto the instrument's list:
    // the user is told "Empty Pad" cannot be sent and why, and asked for a slot for "Night Bass"
    // only, which goes there. "Empty Pad" dragged alone: told, nothing asked, nothing sent.
    void soundWithoutSamplesDragged()
    {
        if (smallScreen())
            QSKIP("run on the full-size screen");
        QVERIFY(showList(libraryList()));
        QQuickItem *empty = waitSettled([&] { return pageRow("Empty Pad"); }, WaitMs);
        QQuickItem *bass = waitSettled([&] { return pageRow("Night Bass"); }, WaitMs);
        QVERIFY(empty && bass);
        QQuickItem *page = m_window->findChild<QQuickItem *>("soundPage");
        QObject *shownModel = page->property("currentModel").value<QObject *>();
        click(m_window, empty);
        QTRY_COMPARE_WITH_TIMEOUT(shownModel->property("selection").value<QList<int>>().size(), 1, WaitMs);
        click(m_window, bass, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(shownModel->property("selection").value<QList<int>>().size(), 2, WaitMs);
        KySoundModel *deviceSlots = sounds()->getDeviceSoundModel(QString::fromLatin1(Serial));
        QVERIFY(deviceSlots && deviceSlots->objectAt(7) && deviceSlots->objectAt(7)->isEmpty());

        const QString slotQuestion =
            said("SelectKeyboardSlotModal", "Where do you want to put the ze-vorod %1?");
        // No question about overwriting a slot is expected; one that comes is refused, so that
        // the flow ends.
        BoxAnswerer noOverwrite(QMessageBox::No);
        QString told;
        DialogueWatch watch;
        watchDialogues(watch, [&](ModalWindow *modal) {
            if (modal->type() == ModalWindow::Modal_SelectKeyboardSlot) {
                watch.seen.last() = slotQuestion.arg(modal->bodyData().value("displayString").toString());
                QQuickItem *key = waitSettled([&] { return ProgramSession::slotKey(m_window, 7); });
                if (key) {
                    click(m_window, key);
                    shot(m_window, "slot-dialog");
                    (void)clickText(m_window, said("SelectKeyboardSlotModal", "Ok"));
                }
                return;
            }
            told = modal->bodyData().value("text").toString();
            shot(m_window, "not-sent");
            (void)hoverClickText(m_window, said("SoundManager", "Ok"));
        });
        mouseDrag(m_window, bass, ProgramSession::leftListItem(m_window, deviceList()));
        QTRY_COMPARE_WITH_TIMEOUT(deviceSlots->objectAt(7)->displayString(), QStringLiteral("Night Bass"),
                                  WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!deviceList()->deviceBusy(), WaitMs);
        QCOMPARE(watch.seen.size(), 2);
        QCOMPARE(watch.seen.at(0), said("SoundManager", "%n ze-vorod(s) cannot be sent to your di-radud", 1));
        QVERIFY2(told.contains("Empty Pad"), qPrintable(told));
        QVERIFY2(
            told.contains(said("SoundManager", "%1 has no samples yet: add them in its \"Samples editor\", "
                                               "then send it again.")
                              .arg("<b>Empty Pad</b>")),
            qPrintable(told));
        QCOMPARE(watch.seen.at(1), slotQuestion.arg("Night Bass"));
        QVERIFY(noOverwrite.seen.isEmpty());
        QVERIFY(m_sim->hasSound(7));

        // Alone.
        watch.seen.clear();
        QVERIFY(showList(libraryList()));
        empty = waitSettled([&] { return pageRow("Empty Pad"); }, WaitMs);
        click(m_window, empty);
        QTRY_COMPARE_WITH_TIMEOUT(shownModel->property("selection").value<QList<int>>().size(), 1, WaitMs);
        mouseDrag(m_window, empty, ProgramSession::leftListItem(m_window, deviceList()));
        QTRY_COMPARE_WITH_TIMEOUT(watch.seen.size(), 1, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QTest::qWait(500);
        QCOMPARE(watch.seen.size(), 1);
        for (int slot = 0; slot < deviceSlots->rowCount(); ++slot)
            QVERIFY(deviceSlots->objectAt(slot)->displayString() != QStringLiteral("Empty Pad"));
    }

    // The window closed while the info window holds a change: the question names the ze-vorod;
    // "Cancel" keeps both windows open with the change. "Yes" with a save that fails (a full
    // disk) keeps them open too, the editor saying why.
    void closeCancelled()
    {
        if (smallScreen())
            QSKIP("run on the full-size screen");
        QQuickWindow *info = openEditor("Night Bass");
        QVERIFY(info);
        QVERIFY(typeInto(info, "infoName", "Night Bass 2"));
        QTest::keyClick(info, Qt::Key_Tab);
        QTRY_COMPARE(sounds()->editionSoundObject()->name(), QStringLiteral("Night Bass 2"));
        shot(m_window, "main-window-with-editor");
        {
            BoxAnswerer answer(QMessageBox::Cancel, [this](QMessageBox *box) {
                QVERIFY(m_shots.save(box->grab().toImage(), "close-question"));
            });
            m_window->close();
            QTRY_COMPARE_WITH_TIMEOUT(answer.seen.size(), 1, WaitMs);
            QVERIFY2(answer.seen.first().contains("Night Bass"), qPrintable(answer.seen.first()));
        }
        QTest::qWait(500);
        QVERIFY(m_window->isVisible());
        QVERIFY(infoWindow());
        QCOMPARE(sounds()->editionSoundObject()->name(), QStringLiteral("Night Bass 2"));
        QVERIFY(libraryRow("Night Bass"));

        {
            FullDisk full;
            QVERIFY(full.ok());
            BoxAnswerer answer(QMessageBox::Yes);
            m_window->close();
            QTRY_COMPARE_WITH_TIMEOUT(answer.seen.size(), 1, WaitMs);
            QQuickItem *problem = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((problem = find(info, "saveProblem")) && shown(problem), WaitMs);
            const QString why =
                said("SoundManager", "The ze-vorod could not be saved: %1.").section("%1", 0, 0);
            QVERIFY2(readText(problem).startsWith(why), qPrintable(readText(problem)));
        }
        shot(info, "close-save-failed");
        QTest::qWait(500);
        QVERIFY(m_window->isVisible());
        QCOMPARE(infoWindow(), info);
        QVERIFY(!ProgramSession::workersEnded(m_manager, 0));
        QVERIFY(libraryRow("Night Bass"));
        QVERIFY(clickText(info, said("ListEditMenu", "Cancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
    }

    // The same with the ky-music info window: its changes are asked about, "Cancel" keeps both
    // windows open.
    void closeCancelledWithMusicEditor()
    {
        if (smallScreen())
            QSKIP("run on the full-size screen");
        MusicManager *musics = m_manager->musicManager();
        emit musics->importMusicFromOutsideAsked(makeMusic(QStringLiteral("Night Song")),
                                                 musics->myKyMusicsList(), ThreadLocal::Conflict_KeepBoth);
        QVERIFY(ProgramSession::openPageShown(m_window, "musicButton"));
        QQuickWindow *info = openEditor(QStringLiteral("Night Song"), true);
        QVERIFY(info);
        QVERIFY(typeInto(info, "titleField", "Night Song 2"));
        QTest::keyClick(info, Qt::Key_Tab);
        QTRY_COMPARE(musics->editionMusicObject()->title(), QStringLiteral("Night Song 2"));
        {
            BoxAnswerer answer(QMessageBox::Cancel);
            m_window->close();
            QTRY_COMPARE_WITH_TIMEOUT(answer.seen.size(), 1, WaitMs);
            QVERIFY2(answer.seen.first().contains("Night Song 2"), qPrintable(answer.seen.first()));
        }
        QTest::qWait(500);
        QVERIFY(m_window->isVisible());
        QCOMPARE(otherWindowWith(m_window, QStringLiteral("titleField")), info);
        QVERIFY(clickText(info, said("ListEditMenu", "Cancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!otherWindowWith(m_window, QStringLiteral("titleField")), WaitMs);
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
    }

    // The ending answer of this run (KY_TEST_CLOSE).
    void closeEnds()
    {
        if (smallScreen())
            QSKIP("run on the full-size screen");
        const QString ending = qEnvironmentVariable("KY_TEST_CLOSE", "yes");
        QQuickWindow *info = openEditor("Night Bass");
        QVERIFY(info);
        if (ending != "unchanged") {
            QVERIFY(typeInto(info, "infoName", "Night Bass 3"));
            QTest::keyClick(info, Qt::Key_Tab);
            QTRY_COMPARE(sounds()->editionSoundObject()->name(), QStringLiteral("Night Bass 3"));
        } else {
            // Looking through the tabs changes nothing.
            QVERIFY(clickText(info, said("SoundEditMenu", "Samples editor")));
            QVERIFY(waitAtRest(WaitMs));
            QVERIFY(clickText(info, said("SoundEditMenu", "Presets")));
            QVERIFY(waitAtRest(WaitMs));
        }
        shot(info, "before-close");
        BoxAnswerer answer(ending == "no" ? QMessageBox::No : QMessageBox::Yes);
        m_window->close();
        QVERIFY(ProgramSession::workersEnded(m_manager, 2 * WaitMs));
        QVERIFY(!infoWindow());
        QCOMPARE(answer.seen.size(), ending == "unchanged" ? 0 : 1);
        // What the library holds once the program has ended.
        QVERIFY(libraryRow(ending == "yes" ? "Night Bass 3" : "Night Bass"));
        QVERIFY(!libraryRow(ending == "yes" ? "Night Bass" : "Night Bass 3"));
    }

    // On a 900 x 600 screen, the ze-vorod page with two lists of the user's own shows its
    // instrument without scrolling, and every left menu, with many lists, reaches each entry: in
    // sight, or behind a scroll bar that shows. The instrument, scrolled to with the wheel,
    // takes a click.
    void leftMenusReachEveryEntry()
    {
        if (!smallScreen())
            QSKIP("run on the 900 x 600 screen");
        for (const QString &name : {QStringLiteral("Drums"), QStringLiteral("Keys")})
            emit sounds()->createNewSoundListAsked(name);
        QTRY_COMPARE_WITH_TIMEOUT(sounds()->getListModel()->rowCount(), 2, WaitMs);
        QQuickItem *instrument = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((instrument = ProgramSession::leftListItem(m_window, deviceList())), WaitMs);
        QQuickItem *column = m_window->findChild<QQuickItem *>("leftColumn");
        QVERIFY(column);
        const auto inSight = [](QQuickItem *item) {
            QQuickItem *view = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
            if (!view)
                return false;
            const QRectF rect = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
            return rect.top() >= 0 && rect.bottom() <= view->height() + 0.5;
        };
        QTRY_VERIFY2(inSight(instrument), "the instrument lies below the fold of the ze-vorod lists");
        shot(m_window, "sound-left-menu");

        for (int i = 0; i < 8; ++i) {
            emit sounds()->createNewSoundListAsked(QStringLiteral("Sound list %1").arg(i));
            emit m_manager->musicManager()->createNewMusicListAsked(QStringLiteral("Music list %1").arg(i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(sounds()->getListModel()->rowCount(), 10, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->musicManager()->getListModel()->rowCount(), 8, WaitMs);

        const QList<QPair<const char *, const char *>> pages{
            {"soundButton", "soundLeftMenu"},     {"musicButton", "musicLeftMenu"},
            {"deviceButton", "deviceLeftMenu"},   {"settingsButton", "settingsLeftMenu"},
            {"profileButton", "profileLeftMenu"}, {"communityButton", "communityLeftMenu"}};
        for (const auto &page : pages) {
            QVERIFY(ProgramSession::openPage(m_window, page.first));
            QQuickItem *menu = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((menu = m_window->findChild<QQuickItem *>(page.second)) && shown(menu),
                                     WaitMs);
            QVERIFY(waitAtRest(WaitMs));
            shot(m_window, QString::fromLatin1(page.second));
            for (const char *part : {"defaultListScroll", "customListScroll"}) {
                QQuickItem *scroll = menu->findChild<QQuickItem *>(part);
                if (!scroll || !scroll->isVisible())
                    continue;
                auto *bar = scroll->property("__verticalScrollBar").value<QQuickItem *>();
                const bool barShown = bar && bar->isVisible() && !bar->property("isTransient").toBool();
                const QList<QQuickItem *> entries = WindowDriver::findAll(m_window, [scroll](QQuickItem *i) {
                    return i->property("isList").isValid() && i->property("rowIndex").isValid() &&
                           scroll->isAncestorOf(i) && i->height() > 0;
                });
                for (QQuickItem *entry : entries)
                    QVERIFY2(barShown || inSight(entry),
                             qPrintable(QStringLiteral("%1 %2: \"%3\" out of sight without a scroll bar")
                                            .arg(page.second, part, readText(entry))));
            }
        }

        // The instrument, with the wheel over the ze-vorod lists, then a click.
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
        instrument = ProgramSession::leftListItem(m_window, deviceList());
        QVERIFY(instrument);
        for (int turn = 0; turn < 20 && !inSight(instrument); ++turn) {
            QQuickItem *view = instrument->parentItem()->parentItem();
            QWheelEvent wheel(view->mapToScene(QPointF(view->width() / 2, view->height() / 2)),
                              m_window->mapToGlobal(centreOf(view)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window, &wheel);
            QTest::qWait(100);
        }
        QVERIFY(inSight(instrument));
        QVERIFY(showList(deviceList()));
        shot(m_window, "instrument-reached");
    }

    // On a 900 x 600 screen the info window fits the screen (880 pixels wide once its frame is
    // counted), its "Samples editor" shows every line whole and its "Ok" takes a click; the file
    // dialog of the "File" menu fits the screen too.
    void editorFitsTheScreen()
    {
        if (!smallScreen())
            QSKIP("run on the 900 x 600 screen");
        QQuickWindow *info = openEditor("Night Bass");
        QVERIFY(info);
        const QRect screen = info->screen()->availableGeometry();
        QVERIFY2(screen.contains(info->frameGeometry()),
                 qPrintable(QStringLiteral("the info window %1,%2 %3x%4 is larger than the screen")
                                .arg(info->frameGeometry().x())
                                .arg(info->frameGeometry().y())
                                .arg(info->frameGeometry().width())
                                .arg(info->frameGeometry().height())));
        QQuickItem *ok = waitSettled([&] { return find(info, said("ListEditMenu", "Ok")); }, WaitMs);
        QVERIFY(ok);
        QVERIFY(screen.contains(info->mapToGlobal(centreOf(ok))));
        shot(info, "editor-900x600");

        // Its "Samples editor" shows every line whole.
        QVERIFY(clickText(info, said("SoundEditMenu", "Samples editor")));
        QVERIFY(waitSettled([&] { return find(info, QStringLiteral("exportWavButton")); }, WaitMs));
        QVERIFY(waitAtRest(WaitMs));
        shot(info, "samples-editor-900x600");
        const QStringList cut = cutLines(info);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("at %1 pixels wide: %2")
                                               .arg(info->width())
                                               .arg(cut.join(QStringLiteral("; ")))));
        click(info, ok);
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);

        QRect dialogFrame;
        FileDialogAnswerer cancel(QString(), [&](QFileDialog *dialog) {
            dialogFrame = dialog->frameGeometry();
            QVERIFY(m_shots.save(dialog->grab().toImage(), "file-dialog-900x600"));
        });
        QVERIFY(chooseInFileMenu(m_window, said("MainWindow", "Import ze-vorod from file..."), WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(cancel.titles.size(), 1, WaitMs);
        QVERIFY2(screen.contains(dialogFrame),
                 qPrintable(QStringLiteral("the file dialog %1x%2 is larger than the screen")
                                .arg(dialogFrame.width())
                                .arg(dialogFrame.height())));
    }

    void cleanupTestCase()
    {
        if (QQuickWindow *info = m_manager && m_window ? infoWindow() : nullptr)
            (void)clickText(info, said("ListEditMenu", "Cancel"));
        endProgram();
    }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestSoundUxFlow>(
        argc, argv, ProgramSession::QuietExchanges | ProgramSession::QtDialogs);
}

#include "tst_sound_ux_e2e.moc"
