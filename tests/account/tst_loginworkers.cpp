#include "AccountDoubles.h"
#include "KyServerConfig.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"

#include <QThread>
#include <QtTest>

#include <memory>

// The login with the real workers on their threads: a web login on the local service makes the
// offline account in a real library, which then logs the user in with the service gone.
class TestLoginWorkers : public QObject
{
    Q_OBJECT

private slots:
    void webThenOffline();
};

void TestLoginWorkers::webThenOffline()
{
    LibraryTestSupport support;
    QVERIFY(support.isValid());
    ModalsHandler *modals = ModalsHandler::getInstance();
    modals->setConnectedToGUI();
    connect(modals, &ModalsHandler::currentModalClosed, modals, &ModalsHandler::viewClosed,
            Qt::QueuedConnection);

    auto *database = new ThreadLocal;
    QVERIFY(support.runStartup(database));
    QThread databaseThread;
    database->moveToThread(&databaseThread);
    databaseThread.start();

    auto service = std::make_unique<LocalService>();
    QVERIFY(service->isRunning());
    service->addUser(QStringLiteral("carol"), QStringLiteral("c4r0l pass"),
                     QStringLiteral("carol@studio.online"));
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(service->baseUrl());
    ThreadWeb *web = ThreadWeb::getInstance();
    QThread webThread;
    web->moveToThread(&webThread);
    webThread.start();

    QStringList log;
    ShellDouble shell;
    LoginManager login(web, database, new MemoryKeychain(&log), &shell);
    login.setRetryInterval(200);
    login.logIn(QStringLiteral("carol"), QStringLiteral("c4r0l pass"), false);
    QTRY_VERIFY_WITH_TIMEOUT(login.isUserLoggedIn(), 20000);
    QCOMPARE(login.loggedInUser(), QStringLiteral("carol"));

    login.logOut();
    QTRY_VERIFY(!login.isLoggedInToNetwork());
    service.reset();

    // The service is gone: the same password logs in offline through the account the web login
    // made, a wrong one does not.
    login.logIn(QStringLiteral("carol"), QStringLiteral("c4r0l pass"), false);
    QTRY_COMPARE_WITH_TIMEOUT(login.loggedInUser(), QStringLiteral("carol"), 20000);
    QVERIFY(!login.isLoggedInToNetwork());
    login.logOut();
    login.logIn(QStringLiteral("carol"), QStringLiteral("wrong"), false);
    QTRY_COMPARE_WITH_TIMEOUT(login.loginModal()->footerData().value("error").toString(),
                              QStringLiteral("Wrong password\nUnable to connect to network"), 20000);
    QCOMPARE(login.loggedInUser(), QString());

    QMetaObject::invokeMethod(web, "deleteLater");
    webThread.quit();
    webThread.wait();
    QMetaObject::invokeMethod(database, "deleteLater");
    databaseThread.quit();
    databaseThread.wait();
}

QTEST_MAIN(TestLoginWorkers)
#include "tst_loginworkers.moc"
