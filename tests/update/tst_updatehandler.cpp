/*
 * Drives UpdateHandler against a LocalService and checks the signals it emits, the files it hands
 * over and the requests the service recorded. The usual path is that writeFile() makes known bytes
 * and keeps a copy in m_contents, release() publishes them, behave() optionally makes the service
 * answer badly, and runToEnd() starts a check and waits for downloadFinished or updateFailed. The
 * tests share one service, one temporary folder and m_contents; init() resets the service between
 * tests but leaves the files. A test must create its spies before it starts the run, since a spy
 * records only what is emitted after its creation. The tests of the choice itself pass the check's
 * answer straight to askUpdate() instead of waiting for the service.
 */
#include "../support/KyWait.h"
#include "KyServerConfig.h"
#include "KySha256.h"
#include "LocalService.h"
#include "UpdateHandler.h"

#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

// The update run against the local test service: the check, the choice, the download of every
// part with its verification, the rebuilt files, failures, cancel and retry.
class TestUpdateHandler : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase() once, and init() before every test function and again before
    // every data row. A slot whose name ends in _data supplies the rows of the slot with the same
    // name, so the two names must be changed together.
    void initTestCase();
    void init();
    void patchChange_data();
    void patchChange();
    void decision_data();
    void decision();
    void kindsNotUsedAreLeftOut_data();
    void kindsNotUsedAreLeftOut();
    void kindsNotUsedAreNotDownloaded();
    void threePartsInOrder();
    void wholeFileWithoutParts();
    void downloadFailures_data();
    void downloadFailures();
    void announcedSizes_data();
    void announcedSizes();
    void probeAnnouncingAnotherSize_data();
    void probeAnnouncingAnotherSize();
    void cancel();
    void retryAfterFailureInSecondFile();
    void endedWhilePagesComeIn_data();
    void endedWhilePagesComeIn();
    void stallIsOvercome();
    void progressCountsTheWholeRun();
    void downloadsLeaveNothingBehind_data();
    void downloadsLeaveNothingBehind();
    void checkFailures_data();
    void checkFailures();

private:
    // Returns the full path, which is also the key into m_contents, or an empty string if the file
    // could not be written. Writing the same name again replaces both the file and its entry.
    QString writeFile(const QString &name, int size);
    // Returns the service's answer as an object. Tests read "update_files" from it to learn the
    // ids the service gave, which they need to build the address of a file; the entries are taken
    // to be in the order of the files passed in.
    QJsonObject release(const QString &project, const QString &version, const QJsonArray &files,
                        const QString &changelog = QStringLiteral("changes"));
    // A part size of 0 publishes the file without parts, so that it is fetched with a single
    // request.
    QJsonObject fileSpec(const QString &path, const QString &type, int partSize) const;
    // Gives the recorded GET requests only. The HEAD probes go to the same paths and would
    // otherwise spoil the counts of real downloads.
    QList<QJsonObject> requestsTo(const QString &prefix);
    // Runs a check of "app" from 2.8.0, confirms and waits for the end of the download.
    bool runToEnd(UpdateHandler &handler, int timeoutMs = 20000);
    // The bytes of the run received so far, as the last progress report gave them.
    static qlonglong receivedBytes(const QSignalSpy &progress)
    {
        // Before the first report there is nothing to read, so an empty spy counts as 0 bytes.
        // This lets the waiting loops poll from the start of the run.
        return progress.isEmpty() ? 0 : progress.last().at(0).toLongLong();
    }

    // Created in initTestCase() and used without a null check by the tests and helpers, so nothing
    // may touch it earlier.
    std::unique_ptr<LocalService> m_service;
    QTemporaryDir m_dir;
    // The expected bytes by full path, kept in memory so that a rebuilt file is compared with what
    // was generated and not with a second read from disk.
    QMap<QString, QByteArray> m_contents;
};

// The service has to be running before its base URL can be handed to KyServerConfig. The locale is
// fixed because the failure tests compare whole English message texts.
void TestUpdateHandler::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    m_service = std::make_unique<LocalService>();
    QVERIFY(m_service->isRunning());
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
    KyServerConfig::setLocaleName(QStringLiteral("en_US"));
}

void TestUpdateHandler::init()
{
    // Both calls are needed: reset() alone leaves the published releases in place, which
    // endedWhilePagesComeIn() relies on for its second run. Without clear_releases, a release of
    // "app" from an earlier row could be offered to the next one.
    m_service->reset();
    m_service->control(QStringLiteral("clear_releases"));
}

QString TestUpdateHandler::writeFile(const QString &name, int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // Seeding from the name gives the same bytes each time a name is written in a run, while two
    // files with different names get different contents, so parts mixed up between files show in
    // the comparison.
    QRandomGenerator generator(quint32(qHash(name)));
    for (int i = 0; i < size; ++i)
        data[i] = char(generator.bounded(256));
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as failure as well. The contents are recorded only after this point, so
    // a path present in m_contents means that its file was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != size)
        return QString();
    m_contents.insert(path, data);
    return path;
}

QJsonObject TestUpdateHandler::fileSpec(const QString &path, const QString &type, int partSize) const
{
    return QJsonObject{{"path", path}, {"type", type}, {"part_size", partSize}};
}

QJsonObject TestUpdateHandler::release(const QString &project, const QString &version,
                                       const QJsonArray &files, const QString &changelog)
{
    return m_service
        ->control(QStringLiteral("release"),
                  QJsonObject{
                      {"project", project}, {"version", version}, {"changelog", changelog}, {"files", files}})
        .toObject();
}

