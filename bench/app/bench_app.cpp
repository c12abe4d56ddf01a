// Program start to what the user sees, beside the floor: the smallest Qt Quick window
// (bench_app_floor). Both are started the same way, as separate processes from this driver, and
// timed from their start to the frame that shows what is timed: the floor's first frame; the
// program's welcome question on screen at a first start (a fresh home), and its main window on
// screen with the user logged in at a second start (auto-login on, the password in the keychain).
// The program says when such a frame has been swapped in its log under the local test service
// ("--local --logs"). Rounds alternate the floor and the program; the medians and their ratios
// are printed. Run under Xvfb, with a keychain of its own for the second start:
//   xvfb-run -a -s "-screen 0 1600x1000x24" tests/account/run-with-keyring.sh bench_app
// KY_BENCH_PROGRAM names another build of the program to time (an earlier one, say).
#include "../support/BenchMedian.h"
#include "LocalService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qt5keychain/keychain.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kTimeoutMs = 60000;
const char *const kUser = "demo";
const char *const kPassword = "demo-password";

std::unique_ptr<LocalService> g_service;

QString program()
{
    return qEnvironmentVariable("KY_BENCH_PROGRAM", QStringLiteral(KY_APP_PATH));
}

// Milliseconds from the start of `program` to a line of its output holding `marker`; -1 when it
// never comes. The program runs with `home` as its home folder and is ended afterwards.
double timeToLine(const QString &program, const QStringList &arguments, const QByteArray &marker,
                  const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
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

double timeFloor()
{
    QTemporaryDir home;
    return timeToLine(QStringLiteral(KY_FLOOR_PATH), {}, "shown", home.path());
}

const QStringList &programArguments()
{
    static const QStringList arguments{QStringLiteral("--local"), QStringLiteral("--logs")};
    return arguments;
}

QByteArray questionOnScreen(const char *title)
{
    return QByteArray("on screen: question \"") + title + '"';
}

// The log names the account by its id, not by the login name.
QByteArray mainWindowOnScreen()
{
    return QByteArray("on screen: main window for account ");
}

void report(benchmark::State &state, const QVector<double> &floors, const QVector<double> &programs,
            const char *name)
{
    const double floor = benchMedian(floors);
    const double value = benchMedian(programs);
    state.counters["floor_ms"] = floor;
    state.counters[name] = value;
    state.counters["ratio"] = floor > 0 ? value / floor : 0;
}

// A first start: a fresh home, the welcome question on screen.
void BM_FirstStartToWelcome(benchmark::State &state)
{
    QVector<double> floors;
    QVector<double> programs;
    for (auto _ : state) {
        const double floor = timeFloor();
        QTemporaryDir home;
        const double start = timeToLine(program(), programArguments(),
                                        questionOnScreen("Welcome to di-zorurev!"), home.path());
        if (floor < 0 || start < 0) {
            state.SkipWithError(floor < 0 ? "the floor window never showed"
                                          : "no welcome question on screen");
            break;
        }
        floors.append(floor);
        programs.append(start);
        state.SetIterationTime(start / 1000.0);
    }
    report(state, floors, programs, "welcome_ms");
}
BENCHMARK(BM_FirstStartToWelcome)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

bool storeDemoPassword()
{
    // The service and key the program reads for the auto-login of the last user.
    QKeychain::WritePasswordJob job(QStringLiteral("di-zorurev"));
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromLatin1(kUser));
    job.setTextData(QString::fromLatin1(kPassword));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

// A second start: the demo user logged in with auto-login at the start before, the main window on
// screen with the user logged in.
void BM_SecondStartToMainWindow(benchmark::State &state)
{
    if (!storeDemoPassword()) {
        state.SkipWithError("no keychain: run under tests/account/run-with-keyring.sh");
        return;
    }
    QTemporaryDir home;
    {
        QSettings settings(home.filePath(QStringLiteral("config/velto/di-zorurev.conf")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("login/lastUser"), QString::fromLatin1(kUser));
        settings.setValue(QStringLiteral("login/autoLogin"), true);
    }
    // The start before: the library learns the account, and the window ends logged in.
    if (timeToLine(program(), programArguments(), mainWindowOnScreen(), home.path()) < 0) {
        state.SkipWithError("the auto-login of the first start never showed the main window");
        return;
    }
    QVector<double> floors;
    QVector<double> programs;
    for (auto _ : state) {
        const double floor = timeFloor();
        const double start = timeToLine(program(), programArguments(), mainWindowOnScreen(), home.path());
        if (floor < 0 || start < 0) {
            state.SkipWithError(floor < 0 ? "the floor window never showed"
                                          : "no logged-in main window on screen");
            break;
        }
        floors.append(floor);
        programs.append(start);
        state.SetIterationTime(start / 1000.0);
    }
    report(state, floors, programs, "logged_in_ms");
}
BENCHMARK(BM_SecondStartToMainWindow)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_service = std::make_unique<LocalService>(QStringList{QStringLiteral("--demo")});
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
