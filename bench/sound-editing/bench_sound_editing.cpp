// The sample preview build beside one plain copy of its output bytes, in the same run:
// the 1 s default loop, and the worst case (a 190 s sample whose release falls from
// level 63 at rate 0, some 318 s). Peak memory of each build is measured in a forked
// child (the rise of its peak resident size over what it held before), against the
// output's size.
//
// Run from a release build: bench_sound_editing [--benchmark_filter=...].
#include "KySamplePreview.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ramp(int points)
{
    QByteArray bytes(2 * points, '\0');
    for (int i = 0; i < points; ++i)
        qToLittleEndian<qint16>(qint16(1000 + i % 100), bytes.data() + 2 * i);
    return bytes;
}

struct Case
{
    QByteArray data;
    KySamplePreview::Params params;
};

Case makeCase(int which)
{
    Case c;
    if (which == 0) {
        c.data = ramp(44100);
        c.params.loopStart = 0;
        c.params.loopEnd = 2 * 44099;
    } else {
        c.data = ramp(190 * 44100);
        c.params.loopStart = 0;
        c.params.loopEnd = 2 * (190 * 44100 - 1);
        c.params.decayLevel = 63;
        c.params.releaseRate = 0;
        c.params.releaseLevel = 0;
    }
    return c;
}

long peakRssKb()
{
    struct rusage usage
    {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak resident growth, in bytes, of `work` run once in a child process.
template<class Work>
double peakGrowth(Work work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const long before = peakRssKb();
        work();
        const long growth = peakRssKb() - before;
        (void)!write(pipeFds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(pipeFds[1]);
    long growth = -1;
    (void)!read(pipeFds[0], &growth, sizeof growth);
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);
    return double(growth) * 1024.0;
}

void BM_PreviewBuild(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const Case c = makeCase(int(state.range(0)));
    qint64 outSize = 0;
    for (auto _ : state) {
        const QByteArray out = KySamplePreview::build(c.data, c.params);
        outSize = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["output_MB"] = double(outSize) / 1e6;
    const double peak = peakGrowth([&] {
        const QByteArray out = KySamplePreview::build(c.data, c.params);
        benchmark::DoNotOptimize(out.constData());
    });
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_output"] = peak / double(outSize);
}

void BM_PlainCopyOfOutput(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const Case c = makeCase(int(state.range(0)));
    const QByteArray reference = KySamplePreview::build(c.data, c.params);
    for (auto _ : state) {
        QByteArray copy(reference.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), reference.constData(), size_t(reference.size()));
        benchmark::DoNotOptimize(copy.constData());
    }
    state.counters["output_MB"] = double(reference.size()) / 1e6;
}

} // namespace

// 0: the 1 s default loop; 1: the worst case.
BENCHMARK(BM_PreviewBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyOfOutput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
