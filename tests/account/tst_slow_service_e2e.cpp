// A slow web service, as a new user meets it through the real window: the local test service
// holds its answers (the update check at start, the login, the tutorial catalogue) until the test
// lets them go. The user cancels the update check and the login, which end quietly, also when the
// Cancel crosses the profile the finished web login sends; then sees the community page say that
// it is loading while its catalogue is on its way.
#include "../network/LocalService.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyProfileObject.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ProfileManager.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QSemaphore>
#include <QtTest>

using namespace WindowDriver;
using ProgramSession::titles;
using ProgramSession::waitTitle;

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "slow-pass";

// A catalogue of one tutorial type and no top video: the page shows it without a player.
QJsonObject catalogue()
{
    const QJsonObject names{{"en", "Getting started"}, {"fr", "Premiers pas"}};
    return QJsonObject{{"topVideos", QJsonArray()},
                       {"tutorials", QJsonArray{QJsonObject{{"en", names.value("en")},
                                                            {"fr", names.value("fr")},
                                                            {"sections", QJsonArray()}}}}};
}

} // namespace

class TestSlowService : public QObject, WindowFixture
{
    Q_OBJECT

    QStringList m_notifications;
    Screenshots m_shots{QStringLiteral("slow-service")};

    // The user's click on "Cancel" of the waiting dialogue that crosses the profile the web worker
    // sends, given from the web worker's thread as it sends it: Early, the Cancel is taken before
    // the managers get the profile (the web worker waits for it); Late, the click comes right after
    // the profile, before the local login it starts has answered.
    enum Crossing { NoCrossing, Early, Late };
    QAtomicInt m_crossing{NoCrossing};
    QPoint m_cancelAt;
    QPoint m_cancelOnScreen;
    QAtomicInt m_profilesTaken{0};
    QSemaphore m_cancelTaken;