QList<QJsonObject> TestUpdateHandler::requestsTo(const QString &prefix)
{
    QList<QJsonObject> result;
    for (const QJsonValue &value : m_service->requests()) {
        const QJsonObject request = value.toObject();
        // The recorded paths carry no leading slash, so prefixes are given as "api/..." too. The
        // prefix "api/file/filepart/" therefore matches the requests for all files of a release.
        if (request.value("path").toString().startsWith(prefix) &&
            request.value("method").toString() == "GET")
            result << request;
    }
    return result;
}

bool TestUpdateHandler::runToEnd(UpdateHandler &handler, int timeoutMs)
{
    // These spies are local and gone on return. A caller that wants to look at the outcome needs
    // its own spies, created before this call.
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    // The last argument is the automatic start: the download begins as soon as the check reports
    // something newer, with no call to downloadUpdate().
    handler.checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_All, VersionChecker::Project_None,
                        Version(), QString(), true);
    // True says only that the run ended, whether well or badly; false means neither signal came
    // within the time-out. Callers still have to check which of the two it was.
    return KyWait::until([&]() { return !finished.isEmpty() || !failed.isEmpty(); }, timeoutMs);
}

// The rows pin down the rule: major and minor stay equal, the third number changes, and each
// side's suffix is either absent or exactly "patch". So 2.8.0 to 3.8.1 is no patch although the
// third number moved, "patch2" and "beta1" disqualify a version, and 2.8.0 to 2.8.0-patch is none
// because the number is the same.
void TestUpdateHandler::patchChange_data()
{
    QTest::addColumn<Version>("local");
    QTest::addColumn<Version>("next");
    QTest::addColumn<bool>("patch");
    QTest::newRow("2.8.0 -> 2.8.1") << Version(2, 8, 0) << Version(2, 8, 1) << true;
    QTest::newRow("2.8.0 -> 2.9.0") << Version(2, 8, 0) << Version(2, 9, 0) << false;
    QTest::newRow("2.8.0 -> 3.8.1") << Version(2, 8, 0) << Version(3, 8, 1) << false;
    QTest::newRow("2.8.0-beta1 -> 2.8.1") << Version(2, 8, 0, "beta1") << Version(2, 8, 1) << false;
    QTest::newRow("2.8.0 -> 2.8.1-patch") << Version(2, 8, 0) << Version(2, 8, 1, "patch") << true;
    QTest::newRow("2.8.0-patch -> 2.8.1") << Version(2, 8, 0, "patch") << Version(2, 8, 1) << true;
    QTest::newRow("patch with a number is not patch")
        << Version(2, 8, 0) << Version(2, 8, 1, "patch2") << false;
    QTest::newRow("same patch") << Version(2, 8, 0) << Version(2, 8, 0, "patch") << false;
}

void TestUpdateHandler::patchChange()
{
    QFETCH(Version, local);
    QFETCH(Version, next);
    QFETCH(bool, patch);
    QCOMPARE(UpdateHandler::patchChange(local, next), patch);
}

// What the run does with the check's answer: offer, start at once or report nothing new.
void TestUpdateHandler::decision_data()
{
    // The filter travels as plain ints and is turned back into file types in decision(). The
    // column "files" is the number of files the run keeps after filtering, out of the two that
    // decision() offers.
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("autoLaunch");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QList<int>>("filter");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("files");
    // An empty filter means the project's own kinds apply. The project used in decision() keeps
    // both Dsp and Firmware, hence 2 files.
    QTest::newRow("newer, asked") << true << false << false << QList<int>{} << "available" << 2;
    QTest::newRow("newer, automatic") << true << true << false << QList<int>{} << "auto" << 2;
    // The run keeps what the check reported, newer or not.
    QTest::newRow("nothing newer") << false << true << false << QList<int>{} << "none" << 2;
    // Force alone is enough to start the download: it wins over both the missing newer version and
    // the automatic start being off.
    QTest::newRow("forced without anything newer") << false << false << true << QList<int>{} << "auto" << 2;
    QTest::newRow("filter keeps the audio images")
        << true << false << false << QList<int>{VersionChecker::Dsp, VersionChecker::FlashExternalDsp}
        << "available" << 1;
    // A filter that matches no file does not turn the answer into "nothing new". The update is
    // still offered, with 0 files, and decision() then checks what downloading it does.
    QTest::newRow("filter matches nothing")
        << true << false << false << QList<int>{VersionChecker::Soundbank} << "available" << 0;
}

