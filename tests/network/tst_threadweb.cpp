/*
 * Drives a single ThreadWeb instance against a local service that records requests and can be told
 * how to reply, then checks both the recorded request and the signals the worker emits. A typical
 * test arranges a reply with answer(), starts an operation through runOne() or under its own pair
 * of signal spies, waits for a finished or failed result, and reads the request back as JSON.
 * Spies have to exist before the operation starts, because some results are emitted inside the
 * call itself. The worker's token, the registered accounts and the settings carry over between
 * tests, so a test that needs bob's token logs in again.
 */
#include "../support/KyWait.h"
#include "KyServerConfig.h"
#include "KyZidur.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "ThreadWeb.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <functional>

// Stands in for the device worker: the signals and slot the web worker is wired to.
class FakeDeviceWorker : public QObject
{
    Q_OBJECT
public:
    // Serial numbers in the order they arrive, repeats included, so comparing the whole list also
    // catches a dissociation that is delivered twice.
    QStringList dissociated;
signals:
    // The test emits these two signals itself, in place of a real instrument reporting its record
    // and its memory map.
    void kyZidurInfosForService(KyDevicePtr device);
    void soundsMemoryMappingForService(QString serialNumber, QList<MemoryMappingChunk> memoryMapping);
public slots:
    void dissociateKyZidur(QString serialNumber) { dissociated << serialNumber; }
};

// Collects every message written while it lives, debug output included.
class LogCapture
{
public:
    // The lines are static and outlive a capture, so they are emptied first. The filter rule comes
    // before the handler: with debug categories off, a value written only at debug level would
    // never reach the check.
    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // While a capture lives, messages do not reach the handler that was there before. Putting it
    // back lets QtTest see messages again, which QTest::ignoreMessage depends on.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // Joined by line breaks, so a search text without one cannot match across the end of one
    // message and the start of the next. Read it inside the capture's scope: the next capture
    // starts by emptying the list.
    static QString all() { return s_lines.join(QLatin1Char('\n')); }

private:
    // qInstallMessageHandler takes a plain function pointer, so the handler has no object to work
    // on and the collected lines have to be static too. Severity and context are dropped; only the
    // text is kept.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    // The handler qInstallMessageHandler replaced, kept for the destructor to reinstall.
    QtMessageHandler m_previous = nullptr;
};

// The web worker against the local service: how each operation's request looks on the wire,
// and how each reply is read.
class TestThreadWeb : public QObject
{
    Q_OBJECT

private:
    // Holds the configuration directory and the picture files. It is removed with the test object,
    // so nothing written here stays on the machine.
    QTemporaryDir m_home;
    LocalService m_service;
    // Owned by this class although it comes from getInstance(): cleanupTestCase() deletes it, and
    // closingWithARequestOutLeavesNoHandler() deletes and replaces it midway. Read the member
    // afresh and do not keep copies of the pointer across tests.
    ThreadWeb *m_web = nullptr;
    // The id the service gave bob, -1 until initTestCase() has run. It is sent as the profile's id
    // and as the instrument's owner.
    int m_userId = -1;
    // Filled in by initTestCase(). QtTest runs that before the _data functions, so those can
    // already put this path into their rows.
    QString m_avatarPath;

    // Needs at least one recorded request, since last() on an empty array is not allowed. Callers
    // therefore wait for a result first. When an operation triggers a follow-up request, that one
    // may be the last, and such tests read requests().first() instead.
    QJsonObject lastRequest() { return m_service.requests().last().toObject(); }

    // Values of every part but the avatar, in the order sent.
    static QStringList textValues(const QJsonObject &request)
    {
        // A part without a text value gives an empty string and keeps its place, so an empty id
        // and e-mail come out as two empty entries. The avatar is skipped because it is binary and
        // verifyAvatarPart() compares its bytes.
        QStringList values;
        for (const QJsonValue &part : request.value("parts").toArray()) {
            if (part.toObject().value("name").toString() != "avatar")
                values << part.toObject().value("value").toString();
        }
        return values;
    }

    // Checks the avatar part against the picture file the form named.
    void verifyAvatarPart(const QJsonObject &request)
    {
        // Stays empty when the request has no avatar part, and the header count below then fails
        // with 0 against 2. A failed check returns from this helper only: the test is marked as
        // failed, but the calling function carries on.
        QJsonObject avatar;
        for (const QJsonValue &part : request.value("parts").toArray()) {
            if (part.toObject().value("name").toString() == "avatar")
                avatar = part.toObject();
        }
        // Two headers here, against exactly one for the text parts that loginForm() looks at.
        QCOMPARE(avatar.value("headers").toArray().size(), 2);
        QCOMPARE(avatar.value("filename").toString(), QString("avatar.png"));
        QCOMPARE(avatar.value("content_type").toString(), QString("image/png"));
        QFile file(m_avatarPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The service hands the part over as base64 because raw picture bytes cannot travel in a
        // JSON string. Decoding it and comparing with the whole file shows a single changed or
        // missing byte.
        QCOMPARE(QByteArray::fromBase64(avatar.value("value_base64").toString().toLatin1()), file.readAll());
    }

    static LoginManager::RegisterData newAccount(const QString &login)
    {
        // The login has to be new to the service if the registration is meant to succeed; passing
        // "bob" is how a test provokes the refusal for a taken name.
        LoginManager::RegisterData data;
        data.login = login;
        // The space, ampersand and equals sign would split or alter the value if it were sent
        // unescaped as form text, so a later login with the same password proves it arrived whole.
        data.psw = "Xq9 s3cr&t=pass";
        data.mail = login + "@example.org";
        return data;
    }

    // Waits for the n-th result of the worker (finished or failed).
    static bool waitForResults(QSignalSpy &finished, QSignalSpy &failed, int n)
    {
        // Counts both kinds of result since the spies were made, so a second request under the
        // same spies waits for 2, not 1. More than n may have arrived when it returns. After 15
        // seconds without enough results it gives up and returns false.
        return KyWait::until([&] { return finished.count() + failed.count() >= n; }, 15000);
    }

    static QJsonObject errorsBody(const QString &title)
    {
        // The argument lands in "detail", while "title" is fixed, and the worker shows the two
        // joined: "Account locked" becomes "Error: Account locked". The 422 in the document is
        // fixed too and does not follow the HTTP status given to answer(), which is 403 in that
        // login row.
        return {
            {"errors",
             QJsonArray{QJsonObject{
                 {"id", 1}, {"status", 422}, {"code", "invalid"}, {"title", "Error"}, {"detail", title}}}}};
    }

    static QString json(const QJsonObject &object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson());
    }

    static QString unexpected()
    {
        // What the worker reports for a reply it cannot use, such as a wrong shape, type or
        // member. Rows compare the whole text, so a change to the worker's wording has to be made
        // here as well.
        return "The server returned an unexpected result. Please try again. If the problem remains, please "
               "contact support.";
    }

    // Answers the next request on `path` with a fixed status and body.
    void answer(const QString &path, const QString &body, int status = 200, int times = 1)
    {
        // The rule is bound to one path, so follow-up requests to other paths still get the
        // service's own replies. With the default of one use, it covers a single request.
        m_service.behave(
            {{"path", path}, {"action", "status"}, {"status", status}, {"body", body}, {"times", times}});
    }

    QStringList receivedPaths()
    {
        // Keeps arrival order and repeats, because tests use count() to spot a superfluous request
        // and indexOf() to compare the order of two.
        QStringList paths;
        for (const QJsonValue &request : m_service.requests())
            paths << request.toObject().value("path").toString();
        return paths;
    }

