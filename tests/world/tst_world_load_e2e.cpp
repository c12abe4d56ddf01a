// Loading a va-reze through the real window, as a new user does it: the real program (main
// manager, window, the three workers on their threads) against the local test web service,
// with two simulated di-ridev I and a re-raror Eda plugged. The user skips the welcome, opens
// a world and a style on the map, presses "Expert", picks a busy instrument then a free one and
// a slot; the instrument then holds the game with its grade and the ze-vorods it lacked in hidden
// slots. Then the playlist: search, sort, a tile, a load. Each style's window is closed with
// Escape. Each step is saved as a PNG in the folder given by KY_SCREENSHOT_DIR.
#include "../formats/sound/SoundFixtures.h"
#include "../sound/SoundLibraryFixture.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "GameFixture.h"
#include "KyGameDataGetter.h"
#include "KyGameMetadata.h"
#include "KyMusic.h"
#include "KyMusicDataGetter.h"
#include "KyMusicMetadata.h"
#include "KySimInstrument.h"
#include "LocalService.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "UsbMessages.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";
// The first game of the map (style 11, world "North") has two variants: the service's default
// va-reze is its initiation, the test publishes its expert variant.
constexpr int InitiationId = 1000;
constexpr int ExpertId = 1001;
// The ze-vorods the expert variant carries; no instrument holds them.
constexpr int CarriedIds[] = {610, 611};
constexpr int ExpertStars = 2;
constexpr int SecondStarEvent = 20;
const QString FreeSerial = QStringLiteral("SIMLOAD00001");
const QString BusySerial = QStringLiteral("SIMLOAD00002");
const QString EdaSerial = QStringLiteral("SIMLOAD00003");

// A va-reze whose loops play the carried ze-vorods, star steps at events 10, 20 (SecondStarEvent)
// and 30.
QByteArray expertVaReze(const SoundFixtures &fixtures, int owner)
{
    QVector<KySoundPtr> integrated;
    QList<int> ids;
    for (const int id : CarriedIds) {
        integrated << makeSound(fixtures, QStringLiteral("Carried %1").arg(id), id, owner);
        ids << id;
    }
    return makeVaReze(QStringLiteral("Game 100 expert"), ExpertId, ids, owner, QStringLiteral("Carried"), 31,
                      integrated)
        ->toKyGameBinary();
}

} // namespace

using ProgramSession::titles;
using WindowDriver::centreOf;

class TestWorldLoadFlow : public QObject, WindowFixture
{
    Q_OBJECT

    SoundFixtures m_fixtures;
    QTemporaryDir m_files;
    int m_aliceId = 0;
    WindowDriver::Screenshots m_shots{QStringLiteral("world-load")};
    std::shared_ptr<KySimInstrument> m_free;
    std::shared_ptr<KySimInstrument> m_busy;
    std::shared_ptr<KySimInstrument> m_eda;

    WorldManager *world() const { return m_manager->worldManager(); }
    DeviceListModel *devices() const { return m_manager->deviceManager()->getDeviceListModel(); }

    // Every instrument idle for two seconds on end: the reading after a plug is over.
    bool settle() { return ProgramSession::instrumentsAtRest({FreeSerial, BusySerial, EdaSerial}, WaitMs); }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    // The pointer moves onto the item before the click.
    void clickItem(QQuickItem *target) { QVERIFY(WindowDriver::hoverClick(m_window, target)); }

    QList<QQuickItem *> findAll(const std::function<bool(QQuickItem *)> &match) const
    {
        return WindowDriver::findAll(m_window, match);
    }

    QQuickItem *waitFor(const QString &key, int ms = 10000)
    {
        return WindowDriver::waitFor(m_window, key, ms);
    }

    bool clickButton(const QString &text) { return WindowDriver::hoverClickText(m_window, text); }

    bool typeInto(const QString &field, const QString &text)
    {
        return WindowDriver::typeInto(m_window, field, text) != nullptr;
    }

    std::shared_ptr<KySimInstrument> plug(KySimInstrument::Model model, const QString &serial,
                                          const QByteArray &name)
    {
        auto sim = simInstrument(model, serial.toLatin1(), m_aliceId, "alice", name);
        plugInstrument(sim);
        return sim;
    }