    // On the web worker's thread: the press and release queue behind what it has sent so far.
    void clickCancelNow(Crossing when)
    {
        if (!m_crossing.testAndSetOrdered(when, NoCrossing))
            return;
        QCoreApplication::postEvent(m_window, new QMouseEvent(QEvent::MouseButtonPress, m_cancelAt,
                                                              m_cancelAt, m_cancelOnScreen, Qt::LeftButton,
                                                              Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(m_window, new QMouseEvent(QEvent::MouseButtonRelease, m_cancelAt,
                                                              m_cancelAt, m_cancelOnScreen, Qt::LeftButton,
                                                              Qt::NoButton, Qt::NoModifier));
        if (when == Early && !m_cancelTaken.tryAcquire(1, WaitMs))
            qWarning("the Cancel was not taken");
    }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    // Holds the next request on `path` until the gate of that name opens.
    void hold(const QString &path, const QString &gate)
    {
        m_service.behave(QJsonObject{{"path", path}, {"action", "hold"}, {"gate", gate}, {"seconds", 600}});
    }
    void release(const QString &gate)
    {
        m_service.control(QStringLiteral("open_gate"), QJsonObject{{"gate", gate}});
    }

    bool requested(const QString &path)
    {
        const QJsonArray all = m_service.requests();
        return std::any_of(all.begin(), all.end(),
                           [&](const QJsonValue &value) { return value.toObject().value("path") == path; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QVERIFY(addAccount("nora", Password) > 1);
        m_service.control(QStringLiteral("tutorials"), catalogue());
        hold(QStringLiteral("api/json/versions"), QStringLiteral("versions"));
        hold(QStringLiteral("api/oauth/token"), QStringLiteral("login"));
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *notification) { m_notifications << notification->getText(); });
        // Before the program's managers listen to the web worker: this click comes first.
        connect(
            ThreadWeb::getInstance(), &ThreadWeb::profileReceived, this, [this] { clickCancelNow(Early); },
            Qt::DirectConnection);
        m_manager = MainManager::getInstance();
        connect(
            ThreadWeb::getInstance(), &ThreadWeb::profileReceived, this, [this] { clickCancelNow(Late); },
            Qt::DirectConnection);
        // Queued after the managers' own deliveries: the profile has reached them all.
        connect(ThreadWeb::getInstance(), &ThreadWeb::profileReceived, this,
                [this] { m_profilesTaken.ref(); });
        QVERIFY(startProgram(Options().machineBus().deleteAtEnd()));
    }

    // The update check at start waits on the service: "Cancel" ends it without an error, and the
    // program goes on to the welcome.
    void updateCheckCancelled()
    {
        QVERIFY(waitTitle(QStringLiteral("Checking software update..."), WaitMs));
        shot(QStringLiteral("update-check-waiting"));
        BoxAnswerer boxes(QMessageBox::Ok);
        QVERIFY(clickText(m_window, QStringLiteral("Cancel")));
        QVERIFY(waitTitle(QStringLiteral("Welcome to di-zorurev!"), WaitMs));
        QCOMPARE(titles(), QStringList{QStringLiteral("Welcome to di-zorurev!")});
        QVERIFY2(!m_notifications.contains(QStringLiteral("An error occured while checking for updates")),
                 qPrintable(m_notifications.join(QLatin1Char('\n'))));
        QCOMPARE(boxes.seen, QStringList());
        release(QStringLiteral("versions"));
    }

    // The login waits on the service: the waiting dialogue offers "Cancel", which brings the login
    // form back as it was, without an error; nobody is logged in.
    void loginCancelled()
    {
        QVERIFY(clickText(m_window, QStringLiteral("I already have an account")));
        QVERIFY(ProgramSession::typeLogin(m_window, QStringLiteral("nora"), QString::fromLatin1(Password),
                                          WaitMs));
        BoxAnswerer boxes(QMessageBox::Ok);
        QVERIFY(clickText(m_window, QStringLiteral("Ok")));
        QVERIFY(waitTitle(QStringLiteral("Login as nora"), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(requested(QStringLiteral("api/oauth/token")), WaitMs);
        shot(QStringLiteral("login-waiting"));
        QVERIFY(clickText(m_window, QStringLiteral("Cancel")));
        QVERIFY(waitTitle(QStringLiteral("Login to di-zorurev"), WaitMs));
        shot(QStringLiteral("login-cancelled"));
        ModalWindow *form = m_manager->loginManager()->loginModal();
        QCOMPARE(form->footerData().value(QStringLiteral("error")).toString(), QString());
        QVERIFY(!form->busy() && form->enabled());
        QCOMPARE(form->bodyData().value(QStringLiteral("lastUser")).toString(), QStringLiteral("nora"));
        QCOMPARE(titles(), QStringList{QStringLiteral("Login to di-zorurev")});
        QVERIFY(m_manager->loginManager()->loggedInUser().isEmpty());
        QVERIFY(!m_manager->loginManager()->isLoggedInToNetwork());
        QCOMPARE(boxes.seen, QStringList());
        release(QStringLiteral("login"));
    }

    void cancelCrossesTheProfile_data()
    {
        QTest::addColumn<int>("crossing");
        QTest::newRow("Cancel just before the profile") << int(Early);
        QTest::newRow("Cancel just after the profile") << int(Late);
    }

    // The web login done, its profile on the way as the user clicks "Cancel": the login form comes
    // back as it was, nobody is logged in and the program keeps no profile of the account.
    void cancelCrossesTheProfile()
    {
        QFETCH(int, crossing);
        const QString gate = QStringLiteral("profile-%1").arg(crossing);
        hold(QStringLiteral("api/getProfile"), gate);
        const int asked = int(std::count_if(
            m_service.requests().begin(), m_service.requests().end(),
            [](const QJsonValue &value) { return value.toObject().value("path") == "api/getProfile"; }));
        QVERIFY(typeInto(m_window, QStringLiteral("passwordField"), QString::fromLatin1(Password)));
        QVERIFY(clickText(m_window, QStringLiteral("Ok")));
        QVERIFY(waitTitle(QStringLiteral("Login as nora"), WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(m_service.requests().begin(), m_service.requests().end(),
                                               [](const QJsonValue &value) {
                                                   return value.toObject().value("path") == "api/getProfile";
                                               }) > asked,
                                 WaitMs);
        // The pointer rests on "Cancel"; the click comes with the profile.
        QQuickItem *cancel = waitSettled([&] { return find(m_window, QStringLiteral("Cancel")); }, WaitMs);
        QVERIFY(cancel);
        m_cancelAt = centreOf(cancel);
        m_cancelOnScreen = m_window->mapToGlobal(m_cancelAt);
        QTest::mouseMove(m_window, m_cancelAt);
        const int taken = m_profilesTaken.loadAcquire();
        m_cancelTaken.tryAcquire(m_cancelTaken.available());
        ModalWindow *waiting = ModalsHandler::getInstance()->openedModals().value(0);
        QVERIFY(waiting);
        QObject cancelWatch;
        connect(
            waiting, &ModalWindow::buttonClicked, &cancelWatch, [this] { m_cancelTaken.release(); },
            Qt::DirectConnection);
        m_crossing.storeRelease(crossing);
        BoxAnswerer boxes(QMessageBox::Ok);
        QSignalSpy localLogins(ThreadLocal::getInstance(), SIGNAL(loginToDBResult(int)));
        release(gate);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_crossing.loadAcquire() == NoCrossing && m_profilesTaken.loadAcquire() > taken, WaitMs);
        QVERIFY(waitTitle(QStringLiteral("Login to di-zorurev"), WaitMs));
        LoginManager *login = m_manager->loginManager();
        // Taken after the Cancel, the profile starts no local login; taken before, the local
        // login it started has answered.
        if (crossing == Late)
            QTRY_VERIFY_WITH_TIMEOUT(!localLogins.isEmpty(), WaitMs);
        else
            QVERIFY(localLogins.isEmpty());
        QCOMPARE(titles(), QStringList{QStringLiteral("Login to di-zorurev")});
        QVERIFY(login->loggedInUser().isEmpty());
        QVERIFY(!login->isUserLoggedIn() && !login->isLoggedInToNetwork());
        QCOMPARE(login->loginModal()->footerData().value(QStringLiteral("error")).toString(), QString());
        KyProfileObject *profile = m_manager->profileManager()->getCurrentProfile();
        QVERIFY2(!profile->hasData(),
                 qPrintable(QStringLiteral("the profile of \"%1\" kept").arg(profile->pseudo())));
        QCOMPARE(boxes.seen, QStringList());
        shot(QStringLiteral("login-cancelled-across-profile-%1").arg(crossing));
    }

    // Logged in, the tutorial catalogue still on its way: the community page shows that it is
    // loading, then the catalogue.
    void communityPageLoading()
    {
        hold(QStringLiteral("api/tutorials"), QStringLiteral("tutorials"));
        QVERIFY(typeInto(m_window, QStringLiteral("passwordField"), QString::fromLatin1(Password)));
        QVERIFY(clickText(m_window, QStringLiteral("Ok")));
        LoginManager *login = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && login->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(requested(QStringLiteral("api/tutorials")), WaitMs);
        QVERIFY(ProgramSession::openPageShown(m_window, "communityButton", WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("tutorialsLoading")), WaitMs);
        shot(QStringLiteral("community-loading"));
        release(QStringLiteral("tutorials"));
        // The catalogue the cancelled logins fetched may show already: the loading ends first.
        QTRY_VERIFY_WITH_TIMEOUT(!find(m_window, QStringLiteral("tutorialsLoading")), WaitMs);
        QVERIFY(find(m_window, QStringLiteral("Getting started")));
        shot(QStringLiteral("community-loaded"));
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestSlowService>(argc, argv);
}

#include "tst_slow_service_e2e.moc"
