#include "../support/TemporaryHome.h"
#include "KyQtKeychain.h"
#include "LocalService.h"
#include "LogRecorder.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "TransferStopHandler.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

// The start of a user who keeps auto-login on: the real main manager against the local test
// service, the password in a keychain of the test's own (run-with-keyring.sh), the demo account
// already known to the service, its e-mail address as login name.
class TestAutoLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startLogsIn();
    void startWithoutSavedPassword();

private:
    static const QString Login;
    std::unique_ptr<LocalService> m_service;
};

const QString TestAutoLogin::Login = QStringLiteral("demo@localhost");

void TestAutoLogin::initTestCase()
{
    m_service = std::make_unique<LocalService>(QStringList{QStringLiteral("--demo")});
    QVERIFY(m_service->isRunning());
    qputenv("KY_LOCAL_SERVICE_URL", m_service->baseUrl().toString().toUtf8());
    QVERIFY2(KyQtKeychain().writePassword(Login, QStringLiteral("demo-password")).ok,
             "no Secret Service keychain");
    QSettings settings;
    settings.setValue(QStringLiteral("login/lastUser"), Login);
    settings.setValue(QStringLiteral("login/autoLogin"), true);
}

void TestAutoLogin::startLogsIn()
{
    LogRecorder log;
    MainManager *manager = MainManager::getInstance();
    manager->setWindowUrl(QUrl::fromLocalFile(QStringLiteral(KY_TEST_DATA_DIR "/AutoLoginHarness.qml")));
    LoginManager *login = manager->loginManager();

    // What is still listed, fading out or not, when the auto-login asks for its own question.
    QStringList upWhenAsked;
    bool asked = false;
    connect(login->waitModal(), &ModalWindow::titleChanged, this, [&] {
        asked = true;
        for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
            upWhenAsked << modal->title();
    });

    manager->init(false, true);
    QVERIFY(manager->window());
    // The first frame is drawn empty, so that the login's answers are not held behind a whole
    // window's drawing; the content comes with the next frame and stays.
    QQuickItem *content = manager->window()->contentItem();
    QVERIFY(!content->isVisible());
    bool swapped = false;
    connect(manager->window(), &QQuickWindow::frameSwapped, this, [&] { swapped = true; });
    QTRY_VERIFY_WITH_TIMEOUT(content->isVisible(), 30000);
    QVERIFY(swapped);

    // The keychain was asked before the window was built, not once the update check answered.
    const int readAhead =
        log.firstIndexOf(QStringLiteral("Reading the saved password ahead of the auto-login"));
    const int built = log.firstIndexOf(QStringLiteral("harness window built"));
    QVERIFY(readAhead >= 0);
    QVERIFY(built >= 0);
    QVERIFY2(readAhead < built, "the keychain was asked after the window was built");

    // The update check's wait was gone before the auto-login's came, not fading out still: the
    // login starts as soon as the check has answered. Answered before the window was up, the
    // check's wait was never drawn.
    QTRY_VERIFY_WITH_TIMEOUT(asked, 60000);
    QCOMPARE(login->waitModal()->title(), QStringLiteral("Login as ") + Login);
    QVERIFY2(!upWhenAsked.contains(QStringLiteral("Checking software update...")),
             qPrintable(upWhenAsked.join('|')));
    const int answered = log.firstIndexOf(QStringLiteral("checkVersion"));
    QVERIFY(answered >= 0);
    const int checkDrawn =
        log.firstIndexOf(QStringLiteral("drawn: question \"Checking software update...\""));
    QVERIFY2(checkDrawn < 0 || checkDrawn < answered, "the answered check was drawn");

    // The user is logged in with the keychain's password, nothing asked of them.
    QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn(), 60000);
    QCOMPARE(login->loggedInUser(), Login);
    QVERIFY(log.matching(QtCriticalMsg, QStringLiteral("Restoring password failed")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), 30000);
    QVERIFY(content->isVisible());
    // The log names the user by the account's number: the first account of the service is 2.
    QTRY_VERIFY_WITH_TIMEOUT(
        !log.matching(QtDebugMsg, QStringLiteral("on screen: main window for account 2")).isEmpty(), 30000);

    const QList<QThread *> threads = manager->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly);
    // The login's va-reze updates download in the background: closed once they have ended, as a
    // user would, since a close during one asks first.
    QTRY_VERIFY_WITH_TIMEOUT(
        !TransferStopHandler::downloadRunning() && !TransferStopHandler::transferRunning(), 60000);
    manager->close();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::none_of(threads.begin(), threads.end(), [](QThread *t) { return t->isRunning(); }), 30000);
    delete manager;
    for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        QCOMPARE(log.matching(type, Login), QStringList());
}

// Auto-login on, but the keychain holds no password for the last user (it was never kept, or
// the keychain was emptied): the login dialogue asks for it, the name filled in. A password that
// is not there is no fault of the program: it is not logged as critical.
void TestAutoLogin::startWithoutSavedPassword()
{
    QVERIFY(KyQtKeychain().deletePassword(Login).ok);
    LogRecorder log;
    MainManager *manager = MainManager::getInstance();
    manager->setWindowUrl(QUrl::fromLocalFile(QStringLiteral(KY_TEST_DATA_DIR "/AutoLoginHarness.qml")));
    LoginManager *login = manager->loginManager();
    manager->init(false, true);
    QVERIFY(manager->window());

    ModalWindow *loginModal = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
                if (modal->type() == ModalWindow::Modal_Login)
                    loginModal = modal;
            return loginModal != nullptr;
        }(),
        60000);
    QCOMPARE(loginModal->bodyData().value(QStringLiteral("lastUser")).toString(), Login);
    QVERIFY(!login->isUserLoggedIn());
    QVERIFY2(log.matching(QtCriticalMsg, QStringLiteral("Restoring password failed")).isEmpty(),
             "a missing saved password logged as critical");
    QVERIFY(!log.matching(QtWarningMsg, QStringLiteral("No saved password")).isEmpty());

    const QList<QThread *> threads = manager->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly);
    manager->close();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::none_of(threads.begin(), threads.end(), [](QThread *t) { return t->isRunning(); }), 30000);
    delete manager;
}

int main(int argc, char *argv[])
{
    return runInTemporaryHome<TestAutoLogin>(argc, argv);
}

#include "tst_app_autologin.moc"
