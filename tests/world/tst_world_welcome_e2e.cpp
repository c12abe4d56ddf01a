// A new user's first visit to the va-reze page, on the local test web service's own default data
// and in a home folder of its own: the login brings the map, its pictures (one of them late) and
// the welcome va-rezes; the page built before them follows. The welcome's "Load in my di-radud"
// is tried on a re-raror Eda (not compatible), cancelled, loaded onto a di-radud L, and tried once
// more after its file went missing. Then the header's stars, the playlist's pictures, its order by
// name and a locked entry's list. Each step is saved as a PNG in the folder KY_SCREENSHOT_DIR names.
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyGameMetadata.h"
#include "KyMusic.h"
#include "KyMusicDataGetter.h"
#include "KyMusicMetadata.h"
#include "KySimInstrument.h"
#include "LocalService.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";
constexpr int WelcomeId = 1699;
const QString LSerial = QStringLiteral("SIMWELCOME01");
const QString ProSerial = QStringLiteral("SIMWELCOME02");
// The playlist picture the service sends late: the tiles are built before it arrives.
const QString LatePicture = QStringLiteral("storage/world_data/assets/illustrations/902.jpg");

QStringList s_pictureWarnings;
QtMessageHandler s_previousHandler = nullptr;

// QML reports a picture asked for before its file exists as "Cannot open".
void recordPictureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("Cannot open")))
        s_pictureWarnings << message;
    s_previousHandler(type, context, message);
}

} // namespace

using ProgramSession::titles;

class TestWorldWelcomeFlow : public QObject, WindowFixture
{
    Q_OBJECT

    int m_aliceId = 0;
    WindowDriver::Screenshots m_shots{QStringLiteral("world-welcome")};
    std::shared_ptr<KySimInstrument> m_l;
    std::shared_ptr<KySimInstrument> m_pro;

    WorldManager *world() const { return m_manager->worldManager(); }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    QList<QQuickItem *> findAll(const std::function<bool(QQuickItem *)> &match) const
    {
        return WindowDriver::findAll(m_window, match);
    }

    QQuickItem *waitFor(const QString &key, int ms = 10000)
    {
        return WindowDriver::waitFor(m_window, key, ms);
    }

    bool clickButton(const QString &text) { return WindowDriver::hoverClickText(m_window, text); }

    QList<QQuickItem *> tiles() const
    {
        return findAll([](QQuickItem *c) {
            return QByteArray(c->metaObject()->className()).startsWith("PlaylistGame");
        });
    }

    QStringList tileNames() const
    {
        QStringList names;
        for (QQuickItem *tile : tiles())
            names << tile->property("game").toMap().value("styleName").toMap().value("en_US").toString();
        return names;
    }

    // The user answers the instrument choice with `instrument` (or "Cancel"), then the slot
    // question with `slot` when it comes: each dialog runs its own event loop, so the answers
    // come from a timer. An answer waits in nested event loops, where the timer fires again:
    // those ticks leave the dialogs to the answer under way. A tick that finds the choice open
    // finds it waiting for an answer: the first, or another after a refusal (the instrument
    // became busy after the pick), which the user gives once the instrument is at rest.
    struct Answers
    {
        QStringList seen;
        QString failed;
        bool answering = false;
        bool done = false;
    };
    void answerLoad(QTimer *timer, Answers *answers, const QString &instrument, int slot)
    {
        timer->setInterval(300);
        connect(timer, &QTimer::timeout, this, [=]() {
            if (answers->answering || !answers->failed.isEmpty())
                return;
            answers->answering = true;
            const auto answered = qScopeGuard([answers] { answers->answering = false; });
            // The question is cancelled, so the load ends and the flow reports the step.
            const auto fail = [this, answers](const QString &step) {
                answers->failed = step;
                answers->done = true;
                clickButton(QStringLiteral("Cancel"));
            };
            const auto saw = [answers](const QString &question) {
                if (!answers->seen.contains(question))
                    answers->seen << question;
            };
            if (ProgramSession::openModal(ModalWindow::Modal_SelectDeviceFromList)) {
                // The view is built a moment after the modal opens.
                if (!ProgramSession::deviceLine(m_window, QStringLiteral("Long one")))
                    return;
                if (instrument == "Cancel") {
                    saw(QStringLiteral("choice"));
                    if (!ProgramSession::modalLayerSettled(true) || !clickButton(QStringLiteral("Cancel")))
                        answers->failed = QStringLiteral("Cancel");
                    answers->done = true;
                    return;
                }
                const bool again = answers->seen.contains(QStringLiteral("choice"));
                if (!ProgramSession::instrumentsAtRest({instrument == "Eda" ? ProSerial : LSerial}, WaitMs))
                    return fail(instrument + " still busy");
                if (!ProgramSession::chooseInstrument(m_window, instrument, [&] {
                        if (!again)
                            shot("choice-" + instrument.section(' ', 0, 0).toLower());
                    }))
                    return fail(instrument);
                saw(QStringLiteral("choice"));
                if (slot < 0)
                    answers->done = true;
                return;
            }
            if (ProgramSession::openModal(ModalWindow::Modal_SelectKeyboardSlot)) {
                saw(QStringLiteral("slot"));
                // Asked for no slot: the choice was skipped or another instrument taken.
                if (slot < 0)
                    return fail(QStringLiteral("a slot question"));
                if (!ProgramSession::chooseSlot(m_window, slot, [&] { shot("slot"); }))
                    return fail(QStringLiteral("slot %1").arg(slot));
                answers->done = true;
            }
        });
        timer->start();
    }

