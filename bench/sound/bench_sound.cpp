// Reading and writing large ze-vorods in both layouts, and WAV import beside
// sox converting the same file in the same run (medians of both and their ratio).
//
// Run from a release build: bench_sound [--benchmark_filter=...]. The WAV
// benchmarks need /usr/bin/sox; the source file (190 s, stereo, 48 kHz, 24-bit)
// is made once per run in a temporary folder.
#include "../support/BenchMedian.h"
#include "KySound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

QSharedPointer<KySound> makeSound(int sampleCount, int sampleBytes)
{
    auto sound = QSharedPointer<KySound>::create();
    sound->setHasSamplesDownloaded(true);
    sound->setCategory("bass");
    auto layer = QSharedPointer<KyLayer>::create();
    for (int i = 0; i < sampleCount; ++i) {
        auto sample = QSharedPointer<KySample>::create();
        sample->setStartNote(i % 127 + 1);
        sample->setUnityNote(60);
        sample->setData(QByteArray(sampleBytes, char(i)));
        layer->getSampleArray()->append(sample);
    }
    sound->getLayerArray()->append(layer);
    return sound;
}

struct Shape
{
    int samples;
    int bytes;
};
const Shape shapes[] = {{128, 128 * 1024}, {1, 16 * 1024 * 1024}};

void BM_SoundWrite(benchmark::State &state)
{
    const Shape shape = shapes[state.range(0)];
    const bool layout5000 = state.range(1) != 0;
    const auto sound = makeSound(shape.samples, shape.bytes);
    for (auto _ : state) {
        const QByteArray bytes = sound->toBinary(layout5000);
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * qint64(shape.samples) * shape.bytes);
}

void BM_SoundRead(benchmark::State &state)
{
    const Shape shape = shapes[state.range(0)];
    const QByteArray bytes = makeSound(shape.samples, shape.bytes)->toBinary(state.range(1) != 0);
    for (auto _ : state) {
        const auto sound = KySound::fromBinary(bytes);
        benchmark::DoNotOptimize(sound.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(shape.samples) * shape.bytes);
}

// Arguments: shape (0: 128 x 128 KB, 1: one 16 MB sample), layout (0 plain, 1 5000-series).
BENCHMARK(BM_SoundWrite)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundRead)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

QTemporaryDir *wavDir()
{
    static QTemporaryDir dir;
    return &dir;
}

QString sourceWav()
{
    static QString path;
    if (path.isEmpty()) {
        const QString candidate = wavDir()->filePath("source.wav");
        QProcess::execute("/usr/bin/sox", {"-r", "48000", "-c", "2", "-n", "-b", "24", candidate, "synth",
                                           "190", "sine", "440", "sine", "660"});
        if (QFile::exists(candidate))
            path = candidate;
    }
    return path;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The import (mono, 44100 Hz, 16 bits, kept in memory) and sox making the same conversion
// into a file, in turn in each iteration; the iteration's time is ours.
void BM_WavImport(benchmark::State &state)
{
    const QString path = sourceWav();
    if (path.isEmpty()) {
        state.SkipWithError("sox could not make the source file");
        return;
    }
    const QString out = wavDir()->filePath("sox_out.wav");
    std::vector<double> ours;
    std::vector<double> sox;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (QProcess::execute("/usr/bin/sox", {path, "-c", "1", "-r", "44100", "-b", "16", out}) != 0) {
            state.SkipWithError("sox failed");
            return;
        }
        sox.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        QFile file(path);
        KySample::WavConvertionResults results;
        const auto sample = KySample::fromWav(&file, results);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (!sample) {
            state.SkipWithError("import failed");
            return;
        }
        benchmark::DoNotOptimize(sample.data());
        state.SetIterationTime(ours.back() / 1000.0);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    state.counters["ours_ms"] = benchMedian(ours);
    state.counters["sox_ms"] = benchMedian(sox);
    state.counters["x_sox"] = benchMedian(ours) / benchMedian(sox);
    state.counters["input_MB"] = QFile(path).size() / 1e6;
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
}

BENCHMARK(BM_WavImport)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
