// A 100 MB release in 1 MB parts from the local test service: the update run (a HEAD and a ranged
// GET for every part, every part and the rebuilt file verified, the file kept in memory) beside
// its anchors, run in turn in each iteration so that a loaded machine weighs on all alike:
//   curl_same: one curl command making the same requests (a HEAD and a GET with the same range
//              for every part) on one connection;
//   curl_whole: curl fetching the whole file in one GET.
// Reported: the medians of each, ours / curl_same and ours / curl_whole, the connections each
// used for the parts (curl's own count, and the client ports the service saw for ours), and the
// peak memory the run adds, as a multiple of the file's size. Beside them, fresh_mem_ms: the time
// this process takes to write the file's size into newly allocated memory on one thread, which
// curl (writing to /dev/null) never pays; on a machine where first touching a page is dear, that
// alone can exceed curl's whole time. The run hands the whole file on in memory, and brings its
// pages in on a thread of its own while the parts arrive.
// KY_BENCH_LOG=1 keeps the program's log lines (with
// QT_MESSAGE_PATTERN="%{time process} %{category} %{message}", a timeline of every part).
#include "../support/BenchMedian.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "UpdateHandler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int kFileSize = 100 * 1024 * 1024;
constexpr int kPartSize = 1024 * 1024;

struct Fixture
{
    LocalService service;
    QTemporaryDir dir;
    QString path;
    int fileId = 0;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("release.bin"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(kPartSize, Qt::Uninitialized);
        QRandomGenerator generator(11);
        for (int written = 0; written < kFileSize; written += block.size()) {
            for (char &byte : block)
                byte = char(generator.bounded(256));
            file.write(block);
        }
        file.close();
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(service.baseUrl());
    }

    // A fresh release for each run: new file ids, so nothing downloaded before is reused.
    void publish()
    {
        service.control(QStringLiteral("clear_releases"));
        const QJsonObject release =
            service
                .control(QStringLiteral("release"),
                         QJsonObject{{"project", "bench"},
                                     {"version", "9.0.0"},
                                     {"files", QJsonArray{QJsonObject{{"path", path},
                                                                      {"type", "SoftwareUpdater"},
                                                                      {"part_size", kPartSize}}}}})
                .toObject();
        fileId = release.value("update_files").toArray().at(0).toObject().value("id").toInt();
    }

    QString fileUrl() const
    {
        return service.url(QStringLiteral("api/file/filepart/%1").arg(fileId)).toString();
    }

    // The connections the part requests since the last reset came on, told apart by their ports.
    int partConnections()
    {
        QSet<int> ports;
        for (const QJsonValue &request : service.requests()) {
            if (request.toObject().value("path").toString().startsWith(QLatin1String("api/file/filepart/")))
                ports.insert(request.toObject().value("client_port").toInt());
        }
        return ports.size();
    }
};

Fixture *fixture()
{
    static Fixture instance;
    return &instance;
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Resident and peak resident memory in kB; the peak can be started again from the current size.
long procStatusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool restartPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Seconds curl takes with these arguments, or a negative number when it failed; `connections`
// gets the number of connections it opened.
double timeCurl(const QStringList &arguments, int *connections = nullptr)
{
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), arguments);
    if (!curl.waitForFinished(600000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (connections) {
        *connections = 0;
        for (const QByteArray &line : curl.readAllStandardOutput().split('\n'))
            *connections += line.trimmed().toInt();
    }
    return seconds;
}

// The requests the update run makes for this file, made by one curl command: for every part a
// HEAD and a GET with the part's range, one after the other on the connection curl keeps.
QStringList sameRequests(const QString &url)
{
    QStringList arguments;
    for (int first = 0; first < kFileSize; first += kPartSize) {
        const QString range = QStringLiteral("%1-%2").arg(first).arg(first + kPartSize - 1);
        for (const bool head : {true, false}) {
            if (!arguments.isEmpty())
                arguments << QStringLiteral("--next");
            arguments << QStringLiteral("-sf") << QStringLiteral("-r") << range << QStringLiteral("-o")
                      << QStringLiteral("/dev/null") << QStringLiteral("-w")
                      << QStringLiteral("%{num_connects}\\n");
            if (head)
                arguments << QStringLiteral("-I");
            arguments << url;
        }
    }
    return arguments;
}

// Seconds taken to fill the file's size of newly allocated memory, as the run must.
double timeFreshMemory()
{
    QElapsedTimer timer;
    timer.start();
    QByteArray memory(kFileSize, Qt::Uninitialized);
    memset(memory.data(), 1, size_t(memory.size()));
    benchmark::DoNotOptimize(memory.data());
    return timer.nsecsElapsed() / 1e9;
}

// Seconds one whole update run takes, or a negative number when it failed.
double timeUpdateRun()
{
    UpdateHandler handler(VersionChecker::Project_KyRareziv, QStringLiteral("bench"), nullptr, nullptr);
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&handler, &UpdateHandler::downloadFinished,
                     [&](QList<VersionChecker::UpdateFile> files, Version) {
                         done = true;
                         ok = files.size() == 1 && files.first().data.size() == kFileSize;
                         loop.quit();
                     });
    QObject::connect(&handler, &UpdateHandler::updateFailed, [&](QString, bool) {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    handler.checkUpdate(Version(1, 0, 0), VersionChecker::Authorization_All, VersionChecker::Project_None,
                        Version(), QString(), true);
    if (!done)
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return ok ? seconds : -1;
}

void BM_UpdateRun(benchmark::State &state)
{
    Fixture *f = fixture();
    std::vector<double> ours, same, whole, memory, fresh;
    int connections = 0;
    int oursConnections = 0;
    for (auto _ : state) {
        f->publish();
        const double wholeSeconds = timeCurl(
            {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"), f->fileUrl()});
        const double sameSeconds = timeCurl(sameRequests(f->fileUrl()), &connections);
        fresh.push_back(timeFreshMemory());
        f->publish();
        f->service.reset();
        const long before = procStatusKb("VmRSS:");
        const bool peakRestarted = restartPeak();
        const double oursSeconds = timeUpdateRun();
        const long peak = procStatusKb("VmHWM:");
        oursConnections = f->partConnections();
        if (wholeSeconds < 0 || sameSeconds < 0) {
            state.SkipWithError("curl failed");
            return;
        }
        if (oursSeconds < 0) {
            state.SkipWithError("the update run failed");
            return;
        }
        state.SetIterationTime(oursSeconds);
        ours.push_back(oursSeconds);
        same.push_back(sameSeconds);
        whole.push_back(wholeSeconds);
        if (peakRestarted && before > 0 && peak > 0)
            memory.push_back(double(peak - before) * 1024.0 / kFileSize);
    }
    const double oursMedian = benchMedian(ours);
    state.counters["ours_ms"] = oursMedian * 1000;
    state.counters["curl_same_ms"] = benchMedian(same) * 1000;
    state.counters["curl_whole_ms"] = benchMedian(whole) * 1000;
    state.counters["fresh_mem_ms"] = benchMedian(fresh) * 1000;
    state.counters["x_curl_same"] = oursMedian / benchMedian(same);
    state.counters["x_curl_whole"] = oursMedian / benchMedian(whole);
    state.counters["curl_connections"] = connections;
    state.counters["ours_connections"] = oursConnections;
    state.counters["peak_mem_x_file"] = benchMedian(memory);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

BENCHMARK(BM_UpdateRun)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // As in the program without console output: every category on, the lines dropped.
    if (qEnvironmentVariableIsEmpty("KY_BENCH_LOG"))
        qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
