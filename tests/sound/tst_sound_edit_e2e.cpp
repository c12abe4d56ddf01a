// Editing ze-vorods end to end through the real program (main manager, window, the three
// workers on their threads), a simulated di-radud on the simulated bus and the local test web
// service: a new percussion ze-vorod made in the creation dialogue, given a WAV on a drum key
// and saved into a custom list, then opened again on its samples editor; a sound of the
// instrument opened, a preset changed, "Ok", and the preset block found on the instrument. Screenshots land
// in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/KyWait.h"
#include "../support/NullAudioSink.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KyPreset.h"
#include "KyPresetObject.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "KySoundProxyModel.h"
#include "ListModel.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMSE0001";

} // namespace

using namespace WindowDriver;
using ProgramSession::titles;
using ProgramSession::waitTitle;

class TestSoundEditFlow : public QObject, WindowFixture
{
    Q_OBJECT

    NullAudioSink m_sink;
    QTemporaryDir m_dir;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("sound-edit")};
    std::shared_ptr<KySimInstrument> m_sim;

    SoundManager *sounds() const { return m_manager->soundManager(); }

    void shot(QQuickWindow *window, const QString &name) { QVERIFY(m_shots.take(window, name)); }

    // The info window of the sound page, once shown.
    QQuickWindow *infoWindow() const { return otherWindowWith(m_window, QStringLiteral("soundEditMenu")); }

    // A right click on the page's row `name` opens its menu: the menu, once it offers `entry`;
    // nullptr when none did.
    QQuickWindow *rowMenuWith(const QString &name, const QString &entry)
    {
        QQuickItem *row = waitSettled([&] { return find(m_window, name); }, WaitMs);
        if (!row)
            return nullptr;
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centreOf(row));
        QQuickWindow *menu = nullptr;
        (void)KyWait::until(
            [&] {
                for (QQuickWindow *shown : shownMenus())
                    if (find(shown, entry))
                        menu = shown;
                return menu != nullptr;
            },
            WaitMs);
        return menu;
    }

    KyListObject *customList(const QString &name) const
    {
        ListModel *lists = sounds()->getListModel();
        for (int row = 0; row < lists->rowCount(); ++row) {
            KyListObject *list = lists->objectAt(row);
            if (list && list->displayString() == name)
                return list;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString why;
        QVERIFY2(m_sink.start(&why), qPrintable(why));
        QVERIFY(m_service.isRunning());
        // The service's first person account, as the README's demo account is: user id 1 marks
        // official ze-vorods and stays with velto's own account.
        m_aliceId = addAccount("alice", Password);
        QCOMPARE(m_aliceId, 2);

        QVERIFY(startProgram(Options().logIn("alice", Password)));
        QVERIFY(ProgramSession::openPageShown(m_window, "soundButton"));
    }

    // A new percussion ze-vorod, a WAV on a drum key, saved into a custom list.
    void createPercussionSoundIntoCustomList()
    {
        sounds()->createSoundList();
        QVERIFY(waitTitle("New list"));
        QVERIFY(typeInto(m_window, QString(), "Drums"));
        QVERIFY(clickText(m_window, "Ok"));
        KyListObject *drums = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((drums = customList("Drums")), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(clickText(m_window, "Drums"));
        QTRY_COMPARE(
            m_window->findChild<QQuickItem *>("soundPage")->property("currentList").value<QObject *>(),
            static_cast<QObject *>(drums));

        QVERIFY(clickText(m_window, "createButton"));
        QVERIFY(waitTitle("Create new ze-vorod"));
        QVERIFY(typeInto(m_window, "newSoundName", "Street Kit"));
        QQuickItem *type = waitSettled([&] { return find(m_window, "newSoundType"); });
        QVERIFY(chooseInCombo(m_window, type, "Percussive"));
        QTRY_COMPARE(type->property("currentIndex").toInt(), 1);
        QCOMPARE(find(m_window, "newSoundNameForDevice")->property("text").toString(),
                 QStringLiteral("Street Kit"));
        shot(m_window, "creation-modal");
        QVERIFY(clickText(m_window, "Create"));

        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        KySoundObject *edition = sounds()->editionSoundObject();
        QCOMPARE(edition->name(), QStringLiteral("Street Kit"));
        QCOMPARE(edition->mappingLSize(), 116);
        QTRY_VERIFY(find(info, "soundInfos"));
        shot(info, "infos-tab");

        // A WAV dragged from a file window onto drum key 10 of the sample editor's L keyboard,
        // with real pointer events.
        QVERIFY(clickText(info, "Samples editor"));
        QQuickItem *drum = waitSettled([&] { return ProgramSession::slotKey(info, 10); });
        QVERIFY(drum);
        shot(info, "samples-tab");
        const QString folder = m_dir.filePath("samples");
        QVERIFY(QDir().mkpath(folder));
        const QString wav = folder + "/Clap.wav";
        QCOMPARE(QProcess::execute(
                     "sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "0.1", "noise"}),
                 0);
        WindowDriver::FileWindow fileWindow(folder, QStringLiteral("samples"));
        QVERIFY(fileWindow.exposed());
        const QPoint from = fileWindow.entry(wav, WaitMs);
        QVERIFY(!from.isNull());
        QVERIFY(xdrag(from, info->mapToGlobal(centreOf(drum)), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(edition->data()->getMappingL()->at(10) &&
                                     edition->data()->getMappingL()->at(10)->getName() ==
                                         QStringLiteral("Clap"),
                                 WaitMs);
        fileWindow.close();
        shot(info, "sample-dropped");
        // At the window's smallest size the whole key grid still shows or scrolls into view.
        const QSize before = info->size();
        QVERIFY(resizeTo(info, info->minimumSize()));
        shot(info, "samples-tab-smallest");
        QVERIFY(resizeTo(info, before));

        QSignalSpy added(sounds()->getLibraryModel(), &QAbstractItemModel::rowsInserted);
        QVERIFY(clickText(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        // The row is stored first and its link to the list follows from the database worker: the
        // row is looked up again on each try, as the library model may rebuild its rows meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
                    if (row && row->displayString() == "Street Kit")
                        return row->isInList(drums);
                return false;
            }(),
            WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sounds()->getSoundModel()->rowCount(), 1, WaitMs);
        shot(m_window, "saved-in-list");
        // And in "My ze-vorods", the user's own.
        KyListObject *mine = ProgramSession::libraryList(sounds()->getDefaultListModel());
        QVERIFY(mine);
        QVERIFY(clickOn(m_window, ProgramSession::leftListItem(m_window, mine)));
        QTRY_COMPARE(
            m_window->findChild<QQuickItem *>("soundPage")->property("currentList").value<QObject *>(),
            static_cast<QObject *>(mine));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, "Street Kit"), WaitMs);
        QTRY_VERIFY(find(m_window, QStringLiteral("%1 (1)").arg(mine->displayString())));
        shot(m_window, "saved-in-my-ze-vorods");
    }

    // "Street Kit" opened again from its row, then its samples editor: the drum key's "Active
    // note-off" switch shows on, in place from its first frame (it does not slide to it).
    void samplesEditorShowsNoteOffInPlace()
    {
        // From the row's menu: a double click would leave the row holding the pointer, its
        // release taken by the info window that opens.
        QQuickWindow *menu = rowMenuWith("Street Kit", "More informations");
        QVERIFY(menu);
        QVERIFY(hoverClick(menu, waitSettledIn(menu, "More informations")));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QTRY_VERIFY(find(info, "soundInfos"));
        QVERIFY(waitAtRest(WaitMs));
        // Where the switch's handle shows, frame after frame, once the tab is chosen.
        const auto handleNow = [info]() -> QQuickItem * {
            QQuickItem *view = findFirst(info->contentItem(), [](QQuickItem *i) {
                return i->objectName() == QLatin1String("sampleEditView") && shown(i);
            });
            QQuickItem *handle = view ? findFirst(view,
                                                  [](QQuickItem *i) {
                                                      return i->objectName() == QLatin1String("switchHandle");
                                                  })
                                      : nullptr;
            return handle && shown(handle) ? handle : nullptr;
        };
        QList<qreal> places;
        QObject sampling;
        connect(info, &QQuickWindow::afterAnimating, &sampling, [&] {
            if (QQuickItem *handle = handleNow())
                places << handle->mapToScene(QPointF(0, 0)).x();
        });
        QVERIFY(clickText(info, "Samples editor"));
        QQuickItem *handle = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((handle = handleNow()) != nullptr, WaitMs);
        QVERIFY(waitAtRest(WaitMs));
        // Some frames at rest.
        for (int frame = 0; frame < 3; ++frame) {
            QSignalSpy drawn(info, &QQuickWindow::frameSwapped);
            info->update();
            QVERIFY(drawn.wait(WaitMs));
        }
        shot(info, "samples-tab-again");
        QVERIFY(!places.isEmpty());
        // On: the handle at the right end of its groove.
        QQuickItem *groove = handle->parentItem() ? handle->parentItem()->parentItem() : nullptr;
        QVERIFY(groove);
        const qreal end = groove->mapToScene(QPointF(groove->width() - handle->width(), 0)).x();
        QCOMPARE(places.last(), end);
        QStringList moved;
        for (qreal place : qAsConst(places))
            if (place != end)
                moved << QString::number(place - end);
        QVERIFY2(
            moved.isEmpty(),
            qPrintable(
                QStringLiteral("the handle slid: %1 from its place").arg(moved.join(QLatin1String(", ")))));
        QVERIFY(clickText(info, "Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QVERIFY(ProgramSession::modalLayerSettled(false));
        // The main window active again, as the desktop makes it once the info window has gone.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // The user's own ze-vorods, each just created and saved: the window's "Export ze-vorod to
    // file..." entry is offered for the new row, selected as it comes in, also when it holds no
    // sample yet; then again for each row clicked in turn, after another row.
    void exportEntryForNewSounds()
    {
        auto *entry = m_window->property("exportSoundAction").value<QObject *>();
        QVERIFY(entry);
        QVERIFY(clickText(m_window, "createButton"));
        QVERIFY(waitTitle("Create new ze-vorod"));
        QVERIFY(typeInto(m_window, "newSoundName", "Plain Pad"));
        QVERIFY(clickText(m_window, "Create"));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QVERIFY(clickText(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QVERIFY(ProgramSession::modalLayerSettled(false));
        auto *shown = qobject_cast<KyProxyModel *>(
            m_window->findChild<QQuickItem *>("soundPage")->property("currentModel").value<QObject *>());
        QVERIFY(shown);
        const auto selectedOnly = [shown](const QString &name) {
            const QVariantList items = shown->selectedItems();
            return items.size() == 1 && items.constFirst().value<KySoundObject *>()->displayString() == name;
        };
        QTRY_VERIFY_WITH_TIMEOUT(selectedOnly("Plain Pad"), WaitMs);
        QTRY_VERIFY(entry->property("enabled").toBool());
        shot(m_window, "export-entry-offered");
        for (const QString &name : {QStringLiteral("Street Kit"), QStringLiteral("Plain Pad")}) {
            QVERIFY2(clickText(m_window, name), qPrintable(name));
            QTRY_VERIFY2(selectedOnly(name), qPrintable(name));
            QTRY_VERIFY2(entry->property("enabled").toBool(), qPrintable(name));
        }
    }

    // Names are stored in Latin-1: a name the format cannot hold, typed into the creation
    // dialogue, is refused with a line saying why ("Create" and Enter do nothing), not turned
    // into question marks; a name of only spaces too, as it would give an invisible row. An
    // accented name is Latin-1 and reaches the library row as typed.
    void creationRefusesNamesTheFormatCannotHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("created");
        const QString latin1 = QStringLiteral("Only Latin-1 characters can be stored in this name.");
        const QString spaces = QStringLiteral("A name cannot be made only of spaces.");
        QTest::newRow("emoji") << QStringLiteral("Pad \U0001F600") << latin1 << false;
        QTest::newRow("CJK") << QStringLiteral("\u97F3\u8272") << latin1 << false;
        QTest::newRow("only spaces") << QStringLiteral("   ") << spaces << false;
        QTest::newRow("plain ASCII") << QStringLiteral("Night Pad") << QString() << false;
        QTest::newRow("Latin-1 accents") << QStringLiteral("\u00C9t\u00E9 Pad \u00DF") << QString() << true;
    }
    void creationRefusesNamesTheFormatCannotHold()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        QFETCH(bool, created);
        QVERIFY(clickText(m_window, "createButton"));
        QVERIFY(waitTitle("Create new ze-vorod"));
        ModalWindow *modal = ModalsHandler::getInstance()->openedModals().value(0);
        QVERIFY(modal);
        QSignalSpy answered(modal, &ModalWindow::buttonClicked);
        QVERIFY(typeInto(m_window, "newSoundName", name));
        QTRY_COMPARE(find(m_window, "newSoundName")->property("text").toString(), name);
        QQuickItem *create = findLast(m_window, [](QQuickItem *i) {
            return i->property("isDefaultButton").isValid() && readText(i) == QStringLiteral("Create");
        });
        QVERIFY(create);
        const auto refusalLine = [&] {
            return findLast(m_window,
                            [](QQuickItem *i) { return i->objectName() == QStringLiteral("nameRefusal"); });
        };

        if (!refusal.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(refusalLine(), WaitMs);
            QCOMPARE(readText(refusalLine()), refusal);
            QVERIFY(!create->isEnabled());
            shot(m_window,
                 QStringLiteral("creation-name-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
            // Neither Enter in the field nor a click on the button answers the dialogue.
            QTest::keyClick(m_window, Qt::Key_Return);
            click(m_window, create);
            QCoreApplication::processEvents();
            QCOMPARE(answered.count(), 0);
            QCOMPARE(titles().value(0), QStringLiteral("Create new ze-vorod"));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
            QVERIFY(ProgramSession::modalLayerSettled(false));
            return;
        }
        QVERIFY(!refusalLine());
        QVERIFY(create->isEnabled());
        if (!created) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
            QVERIFY(ProgramSession::modalLayerSettled(false));
            return;
        }
        QVERIFY(clickText(m_window, "Create"));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QVERIFY(clickText(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QVERIFY(ProgramSession::modalLayerSettled(false));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, name), WaitMs);
        bool stored = false;
        for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
            stored = stored || (row && row->displayString() == name);
        QVERIFY(stored);
        shot(m_window, "accented-name-in-library");
    }

    // The same names typed into a library row's rename field (its menu's "Rename"): Enter leaves a refused
    // name in the open field with its reason and the row keeps its name; Escape closes it. An
    // accented name is taken as typed.
    void renamingARowRefusesNamesTheFormatCannotHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("emoji") << QStringLiteral("Pad \U0001F600")
                               << QStringLiteral("Only Latin-1 characters can be stored in this name.");
        QTest::newRow("only spaces") << QStringLiteral("  ")
                                     << QStringLiteral("A name cannot be made only of spaces.");
        QTest::newRow("Latin-1 accents") << QStringLiteral("Pad \u00E0 l'\u00E9t\u00E9") << QString();
    }
    void renamingARowRefusesNamesTheFormatCannotHold()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        const auto named = [this](const QString &wanted) {
            for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
                if (row && row->displayString() == wanted)
                    return row.data();
            return static_cast<KySoundObject *>(nullptr);
        };
        QVERIFY(named(QStringLiteral("Plain Pad")));
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        // Keys go to the active window: the info window closed before may have left none active,
        // or a menu closed just before.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The row's menu, "Rename".
        QQuickWindow *menu = rowMenuWith("Plain Pad", "Rename");
        QVERIFY(menu);
        QVERIFY(clickText(menu, "Rename"));
        QQuickItem *field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((field = find(m_window, "renameField")) && field->hasActiveFocus(), WaitMs);
        QCOMPARE(readText(field), QStringLiteral("Plain Pad"));
        // The whole name is selected: what is typed replaces it.
        typeText(m_window, name);
        QTRY_COMPARE(readText(field), name);
        QTest::keyClick(m_window, Qt::Key_Return);
        QCoreApplication::processEvents();

        if (!refusal.isEmpty()) {
            QVERIFY(shown(field));
            QQuickItem *line =
                findLast(m_window, [](QQuickItem *i) { return i->objectName() == "nameRefusal"; });
            QVERIFY(line);
            QCOMPARE(readText(line), refusal);
            shot(m_window, QStringLiteral("rename-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!shown(field));
            QVERIFY(named(QStringLiteral("Plain Pad")));
            QVERIFY(find(m_window, "Plain Pad"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, name), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(named(name), WaitMs);
    }

    // The name for the di-radud in the creation dialogue, as typed: Tab into it selects the name
    // it copied, so what is typed replaces it; a name cut to its 11 characters is shown cut, with
    // no space left at its end; a name ending in a space is refused ("Create" waits). What the
    // field shows is what the new ze-vorod gets.
    void creationNameForDeviceAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        // Typed after Tab from the name; none when null.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Tab, then typed") << "Warm Pad"
                                         << "WarmPad"
                                         << "WarmPad" << QString();
        QTest::newRow("copied, cut before a space")
            << "Warm Organ Pad" << QString() << "Warm Organ" << QString();
        QTest::newRow("typed with a space at its end")
            << "Deep Bass"
            << "Bass "
            << "Bass " << QStringLiteral("A name cannot end with a space.");
    }
    void creationNameForDeviceAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(clickText(m_window, "createButton"));
        QVERIFY(waitTitle("Create new ze-vorod"));
        QVERIFY(typeInto(m_window, "newSoundName", name));
        QQuickItem *device = find(m_window, "newSoundNameForDevice");
        QVERIFY(device);
        if (!typed.isNull()) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QTRY_VERIFY(device->hasActiveFocus());
            typeText(m_window, typed);
        }
        QTRY_COMPARE(device->property("text").toString(), shown);
        QQuickItem *create = findLast(m_window, [](QQuickItem *i) {
            return i->property("isDefaultButton").isValid() && readText(i) == QStringLiteral("Create");
        });
        QVERIFY(create);
        shot(m_window,
             QStringLiteral("creation-device-name-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        if (!refusal.isEmpty()) {
            QQuickItem *line = nullptr;
            QTRY_VERIFY(
                (line = findLast(m_window, [](QQuickItem *i) { return i->objectName() == "nameRefusal"; })));
            QCOMPARE(readText(line), refusal);
            QVERIFY(!create->isEnabled());
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
            return;
        }
        QVERIFY(create->isEnabled());
        QVERIFY(clickText(m_window, "Create"));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        QTRY_COMPARE(sounds()->editionSoundObject()->nameForDevice(), shown);
        QVERIFY(clickText(info, "Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
    }

    // A name typed in the info window that the ze-vorod cannot hold (its name, its name for the
    // di-radud, a key's name) shows its reason, and "Ok", "Apply" and Enter wait: closing would
    // drop the edit unsaid. "Cancel" leaves the ze-vorod as it was.
    void infoWindowKeepsRefusedNames_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::newRow("ze-vorod name") << "Infos"
                                       << "infoName";
        QTest::newRow("name for di-radud") << "Infos"
                                           << "infoNameForDevice";
        QTest::newRow("key name") << "Samples editor"
                                  << "keyName";
    }
    void infoWindowKeepsRefusedNames()
    {
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        KyListObject *mine = ProgramSession::libraryList(sounds()->getDefaultListModel());
        QVERIFY(clickOn(m_window, ProgramSession::leftListItem(m_window, mine)));
        QVERIFY(doubleClick(m_window, waitSettled([&] { return find(m_window, "Street Kit"); }, WaitMs)));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = infoWindow()) != nullptr, WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        info->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(info));
        QVERIFY(clickText(info, tab));
        if (field == QLatin1String("keyName"))
            QVERIFY(clickOn(info, waitSettled([&] { return ProgramSession::slotKey(info, 10); })));
        QVERIFY(typeInto(info, field, QStringLiteral("Kit \U0001F600")));
        QTRY_VERIFY_WITH_TIMEOUT(
            findLast(info, [](QQuickItem *i) { return i->objectName() == "nameRefusal"; }), WaitMs);
        QQuickItem *ok = find(info, "Ok");
        QQuickItem *apply = find(info, "Apply");
        QVERIFY(ok && apply);
        QTRY_VERIFY2(!ok->isEnabled() && !apply->isEnabled(), "\"Ok\" stays usable over a refused name");
        shot(info, QStringLiteral("info-refused-%1").arg(field));
        QTest::keyClick(info, Qt::Key_Return);
        QTest::qWait(300);
        QVERIFY2(infoWindow(), "Enter closed the window");
        QVERIFY(clickText(info, "Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, "Street Kit"), WaitMs);
    }

    // A sound of the instrument opened, a preset changed, "Ok": the block is on the instrument.
    void instrumentPresetChanged()
    {
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice", "Mine");
        plugInstrument(m_sim);
        QTRY_VERIFY_WITH_TIMEOUT(sounds()->getDeviceSoundModel(Serial), WaitMs);
        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = sounds()->getDefaultListModel()->getListFromSerialNumber(Serial)) &&
                                     !list->deviceBusy(),
                                 WaitMs);
        KySoundModel *model = sounds()->getDeviceSoundModel(Serial);
        QTRY_VERIFY_WITH_TIMEOUT(model->objectAt(0) && model->objectAt(0)->isOnDevice(), WaitMs);

        // The ze-vorod made above, dropped on slot 2.
        KySoundObject *kit = nullptr;
        for (const QPointer<KySoundObject> &row : sounds()->getAllSoundsInLibrary())
            if (row && row->displayString() == "Street Kit")
                kit = row;
        QVERIFY(kit);
        sounds()->addSoundsToList({QVariant::fromValue<QObject *>(kit)}, list, 2);
        QTRY_COMPARE_WITH_TIMEOUT(model->objectAt(2)->displayString(), QStringLiteral("Street Kit"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy(), WaitMs);

        QVERIFY(clickText(m_window, list->displayString()));
        QQuickItem *page = m_window->findChild<QQuickItem *>("soundPage");
        QTRY_COMPARE(page->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
        // The list's rows take the double click once shown and at rest. The instrument's firmware
        // check, started by its connection, puts a modal over the page for a moment: a double
        // click it took is given again, as a user would.
        QQuickWindow *info = nullptr;
        for (int attempt = 0; attempt < 3 && !info; ++attempt) {
            QQuickItem *row = waitSettled([&] { return find(m_window, "Street Kit"); }, WaitMs);
            QVERIFY(doubleClick(m_window, row));
            if (KyWait::until([&] { return (info = infoWindow()) != nullptr; }, 10000))
                break;
        }
        QVERIFY(info);
        KySoundObject *edition = sounds()->editionSoundObject();
        QTRY_VERIFY_WITH_TIMEOUT(edition->hasData() && edition->isOnDevice(), WaitMs);
        QCOMPARE(edition->indexInDevice(), 2);
        QVERIFY(clickText(info, "Presets"));
        QTest::qWait(300);
        KyPresetObject *preset = edition->presetAt(0);
        QVERIFY(preset);
        QVERIFY(preset->setProperty("volume", 42));
        shot(info, "instrument-presets");
        QVERIFY(clickText(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);

        const QByteArray block = edition->data()->getInfo()->getPresetArray()->toKyMusicBinary();
        QCOMPARE(block.size(), 4 * 292);
        const auto onInstrument = [this](const QByteArray &bytes) {
            for (int slot = 0; slot < m_sim->numSoundSlots(); ++slot)
                if (m_sim->hasSound(slot) && m_sim->sound(slot).image.contains(bytes))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(onInstrument(block), WaitMs);
        QCOMPARE(edition->data()->getInfo()->getPresetArray()->at(0)->getVolume(), 42);
    }

    // What a failed step left open (the info window, a dialogue) is closed as a user would, so
    // that the next step starts from the page.
    void cleanup()
    {
        if (QQuickWindow *info = infoWindow()) {
            clickText(info, "Cancel", 2000);
            QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        }
        for (int attempt = 0; attempt < 3 && !titles().isEmpty(); ++attempt) {
            m_window->requestActivate();
            (void)QTest::qWaitForWindowActive(m_window);
            QTest::keyClick(m_window, Qt::Key_Escape);
            (void)KyWait::until([] { return titles().isEmpty(); }, 5000);
        }
    }

    void cleanupTestCase()
    {
        endProgram();
        m_sink.stop();
    }
};

QTEST_MAIN(TestSoundEditFlow)
#include "tst_sound_edit_e2e.moc"
