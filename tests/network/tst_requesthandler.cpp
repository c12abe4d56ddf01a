/*
 * Drives RequestHandler through real HTTP exchanges with two local services and checks both ends:
 * what the handler signals and what the services recorded. A test first tells a service how to
 * behave on a path, then sends one request, waits in the event loop for a signal, and compares the
 * outcome with the expected one. The two services are shared by all the tests and wiped before
 * each data row, so behaviours must be set inside the test itself. Other tests call the log
 * masking, redirection policy, local address and form part code directly. Settings changed
 * process-wide are put back by the test that changed them.
 */
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "../support/SentForm.h"
#include "KyLogMask.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "RequestHandler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The transport against the local service: redirections, reply classification and the redirect
// safety rules.
class TestRequestHandler : public QObject
{
    Q_OBJECT

private:
    // Both services live as long as the test object; init() clears them, so neither behaviours nor
    // recorded requests pass from one row to the next.
    LocalService m_service;
    LocalService m_otherService; // another origin (another port)

    // The field names and their order matter: redirections() compares them with what each resent
    // POST carried.
    static QList<KyFormPart> formParts()
    {
        return {KyFormPart::text(QStringLiteral("username"), QStringLiteral("bob")),
                KyFormPart::text(QStringLiteral("password"), QStringLiteral("s3cret"))};
    }

