// Downloads of a large file in ranged parts through cuts, against curl on the same server, and a
// burst of concurrent web requests. Run from a Release build:
//   build/network-rel/bench/network/bench_network
#include "FileDownloader.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "RequestHandler.h"
#include "ThreadWeb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
// PartSize comes to 10,485,760 bytes, a whole number of the 1 MiB blocks written below. The part
// hashes rely on this, since a digest can only close at the end of a block.
constexpr qint64 FileSize = 100 * 1024 * 1024;
constexpr int Parts = 10;
constexpr qint64 PartSize = FileSize / Parts;

// Members are destroyed in reverse order, so the service goes before the folder holding the file
// it was given.
struct Fixture
{
    QTemporaryDir dir;
    LocalService service;
    QString path;
    QStringList partHashes;

    Fixture()
    {
        // Temporary and cache files of this process go into the fixture's own folder, which is
        // removed with it. TMPDIR has to exist before use, hence the mkpath.
        qputenv("TMPDIR", dir.filePath("tmp").toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        QDir().mkpath(dir.filePath("tmp"));
        path = dir.filePath("big.bin");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        quint32 seed = 12345;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (qint64 written = 0; written < FileSize; written += block.size()) {
            for (char &c : block) {
                // Unsigned arithmetic wraps, and the fixed seed gives the same bytes in each run.
                // The top byte is taken because the low bits of such a generator repeat after
                // short periods.
                seed = seed * 1103515245u + 12345u;
                c = char(seed >> 24);
            }
            file.write(block);
            hash.addData(block);
            // With written at 9 MiB, the block just added ends at 10 MiB and closes the first
            // digest. The list ends with ten hashes, indexed by part number.
            if ((written + block.size()) % PartSize == 0) {
                partHashes << QString::fromLatin1(hash.result().toHex());
                hash.reset();
            }
        }
        file.close();
        // The id is the last segment of the address the download benchmarks ask for.
        service.control("file", QJsonObject{{"id", 1}, {"path", path}, {"name", "big.bin"}});
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(service.baseUrl());
    }
};

// Points at a local of main, so it is valid only while the benchmarks run.
Fixture *fixture = nullptr;

// Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process, so a
// benchmark also shows any higher peak reached by those run before it.
double peakRssMb()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void clearDownloads()
{
    QDir(FileDownloader::downloadFolder()).removeRecursively();
}

// range(0) is the number of cuts. The parts are fetched one after another by one downloader, each
// waited for in its own event loop.
void BM_RangedParts(benchmark::State &state)
{
    QNetworkAccessManager manager;
    qint64 bytes = 0;
    int resumes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearDownloads();
        fixture->service.reset();
        // Transfers cut a third of the way; each is resumed from where it stopped.
        for (int cut = 0; cut < state.range(0); ++cut) {
            fixture->service.behave(QJsonObject{{"path", "api/file/filepart/1"},
                                                {"method", "GET"},
                                                {"action", "cut"},
                                                {"after", int(PartSize / 3)}});
        }
        state.ResumeTiming();
        FileDownloader downloader(&manager, 5000);
        downloader.setRetryPolicy(5, 20);
        // Counts every error signal, summed over all iterations rather than per iteration.
        QObject::connect(&downloader, &FileDownloader::error, [&] { ++resumes; });
        for (int part = 0; part < Parts; ++part) {
            QEventLoop loop;
            bool ok = false;
            // The loop is the connection's context, so the connection ends with the part.
            // Otherwise this lambda would run again for later parts, with references to a loop and
            // a flag that are gone.
            QObject::connect(&downloader, &FileDownloader::downloadFinished, &loop,
                             [&](FileDownloader::DownloadError result, const QByteArray &data) {
                                 ok = result == FileDownloader::DownloadError_NoError &&
                                      data.size() == PartSize;
                                 bytes += data.size();
                                 loop.quit();
                             });
            // Both bounds are inclusive: part 0 asks for 0 to 10,485,759, and the last part ends
            // at 104,857,599, which still fits an int.
            downloader.startDownload(fixture->service.url("api/file/filepart/1"),
                                     fixture->partHashes.at(part), int(part * PartSize),
                                     int((part + 1) * PartSize - 1));
            loop.exec();
            if (!ok) {
                state.SkipWithError("a part failed");
                return;
            }
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["resumes"] = resumes;
    state.counters["peak_rss_MB"] = peakRssMb();
}

// The network layer alone: one GET of the whole file, every block read and dropped.
void BM_QtGetOnly(benchmark::State &state)
{
    QNetworkAccessManager manager;
    qint64 bytes = 0;
    for (auto _ : state) {
        QNetworkReply *reply = manager.get(QNetworkRequest(fixture->service.url("api/file/filepart/1")));
        // Reading at each signal keeps the reply from gathering the whole file in memory.
        QObject::connect(reply, &QNetworkReply::readyRead, [&, reply] { bytes += reply->readAll().size(); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        delete reply;
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_rss_MB"] = peakRssMb();
}

// The time includes starting the curl process. Its output is discarded, so the byte count is taken
// from the known file size.
void BM_CurlSameFile(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"-s", "-o", "/dev/null", fixture->service.url("api/file/filepart/1").toString()});
        curl.waitForFinished(-1);
        bytes += FileSize;
    }
    state.SetBytesProcessed(bytes);
}

void BM_FiftyConcurrentWebRequests(benchmark::State &state)
{
    ThreadWeb *web = ThreadWeb::getInstance();
    int answered = 0;
    QEventLoop loop;
    QObject::connect(web, &ThreadWeb::operationFinished, &loop, [&] {
        if (++answered == 50)
            loop.quit();
    });
    for (auto _ : state) {
        answered = 0;
        for (int i = 0; i < 50; ++i)
            web->requestGetTutorialsData();
        // Ends the wait after 30 seconds if answers are missing, so the check below reports an
        // error instead of the run hanging.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // Carries out pending deleteLater calls now; handlers still waiting for deletion could
        // otherwise be counted as left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (answered != 50 || RequestHandler::liveCount() != 0) {
            state.SkipWithError("requests unanswered or handlers left");
            return;
        }
    }
    state.counters["handlers_left"] = RequestHandler::liveCount();
}
} // namespace

// Real time is used because the work is mostly waiting, on the event loop or a child process,
// which this thread's CPU time would miss.
BENCHMARK(BM_RangedParts)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_QtGetOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FiftyConcurrentWebRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    // Created before the fixture and the benchmarks, whose event loops need an application object.
    QCoreApplication app(argc, argv);
    // As in the program, where the message handler's rules keep debug lines out unless asked.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationVersion("2.8.0");
    benchmark::Initialize(&argc, argv);
    Fixture f;
    fixture = &f;
    benchmark::RunSpecifiedBenchmarks();
    fixture = nullptr;
    // Deleted by hand while the application and the fixture's service still exist, as both are
    // locals destroyed on return.
    delete ThreadWeb::getInstance();
    return 0;
}
