#include "KyServerConfig.h"
#include "LocalService.h"
#include "ThreadWeb.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// The web worker against the local service: how each operation's request looks on the wire,
// and how each reply is read.
class TestThreadWeb : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    LocalService m_service;
    ThreadWeb *m_web = nullptr;
    int m_userId = -1;

    QJsonObject lastRequest() { return m_service.requests().last().toObject(); }

    // Waits for the n-th result of the worker (finished or failed).
    static bool waitForResults(QSignalSpy &finished, QSignalSpy &failed, int n)
    {
        return QTest::qWaitFor([&] { return finished.count() + failed.count() >= n; }, 15000);
    }

    void login()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestLogin("bob", "pa ss&word=1");
        QVERIFY(waitForResults(finished, failed, 1));
        QCOMPARE(finished.count(), 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("ky-tests");
        QCoreApplication::setApplicationName("tst_threadweb");
        QCoreApplication::setApplicationVersion("2.8.0");
        QVERIFY(m_service.isRunning());
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        KyServerConfig::setLocaleName("en_US");
        m_userId = m_service.addUser("bob", "pa ss&word=1", "bob@example.org");
        QVERIFY(m_userId > 0);
        m_web = ThreadWeb::getInstance();
        QCOMPARE(ThreadWeb::getInstance(), m_web);
    }

    void cleanupTestCase() { delete m_web; }

    void init() { m_service.reset(); }

    void queryArgumentsAndHeaders_data()
    {
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QString>("query");
        QTest::newRow("tutorials") << false << "ks=2.8.0&lang=en_US";
        QTest::newRow("getProfile") << true << "ks=2.8.0&lang=en_US&os_name=%1&system=%2";
    }

    void queryArgumentsAndHeaders()
    {
        QFETCH(bool, authenticated);
        QFETCH(QString, query);
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        if (authenticated)
            m_web->requestGetProfile();
        else
            m_web->requestGetTutorialsData();
        QVERIFY(waitForResults(finished, failed, 1));
        const QJsonObject request = lastRequest();
        QCOMPARE(request.value("method").toString(), QString("GET"));
        QCOMPARE(LocalService::header(request, "Accept"), QString("application/json"));
        QCOMPARE(LocalService::hasHeader(request, "Authorization"), authenticated);
        const QString sent = request.value("query").toString();
        if (authenticated) {
            // system and os_name follow ks and lang in key order
            const QUrlQuery parsed(sent);
            QCOMPARE(sent,
                     query.arg(QString::fromLatin1(QUrl::toPercentEncoding(parsed.queryItemValue("os_name"))),
                               QString::fromLatin1(QUrl::toPercentEncoding(
                                   parsed.queryItemValue("system", QUrl::FullyDecoded)))));
        } else {
            QCOMPARE(sent, query);
        }
    }

    void queryValuesCannotAddArguments()
    {
        KyServerConfig::setLocaleName("en&auth=dev+x y%z#w");
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestGetTutorialsData();
        KyServerConfig::setLocaleName("en_US");
        QVERIFY(waitForResults(finished, failed, 1));
        const QString sent = lastRequest().value("query").toString();
        QCOMPARE(sent, QString("ks=2.8.0&lang=en%26auth%3Ddev%2Bx%20y%25z%23w"));
    }

    void loginForm()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestLogin("bob", "pa ss&word=1");
        QVERIFY(waitForResults(finished, failed, 1));
        const QJsonObject request = lastRequest();
        QCOMPARE(request.value("path").toString(), QString("api/oauth/token"));
        QVERIFY(!LocalService::hasHeader(request, "Authorization"));
        QCOMPARE(LocalService::fieldNames(request),
                 QStringList({"grant_type", "client_id", "client_secret", "username", "password", "scope"}));
        QCOMPARE(LocalService::field(request, "client_secret"),
                 QString("Pn7Rv2Kx9Lq4Wt6Zm1Hc8Fb3Yd5Gs0Ja7Ue2Xo9N"));
        QCOMPARE(LocalService::field(request, "password"), QString("pa ss&word=1"));
        QVERIFY(request.value("content_type")
                    .toString()
                    .contains("boundary=\"---------------------------020702738102383\""));
        // Each part carries exactly one header.
        for (const QJsonValue &part : request.value("parts").toArray())
            QCOMPARE(part.toObject().value("headers").toArray().size(), 1);
    }

    void clientSecretIsASetting()
    {
        QSettings().setValue("network/clientSecret/local", "another-secret");
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestLogin("bob", "pa ss&word=1");
        QSettings().remove("network/clientSecret/local");
        QVERIFY(waitForResults(finished, failed, 1));
        QCOMPARE(LocalService::field(lastRequest(), "client_secret"), QString("another-secret"));
    }

    void logoutSendsNothingAndEmptiesTheToken()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestLogout();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toInt(), int(RequestHandler::RequestType_Logout));
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(finished.first().at(2).toString(), QString("Logout successfull"));
        QVERIFY(m_service.requests().isEmpty());
        m_web->requestGetWorldData();
        QVERIFY(waitForResults(finished, failed, 2));
        QCOMPARE(LocalService::header(lastRequest(), "Authorization"), QString("Bearer "));
    }

    void repliesInReverseOrderReachTheirSender()
    {
        // The first request is answered last.
        m_service.behave({{"path", "api/tutorials"}, {"action", "delay"}, {"seconds", 0.5}});
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestGetTutorialsData();
        m_web->requestNewPsw("bob@example.org");
        QVERIFY(waitForResults(finished, failed, 2));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.at(0).at(0).toInt(), int(RequestHandler::RequestType_LostPassword));
        QCOMPARE(finished.at(1).at(0).toInt(), int(RequestHandler::RequestType_GetTutorials));
    }

    void transportFailureCarriesTheCode()
    {
        m_service.behave({{"path", "api/password/forgotPassword"},
                          {"action", "status"},
                          {"status", 502},
                          {"body", "<html>bad gateway</html>"}});
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestNewPsw("bob@example.org");
        QVERIFY(waitForResults(finished, failed, 1));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toInt(), int(RequestHandler::RequestType_LostPassword));
        QVERIFY(failed.first().at(1).toString().startsWith("The server returned an unexpected result."));
    }

    void signalsFromAnotherSenderAreIgnored()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        QTest::ignoreMessage(QtCriticalMsg, "Sender invalid");
        m_web->replyFinish(QJsonDocument());
        QTest::ignoreMessage(QtCriticalMsg, "Sender invalid");
        m_web->handleRequestFail("x");
        QCOMPARE(finished.count() + failed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestThreadWeb)
#include "tst_threadweb.moc"