void TestUpdateHandler::decision()
{
    QFETCH(bool, newer);
    QFETCH(bool, autoLaunch);
    QFETCH(bool, force);
    QFETCH(QList<int>, filter);
    QFETCH(QString, outcome);
    QFETCH(int, files);
    // The parts of the answer are made up here, so the hashes "ab" and "cd" need not match
    // anything; no download is followed to its end in this test.
    UpdateHandler handler(VersionChecker::Project_KyZidur, "di-radud", nullptr, nullptr);
    QSignalSpy available(&handler, &UpdateHandler::updatesAvailable);
    QSignalSpy automatic(&handler, &UpdateHandler::updatesAvailableAutoLaunch);
    QSignalSpy none(&handler, &UpdateHandler::noUpdateAvailable);
    QSignalSpy started(&handler, &UpdateHandler::startDownload);
    VersionChecker::UpdateFile dsp;
    dsp.type = VersionChecker::Dsp;
    dsp.id = 1;
    dsp.hash = "ab";
    VersionChecker::UpdateFile firmware;
    firmware.type = VersionChecker::Firmware;
    firmware.id = 2;
    firmware.hash = "cd";
    QList<VersionChecker::FileType> types;
    for (int type : filter)
        types << VersionChecker::FileType(type);
    // The check's arguments only set the run's choices; its answer is given directly.
    handler.checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_All, VersionChecker::Project_None,
                        Version(), QString(), autoLaunch, force, types);
    // Called right after checkUpdate(), without waiting in between, so this answer is the one
    // judged. The signals are counted on the next lines, which means askUpdate() has to emit them
    // before it returns.
    handler.askUpdate(newer, Version(2, 9, 0), {dsp, firmware}, "log", {"w"});
    QCOMPARE(handler.files().size(), files);
    // The three outcomes exclude each other: each row expects exactly one of these signals once
    // and the other two not at all.
    QCOMPARE(available.count(), outcome == "available" ? 1 : 0);
    QCOMPARE(automatic.count(), outcome == "auto" ? 1 : 0);
    QCOMPARE(none.count(), outcome == "none" ? 1 : 0);
    // The automatic case asks for one download although two files are kept, because a request goes
    // out only when the previous one has ended. In the "available" case nothing is requested until
    // the owner calls downloadUpdate().
    QCOMPARE(started.count(), outcome == "auto" ? 1 : 0);
    // Version, log and warnings are kept for every outcome, including the one that reports nothing
    // new.
    QCOMPARE(handler.newVersion(), Version(2, 9, 0));
    QCOMPARE(handler.currentLogs(), QString("log"));
    QCOMPARE(handler.currentWarnings(), QStringList{"w"});
    // With no files left, downloadUpdate() has nothing to wait for: it reports downloadFinished
    // with an empty list before it returns, so the owner still gets an end to the run.
    if (outcome == "available" && files == 0) {
        QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
        handler.downloadUpdate();
        QCOMPARE(finished.count(), 1);
        QVERIFY(finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>().isEmpty());
    }
}

// Without a filter of its own a run keeps only the kinds of file its project installs.
void TestUpdateHandler::kindsNotUsedAreLeftOut_data()
{
    // The expected kinds are compared as a list, not as a set, so each row must name them in the
    // order in which kindsNotUsedAreLeftOut() offers them.
    QTest::addColumn<int>("project");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("application") << int(VersionChecker::Project_KyRareziv)
                                 << QList<int>{VersionChecker::SoftwareUpdater};
    QTest::newRow("firmware") << int(VersionChecker::Project_KyZidur)
                              << QList<int>{VersionChecker::Dsp, VersionChecker::Firmware,
                                            VersionChecker::FlashExternalDsp, VersionChecker::Keyboard};
    QTest::newRow("firmware of the L")
        << 5
        << QList<int>{VersionChecker::Dsp, VersionChecker::Firmware, VersionChecker::FlashExternalDsp,
                      VersionChecker::Keyboard};
    QTest::newRow("soundbank") << int(VersionChecker::Project_KyZidurSSoundbank)
                               << QList<int>{VersionChecker::Soundbank, VersionChecker::LeftInstrumentMapping,
                                             VersionChecker::RightInstrumentMapping};
    QTest::newRow("official ze-vorod")
        << int(VersionChecker::Project_KySound) << QList<int>{VersionChecker::KysoundFile};
    QTest::newRow("va-reze") << int(VersionChecker::Project_KyGame)
                             << QList<int>{VersionChecker::KygameFile, VersionChecker::KygameSoundFile,
                                           VersionChecker::KygameMusicFile};
}

void TestUpdateHandler::kindsNotUsedAreLeftOut()
{
    QFETCH(int, project);
    QFETCH(QList<int>, kept);
    UpdateHandler handler(VersionChecker::Project(project), "p", nullptr, nullptr);
    QList<VersionChecker::UpdateFile> offered;
    // One file of each listed kind is offered, in rising order and without a 4. A new kind has to
    // be added here, or the test will not notice whether a project keeps it.
    for (int type : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}) {
        VersionChecker::UpdateFile file;
        file.id = 100 + type;
        file.type = VersionChecker::FileType(type);
        offered << file;
    }
    // No filter is passed, which makes the run fall back on the kinds of its project. With a
    // filter, the project's list would not be what is tested.
    handler.checkUpdate(Version(1, 0, 0), VersionChecker::Authorization_All);
    handler.askUpdate(true, Version(1, 1, 0), offered, "log", {});
    QList<int> types;
    for (const VersionChecker::UpdateFile &file : handler.files())
        types << int(file.type);
    QCOMPARE(types, kept);
}

// End to end: a release of the application that also lists a firmware file; only the
// installer's parts are fetched.
void TestUpdateHandler::kindsNotUsedAreNotDownloaded()
{
    // The sizes differ, and so do the names that seed the contents, so the firmware cannot pass
    // for the installer in the comparison of the bytes below.
    const QString installer = writeFile("installer.bin", 3000);
    const QString firmware = writeFile("firmware.bin", 4000);
    const QJsonObject served = release(
        "app", "2.9.0", {fileSpec(installer, "SoftwareUpdater", 0), fileSpec(firmware, "Firmware", 0)});
    // Index 0 is the installer because it comes first in the list passed to release().
    const int installerId = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QVERIFY(runToEnd(handler));
    QCOMPARE(finished.count(), 1);
    const auto files = finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().data, m_contents.value(installer));
    // Both files were published without parts, so fetching each would give two GET requests.
    // Exactly one, carrying the installer's id, shows that the firmware was never asked for, not
    // merely dropped after its download.
    const QList<QJsonObject> gets = requestsTo("api/file/filepart/");
    QCOMPARE(gets.size(), 1);
    QCOMPARE(gets.first().value("path").toString(), QStringLiteral("api/file/filepart/%1").arg(installerId));
}

