// The tutorials of a program started without a network, through the real window, once in English
// and once in French (KY_TEST_LOCALE). Run twice on one home by run-two-starts.sh: "first" logs in
// once with the local test service up, so the account is known on this computer; "second" starts
// again with the service down, logs in offline and opens the tutorials: the program's own words
// that the page cannot be reached and "Retry", which tries again while the service is still down;
// once the service is back the catalogue comes. Screenshots in the folder KY_SCREENSHOT_DIR names.
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "CommunityManager.h"
#include "LoginManager.h"
#include "MainManager.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "offline-pass";

QString locale()
{
    return qEnvironmentVariable("KY_TEST_LOCALE", QStringLiteral("en_US"));
}

bool firstStart()
{
    return qgetenv("KY_E2E_PHASE") != "second";
}

QString shown(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

using ProgramSession::titles;

class TestOfflineStart : public QObject, WindowFixture
{
    Q_OBJECT

    WindowDriver::Screenshots m_shots{QStringLiteral("offline-start-") + locale()};

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    // The tutorials' own "cannot be reached" over the player, as shown.
    QQuickItem *unreachable() const
    {
        QQuickItem *page = WindowDriver::find(m_window, QStringLiteral("tutorialsUnreachable"));
        return page && page->isVisible() ? page : nullptr;
    }
    QQuickItem *within(QQuickItem *root, const QString &name) const
    {
        return root ? root->findChild<QQuickItem *>(name) : nullptr;
    }
    int requestsFor(const QString &path)
    {
        int count = 0;
        for (const QJsonValue &request : m_service.requests())
            count += request.toObject().value(QStringLiteral("path")).toString() == path ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        // The same account in both runs: the first one gets the id the second one's service gives.
        QVERIFY(addAccount(QStringLiteral("alice"), Password) > 0);
        if (firstStart()) {
            QVERIFY(startProgram(Options()
                                     .size(QSize(1400, 900))
                                     .language(locale())
                                     .logIn(QStringLiteral("alice"), Password)
                                     .timeout(WaitMs)));
            return;
        }
        // Started without a network: nothing answers at the service's address.
        m_service.stop();
        QVERIFY(startProgram(Options().size(QSize(1400, 900)).language(locale()).timeout(WaitMs)));
        QVERIFY(ProgramSession::typeLogin(m_window, QStringLiteral("alice"), Password, WaitMs));
        QVERIFY(WindowDriver::clickText(m_window, shown("LoginMenu", "Ok")));
        // Logged in to the library only: the web login is tried again in the background.
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->getCurrentLoggedInUserGUID() > 0, WaitMs);
        QVERIFY(!m_manager->loginManager()->isLoggedInToNetwork());
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    void tutorialsWithoutThenWithTheService()
    {
        if (firstStart())
            QSKIP("the second start");
        CommunityManager *community = m_manager->communityManager();
        QSignalSpy loading(community, &CommunityManager::loadingChanged);
        QVERIFY(ProgramSession::openPageShown(m_window, "communityButton", WaitMs));
        // Shown, the page asks again at once, in vain; then the program's words and "Retry" where
        // the player would be, not an empty dark frame.
        QTRY_VERIFY_WITH_TIMEOUT(loading.count() >= 2 && !community->loading(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(unreachable(), WaitMs);
        QQuickItem *title = within(unreachable(), QStringLiteral("unreachableTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(),
                 shown("KyUnreachablePage", "This page cannot be reached."));
        shot("tutorials-unreachable");

        // "Retry" with the service still down tries, and says so again.
        loading.clear();
        QVERIFY(WindowDriver::hoverClick(m_window, WindowDriver::waitSettled([this] {
                                             return within(unreachable(), QStringLiteral("retryButton"));
                                         })));
        QTRY_VERIFY_WITH_TIMEOUT(loading.count() >= 2 && !community->loading(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(unreachable(), WaitMs);

        // The service back: the catalogue comes without a click, its top videos and its tree.
        QVERIFY(m_service.start());
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->loginManager()->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!unreachable(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(WindowDriver::find(m_window, QStringLiteral("topVideoButton2")), WaitMs);
        const bool french = locale() == QLatin1String("fr_FR");
        QVERIFY(
            WindowDriver::find(m_window, french ? QStringLiteral("Débutant") : QStringLiteral("Beginner")));
        QVERIFY(WindowDriver::find(m_window, QStringLiteral("tutorialPlayer")));
        QVERIFY(requestsFor(QStringLiteral("api/tutorials")) >= 1);
        shot("tutorials-back");
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // One home for both starts, given by the runner; a clean one of its own otherwise.
    QTemporaryDir own;
    const QByteArray given = qgetenv("KY_E2E_HOME");
    ProgramSession::useHome(given.isEmpty() ? own.path() : QString::fromLocal8Bit(given));
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestOfflineStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offline_start_e2e.moc"
