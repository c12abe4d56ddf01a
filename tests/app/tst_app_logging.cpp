/*
 * Checks how log lines look, where they go and who may read them. The tests of output start a
 * helper program with messages passed as arguments, so that header, column widths and a fatal
 * abort begin in a fresh process; they then compare its two streams and its log file with text
 * built here by the same column rules. The tests of function names, retention, paths and filter
 * rules call the functions directly in this process. Two of those change process-wide state, the
 * environment or the filter rules, and set it again before they end.
 */
#include "../support/KyLibraryFiles.h"
#include "../support/LogRecorder.h"
#include "KyLogFiles.h"
#include "KyLogPath.h"
#include "KyPreset.h"
#include "PrettyQtMessageHandler.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The macro has to be defined as a string literal by the build, since it is pasted into the source
// here.
const QString kHelper = QStringLiteral(KY_HELPER_PATH);

// Pads with spaces but does not cut: a text longer than the width keeps its full length and pushes
// the rest of the line to the right.
QString column(const QString &text, int width)
{
    return text.leftJustified(width);
}

// Builds one expected line without its time. At the default widths the message starts at column 9
// + 1 + 10 + 1 + 50 + 1 = 72, counted from 0. A test passes larger widths once a long category or
// function has widened a column.
QString line(const QString &label, const QString &category, const QString &function, const QString &message,
             int categoryWidth = 10, int functionWidth = 50)
{
    return column(label, 9) + ' ' + column(category, categoryWidth) + ' ' + column(function, functionWidth) +
           ' ' + message;
}

// The header keeps the default widths even in runs where a later message widens a column, because
// it is written ahead of that message.
const QString kHeader = line(QStringLiteral("TYPE"), QStringLiteral("CATEGORY"), QStringLiteral("FUNCTION"),
                             QStringLiteral("MESSAGE"));

// runHelper() fills this by position, so the order of the fields must match its return statement.
// The status is kept next to the exit code because the code has no meaning after a crash.
struct Run
{
    QString out;
    QString err;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
};

// The helper runs with its own HOME and XDG folders, like a start on a clean machine.
Run runHelper(const QStringList &args, const QString &home)
{
    QProcess process;
    // Starts from the real environment, so that whatever else the helper needs to run stays set,
    // and then replaces the folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // A fatal message aborts: no core dump, no sanitizer report to wait for.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    process.setProcessEnvironment(env);
    process.start(kHelper, args);
    // Blocks for at most 30 seconds. QProcess collects both channels meanwhile, so they can be
    // read in full and separately afterwards.
    process.waitForFinished(30000);
    return {QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError()), process.exitCode(), process.exitStatus()};
}