void TestUpdateHandler::threePartsInOrder()
{
    // 250000 bytes in parts of 100000 give two full parts and a last one of 50000, so the short
    // last part is covered too.
    const QString path = writeFile("three.bin", 250000);
    const QJsonObject served = release("app", "2.9.0", {fileSpec(path, "SoftwareUpdater", 100000)});
    const int id = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy requests(&handler, &UpdateHandler::startDownload);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QVERIFY(runToEnd(handler));
    QCOMPARE(finished.count(), 1);
    const auto files = finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().data, m_contents.value(path));
    QCOMPARE(files.first().parts.size(), 3);
    QCOMPARE(finished.at(0).at(1).value<Version>(), Version(2, 9, 0));
    // Three requests in list order, one address, each with its part's range and hash.
    QCOMPARE(requests.count(), 3);
    // Both ends are inclusive, as in an HTTP Range header: 0 to 99999 is 100000 bytes, and the
    // last range ends at 249999, the last byte of the file.
    const QList<QPair<int, int>> ranges{{0, 99999}, {100000, 199999}, {200000, 249999}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(requests.at(i).at(0).toUrl(),
                 m_service->url(QStringLiteral("api/file/filepart/%1").arg(id)));
        // The hash belongs to the part, not to the file. For the last part mid(200000, 100000)
        // stops at the end of the data and yields the remaining 50000 bytes.
        QCOMPARE(requests.at(i).at(1).toString(),
                 KySha256::hex(m_contents.value(path).mid(ranges.at(i).first, 100000)));
        QCOMPARE(requests.at(i).at(2).toInt(), ranges.at(i).first);
        QCOMPARE(requests.at(i).at(3).toInt(), ranges.at(i).second);
    }
    const QList<QJsonObject> gets = requestsTo("api/file/filepart/");
    QCOMPARE(gets.size(), 3);
    // What the handler asked for in its signal must also be what went over the network, so the
    // header of the second request is compared as the service saw it.
    QCOMPARE(LocalService::header(gets.at(1), "Range"), QString("bytes=100000-199999"));
}

void TestUpdateHandler::wholeFileWithoutParts()
{
    const QString path = writeFile("whole.bin", 5000);
    release("app", "2.9.0", {fileSpec(path, "SoftwareUpdater", 0)});
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy requests(&handler, &UpdateHandler::startDownload);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QVERIFY(runToEnd(handler));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(requests.count(), 1);
    // Without parts the one request carries the hash of the whole file, and a start of -1 stands
    // for no range. A start of 0 would instead mean the first part, as in threePartsInOrder().
    QCOMPARE(requests.at(0).at(1).toString(), KySha256::hex(m_contents.value(path)));
    QCOMPARE(requests.at(0).at(2).toInt(), -1);
    QCOMPARE(finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>().first().data,
             m_contents.value(path));
}

// Each way a download goes wrong ends the run with its text; nothing is handed over.
void TestUpdateHandler::downloadFailures_data()
{
    // The first column is merged into the published file's description and the second changes how
    // the service answers its download, so a row can make either the release or the transfer
    // wrong. A row with both empty relies on the lowered file size limit alone.
    QTest::addColumn<QJsonObject>("fileExtras");
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::addColumn<QString>("text");
    // The disk is full while the run downloads (the file size limit lowered).
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("a part corrupted in transit")
        << QJsonObject{} << QJsonObject{{"action", "corrupt"}, {"method", "GET"}, {"times", 10}}
        << "Update failed: file corrupted!" << false;
    QTest::newRow("a wrong part hash")
        << QJsonObject{{"bad_part_hash", 1}} << QJsonObject{} << "Update failed: file corrupted!" << false;
    QTest::newRow("the rebuilt file does not match")
        << QJsonObject{{"bad_file_hash", true}} << QJsonObject{} << "Update failed: file corrupted!" << false;
    QTest::newRow("no hash given") << QJsonObject{{"no_hash", true}} << QJsonObject{}
                                   << "Update failed: file corrupted!" << false;
    QTest::newRow("file gone from the server")
        << QJsonObject{} << QJsonObject{{"action", "status"}, {"status", 404}, {"times", 20}}
        << "Update failed: network error!" << false;
    // The part file cannot be written: that is said, with the folder, not a network error.
    QTest::newRow("a full disk") << QJsonObject{} << QJsonObject{}
                                 << "Update failed: No space left on disk for " +
                                        FileDownloader::downloadFolder() + "!"
                                 << true;
}