    // One result of the worker: (type, success, text) or (type, "failed", text).
    struct Outcome
    {
        // Keeps -1 when the wait runs out. No operation in these tests has that number, so a
        // timeout shows up as a wrong type.
        int type = -1;
        bool success = false;
        QString text;
    };

    // Runs a request and returns the first result that follows, whichever operation it belongs to,
    // which is why tests also compare outcome.type. The spies live only inside this call, so
    // results of follow-up requests that arrive later are not seen by the caller.
    Outcome runOne(const std::function<void()> &request)
    {
        // Both spies are connected before request() runs; a result emitted during the call would
        // otherwise be missed and the wait would time out.
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        request();
        Outcome outcome;
        if (!waitForResults(finished, failed, 1))
            return outcome;
        // If both kinds have arrived by now, the finished result is the one reported.
        const QVariantList first = finished.isEmpty() ? failed.first() : finished.first();
        outcome.type = first.at(0).toInt();
        outcome.success = !finished.isEmpty() && first.at(1).toBool();
        // The text is the last argument of both signals, at index 2 for finished (type, success,
        // text) and at index 1 for failed (type, text), so last() serves either.
        outcome.text = first.last().toString();
        return outcome;
    }

    void loginAsBob()
    {
        // The credentials have to match the account made in initTestCase(). A failing check here
        // leaves only this helper, so the test goes on with whatever token the worker had.
        const Outcome outcome = runOne([this] { m_web->requestLogin("bob", "pa ss&word=1"); });
        QVERIFY(outcome.success);
    }

