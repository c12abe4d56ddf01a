// A 100 MB release in 1 MB parts from the local test service: the update run (every part and
// the rebuilt file verified, everything kept in memory) beside curl fetching the same file.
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
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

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
};

Fixture *fixture()
{
    static Fixture instance;
    return &instance;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_UpdateRun(benchmark::State &state)
{
    Fixture *f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f->publish();
        state.ResumeTiming();
        UpdateHandler handler(VersionChecker::Project_KyRareziv, QStringLiteral("bench"), nullptr, nullptr);
        bool done = false;
        bool ok = false;
        // A real event loop, as the program runs in: a polling wait (QTest::qWaitFor) sleeps
        // 10 ms whenever no event is pending, a pause at every request of every part.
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
        handler.checkUpdate(Version(1, 0, 0), VersionChecker::Authorization_All, VersionChecker::Project_None,
                            Version(), QString(), true);
        if (!done)
            loop.exec();
        if (!done)
            state.SkipWithError("the update run did not end");
        if (!ok)
            state.SkipWithError("the update run failed");
    }
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
    state.counters["file_MB"] = double(kFileSize) / 1024.0 / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

void BM_Curl(benchmark::State &state)
{
    Fixture *f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f->publish();
        const QString url = f->service.url(QStringLiteral("api/file/filepart/%1").arg(f->fileId)).toString();
        state.ResumeTiming();
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UpdateRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