    bool pressWelcomeLoad()
    {
        if (!ProgramSession::instrumentsAtRest({LSerial, ProSerial}, WaitMs))
            return false;
        return WindowDriver::hoverClick(m_window, WindowDriver::waitSettled([&] {
                                            return WindowDriver::find(m_window, "welcomeLoadButton");
                                        }));
    }

private slots:
    void initTestCase()
    {
        s_previousHandler = qInstallMessageHandler(recordPictureWarnings);
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 0);
        // Two stars on the initiation of the map's first game, which the first playlist entry
        // offers as well.
        m_service.control(
            "world_user",
            QJsonObject{{"name", "alice"},
                        {"world", QJsonObject{{"finished_games",
                                               QJsonArray{QJsonObject{{"id", 1000}, {"nbStars", 2}}}},
                                              {"unlocked_games", QJsonArray{}}}}});
        m_service.behave(QJsonObject{{"path", LatePicture}, {"action", "delay"}, {"seconds", 6}});

        QVERIFY(startProgram(Options().size(QSize(1440, 900))));
    }

    // The va-reze page first opened, and so built, after the login brought the progress: its
    // welcome opens all the same.
    void firstLoginOntoThePage()
    {
        QVERIFY(ProgramSession::logIn(m_manager, m_window, "alice", Password, WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(world()->userDataManager()->nbStars(1000), 2, WaitMs);
        QVERIFY(!m_window->findChild<QQuickItem *>("worldPage"));
        QVERIFY(ProgramSession::openPage(m_window, "worldButton"));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->property("worldShown").toBool(), WaitMs);
        QQuickItem *welcome = waitFor("welcomeModal", WaitMs);
        QVERIFY(welcome);
        QTRY_VERIFY_WITH_TIMEOUT(welcome->property("opened").toBool(), WaitMs);
        // The checker installs the map's first va-reze and both welcome va-rezes.
        QTRY_COMPARE_WITH_TIMEOUT(world()->storedGames().size(), 3, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!world()->isCheckingUpdates() && !world()->isDownloadingUpdates(), WaitMs);

        // The two instruments' firmware checks answered late, as on a slow connection: each shows
        // ready a while before the program reads its content, which a press would then meet.
        m_service.behave(
            QJsonObject{{"path", "api/json/versions"}, {"action", "delay"}, {"times", 2}, {"seconds", 4}});
        m_l = simInstrument(KySimInstrument::Model_L, LSerial.toLatin1(), m_aliceId, "alice", "Long one");
        m_pro = simInstrument(KySimInstrument::Model_Pro, ProSerial.toLatin1(), m_aliceId, "alice", "Eda");
        plugInstrument(m_l);
        plugInstrument(m_pro);
        for (const QString &serial : {LSerial, ProSerial})
            QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::instrumentReady(serial), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        shot("welcome");
    }

    // "Load in my di-radud": the Eda refused, a cancelled choice, the L loaded, a missing file.
    void welcomeLoad()
    {
        {
            QTimer timer;
            Answers answers;
            answerLoad(&timer, &answers, QStringLiteral("Eda"), -1);
            QVERIFY(pressWelcomeLoad());
            QTRY_VERIFY_WITH_TIMEOUT(answers.done, WaitMs);
            QVERIFY2(answers.failed.isEmpty(), qPrintable("no answer: " + answers.failed));
            QCOMPARE(answers.seen, QStringList{"choice"});
            QVERIFY(ProgramSession::waitForModal(QStringLiteral("This device is not compatible")));
            shot("not-compatible");
            QVERIFY(clickButton("Ok"));
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        }
        {
            QTimer timer;
            Answers answers;
            answerLoad(&timer, &answers, QStringLiteral("Cancel"), -1);
            QVERIFY(pressWelcomeLoad());
            QTRY_VERIFY_WITH_TIMEOUT(answers.done, WaitMs);
            QVERIFY2(answers.failed.isEmpty(), qPrintable("no answer: " + answers.failed));
            QCOMPARE(answers.seen, QStringList{"choice"});
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
            // Nothing follows a cancelled choice.
            QTest::qWait(500);
            QVERIFY(titles().isEmpty());
        }
        {
            QTimer timer;
            Answers answers;
            answerLoad(&timer, &answers, QStringLiteral("Long one"), 3);
            QVERIFY(pressWelcomeLoad());
            QTRY_VERIFY_WITH_TIMEOUT(answers.done, WaitMs);
            QVERIFY2(answers.failed.isEmpty(), qPrintable("no answer: " + answers.failed));
            QCOMPARE(answers.seen, (QStringList{"choice", "slot"}));
            QTRY_VERIFY_WITH_TIMEOUT(!m_l->music(3).isEmpty(), WaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::instrumentReady(LSerial), WaitMs);
            const KyMusicPtr reread = KyMusicDataGetter::getKyMusicFromDevice(3, LSerial);
            QVERIFY(reread);
            const auto game = reread->getMetadata() ? reread->getMetadata()->getGameMetadata() : nullptr;
            QVERIFY(game);
            QCOMPARE(game->getGameId(), WelcomeId);
            for (int s = 0; s < 8; ++s)
                QVERIFY(m_pro->music(s).isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        }
        // A va-reze whose file went from the library says so.
        QString path;
        for (const KyGameDisplayData &stored : world()->storedGames())
            if (stored.gameId == WelcomeId)
                path = stored.filePath;
        QVERIFY(QFile::remove(path));
        QVERIFY(pressWelcomeLoad());
        QVERIFY(ProgramSession::waitForModal(QStringLiteral("This va-reze is not in your library yet")));
        shot("not-in-library");
        QVERIFY(clickButton("Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(clickButton("skipWelcome"));
        QQuickItem *welcome = waitFor("welcomeModal");
        QTRY_VERIFY(!welcome || !welcome->property("opened").toBool());
    }

    // The header counts the map received after the page was built, and follows the language.
    void headerStars()
    {
        QQuickItem *stars = waitFor("stars");
        QVERIFY(stars);
        // Two stars on the map's first game, counted again in the playlist's first entry; four
        // styles of 9 stars each (a game of two variants and one of one, 3 stars a variant).
        QTRY_COMPARE(stars->property("text").toString(), QStringLiteral("4/36"));
        shot("header");
    }

    // The playlist: every picture shows once it arrived, never asked for before; the order by
    // name is the order of the names shown; a locked entry names the va-reze to finish first.
    void playlist()
    {
        QVERIFY(clickButton("playlistTab"));
        QVERIFY(waitFor("playlistGrid"));
        QTRY_COMPARE(tiles().size(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(findAll([](QQuickItem *c) {
                                      return c->objectName() == QLatin1String("playlistPicture") &&
                                             c->property("status").toInt() == 1;
                                  }).size(),
                                  4, WaitMs);
        QVERIFY2(s_pictureWarnings.isEmpty(), qPrintable(s_pictureWarnings.join('\n')));
        QCOMPARE(tileNames(), (QStringList{"Entry 0", "Entry 1", "Entry 2", "Entry 3"}));
        shot("playlist");
        // By date, then by name again.
        QQuickItem *sort = waitFor("playlistSort");
        QVERIFY(sort);
        WindowDriver::hoverClick(m_window, sort);
        QVERIFY(clickButton("Date"));
        QTRY_COMPARE(tileNames(), (QStringList{"Entry 3", "Entry 2", "Entry 1", "Entry 0"}));
        WindowDriver::hoverClick(m_window, sort);
        QVERIFY(clickButton("Name"));
        QTRY_COMPARE(tileNames(), (QStringList{"Entry 0", "Entry 1", "Entry 2", "Entry 3"}));

        // Entry 3 offers the map's fourth game, which waits for the third.
        QQuickItem *locked = tiles().value(3);
        QVERIFY(locked);
        WindowDriver::hoverClick(m_window, locked);
        QQuickItem *modal = waitFor("playlistStyleModal");
        QVERIFY(modal);
        QTRY_VERIFY(modal->opacity() >= 1.0);
        QQuickItem *lockText = waitFor("lockText");
        QVERIFY(lockText);
        QVERIFY2(lockText->property("text").toString().contains("<li><b>Game 102</b></li>"),
                 qPrintable(lockText->property("text").toString()));
        shot("locked");
        QVERIFY(clickButton("closeStyleModal"));
        QTRY_VERIFY(modal->opacity() <= 0.0);
    }

    void cleanupTestCase()
    {
        endProgram();
        qInstallMessageHandler(s_previousHandler);
    }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestWorldWelcomeFlow>(
        argc, argv, ProgramSession::WebEngineAsRoot | ProgramSession::QuietExchanges);
}

#include "tst_world_welcome_e2e.moc"