// Makes a log file comparable between runs by putting "<time>" in place of each stamp. A file that
// cannot be opened gives an empty list, which is also what a test expects when no log should have
// been made.
QStringList fileLinesWithoutTime(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n');
    // Text that ends in a newline splits into one part too many: "a\nb\n" gives "a", "b" and "".
    // Only that last empty part is dropped, so blank lines inside the log still count.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: "));
    for (QString &l : lines) {
        // A stamp such as "13:08:55.123: " is 14 characters long, colon and space included, hence
        // mid(14). Lines that continue a message have no stamp and stay as they are.
        if (stamp.match(l).hasMatch()) {
            l = QStringLiteral("<time>") + l.mid(14);
        }
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills a table first, and the slot
// of the same name without that ending then runs once for each row, reading the columns with
// QFETCH. The names must therefore stay paired.
class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void functionName_data();
    void functionName();
    void consoleOutput_data();
    void consoleOutput();
    void noConsoleWritesNothing();
    void streamsOnlyWhatIsWritten_data();
    void streamsOnlyWhatIsWritten();
    void fileOutputHasTimeAndHeaderAndAppends();
    void fatalIsWrittenThenAborts();
    void retentionDeletesOnlyOldLogFiles();
    void startsInOneSecondKeepBothLogs();
    void logsAreOwnerOnly();
    void readsLogOneLineUnlessFieldsAreAsked_data();
    void readsLogOneLineUnlessFieldsAreAsked();
    void pathsWithoutHome_data();
    void pathsWithoutHome();
    void handlerWritesNoHome();
};

void TestLogging::functionName_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("expected");
    QTest::newRow("static pointer") << "static NotificationHandler *NotificationHandler::getInstance()"
                                    << "NotificationHandler::getInstance";
    QTest::newRow("const method") << "bool ModalWindow::busy() const"
                                  << "ModalWindow::busy";
    QTest::newRow("template return") << "QMap<QString, QVariant> ModalWindow::bodyData() const"
                                     << "ModalWindow::bodyData";
    // The argument list holds a "::" of its own, so the name has to end at the opening parenthesis
    // rather than be searched for from the last "::".
    QTest::newRow("constructor") << "ModalWindow::ModalWindow(ModalWindow::ModalType, QObject *)"
                                 << "ModalWindow::ModalWindow";
    QTest::newRow("virtual reference") << "virtual const QString &Foo::name() const"
                                       << "Foo::name";
    // Spaces inside the template arguments are removed too; otherwise the search for the start of
    // the name could stop at one of them.
    QTest::newRow("spaced template") << "void Bar< int, Baz >::run(int)"
                                     << "Bar<int,Baz>::run";
    // Some compilers spell signatures with "class" and a calling convention; neither may end up in
    // the name.
    QTest::newRow("class keyword") << "class QString __cdecl Foo::bar(void)"
                                   << "Foo::bar";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLogging::functionName()
{
    QFETCH(QString, signature);
    QFETCH(QString, expected);
    QCOMPARE(prettyQtMessageHandler::cleanFunctionName(signature), expected);
}

void TestLogging::consoleOutput_data()
{
    // Each message is one argument of the form type|category|file|line|function|text. The function
    // may be empty, and a backslash followed by n in the text stands for a line break.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stdoutLines");
    QTest::addColumn<QStringList>("stderrLines");

    const QString busy = QStringLiteral("bool ModalWindow::busy() const");
    QTest::newRow("debug at start-up widths")
        << QStringList{"debug|usb|a.cpp|3|" + busy + "|hello"}
        << QStringList{kHeader, line("DEBUG:", "usb", "ModalWindow::busy", "hello")} << QStringList{};
    // The header belongs to stdout even when all messages go to stderr, so stdout is not empty
    // here.
    QTest::newRow("warning and critical go to stderr")
        << QStringList{"warning|modal|a.cpp|3|" + busy + "|careful", "critical|db|a.cpp|3||broken"}
        << QStringList{kHeader}
        << QStringList{line("WARNING:", "modal", "ModalWindow::busy", "careful"),
                       line("CRITICAL:", "db", "", "broken")};
    // The indent is 86, not 72: it includes the 14 characters of the time stamp, although the
    // console shows no stamp. The same indent thus lines up under the message in the log file.
    QTest::newRow("second line indented under the message")
        << QStringList{"debug|notif|a.cpp|3|" + busy + "|first\\nsecond"}
        << QStringList{kHeader, line("DEBUG:", "notif", "ModalWindow::busy", "first") + '\n' +
                                    QString(86, ' ') + "second"}
        << QStringList{};
    // "usb_transfer" has 12 characters, so the category column grows from 10 to 13, one more than
    // the text. The shorter "usb" after it keeps the 13, and the indent grows by the same 3, from
    // 86 to 89.
    QTest::newRow("long category widens this and later lines")
        << QStringList{"debug|usb_transfer|a.cpp|3||one", "debug|usb|a.cpp|3||two\\nnext"}
        << QStringList{kHeader, line("DEBUG:", "usb_transfer", "", "one", 13),
                       line("DEBUG:", "usb", "", "two", 13) + '\n' + QString(89, ' ') + "next"}
        << QStringList{};
    const QString longFunction =
        QStringLiteral("void KyAbstractListModel<KySound,KySoundObject>::veryLongMethodNameIndeed()");
    const QString longClean =
        QStringLiteral("KyAbstractListModel<KySound,KySoundObject>::veryLongMethodNameIndeed");
    // The cleaned name has 68 characters, more than the 50 of the column, which grows to 69. The
    // second message has no function at all and still gets the wide column, so a width is kept for
    // the rest of the run.
    QTest::newRow("long function widens the function column")
        << QStringList{"debug|library|a.cpp|3|" + longFunction + "|x", "debug|library|a.cpp|3||y"}
        << QStringList{kHeader, line("DEBUG:", "library", longClean, "x", 10, longClean.size() + 1),
                       line("DEBUG:", "library", "", "y", 10, longClean.size() + 1)}
        << QStringList{};
    // For the qml category the function column is built from the file's base name, the line and
    // the function, here "MainWindow(40)::onClicked", without the qrc path or the extension.
    QTest::newRow("qml console message shows file and line")
        << QStringList{"debug|qml|qrc:/MainWindow.qml|40|onClicked|clicked"}
        << QStringList{kHeader, line("DEBUG:", "qml", "MainWindow(40)::onClicked", "clicked")}
        << QStringList{};
    // With neither file nor function the same pattern is still filled in, leaving "(0)::".
    QTest::newRow("qml message without file") << QStringList{"warning|qml||0||oops"} << QStringList{kHeader}
                                              << QStringList{line("WARNING:", "qml", "(0)::", "oops")};
    QTest::newRow("info has no console output")
        << QStringList{"info|usb|a.cpp|3||quiet"} << QStringList{kHeader} << QStringList{};
}

void TestLogging::consoleOutput()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stdoutLines);
    QFETCH(QStringList, stderrLines);
    QTemporaryDir home;
    const Run run = runHelper(QStringList{"--console"} + messages, home.path());
    QCOMPARE(run.exitCode, 0);
    // Every line ends in a newline, the last one too, but a stream without lines must be fully
    // empty. Joining an empty list and adding the newline would wrongly expect one blank line.
    const QString expectedOut = stdoutLines.isEmpty() ? QString() : stdoutLines.join('\n') + '\n';
    const QString expectedErr = stderrLines.isEmpty() ? QString() : stderrLines.join('\n') + '\n';
    QCOMPARE(run.out, expectedOut);
    QCOMPARE(run.err, expectedErr);
}