void TestUpdateHandler::downloadFailures()
{
    QFETCH(QJsonObject, fileExtras);
    QFETCH(QJsonObject, behaviour);
    QFETCH(QString, text);
    QFETCH(bool, fullDisk);
    const QString path = writeFile("failing.bin", 30000);
    QJsonObject spec = fileSpec(path, "SoftwareUpdater", 10000);
    // insert() replaces a key that is already present, so a row may also override the path, type
    // or part size set by fileSpec().
    for (auto it = fileExtras.constBegin(); it != fileExtras.constEnd(); ++it)
        spec.insert(it.key(), it.value());
    const QJsonObject served = release("app", "2.9.0", {spec});
    // The behaviour is tied to the address of the file, and its id is known only once the release
    // is published. That is why the rows leave out "path" and it is filled in here.
    if (!behaviour.isEmpty()) {
        const int id = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
        behaviour.insert("path", QStringLiteral("api/file/filepart/%1").arg(id));
        m_service->behave(behaviour);
    }
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    // The downloader is found as a child object of the handler, so it must keep the handler as its
    // ancestor, or findChild() gives null here. The policy is set before the run so that it holds
    // from the first request.
    handler.findChild<FileDownloader *>()->setRetryPolicy(1, 10);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    rlimit saved{};
    // The old limit is saved in every row, because it is put back unconditionally after the run.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (fullDisk) {
        // Going over the file size limit raises SIGXFSZ, which by default ends the process. Once
        // it is ignored, the write simply fails with an error that the downloader can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        // 4096 bytes is less than one part of 10000, so the first part already fails. Only the
        // soft limit is lowered; a process may raise that again up to the hard limit without
        // special rights. The test's own file of 30000 bytes has to be written before this point,
        // since the limit covers the whole process.
        lowered.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    const bool ended = runToEnd(handler);
    // Restored before the result is checked: a failing QVERIFY returns from the function at once
    // and would leave the low limit in force for all later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(ended);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), text);
    // The second argument tells the owner whether the check failed. It is false here because the
    // check went through and the download broke; checkFailures() expects true.
    QCOMPARE(failed.at(0).at(1).toBool(), false);
}

// The size a release announces is the server's word: a file that comes in at another length
// fails, whatever its hashes say, and nothing is set aside for the announced size.
void TestUpdateHandler::announcedSizes_data()
{
    QTest::addColumn<int>("partSize");
    QTest::addColumn<qint64>("announced");
    const int real = 30000;
    // Two part sizes with five announced sizes each give ten rows. One byte less and one byte more
    // test the comparison at its edge, while 0 and 2^31-1 are the extremes.
    for (const int partSize : {10000, 0}) {
        const QByteArray kind = partSize > 0 ? "in parts, " : "whole, ";
        QTest::newRow(kind + "as announced") << partSize << qint64(real);
        QTest::newRow(kind + "announced 0") << partSize << qint64(0);
        QTest::newRow(kind + "announced smaller") << partSize << qint64(real - 1);
        QTest::newRow(kind + "announced larger") << partSize << qint64(real + 1);
        QTest::newRow(kind + "announced 2^31-1") << partSize << qint64(2147483647);
    }
}

void TestUpdateHandler::announcedSizes()
{
    QFETCH(int, partSize);
    QFETCH(qint64, announced);
    const QString path = writeFile("announced.bin", 30000);
    QJsonObject spec = fileSpec(path, "SoftwareUpdater", partSize);
    // Only the announced size is changed. The file served and its hashes stay right, so a failure
    // can come from the length alone.
    spec.insert("announced_size", announced);
    release("app", "2.9.0", {spec});
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    QVERIFY(runToEnd(handler));
    // The number repeats the size given to writeFile() above and "real" in the data function; the
    // three have to stay equal.
    if (announced == 30000) {
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>().first().data,
                 m_contents.value(path));
        return;
    }
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("Update failed: file corrupted!"));
    QCOMPARE(failed.at(0).at(1).toBool(), false);
    // What was received is all the run holds.
    QVERIFY(handler.files().first().data.size() <= 30000);
}

// The probe of a request announcing another size than the release describes for the file or
// the part (2 GB, as a server could to hold the run for days) ends the run at once as a
// corrupted file, before a byte of it is fetched.
void TestUpdateHandler::probeAnnouncingAnotherSize_data()
{
    QTest::addColumn<int>("partSize");
    QTest::newRow("whole file") << 0;
    QTest::newRow("first part") << 10000;
}

void TestUpdateHandler::probeAnnouncingAnotherSize()
{
    QFETCH(int, partSize);
    const QString path = writeFile("probe-size.bin", 30000);
    const QJsonObject served = release("app", "2.9.0", {fileSpec(path, "SoftwareUpdater", partSize)});
    const int id = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
    // Each header is a pair of name and value. The claimed length of 2000000000 is compared with
    // the 30000 bytes of the file or, for the row with parts, with the 10000 of its first part.
    QJsonArray headers{QJsonArray{"Accept-Ranges", "bytes"},
                       QJsonArray{"Content-Disposition", "attachment; filename=\"probe-size.bin\""},
                       QJsonArray{"Content-Length", "2000000000"}};
    // A probe for a part is answered like a range request, with status 206 and a Content-Range.
    // The range 0-1999999999 agrees with the claimed length, so the answer is consistent in itself
    // and contradicts only the release.
    if (partSize > 0)
        headers.append(QJsonArray{"Content-Range", "bytes 0-1999999999/2000000000"});
    m_service->behave(QJsonObject{{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                                  {"method", "HEAD"},
                                  {"action", "status"},
                                  {"status", partSize > 0 ? 206 : 200},
                                  {"headers", headers}});
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    QVERIFY(runToEnd(handler));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("Update failed: file corrupted!"));
    // requestsTo() leaves out the HEAD probe, so 0 means that no download of the contents was
    // started.
    QCOMPARE(requestsTo(QStringLiteral("api/file/filepart/")).size(), 0);
}

