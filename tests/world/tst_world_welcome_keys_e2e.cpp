// The va-reze page's welcome as a keyboard user meets it with a re-raror Eda, the one model that
// cannot play va-rezes: the real program against the local test web service, once in English and
// once in French (KY_TEST_LOCALE). The welcome takes the keys when it shows; Tab and Shift+Tab go
// between its two controls, Enter presses "Load in my di-radud" (refused: not compatible) and
// "I already know everything", Escape closes it. Skipped on the Eda, it does not come back with
// the next login's progress, where the welcome star can never be won. Screenshots in the folder
// KY_SCREENSHOT_DIR names.
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "keys-pass";
const QString ProSerial = QStringLiteral("SIMKEYS00001");

QString locale()
{
    return qEnvironmentVariable("KY_TEST_LOCALE", QStringLiteral("en_US"));
}

} // namespace

using ProgramSession::titles;

class TestWorldWelcomeKeys : public QObject, WindowFixture
{
    Q_OBJECT

    WindowDriver::Screenshots m_shots{QStringLiteral("world-welcome-keys-") + locale()};
    std::shared_ptr<KySimInstrument> m_pro;
    int m_aliceId = 0;

    WorldManager *world() const { return m_manager->worldManager(); }
    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    QQuickItem *welcome() const { return m_window->findChild<QQuickItem *>(QStringLiteral("welcomeModal")); }
    QQuickItem *welcomeItem(const char *name) const
    {
        QQuickItem *modal = welcome();
        return modal ? modal->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    bool welcomeOpened() const { return welcome() && welcome()->property("opened").toBool(); }
    // The welcome's overlay has faded out: nothing of it is seen.
    bool welcomeGone() const { return !welcome() || !welcome()->isVisible(); }

    // The item that takes the keys is `name` of the welcome.
    bool keysOn(const char *name, int timeoutMs = 10000) const
    {
        return KyWait::until(
            [&] {
                QQuickItem *item = welcomeItem(name);
                return item && m_window->activeFocusItem() == item;
            },
            timeoutMs);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window, key, modifiers);
    }

    static QString shown(const char *context, const char *text)
    {
        return QCoreApplication::translate(context, text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount(QStringLiteral("alice"), Password);
        QVERIFY(m_aliceId > 0);
        QVERIFY(startProgram(Options()
                                 .size(QSize(1440, 900))
                                 .language(locale())
                                 .logIn(QStringLiteral("alice"), Password)
                                 .timeout(WaitMs)));
        // The va-reze checker installs the published va-rezes, the welcome ones among them.
        QTRY_VERIFY_WITH_TIMEOUT(world()->storedGames().size() >= 3, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!world()->isCheckingUpdates() && !world()->isDownloadingUpdates(), WaitMs);
        m_pro = simInstrument(KySimInstrument::Model_Pro, ProSerial.toLatin1(), m_aliceId, "alice", "Eda");
        QVERIFY(plugAtRest(m_pro, WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    // The welcome by keys alone, once the page's button brought it.
    void byKeys()
    {
        QVERIFY(ProgramSession::openPageShown(m_window, "worldButton", WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(welcomeOpened(), WaitMs);
        // It takes the keys: the load button first, shown once the welcome was seen.
        QVERIFY(keysOn("welcomeLoadButton"));
        shot("keys-on-load");
        key(Qt::Key_Tab);
        QVERIFY(keysOn("skipWelcome"));
        shot("keys-on-skip");
        key(Qt::Key_Tab);
        QVERIFY(keysOn("welcomeLoadButton"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(keysOn("skipWelcome"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(keysOn("welcomeLoadButton"));

        // Enter loads the welcome va-reze, which the Eda cannot play; Enter answers "Ok", and the
        // keys come back to the welcome.
        key(Qt::Key_Return);
        QVERIFY(ProgramSession::waitForModal(shown("WorldManager", "This device is not compatible"), WaitMs));
        QVERIFY(ProgramSession::modalLayerSettled(true));
        shot("not-compatible");
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(keysOn("welcomeLoadButton"));
        QVERIFY(welcomeOpened());

        // "I already know everything" by Tab and Enter.
        key(Qt::Key_Tab);
        QVERIFY(keysOn("skipWelcome"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!welcomeOpened());
        QTRY_VERIFY(welcomeGone());
        // The keys went back to the page, not to a control no one sees.
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY(focused);
        QVERIFY2(focused->isVisible(), focused->metaObject()->className());

        // The help button shows it again; Escape closes it.
        QVERIFY(WindowDriver::hoverClick(m_window, WindowDriver::waitSettledIn(m_window, "helpButton")));
        QTRY_VERIFY(welcomeOpened());
        QVERIFY(keysOn("welcomeLoadButton"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!welcomeOpened());
        QTRY_VERIFY(welcomeGone());
        shot("closed-by-escape");
    }

    // Skipped on the Eda, the welcome does not come back with the progress of the next login:
    // its star cannot be won on this instrument.
    void notBackAfterSkippingOnAPro()
    {
        if (welcomeOpened())
            QVERIFY(WindowDriver::hoverClick(m_window, WindowDriver::waitSettledIn(m_window, "skipWelcome")));
        QTRY_VERIFY(!welcomeOpened());

        // Back to the other pages, then a logout and a new login through the window.
        QVERIFY(WindowDriver::hoverClickText(m_window, shown("WorldHeader", "< Back to di-zorurev")));
        QTRY_VERIFY(!m_window->property("worldShown").toBool());
        QVERIFY(ProgramSession::openPageShown(m_window, "profileButton", WaitMs));
        QSignalSpy progress(world()->userDataManager(), &WorldUserDataManager::userDataChanged);
        QVERIFY(WindowDriver::hoverClickText(m_window, shown("ProfileLeftMenu", "Logout")));
        // The logout empties the progress: the welcome rule runs on it.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), WaitMs);
        QVERIFY(ProgramSession::typeLogin(m_window, QStringLiteral("alice"), Password, WaitMs));
        QVERIFY(WindowDriver::clickText(m_window, shown("LoginMenu", "Ok")));
        LoginManager *login = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && login->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QVERIFY(!welcomeOpened());
        QVERIFY(ProgramSession::openPageShown(m_window, "worldButton", WaitMs));
        QTest::qWait(1000);
        QVERIFY(!welcomeOpened());
        shot("not-back");
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestWorldWelcomeKeys>(
        argc, argv, ProgramSession::WebEngineAsRoot | ProgramSession::QuietExchanges);
}

#include "tst_world_welcome_keys_e2e.moc"