// Without --console not even the header is printed, and warnings do not fall through to stderr
// either.
void TestLogging::noConsoleWritesNothing()
{
    QTemporaryDir home;
    const Run run = runHelper({"debug|usb|a.cpp|3||hello", "warning|usb|a.cpp|3||bad"}, home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString());
}

// Lines logged through a category are streamed only when the console or the log file
// will show them, and those are written exactly like any other line.
void TestLogging::streamsOnlyWhatIsWritten_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("streamed");
    QTest::addColumn<QStringList>("stdoutLines");
    QTest::addColumn<QStringList>("stderrLines");
    QTest::addColumn<QStringList>("fileLines");

    const QString fn = QStringLiteral("logThrough");
    QTest::newRow("no console, no file")
        << QStringList{"cdebug|usb_transfer|w 64 01 02", "cinfo|usb|quiet", "cwarning|usb|bad"} << 0
        << QStringList{} << QStringList{} << QStringList{};
    // Two of the three messages are streamed, since info is not shown on the console. The widened
    // category column is shared by both streams: the debug line on stdout sets it to 13, and the
    // warning on stderr follows.
    QTest::newRow("console leaves info out")
        << QStringList{"--console", "cdebug|usb_transfer|w 64 01 02", "cinfo|usb|quiet", "cwarning|usb|bad"}
        << 2 << QStringList{kHeader, line("DEBUG:", "usb_transfer", fn, "w 64 01 02", 13)}
        << QStringList{line("WARNING:", "usb", fn, "bad", 13)} << QStringList{};
    // While the file is open, debug and info both reach it, which makes 2. After "close" nothing
    // is left to show the last two messages, so they must add neither to the count nor to the
    // file. The info line has no label column, only a space after its time.
    QTest::newRow("file, then closed")
        << QStringList{"--file",           "@log",  "cdebug|usb|one",
                       "cinfo|usb|two",    "close", "cdebug|usb|three",
                       "cwarning|usb|four"}
        << 2 << QStringList{} << QStringList{}
        << QStringList{"<time>" + kHeader, "<time>" + line("DEBUG:", "usb", fn, "one"),
                       "<time> " + column("usb", 10) + ' ' + column(fn, 50) + " two"};
}

