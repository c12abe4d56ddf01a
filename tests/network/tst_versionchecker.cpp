/*
 * Drives VersionChecker through its signals and compares what it emits, the requests the local
 * service recorded and the message boxes it raised. A typical test tells m_service what to answer,
 * builds a checker, and hands the launch to run(), which turns the event loop until an outcome
 * arrives and returns it as a Check. The rows of the _data() functions feed the test of the same
 * name. The service, the base URL, the time limit and the message handler are shared by the whole
 * process, so init() resets the service and the recorded boxes, and tests that change the others
 * put them back before they end.
 */
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "VersionChecker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QThread>
#include <QtTest>

#include <unistd.h>

namespace {

// The bytes of memory the process holds now.
qint64 residentBytes()
{
    // The second field of statm counts resident pages, so 2560 pages of 4096 bytes come out as
    // 10485760 bytes. Where the file cannot be opened the result is 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The longest time the thread it lives on went without turning its event loop, while it ticks.
class Heartbeat : public QObject
{
public:
    // The clock starts before the timer so that the very first gap is measured too. The object has
    // to live on the thread it watches, and a gap enters the result when the next tick comes, not
    // while the thread is still held up.
    Heartbeat()
    {
        m_timer.setInterval(10);
        // restart() returns the milliseconds since the last tick and starts counting again. A loop
        // that turns freely gives about 10; one blocked for 300 ms delivers its timeout late and
        // leaves about 300 here.
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The threads the warnings holding a text were written on.
QList<QThread *> &warningThreads()
{
    // Kept behind a function because a plain message handler has no object to store its findings
    // in. The pointers are compared with the current thread and not dereferenced, so a thread that
    // has ended meanwhile does no harm.
    static QList<QThread *> threads;
    return threads;
}
QString &watchedWarning()
{
    static QString text;
    return text;
}
// The handler found in place when the recording one is installed. It receives the messages passed
// on and is put back once the check has run.
QtMessageHandler s_previousHandler = nullptr;
void recordWarningThread(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt calls the handler on the thread that wrote the message, so currentThread() names the
    // writer. Messages go on to the previous handler whether they match or not, which keeps the
    // test framework's own log working.
    if (type == QtWarningMsg && message.contains(watchedWarning()))
        warningThreads() << QThread::currentThread();
    s_previousHandler(type, context, message);
}

} // namespace

// The update-server client against the local service: the query it sends, the ranking of the
// releases it gets back, and every way the check can fail.
class TestVersionChecker : public QObject
{
    Q_OBJECT

private:
    // One service serves the whole class. Its list of requests grows until reset(), so a test that
    // counts requests for a second run has to reset it in between.
    LocalService m_service;
    // The informative texts of the message boxes, as the box shows them: rich text when it
    // looks like it.
    QStringList m_messageBoxes;

    // Turns a box's text into what a reader sees. Escaped markup inside rich text comes back as
    // literal characters, &lt;b&gt; as <b>, while markup that was left unescaped loses its tags;
    // comparing the result therefore tells whether text from the server was shown or interpreted.
    static QString shownText(const QString &text)
    {
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }

    // Builds one update file in the service's JSON. The id also makes the hash (3 gives h3), and
    // the single part spans the whole file: 100 bytes, with both ends of the range 0 to 99
    // counted.
    static QJsonObject file(int id, const QStringList &types)
    {
        return {{"id", id},
                {"hash", QStringLiteral("h%1").arg(id)},
                {"size", 100},
                {"update_file_type", QJsonArray::fromStringList(types)},
                {"update_file_parts",
                 QJsonArray{QJsonObject{{"size", 100}, {"min_range", 0}, {"max_range", 99}, {"hash", "p"}}}}};
    }

    // Builds a release that is open to all, with a two-line change log, unless extra says
    // otherwise. The ids of its files are what the tests later recognise it by.
    static QJsonObject release(int major, int minor, int patch, const QJsonArray &files,
                               const QJsonObject &extra = {})
    {
        QJsonObject object{{"major", major},
                           {"minor", minor},
                           {"patch", patch},
                           {"suffix", ""},
                           {"changelog", "line 1\nline 2"},
                           {"authorization", "all"},
                           {"update_files", files}};
        // insert() replaces a key that is already there, so extra can both add a warning and
        // override a default such as "authorization" or "changelog".
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }

    void setReleases(const QString &project, const QJsonArray &releases)
    {
        m_service.control("releases", QJsonObject{{"project", project}, {"releases", releases}});
    }

    // The outcome of one run. Both lists stay empty on a timeout or when more than one signal
    // came, so a test that finds five arguments in finished, or two in failed, has also shown that
    // the check ended exactly once.
    struct Check
    {
        QList<QVariant> finished;
        QList<QVariant> failed;
        int requests = 0;
    };

    // Runs start and waits for the checker to finish or fail. The spies are connected before
    // start() is called, so a signal emitted from within launch() is counted as well.
    Check run(VersionChecker &checker, const std::function<void()> &start, int timeoutMs = 15000)
    {
        QSignalSpy finished(&checker, &VersionChecker::finished);
        QSignalSpy failed(&checker, &VersionChecker::failed);
        start();
        Check check;
        if (!KyWait::until([&] { return finished.count() + failed.count() > 0; }, timeoutMs))
            return check;
        // Turns the loop a little longer so that a second outcome, such as failed after finished,
        // can still arrive and be counted below.
        QTest::qWait(50);
        if (finished.count() + failed.count() != 1)
            return check;
        check.finished = finished.isEmpty() ? QList<QVariant>() : finished.first();
        check.failed = failed.isEmpty() ? QList<QVariant>() : failed.first();
        // Counts what the service has recorded since its last reset, not since this run began.
        check.requests = m_service.requests().size();
        return check;
    }

    // Takes the files from the third argument of finished, so the caller must first make sure the
    // list is not empty. The ids are sorted because the tests compare which files were chosen, not
    // the order they are listed in.
    static QList<int> fileIds(const QList<QVariant> &finished)
    {
        QList<int> ids;
        for (const VersionChecker::UpdateFile &file :
             finished.at(2).value<QList<VersionChecker::UpdateFile>>())
            ids << file.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QCoreApplication::setApplicationVersion("2.8.0");
        // The spies store signal arguments as QVariant, which needs these types known to the
        // meta-type system by name before the first spy is made.
        qRegisterMetaType<Version>("Version");
        qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
        qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        KyServerConfig::setLocaleName("en_US");
        // Message boxes are answered at once, as a user would click OK.
        connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
                [this](int boxId, int, QString, QString, QString info) {
                    m_messageBoxes << shownText(info);
                    // The answer is posted to the event loop instead of given here, so accept()
                    // runs after the signal's emission has returned.
                    QTimer::singleShot(0, this,
                                       [boxId] { MessageDialogAnnouncer::getInstance()->accept(boxId, 0); });
                });
    }

    // Qt Test calls this before each test function and before each row of its data, so no row sees
    // the requests, behaviours or boxes of the one before.
    void init()
    {
        m_service.reset();
        m_messageBoxes.clear();
    }

    void vocabulary()
    {
        QCOMPARE(VersionChecker::projectToString(VersionChecker::Project_KyZidurSSoundbank),
                 QString("di-ridev I Soundbank"));
        // Values outside the enumerations: an unknown project has an empty name, and an unknown
        // authorization level reads as "all".
        QCOMPARE(VersionChecker::projectToString(VersionChecker::Project(5)), QString());
        QCOMPARE(VersionChecker::authToString(VersionChecker::AuthorizationLevel(7)), QString("all"));
        // Indexed by role. Roles 0 and 1 share level 0, and from there on the level is one below
        // the role, so role 6 gives 5.
        const QList<int> levels{0, 0, 1, 2, 3, 4, 5};
        for (int role = 0; role <= 6; ++role)
            QCOMPARE(int(VersionChecker::roleToAuth(KyProfile::Role(role))), levels.at(role));
        // The expected message has to be announced before the call that writes it, and the test
        // fails if it never comes. Role 7 is past the table and falls back to Authorization_All.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Unknown role.*"));
        QCOMPARE(VersionChecker::roleToAuth(KyProfile::Role(7)), VersionChecker::Authorization_All);
        VersionChecker::UpdateFile updateFile;
        updateFile.id = 3;
        updateFile.hash = "ab";
        updateFile.version = Version(1, 2, 0);
        updateFile.parts << VersionChecker::UpdateFilePart{"cd", 4, 0, 3, {}};
        QString text;
        // The temporary QDebug writes into text and is gone at the end of the statement, so the
        // string is complete when it is checked. The type was not set above, so the 1 expected in
        // the output is the value a new UpdateFile starts with.
        QDebug(&text) << updateFile;
        QVERIFY2(text.startsWith("UpdateFile(id:3, hash:\"ab\", type:1, version:"), qPrintable(text));
        QVERIFY2(
            text.contains(", size:0, parts:(UpdateFilePart(hash:\"cd\", size:4, minRange:0, maxRange:3))) "),
            qPrintable(text));
    }

    // Each row gives the checker's inputs and the query string they must produce. A default
    // Version() as compatVersion stands for no compatibility request, and neither compat_
    // parameter is then expected.
    void query_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<Version>("local");
        QTest::addColumn<int>("compatProject");
        QTest::addColumn<Version>("compatVersion");
        QTest::addColumn<bool>("ignoreMilestones");
        QTest::addColumn<QString>("query");
        // The letters in front of the serial are dropped and its zeros kept: KT00001234 is sent as
        // the eight digits 00001234.
        QTest::newRow("firmware with serial") << 1 << "di-radud"
                                              << "KT00001234" << Version(1, 2, 3) << 9 << Version() << false
                                              << "project=di-radud&auth=beta&version=1.2.3&ignoreMilestones="
                                                 "0&serial_number=00001234&lang=en_US";
        // For project 3 the number is seven digits wide, so 1234 is filled up to 0001234. The
        // suffix of the version is sent with it, and the space in the name becomes %20.
        QTest::newRow("short serial padded")
            << 3 << "di-ridev I"
            << "1234" << Version(1, 2, 3, "beta2") << 9 << Version() << true
            << "project=di-ridev%20I&auth=beta&version=1.2.3-beta2&ignoreMilestones=1&serial_number=0001234"
               "&lang=en_US";
        // A serial without a numeric tail (every simulated instrument's) is left out, not sent
        // as zeros naming another instrument.
        QTest::newRow("simulated Pro serial left out")
            << 1 << "di-radud"
            << "SIMPRO000001" << Version(1, 2, 3) << 9 << Version() << false
            << "project=di-radud&auth=beta&version=1.2.3&ignoreMilestones=0&lang=en_US";
        QTest::newRow("letters at the end left out")
            << 3 << "di-ridev I"
            << "KT12345AB" << Version(1, 2, 3) << 9 << Version() << false
            << "project=di-ridev%20I&auth=beta&version=1.2.3&ignoreMilestones=0&lang=en_US";
        // The last seven characters here are -123456, which a plain conversion to a number would
        // accept as negative. The row makes sure that such a serial is left out too.
        QTest::newRow("sign in the tail left out")
            << 3 << "di-ridev I"
            << "S-123456" << Version(1, 2, 3) << 9 << Version() << false
            << "project=di-ridev%20I&auth=beta&version=1.2.3&ignoreMilestones=0&lang=en_US";
        // A serial is set but must not appear in the query. This row also carries a valid
        // compatibility version, so compat_project (the name of project 1) and compat_version are
        // expected just before lang.
        QTest::newRow("soundbank sends no serial")
            << 2 << "di-radud Soundbank"
            << "KT00001234" << Version(1, 0, 0) << 1 << Version(3, 1, 0) << false
            << "project=di-radud%20Soundbank&auth=beta&version=1.0.0&ignoreMilestones=0&compat_project=di-"
               "radud"
               "&compat_version=3.1.0&lang=en_US";
        QTest::newRow("invalid compatibility version")
            << 7 << "Grand Piano"
            << "" << Version() << 0 << Version() << false
            << "project=Grand%20Piano&auth=beta&version=unkown&ignoreMilestones=0&lang=en_US";
        QTest::newRow("name cannot add a parameter")
            << 8 << "x&auth=dev"
            << "" << Version(0) << 9 << Version() << false
            << "project=x%26auth%3Ddev&auth=beta&version=0.-1.-1&ignoreMilestones=0&lang=en_US";
    }

    void query()
    {
        QFETCH(int, project);
        QFETCH(QString, name);
        QFETCH(QString, serial);
        QFETCH(Version, local);
        QFETCH(int, compatProject);
        QFETCH(Version, compatVersion);
        QFETCH(bool, ignoreMilestones);
        QFETCH(QString, query);
        VersionChecker checker(VersionChecker::Project(project), name);
        checker.setAuthorizationLevel(VersionChecker::Authorization_Beta);
        checker.setLocalVersion(local);
        if (!serial.isEmpty()) {
            // Setting a serial on any project but 1 and 3 is expected to log a critical message.
            // For those two the opposite is checked below: even a serial that is left out of the
            // query must not be reported as an error.
            if (project != 1 && project != 3)
                QTest::ignoreMessage(QtCriticalMsg,
                                     QRegularExpression("Serial number conversion to int failed.*"));
            LogRecorder log;
            checker.setSerialNumber(serial);
            if (project == 1 || project == 3)
                QCOMPARE(log.matching(QtCriticalMsg, QStringLiteral("Serial number")), QStringList());
        }
        const Check check = run(checker, [&] {
            checker.launch(VersionChecker::Project(compatProject), compatVersion, ignoreMilestones);
        });
        // The service has no releases after init(), yet the check must finish and not fail; the
        // interest here is in the request it recorded.
        QCOMPARE(check.finished.size(), 5);
        const QJsonObject request = m_service.requests().first().toObject();
        QCOMPARE(request.value("path").toString(), QString("api/json/versions"));
        // For the rows whose version is unset or incomplete, only the parameters after the version
        // are compared. From "version=unkown&ignoreMilestones=0&lang=en_US" the first section()
        // drops everything up to the version's value and the second drops the value, leaving
        // "ignoreMilestones=0&lang=en_US".
        if (query.contains("unkown") || query.contains("-1"))
            QCOMPARE(request.value("query").toString().section("&version=", 1).section('&', 1),
                     query.section("&version=", 1).section('&', 1));
        else
            QCOMPARE(request.value("query").toString(), query);
    }

    void applicationQueryNamesThePlatform()
    {
        VersionChecker checker(VersionChecker::Project_KyRareziv, "di-zorurev");
        checker.setLocalVersion(Version(2, 8, 0));
        QVERIFY(!run(checker, [&] { checker.launch(); }).finished.isEmpty());
        // The values of os, os_name and arch depend on the machine the test runs on, so only the
        // names of the parameters and their order are fixed.
        const QUrlQuery query(m_service.requests().first().toObject().value("query").toString());
        QStringList keys;
        for (const auto &item : query.queryItems())
            keys << item.first;
        QCOMPARE(keys, QStringList({"project", "auth", "version", "ignoreMilestones", "os", "os_name", "arch",
                                    "lang"}));
    }

    // The local version is 1.0.0 in every row. The columns after the releases are what finished
    // should report: whether something newer exists, the highest version, the ids of the chosen
    // files, the change log's headings from high to low, and the number of warnings.
    void ranking_data()
    {
        QTest::addColumn<QJsonArray>("releases");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QList<int>>("files");
        QTest::addColumn<QStringList>("logVersions");
        QTest::addColumn<int>("warnings");

        QTest::newRow("no release") << QJsonArray() << false << "1.0.0" << QList<int>() << QStringList() << 0;
        // The releases come unsorted. Firmware is offered by files 1, 4 and 3, and 3 wins with
        // version 1.2.0; that release has no Keyboard file, so the next one down, 1.1.0, supplies
        // file 5.
        QTest::newRow("newest per type")
            << QJsonArray{release(1, 0, 0, {file(1, {"Firmware"}), file(2, {"Keyboard"})}),
                          release(1, 2, 0, {file(3, {"Firmware"})}),
                          release(1, 1, 0, {file(4, {"Firmware"}), file(5, {"Keyboard"})})}
            << true << "1.2.0" << QList<int>{3, 5} << QStringList{"1.2.0", "1.1.0", "1.0.0 (current)"} << 0;
        // Both releases reach the change log, but just one of their two warnings is expected. The
        // file of the release that equals the local version is still listed although newer is
        // false.
        QTest::newRow("nothing newer still lists files")
            << QJsonArray{release(0, 9, 0, {file(1, {"Soundbank"})},
                                  {{"warning", QJsonObject{{"title", "T"}, {"text", "x"}}}}),
                          release(1, 0, 0, {file(2, {"Soundbank"})},
                                  {{"warning", QJsonObject{{"title", "T"}, {"text", "y"}}}})}
            << false << "1.0.0" << QList<int>{2} << QStringList{"1.0.0 (current)", "0.9.0"} << 1;
        // Equal versions share one heading. For Firmware the file met first stays (1, not 3),
        // whereas game sound files of the same version add up, so both 2 and 4 are kept.
        QTest::newRow("same version twice")
            << QJsonArray{release(1, 1, 0, {file(1, {"Firmware"}), file(2, {"KygameSoundFile"})}),
                          release(1, 1, 0, {file(3, {"Firmware"}), file(4, {"KygameSoundFile"})})}
            << true << "1.1.0" << QList<int>{1, 2, 4} << QStringList{"1.1.0"} << 0;
        // Within a single release the rule is the other way round: the later file of a type
        // replaces the earlier one, so 2 is kept and 1 is not.
        QTest::newRow("second of a type in one release")
            << QJsonArray{release(1, 1, 0, {file(1, {"Firmware"}), file(2, {"Firmware"})})} << true << "1.1.0"
            << QList<int>{2} << QStringList{"1.1.0"} << 0;
        // An installer is dropped even when it also names Firmware, and type names are
        // case-sensitive, so "firmware" is unknown. Release 2.0.0 is left without files and
        // vanishes from both the result and the change log, which makes 1.1.0 the newest.
        QTest::newRow("installer and unknown types dropped")
            << QJsonArray{release(2, 0, 0,
                                  {file(1, {"Firmware", "SoftwareInstaller"}), file(2, {"firmware"})}),
                          release(1, 1, 0, {file(3, {"Dsp", "Firmware"})})}
            << true << "1.1.0" << QList<int>{3} << QStringList{"1.1.0"} << 0;
        // Game sounds add up within one version only: files 1 and 2 of 1.1.0 both give way to file
        // 3 of 1.2.0.
        QTest::newRow("newer game sounds replace older ones")
            << QJsonArray{release(1, 1, 0, {file(1, {"KygameSoundFile"}), file(2, {"KygameSoundFile"})}),
                          release(1, 2, 0, {file(3, {"KygameSoundFile"})})}
            << true << "1.2.0" << QList<int>{3} << QStringList{"1.2.0", "1.1.0"} << 0;
    }

    void ranking()
    {
        QFETCH(QJsonArray, releases);
        QFETCH(bool, newer);
        QFETCH(QString, version);
        QFETCH(QList<int>, files);
        QFETCH(QStringList, logVersions);
        QFETCH(int, warnings);
        setReleases("di-radud", releases);
        // The name must be the one the releases were set under. It is independent of the
        // enumerator, which is why a soundbank project can be paired with this name.
        VersionChecker checker(VersionChecker::Project_KyZidurSoundbank, "di-radud");
        checker.setLocalVersion(Version(1, 0, 0));
        // Only one row, recognised by its tag, makes the checker warn about a type. Announcing the
        // message for the others would fail them, because an expected message that does not come
        // is an error.
        if (QByteArray(QTest::currentDataTag()).contains("unknown"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*Unhandled file types found:.*"));
        const Check check = run(checker, [&] { checker.launch(); });
        QCOMPARE(check.finished.size(), 5);
        QCOMPARE(check.finished.at(0).toBool(), newer);
        QCOMPARE(check.finished.at(1).value<Version>().toString(), version);
        QCOMPARE(fileIds(check.finished), files);
        // Cuts the HTML at its headings: a piece such as "Version 1.0.0 (current)</h4>..." is
        // reduced to "1.0.0 (current)".
        const QString log = check.finished.at(3).toString();
        QStringList shown;
        for (const QString &heading : log.split("<h4>", Qt::SkipEmptyParts))
            shown << heading.section("</h4>", 0, 0).remove("Version ");
        QCOMPARE(shown, logVersions);
        if (!logVersions.isEmpty())
            QVERIFY(log.contains("<p style=\"font-size:12px; margin-left:15px;\">line 1<br/>line 2</p>"));
        QCOMPARE(check.finished.at(4).toStringList().size(), warnings);
    }

    void warningsRunFromLowToHigh()
    {
        const QJsonObject warnA{{"warning", QJsonObject{{"title", "A"}, {"text", "a\nb"}}}};
        const QJsonObject warnB{{"warning", QJsonObject{{"title", "B"}, {"text", "b"}}}};
        const QJsonObject grey{{"authorization", "beta"}};
        // The releases are given out of order, and the warnings must come back by rising version:
        // A from 1.1.0, then B from 1.2.0. The one in 1.4.0 has a title but no text and yields no
        // entry.
        setReleases("di-radud",
                    {release(1, 2, 0, {file(1, {"Firmware"})}, warnB),
                     release(1, 1, 0, {file(2, {"Firmware"})}, warnA),
                     release(1, 3, 0, {file(3, {"Firmware"})}, grey),
                     release(1, 4, 0, {file(4, {"Firmware"})}, {{"warning", QJsonObject{{"title", "C"}}}})});
        VersionChecker checker(VersionChecker::Project_KyZidurSoundbank, "di-radud");
        checker.setLocalVersion(Version(1, 0, 0));
        const Check check = run(checker, [&] { checker.launch(); });
        QCOMPARE(check.finished.at(4).toStringList(),
                 QStringList({"<h3 style=\"color:red\">A</h3><p>a<br/>b</p>",
                              "<h3 style=\"color:red\">B</h3><p>b</p>"}));
        // A release whose authorization is not "all" carries that level in grey beside its
        // version.
        QVERIFY(check.finished.at(3).toString().contains(
            "Version 1.3.0 <span style=\"color:grey;\"><i>(beta)</i></span></h4>"));
    }

    // The reply's headers are logged with the credential headers masked.
    void replyHeadersMasked()
    {
        // A canned reply replaces the service's usual one, with one header that has to be masked
        // and one that has to stay readable. The second shows that headers are not simply left out
        // of the log.
        m_service.behave({{"path", "api/json/versions"},
                          {"action", "status"},
                          {"status", 200},
                          {"body", "{\"data\":[]}"},
                          {"headers", QJsonArray{QJsonArray{"Set-Cookie", "session=S3cr3tC00kie"},
                                                 QJsonArray{"X-Served-By", "edge-7"}}}});
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        checker.setLocalVersion(Version(1, 0, 0));
        LogRecorder log;
        const Check check = run(checker, [&] { checker.launch(); });
        QCOMPARE(check.finished.size(), 5);
        QCOMPARE(log.matching(QtDebugMsg, QStringLiteral("S3cr3tC00kie")), QStringList());
        // One line for the reply's headers.
        const QStringList headers = log.matching(QtDebugMsg, QStringLiteral("Set-Cookie->***"));
        QCOMPARE(headers.size(), 1);
        QVERIFY2(headers.first().contains(QStringLiteral("X-Served-By->edge-7")),
                 qPrintable(headers.first()));
    }

    // An answer of thousands of releases is read whole but logged in short: its shape and first
    // releases, never the whole of it.
    void largeAnswerLoggedInShort()
    {
        // Each change log holds the same phrase, so every debug line that quotes any part of the
        // answer can be found by it below.
        QJsonArray releases;
        for (int patch = 1; patch <= 4000; ++patch)
            releases.append(release(1, 0, patch, {file(patch, {"Firmware"})},
                                    {{"changelog", QStringLiteral("changes of release %1").arg(patch)}}));
        setReleases("di-radud", releases);
        VersionChecker checker(VersionChecker::Project_KyZidurSoundbank, "di-radud");
        checker.setLocalVersion(Version(1, 0, 0));
        LogRecorder log;
        const Check check = run(
            checker, [&] { checker.launch(); }, 60000);
        QCOMPARE(check.finished.size(), 5);
        // The last release in the answer is also the highest, so reaching 1.0.4000 proves that the
        // whole list was read.
        QCOMPARE(check.finished.at(1).value<Version>().toString(), QStringLiteral("1.0.4000"));
        const QStringList lines = log.matching(QtDebugMsg, QStringLiteral("changes of release"));
        // The single line must stay under 8192 characters, and the array has to show up there as
        // its length, "data":[4000].
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().size() < 8192, qPrintable(QString::number(lines.first().size())));
        QVERIFY2(lines.first().contains(QLatin1String("\"data\":[4000]")), qPrintable(lines.first()));
    }

    void unreadableReplies_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("informative");
        // Valid JSON:API around a broken part: update_files holds the number 3 where an object is
        // expected, so the error arises while the releases are walked, not while the document is
        // parsed.
        const QJsonObject badFile{
            {"data", QJsonArray{QJsonObject{
                         {"type", "releases"},
                         {"id", 1},
                         {"attributes", QJsonObject{{"major", 1}, {"update_files", QJsonArray{3}}}}}}}};
        QTest::newRow("not JSON")
            << "<html>"
            << "The server returned an unexpected response. Please verify your internet connexion.";
        QTest::newRow("not JSON:API")
            << "{\"releases\":[]}"
            << "The server returned an unexpected response. Please verify your internet connexion.";
        QTest::newRow("error document") << "{\"errors\":[{\"id\":1,\"status\":400,\"code\":\"x\",\"title\":"
                                           "\"Bad\",\"detail\":\"project\"}]}"
                                        << "Server error: Bad: project";
        // The server's title and detail contain markup. The box must show it character for
        // character; if it were rendered, shownText() would strip the tags and the comparison
        // would fail.
        QTest::newRow("error document with markup")
            << "{\"errors\":[{\"id\":1,\"status\":400,\"code\":\"x\",\"title\":\"<b>Bad</b>\",\"detail\":"
               "\"<img src='http://127.0.0.1:1/x'> & co\"}]}"
            << "Server error: <b>Bad</b>: <img src='http://127.0.0.1:1/x'> & co";
        QTest::newRow("file not an object")
            << QString::fromUtf8(QJsonDocument(badFile).toJson()) << "Not an object";
    }

    void unreadableReplies()
    {
        QFETCH(QString, body);
        QFETCH(QString, informative);
        m_service.behave(
            {{"path", "api/json/versions"}, {"action", "status"}, {"status", 200}, {"body", body}});
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        checker.setLocalVersion(Version(1, 0, 0));
        const Check check = run(checker, [&] { checker.launch(); });
        // A reply with status 200 that cannot be read ends in finished, not failed: nothing newer,
        // an invalid version and no files. The reason reaches the user through exactly one message
        // box.
        QCOMPARE(check.finished.size(), 5);
        QCOMPARE(check.finished.at(0).toBool(), false);
        QVERIFY(!check.finished.at(1).value<Version>().isValid());
        QVERIFY(fileIds(check.finished).isEmpty());
        QCOMPARE(m_messageBoxes, QStringList({informative}));
    }

    // The rows leave out the path, which failures() adds. The text depends on the body: an empty
    // one gives the status and reason, an error document its title and detail, and anything else a
    // general sentence.
    void failures_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        QTest::addColumn<QString>("text");
        const QString errors =
            "{\"errors\":[{\"id\":1,\"status\":500,\"code\":\"x\",\"title\":\"Oops\",\"detail\":\"down\"}]}";
        QTest::newRow("404 empty")
            << QJsonObject{{"action", "status"}, {"status", 404}, {"reason", "Not Found"}}
            << "Problem with network (404: Not Found). Verify your connection. If the problem "
               "remains, please contact support.";
        QTest::newRow("500 error document")
            << QJsonObject{{"action", "status"}, {"status", 500}, {"body", errors}}
            << "Version check failed: Oops: down";
        QTest::newRow("500 not JSON")
            << QJsonObject{{"action", "status"}, {"status", 500}, {"body", "<html>"}}
            << "The server returned an unexpected result. Please try again. If the "
               "problem remains, please contact support.";
        // One header pair inside the list of headers: braces alone would read as a copy of the
        // pair with some compilers and as a list holding it with others.
        QJsonArray retryAfter;
        retryAfter.append(QJsonArray{"Retry-After", "1"});
        QTest::newRow("429 empty")
            << QJsonObject{{"action", "status"},
                           {"status", 429},
                           {"reason", "Too Many Requests"},
                           {"headers", retryAfter}}
            << "Problem with network (429: Too Many Requests). Verify your connection. If the "
               "problem remains, please contact support.";
        // Without X-RateLimit-Remaining a 429 does not count as a rate limit to wait out, so the
        // error document in its body is reported at once.
        QTest::newRow("429 without a rate-limit header")
            << QJsonObject{{"action", "ratelimit"}, {"omit", "X-RateLimit-Remaining"}}
            << "Version check failed: Too Many Requests: Too Many Attempts.";
    }