    // Answers the instrument choice (the busy one first, then the free one) and the slot
    // question from a timer: each runs its own event loop while it waits for the user.
    struct Answers
    {
        QStringList seen;
        QString busyError;
        bool done = false;
    };
    void answerLoad(QTimer *timer, Answers *answers, const QString &prefix, int slot)
    {
        timer->setInterval(300);
        connect(timer, &QTimer::timeout, this, [=]() {
            if (ModalWindow *modal = ProgramSession::openModal(ModalWindow::Modal_SelectDeviceFromList)) {
                const QString error = modal->footerData().value(QStringLiteral("error")).toString();
                if (!answers->seen.contains(QStringLiteral("choice"))) {
                    // The view is built a moment after the modal opens.
                    QQuickItem *line = ProgramSession::deviceLine(m_window, QStringLiteral("Busy one"));
                    if (!line)
                        return;
                    answers->seen << QStringLiteral("choice");
                    QCOMPARE(line->property("text").toString(), QStringLiteral("Busy one (busy)"));
                    QVERIFY(ProgramSession::chooseInstrument(m_window, QStringLiteral("Busy one"),
                                                             [&] { shot(prefix + "-instrument-choice"); }));
                } else if (!error.isEmpty() && !answers->seen.contains(QStringLiteral("busy"))) {
                    answers->seen << QStringLiteral("busy");
                    answers->busyError = error;
                    shot(prefix + "-instrument-busy");
                    QVERIFY(ProgramSession::chooseInstrument(m_window, QStringLiteral("Free one")));
                }
                return;
            }
            if (ProgramSession::openModal(ModalWindow::Modal_SelectKeyboardSlot) &&
                !answers->seen.contains(QStringLiteral("slot"))) {
                answers->seen << QStringLiteral("slot");
                QVERIFY(ProgramSession::chooseSlot(m_window, slot, [&] { shot(prefix + "-slot"); }));
                answers->done = true;
            }
        });
        timer->start();
    }