    // Runs one exchange; returns "reply" or the failure text, and the reply document.
    static QString exchange(RequestHandler &handler, const QString &method, const QUrl &url,
                            QJsonDocument *document = nullptr)
    {
        // Both spies must exist before the request is sent, or a signal emitted early would be
        // missed and the exchange would look like a timeout.
        QSignalSpy ready(&handler, &RequestHandler::replyReady);
        QSignalSpy failed(&handler, &RequestHandler::requestFailed);
        // The Authorization header marks the first request. redirections() relies on it to tell
        // whether a follow-up wrongly inherited the header.
        const QNetworkRequest request =
            RequestHandler::buildRequest(url, QByteArray(), QString(), {{"Authorization", "Bearer abc"}});
        // Any method other than "GET" is sent as a POST of the form parts, so a new row naming
        // another verb would silently test POST.
        if (method == QLatin1String("GET"))
            handler.sendGetRequest(request);
        else
            handler.sendRequest(request, formParts());
        // "timeout" and "more than one end" are returned as ordinary text. They equal no expected
        // outcome in the tables, so the caller's comparison fails and shows them.
        if (!KyWait::until([&] { return ready.count() + failed.count() > 0; }, 15000))
            return QStringLiteral("timeout");
        QTest::qWait(50); // a second signal would be a fault
        // The handler must end an exchange with exactly one signal, either replyReady or
        // requestFailed; both together, or one of them twice, counts as a failure.
        if (ready.count() + failed.count() != 1)
            return QStringLiteral("more than one end");
        if (!ready.isEmpty()) {
            // The document is filled in only for a reply; after a failure the caller's document
            // stays as it was.
            if (document)
                *document = ready.first().first().value<QJsonDocument>();
            return QStringLiteral("reply");
        }
        return failed.first().first().toString();
    }

private slots:
    // A failed check here makes Qt Test skip the whole run, rather than let each row fail later on
    // its own timeout.
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QVERIFY(m_otherService.isRunning());
    }

    // Qt Test calls this before each data row, not just once per test function. Without it, the
    // request lists compared below would include those of earlier rows.
    void init()
    {
        m_service.reset();
        m_otherService.reset();
    }

    void redirections_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // "moved", "none", "other", "self"
        // How many times the service answers with a redirection before it answers normally. With
        // "self" and 5 the handler sends six requests: five are redirected and the sixth gets the
        // reply.
        QTest::addColumn<int>("times");
        // Either "reply", the keyword "unsafe" for the refused redirection text, or the beginning
        // of the literal failure text.
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("methods"); // requests the first service received

        const QStringList postPost{"POST", "POST"};
        QTest::newRow("POST 301 resent") << "POST" << 301 << "moved" << 1 << "reply" << postPost;
        QTest::newRow("POST 302 resent") << "POST" << 302 << "moved" << 1 << "reply" << postPost;
        QTest::newRow("POST 307 resent") << "POST" << 307 << "moved" << 1 << "reply" << postPost;
        QTest::newRow("POST 308 resent") << "POST" << 308 << "moved" << 1 << "reply" << postPost;
        // 303 is the one status here that changes the method: the follow-up is a GET without the
        // form body, while the other four resend the POST.
        QTest::newRow("POST 303 becomes GET")
            << "POST" << 303 << "moved" << 1 << "reply" << QStringList{"POST", "GET"};
        QTest::newRow("GET 302") << "GET" << 302 << "moved" << 1 << "reply" << QStringList{"GET", "GET"};
        QTest::newRow("five redirections followed") << "GET" << 302 << "self" << 5 << "reply"
                                                    << QStringList{"GET", "GET", "GET", "GET", "GET", "GET"};
        // The sixth request is still sent, but its redirection is not followed, so the list holds
        // six entries and not seven. The same limit holds for POST and GET.
        QTest::newRow("sixth redirection is a loop")
            << "POST" << 307 << "self" << 6 << "Infinite redirection loop (307: Temporary Redirect)"
            << QStringList{"POST", "POST", "POST", "POST", "POST", "POST"};
        // Without a Location the handler asks for the same address again, so it runs into the same
        // limit of five as a redirection to itself.
        QTest::newRow("no Location repeats the request")
            << "GET" << 302 << "none" << 6 << "Infinite redirection loop (302: Found)"
            << QStringList{"GET", "GET", "GET", "GET", "GET", "GET"};
        // The list holds only the first POST because the refusal comes before anything is sent;
        // redirections() also checks that the other service received nothing.
        QTest::newRow("POST body never goes to another origin")
            << "POST" << 307 << "other" << 1 << "unsafe" << QStringList{"POST"};
        // A 303 drops the body, so changing origin is allowed here. The follow-up GET arrives at
        // the other service, which is why it is missing from this list.
        QTest::newRow("POST 303 to another origin as GET")
            << "POST" << 303 << "other" << 1 << "reply" << QStringList{"POST"};
        QTest::newRow("GET to another origin")
            << "GET" << 302 << "other" << 1 << "reply" << QStringList{"GET"};
    }

    void redirections()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(int, times);
        QFETCH(QString, outcome);
        QFETCH(QStringList, methods);

        QJsonObject behaviour{
            {"path", "api/start"}, {"action", "redirect"}, {"status", status}, {"times", times}};
        // "none" matches no branch on purpose: the behaviour then has no "location" at all.
        if (location == QLatin1String("moved"))
            behaviour.insert("location", "/api/moved");
        else if (location == QLatin1String("self"))
            behaviour.insert("location", "/api/start");
        else if (location == QLatin1String("other"))
            behaviour.insert("location", m_otherService.url("api/elsewhere").toString());
        // Only the starting path gets a behaviour. The targets "api/moved" and "api/elsewhere"
        // rely on the service's default answer, which has to count as a reply.
        m_service.behave(behaviour);

        RequestHandler handler(RequestHandler::RequestType_GetProfile);
        const QString result = exchange(handler, method, m_service.url("api/start"));
        // The refusal text and the loop texts are compared by their beginning only, so what
        // follows may vary; "reply" must match exactly.
        if (outcome == QLatin1String("unsafe"))
            QVERIFY2(result.startsWith("The server redirected the request to an unsafe address"),
                     qPrintable(result));
        else if (outcome == QLatin1String("reply"))
            QCOMPARE(result, outcome);
        else
            QVERIFY2(result.startsWith(outcome), qPrintable(result));

        // The recorded order is the order of arrival, so this comparison checks both the number of
        // hops and the method of each.
        const QJsonArray received = m_service.requests();
        QStringList receivedMethods;
        for (const QJsonValue &request : received)
            receivedMethods << request.toObject().value("method").toString();
        QCOMPARE(receivedMethods, methods);

        // Every follow-up carries Accept and the body only: never the first request's Authorization.
        QJsonArray followUps = received;
        // The first request carries Authorization by design, so it is left out here and checked
        // separately below. The list cannot be empty, since each row expects at least one method
        // and the comparison above has passed.
        followUps.removeFirst();
        // Requests that reached the other origin are follow-ups too, and the most important ones
        // to check for a leaked header.
        for (const QJsonValue &other : m_otherService.requests())
            followUps.append(other);
        for (const QJsonValue &value : qAsConst(followUps)) {
            const QJsonObject request = value.toObject();
            QVERIFY(!LocalService::hasHeader(request, "Authorization"));
            QCOMPARE(LocalService::header(request, "Accept"), QString("application/json"));
            // A resent POST must carry the whole form again, in the same order; a follow-up GET
            // must have no body, even if the first request was a POST.
            if (request.value("method").toString() == QLatin1String("POST"))
                QCOMPARE(LocalService::fieldNames(request), QStringList({"username", "password"}));
            else
                QCOMPARE(request.value("body_size").toInt(), 0);
        }
        // Proves that the header was really sent at first; without this the absence checks above
        // would also pass if it had never been set.
        QVERIFY(LocalService::hasHeader(received.first().toObject(), "Authorization"));
        if (location == QLatin1String("other"))
            QCOMPARE(m_otherService.requests().size(), outcome == QLatin1String("unsafe") ? 0 : 1);
    }

    // The same handler runs two exchanges of five redirections each. If the count were carried
    // over, the first redirection of the second round would be the sixth and end in the loop
    // failure instead of a reply.
    void redirectionCountRestartsAfterAnExchange()
    {
        RequestHandler handler(RequestHandler::RequestType_GetProfile);
        for (int round = 0; round < 2; ++round) {
            // The behaviour is set again in each round because the first round uses up its five
            // redirections.
            m_service.behave({{"path", "api/start"},
                              {"action", "redirect"},
                              {"status", 302},
                              {"location", "/api/start"},
                              {"times", 5}});
            QCOMPARE(exchange(handler, "GET", m_service.url("api/start")), QString("reply"));
        }
    }

    // These rows call the rule itself with made-up addresses; nothing is sent. "body" says whether
    // the follow-up would carry the form.
    void redirectionPolicy_data()
    {
        QTest::addColumn<QUrl>("from");
        QTest::addColumn<QUrl>("to");
        QTest::addColumn<bool>("body");
        QTest::addColumn<bool>("allowed");
        // Leaving https for http is refused even without a body, and even on the same host.
        QTest::newRow("https to http")
            << QUrl("https://a.example/x") << QUrl("http://a.example/y") << false << false;
        QTest::newRow("https to https other host without body")
            << QUrl("https://a.example/x") << QUrl("https://b.example/y") << false << true;
        QTest::newRow("https to https other host with body")
            << QUrl("https://a.example/x") << QUrl("https://b.example/y") << true << false;
        // The origins are equal although written differently: host names ignore case and 443 is
        // the default port of https. A plain text comparison would refuse this row.
        QTest::newRow("same origin with body")
            << QUrl("https://a.example/x") << QUrl("https://A.example:443/y") << true << true;
        QTest::newRow("other port with body")
            << QUrl("http://a.example/x") << QUrl("http://a.example:81/y") << true << false;
        // A change of scheme alone makes another origin, so the body may not follow even to the
        // more secure address; the next row but one shows the same step allowed without a body.
        QTest::newRow("http to https with body")
            << QUrl("http://a.example/x") << QUrl("https://a.example/y") << true << false;
        QTest::newRow("http upgrade without body")
            << QUrl("http://a.example/x") << QUrl("https://a.example/y") << false << true;
        // A target that is not a web address is refused even without a body, so a server cannot
        // point the handler at a local file.
        QTest::newRow("file scheme") << QUrl("http://a.example/x") << QUrl("file:///etc/passwd") << false
                                     << false;
    }

    void redirectionPolicy()
    {
        QFETCH(QUrl, from);
        QFETCH(QUrl, to);
        QFETCH(bool, body);
        QFETCH(bool, allowed);
        QCOMPARE(RequestHandler::redirectionAllowed(from, to, body), allowed);
    }

    void replies_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("nullDocument");

        // A JSON error document counts as an answer for the caller to read, whatever its error
        // status; the 401 and 422 rows both expect replyReady with a document.
        const QJsonObject errors{{"errors", QJsonArray{QJsonObject{{"title", "Unauthenticated."}}}}};
        const QString errorBody = QString::fromUtf8(QJsonDocument(errors).toJson());
        QTest::newRow("401 error document is a reply")
            << QJsonObject{{"action", "status"}, {"status", 401}, {"body", errorBody}} << "reply" << false;
        QTest::newRow("422 error document is a reply")
            << QJsonObject{{"action", "status"}, {"status", 422}, {"body", errorBody}} << "reply" << false;
        // The unusual reason phrase shows that the text quotes what the server sent and not a
        // standard name for 404. With no JSON body, the error status becomes a network failure.
        QTest::newRow("404 empty") << QJsonObject{{"action", "status"},
                                                  {"status", 404},
                                                  {"body", ""},
                                                  {"reason", "Gone Fishing"}}
                                   << "Problem with network (404: Gone Fishing). Verify your connection. If "
                                      "the problem remains, please "
                                      "contact support."
                                   << true;
        // A success without content is a reply with a null document, so whoever receives
        // replyReady has to cope with one.
        QTest::newRow("204 empty") << QJsonObject{{"action", "status"}, {"status", 204}} << "reply" << true;
        // A success status is not enough: a body that is not JSON ends in a failure, with a text
        // that differs from the network one.
        QTest::newRow("200 HTML") << QJsonObject{{"action", "status"},
                                                 {"status", 200},
                                                 {"body", "<html><body>hi</body></html>"},
                                                 {"content_type", "text/html"}}
                                  << "The server returned an unexpected result. Please try again. If the "
                                     "problem remains, please contact "
                                     "support."
                                  << true;
    }

    void replies()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(QString, outcome);
        QFETCH(bool, nullDocument);
        // The rows leave the path out, so it is added here to match the address requested below.
        behaviour.insert("path", "api/start");
        m_service.behave(behaviour);
        RequestHandler handler(RequestHandler::RequestType_GetProfile);
        QJsonDocument document;
        QCOMPARE(exchange(handler, "GET", m_service.url("api/start"), &document), outcome);
        // For the failing rows the "nullDocument" column is not looked at, since no document was
        // handed over.
        if (outcome == QLatin1String("reply"))
            QCOMPARE(document.isNull(), nullDocument);
    }

    // No answer may fill the memory or hold an exchange for good: one past the size cap, announced
    // or streamed without a length, and one that never comes, each end the exchange with their own
    // text, the streamed one stopped on its way.
    void boundedAnswers_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        // Goes to KyReplyLimits::setTimeLimitMs(); 0 is also the value the test puts back when it
        // ends.
        QTest::addColumn<int>("timeLimitMs");
        QTest::addColumn<int>("breach");
        // The sizes are derived from the real cap, so the rows stay just over or far over it if
        // the cap is changed.
        const double cap = double(KyReplyLimits::maxBytes(KyReplyLimits::Answer_Record));
        QTest::newRow("announced over the cap")
            << QJsonObject{{"action", "flood"}, {"bytes", cap + 1}, {"announce", true}} << 0
            << int(KyReplyLimits::Breach_TooLarge);
        // Far over it, past what the system's socket buffers take in before the reply is stopped.
        QTest::newRow("streamed over the cap") << QJsonObject{{"action", "flood"}, {"bytes", 16 * cap}} << 0
                                               << int(KyReplyLimits::Breach_TooLarge);
        // The service holds back for 600 s against a limit of 1.5 s, so only the handler's own
        // limit can end this exchange in time.
        QTest::newRow("never answered") << QJsonObject{{"action", "hold"}, {"seconds", 600}} << 1500
                                        << int(KyReplyLimits::Breach_TooLong);
        // The limit covers the whole exchange, redirections included: two hops of a second each.
        QTest::newRow("redirected, then slow")
            << QJsonObject{{"action", "redirect"}, {"location", "/api/moved"}, {"wait", 1}} << 1500
            << int(KyReplyLimits::Breach_TooLong);
    }

    // Does not use exchange(), whose 15 s wait may be too short for the large streamed answer;
    // this test waits up to 120 s.
    void boundedAnswers()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(int, timeLimitMs);
        QFETCH(int, breach);
        behaviour.insert("path", "api/getProfile");
        m_service.behave(behaviour);
        // The second hop also waits one second. Each hop alone stays under the 1500 ms limit, but
        // together they take 2 s, so the row fails if the clock restarts at each redirection.
        if (behaviour.value("action").toString() == QLatin1String("redirect"))
            m_service.behave(
                {{"path", "api/moved"}, {"action", "status"}, {"status", 200}, {"body", "{}"}, {"wait", 1}});
        // The limit is static, shared by all handlers, and is set before this handler is created
        // and sends its request.
        KyReplyLimits::setTimeLimitMs(timeLimitMs);
        // The check macros return from the function when they fail, so a plain call at the end
        // could be skipped and leave later tests with a limit of 1.5 s.
        const auto restore = qScopeGuard([] { KyReplyLimits::setTimeLimitMs(0); });
        RequestHandler handler(RequestHandler::RequestType_GetProfile);
        QSignalSpy ready(&handler, &RequestHandler::replyReady);
        QSignalSpy failed(&handler, &RequestHandler::requestFailed);
        handler.sendGetRequest(RequestHandler::buildRequest(m_service.url("api/getProfile")));
        QVERIFY(KyWait::until([&] { return ready.count() + failed.count() > 0; }, 120000));
        QCOMPARE(ready.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The expected text is built by the same function with the record cap, so the test checks
        // which breach was reported without repeating the wording.
        QCOMPARE(failed.first().first().toString(),
                 KyReplyLimits::failureText(KyReplyLimits::Breach(breach),
                                            KyReplyLimits::maxBytes(KyReplyLimits::Answer_Record)));
        // Stopped on its way: the network layer reads ahead, but never the whole of it.
        if (behaviour.contains("bytes") && !behaviour.value("announce").toBool()) {
            const double bytes = behaviour.value("bytes").toDouble();
            // The record may gain its "sent" count only after the handler has reported the
            // failure, so it is polled for up to 60 s instead of being read at once.
            QTRY_VERIFY_WITH_TIMEOUT(m_service.requests().first().toObject().contains("sent"), 60000);
            QVERIFY(m_service.requests().first().toObject().value("sent").toDouble() < bytes);
        }
    }

    // Each kind of answer has its own bound: a profile, an account's record, of 5 MB is refused,
    // as is a tutorial catalogue of that size, while the games world's data, the largest
    // document of the service, is read.
    void boundsByKind_data()
    {
        // The enum values travel as int, which test columns can hold without a meta-type
        // declaration, and are cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("profile") << int(RequestHandler::RequestType_GetProfile) << "api/getProfile"
                                 << int(KyReplyLimits::Answer_Record);
        QTest::newRow("tutorials") << int(RequestHandler::RequestType_GetTutorials) << "api/tutorials"
                                   << int(KyReplyLimits::Answer_Catalogue);
        QTest::newRow("world data") << int(RequestHandler::RequestType_GetWorldData) << "api/getWorldData"
                                    << int(KyReplyLimits::Answer_WorldData);
    }

    void boundsByKind()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(int, kind);
        // One size for all the rows, so that only the kind of answer decides between refusal and
        // reply.
        constexpr qint64 size = 5 * 1000 * 1000;
        const qint64 bound = KyReplyLimits::maxBytes(KyReplyLimits::AnswerKind(kind));
        m_service.behave({{"path", path}, {"action", "flood"}, {"bytes", double(size)}, {"announce", true}});
        RequestHandler handler{RequestHandler::RequestType(type)};
        QJsonDocument document;
        const QString outcome = exchange(handler, "GET", m_service.url(path), &document);
        // The expected end follows from the bound that belongs to the row's kind. The handler is
        // given only its request type, so a type tied to the wrong kind shows up as the wrong end
        // or the wrong bound in the text.
        if (size > bound) {
            QCOMPARE(outcome, KyReplyLimits::failureText(KyReplyLimits::Breach_TooLarge, bound));
        } else {
            QCOMPARE(outcome, QStringLiteral("reply"));
            QVERIFY(document.isObject());
        }
    }

    void credentialsAreMaskedInLogs()
    {
        // The secrets sit at three depths: at the top, in an object inside an array, and in an
        // object nested in that one.
        const QJsonDocument reply = QJsonDocument::fromJson(
            R"({"access_token":"AT","data":[{"attributes":{"refresh_token":"RT","name":"bob",
                "nested":{"client_secret":"CS","password_confirmation":"PW"}}}]})");
        const QString logged = KyLogMask::maskedJson(reply);
        // Each value is searched for with its quotes, as short strings such as "AT" could
        // otherwise match part of some other text.
        for (const char *secret : {"AT", "RT", "CS", "PW"})
            QVERIFY2(!logged.contains(QString("\"%1\"").arg(secret)), qPrintable(logged));
        QVERIFY(logged.contains("\"bob\""));
        QCOMPARE(KyLogMask::headerLine("Authorization", "Bearer AT"), QByteArray("Authorization->***"));
        // The lower-case spelling must be masked too: header names are not case-sensitive.
        QCOMPARE(KyLogMask::headerLine("set-cookie", "s=1"), QByteArray("set-cookie->***"));
        QCOMPARE(KyLogMask::headerLine("Accept", "application/json"), QByteArray("Accept->application/json"));
    }

    // Personal fields are masked like credentials, under every spelling the web service, the
    // profile record and the forms use; the answer's shape and every other value stay.
    void personalFieldsMaskedInLogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("masked");
        // Each name is also its row's title, so a failure names the spelling that was missed.
        for (const char *name : {"email",        "Mail",           "emailConf",    "phone_number",
                                 "PhoneNumber",  "phoneNumber",    "firstname",    "Firstname",
                                 "lastname",     "LAST_NAME",      "zip",          "Zip",
                                 "postal_code",  "birthday_year",  "BirthdayYear", "birthdayYear",
                                 "facebookId",   "FacebookID",     "instagramId",  "youtubeId",
                                 "snapchatId",   "twitterId",      "linkedInId",   "LinkedInID",
                                 "address",      "street_address", "access_token", "client_secret",
                                 "new_password", "Authorization",  "Set-Cookie"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Other services' and forms' spellings: what the field holds decides, whatever the
        // separators ('.' among them) and the words around it.
        for (const char *name :
             {"E.Mail",         "e-mail",        "EMail",           "user_email", "emails",
              "contact.emails", "Tel",           "tel_number",      "telephone",  "mobile_phone",
              "MobileNumber",   "phone.home",    "first.name",      "first_name", "FirstName",
              "given_name",     "family-name",   "middleName",      "surname",    "full.name",
              "address_line1",  "AddressLine2",  "billing_address", "street",     "city",
              "City",           "home_city",     "region",          "zip_code",   "postal",
              "postalCode",     "date_of_birth", "birth.place",     "BirthDate",  "login",
              "username",       "user_name"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Ordinary fields stay readable: a sound's or a list's name, and words in which those
        // letters only happen to stand (velocity, telemetry, microphone).
        for (const char *name :
             {"name",         "id",          "type",     "serial_number", "dissociation_scheduled",
              "created_at",   "music_level", "country",  "avatar",        "Accept",
              "Content-Type", "os_name",     "filename", "styleName",     "nameForDevice",
              "velocity",     "opacity",     "capacity", "telemetry",     "hotel",
              "microphone",   "title",       "detail",   "last_login_at"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }

    void personalFieldsMaskedInLogs()
    {
        QFETCH(QString, name);
        QFETCH(bool, masked);
        // "V4lue" is spelled so that it cannot occur in a field name; finding it in the log means
        // that the value got through. The null field is there to pass through the masking as well.
        const QJsonObject attributes{{name, "V4lue"}, {"other", "kept"}, {"missing", QJsonValue::Null}};
        const QJsonDocument reply(QJsonObject{
            {"data", QJsonArray{QJsonObject{{"type", "users"}, {"id", 7}, {"attributes", attributes}}}}});
        const QString logged = KyLogMask::maskedJson(reply);
        QCOMPARE(logged.contains("V4lue"), !masked);
        // Only the value may be hidden: the field's name stays in the log, followed directly by
        // the colon as in compact JSON.
        QVERIFY2(logged.contains(QString("\"%1\":").arg(name)), qPrintable(logged));
        QVERIFY(logged.contains("\"other\":\"kept\""));
        QVERIFY(logged.contains("\"id\":7"));
        // Header lines must follow the same naming rules as JSON fields, so each row is checked in
        // both forms.
        const QByteArray header = KyLogMask::headerLine(name.toLatin1(), "V4lue");
        QCOMPARE(header.contains("V4lue"), !masked);
        // A number (a birth year is one in some answers) is masked too.
        const QString number = KyLogMask::maskedJson(QJsonDocument(QJsonObject{{name, 1991}}));
        // The field stands at the top level here, so this also shows that masking does not depend
        // on the "data" and "attributes" wrapping.
        QCOMPARE(number.contains("1991"), !masked);
    }

    // Personal data nested anywhere in an answer, and an e-mail address under an ordinary name (a
    // login made of the address), are masked; what is around them stays.
    void personalDataAtAnyDepth()
    {
        // "name" is an ordinary field, so its value is hidden only because it is an e-mail
        // address. The owner's address sits in an array inside an array, which a walk through
        // objects alone would miss.
        const QJsonDocument reply = QJsonDocument::fromJson(R"({"data":[{"type":"users","id":9,
            "attributes":{"name":"erin.private@studio.online","title":"Sound 1",
                "contact":{"emails":["erin@home.example","erin@work.example"],"first.name":"Erinna",
                           "numbers":[{"Tel":"+33698765432","kind":"home"}],"empty":[]},
                "profile":{"address":{"line1":"12 rue Quillfeather","city":"Brest"}}}}],
            "meta":{"owner":[[{"user_email":"owner@velto.example"}]]}})");
        const QString logged = KyLogMask::maskedJson(reply);
        // Fragments are searched for rather than whole values, so a mask that hid only part of an
        // address or number would fail too.
        for (const char *value :
             {"erin.private", "erin@", "Erinna", "698765432", "Quillfeather", "Brest", "owner@velto"})
            QVERIFY2(!logged.contains(QLatin1String(value)), qPrintable(logged));
        // A list under a masked name is replaced as a whole: "emails" becomes a single "***" and
        // does not show how many there were. A list under an ordinary name keeps its brackets,
        // even when empty.
        for (const char *kept :
             {"\"title\":\"Sound 1\"", "\"kind\":\"home\"", "\"id\":9", "\"type\":\"users\"",
              "\"emails\":\"***\"", "\"Tel\":\"***\"", "\"empty\":[]"})
            QVERIFY2(logged.contains(QLatin1String(kept)), qPrintable(logged));
    }

    // An answer of a megabyte is logged in short: its size, its shape and its first entries,
    // masked; the handler still hands the whole answer on.
    void largeAnswerLoggedInShort()
    {
        QJsonArray data;
        // Each entry takes about 95 bytes in compact form, so 20000 of them make roughly 1.9
        // million bytes, well over the million checked below.
        for (int i = 0; i < 20000; ++i)
            data.append(QJsonObject{{"id", i},
                                    {"type", "va-rezes"},
                                    {"attributes", QJsonObject{{"title", QStringLiteral("Game %1").arg(i)},
                                                               {"email", "erin.private@studio.online"}}}});
        const QJsonObject answer{{"data", data}, {"meta", QJsonObject{{"total", 20000}}}};
        const int bytes = QJsonDocument(answer).toJson(QJsonDocument::Compact).size();
        QVERIFY(bytes > 1000000);
        m_service.behave(
            {{"path", "api/getWorldData"}, {"action", "status"}, {"status", 200}, {"body", answer}});
        // Has to be in place before the exchange, since the line is logged while the answer is
        // being handled.
        LogRecorder log;
        RequestHandler handler(RequestHandler::RequestType_GetWorldData);
        QJsonDocument received;
        QCOMPARE(exchange(handler, "GET", m_service.url("api/getWorldData"), &received),
                 QStringLiteral("reply"));
        // Shortening is for the log only: the receiver must still get all 20000 entries.
        QCOMPARE(received.object().value("data").toArray().size(), 20000);

        // The first entry's title picks out the answer's line; exactly one match means that the
        // answer is logged once and not a second time in full.
        const QStringList lines = log.matching(QtDebugMsg, QStringLiteral("\"Game 0\""));
        QCOMPARE(lines.size(), 1);
        const QString line = lines.first();
        QVERIFY2(line.size() < 8192, qPrintable(QString::number(line.size())));
        // The size as received (the service writes spaces the compact form has not).
        const QRegularExpressionMatch size = QRegularExpression("^answer of (\\d+) bytes").match(line);
        QVERIFY2(size.hasMatch() && size.captured(1).toInt() >= bytes, qPrintable(line.left(200)));
        // The shortened form gives a list's full length in brackets, so the log still tells how
        // many entries came.
        QVERIFY2(line.contains(QLatin1String("\"data\":[20000]")), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String("\"Game 2\"")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("\"Game 19999\"")), qPrintable(line));
        // The shown entries hold an e-mail address as well, so this checks that the short form is
        // masked and not just cut.
        QVERIFY2(!line.contains(QLatin1String("erin.private")), qPrintable(line));
    }

    void unreachableHost()
    {
        RequestHandler handler(RequestHandler::RequestType_GetProfile);
        // A port nobody listens on: the exchange fails before any HTTP status.
        LocalService *gone = new LocalService;
        // The address has to be read while the service still exists; deleting the service then
        // frees the port, which leaves an address where a connection is refused.
        const QUrl url = gone->url("api/start");
        delete gone;
        const QString result = exchange(handler, "GET", url);
        // With no HTTP status to report, the brackets hold the network error instead, hence the
        // search for "refused".
        QVERIFY2(result.startsWith("Problem with network (") && result.contains("refused"),
                 qPrintable(result));
    }

    // With "--local" the password goes to the local service: only to this computer over http,
    // or over https.
    void localServiceAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("loopback") << "http://127.0.0.1:8787/" << true;
        // Any address starting with 127 is loopback, not just 127.0.0.1.
        QTest::newRow("other loopback") << "http://127.5.6.7/" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:8787/" << true;
        // Scheme and host are compared without regard to case.
        QTest::newRow("localhost") << "HTTP://LocalHost:8787" << true;
        QTest::newRow("https anywhere") << "https://service.example/" << true;
        // An address on a private network still belongs to another computer, so plain http to it
        // is refused.
        QTest::newRow("private address") << "http://10.1.2.3:8787/" << false;
        QTest::newRow("named host") << "http://service.example/" << false;
        // This is a host name that merely begins like the loopback address; a check on the
        // beginning of the text would let it through.
        QTest::newRow("loopback look-alike") << "http://127.0.0.1.evil.example/" << false;
        // The host alone is not enough: a loopback address with a scheme other than http or https
        // is refused.
        QTest::newRow("other scheme") << "ftp://127.0.0.1/" << false;
        QTest::newRow("file") << "file:///tmp/service" << false;
    }

    void localServiceAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        KyServerConfig::setModes(false, true);
        // Clears any address set earlier, so that the one judged is the row's, taken from the
        // environment variable.
        KyServerConfig::setLocalBaseUrl(QUrl());
        qputenv("KY_LOCAL_SERVICE_URL", address.toUtf8());
        // Must be announced before the call that logs it. Qt Test also fails the row if the
        // message never comes, so this checks that the refusal is logged.
        if (!allowed)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Local service address refused"));
        const QUrl base = KyServerConfig::baseUrl();
        const QString problem = KyServerConfig::localServiceProblem();
        // The environment and the modes are restored before the first comparison, because a
        // failing one returns at once and would leave later tests in local mode.
        qunsetenv("KY_LOCAL_SERVICE_URL");
        KyServerConfig::setModes(false, false);
        // The two results must agree: a refused address gives an empty base and an explanation, an
        // accepted one gives a base and no explanation.
        QCOMPARE(base.isEmpty(), !allowed);
        QCOMPARE(problem.isEmpty(), allowed);
        if (!allowed)
            QVERIFY2(problem.contains("127.0.0.1, ::1 or localhost"), qPrintable(problem));
    }
    // The registration and profile-update forms send the picked avatar through KyFormPart: the
    // file's own name never reaches the part's header, as a standard parser reads it.
    void fileNamesInForms_data() { SentForm::hostileFileNameRows(); }
    // Creates a real file under the row's name, sends it in a form and compares the parsed result
    // with the name expected in the header.
    void fileNamesInForms()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, sentName);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(fileName);
        {
            // The inner block closes the file, and so writes out its content, before the form part
            // reads it.
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
            file.write("picture");
        }
        KyFormPart avatar;
        QVERIFY(KyFormPart::file(QStringLiteral("avatar"), path, &avatar));
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // A fixed boundary takes the place of the random one Qt would generate, so the posted
        // bytes are the same on each run.
        multiPart->setBoundary("Boundary0123456789");
        // The text part goes first, which is why the avatar is looked up at index 1 below.
        multiPart->append(
            KyFormPart::text(QStringLiteral("email"), QStringLiteral("me@example.org")).toHttpPart());
        multiPart->append(avatar.toHttpPart());
        const QJsonArray parts = SentForm::post(multiPart).parts();
        QCOMPARE(parts.size(), 2);
        const QJsonObject sent = parts.at(1).toObject();
        // The whole parameter list is compared, so a quote or semicolon in a file name that added
        // a parameter or cut one short would be noticed.
        QCOMPARE(sent.value("params").toArray(),
                 (QJsonArray{QJsonArray{"form-data", ""}, QJsonArray{"name", "avatar"},
                             QJsonArray{"filename", sentName}}));
        // Exactly two headers: a line break in a file name must not have started a third.
        QCOMPARE(sent.value("headers").toArray().size(), 2);
        // The content is recorded in hex and must come back unchanged, which shows that the header
        // ended where it should.
        QCOMPARE(QByteArray::fromHex(sent.value("body_hex").toString().toLatin1()), QByteArray("picture"));
    }
};

// Runs under QCoreApplication, so no display is needed, yet there is an event loop for the network
// and the signals. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestRequestHandler)
#include "tst_requesthandler.moc"
