/*
 * Runs FileWriter threads against real files and checks the outcome they report against the bytes
 * left on disk, along with table-driven checks of Util's text helpers. Most file tests go through
 * write(), which drives one writer to its end, and contents(), which reads the file back. The
 * owner tests start their writers themselves, because they must destroy the writer's parent at a
 * chosen moment. The failure tests provoke real refusals by the system, and the last one changes
 * process-wide limits that it has to put back before it checks anything.
 */
#include "FileWriter.h"
#include "Util.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Runs a writer to its end; gives the (success, errorStr) it reported.
QList<QVariant> write(const QString &path, const QByteArray &data)
{
    // Parent of the writer: leaving this function by any return deletes the thread object too.
    QObject owner;
    auto *writer = new FileWriter(path, data, &owner);
    // Both spies are connected before start(), so a writer that ends quickly cannot report unseen.
    QSignalSpy result(writer, &FileWriter::resultReady);
    QSignalSpy finished(writer, &QThread::finished);
    writer->start(QThread::InheritPriority);
    // A timeout gives an empty list. Callers read it with value(), which yields an invalid
    // QVariant instead of asserting, so a success check then fails.
    if (!finished.wait(10000))
        return {};
    // The result may be recorded after finished, hence one more second for it.
    if (result.isEmpty())
        result.wait(1000);
    // Exactly one report is accepted; a writer reporting twice gives an empty list, as a timeout
    // does.
    return result.size() == 1 ? result.first() : QList<QVariant>();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one, which writesAndReplaces()
    // relies on.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TstFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void durations_data();
    void durations();
    void formFileNames_data();
    void formFileNames();

    void writesAndReplaces();
    void ownerGoneWhileWriting();
    void ownerGoneWhileWaiting_data();
    void ownerGoneWhileWaiting();
    void missingFolder();
    void fullDevice();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
};

// Units step by 1024 and stop at GB, so 5 TB shows as 5120.0 GB. The unit is chosen before
// rounding: 1048575 is one byte short of 1 MB, stays in KB, and its 1023.999 rounds to 1024.0.
void TstFileWriter::sizes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << "en_US" << 0ULL << "0 Bytes";
    QTest::newRow("1023") << "en_US" << 1023ULL << "1023 Bytes";
    QTest::newRow("1024") << "en_US" << 1024ULL << "1.0 KB";
    QTest::newRow("1536") << "en_US" << 1536ULL << "1.5 KB";
    QTest::newRow("1048575") << "en_US" << 1048575ULL << "1024.0 KB";
    QTest::newRow("1048576") << "en_US" << 1048576ULL << "1.0 MB";
    QTest::newRow("1073741824") << "en_US" << 1073741824ULL << "1.0 GB";
    QTest::newRow("5 TB") << "en_US" << 5ULL * 1024 * 1024 * 1024 * 1024 << "5120.0 GB";
    // The interface language's decimal mark, and no grouping of thousands.
    QTest::newRow("French 10752") << "fr_FR" << 10752ULL << "10,5 KB";
    QTest::newRow("French 1048575") << "fr_FR" << 1048575ULL << "1024,0 KB";
    QTest::newRow("French 5 TB") << "fr_FR" << 5ULL * 1024 * 1024 * 1024 * 1024 << "5120,0 GB";
}

void TstFileWriter::sizes()
{
    QFETCH(QString, locale);
    QFETCH(qulonglong, bytes);
    QFETCH(QString, text);
    // Holds the current default locale. It is restored before the comparison, since a failing
    // QCOMPARE returns at once and would leave the row's locale to later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString shown = Util::sizeToString(bytes);
    QLocale::setDefault(before);
    QCOMPARE(shown, text);
}

// Larger units appear only when reached, but the smaller ones then stay even at zero. Hours do not
// roll over into days: 90061100 ms is 25 x 3600000 + 60000 + 1100, so 25 hrs 1 min 1.1 sec.
void TstFileWriter::durations_data()
{
    QTest::addColumn<qlonglong>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << -1LL << QString();
    QTest::newRow("999") << 999LL << "999 ms";
    QTest::newRow("1000") << 1000LL << "1.0 sec";
    QTest::newRow("61.5 s") << 61500LL << "1 min 1.5 sec";
    QTest::newRow("1 h") << 3600000LL << "1 hrs 0 min 0.0 sec";
    QTest::newRow("25 h 1 min 1.1 s") << 90061100LL << "25 hrs 1 min 1.1 sec";
}

void TstFileWriter::durations()
{
    QFETCH(qlonglong, ms);
    QFETCH(QString, text);
    QCOMPARE(Util::timeToString(ms), text);
    // A null and an empty QString compare equal, so the null result for a negative time needs its
    // own check.
    QCOMPARE(Util::timeToString(ms).isNull(), text.isNull());
}

// The name a form gives a picked file: the picked name's extension only when it is short and
// plain, so that nothing of the picked name reaches the part's header.
void TstFileWriter::formFileNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sent");
    // The extension is also lowercased.
    QTest::newRow("plain") << "/home/u/Me.PNG"
                           << "avatar.png";
    QTest::newRow("no extension") << "/home/u/me"
                                  << "avatar";
    QTest::newRow("line feed after the extension") << "/home/u/me.png\n"
                                                   << "avatar";
    QTest::newRow("header in the extension") << "/home/u/me.png\r\nX-Evil: 1"
                                             << "avatar";
    QTest::newRow("quote") << "/home/u/me.p\"ng"
                           << "avatar";
    QTest::newRow("too long") << "/home/u/me.abcdefghi"
                              << "avatar";
    QTest::newRow("not ASCII") << "/home/u/me.pñg"
                               << "avatar";
}

