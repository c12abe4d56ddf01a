// The first pictures of a first start, through the real window under a virtual X server, in the
// language the program was started in (KY_TEST_LOCALE, "en_US" unless told). The program marks in
// its log the first frame that draws a question at all ("drawn: question ...", faint as a fade
// begins) and the first that shows it settled ("on screen: question ..."). An update check the
// service answered while the window was built is never drawn: the welcome is the first question
// on screen. A check the service is slow to answer shows its wait, which says what it waits for,
// until the answer comes. No picture holds two dialogues. One start per run: ctest runs each test
// function on its own.
#include "../support/LogRecorder.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <algorithm>

using ProgramSession::titles;
using ProgramSession::waitTitle;

namespace {

constexpr int WaitMs = 60000;

QString drawn(const QString &title)
{
    return QStringLiteral("drawn: question \"%1\"").arg(title);
}

QString onScreen(const QString &title)
{
    return QStringLiteral("on screen: question \"%1\"").arg(title);
}

// The texts as the program shows them, in whatever language it was started.
QString checkTitle()
{
    return QCoreApplication::translate("KyRarezivUpdateDialog", "Checking software update...");
}

QString welcomeTitle()
{
    return QCoreApplication::translate("MainManager", "Welcome to di-zorurev!");
}

} // namespace

class TestStartFrames : public QObject, WindowFixture
{
    Q_OBJECT

    const QString m_locale = qEnvironmentVariable("KY_TEST_LOCALE", "en_US");
    WindowDriver::Screenshots m_shots{QStringLiteral("start-") + m_locale};

private slots:
    // The service answers at once: its answer is there before the window's first frame, and no
    // frame draws the check's wait; the welcome shows without waiting for a fade-out, after no
    // other question but a wait that lasted.
    void answeredCheckNeverDrawn()
    {
        LogRecorder log;
        QVERIFY(startProgram(Options().language(m_locale)));
        QVERIFY(waitTitle(welcomeTitle(), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(log.firstIndexOf(onScreen(welcomeTitle())) >= 0, WaitMs);
        QVERIFY(m_shots.take(m_window, QStringLiteral("welcome")));
        const int answered = log.firstIndexOf(QStringLiteral("checkVersion"));
        QVERIFY2(answered >= 0, "the update check never answered");
        const int checkDrawn = log.firstIndexOf(drawn(checkTitle()));
        QVERIFY2(checkDrawn < 0 || checkDrawn < answered,
                 qPrintable(QStringLiteral("the answered check was drawn: %1")
                                .arg(log.matching(QtDebugMsg, drawn(checkTitle())).join('|'))));
        // Before the welcome the window drew no question, unless a wait that lasted long enough
        // to be read (handed to the window once it had lasted, "shown"): on a loaded machine the
        // library's loading can, the answered check never.
        const QStringList drawnQuestions = log.matching(QtDebugMsg, QStringLiteral("drawn: question"));
        QVERIFY(drawnQuestions.join('|').contains(drawn(welcomeTitle())));
        for (const QString &line : drawnQuestions) {
            const QString title = line.section('"', 1, 1);
            if (title == welcomeTitle())
                break;
            QVERIFY2(title != checkTitle() &&
                         log.firstIndexOf(QStringLiteral("shown \"%1\"").arg(title)) >= 0,
                     qPrintable(QStringLiteral("drawn before the welcome: %1").arg(line)));
        }
        QCOMPARE(titles(), QStringList{welcomeTitle()});
        endProgram();
    }

    // Each picture of the start holds one dialogue: a question's view built again (the window
    // taking over what was asked before it was up) or replaced by another's is out of the picture
    // at once, not drawn under the new one until its deletion comes round.
    void oneDialogueDrawn()
    {
        int mostShown = 0;
        QObject watch;
        QPointer<QQuickWindow> watched;
        connect(ModalsHandler::getInstance(), &ModalsHandler::currentModalChanged, &watch, [&] {
            QQuickWindow *window = MainManager::getInstance()->window();
            if (!window || watched)
                return;
            watched = window;
            // Read where the frame marks read: on the main thread, before each synchronisation.
            connect(window, &QQuickWindow::afterAnimating, &watch, [&mostShown, window] {
                int shown = 0;
                const auto boxes = window->findChildren<QQuickItem *>(QStringLiteral("modalBox"));
                for (const QQuickItem *box : boxes)
                    shown += box->isVisible() ? 1 : 0;
                mostShown = std::max(mostShown, shown);
            });
        });
        LogRecorder log;
        QVERIFY(startProgram(Options().language(m_locale)));
        QVERIFY(waitTitle(welcomeTitle(), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(log.firstIndexOf(onScreen(welcomeTitle())) >= 0, WaitMs);
        QVERIFY2(watched, "no frame of the window was watched");
        QCOMPARE(mostShown, 1);
        endProgram();
    }

    // The service holds the check: its wait shows, settled and saying what it waits for, until
    // the answer comes; then the welcome.
    void slowCheckShownUntilAnswered()
    {
        m_service.behave(QJsonObject{
            {"path", "api/json/versions"}, {"action", "hold"}, {"gate", "versions"}, {"seconds", 600}});
        LogRecorder log;
        QVERIFY(startProgram(Options().language(m_locale)));
        QVERIFY(waitTitle(checkTitle(), WaitMs));
        QVERIFY(WindowDriver::waitSettledIn(m_window, checkTitle(), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(log.firstIndexOf(onScreen(checkTitle())) >= 0, WaitMs);
        QVERIFY(m_shots.take(m_window, QStringLiteral("check-waiting")));
        QCOMPARE(titles(), QStringList{checkTitle()});

        m_service.control(QStringLiteral("open_gate"), QJsonObject{{"gate", "versions"}});
        QVERIFY(waitTitle(welcomeTitle(), WaitMs));
        QCOMPARE(titles(), QStringList{welcomeTitle()});
        endProgram();
    }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestStartFrames>(argc, argv);
}

#include "tst_app_start_frames.moc"