void TestUpdateHandler::cancel()
{
    const QString path = writeFile("slow.bin", 30000);
    const QJsonObject served = release("app", "2.9.0", {fileSpec(path, "SoftwareUpdater", 10000)});
    const int id = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
    // The service sends its headers and the first 100 bytes, then pauses for 3 seconds. That
    // leaves a window in which the download has certainly begun and cannot yet be complete.
    m_service->behave(QJsonObject{{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                                  {"action", "stall"},
                                  {"before_headers", false},
                                  {"after", 100},
                                  {"seconds", 3},
                                  {"method", "GET"}});
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy progress(&handler, &UpdateHandler::updateProgress);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    handler.checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_All, VersionChecker::Project_None,
                        Version(), QString(), true);
    // Cancelled in the middle of the file: its first bytes came, the rest is held back.
    QVERIFY(KyWait::until([&]() { return receivedBytes(progress) > 0; }, 20000));
    // Called only after bytes were reported, so this cancels a transfer that is under way and not
    // a check or a probe. The end comes as updateFailed with its own text, not as a separate
    // signal.
    handler.cancelDownload();
    QVERIFY(KyWait::until([&]() { return !failed.isEmpty(); }, 5000));
    QCOMPARE(failed.at(0).at(0).toString(), QString("Update failed: canceled by user!"));
}

void TestUpdateHandler::retryAfterFailureInSecondFile()
{
    const QString first = writeFile("first.bin", 20000);
    const QString second = writeFile("second.bin", 20000);
    // The project KyZidur used below keeps both Firmware and Keyboard, so neither file is filtered
    // out and both are downloaded in this order.
    const QJsonObject served =
        release("app", "2.9.0", {fileSpec(first, "Firmware", 10000), fileSpec(second, "Keyboard", 10000)});
    const int secondId = served.value("update_files").toArray().at(1).toObject().value("id").toInt();
    // Corrupting only once lets the retry receive good bytes from the same address.
    m_service->behave(QJsonObject{{"path", QStringLiteral("api/file/filepart/%1").arg(secondId)},
                                  {"action", "corrupt"},
                                  {"method", "GET"},
                                  {"times", 1}});
    UpdateHandler handler(VersionChecker::Project_KyZidur, "app", nullptr, nullptr);
    QSignalSpy requests(&handler, &UpdateHandler::startDownload);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    QVERIFY(runToEnd(handler));
    QCOMPARE(failed.count(), 1);
    // Two parts of the first file and the first part of the second make three. The corrupted part
    // ends the run: no fourth request follows, even though the next answer would have been good.
    QCOMPARE(requests.count(), 3);
    requests.clear();
    handler.retry();
    // The failure of the first run is still in the spy, so a new one shows as a count above 1.
    QVERIFY(KyWait::until([&]() { return !finished.isEmpty() || failed.count() > 1; }, 20000));
    QCOMPARE(finished.count(), 1);
    // The whole download again, from the first part of the first file.
    QCOMPARE(requests.count(), 4);
    QCOMPARE(requests.at(0).at(2).toInt(), 0);
    const auto files = finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).data, m_contents.value(first));
    QCOMPARE(files.at(1).data, m_contents.value(second));
}

// Files large enough that their pages are still being brought in beside the network when the run
// ends in the middle of one: cancelled while the thread waits for the writer, a part corrupted or
// the run's owner gone while it is at work on a file just started. A second run rebuilds both
// files whole.
void TestUpdateHandler::endedWhilePagesComeIn_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("part");
    QTest::newRow("cancelled at the ninth part of the first file") << "cancelled" << 0 << 8;
    QTest::newRow("first part of the second file corrupted") << "corrupted" << 1 << 0;
    QTest::newRow("handler deleted as the second file starts") << "deleted" << 1 << 0;
}

void TestUpdateHandler::endedWhilePagesComeIn()
{
    QFETCH(QString, ending);
    QFETCH(int, file);
    QFETCH(int, part);
    // 24 MiB in parts of 512 KiB make 48 parts per file, so part 8 lies well inside the first
    // file.
    const int size = 24 * 1024 * 1024;
    const int partSize = 512 * 1024;
    QStringList paths;
    // The rows share the two files: they are generated for the first row and found in m_contents
    // afterwards, which saves making 48 MiB of random bytes again.
    for (const QString name : {"large1.bin", "large2.bin"})
        paths << (m_contents.contains(m_dir.filePath(name)) ? m_dir.filePath(name) : writeFile(name, size));
    const QJsonArray files =
        release("app", "2.9.0",
                {fileSpec(paths.at(0), "Firmware", partSize), fileSpec(paths.at(1), "Keyboard", partSize)})
            .value("update_files")
            .toArray();
    // For part 8 this is 8 * 524288 = 4194304, and the range below becomes bytes=4194304-4718591.
    // The text must match the request's Range header, so the last byte is included.
    const int from = part * partSize;
    QJsonObject behaviour{
        {"path", QStringLiteral("api/file/filepart/%1").arg(files.at(file).toObject().value("id").toInt())},
        {"method", "GET"},
        {"range", QStringLiteral("bytes=%1-%2").arg(from).arg(from + partSize - 1)}};
    if (ending == "corrupted") {
        behaviour.insert("action", "corrupt");
        behaviour.insert("times", 10);
    } else {
        // The held request gets no further until open_gate is sent with the same gate name. This
        // makes the moment of cancelling or deleting certain instead of a matter of timing.
        behaviour.insert("action", "hold");
        behaviour.insert("gate", "part");
    }
    m_service->behave(behaviour);

    auto handler = std::make_unique<UpdateHandler>(VersionChecker::Project_KyZidur, "app", nullptr, nullptr);
    handler->findChild<FileDownloader *>()->setRetryPolicy(1, 10);
    QSignalSpy requests(handler.get(), &UpdateHandler::startDownload);
    QSignalSpy failed(handler.get(), &UpdateHandler::updateFailed);
    handler->checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_All, VersionChecker::Project_None,
                         Version(), QString(), true);
    if (ending == "corrupted") {
        QVERIFY(KyWait::until([&]() { return !failed.isEmpty(); }, 60000));
        QCOMPARE(failed.at(0).at(0).toString(), QString("Update failed: file corrupted!"));
    } else {
        const QUrl heldUrl = UpdateHandler::filePartUrl(files.at(file).toObject().value("id").toInt());
        // All parts of a file share one address, so the start of the range has to match as well;
        // otherwise the wait would already end at the first part of the file.
        const auto heldAsked = [&]() {
            for (const QList<QVariant> &request : qAsConst(requests)) {
                if (request.at(0).toUrl() == heldUrl && request.at(2).toInt() == from)
                    return true;
            }
            return false;
        };
        QVERIFY(KyWait::until(heldAsked, 60000));
        if (ending == "cancelled") {
            handler->cancelDownload();
            QVERIFY(KyWait::until([&]() { return !failed.isEmpty(); }, 10000));
            QCOMPARE(failed.at(0).at(0).toString(), QString("Update failed: canceled by user!"));
        } else {
            // The handler goes while its request is still held by the service. The two spies on it
            // remain in scope, but they only keep what they have recorded.
            handler.reset();
        }
        // Releases the held request after the run has been ended, so the service is not left
        // waiting on it during the second run.
        m_service->control(QStringLiteral("open_gate"), QJsonObject{{"gate", "part"}});
    }
    // Removes the behaviour, which would otherwise hold or corrupt the same part again. The
    // release must survive this call, because the second run downloads it.
    m_service->reset();

    if (!handler)
        handler = std::make_unique<UpdateHandler>(VersionChecker::Project_KyZidur, "app", nullptr, nullptr);
    // New spies, created after the first run has ended: the old ones may contain its failure, and
    // after a deletion they belonged to another object.
    QSignalSpy finished(handler.get(), &UpdateHandler::downloadFinished);
    QSignalSpy failedAgain(handler.get(), &UpdateHandler::updateFailed);
    // A new handler knows of no release and has to check first. The old one still has its list of
    // files, so retry() is enough.
    if (ending == "deleted")
        handler->checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_All,
                             VersionChecker::Project_None, Version(), QString(), true);
    else
        handler->retry();
    QVERIFY(KyWait::until([&]() { return !finished.isEmpty() || !failedAgain.isEmpty(); }, 60000));
    QCOMPARE(failedAgain.count(), 0);
    const auto done = finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>();
    QCOMPARE(done.size(), 2);
    QVERIFY(done.at(0).data == m_contents.value(paths.at(0)));
    QVERIFY(done.at(1).data == m_contents.value(paths.at(1)));
}

