// Program start to the welcome question, beside the floor: the smallest Qt Quick window with
// the main window's modules (bench_app_floor). Both are started the same way, as separate
// processes from this driver, and timed from their start to the line that says they are up:
// the floor's first frame, and the program's welcome question handed to the window (a fresh
// home, the local test service, "--local --logs"). Rounds alternate the two; the medians and
// their ratio are printed. Run under Xvfb, on an otherwise idle machine:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_app
// KY_BENCH_PROGRAM names another build of the program to time (an earlier one, say).
#include "../support/BenchMedian.h"
#include "LocalService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kTimeoutMs = 60000;

std::unique_ptr<LocalService> g_service;

// Milliseconds from the start of `program` to a line of its output holding `marker`; -1 when it
// never comes. The program is ended afterwards.
double timeToLine(const QString &program, const QStringList &arguments, const QByteArray &marker)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("KY_LOCAL_SERVICE_URL"), g_service->baseUrl().toString());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double found = -1;
    QByteArray pending;
    while (found < 0 && process.waitForReadyRead(int(std::max<qint64>(1, kTimeoutMs - clock.elapsed())))) {
        pending += process.readAllStandardOutput();
        if (pending.contains(marker))
            found = double(clock.nsecsElapsed()) / 1e6;
        // A marker may be cut between two reads: keep a line's worth.
        pending = pending.right(512);
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return found;
}

void BM_StartToWelcome(benchmark::State &state)
{
    QVector<double> floors;
    QVector<double> programs;
    for (auto _ : state) {
        const double floor = timeToLine(QStringLiteral(KY_FLOOR_PATH), {}, "shown");
        const double program = timeToLine(
            qEnvironmentVariable("KY_BENCH_PROGRAM", QStringLiteral(KY_APP_PATH)),
            {QStringLiteral("--local"), QStringLiteral("--logs")}, "shown \"Welcome to di-zorurev!\"");
        if (floor < 0 || program < 0) {
            state.SkipWithError(floor < 0 ? "the floor window never showed" : "no welcome question");
            break;
        }
        floors.append(floor);
        programs.append(program);
        state.SetIterationTime(program / 1000.0);
    }
    const double floor = benchMedian(floors);
    const double program = benchMedian(programs);
    state.counters["floor_ms"] = floor;
    state.counters["welcome_ms"] = program;
    state.counters["ratio"] = floor > 0 ? program / floor : 0;
}
BENCHMARK(BM_StartToWelcome)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_service = std::make_unique<LocalService>();
    if (!g_service->isRunning()) {
        qWarning("the local test service did not start");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_service.reset();
    return 0;
}
