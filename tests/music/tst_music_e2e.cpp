// The ky-music page end to end, as a user meets it: the real program (main manager, window, the
// three workers on their threads) against a simulated di-radud on the simulated bus, the local
// test web service and a fresh library. The instrument holds two ky-musics and a va-reze; the
// user pages its keyboard, opens a ky-music, picks a loop and exports it as MIDI through Qt's own
// file dialog, renames the ky-music in its window, then opens the va-reze. Every question that
// runs its own event loop (file dialog) is answered from a timer started before the click that
// opens it. Screenshots land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyGameMetadata.h"
#include "KyListObject.h"
#include "KyMusicMetadata.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "ListModel.h"
#include "MainManager.h"
#include "MidoDump.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadKyZidur.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMLM0001";
// Slots on the first, second and third page of an instrument keyboard of 23 music keys a page.
constexpr int FirstSlot = 0, SecondSlot = 30, GameSlot = 50;
// The style of a game of the service's default world map, whose description is "A game".
constexpr int GameStyle = 100;

} // namespace

using namespace WindowDriver;
using ProgramSession::waitTitle;

class TestMusicFlow : public QObject, WindowFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral("music")};
    std::shared_ptr<KySimInstrument> m_sim;
    QList<QPointer<Notification>> m_notes;

    MusicManager *musics() const { return m_manager->musicManager(); }
    KyMusicModel *slotModel() const
    {
        return qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
    }

    void shot(QQuickWindow *window, const QString &name) { QVERIFY(m_shots.take(window, name)); }

    void saveImage(const QImage &image, const QString &name) { QVERIFY(m_shots.save(image, name)); }

    // The key of a keyboard view that shows `name` (a slot number or "P1".."P3").
    QQuickItem *key(QQuickWindow *window, const QString &name) const
    {
        return findLast(window, [&](QQuickItem *candidate) {
            return candidate->property("isHexagonalKey").toBool() &&
                   candidate->property("name").toString() == name;
        });
    }

    // The key of the loops keyboard whose layout id is `id`.
    QQuickItem *loopKey(QQuickWindow *window, int id) const
    {
        return findLast(window, [&](QQuickItem *candidate) {
            if (!candidate->property("isHexagonalKey").toBool())
                return false;
            const QObject *data = candidate->property("keyData").value<QObject *>();
            return data && data->property("keyId").toInt() == id;
        });
    }

    // The music page's info window, once shown with a loaded row.
    QQuickWindow *infoWindow() const { return otherWindowWith(m_window, QStringLiteral("ky-music")); }

    QQuickItem *musicKeyboard() const { return m_window->findChild<QQuickItem *>("musicKeyboard"); }

    // Opens a row in the info window by a double click on `target` (its name in the list, or
    // its key) once it is shown.
    QQuickWindow *openBy(const std::function<QQuickItem *()> &target)
    {
        QQuickItem *item = nullptr;
        if (!KyWait::until([&] { return (item = target()) != nullptr; }, WaitMs))
            return nullptr;
        doubleClick(m_window, item);
        QQuickWindow *info = nullptr;
        if (!KyWait::until([&] { return (info = infoWindow()) != nullptr; }, WaitMs) ||
            !QTest::qWaitForWindowExposed(info))
            return nullptr;
        return info;
    }

    // A click on a page key until the keyboard shows that page: a busy cover coming up for the
    // instrument meanwhile takes a click, which is then given again, as a user would.
    bool turnPage(QQuickItem *keyboard, const QString &pageKey, int page)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < WaitMs) {
            QQuickItem *pageButton = nullptr;
            if (!KyWait::until(
                    [&] { return !find(m_window, "busyCover") && (pageButton = key(m_window, pageKey)); },
                    WaitMs))
                return false;
            click(m_window, pageButton);
            if (KyWait::until([&] { return keyboard->property("page").toInt() == page; }, 2000))
                return true;
        }
        return false;
    }

    static KyMusicPtr gameMusic()
    {
        const KyMusicPtr game = makeGameMusic();
        if (!game)
            return {};
        game->setSongName(QStringLiteral("Treasure Hunt"));
        game->getMetadata()->getGameMetadata()->setGameId(GameStyle);
        return game;
    }