void TestLogging::streamsOnlyWhatIsWritten()
{
    QFETCH(QStringList, args);
    QFETCH(int, streamed);
    QFETCH(QStringList, stdoutLines);
    QFETCH(QStringList, stderrLines);
    QFETCH(QStringList, fileLines);
    QTemporaryDir home;
    const QString log = home.filePath(QStringLiteral("log.txt"));
    const QString count = home.filePath(QStringLiteral("streamed"));
    // The rows are made before the temporary folder exists, so they carry "@log" as a placeholder
    // for the path.
    args.replaceInStrings(QStringLiteral("@log"), log);
    const Run run = runHelper(QStringList{"--streamed", count} + args, home.path());
    QCOMPARE(run.exitCode, 0);
    QFile counted(count);
    QVERIFY(counted.open(QIODevice::ReadOnly));
    // The helper leaves the number of streamed messages in this file, apart from stdout and
    // stderr, which are compared in full below.
    QCOMPARE(counted.readAll().toInt(), streamed);
    QCOMPARE(run.out, stdoutLines.isEmpty() ? QString() : stdoutLines.join('\n') + '\n');
    QCOMPARE(run.err, stderrLines.isEmpty() ? QString() : stderrLines.join('\n') + '\n');
    // In the rows without --file no log exists, and the empty list for a missing file matches the
    // empty expectation.
    QCOMPARE(fileLinesWithoutTime(log), fileLines);
}

void TestLogging::fileOutputHasTimeAndHeaderAndAppends()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("nested/logs/log_test.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The inner scope closes the file, and so writes it out, before the helper opens the same
        // path. Its line must come first afterwards, which shows that the log is appended to and
        // not overwritten.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run\n");
    }
    const Run run = runHelper({"--file", path, "debug|usb|a.cpp|3|bool ModalWindow::busy() const|hello",
                               "warning|database|a.cpp|3||two\\nlines", "info|usb|a.cpp|3||only here"},
                              home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    const QStringList lines = fileLinesWithoutTime(path);
    // The header gets a time like a message does. "lines" is the second line of the warning: it
    // has no time, so its 86 spaces match the 14 of the stamp plus the 72 in front of the message.
    const QStringList expected{"earlier run", "<time>" + kHeader,
                               "<time>" + line("DEBUG:", "usb", "ModalWindow::busy", "hello"),
                               "<time>" + line("WARNING:", "database", "", "two"), QString(86, ' ') + "lines",
                               // Info messages have no label.
                               "<time> " + column("usb", 10) + ' ' + column("", 50) + " only here"};
    QCOMPARE(lines, expected);

    // A folder that cannot be created: reported, and logging goes on.
    QFile blocker(home.filePath(QStringLiteral("blocker")));
    // A plain file stands where the log's folder would have to be, so the path cannot be created,
    // whatever rights the user running the test has.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Run failed = runHelper({"--console", "--file", home.filePath(QStringLiteral("blocker/log.txt")),
                                  "debug|usb|a.cpp|3||still here"},
                                 home.path());
    QCOMPARE(failed.exitCode, 0);
    QVERIFY2(failed.err.contains(QStringLiteral("Couldn't open log file")), qPrintable(failed.err));
    QVERIFY(failed.out.contains(QStringLiteral("still here")));
}

void TestLogging::fatalIsWrittenThenAborts()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("log.txt"));
    const Run run = runHelper(
        {"--console", "--file", path, "fatal|usb|a.cpp|3||the end", "debug|usb|a.cpp|3||never"}, home.path());
    // The abort shows as a crash, not as an exit code. The two lines in the file are the header
    // and the fatal message: the line was written out before the abort, and the message after it
    // was not reached.
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.err, line("FATAL:", "usb", "", "the end") + '\n');
    const QStringList lines = fileLinesWithoutTime(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last(), "<time>" + line("FATAL:", "usb", "", "the end"));
}

