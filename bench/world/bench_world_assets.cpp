// A world document naming 100,000 asset files, none of which the local test service has (each
// asked file answers 404): the memory the program holds while the asset downloader works through
// them and after it ends, over what it held before. Run from a Release build:
//   build/release/bench/world/bench_world_assets
#include "KyServerConfig.h"
#include "LocalService.h"
#include "WorldAssetDownloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// The resident size now, in megabytes.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

void BM_ManyAssetPaths(benchmark::State &state)
{
    QTemporaryDir folder;
    LocalService service;
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(service.baseUrl());
    QStringList paths;
    for (int i = 0; i < state.range(0); ++i)
        paths << QStringLiteral("illustrations/missing-%1.jpg").arg(i);
    QNetworkAccessManager network;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentMb();
        double peak = before;
        int answers = 0;
        WorldAssetDownloader downloader(&network, folder.filePath(QStringLiteral("assets")));
        QObject::connect(&network, &QNetworkAccessManager::finished, &downloader, [&] {
            if (++answers % 500 == 0)
                peak = qMax(peak, residentMb());
        });
        QEventLoop loop;
        QObject::connect(&downloader, &WorldAssetDownloader::allDownloadsFinished, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        downloader.execute(paths);
        peak = qMax(peak, residentMb());
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        malloc_trim(0);
        state.counters["answers"] = answers;
        state.counters["seconds"] = clock.elapsed() / 1000.0;
        state.counters["rss_before_MB"] = before;
        state.counters["rss_peak_growth_MB"] = peak - before;
        state.counters["rss_after_growth_MB"] = residentMb() - before;
    }
}

} // namespace

BENCHMARK(BM_ManyAssetPaths)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