    void failures()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(QString, text);
        behaviour.insert("path", "api/json/versions");
        m_service.behave(behaviour);
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        const Check check = run(checker, [&] { checker.launch(); });
        // failed carries the network error first and the text for the user second.
        QCOMPARE(check.failed.size(), 2);
        QCOMPARE(check.failed.at(1).toString(), text);
        // One request for every row, so none of these answers is tried again, not even a 429 that
        // names a Retry-After.
        QCOMPARE(check.requests, 1);
    }

    // A versions answer past the size cap, streamed without a length, or one that never comes:
    // the check fails with the bound's own text, neither as a cancellation nor after reading it all.
    void boundedAnswers_data()
    {
        QTest::addColumn<QJsonObject>("behaviour");
        QTest::addColumn<int>("timeLimitMs");
        QTest::addColumn<int>("breach");
        QTest::newRow("streamed over the cap")
            << QJsonObject{{"action", "flood"},
                           {"bytes", 2 * double(KyReplyLimits::maxBytes(KyReplyLimits::Answer_VersionList))}}
            << 0 << int(KyReplyLimits::Breach_TooLarge);
        // The service holds the request for 600 seconds, so only the limit of 1500 ms can end the
        // check within the time run() allows.
        QTest::newRow("never answered") << QJsonObject{{"action", "hold"}, {"seconds", 600}} << 1500
                                        << int(KyReplyLimits::Breach_TooLong);
    }

    void boundedAnswers()
    {
        QFETCH(QJsonObject, behaviour);
        QFETCH(int, timeLimitMs);
        QFETCH(int, breach);
        behaviour.insert("path", "api/json/versions");
        m_service.behave(behaviour);
        KyReplyLimits::setTimeLimitMs(timeLimitMs);
        // A failing QCOMPARE returns from the function at once. The guard sets the limit back to 0
        // on that path too, so the short limit does not leak into later tests.
        const auto restore = qScopeGuard([] { KyReplyLimits::setTimeLimitMs(0); });
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        const Check check = run(
            checker, [&] { checker.launch(); }, 120000);
        QCOMPARE(check.failed.size(), 2);
        QCOMPARE(check.failed.at(1).toString(),
                 KyReplyLimits::failureText(KyReplyLimits::Breach(breach),
                                            KyReplyLimits::maxBytes(KyReplyLimits::Answer_VersionList)));
        // abort() reports OperationCanceledError, so a breached bound needs another code to be
        // told apart from a user's cancellation.
        QVERIFY(check.failed.at(0).value<QNetworkReply::NetworkError>() !=
                QNetworkReply::OperationCanceledError);
        QVERIFY(m_messageBoxes.isEmpty());
    }

    // A version list of 60 MB, under the bound of any answer but far beyond any list of releases:
    // refused at the bound of its kind as it comes, whether its length is announced or not,
    // without holding up the window's thread and without leaving the process larger.
    void largeVersionList_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("streamed") << false;
    }

    void largeVersionList()
    {
        QFETCH(bool, announced);
        m_service.behave(
            {{"path", "api/json/versions"}, {"action", "flood"}, {"bytes", 60e6}, {"announce", announced}});
        // Taken before the checker exists, so that whatever the check leaves allocated counts as
        // growth. The type is signed, since the process may also have shrunk by the second
        // reading.
        const qint64 before = residentBytes();
        // It ticks while run() turns this thread's event loop, so any work the checker does here
        // without returning to the loop shows up as a long gap.
        Heartbeat heartbeat;
        VersionChecker checker(VersionChecker::Project_KyRareziv, "di-zorurev");
        checker.setLocalVersion(Version(2, 8, 0));
        const Check check = run(
            checker, [&] { checker.launch(); }, 120000);
        QCOMPARE(check.finished.size(), 0);
        QCOMPARE(check.failed.size(), 2);
        QCOMPARE(check.failed.at(1).toString(),
                 KyReplyLimits::failureText(KyReplyLimits::Breach_TooLarge,
                                            KyReplyLimits::maxBytes(KyReplyLimits::Answer_VersionList)));
        QVERIFY2(heartbeat.longestMs() < 1000, qPrintable(QString::number(heartbeat.longestMs())));
        const qint64 grown = residentBytes() - before;
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    // A long list of releases within its bound (a few megabytes of change logs) is read and
    // walked away from the window's thread: a file of a kind the program does not know, which
    // the walk reports, is reported from another thread.
    void versionListReadOffTheWindowsThread()
    {
        // 200 releases with 10000 characters of change log each make about 2 MB. They are numbered
        // 2.7.0 to 2.7.199, all below the local 2.8.0.
        QJsonArray releases;
        for (int i = 0; i < 200; ++i) {
            releases << release(2, 7, i, {file(i + 1, {"SoftwareUpdater"})},
                                {{"changelog", QString(10000, QChar('a' + i % 26))}});
        }
        // The one newer release holds a known file, 500, and the only file of an unknown kind in
        // the list. Hence exactly one warning is expected, and only 500 among the chosen files.
        releases << release(2, 9, 0, {file(500, {"SoftwareUpdater"}), file(501, {"Installer of 2035"})});
        setReleases("di-zorurev", releases);
        // The text to watch for and the empty list must be ready before the handler goes in,
        // because it consults both as soon as a warning is written.
        watchedWarning() = QStringLiteral("Unhandled file types found:");
        warningThreads().clear();
        s_previousHandler = qInstallMessageHandler(recordWarningThread);
        VersionChecker checker(VersionChecker::Project_KyRareziv, "di-zorurev");
        checker.setLocalVersion(Version(2, 8, 0));
        const Check check = run(checker, [&] { checker.launch(); });
        // Put back before the first check below, since a failing check would leave the function
        // with the recording handler still installed.
        qInstallMessageHandler(s_previousHandler);
        QCOMPARE(check.finished.size(), 5);
        QVERIFY(check.finished.at(0).toBool());
        QCOMPARE(fileIds(check.finished), QList<int>{500});
        QCOMPARE(warningThreads().size(), 1);
        QVERIFY(warningThreads().first() != QThread::currentThread());
    }

    void rateLimitWaitsAndGivesUp()
    {
        setReleases("Grand Piano", {release(1, 1, 0, {file(1, {"KysoundFile"})})});
        // A Retry-After that is no number still waits a second before the repeat.
        m_service.behave({{"path", "api/json/versions"}, {"action", "ratelimit"}, {"retry_after", "soon"}});
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        checker.setLocalVersion(Version(1, 0, 0));
        QElapsedTimer clock;
        clock.start();
        // The first request gets the 429 and the repeat gets the releases set above, which makes
        // two requests with at least 1000 ms between start and end.
        Check check = run(checker, [&] { checker.launch(); });
        QVERIFY(clock.elapsed() >= 1000);
        QCOMPARE(check.finished.size(), 5);
        QCOMPARE(check.finished.at(0).toBool(), true);
        QCOMPARE(check.requests, 2);

        // A server that keeps answering 429 ends the check after the allowed repeats.
        m_service.reset();
        m_service.behave(
            {{"path", "api/json/versions"}, {"action", "ratelimit"}, {"retry_after", "0"}, {"times", 50}});
        // One allowed repeat means two requests in all: the first and its repeat. The same checker
        // is launched again here, so a finished check must leave it ready for another.
        checker.setMaxRateLimitRetries(1);
        check = run(checker, [&] { checker.launch(); });
        QCOMPARE(check.failed.size(), 2);
        QCOMPARE(check.failed.at(1).toString(),
                 QString("Version check failed: Too Many Requests: Too Many Attempts."));
        QCOMPARE(check.requests, 2);
    }

    void abort()
    {
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        QSignalSpy failed(&checker, &VersionChecker::failed);
        // Nothing has been launched yet, so abort() must stay silent and not report a
        // cancellation.
        checker.abort();
        QCOMPARE(failed.count(), 0);

        // While the request is pending.
        m_service.behave({{"path", "api/json/versions"}, {"action", "delay"}, {"seconds", 2}});
        Check check = run(checker, [&] {
            checker.launch();
            // The abort comes from the event loop at 200 ms, well before the delayed answer at 2
            // seconds, so the request is still open.
            QTimer::singleShot(200, &checker, &VersionChecker::abort);
        });
        QCOMPARE(check.failed.size(), 2);
        QCOMPARE(check.failed.at(0).value<QNetworkReply::NetworkError>(),
                 QNetworkReply::OperationCanceledError);
        QCOMPARE(check.failed.at(1).toString(), QString("Checking canceled."));

        // While waiting out a rate limit: the request is not sent again.
        m_service.reset();
        m_service.behave({{"path", "api/json/versions"}, {"action", "ratelimit"}, {"retry_after", "30"}});
        QElapsedTimer clock;
        clock.start();
        check = run(checker, [&] {
            checker.launch();
            // Half a second leaves time for the 429 to arrive and the 30-second wait to begin, so
            // the abort hits the wait and not the request.
            QTimer::singleShot(500, &checker, &VersionChecker::abort);
        });
        QCOMPARE(check.failed.size(), 2);
        QCOMPARE(check.failed.at(1).toString(), QString("Checking canceled."));
        // The cancellation has to be reported right away, not when the 30 seconds have run out.
        // After a short further wait the service must still have seen the one request made since
        // its reset.
        QVERIFY(clock.elapsed() < 10000);
        QTest::qWait(200);
        QCOMPARE(m_service.requests().size(), 1);
    }

    void unreachableServer()
    {
        // A second service is started just to obtain an address that was in use a moment ago. Once
        // it is deleted, nothing listens there.
        auto *gone = new LocalService;
        const QUrl url = gone->baseUrl();
        delete gone;
        KyServerConfig::setLocalBaseUrl(url);
        VersionChecker checker(VersionChecker::Project_KySound, "Grand Piano");
        const Check check = run(checker, [&] { checker.launch(); });
        // Restored before the checks, because a failing one returns early and later tests would
        // then look for the server at the dead address.
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        QCOMPARE(check.failed.size(), 2);
        // Only the start of the text is fixed; what stands in the brackets is left open.
        QVERIFY2(check.failed.at(1).toString().startsWith("Problem with network ("),
                 qPrintable(check.failed.at(1).toString()));
    }

    void linuxPackageFormat()
    {
        // which exits with 0 when it finds the tool. If it cannot be run itself, both results are
        // false and the test is skipped.
        const bool hasRpm = QProcess::execute("which", {"rpm"}) == 0;
        const bool hasDpkg = QProcess::execute("which", {"dpkg"}) == 0;
        // With both tools or neither, the machine does not say which format is right. With exactly
        // one, dpkg must give 1 and rpm 2.
        if (hasRpm == hasDpkg)
            QSKIP("Needs exactly one package tool");
        QCOMPARE(VersionChecker::linuxUpdateFileFormat(), hasDpkg ? 1 : 2);
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// .moc include that follows is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
QTEST_MAIN(TestVersionChecker)
#include "tst_versionchecker.moc"