private slots:
    void initTestCase()
    {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import mido")});
        QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0,
                 "python3-mido is needed by this test");
        QVERIFY(m_dir.isValid());
        // Qt's own dialogs, whatever the desktop offers: the test types into their fields.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        // Reading a whole instrument slot by slot: the transfer traces would dominate the run.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(m_service.isRunning());
        // User id 1 is velto's own account (official content): people's accounts come after it.
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 1);
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) { m_notes << note; });

        // Each field holds what was typed into it.
        const auto holds = [this](const char *field, const QString &text) {
            QQuickItem *item = find(m_window, QString::fromLatin1(field));
            return item && item->property("text").toString() == text;
        };
        bool typed = false;
        QVERIFY(startProgram(Options().timeout(WaitMs).logIn("alice", Password, [&] {
            typed = holds("loginField", "alice") && holds("passwordField", Password);
        })));
        QVERIFY(typed);
    }

    // The page at start, the instrument's list and its keyboard paged with "P2" and "P3".
    void instrumentPages()
    {
        QQuickItem *page = m_window->findChild<QQuickItem *>("musicPage");
        QVERIFY(page);
        QVERIFY(page->isVisible());

        m_sim = simInstrument(KySimInstrument::Model_L, Serial, m_aliceId, "alice", "Stage");
        const KyMusicPtr game = gameMusic();
        QVERIFY(game);
        const KyMusicPtr night = makeMusic(QStringLiteral("Night Drive"));
        QVERIFY(night->getTracks()->at(1)->getLoops()->at(1)->setNameForDevice(QStringLiteral("Organ")));
        m_sim->setMusic(FirstSlot, night->toKyMusicBinary());
        m_sim->setMusic(SecondSlot, makeMusic(QStringLiteral("Morning Loop"))->toKyMusicBinary());
        m_sim->setMusic(GameSlot, game->toKyMusicBinary());
        // Plugging reads the ky-musics, then the ze-vorods, then the va-rezes, the instrument
        // busy during each: the page is covered until the last ends.
        QSignalSpy gamesRead(ThreadKyZidur::getInstance(), &ThreadKyZidur::importGamesDataFinished);
        plugInstrument(m_sim);

        KyListObject *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial))) &&
                !list->deviceBusy(),
            WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(slotModel() && slotModel()->objectAt(GameSlot) &&
                                     slotModel()->objectAt(GameSlot)->isValid(),
                                 WaitMs);
        // Nothing on the USB side tells an L from an S: it is listed with the S's slots.
        QCOMPARE(list->deviceType(), KyDevice::Type_KyZidurS);
        QCOMPARE(slotModel()->rowCount(), ThreadKyZidur::numMusics(KyDevice::Type_KyZidurS));
        QCOMPARE(slotModel()->objectAt(FirstSlot)->displayString(), QStringLiteral("Night Drive"));
        QVERIFY(slotModel()->objectAt(GameSlot)->isKyGame());

        QTRY_VERIFY_WITH_TIMEOUT(!gamesRead.isEmpty(), WaitMs);
        QVERIFY(clickText(m_window, list->displayString()));
        QTRY_COMPARE(page->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy() && !find(m_window, "busyCover"), WaitMs);
        QQuickItem *keyboard = musicKeyboard();
        QVERIFY(keyboard);
        QTRY_VERIFY(keyboard->isVisible());
        QTRY_VERIFY(key(m_window, "P1") && key(m_window, "1"));
        QCOMPARE(key(m_window, "1")->property("color").toInt(), 1); // red: a ky-music
        QCOMPARE(key(m_window, "2")->property("color").toInt(), 0); // white: empty
        QVERIFY(!key(m_window, QString::number(SecondSlot + 1)));
        // The list numbers its slots from 1, as the keys do.
        const auto slotNumber = [](const QString &text) {
            return [text](QQuickItem *c) {
                return c->property("field").isValid() && c->property("text") == text;
            };
        };
        QTRY_VERIFY(findLast(m_window, slotNumber("1")));
        QVERIFY(!findLast(m_window, slotNumber("0")));
        shot(m_window, "page-P1");

        const struct
        {
            const char *pageKey;
            int page;
            int slot;
            int colour; // of the slot's key: red for a ky-music, purple for a va-reze
        } pages[] = {{"P2", 1, SecondSlot, 1}, {"P3", 2, GameSlot, 16}};
        for (const auto &step : pages) {
            QVERIFY2(turnPage(keyboard, step.pageKey, step.page), step.pageKey);
            QQuickItem *slotKey = nullptr;
            QTRY_VERIFY((slotKey = key(m_window, QString::number(step.slot + 1))) != nullptr);
            QCOMPARE(slotKey->property("color").toInt(), step.colour);
            QVERIFY(!key(m_window, "1"));
            QCOMPARE(key(m_window, step.pageKey)->property("color").toInt(), 2); // green: current page
            shot(m_window, QStringLiteral("page-%1").arg(step.pageKey));
        }
        QVERIFY(turnPage(keyboard, "P1", 0));
    }

    // A ky-music opened, a loop picked and exported as MIDI through the file dialog, then the
    // title changed in the window: the instrument holds the new title after "Ok".
    void openExportAndRename()
    {
        QVERIFY(slotModel());
        QQuickWindow *info = openBy([this] { return find(m_window, QStringLiteral("Night Drive")); });
        QVERIFY(info);
        KyMusicObject *edition = musics()->editionMusicObject();
        QTRY_VERIFY_WITH_TIMEOUT(edition->hasData(), WaitMs);
        QCOMPARE(edition->indexInDevice(), FirstSlot);
        QTRY_VERIFY(find(info, "titleField"));
        QCOMPARE(find(info, "titleField")->property("text").toString(), QStringLiteral("Night Drive"));
        // The first key is selected: loop 1.1, which holds notes, offers its export.
        QQuickItem *loops = find(info, "loopsKeyboard");
        QVERIFY(loops);
        QCOMPARE(loops->property("selectedKey").toInt(), 0);
        QTRY_VERIFY(find(info, "exportLoopButton"));
        shot(info, "info-window");
        // Key 1 is loop 1.2, empty: the word "empty" and nothing to export.
        QCOMPARE(loopKey(info, 1)->property("color").toInt(), 0);
        QVERIFY(clickOn(info, loopKey(info, 1)));
        QTRY_VERIFY(find(info, "emptyLoopLabel"));
        QVERIFY(!find(info, "exportLoopButton"));
        // Key 4 of the loops layouts is loop 2 of track 2, which holds note 64 played by "Organ".
        QCOMPARE(loopKey(info, 4)->property("color").toInt(), 2); // green: the loop holds notes
        QVERIFY(clickOn(info, loopKey(info, 4)));
        QTRY_COMPARE(loops->property("selectedKey").toInt(), 4);
        QTRY_VERIFY(find(info, "exportLoopButton"));
        QVERIFY(!find(info, "emptyLoopLabel"));
        QVERIFY(find(info, QStringLiteral("Instrument: Organ")));
        shot(info, "loop-selected");

        // The save dialog runs its own event loop: it is answered from a timer, as a user types
        // the file's path into its name field and clicks "Save".
        const QString path = m_dir.filePath(QStringLiteral("exports/night-loop.mid"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        m_notes.clear();
        {
            FileDialogAnswerer answer(path, [this](QFileDialog *dialog) {
                saveImage(dialog->grab().toImage(), QStringLiteral("midi-dialog"));
            });
            QVERIFY(clickText(info, "Export selected loop as MIDI file"));
            QVERIFY(answer.shown(1, WaitMs));
            QCOMPARE(answer.titles, QStringList{QStringLiteral("Export loop as MIDI")});
            QCOMPARE(answer.names, QStringList{QStringLiteral("Night Drive_2-2_Organ.mid")});
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_notes.isEmpty() && m_notes.last() && !m_notes.last()->getDetails().isEmpty(), WaitMs);
        QCOMPARE(m_notes.last()->getText(), QStringLiteral("Exporting Night Drive"));
        QCOMPARE(m_notes.last()->getDetails(), QStringLiteral("Done!"));
        const QJsonObject midi = MidoDump::read(path);
        QVERIFY2(!midi.isEmpty(), qPrintable(path));
        const QList<int> notes = MidoDump::notesOf(midi);
        QCOMPARE(notes.size(), 1); // one note, shifted by the instrument's octave
        QCOMPARE((notes.first() - 64) % 12, 0);
        QCOMPARE(MidoDump::tempoOf(midi), 60000000 / 90);

        // The title typed in the window, "Ok": written to the instrument and read back.
        QQuickItem *title = typeInto(info, "titleField", "Night Ride");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Night Ride"));
        QVERIFY(clickText(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QVector<KySoundPtr> unused;
                const KyMusicPtr held = KyMusic::fromBinary(m_sim->music(FirstSlot), unused);
                return held ? held->getSongName() : QString();
            }(),
            QStringLiteral("Night Ride"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(slotModel()->objectAt(FirstSlot)->displayString(),
                                  QStringLiteral("Night Ride"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, "Night Ride"), WaitMs);
        shot(m_window, "renamed");
    }

    // The va-reze, opened by a double click on its key, is read-only: its name, id, version,
    // score and description, no title field.
    void openGame()
    {
        // The rename just written keeps the instrument busy a moment: its cover may take the click.
        QVERIFY(turnPage(musicKeyboard(), "P3", 2));
        QQuickWindow *info = openBy([this] { return key(m_window, QString::number(GameSlot + 1)); });
        QVERIFY(info);
        QTRY_VERIFY_WITH_TIMEOUT(find(info, "gameInfo"), WaitMs);
        QVERIFY(!find(info, "titleField"));
        QVERIFY(!find(info, "Cancel"));
        QVERIFY(!find(info, "Apply"));
        QCOMPARE(find(info, "gameName")->property("text").toString(), QStringLiteral("Treasure Hunt"));
        QVERIFY(find(info, QString::number(GameStyle)));
        QTRY_COMPARE(find(info, "gameDescription")->property("text").toString(), QStringLiteral("A game"));
        shot(info, "game-window");
        QVERIFY(clickText(info, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!infoWindow(), WaitMs);
        QCOMPARE(musics()->editionMusicObject()->displayString(), QStringLiteral("Treasure Hunt"));
    }

    void cleanupTestCase() { endProgram(); }
};

QTEST_MAIN(TestMusicFlow)
#include "tst_music_e2e.moc"