void TestUpdateHandler::stallIsOvercome()
{
    const QString path = writeFile("stalled.bin", 40000);
    const QJsonObject served = release("app", "2.9.0", {fileSpec(path, "SoftwareUpdater", 20000)});
    const int id = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
    // The server stops sending in the middle of the second part for longer than the run's
    // inactivity time-out; the downloader asks for the rest.
    m_service->behave(QJsonObject{{"path", QStringLiteral("api/file/filepart/%1").arg(id)},
                                  {"action", "stall"},
                                  {"before_headers", false},
                                  {"after", 5000},
                                  {"seconds", 7},
                                  {"method", "GET"}});
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    QVERIFY(runToEnd(handler, 30000));
    // Either end is accepted: a failure that names the time-out, or a file whose bytes are whole.
    // Any other failure text, or a file put together wrongly around the gap, fails the test. The
    // time-out of runToEnd() is raised to leave room for the pause.
    if (!failed.isEmpty())
        QCOMPARE(failed.at(0).at(0).toString(), QString("Update failed: download timeout!"));
    else
        QCOMPARE(finished.at(0).at(0).value<QList<VersionChecker::UpdateFile>>().first().data,
                 m_contents.value(path));
}

void TestUpdateHandler::progressCountsTheWholeRun()
{
    const QString first = writeFile("p1.bin", 3000);
    const QString second = writeFile("p2.bin", 1000);
    // One file comes in three parts and the other without parts, so the sum has to hold across
    // both ways of downloading.
    release("app", "2.9.0", {fileSpec(first, "Firmware", 1000), fileSpec(second, "Keyboard", 0)});
    UpdateHandler handler(VersionChecker::Project_KyZidur, "app", nullptr, nullptr);
    QList<QPair<qlonglong, qlonglong>> reports;
    connect(&handler, &UpdateHandler::updateProgress, this,
            [&reports](qlonglong received, qlonglong total) { reports << qMakePair(received, total); });
    QVERIFY(runToEnd(handler));
    QVERIFY(!reports.isEmpty());
    qlonglong last = 0;
    for (const auto &report : qAsConst(reports)) {
        // The total is that of the run, 3000 + 1000, from the first report on. A progress bar fed
        // with these values neither jumps back at a new part or file nor changes its scale.
        QCOMPARE(report.second, 4000LL);
        QVERIFY(report.first >= last);
        QVERIFY(report.first <= 4000);
        last = report.first;
    }
    // The second file's bytes count on top of the first file's.
    QVERIFY(last > 3000);
    // A request starting again reports -1 received bytes, which counts as none.
    reports.clear();
    // The 123 stands for the size of a single request and must not replace the run's total: the
    // report still says 4000. The handler is called directly because this does not depend on a
    // transfer.
    handler.handleUpdateProgress(-1, 123);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().second, 4000LL);
}

// The downloaded parts stay on disk only while a retry may still use them.
void TestUpdateHandler::downloadsLeaveNothingBehind_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("finished") << "finished";
    QTest::newRow("corrupted part") << "corrupted";
    QTest::newRow("cancelled") << "cancelled";
}