void TstFileWriter::formFileNames()
{
    QFETCH(QString, path);
    QFETCH(QString, sent);
    QCOMPARE(Util::formFileName(QStringLiteral("avatar"), path), sent);
}

void TstFileWriter::writesAndReplaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("sound.bin");
    QByteArray data(300000, 'x');
    // A zero byte inside the data shows that the length counts, not a terminator.
    data[12345] = '\0';
    QCOMPARE(write(path, data).value(0).toBool(), true);
    QCOMPARE(contents(path), data);

    // Writing nothing over 300000 bytes must leave an empty file, with no old tail.
    QCOMPARE(write(path, QByteArray()).value(0).toBool(), true);
    QCOMPARE(contents(path), QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"sound.bin"});
}

// The owner destroyed while its writer runs: the whole file is written, and the program goes on.
void TstFileWriter::ownerGoneWhileWriting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export.mid");
    // Large enough that the write is still running when the owner goes.
    const QByteArray data(64 * 1024 * 1024, 'm');
    auto owner = std::make_unique<QObject>();
    auto *writer = new FileWriter(path, data, owner.get());
    QSignalSpy started(writer, &QThread::started);
    writer->start(QThread::InheritPriority);
    // The signal may already be recorded, and wait() only waits for a further one, so the spy is
    // looked at first.
    QVERIFY(!started.isEmpty() || started.wait(10000));
    // Deletes the writer with its parent. The file is read straight afterwards, so the deletion
    // must not return before the last byte is written.
    owner.reset();
    QCOMPARE(contents(path), data);
}

void TstFileWriter::ownerGoneWhileWaiting_data()
{
    QTest::addColumn<bool>("sameOwner");
    QTest::newRow("behind a writer of the same owner") << true;
    QTest::newRow("behind a writer of an owner that stays") << false;
}

// A writer waiting for an earlier write to the same file when its owner goes (the program
// quitting just after exporting one file twice): it still writes, after the earlier one, and the
// file ends with its bytes.
void TstFileWriter::ownerGoneWhileWaiting()
{
    QFETCH(bool, sameOwner);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.kymusic");
    // The earlier write is far larger than the later one: if the later did not wait, it would end
    // first and its 1000 bytes would be overwritten.
    const QByteArray earlierData(64 * 1024 * 1024, 'e');
    const QByteArray laterData(1000, 'l');
    auto owner = std::make_unique<QObject>();
    QObject otherOwner;
    auto *earlier = new FileWriter(path, earlierData, sameOwner ? owner.get() : &otherOwner);
    auto *later = new FileWriter(path, laterData, owner.get());
    QSignalSpy laterResult(later, &FileWriter::resultReady);
    earlier->startAfter(nullptr);
    later->startAfter(earlier);
    QVERIFY(earlier->isRunning() || earlier->isFinished());
    owner.reset();
    // Read without running an event loop: the result must have been reported by the time the owner
    // is gone.
    QCOMPARE(laterResult.size(), 1);
    QCOMPARE(laterResult.first().value(0).toBool(), true);
    // With a shared owner the earlier writer is already deleted, so the pointer may be used only
    // in the other case.
    QVERIFY(sameOwner || earlier->isFinished());
    QCOMPARE(contents(path), laterData);
}

void TstFileWriter::missingFolder()
{
    QTemporaryDir dir;
    // Qt Test also fails the test if this message never comes.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to open file : \".*/nope/a.bin\""));
    const QList<QVariant> result = write(dir.filePath("nope/a.bin"), "abc");
    QCOMPARE(result.value(0).toBool(), false);
    // Also catches a timeout in write(), whose empty list would pass the check for false above.
    QVERIFY(!result.value(1).toString().isEmpty());
}

void TstFileWriter::fullDevice()
{
    // Linux's /dev/full opens normally but refuses every write for lack of space, so this reaches
    // the write error rather than the open error.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full here");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to write file : \"/dev/full\""));
    const QList<QVariant> result = write("/dev/full", QByteArray(4096, 'a'));
    QCOMPARE(result.value(0).toBool(), false);
    QVERIFY(!result.value(1).toString().isEmpty());
}

void TstFileWriter::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    QTest::newRow("refused while writing") << 64 * 1024 << 1024 * 1024;
    // Small enough to sit in the write buffer: only the final flush meets the limit.
    QTest::newRow("refused at the final flush") << 1024 << 2048;
}

void TstFileWriter::failedWriteKeepsOldFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    // A file-size limit makes the disk refuse the write half way, as a full disk would.
    QTemporaryDir dir;
    const QString path = dir.filePath("music.bin");
    QCOMPARE(write(path, "old contents").value(0).toBool(), true);

    struct rlimit previous;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error the
    // writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    limited.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to write file"));
    const QList<QVariant> result = write(path, QByteArray(size, 'n'));
    // Restored before any check, since a failing one returns early and would leave the limit on
    // for the whole process.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(result.value(0).toBool(), false);
    QVERIFY(!result.value(1).toString().isEmpty());
    QCOMPARE(contents(path), QByteArray("old contents"));
    // Hidden files are listed too, so a leftover temporary file would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"music.bin"});
}

QTEST_GUILESS_MAIN(TstFileWriter)
#include "tst_filewriter.moc"
