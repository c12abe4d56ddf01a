// The log form of a web answer whose list has many entries, as the request handler writes it
// whenever debug lines are on ("Save logs", --dev, the Beta-or-above roles): the mask over 8,000
// and 64,000 entries side by side in one run, and their ratio, 8 when the mask grows with the
// answer. A ratio above 16 is reported as an error. Run from a build with -DKY_BUILD_BENCH=ON,
// best a Release one:
//   build/<folder>/bench/network/bench_log_mask
#include "../support/BenchMedian.h"
#include "KyLogMask.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {
constexpr int SmallCount = 8000;
constexpr int LargeCount = 64000;

// An answer of `count` texts in one list, beside a few fields of each kind the mask reads.
QJsonDocument answer(int count, bool resources)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i) {
        if (resources)
            data.append(QJsonObject{{"id", i},
                                    {"type", "va-rezes"},
                                    {"attributes", QJsonObject{{"title", QStringLiteral("Game %1").arg(i)},
                                                               {"email", "erin.private@studio.online"}}}});
        else
            data.append(QStringLiteral("entry %1 of the list").arg(i));
    }
    return QJsonDocument(QJsonObject{{"data", data}, {"meta", QJsonObject{{"total", count}}}});
}

double msToMask(const QJsonDocument &document)
{
    QElapsedTimer clock;
    clock.start();
    const QJsonValue masked = KyLogMask::masked(document.object());
    benchmark::DoNotOptimize(masked.isObject());
    return double(clock.nsecsElapsed()) / 1e6;
}

double msToLogLine(const QJsonDocument &document, qint64 bytes)
{
    QElapsedTimer clock;
    clock.start();
    const QString line = KyLogMask::answer(document, bytes);
    benchmark::DoNotOptimize(line.size());
    return double(clock.nsecsElapsed()) / 1e6;
}

// range(0): 0 a list of texts (the outside review's answer), 1 a list of resources.
void BM_LogMaskGrowth(benchmark::State &state)
{
    const bool resources = state.range(0) != 0;
    const QJsonDocument small = answer(SmallCount, resources);
    const QJsonDocument large = answer(LargeCount, resources);
    const qint64 largeBytes = large.toJson(QJsonDocument::Compact).size();
    QVector<double> smallMs;
    QVector<double> largeMs;
    QVector<double> lineMs;
    for (auto _ : state) {
        smallMs.append(msToMask(small));
        largeMs.append(msToMask(large));
        lineMs.append(msToLogLine(large, largeBytes));
        state.SetIterationTime(largeMs.last() / 1000.0);
    }
    const double smallFigure = benchMedian(smallMs);
    const double largeFigure = benchMedian(largeMs);
    const double ratio = smallFigure > 0 ? largeFigure / smallFigure : 0;
    state.counters["mask_8000_ms"] = smallFigure;
    state.counters["mask_64000_ms"] = largeFigure;
    state.counters["ratio"] = ratio;
    state.counters["log_line_64000_ms"] = benchMedian(lineMs);
    state.counters["answer_64000_kB"] = double(largeBytes) / 1024.0;
    // An error hides the counters: its message gives the figures.
    if (ratio > 16)
        state.SkipWithError(QStringLiteral("the mask grows faster than the answer: %1 ms for 8,000 entries, "
                                           "%2 ms for 64,000, ratio %3")
                                .arg(smallFigure, 0, 'f', 1)
                                .arg(largeFigure, 0, 'f', 1)
                                .arg(ratio, 0, 'f', 1)
                                .toStdString()
                                .c_str());
}
} // namespace

BENCHMARK(BM_LogMaskGrowth)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