void TestUpdateHandler::downloadsLeaveNothingBehind()
{
    QFETCH(QString, outcome);
    // The name contains the outcome, so each row works with a file of its own.
    const QString path = writeFile(QStringLiteral("left-%1.bin").arg(outcome), 30000);
    const QJsonObject served = release("app", "2.9.0", {fileSpec(path, "SoftwareUpdater", 10000)});
    const int id = served.value("update_files").toArray().at(0).toObject().value("id").toInt();
    QJsonObject behaviour{{"path", QStringLiteral("api/file/filepart/%1").arg(id)}, {"method", "GET"}};
    if (outcome == "corrupted") {
        // the second part: the first one is finished on disk, the second kept as it came
        behaviour.insert("action", "corrupt");
        behaviour.insert("range", "bytes=10000-19999");
        behaviour.insert("times", 10);
        m_service->behave(behaviour);
    } else if (outcome == "cancelled") {
        behaviour.insert("action", "stall");
        behaviour.insert("before_headers", false);
        behaviour.insert("after", 100);
        behaviour.insert("seconds", 3);
        m_service->behave(behaviour);
    }
    // The checks below look at the whole folder, so a file left there by an earlier test would
    // fail this one as well.
    const QDir folder(FileDownloader::downloadFolder());
    QVERIFY(folder.exists());
    {
        UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
        handler.findChild<FileDownloader *>()->setRetryPolicy(1, 10);
        QSignalSpy progress(&handler, &UpdateHandler::updateProgress);
        QSignalSpy finished(&handler, &UpdateHandler::downloadFinished);
        QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
        if (outcome == "cancelled") {
            handler.checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_All,
                                VersionChecker::Project_None, Version(), QString(), true);
            // Cancelled once the first bytes are on disk, while the rest is held back.
            QVERIFY(KyWait::until([&]() { return receivedBytes(progress) > 0; }, 20000));
            handler.cancelDownload();
            QVERIFY(KyWait::until([&]() { return !failed.isEmpty(); }, 5000));
        } else {
            QVERIFY(runToEnd(handler));
        }
        if (outcome == "finished") {
            QCOMPARE(finished.count(), 1);
            // handed on: nothing is kept for a retry
            QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            QCOMPARE(failed.count(), 1);
            // After a failure or a cancel the parts must still be there, since the owner may call
            // retry() as long as the handler exists.
            QVERIFY(!folder.entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
    // By now the handler is gone and no retry is possible, so the folder must be empty in all
    // three cases, hidden files included.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The check's failures reach the run's owner as failures of the check.
void TestUpdateHandler::checkFailures_data()
{
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::addColumn<QString>("text");
    // The three rows show where the text comes from: a JSON:API error gives its title and detail
    // after the prefix, an empty body falls back on the HTTP status and reason phrase, and a body
    // that cannot be parsed gives a general text without the status.
    QTest::newRow("JSON:API error 422")
        << QJsonObject{{"action", "status"},
                       {"status", 422},
                       {"body",
                        QJsonObject{{"errors", QJsonArray{QJsonObject{{"id", 1},
                                                                      {"status", 422},
                                                                      {"code", "invalid"},
                                                                      {"title", "Unprocessable Entity"},
                                                                      {"detail", "Unknown project"}}}}}}}
        << "Version check failed: Unprocessable Entity: Unknown project";
    QTest::newRow("empty body, 503 with its reason") << QJsonObject{{"action", "status"},
                                                                    {"status", 503},
                                                                    {"body", ""},
                                                                    {"reason", "Down for maintenance"}}
                                                     << "Problem with network (503: Down for maintenance). "
                                                        "Verify your connection. If the problem remains, "
                                                        "please contact support.";
    QTest::newRow("body that is no JSON")
        << QJsonObject{{"action", "status"}, {"status", 500}, {"body", "<html>oops</html>"}}
        << "The server returned an unexpected result. Please try again. If the problem remains, please "
           "contact "
           "support.";
}

void TestUpdateHandler::checkFailures()
{
    QFETCH(QJsonObject, behaviour);
    QFETCH(QString, text);
    // No method is given, unlike for the downloads: the check is a single GET to a fixed address,
    // so no id has to be looked up and no release is published.
    behaviour.insert("path", "api/json/versions");
    m_service->behave(behaviour);
    UpdateHandler handler(VersionChecker::Project_KyRareziv, "app", nullptr, nullptr);
    QSignalSpy failed(&handler, &UpdateHandler::updateFailed);
    handler.checkUpdate(Version(2, 8, 0), VersionChecker::Authorization_Beta);
    QVERIFY(KyWait::until([&]() { return !failed.isEmpty(); }, 10000));
    QCOMPARE(failed.at(0).at(0).toString(), text);
    // True marks a failure of the check, so the owner can tell it from a failed download, which
    // gives false.
    QCOMPARE(failed.at(0).at(1).toBool(), true);
    const QList<QJsonObject> checks = requestsTo("api/json/versions");
    // One request only: a failed check is reported at once and not repeated by itself.
    QCOMPARE(checks.size(), 1);
    const QUrlQuery query(checks.first().value("query").toString());
    // The authorization and the local version passed to checkUpdate() have to arrive as query
    // items; Authorization_Beta is sent as "beta".
    QCOMPARE(query.queryItemValue("auth"), QString("beta"));
    QCOMPARE(query.queryItemValue("version"), QString("2.8.0"));
}

// Provides main() and runs the private slots. The moc file is included below because a Q_OBJECT
// class declared in a .cpp file needs its generated code compiled in the same unit.
QTEST_MAIN(TestUpdateHandler)
#include "tst_updatehandler.moc"
