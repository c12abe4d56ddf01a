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

// What the entries of the answer's list are.
enum Entries { Entries_Texts, Entries_Resources, Entries_Contacts };

// An answer of `count` entries in one list, beside a few fields of each kind the mask reads.
QJsonDocument answer(int count, Entries kind)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i) {
        if (kind == Entries_Resources)
            data.append(QJsonObject{{"id", i},
                                    {"type", "va-rezes"},
                                    {"attributes", QJsonObject{{"title", QStringLiteral("Game %1").arg(i)},
                                                               {"email", "erin.private@studio.online"}}}});
        else if (kind == Entries_Contacts)
            // Addresses inside sentences and links, and typed contacts: what the mask looks for in
            // every text and object.
            data.append(QJsonObject{
                {"note", QStringLiteral("Write to user%1@studio.online or see "
                                        "https://velto.example/u?email=user%1%40studio.online")
                             .arg(i)},
                {"contact", QJsonObject{{"kind", "phone"}, {"value", QStringLiteral("+33 6 %1").arg(i)}}}});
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

// The medians of the runs on the small and the large input, and their ratio, as the benchmark's
// counters: 8 when the cost grows with the input. A ratio above 16 is reported as an error,
// `failure` given both figures.
void reportGrowth(benchmark::State &state, const QVector<double> &smallMs, const QVector<double> &largeMs,
                  const char *smallCounter, const char *largeCounter, const QString &failure)
{
    const double smallFigure = benchMedian(smallMs);
    const double largeFigure = benchMedian(largeMs);
    const double ratio = smallFigure > 0 ? largeFigure / smallFigure : 0;
    state.counters[smallCounter] = smallFigure;
    state.counters[largeCounter] = largeFigure;
    state.counters["ratio"] = ratio;
    // An error hides the counters: its message gives the figures.
    if (ratio > 16)
        state.SkipWithError((failure.arg(smallFigure, 0, 'f', 2).arg(largeFigure, 0, 'f', 2) +
                             QStringLiteral(", ratio %1").arg(ratio, 0, 'f', 1))
                                .toStdString()
                                .c_str());
}

// range(0): 0 a list of texts (the outside review's answer), 1 a list of resources, 2 a list of
// texts holding addresses and of typed contacts.
void BM_LogMaskGrowth(benchmark::State &state)
{
    const Entries kind = Entries(state.range(0));
    const QJsonDocument small = answer(SmallCount, kind);
    const QJsonDocument large = answer(LargeCount, kind);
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
    reportGrowth(state, smallMs, largeMs, "mask_8000_ms", "mask_64000_ms",
                 QStringLiteral("the mask grows faster than the answer: %1 ms for 8,000 entries, %2 ms for "
                                "64,000"));
    state.counters["log_line_64000_ms"] = benchMedian(lineMs);
    state.counters["answer_64000_kB"] = double(largeBytes) / 1024.0;
}

// One long text made of what the address search stops at and starts again from: signs with no
// address around them ("@@@"), their form in links ("%40%40"), words run together at a sign
// ("a.a.a...@"), addresses back to back ("a@b.c@d.e"). range(0) picks one; the text of 8 times
// the length must take about 8 times as long.
void BM_LogMaskLongText(benchmark::State &state)
{
    static const char *const pieces[] = {"@", "%40", "a.", "a@b.c"};
    const QString piece = QString::fromLatin1(pieces[state.range(0)]);
    const auto text = [&](int length) {
        return piece.repeated(length / piece.size()) + QStringLiteral("@x.y");
    };
    const QString small = text(SmallCount * 8);
    const QString large = text(LargeCount * 8);
    const auto ms = [](const QString &value) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(KyLogMask::maskedText(value).size());
        return double(clock.nsecsElapsed()) / 1e6;
    };
    QVector<double> smallMs;
    QVector<double> largeMs;
    for (auto _ : state) {
        smallMs.append(ms(small));
        largeMs.append(ms(large));
        state.SetIterationTime(largeMs.last() / 1000.0);
    }
    reportGrowth(state, smallMs, largeMs, "text_64k_ms", "text_512k_ms",
                 QStringLiteral("the address search grows faster than the text: %1 ms for 64k characters, "
                                "%2 ms for 512k"));
}
} // namespace

BENCHMARK(BM_LogMaskLongText)
    ->DenseRange(0, 3)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogMaskGrowth)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
