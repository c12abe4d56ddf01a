// A slow web service, as a new user meets it through the real window: the local test service
// holds its answers (the update check at start, the login, the tutorial catalogue) until the test
// lets them go. The user cancels the update check and the login, which end quietly, and sees the
// community page say that it is loading while its catalogue is on its way.
#include "../network/LocalService.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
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

class TestSlowService : public QObject
{
    Q_OBJECT

    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    QStringList m_notifications;
    Screenshots m_shots{QStringLiteral("slow-service")};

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
        QVERIFY(m_service.addUser("nora", Password, "nora@example.org") > 1);
        m_service.control(QStringLiteral("tutorials"), catalogue());
        hold(QStringLiteral("api/json/versions"), QStringLiteral("versions"));
        hold(QStringLiteral("api/oauth/token"), QStringLiteral("login"));
        ProgramSession::useService(m_service.baseUrl());
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *notification) { m_notifications << notification->getText(); });
        m_manager = MainManager::getInstance();
        QVERIFY((m_window = ProgramSession::start(m_manager, m_service.baseUrl())));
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
        QVERIFY(ProgramSession::openPage(m_window, "communityButton"));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("tutorialsLoading")), WaitMs);
        shot(QStringLiteral("community-loading"));
        release(QStringLiteral("tutorials"));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("Getting started")), WaitMs);
        QVERIFY(!find(m_window, QStringLiteral("tutorialsLoading")));
        shot(QStringLiteral("community-loaded"));
    }

    void cleanupTestCase() { ProgramSession::closeProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestSlowService>(argc, argv);
}

#include "tst_slow_service_e2e.moc"