    // The game the simulated instrument holds in `slot`, read back by the program over USB.
    void checkLoaded(int slot, int gameId, int grade, int hiddenSounds)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_free->music(slot).isEmpty(), WaitMs);
        for (int i = 0; i < hiddenSounds; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_free->hasSound(147 + i), WaitMs);
        QVERIFY(!m_free->hasSound(147 + hiddenSounds));
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::instrumentReady(FreeSerial), WaitMs);
        const KyMusicPtr reread = KyMusicDataGetter::getKyMusicFromDevice(slot, FreeSerial);
        QVERIFY(reread);
        const auto game = reread->getMetadata() ? reread->getMetadata()->getGameMetadata() : nullptr;
        QVERIFY(game);
        QCOMPARE(game->getGameId(), gameId);
        QCOMPARE(game->getGrade(), grade);
        // Nothing went to the busy instrument nor to the re-raror Eda.
        for (int s = 0; s < 8; ++s) {
            QVERIFY(m_busy->music(s).isEmpty());
            QVERIFY(m_eda->music(s).isEmpty());
        }
        QVERIFY(!m_busy->hasSound(147));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixtures.generate());
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 0);
        // Alice won two stars on the expert variant before: it is loaded at the second step.
        m_service.control(
            "world_user",
            QJsonObject{
                {"name", "alice"},
                {"world", QJsonObject{{"finished_games",
                                       QJsonArray{QJsonObject{{"id", ExpertId}, {"nbStars", ExpertStars}}}},
                                      {"unlocked_games", QJsonArray{}}}}});
        // The expert variant published beside the service's initiation one.
        const QString expert = m_files.filePath("1001.kygame");
        QFile file(expert);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(expertVaReze(m_fixtures, m_aliceId));
        file.close();
        m_service.control(
            "release",
            QJsonObject{{"project", "kygame-1001"},
                        {"version", "1.0.0"},
                        {"files", QJsonArray{QJsonObject{{"path", expert}, {"type", "KygameFile"}}}}});
        QJsonArray projects;
        for (const int id : {InitiationId, ExpertId})
            projects << QJsonObject{{"type", "kygame_projects"},
                                    {"id", id},
                                    {"attributes", QJsonObject{{"game_id", id},
                                                               {"name", QStringLiteral("kygame-%1").arg(id)},
                                                               {"latest_version", "1.0.0"}}}};
        // The drawn world: islands, style pictures, roads, a playlist of two pages.
        m_service.control("world_scenery");
        m_service.control("projects", QJsonObject{{"project_type", "kygame"},
                                                  {"document", QJsonObject{{"data", projects}}}});

        QVERIFY(startProgram(Options().size(QSize(1600, 1000))));
    }

    void loginAndPlug()
    {
        QVERIFY(ProgramSession::logIn(m_manager, m_window, "alice", Password, WaitMs));
        // The checker installs both variants.
        QTRY_COMPARE_WITH_TIMEOUT(world()->storedGames().size(), 2, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!world()->isCheckingUpdates() && !world()->isDownloadingUpdates(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(world()->assetsFolder() + "/backgrounds/MapClickZones.png"),
                                 WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(world()->userDataManager()->nbStars(ExpertId), ExpertStars, WaitMs);

        m_free = plug(KySimInstrument::Model_S, FreeSerial, "Free one");
        m_busy = plug(KySimInstrument::Model_S, BusySerial, "Busy one");
        m_eda = plug(KySimInstrument::Model_Pro, EdaSerial, "Eda");
        for (const QString &serial : {FreeSerial, BusySerial, EdaSerial})
            QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::instrumentReady(serial), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    // The map: the welcome skipped, a world hovered then opened, a style opened, "Expert".
    void loadFromTheMap()
    {
        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        QVERIFY(menu);
        QVERIFY(settle());
        auto *button = qobject_cast<QQuickItem *>(menu->property("worldButton").value<QObject *>());
        QVERIFY(button);
        // A click taken while the window is busy elsewhere is given again, as a user would.
        QVERIFY(KyWait::until(
            [&] {
                if (!m_window->property("worldShown").toBool())
                    clickItem(button);
                return KyWait::until([&] { return m_window->property("worldShown").toBool(); }, 3000);
            },
            WaitMs));
        QQuickItem *welcome = waitFor("welcomeModal");
        QVERIFY(welcome);
        QTRY_VERIFY(welcome->property("opened").toBool());
        shot("welcome");
        QVERIFY(clickButton("skipWelcome"));
        QTRY_VERIFY(!welcome->property("opened").toBool());
        QTRY_VERIFY(!WindowDriver::shown(welcome)); // its cover fades out

        // World 1 ("North") is the left half of the click zones.
        QQuickItem *general = waitFor("generalView");
        QVERIFY(general);
        QQuickItem *flick = waitFor("mapFlickable");
        const QPoint inWorld = general->mapToScene(QPointF(300, 440)).toPoint();
        QVERIFY2(flick->contains(flick->mapFromScene(inWorld)), "the world is out of view");
        // The pointer wanders over the world until its zones are read and its border shows.
        int wander = 0;
        QVERIFY(KyWait::until(
            [&] {
                QTest::mouseMove(m_window, inWorld + QPoint(wander++ % 5, 0));
                return general->property("currentValue").toInt() == 1;
            },
            10000));
        shot("world-hovered");
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, inWorld);
        QQuickItem *detailed = waitFor("detailedView");
        QVERIFY(detailed);
        QTest::qWait(500);
        shot("detailed");

        // The style icon of style 11.
        QQuickItem *icon = nullptr;
        QTRY_VERIFY((icon = [&]() -> QQuickItem * {
            const auto found = findAll([](QQuickItem *c) {
                return QByteArray(c->metaObject()->className()).startsWith("GameIcon") &&
                       c->property("styleId").toInt() == 11;
            });
            return found.isEmpty() ? nullptr : found.first();
        }()));
        QVERIFY2(flick->contains(flick->mapFromScene(centreOf(icon))), "the style is out of view");
        clickItem(icon);
        QQuickItem *modal = waitFor("mapStyleModal");
        QVERIFY(modal);
        QTRY_VERIFY(modal->opacity() >= 1.0);
        shot("style");

        QVERIFY(settle());
        devices()->setDeviceBusy(BusySerial, true);
        QTimer timer;
        Answers answers;
        answerLoad(&timer, &answers, "map", 2);
        QVERIFY(clickButton("Expert"));
        QTRY_VERIFY_WITH_TIMEOUT(answers.done, WaitMs);
        timer.stop();
        QCOMPARE(answers.seen, (QStringList{"choice", "busy", "slot"}));
        QCOMPARE(answers.busyError,
                 QStringLiteral("This device is currently busy, please wait or select another device."));
        // The grade follows Alice's two stars; both carried ze-vorods go to hidden slots.
        checkLoaded(2, ExpertId, SecondStarEvent, 2);
        devices()->setDeviceBusy(BusySerial, false);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        shot("loaded");
        // Escape closes it, as it closes a dialog.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(modal->opacity() <= 0.0);
    }

    // The playlist: a search, the order by date, a tile, the initiation loaded.
    void loadFromThePlaylist()
    {
        QVERIFY(clickButton("playlistTab"));
        QQuickItem *grid = waitFor("playlistGrid");
        QVERIFY(grid);
        auto tiles = [&] {
            QStringList names;
            for (QQuickItem *tile : findAll([](QQuickItem *c) {
                     return QByteArray(c->metaObject()->className()).startsWith("PlaylistGame");
                 }))
                names << tile->property("game").toMap().value("styleName").toMap().value("en_US").toString();
            return names;
        };
        // 14 entries: 12 on the first page, the pager for the second.
        QTRY_COMPARE(tiles().size(), 12);
        QVERIFY(waitFor("playlistPager"));
        // Three tiles to a row, at this size and at the window's smallest, each showing its
        // picture (JPEG files arriving after the tiles).
        auto threeToARow = [&] {
            const QList<QQuickItem *> placed = findAll([](QQuickItem *c) {
                return QByteArray(c->metaObject()->className()).startsWith("PlaylistGame");
            });
            return placed.size() >= 4 && placed[1]->y() == placed[0]->y() &&
                   placed[2]->y() == placed[0]->y() && placed[0]->x() < placed[1]->x() &&
                   placed[1]->x() < placed[2]->x() && placed[3]->y() > placed[0]->y() &&
                   placed[3]->x() == placed[0]->x();
        };
        QVERIFY(threeToARow());
        QVERIFY(WindowDriver::resizeTo(m_window, m_window->minimumSize()));
        QTRY_VERIFY(threeToARow());
        shot("playlist-smallest");
        QVERIFY(WindowDriver::resizeTo(m_window, QSize(1600, 1000)));
        QTRY_COMPARE_WITH_TIMEOUT(findAll([](QQuickItem *c) {
                                      return c->objectName() == QLatin1String("playlistPicture") &&
                                             c->property("status").toInt() == 1;
                                  }).size(),
                                  12, WaitMs);
        shot("playlist");
        QVERIFY(typeInto("playlistSearch", "Entry 9"));
        QTRY_COMPARE(tiles(), QStringList{"Entry 9"});
        shot("playlist-search");
        QVERIFY(typeInto("playlistSearch", ""));
        QTRY_COMPARE(tiles().size(), 12);

        // The order by date, the newest first: "Entry 11" (December).
        QQuickItem *sort = waitFor("playlistSort");
        QVERIFY(sort);
        clickItem(sort);
        QVERIFY(clickButton("Date"));
        QTRY_COMPARE(tiles().value(0), QStringLiteral("Entry 11"));
        shot("playlist-sorted");

        QQuickItem *first = findAll([](QQuickItem *c) {
                                return QByteArray(c->metaObject()->className()).startsWith("PlaylistGame");
                            }).value(0);
        QVERIFY(first);
        clickItem(first);
        QQuickItem *modal = waitFor("playlistStyleModal");
        QVERIFY(modal);
        QTRY_VERIFY(modal->opacity() >= 1.0);
        QTRY_VERIFY(!findAll([](QQuickItem *c) {
                         return c->objectName() == QLatin1String("styleIllustration") &&
                                c->property("status").toInt() == 1;
                     }).isEmpty());
        shot("playlist-style");

        QVERIFY(settle());
        devices()->setDeviceBusy(BusySerial, true);
        QTimer timer;
        Answers answers;
        answerLoad(&timer, &answers, "playlist", 5);
        QVERIFY(clickButton("Initiation"));
        QTRY_VERIFY_WITH_TIMEOUT(answers.done, WaitMs);
        timer.stop();
        checkLoaded(5, InitiationId, 0, 2);
        devices()->setDeviceBusy(BusySerial, false);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        shot("playlist-loaded");
        QTRY_VERIFY(modal->isEnabled());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(modal->opacity() <= 0.0);
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestWorldLoadFlow>(
        argc, argv, ProgramSession::WebEngineAsRoot | ProgramSession::QuietExchanges);
}

#include "tst_world_load_e2e.moc"