void TestLogging::retentionDeletesOnlyOldLogFiles()
{
    QTemporaryDir dir;
    // Only the first two names both start with "log_" and end in ".txt". The others miss one of
    // the two, and the folder made below has a fitting name but is not a file.
    const QStringList names{"log_2026-01-01T10-00-00.txt", "log_2026-01-01T10-00-00_2.txt", "notes.txt",
                            "log_keep.dat", "mylog_1.txt"};
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("log_folder.txt"))));
    // Not every file system records when a file was made; the time of the last change stands in
    // for it then.
    const QDateTime created = QFileInfo(dir.filePath(names.first())).birthTime().isValid()
                                  ? QFileInfo(dir.filePath(names.first())).birthTime()
                                  : QFileInfo(dir.filePath(names.first())).lastModified();

    // The clock is moved instead of the files: 6 days 23 hours later nothing is old enough.
    QCOMPARE(KyLogFiles::removeOldLogs(dir.path(), created.addDays(6).addSecs(23 * 3600)), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), names.size());

    // The limit is seven days. The extra 61 seconds cover the moments that passed between making
    // the first file, whose time is used, and the second, which must be old enough as well.
    QCOMPARE(KyLogFiles::removeOldLogs(dir.path(), created.addDays(7).addSecs(60 + 1)), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, (QStringList{"log_folder.txt", "log_keep.dat", "mylog_1.txt", "notes.txt"}));
}

void TestLogging::startsInOneSecondKeepBothLogs()
{
    QTemporaryDir dir;
    const QDateTime now(QDate(2026, 12, 13), QTime(13, 8, 55));
    QCOMPARE(KyLogFiles::fileNameFor(now), QStringLiteral("log_2026-12-13T13-08-55.txt"));
    const QString first = KyLogFiles::freshLogPath(dir.path(), now);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("log_2026-12-13T13-08-55.txt"));
    // Opening for writing creates the file, and the temporary object closes it at once.
    // freshLogPath() picks a name that is not yet taken, so without this the next call would
    // return the same path again.
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = KyLogFiles::freshLogPath(dir.path(), now);
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("log_2026-12-13T13-08-55_2.txt"));
    QFile(second).open(QIODevice::WriteOnly);
    QCOMPARE(QFileInfo(KyLogFiles::freshLogPath(dir.path(), now)).fileName(),
             QStringLiteral("log_2026-12-13T13-08-55_3.txt"));
}

// Logs name e-mail addresses: new ones are made owner-only, and those of earlier starts are
// narrowed to their owner; other files of the folder are left as they are.
void TestLogging::logsAreOwnerOnly()
{
    // Returns the nine permission bits, or -1 if the path cannot be examined, a value that matches
    // none of the modes expected below.
    const auto mode = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data/logs"));
    // The folder data/logs does not exist yet, so this run has to make it as well as the file.
    const Run run =
        runHelper({"--file", folder + "/log_new.txt", "debug|usb|a.cpp|3||mail a@example.org"}, home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(mode(folder + "/log_new.txt"), 0600);
    QCOMPARE(mode(folder), 0700);

    const QString old = folder + "/log_2026-12-01T10-00-00.txt";
    const QString other = folder + "/notes.txt";
    for (const QString &path : {old, other}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Qt keeps one hexadecimal digit each for owner, current user, group and others. 0x6644 is
        // therefore mode 0644, and 0x7755 below is 0755.
        QVERIFY(file.setPermissions(QFile::Permissions(0x6644)));
    }
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    QVERIFY(QFile::setPermissions(home.filePath("data"), QFile::Permissions(0x7755)));
    // The folder above the logs is narrowed along with them, from 0755 to 0700. The file notes.txt
    // does not have the name of a log and keeps its 0644.
    KyLogFiles::restrictToOwner(folder);
    QCOMPARE(mode(old), 0600);
    QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(home.filePath("data")), 0700);
    QCOMPARE(mode(other), 0644);
}

