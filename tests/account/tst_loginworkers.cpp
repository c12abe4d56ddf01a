#include "../support/LogRecorder.h"
#include "AccountDoubles.h"
#include "KyProfile.h"
#include "KyServerConfig.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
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
    void noPersonalDataInTheLog();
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

// With file logging on, every line reaches the log file: a login through the login form with
// the account's e-mail address as login name, of an account whose profile is filled in, with
// every category on and the developer mode's request logging, then each place that carries the
// profile (profile change and completion, registration, lost password, invitation), refusals
// that quote what was typed included, leaves none of the profile's personal data in the log.
void TestLoginWorkers::noPersonalDataInTheLog()
{
    LibraryTestSupport support;
    QVERIFY(support.isValid());
    ModalsHandler *modals = ModalsHandler::getInstance();
    modals->setConnectedToGUI();
    connect(modals, &ModalsHandler::currentModalClosed, modals, &ModalsHandler::viewClosed,
            Qt::QueuedConnection);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
    LogRecorder log;

    auto *database = new ThreadLocal;
    QVERIFY(support.runStartup(database));
    QThread databaseThread;
    database->moveToThread(&databaseThread);
    databaseThread.start();

    LocalService service;
    QVERIFY(service.isRunning());
    const QJsonObject account{{"name", "erin"},
                              {"password", "3r1n pass"},
                              {"email", "erin.private@studio.online"},
                              {"firstname", "Erinna"},
                              {"lastname", "Quillfeather"},
                              {"phone_number", "+33698765432"},
                              {"birthday_year", "1929"},
                              {"zip", "29217"},
                              {"country", "France"},
                              {"facebookId", "erin.fb.7731"},
                              {"role", 3}};
    const int id = service.control(QStringLiteral("user"), account).toObject().value("id").toInt();
    QVERIFY(id > 1);
    KyServerConfig::setModes(true, true);
    KyServerConfig::setLocalBaseUrl(service.baseUrl());
    ThreadWeb *web = ThreadWeb::getInstance();
    QThread webThread;
    web->moveToThread(&webThread);
    webThread.start();
    // Whatever the outcome, the workers end with their threads and the settings are put back.
    const auto stop = qScopeGuard([&] {
        QLoggingCategory::setFilterRules(QString());
        KyServerConfig::setModes(false, true);
        QMetaObject::invokeMethod(web, "deleteLater");
        webThread.quit();
        webThread.wait();
        QMetaObject::invokeMethod(database, "deleteLater");
        databaseThread.quit();
        databaseThread.wait();
    });
    QSignalSpy finished(web, &ThreadWeb::operationFinished);
    QSignalSpy failed(web, &ThreadWeb::operationFailed);
    const auto answers = [&](int kind) {
        int count = 0;
        for (const auto *spy : {&finished, &failed}) {
            for (const QList<QVariant> &answer : *spy)
                count += answer.first().toInt() == kind;
        }
        return count;
    };
    const auto answered = [&](int kind) { return answers(kind) > 0; };

    QStringList keychainLog;
    ShellDouble shell;
    LoginManager login(web, database, new MemoryKeychain(&keychainLog), &shell);
    login.askLogin();
    login.loginModal()->setOutData(
        {{"login", "erin.private@studio.online"}, {"psw", "3r1n pass"}, {"autoConnect", true}});
    login.loginModal()->setClickedButton(0);
    QCOMPARE(login.waitModal()->title(), QStringLiteral("Login as erin.private@studio.online"));
    QTRY_VERIFY_WITH_TIMEOUT(login.isUserLoggedIn(), 60000);

    // The profile page's change, the completion form, a registration, the lost password and the
    // invitation, each with the same personal data.
    auto profile = KyProfilePtr::create();
    profile->setGUID(id);
    profile->setMail(QStringLiteral("erin.private@studio.online"));
    profile->setFirstname(QStringLiteral("Erinna"));
    profile->setLastname(QStringLiteral("Quillfeather"));
    profile->setPhoneNumber(QStringLiteral("+33698765432"));
    profile->setBirthdayYear(QStringLiteral("1929"));
    profile->setZip(QStringLiteral("29217"));
    profile->setFacebookID(QStringLiteral("erin.fb.7731"));
    QMetaObject::invokeMethod(web, "requestChangeProfile", Q_ARG(KyProfileConstPtr, profile));
    QTRY_VERIFY_WITH_TIMEOUT(answered(6), 60000);
    const auto updateProfile = [&] {
        login.updateProfile(QString::number(id), QStringLiteral("erin.private@studio.online"),
                            QStringLiteral("Quillfeather"), QStringLiteral("Erinna"), QString(),
                            QStringLiteral("+33698765432"), QStringLiteral("1929"), QStringLiteral("1"),
                            QStringLiteral("2"), QStringLiteral("3"), {QStringLiteral("1")},
                            {QStringLiteral("2")}, QStringLiteral("0"), QStringLiteral("France"), QString(),
                            QStringLiteral("29217"), QStringLiteral("erin.fb.7731"), QString(), QString(),
                            QString(), QString(), QString());
    };
    updateProfile();
    QTRY_VERIFY_WITH_TIMEOUT(answered(23), 60000);
    // Refusals that quote what the user typed: as a JSON:API error document, and as an answer of
    // another shape, which the worker cannot read.
    const auto refuse = [&](const char *path, const QJsonObject &body) {
        service.behave({{"path", path}, {"action", "status"}, {"status", 422}, {"body", body}});
    };
    const QJsonObject quoting{
        {"errors", QJsonArray{QJsonObject{
                       {"status", "422"},
                       {"code", "taken"},
                       {"title", "Erinna Quillfeather is already registered"},
                       {"detail", "The email erin.private2@studio.online has already been taken."}}}}};
    refuse("api/register", quoting);
    refuse("api/setProfile",
           QJsonObject{{"message", "Erinna Quillfeather, +33698765432 is not a valid number"}});
    updateProfile();
    QTRY_COMPARE_WITH_TIMEOUT(answers(23), 2, 60000);
    login.createProfile(QStringLiteral("erin2"), QStringLiteral("an0ther pass"),
                        QStringLiteral("erin.private2@studio.online"), QStringLiteral("Quillfeather"),
                        QStringLiteral("Erinna"), QString(), QStringLiteral("+33698765432"),
                        QStringLiteral("1929"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        {QStringLiteral("1")}, {QStringLiteral("2")}, QStringLiteral("0"),
                        QStringLiteral("France"), QString(), QStringLiteral("29217"),
                        QStringLiteral("erin.fb.7731"), QString(), QString(), QString(), QString(),
                        QString());
    QTRY_VERIFY_WITH_TIMEOUT(answered(2), 60000);
    // An address the service does not know: its refusal, which quotes it, shows in the form, with
    // no message box.
    refuse("api/password/forgotPassword",
           QJsonObject{
               {"errors", QJsonArray{QJsonObject{{"status", "422"},
                                                 {"code", "unknown"},
                                                 {"title", "No account for erin.private@elsewhere.online"},
                                                 {"detail", "We can't find a user with the e-mail address "
                                                            "erin.private@elsewhere.online."}}}}});
    login.lostPswModal()->setOutData({{"input", "erin.private@elsewhere.online"}});
    login.lostPswModal()->setClickedButton(0);
    QTRY_VERIFY_WITH_TIMEOUT(answered(3), 60000);
    QMetaObject::invokeMethod(web, "requestFbSendInvit", Q_ARG(QString, "erin.private@studio.online"));
    QTRY_VERIFY_WITH_TIMEOUT(answered(17), 60000);
    // The service answered with the profile: it was logged, masked.
    QVERIFY(!log.matching(QtDebugMsg, QStringLiteral("\"email\":\"***\"")).isEmpty());

    const QStringList personal{"erin.private", "Erinna", "Quillfeather",
                               "698765432",    "29217",  "erin.fb.7731"};
    for (const QString &value : personal)
        QCOMPARE(log.matching(QtDebugMsg, value) + log.matching(QtWarningMsg, value) +
                     log.matching(QtCriticalMsg, value) + log.matching(QtInfoMsg, value),
                 QStringList());
    // The birth year as a number of its own, not as digits inside another one.
    const QRegularExpression year(QStringLiteral("(?<![0-9A-Za-z.])1929(?![0-9A-Za-z])"));
    for (QtMsgType type : {QtDebugMsg, QtWarningMsg, QtCriticalMsg, QtInfoMsg}) {
        const QStringList lines = log.matching(type, QStringLiteral("1929"));
        for (const QString &line : lines)
            QVERIFY2(!year.match(line).hasMatch(), qPrintable(line));
    }

    login.logOut();
    QTRY_VERIFY(!login.isLoggedInToNetwork());
}

QTEST_MAIN(TestLoginWorkers)
#include "tst_loginworkers.moc"