    QString currentBearer()
    {
        // The tests read the token from the wire: an authenticated request is sent and its
        // Authorization header read back. This adds one request to the service's record and one
        // result, so call it before a reset() or before counting. With an empty token the text is
        // just "Bearer ".
        runOne([this] { m_web->requestGetWorldData(); });
        return LocalService::header(lastRequest(), "Authorization");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before the first QSettings object exists, so that where Qt honours this variable the
        // settings land in the temporary directory and not in the user's own.
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        // A default-constructed QSettings takes its location from these two names, and
        // clientSecretIsASetting() relies on that.
        QCoreApplication::setOrganizationName("ky-tests");
        QCoreApplication::setApplicationName("tst_threadweb");
        // This version is what requests carry as the "ks" query argument, so the expected query
        // strings contain 2.8.0.
        QCoreApplication::setApplicationVersion("2.8.0");
        QVERIFY(m_service.isRunning());
        // Mode, address and locale are set before the worker is created, so anything it reads at
        // the start already points at the local service.
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        KyServerConfig::setLocaleName("en_US");
        // Created directly in the service, not through a registration request, so login tests do
        // not depend on the registration code working. A positive id means the account exists.
        m_userId = m_service.addUser("bob", "pa ss&word=1", "bob@example.org");
        QVERIFY(m_userId > 0);
        m_web = ThreadWeb::getInstance();
        // A second call has to return the same object, since the rest of the program reaches the
        // worker this way.
        QCOMPARE(ThreadWeb::getInstance(), m_web);
        // A picture whose bytes are not text, so that any change on the way shows.
        m_avatarPath = m_home.filePath("face.png");
        QFile avatar(m_avatarPath);
        QVERIFY(avatar.open(QIODevice::WriteOnly));
        // The explicit length is needed because the text contains zero bytes: 8 bytes of
        // signature, 8 more up to the end of IHDR, and 2 high bytes make 18. Without it QByteArray
        // would stop at the first zero and keep only 8. The 300 bytes added are not valid UTF-8,
        // so any conversion to text would alter them.
        avatar.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) + QByteArray(300, '\x80'));
        // Closing flushes the bytes to disk before a test or the worker reads the file.
        avatar.close();
    }

    void cleanupTestCase() { delete m_web; }

    // Runs before each data row as well as each plain test. It clears what the service recorded
    // but leaves the worker's token alone, and bob's account stays usable.
    void init() { m_service.reset(); }

    void queryArgumentsAndHeaders_data()
    {
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QString>("query");
        QTest::newRow("tutorials") << false << "ks=2.8.0&lang=en_US";
        // The two placeholders stand for values that differ between machines, so the test fills
        // them in from the request itself.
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
        // Either kind of result will do: only the request is examined, so this test needs no login
        // even for the authenticated row.
        QVERIFY(waitForResults(finished, failed, 1));
        const QJsonObject request = lastRequest();
        QCOMPARE(request.value("method").toString(), QString("GET"));
        QCOMPARE(LocalService::header(request, "Accept"), QString("application/json"));
        // The header's presence has to match the kind of request exactly, so a tutorials request
        // that carries a token fails as well.
        QCOMPARE(LocalService::hasHeader(request, "Authorization"), authenticated);
        const QString sent = request.value("query").toString();
        if (authenticated) {
            // system and os_name follow ks and lang in key order
            const QUrlQuery parsed(sent);
            // Rebuilds the expected query from the decoded values and compares it with the raw
            // one, which proves the order, the escaping and the absence of further arguments. A
            // value "a b" has to have been sent as "a%20b". Both values go into one arg() call on
            // purpose: with chained calls, a "%20" from the first value would be taken for a
            // placeholder by the second.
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
        // Each special character here has a meaning in a URL. Escaped, & becomes %26, = becomes
        // %3D, + becomes %2B, the space %20, % becomes %25 and # becomes %23, so the text stays
        // one "lang" value and no "auth" argument appears.
        KyServerConfig::setLocaleName("en&auth=dev+x y%z#w");
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestGetTutorialsData();
        // Restored before the first check, because a failing QVERIFY returns at once and would
        // leave this locale to the tests that follow. It relies on the query being built during
        // the call above.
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
        // A copy, taken now because lastRequest() will return the second login further down.
        const QJsonObject request = lastRequest();
        QCOMPARE(request.value("path").toString(), QString("api/oauth/token"));
        QVERIFY(!LocalService::hasHeader(request, "Authorization"));
        // Compares the order of the fields as well as their names.
        QCOMPARE(LocalService::fieldNames(request),
                 QStringList({"grant_type", "client_id", "client_secret", "username", "password", "scope"}));
        // The built-in value, used while the settings hold none; clientSecretIsASetting() covers
        // the other case.
        QCOMPARE(LocalService::field(request, "client_secret"),
                 QString("Pn7Rv2Kx9Lq4Wt6Zm1Hc8Fb3Yd5Gs0Ja7Ue2Xo9N"));
        QCOMPARE(LocalService::field(request, "password"), QString("pa ss&word=1"));
        // A boundary of its own for every form, drawn at random.
        const QString contentType = request.value("content_type").toString();
        // The prefix is the one QHttpMultiPart gives its generated boundaries; random characters
        // follow it.
        QVERIFY(contentType.contains("boundary=\"boundary_.oOo._"));
        m_web->requestLogin("bob", "pa ss&word=1");
        // The spies still hold the first login's result, so the second one is complete at a count
        // of 2.
        QVERIFY(waitForResults(finished, failed, 2));
        QVERIFY(lastRequest().value("content_type").toString() != contentType);
        // Each part carries exactly one header.
        for (const QJsonValue &part : request.value("parts").toArray())
            QCOMPARE(part.toObject().value("headers").toArray().size(), 1);
    }

    void clientSecretIsASetting()
    {
        // The entry is written before the login starts, and the worker has to pick it up without
        // being created anew.
        QSettings().setValue("network/clientSecret/local", "another-secret");
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestLogin("bob", "pa ss&word=1");
        // Removed before any check can return early, otherwise a failure here would change the
        // secret for later logins. This works only while the secret is read during requestLogin()
        // itself.
        QSettings().remove("network/clientSecret/local");
        QVERIFY(waitForResults(finished, failed, 1));
        QCOMPARE(LocalService::field(lastRequest(), "client_secret"), QString("another-secret"));
    }

    void logoutSendsNothingAndEmptiesTheToken()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestLogout();
        // Checked without waiting: the result has to be emitted inside requestLogout(), as there
        // is no reply to wait for.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toInt(), int(RequestHandler::RequestType_Logout));
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(finished.first().at(2).toString(), QString("Logout successfull"));
        QVERIFY(m_service.requests().isEmpty());
        m_web->requestGetWorldData();
        // The logout already counts as one result, so the data request brings the total to 2.
        QVERIFY(waitForResults(finished, failed, 2));
        // The header is still sent after a logout, with nothing behind "Bearer ". That is why
        // other tests prove a login by checking that the header is longer than those 7 characters.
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
        // The half-second delay applies to the tutorials path alone, so the password reply
        // overtakes it. If replies were matched to requests in the order sent, the two types below
        // would be swapped.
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
        // An error page that is not JSON ends in operationFailed. An error status with a JSON:API
        // document is different: it arrives as operationFinished with success false, as the
        // registration replies show.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toInt(), int(RequestHandler::RequestType_LostPassword));
        // Only the start of the text is compared, so whatever the worker adds behind it does not
        // matter to this test.
        QVERIFY(failed.first().at(1).toString().startsWith("The server returned an unexpected result."));
    }

    void login_data()
    {
        QTest::addColumn<QString>("body"); // empty: the service's own answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        // A complete, acceptable token reply. The variants below each change one member of it, so
        // a refusal can only be due to that member.
        const QJsonObject token{
            {"token_type", "Bearer"}, {"expires_in", 10}, {"access_token", "tok-1"}, {"refresh_token", "r"}};
        QJsonObject lowerCase = token;
        // The token type is compared with its case, so "bearer" is refused although "Bearer" is
        // accepted.
        lowerCase.insert("token_type", "bearer");
        QJsonObject noRefresh = token;
        noRefresh.remove("refresh_token");
        QJsonObject numericToken = token;
        numericToken.insert("access_token", 42);
        // An empty body with status 200 means no rule is set and the service judges the password
        // itself. The row that really sends an empty body uses 204 to set itself apart.
        QTest::newRow("accepted") << "" << 200 << "pa ss&word=1" << true << "Login succeeded";
        QTest::newRow("wrong password")
            << "" << 200 << "nope" << false << "Unauthorized: The user credentials were incorrect.";
        QTest::newRow("token type in other case") << json(lowerCase) << 200 << "x" << false << unexpected();
        QTest::newRow("no refresh token") << json(noRefresh) << 200 << "x" << false << unexpected();
        QTest::newRow("token not a string") << json(numericToken) << 200 << "x" << false << unexpected();
        QTest::newRow("JSON:API error")
            << json(errorsBody("Account locked")) << 403 << "x" << false << "Error: Account locked";
        QTest::newRow("plain OAuth error")
            << json({{"error", "invalid_grant"}}) << 400 << "x" << false << unexpected();
        // Valid JSON, but an array where an object is needed.
        QTest::newRow("array") << "[1]" << 200 << "x" << false << unexpected();
        QTest::newRow("empty") << "" << 204 << "x" << false << unexpected();
    }

    // A failed login keeps the token of the last good one.
    void login()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, password);
        QFETCH(bool, success);
        QFETCH(QString, text);
        // Puts a known good token in the worker, so that there is something a failed login could
        // wrongly overwrite.
        loginAsBob();
        const QString before = currentBearer();
        // Makes sure there is a token at all; with two empty ones the comparison after a failed
        // login would pass without proving anything.
        QVERIFY(before.size() > QString("Bearer ").size());
        if (!body.isEmpty() || status != 200)
            answer("api/oauth/token", body, status);
        const Outcome outcome = runOne([&] { m_web->requestLogin("bob", password); });
        QCOMPARE(outcome.type, 0);
        QCOMPARE(outcome.success, success);
        QCOMPARE(outcome.text, text);
        // A failed login has to leave the token as it was, and a successful one has to replace it.
        // The second half relies on the service handing out a different token for each login.
        if (!success)
            QCOMPARE(currentBearer(), before);
        else
            QVERIFY(currentBearer() != before);
    }

    void acknowledgements_data()
    {
        // The number selects the request in the switch of acknowledgements() and is also the type
        // expected in the result.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        const QString lost = "api/password/forgotPassword";
        // An acknowledgement may be an empty reply or a document with "data". An empty object has
        // neither data nor errors, so the row after next expects it to be refused in spite of
        // status 200.
        QTest::newRow("lost password, empty")
            << 3 << lost << "" << 204 << true << "New password requested successfully";
        QTest::newRow("lost password, data")
            << 3 << lost << "{\"data\":[]}" << 200 << true << "New password requested successfully";
        QTest::newRow("lost password, empty object") << 3 << lost << "{}" << 200 << false << unexpected();
        QTest::newRow("lost password, error")
            << 3 << lost << json(errorsBody("Unknown e-mail")) << 422 << false << "Error: Unknown e-mail";
        // The empty path means that no rule is set: the service itself compares the current
        // password and refuses.
        QTest::newRow("change password, wrong current")
            << 7 << ""
            << "" << 0 << false << "Unprocessable Entity: The current password is incorrect.";
        QTest::newRow("memory mapping, empty")
            << 16 << "api/setKyZidurMemoryMapping"
            << "" << 204 << true << "Device's memory mapping updated successfully";
        QTest::newRow("invitation, empty")
            << 17 << "api/sendFacebookInvitation"
            << "" << 204 << true << "Invitation request sent. You will receive it within 24-48 hours";
        QTest::newRow("invitation, not JSON:API") << 17 << "api/sendFacebookInvitation"
                                                  << "[]" << 200 << false << unexpected();
        QTest::newRow("dissociation, error")
            << 14 << "api/setDissociationScheduled" << json(errorsBody("No")) << 422 << false << "Error: No";
    }

    void acknowledgements()
    {
        QFETCH(int, operation);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QString, text);
        loginAsBob();
        // Set after the login, so the prepared reply is waiting when the tested request goes out.
        if (!path.isEmpty())
            answer(path, body, status);
        const Outcome outcome = runOne([&] {
            switch (operation) {
            case 3:
                m_web->requestNewPsw("bob@example.org");
                break;
            case 7:
                m_web->requestChangePsw("wrong", "new");
                break;
            case 14:
                m_web->requestScheduleDissociateDevice("KZ00000001");
                break;
            case 16:
                m_web->sendKyZidurMemoryMappingToNetwork("KZ00000001", {});
                break;
            // Stands for operation 17. A row with a new number also ends up here and sends an
            // invitation, so it needs a case of its own.
            default:
                m_web->requestFbSendInvit("bob@example.org");
                break;
            }
        });
        QCOMPARE(outcome.type, operation);
        QCOMPARE(outcome.success, success);
        QCOMPARE(outcome.text, text);
    }

    void passwordChangeForm()
    {
        loginAsBob();
        // Drops the login from the record, leaving only the password change to inspect.
        m_service.reset();
        // Old and new password are the same on purpose: the change goes through, and bob's
        // password still fits loginAsBob() in the tests that follow.
        const Outcome outcome = runOne([&] { m_web->requestChangePsw("pa ss&word=1", "pa ss&word=1"); });
        QVERIFY(outcome.success);
        QCOMPARE(outcome.text, QString("Password changed successfully"));
        const QJsonObject request = lastRequest();
        // The confirmation goes before the new password, and the order is part of the check.
        QCOMPARE(LocalService::fieldNames(request),
                 QStringList({"old_password", "new_password_confirmation", "new_password"}));
    }

    void registrationForm_data()
    {
        QTest::addColumn<LoginManager::RegisterData>("data");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values"); // of every part but the avatar

        // Only login, password and mail are filled in. The row expects exactly four parts, so an
        // optional field left empty must not be sent as an empty part.
        LoginManager::RegisterData required = newAccount("ann");
        QTest::newRow("required fields only")
            << required << QStringList({"name", "email", "password", "password_confirmation"})
            << QStringList({"ann", "ann@example.org", required.psw, required.psw});

        // Each successful row registers a login of its own, because the service refuses a name
        // that is already taken.
        LoginManager::RegisterData full = newAccount("cy");
        full.lastname = "Doe";
        full.firstname = "Cy";
        full.avatarPath = m_avatarPath;
        full.phoneNumber = "+33 6 12 34 56 78";
        full.birthdayYear = "1990";
        full.musicLevel = "2";
        full.aspiration = "5";
        full.seller = "3";
        // The list is sent as its entries joined by commas between brackets, without quotes. The
        // comma inside the second entry is not marked in any way, so these two entries arrive as
        // "[1,7my own, words]".
        full.specs = {"1", "7my own, words"};
        full.ads = {"4"};
        full.wantToMeet = "1";
        full.country = "France";
        full.region = "Bretagne";
        full.zip = "29000";
        full.facebookId = "fb";
        full.instagramId = "ig";
        full.youtubeId = "yt";
        full.snapchatId = "sc";
        full.twitterId = "tw";
        full.linkedInId = "li";
        // 24 names but 23 values: the avatar has a name here and its content is compared
        // separately.
        QTest::newRow("every field")
            << full << QStringList({"name",          "email",       "password",     "password_confirmation",
                                    "firstname",     "lastname",    "avatar",       "phone_number",
                                    "birthday_year", "music_level", "aspiration",   "seller",
                                    "specs",         "ads",         "want_to_meet", "country",
                                    "region",        "zip",         "facebookId",   "instagramId",
                                    "youtubeId",     "snapchatId",  "twitterId",    "linkedInId"})
            << QStringList({"cy",
                            "cy@example.org",
                            full.psw,
                            full.psw,
                            "Cy",
                            "Doe",
                            "+33 6 12 34 56 78",
                            "1990",
                            "2",
                            "5",
                            "3",
                            "[1,7my own, words]",
                            "[4]",
                            "1",
                            "France",
                            "Bretagne",
                            "29000",
                            "fb",
                            "ig",
                            "yt",
                            "sc",
                            "tw",
                            "li"});

        // Names a file that does not exist. The registration still has to go through, with the
        // other fields sent and no avatar part.
        LoginManager::RegisterData unreadable = newAccount("dee");
        unreadable.firstname = "Dee";
        unreadable.avatarPath = m_home.filePath("missing.png");
        unreadable.specs = {"6"};
        QTest::newRow("avatar that cannot be opened is left out")
            << unreadable
            << QStringList({"name", "email", "password", "password_confirmation", "firstname", "specs"})
            << QStringList({"dee", "dee@example.org", unreadable.psw, unreadable.psw, "Dee", "[6]"});
    }

    // The form as the service receives it; the account it creates can then log in.
    void registrationForm()
    {
        QFETCH(LoginManager::RegisterData, data);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        // The worker writes a critical message for a picture it cannot open. It has to be
        // announced before the request, and the pattern leaves the directory open because the
        // temporary path changes with each run.
        if (!data.avatarPath.isEmpty() && !QFile::exists(data.avatarPath))
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Can't open file .*missing\\.png"));
        const Outcome outcome = runOne([&] { m_web->requestRegister(data); });
        QCOMPARE(outcome.type, 2);
        QVERIFY2(outcome.success, qPrintable(outcome.text));
        QCOMPARE(outcome.text, QString("Account created successfully"));

        const QJsonObject request = lastRequest();
        QCOMPARE(request.value("path").toString(), QString("api/register"));
        // Earlier tests leave a token in the worker, so this shows that a registration does not
        // send it along.
        QVERIFY(!LocalService::hasHeader(request, "Authorization"));
        QCOMPARE(request.value("query").toString(), QString("ks=2.8.0&lang=en_US"));
        QCOMPARE(LocalService::fieldNames(request), names);
        QCOMPARE(textValues(request), values);
        if (names.contains("avatar"))
            verifyAvatarPart(request);

        // Logging in with the same login and password proves that both came through the form
        // unchanged. It also leaves the worker holding this account's token, not bob's.
        const Outcome login = runOne([&] { m_web->requestLogin(data.login, data.psw); });
        QVERIFY2(login.success, qPrintable(login.text));
    }

    void profileUpdateForm_data()
    {
        QTest::addColumn<LoginManager::UpdateProfileData>("data");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values"); // of every part but the avatar
        QTest::addColumn<QString>("refusal");    // empty when the update is accepted

        LoginManager::UpdateProfileData completion;
        // The service accepts a change only to the logged-in user's own profile, so this has to be
        // bob's id.
        completion.guid = QString::number(m_userId);
        completion.mail = "bob@example.org";
        completion.firstname = "Bob";
        completion.avatarPath = m_avatarPath;
        completion.birthdayYear = "1985";
        completion.specs = {"2", "3"};
        completion.ads = {"7radio"};
        completion.linkedInId = "bob-li";
        // Eight names but seven values, as the avatar's content is not text.
        QTest::newRow("profile completion") << completion
                                            << QStringList({"id", "email", "firstname", "avatar",
                                                            "birthday_year", "specs", "ads", "linkedInId"})
                                            << QStringList({QString::number(m_userId), "bob@example.org",
                                                            "Bob", "1985", "[2,3]", "[7radio]", "bob-li"})
                                            << QString();

        // Other fields are left out when empty, but id and e-mail are sent regardless. The empty
        // id is not bob's, so the service refuses the update.
        QTest::newRow("id and e-mail are sent even when empty")
            << LoginManager::UpdateProfileData() << QStringList({"id", "email"}) << QStringList({"", ""})
            << "Forbidden: You may only change your own profile.";
    }

    // An accepted update hands the new profile on, asks for it again, and only then reports.
    void profileUpdateForm()
    {
        QFETCH(LoginManager::UpdateProfileData, data);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QString, refusal);
        loginAsBob();
        m_service.reset();
        // Made after the login and before the update, so only what the update causes is counted.
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestUpdateProfile(data);
        // An accepted update yields two results, its own and that of the profile request it
        // triggers; a refused one yields only its own.
        QVERIFY(waitForResults(finished, failed, refusal.isEmpty() ? 2 : 1));
        // A short extra wait, so that a surplus result or request shows up in the exact counts
        // below and does not arrive just after them.
        QTest::qWait(100);
        // Zero for the refused row too: a refusal the service puts into words is a finished
        // operation with success false.
        QCOMPARE(failed.count(), 0);

        // The first request, because after an accepted update the last one is the follow-up for
        // the profile.
        const QJsonObject request = m_service.requests().first().toObject();
        QCOMPARE(request.value("path").toString(), QString("api/setProfile"));
        QVERIFY(LocalService::header(request, "Authorization").size() > QString("Bearer ").size());
        QCOMPARE(LocalService::fieldNames(request), names);
        QCOMPARE(textValues(request), values);
        if (names.contains("avatar"))
            verifyAvatarPart(request);

        if (!refusal.isEmpty()) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().at(0).toInt(), 23);
            // Same operation number as an accepted update; only the success flag and the text tell
            // them apart.
            QCOMPARE(finished.first().at(1).toBool(), false);
            QCOMPARE(finished.first().at(2).toString(), refusal);
            QCOMPARE(profiles.count(), 0);
            QCOMPARE(receivedPaths(), QStringList({"api/setProfile"}));
            return;
        }
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(0).at(0).toInt(), 23);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QCOMPARE(finished.at(0).at(2).toString(), QString("Profile changed successfully"));
        QCOMPARE(finished.at(1).at(0).toInt(), 5);
        QCOMPARE(receivedPaths(), QStringList({"api/setProfile", "api/getProfile"}));
        // One profile comes from the reply to the update and one from the request that follows.
        // The first is examined below, which shows that the update's own reply was read and handed
        // on.
        QCOMPARE(profiles.count(), 2);
        const KyProfilePtr updated = profiles.first().first().value<KyProfilePtr>();
        QVERIFY(updated);
        QCOMPARE(updated->getFirstname(), QString("Bob"));
        QCOMPARE(updated->getBirthdayYear(), QString("1985"));
        QCOMPARE(updated->getLinkedInID(), QString("bob-li"));
    }

    void registrationAndUpdateReplies_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("body"); // with status 0: the service's own answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // "success", "refused" or "failed"
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loggedIn");
        // One well-formed user. Sent twice in a single reply, it makes the document refused
        // although each entry would do by itself.
        const QJsonObject user{{"type", "users"}, {"id", 1}, {"attributes", QJsonObject{{"name", "bob"}}}};
        // An empty reply is enough for a registration but not for an update, as the "update,
        // empty" row shows: the update needs the profile in the reply.
        QTest::newRow("register, empty") << 2 << "" << 204 << "success"
                                         << "Account created successfully" << true;
        QTest::newRow("register, empty object") << 2 << "{}" << 200 << "refused" << unexpected() << true;
        QTest::newRow("register, name taken")
            << 2 << "" << 0 << "refused"
            << "Unprocessable Entity: The name or email has already been taken." << true;
        // This row and the next both send status 500, and the body decides. A JSON:API error
        // document ends as a refusal with its text, an HTML page as a failure.
        QTest::newRow("register, server error document")
            << 2 << json(errorsBody("Mail server down")) << 500 << "refused"
            << "Error: Mail server down" << true;
        // The text stays empty because the test does not compare it for failed requests.
        QTest::newRow("register, server error page") << 2 << "<html>oops</html>" << 500 << "failed"
                                                     << "" << true;
        QTest::newRow("update, not logged in") << 23 << "" << 0 << "refused"
                                               << "Unauthorized: Unauthenticated." << false;
        QTest::newRow("update, validation error")
            << 23 << json(errorsBody("The birthday year must be a number.")) << 422 << "refused"
            << "Error: The birthday year must be a number." << true;
        QTest::newRow("update, two resources")
            << 23 << json({{"data", QJsonArray{user, user}}}) << 200 << "refused" << unexpected() << true;
        QTest::newRow("update, empty") << 23 << "" << 204 << "refused" << unexpected() << true;
        QTest::newRow("update, server error page") << 23 << "<html>oops</html>" << 500 << "failed"
                                                   << "" << true;
    }

    // A refused or failed request hands no profile on and asks for nothing more.
    void registrationAndUpdateReplies()
    {
        QFETCH(int, operation);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        QFETCH(QString, text);
        loginAsBob();
        QFETCH(bool, loggedIn);
        if (!loggedIn)
            m_web->requestLogout();
        // Placed after the login or logout and before answer(), so the record starts empty and the
        // prepared reply is set for the request under test.
        m_service.reset();
        if (status != 0)
            answer(operation == 2 ? "api/register" : "api/setProfile", body, status);
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        if (operation == 2) {
            // The name bob is taken, which gives the service's own refusal in the row with status
            // 0. The other registration rows replace the reply, so the name plays no part there.
            m_web->requestRegister(newAccount("bob"));
        } else {
            LoginManager::UpdateProfileData data;
            data.guid = QString::number(m_userId);
            data.mail = "bob@example.org";
            m_web->requestUpdateProfile(data);
        }
        QVERIFY(waitForResults(finished, failed, 1));
        // Leaves time for a follow-up request or second result that should not come; without the
        // pause, the counts of one would prove little.
        QTest::qWait(100);
        QCOMPARE(finished.count() + failed.count(), 1);
        if (outcome == "failed") {
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().at(0).toInt(), operation);
        } else {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.first().at(0).toInt(), operation);
            QCOMPARE(finished.first().at(1).toBool(), outcome == "success");
            QCOMPARE(finished.first().at(2).toString(), text);
        }
        // This holds for the successful registration as well: it hands on no profile and asks for
        // none.
        QCOMPARE(profiles.count(), 0);
        QCOMPARE(m_service.requests().size(), 1);
    }

    // Neither a registration nor its refusal writes the password to the log, debug output included.
    void registrationKeepsThePasswordOutOfTheLog()
    {
        const LoginManager::RegisterData data = newAccount("eve");
        {
            // The inner scope ends the capture as soon as the checks are done, so later output
            // goes to QtTest again.
            LogCapture capture;
            QVERIFY(runOne([&] { m_web->requestRegister(data); }).success);
            // The second time the service refuses the taken name.
            QVERIFY(!runOne([&] { m_web->requestRegister(data); }).success);
            // Proves that debug output was really captured. Without this line the two checks below
            // would also pass on an empty log.
            QVERIFY(LogCapture::all().contains("requestRegister"));
            QVERIFY(!LogCapture::all().contains(data.psw));
            // The password could also leak in the form it has inside a URL, where its space is
            // written as %20, and a search for the plain text would miss that.
            QVERIFY(!LogCapture::all().contains(QUrl::toPercentEncoding(data.psw)));
        }
    }

    void getProfile_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        // Complete apart from the birth year "0", which makes the worker ask for an update of the
        // profile while the request still counts as a success.
        const QJsonObject user{{"type", "users"},
                               {"id", 7},
                               {"attributes", QJsonObject{{"name", "bob"},
                                                          {"email", "bob@example.org"},
                                                          {"created_at", "2026-01-01 10:00:00"},
                                                          {"authorization", "all"},
                                                          {"birthday_year", "0"}}}};
        // A resource of another type, so the reply is refused because it is not a user and not
        // because it is malformed.
        const QJsonObject device{{"type", "kyzidurs"}, {"id", 7}, {"attributes", QJsonObject{}}};
        QTest::newRow("service's profile") << "" << true << "Profile received successfully";
        QTest::newRow("birth year 0") << json({{"data", QJsonArray{user}}}) << true
                                      << "Profile received successfully but need to update";
        QTest::newRow("no resource") << json({{"data", QJsonArray{}}}) << false << unexpected();
        QTest::newRow("two resources") << json({{"data", QJsonArray{user, user}}}) << false << unexpected();
        QTest::newRow("not a user") << json({{"data", QJsonArray{device}}}) << false << unexpected();
        // The user has to come inside an array; the same object directly under "data" is refused.
        QTest::newRow("single object data") << json({{"data", user}}) << false << unexpected();
        QTest::newRow("error") << json(errorsBody("Token expired")) << false << "Error: Token expired";
    }

    void getProfile()
    {
        QFETCH(QString, body);
        QFETCH(bool, success);
        QFETCH(QString, text);
        loginAsBob();
        if (!body.isEmpty())
            answer("api/getProfile", body);
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        const Outcome outcome = runOne([&] { m_web->requestGetProfile(); });
        QCOMPARE(outcome.type, 5);
        QCOMPARE(outcome.success, success);
        QCOMPARE(outcome.text, text);
        // The profile is handed on once for a success, including the one that needs an update, and
        // not at all for a refusal.
        QCOMPARE(profiles.count(), success ? 1 : 0);
        // Only the service's own reply belongs to bob for certain, so the content is checked for
        // that row alone.
        if (success && body.isEmpty())
            QCOMPARE(profiles.first().first().value<KyProfilePtr>()->getMail(), QString("bob@example.org"));
    }

    // A profile change reports its own result before the profile it asks for again arrives.
    void changeProfileThenFetchesItAgain()
    {
        loginAsBob();
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        QVERIFY(runOne([&] { m_web->requestGetProfile(); }).success);
        // The fetched record itself is sent back, so the change goes out with the values the
        // service knows.
        KyProfilePtr profile = profiles.first().first().value<KyProfilePtr>();
        QVERIFY(profile);
        m_service.reset();
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestChangeProfile(profile);
        // The change reports as type 6 and the profile it asks for again as type 5, hence two
        // results.
        QVERIFY(waitForResults(finished, failed, 2));
        QTest::qWait(100);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(0).at(0).toInt(), 6);
        QCOMPARE(finished.at(0).at(2).toString(), QString("Profile changed successfully"));
        QCOMPARE(finished.at(1).at(0).toInt(), 5);
        // Three because this spy was made before the first fetch: that fetch, the reply to the
        // change, and the fetch after it.
        QCOMPARE(profiles.count(), 3);
        QCOMPARE(receivedPaths(), QStringList({"api/setProfile", "api/getProfile"}));
        const QStringList fields = LocalService::fieldNames(m_service.requests().first().toObject());
        // A profile record sends its names in a different order from the update form, which has
        // the e-mail right after the id.
        QCOMPARE(fields.mid(0, 4), QStringList({"id", "lastname", "firstname", "email"}));
    }

    // A picked picture carrying the boundary forms once used and a part header of its own stays one
    // avatar part, whether sent from the update form or from a profile record.
    void avatarCannotAddFields_data()
    {
        QTest::addColumn<bool>("fromRecord");
        QTest::newRow("update form") << false;
        QTest::newRow("profile record") << true;
    }

    void avatarCannotAddFields()
    {
        QFETCH(bool, fromRecord);
        const QString path = m_home.filePath("trap.png");
        QFile trap(path);
        QVERIFY(trap.open(QIODevice::WriteOnly));
        // Real picture bytes followed by text that looks like two more form parts. If the form
        // were split at this fixed boundary, the service would see a second "email" and a part
        // named "pad".
        const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                                   "\r\n-----------------------------020702738102383\r\n"
                                   "Content-Disposition: form-data; name=\"email\"\r\n\r\nmallory@example.org"
                                   "\r\n-----------------------------020702738102383\r\n"
                                   "Content-Disposition: form-data; name=\"pad\"\r\n\r\n";
        QVERIFY(trap.write(picture) == picture.size());
        // Closed here so that the worker reads the complete file from disk.
        trap.close();

        loginAsBob();
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        if (fromRecord) {
            QVERIFY(runOne([&] { m_web->requestGetProfile(); }).success);
            // The operation that ended may be another one the login started: the profile can
            // still be on its way.
            QTRY_VERIFY_WITH_TIMEOUT(!profiles.isEmpty(), 10000);
            KyProfilePtr profile = profiles.first().first().value<KyProfilePtr>();
            QVERIFY(profile->setAvatarUrl(QUrl::fromLocalFile(path)));
            // Drops the login and the first fetch from the record, so that the first request read
            // below is the change.
            m_service.reset();
            QVERIFY(runOne([&] { m_web->requestChangeProfile(profile); }).success);
        } else {
            LoginManager::UpdateProfileData data;
            data.guid = QString::number(m_userId);
            data.mail = "bob@example.org";
            data.avatarPath = path;
            m_service.reset();
            QVERIFY(runOne([&] { m_web->requestUpdateProfile(data); }).success);
        }
        const QJsonObject request = m_service.requests().first().toObject();
        QCOMPARE(request.value("path").toString(), QString("api/setProfile"));
        const QStringList names = LocalService::fieldNames(request);
        // Counts the names because a lookup of one field would not reveal a second part with the
        // same name.
        QCOMPARE(names.count("email"), 1);
        QCOMPARE(names.count("avatar"), 1);
        QVERIFY(!names.contains("pad"));
        QCOMPARE(LocalService::field(request, "email"), QString("bob@example.org"));
        QJsonObject avatar;
        for (const QJsonValue &part : request.value("parts").toArray()) {
            if (part.toObject().value("name").toString() == "avatar")
                avatar = part.toObject();
        }
        // The whole picture has to arrive, including the lines that look like a boundary, so
        // nothing was cut off or altered to keep the parts apart.
        QCOMPARE(QByteArray::fromBase64(avatar.value("value_base64").toString().toLatin1()), picture);
    }

    void deviceInfos_data()
    {
        // A JSON value and not a bool, so that rows can send a text, a number or no member at all.
        // Only a real true or false is accepted.
        QTest::addColumn<QJsonValue>("scheduled");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("dissociation");
        QTest::addColumn<QString>("replySerial");
        QTest::newRow("not scheduled") << QJsonValue(false) << "kyzidurs" << true << false << "KS0000042";
        QTest::newRow("scheduled") << QJsonValue(true) << "kyzidurs" << true << true << "KS0000042";
        // The serial number in the reply differs from that of the device sent, so the reply is
        // refused and the instrument is not dissociated.
        QTest::newRow("scheduled for another instrument")
            << QJsonValue(true) << "kyzidurs" << false << false << "KS0000099";
        QTest::newRow("scheduled as text")
            << QJsonValue("true") << "kyzidurs" << false << false << "KS0000042";
        QTest::newRow("scheduled as number") << QJsonValue(1) << "kyzidurs" << false << false << "KS0000042";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "kyzidurs" << false << false
                                 << "KS0000042";
        QTest::newRow("wrong type") << QJsonValue(false) << "users" << false << false << "KS0000042";
    }

    void deviceInfos()
    {
        QFETCH(QJsonValue, scheduled);
        QFETCH(QString, type);
        QFETCH(bool, success);
        QFETCH(bool, dissociation);
        QFETCH(QString, replySerial);
        loginAsBob();
        QJsonObject attributes{{"serial_number", replySerial}};
        // Undefined marks the row in which the member is missing from the reply.
        if (!scheduled.isUndefined())
            attributes.insert("dissociation_scheduled", scheduled);
        m_service.reset();
        answer(
            "api/setKyZidur",
            json({{"data", QJsonArray{QJsonObject{{"type", type}, {"id", 3}, {"attributes", attributes}}}}}));
        QSignalSpy dissociate(m_web, &ThreadWeb::dissociateDeviceAskedFromNetwork);
        auto device = KyZidurPtr::create(KyDevice::Type_KyZidurS);
        // Fixed for all rows; only the serial number in the reply varies.
        device->setSerialNumber("KS0000042");
        const Outcome outcome = runOne([&] { m_web->sendKyZidurInfosToNetwork(device); });
        // A success asks for the profile after it reports; a failure asks nothing more.
        if (success)
            QTRY_COMPARE_WITH_TIMEOUT(receivedPaths().count("api/getProfile"), 1, 20000);
        // For a refused reply this pause is the only chance for a superfluous profile request to
        // show up before it is counted.
        QTest::qWait(100);
        QCOMPARE(outcome.type, 15);
        QCOMPARE(outcome.success, success);
        QCOMPARE(outcome.text, success ? QString("Device's infos updated successfully") : unexpected());
        // Dissociation is asked for only when the reply was accepted and its flag is true. A
        // refused reply with the flag set must not trigger it.
        QCOMPARE(dissociate.count(), dissociation ? 1 : 0);
        if (dissociation)
            QCOMPARE(dissociate.first().first().toString(), QString("KS0000042"));
        QCOMPARE(receivedPaths().count("api/getProfile"), success ? 1 : 0);
    }

    // The instrument record goes to the service, which keeps it for the account.
    void deviceUploadRoundTrip()
    {
        loginAsBob();
        m_service.reset();
        auto device = KyZidurPtr::create(KyDevice::Type_KyZidurS);
        device->setSerialNumber("KS0000042");
        device->setName("Stage");
        // The owner is what the service receives as the field "user".
        device->setOwnerId(m_userId);
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        const Outcome outcome = runOne([&] { m_web->sendKyZidurInfosToNetwork(device); });
        QVERIFY2(outcome.success, qPrintable(outcome.text));
        // The profile asked after the update comes back before the mapping goes: the mapping's
        // request is then the last one the service saw.
        QTRY_VERIFY_WITH_TIMEOUT(!profiles.isEmpty(), 20000);
        // The profile request that follows the upload is recorded after it, so the upload is the
        // first.
        const QJsonObject request = m_service.requests().first().toObject();
        QCOMPARE(LocalService::fieldNames(request),
                 QStringList({"serial_number", "name", "version", "user", "soundbank_version"}));
        QCOMPARE(LocalService::field(request, "user"), QString::number(m_userId));

        // One chunk with content and one marked free, so the comparison shows that free chunks are
        // sent too.
        const QList<MemoryMappingChunk> chunks{{3, 120, "Piano"}, {MemoryMappingChunk::FreeId, 8, ""}};
        m_service.reset();
        QVERIFY(runOne([&] { m_web->sendKyZidurMemoryMappingToNetwork("KS0000042", chunks); }).success);
        const QJsonObject mapping = lastRequest();
        QCOMPARE(LocalService::fieldNames(mapping), QStringList({"serial_number", "memory_mapping"}));
        // Compared as compact text, so the field has to be exactly the compact JSON of the list,
        // without added spaces or line breaks.
        QCOMPARE(LocalService::field(mapping, "memory_mapping").toUtf8(),
                 MemoryMappingChunk::listToJson(chunks).toJson(QJsonDocument::Compact));
    }

    // A record the service did not hear (down, and no web login yet: an offline start) goes
    // again at the next web login, and the memory map that waited for it follows it; a logout
    // forgets both.
    void unheardRecordGoesAgainAtTheNextLogin()
    {
        // Without a token and with the service stopped, the upload cannot succeed, and no earlier
        // login can help it along.
        m_web->requestLogout();
        m_service.stop();
        auto device = KyZidurPtr::create(KyDevice::Type_KyZidurS);
        device->setSerialNumber("KS0000077");
        device->setName("Atelier");
        device->setOwnerId(m_userId);
        QSignalSpy answers(m_web, &ThreadWeb::kyZidurInfosAnswered);
        m_web->sendKyZidurInfosToNetwork(device);
        QTRY_COMPARE(answers.count(), 1);
        // The second argument tells how the upload ended. Unheard means that no answer came, which
        // is different from a refusal.
        QCOMPARE(answers.first().at(1).toInt(), int(ThreadWeb::Record_Unheard));
        // Sent while its record is still unheard, so it has to wait and follow the record later.
        m_web->sendKyZidurMemoryMappingToNetwork("KS0000077", {{3, 120, "Piano"}});

        QVERIFY(m_service.start());
        // Empties the record before the login, so the paths found below come only from what that
        // login sets off.
        m_service.reset();
        loginAsBob();
        QTRY_VERIFY_WITH_TIMEOUT(receivedPaths().contains("api/setKyZidurMemoryMapping"), 20000);
        const QStringList paths = receivedPaths();
        // indexOf() gives -1 for a missing path, and -1 is smaller than any index, so the order
        // alone would pass without the record. The first condition rules that out.
        QVERIFY2(paths.indexOf("api/setKyZidur") >= 0 &&
                     paths.indexOf("api/setKyZidur") < paths.indexOf("api/setKyZidurMemoryMapping"),
                 qPrintable(paths.join(", ")));
        QCOMPARE(answers.last().at(1).toInt(), int(ThreadWeb::Record_Accepted));
        // Positions in the path list match those in the request list because both keep arrival
        // order and new requests are only added at the end.
        QCOMPARE(
            LocalService::field(m_service.requests().at(paths.indexOf("api/setKyZidur")).toObject(), "user"),
            QString::number(m_userId));

        // Unheard again, then a logout: the next login sends none of it.
        m_web->requestLogout();
        m_service.stop();
        m_web->sendKyZidurInfosToNetwork(device);
        // Three answers so far: the first unheard upload, its accepted repeat after the login, and
        // this second unheard one.
        QTRY_COMPARE(answers.count(), 3);
        // This logout has to drop the waiting record; without it the next login would send the
        // record again.
        m_web->requestLogout();
        QVERIFY(m_service.start());
        m_service.reset();
        loginAsBob();
        // Nothing signals that a request was not sent, so the test allows half a second for it to
        // appear.
        QTest::qWait(500);
        QVERIFY2(!receivedPaths().contains("api/setKyZidur"), qPrintable(receivedPaths().join(", ")));
    }

    void worldUserData()
    {
        loginAsBob();
        auto progress = KyWorldUserDataPtr::create();
        // Only the unlocked games are set, yet the field names below include the finished ones as
        // well.
        progress->setUnlockedGames({4, 2});
        QSignalSpy profiles(m_web, &ThreadWeb::profileReceived);
        const Outcome outcome = runOne([&] { m_web->requestChangeWorldUserData(progress); });
        QCOMPARE(outcome.type, 11);
        QVERIFY2(outcome.success, qPrintable(outcome.text));
        QCOMPARE(outcome.text, QString("va-reze user data updated successfully"));
        // The reply to this change carries a profile, which is handed on without a follow-up
        // request, so the change is still the last request recorded.
        QCOMPARE(profiles.count(), 1);
        QCOMPARE(LocalService::fieldNames(lastRequest()), QStringList({"finished_games", "unlocked_games"}));
    }

    void plainJsonReplies_data()
    {
        QTest::addColumn<bool>("tutorials");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("success");
        QTest::newRow("tutorials") << true << json({{"topVideos", QJsonArray{}}}) << true;
        // The tutorials document is passed on as it came. A "data" member is not unpacked, unlike
        // in the profile replies.
        QTest::newRow("tutorials as JSON:API data is passed whole") << true << "{\"data\":[]}" << true;
        QTest::newRow("tutorials array") << true << "[]" << false;
        QTest::newRow("tutorials empty") << true << "" << false;
        QTest::newRow("world") << false << json({{"format", 2}}) << true;
        QTest::newRow("world error") << false << json(errorsBody("Maintenance")) << false;
    }

    void plainJsonReplies()
    {
        QFETCH(bool, tutorials);
        QFETCH(QString, body);
        QFETCH(bool, success);
        loginAsBob();
        // An empty body goes out with 204, the status that means no content.
        answer(tutorials ? "api/tutorials" : "api/getWorldData", body, body.isEmpty() ? 204 : 200);
        // Both signals have the same parameter type, so one expression can choose between them and
        // the rest of the test reads either.
        QSignalSpy data(m_web, tutorials ? &ThreadWeb::tutorialsReceived : &ThreadWeb::worldDataReceived);
        const Outcome outcome = runOne([&] {
            if (tutorials)
                m_web->requestGetTutorialsData();
            else
                m_web->requestGetWorldData();
        });
        QCOMPARE(outcome.type, tutorials ? 18 : 19);
        QCOMPARE(outcome.success, success);
        QCOMPARE(data.count(), success ? 1 : 0);
        // Both sides are parsed and written out again before comparing, so differences in spacing
        // do not matter. The error row compares the service's text and the other refused rows the
        // general one.
        if (success)
            QCOMPARE(QJsonDocument(data.first().first().toJsonObject()).toJson(),
                     QJsonDocument::fromJson(body.toUtf8()).toJson());
        else if (body.contains("Maintenance"))
            QCOMPARE(outcome.text, QString("Error: Maintenance"));
        else
            QCOMPARE(outcome.text, unexpected());
    }

    void userDataAfterLogin()
    {
        loginAsBob();
        m_service.reset();
        QSignalSpy users(m_web, &ThreadWeb::usersReceived);
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        m_web->requestGetUserData();
        // Checked before any waiting: the empty user list is emitted inside the call itself,
        // without a request for it.
        QCOMPARE(users.count(), 1);
        QVERIFY(users.first().first().value<QVector<KyProfilePtr>>().isEmpty());
        // Three requests are started together: profile, world data and tutorials.
        QVERIFY(waitForResults(finished, failed, 3));
        QStringList paths = receivedPaths();
        // The requests are independent and may reach the service in any order, so the paths are
        // sorted before comparing.
        paths.sort();
        QCOMPARE(paths, QStringList({"api/getProfile", "api/getWorldData", "api/tutorials"}));
        for (const QList<QVariant> &result : qAsConst(finished))
            QVERIFY(result.at(1).toBool());
    }

    // Many requests in flight at once are all answered, and no handler outlives its answer.
    void concurrentRequestsLeaveNoHandler()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        for (int i = 0; i < 20; ++i)
            m_web->requestGetTutorialsData();
        // One 15-second limit covers all twenty together, so a single lost reply makes the test
        // fail.
        QVERIFY(waitForResults(finished, failed, 20));
        QCOMPARE(failed.count(), 0);
        // A handler may still exist for a moment after its result was emitted, so the count is
        // polled and not read once.
        QVERIFY(KyWait::until([] { return RequestHandler::liveCount() == 0; }, 5000));
    }

    // The device worker's reports become uploads, and a dissociation asked on the web reaches it.
    void deviceWorkerWiring()
    {
        loginAsBob();
        // Lives on the stack while the worker outlives the test, so the two are disconnected again
        // at the end.
        FakeDeviceWorker device;
        QVERIFY(m_web->connectDeviceWorker(&device));
        m_service.reset();
        const QJsonObject attributes{{"serial_number", "KS0000042"}, {"dissociation_scheduled", true}};
        // The reply schedules a dissociation for the same serial number, which should make the
        // worker call the device's slot.
        answer("api/setKyZidur",
               json({{"data", QJsonArray{QJsonObject{
                                  {"type", "kyzidurs"}, {"id", 3}, {"attributes", attributes}}}}}));
        auto record = KyZidurPtr::create(KyDevice::Type_KyZidurS);
        record->setSerialNumber("KS0000042");
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        emit device.kyZidurInfosForService(record);
        // An empty memory map is uploaded too and gives a result of its own.
        emit device.soundsMemoryMappingForService("KS0000042", {});
        // The upload, its follow-up profile request and the memory map.
        QTRY_COMPARE(finished.count(), 3);
        QList<int> types;
        for (const QList<QVariant> &result : qAsConst(finished))
            types << result.first().toInt();
        // The order of the three results is not fixed, so only the set of types is compared: 5 for
        // the profile, 15 for the upload and 16 for the memory map.
        std::sort(types.begin(), types.end());
        QCOMPARE(types, QList<int>({5, 15, 16}));
        QCOMPARE(device.dissociated, QStringList({"KS0000042"}));
        // Cuts both directions, first the device's signals to the worker and then the worker's
        // signals to the device.
        disconnect(&device, nullptr, m_web, nullptr);
        disconnect(m_web, nullptr, &device, nullptr);
    }

    void unknownOperationIsAnError()
    {
        // 99 belongs to no operation. The request itself is sent as usual, but the reply has no
        // meaning for the worker, which has to report an error under the same number and not stay
        // silent.
        const Outcome outcome =
            runOne([&] { m_web->sendApiAuthenticatedGetRequest(99, false, "tutorials"); });
        QCOMPARE(outcome.type, 99);
        QCOMPARE(outcome.success, false);
        QCOMPARE(outcome.text, unexpected());
    }

    void signalsFromAnotherSenderAreIgnored()
    {
        QSignalSpy finished(m_web, &ThreadWeb::operationFinished);
        QSignalSpy failed(m_web, &ThreadWeb::operationFailed);
        // Called directly and not through a signal, the slot has no sender and writes this
        // message. Each announcement covers one message, so it is repeated before the second call.
        QTest::ignoreMessage(QtCriticalMsg, "Sender invalid");
        m_web->replyFinish(QJsonDocument());
        QTest::ignoreMessage(QtCriticalMsg, "Sender invalid");
        m_web->handleRequestFail("x");
        // Neither call may produce a result, because without a sender there is no operation it
        // could belong to.
        QCOMPARE(finished.count() + failed.count(), 0);
    }

    // The program closing while a request is out: the worker goes with its thread, and the
    // request's handler, its access manager and the reply go with it, answering nobody.
    void closingWithARequestOutLeavesNoHandler()
    {
        m_service.behave({{"path", "api/tutorials"}, {"action", "delay"}, {"seconds", 3}});
        m_web->requestGetTutorialsData();
        // Waits until the service has the request, so the worker is deleted while a reply is
        // really outstanding. The 3-second delay keeps that reply from arriving first.
        QVERIFY(KyWait::until([this] { return !m_service.requests().isEmpty(); }, 10000));
        // Also requires that no handler from an earlier test is left; one of those would make the
        // count 2.
        QCOMPARE(RequestHandler::liveCount(), 1);
        delete m_web;
        // Replaced before the check, because a failing QCOMPARE returns and cleanupTestCase()
        // would then delete the old pointer a second time. After the deletion, getInstance() has
        // to supply a new worker.
        m_web = ThreadWeb::getInstance();
        QCOMPARE(RequestHandler::liveCount(), 0);
    }
};

// Runs with a QCoreApplication: the event loop that network replies and signals need is there, but
// no display is required. The moc file included below is needed because the Q_OBJECT classes are
// defined in a source file.
QTEST_GUILESS_MAIN(TestThreadWeb)
#include "tst_threadweb.moc"