// A ky-music, a ze-vorod and a preset file whose values the reader must correct: each value is
// logged only when a developer asks for it; at the program's rules one line tells how many.
void TestLogging::readsLogOneLineUnlessFieldsAreAsked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("taken"); // a preset file with a value out of range is refused
    QTest::newRow("ky-music") << "music"
                              << "KyMusic::fromBinary():" << true;
    QTest::newRow("ze-vorod") << "sound"
                              << "KySound::fromBinary():" << true;
    QTest::newRow("preset") << "preset"
                            << "KyPreset::fromPresetFile():" << false;
}

void TestLogging::readsLogOneLineUnlessFieldsAreAsked()
{
    QFETCH(QString, kind);
    QFETCH(QString, reader);
    QFETCH(bool, taken);
    QByteArray bytes;
    if (kind == "music") {
        // Made from the format's description with values past their ranges.
        QFile file(QStringLiteral(KY_MUSIC_FIXTURE_DIR "/music_v3_upgraded.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    } else if (kind == "sound") {
        bytes = KyLibraryFiles::soundBytes(QStringLiteral("Pad"), 5, 9, 64);
        // Byte 64 of the instrument structure (after the 32-byte file header) is the preset
        // number, 0 to 3.
        bytes[32 + 64] = 7;
    } else {
        QJsonObject preset = KyPreset().toJson().toObject();
        // A volume of 200 is past the range. Unlike the other two kinds, the preset is then
        // refused as a whole, which is why its row expects false.
        preset.insert(KyPreset::KeyVolume, 200);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        bytes = QJsonDocument(preset).toBinaryData();
        QT_WARNING_POP
    }
    // Reads the same bytes anew at each call and tells whether an object came of it. Both passes
    // below use it, so any difference in the log comes from the filter rules alone.
    const auto read = [&] {
        QVector<KySoundPtr> bundled;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (kind == "music")
            return !KyMusic::fromBinary(bytes, bundled).isNull();
        if (kind == "sound")
            return !KySound::fromBinary(bytes).isNull();
        return !KyPreset::fromPresetFile(&buffer).isNull();
    };
    // Counts messages about single values by pieces of their wording. "ot properly set" leaves out
    // the first letter so that it matches with a capital N as well as a small one.
    const auto perField = [](const LogRecorder &log, QtMsgType type) {
        return log.matching(type, QStringLiteral("could not be set")).size() +
               log.matching(type, QStringLiteral("was truncated")).size() +
               log.matching(type, QStringLiteral("ot properly set")).size();
    };

    // As a developer asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("ky-object.fields = true"));
    // The first pass counts the corrections, and the second compares its summary with that number.
    // A count of 0 would prove nothing, so it is ruled out.
    int corrected = 0;
    {
        // Each pass has a recorder of its own in its own scope, so messages of the first pass
        // cannot be counted in the second.
        LogRecorder log;
        QCOMPARE(read(), taken);
        corrected = log.matching(QtDebugMsg, QStringLiteral("could not be set")).size() +
                    log.matching(QtDebugMsg, QStringLiteral("was truncated")).size();
        QVERIFY(corrected > 0);
    }
    const QString summary = reader + QStringLiteral("\n%1 values out of range").arg(corrected);

    prettyQtMessageHandler::setFilterRules(prettyQtMessageHandler::programFilterRules());
    {
        LogRecorder log;
        QCOMPARE(read(), taken);
        QCOMPARE(perField(log, QtDebugMsg) + perField(log, QtWarningMsg), 0);
        const QStringList told = log.matching(QtWarningMsg, reader);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(summary), qPrintable(told.first()));
    }
    // Empty rules take away those set above, so the tests that follow start without them.
    QLoggingCategory::setFilterRules(QString());
}

// Paths as the log shows them, in a home folder reached through a link: "HOME" stands for the
// home folder as the environment names it, "REAL" as the file system does, "DATA" for the
// application data folder inside it.
void TestLogging::pathsWithoutHome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("logged");
    QTest::newRow("in the data folder") << "DATA/data/assets/map.png"
                                        << "<data>/data/assets/map.png";
    QTest::newRow("the data folder") << "DATA"
                                     << "<data>";
    QTest::newRow("under the home folder") << "HOME/Music/song.kymusic"
                                           << "~/Music/song.kymusic";
    QTest::newRow("the home folder") << "HOME"
                                     << "~";
    QTest::newRow("through the link's target") << "REAL/Music/song.kymusic"
                                               << "~/Music/song.kymusic";
    QTest::newRow("not cleaned") << "HOME/Music/../Music//song.kymusic"
                                 << "~/Music/song.kymusic";
    // The name begins with the home folder's name but is a different folder beside it, so a plain
    // comparison of the first characters would shorten it wrongly.
    QTest::newRow("a folder named alike") << "HOMEx/Music/song.kymusic"
                                          << "HOMEx/Music/song.kymusic";
    QTest::newRow("elsewhere") << "/mnt/usb/song.kymusic"
                               << "/mnt/usb/song.kymusic";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLogging::pathsWithoutHome()
{
    QFETCH(QString, path);
    QFETCH(QString, logged);
    QTemporaryDir root;
    const QString real = root.filePath(QStringLiteral("real"));
    const QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(real));
    // The home folder is a link to "real", which gives the same files two spellings. Both have to
    // be recognised.
    QVERIFY(QFile::link(real, home));
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    // Has to be asked for after the variables are set, because the location is derived from them.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Fills in the placeholders for both the path and the expected text. The "<data>" of the
    // expected text is in small letters and so is left alone. The canonical path also resolves
    // links on the way to the temporary folder.
    const auto spelled = [&](QString text) {
        return text.replace(QStringLiteral("DATA"), data)
            .replace(QStringLiteral("HOME"), home)
            .replace(QStringLiteral("REAL"), QDir(real).canonicalPath());
    };
    const QString given = spelled(path);
    const QString shown = spelled(logged);
    const QString ofPath = KyLogPath::of(given);
    const QString ofUrl = given.isEmpty() ? QString() : KyLogPath::of(QUrl::fromLocalFile(given));
    // Inside a message of Qt's own, as its file address.
    const QString inText = KyLogPath::inText(QStringLiteral("Cannot open: file://%1 (gone)").arg(given));
    // The environment is put back before the first comparison, because a failing QCOMPARE leaves
    // the function at once and later tests would run with a home folder that is gone.
    qputenv("HOME", savedHome);
    qputenv("XDG_DATA_HOME", savedData);
    QCOMPARE(ofPath, shown);
    if (!given.isEmpty())
        QCOMPARE(ofUrl, QDir::cleanPath(shown));
    // A text is not cleaned: only the folder is replaced.
    if (path != QStringLiteral("HOME/Music/../Music//song.kymusic"))
        QCOMPARE(inText, QStringLiteral("Cannot open: file://%1 (gone)").arg(shown));
    // Looks for the folder followed by a slash, or at the very end, so that the folder named
    // alike, which must stay readable, does not count as a leak.
    QVERIFY2(!inText.contains(home + QLatin1Char('/')) && !inText.endsWith(home), qPrintable(inText));
}

// Whatever names the home folder (a message of Qt's own, the interface's), the log file and the
// console never show it.
void TestLogging::handlerWritesNoHome()
{
    QTemporaryDir home;
    const QString log = home.filePath(QStringLiteral("log.txt"));
    // The home folder passed to the helper is the one named in both messages. One goes to stderr
    // as a file address and the other to stdout as a plain path, so both forms and both streams
    // are covered, as well as the file.
    const Run run =
        runHelper({"--console", "--file", log,
                   "warning|qml|qrc:/Page.qml|3||Cannot open: file://" + home.path() + "/Music/song.kymusic",
                   "debug|usb|a.cpp|3||reading " + home.path() + "/Documents/x.bin"},
                  home.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("Cannot open: file://~/Music/song.kymusic")),
             qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("reading ~/Documents/x.bin")), qPrintable(run.out));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(!written.contains(home.path().toLocal8Bit()), written.constData());
    QVERIFY(written.contains("file://~/Music/song.kymusic"));
}

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLogging)
#include "tst_app_logging.moc"
