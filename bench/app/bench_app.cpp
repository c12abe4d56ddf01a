// Program start to what the user sees, beside the floor: the smallest Qt Quick window
// (bench_app_floor). Both are started the same way, as separate processes from this driver, and
// timed from their start to the frame that shows what is timed: the floor's first frame; the
// program's welcome question on screen at a first start (a fresh home), and its main window on
// screen with the user logged in at a second start (auto-login on, the password in the keychain).
// The program says when such a frame has been swapped in its log under the local test service
// ("--local --logs"), with the number of frames its window swapped up to it; the floor says the
// same of its first frame. Rounds alternate the floor and the program, each going first every other
// round; the medians and their ratios are printed, of the wall time and of the processor time each
// process had used by then (user and system, all its threads: it does not stretch with the
// machine's load as the wall time does), with the frames each drew before the timed one and the
// machine's load (the one-minute average, as /proc/loadavg gives it) over the rounds. Each side
// starts as the other does: at a first start both in a fresh home (cold: no Qt or shader caches),
// at a second start both in a home they started in before (their caches, Qt's and the graphics
// driver's shader caches among them, warm). Run under Xvfb, with a keychain of its own for the
// second start:
//   tests/support/xvfb-run-safe tests/account/run-with-keyring.sh bench_app
// KY_BENCH_PROGRAM names another build of the program to time (an earlier one, say);
// KY_BENCH_LOG_DIR names a folder where each timed start's output is kept.
#include "../support/BenchLoad.h"
#include "../support/BenchMedian.h"
#include "LocalService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qt5keychain/keychain.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 60000;
const char *const kUser = "demo";
const char *const kPassword = "demo-password";

std::unique_ptr<LocalService> g_service;

QString program()
{
    return qEnvironmentVariable("KY_BENCH_PROGRAM", QStringLiteral(KY_APP_PATH));
}

// One start timed: wall and processor milliseconds to the marker, -1 when it never came, and the
// frames the window drew before the one the marker names.
struct StartTime
{
    double wallMs = -1;
    double cpuMs = -1;
    int framesBefore = -1;
};

// Where each start's output is kept, when asked for: the start's name, numbered. Each line is kept
// after the milliseconds since the start at which it was read.
QString keptLogPath(const QString &name)
{
    static int started = 0;
    const QString folder = qEnvironmentVariable("KY_BENCH_LOG_DIR");
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QStringLiteral("%1/%2-%3.log").arg(folder).arg(++started, 3, 10, QLatin1Char('0')).arg(name);
}

// The processor time a running process has used so far, user and system, its threads' together
// (its clock ticks, 10 ms apart): -1 when it cannot be read.
double cpuMsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which may hold spaces, from the state on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(ticksPerSecond);
}

// `read` written to `kept`, each line begun in it after `elapsedMs`; `lineOpen` says whether the
// last line written is still to be ended.
void keepLines(QFile &kept, const QByteArray &read, qint64 elapsedMs, bool &lineOpen)
{
    const QByteArray stamp = QByteArray::number(elapsedMs).rightJustified(7) + ' ';
    for (int at = 0; at < read.size();) {
        const int end = read.indexOf('\n', at);
        const QByteArray line = read.mid(at, end < 0 ? -1 : end - at + 1);
        kept.write(lineOpen ? line : stamp + line);
        lineOpen = !line.endsWith('\n');
        at += line.size();
    }
}

// From the start of `program` to a whole line of its output holding `marker`, which ends with
// "(frame N)": the Nth frame its window swapped. The program runs with `home` as its home folder
// and is ended afterwards.
StartTime timeToLine(const QString &program, const QStringList &arguments, const QByteArray &marker,
                     const QString &home, const QString &name)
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
    QFile kept(keptLogPath(name));
    if (!kept.fileName().isEmpty() && !kept.open(QIODevice::WriteOnly))
        qWarning("cannot keep the output in %s", qPrintable(kept.fileName()));
    static const QRegularExpression frame(QStringLiteral("\\(frame (\\d+)\\)"));
    bool lineOpen = false;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    StartTime found;
    QByteArray pending;
    while (found.wallMs < 0 &&
           process.waitForReadyRead(int(std::max<qint64>(1, kTimeoutMs - clock.elapsed())))) {
        const QByteArray read = process.readAllStandardOutput();
        if (kept.isOpen())
            keepLines(kept, read, clock.elapsed(), lineOpen);
        pending += read;
        const int at = pending.indexOf(marker);
        const int end = at < 0 ? -1 : pending.indexOf('\n', at);
        if (end >= 0) {
            found.wallMs = double(clock.nsecsElapsed()) / 1e6;
            found.cpuMs = cpuMsOf(process.processId());
            const QRegularExpressionMatch match = frame.match(QString::fromUtf8(pending.mid(at, end - at)));
            found.framesBefore = match.hasMatch() ? match.captured(1).toInt() - 1 : -1;
        }
        // A marker may be cut between two reads: keep a line's worth.
        if (found.wallMs < 0)
            pending = pending.right(512);
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (kept.isOpen())
        keepLines(kept, process.readAllStandardOutput(), clock.elapsed(), lineOpen);
    return found;
}

StartTime timeFloor(const QString &home)
{
    return timeToLine(QStringLiteral(KY_FLOOR_PATH), {}, "shown", home, QStringLiteral("floor"));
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

// The rounds of one benchmark: each side's starts, and the load at each.
struct Rounds
{
    QVector<double> floorWall;
    QVector<double> floorCpu;
    QVector<double> floorFrames;
    QVector<double> programWall;
    QVector<double> programCpu;
    QVector<double> programFrames;
    QVector<double> load;

    // Both sides started once, the floor first in every other round, so that neither always comes
    // after the other; false, with the reason given to `state`, when either did not show what is
    // timed.
    bool run(benchmark::State &state, const std::function<StartTime()> &floor,
             const std::function<StartTime()> &program, const char *missing)
    {
        load.append(benchLoadAverage());
        StartTime floorTime;
        StartTime programTime;
        if (load.size() % 2) {
            floorTime = floor();
            programTime = program();
        } else {
            programTime = program();
            floorTime = floor();
        }
        load.append(benchLoadAverage());
        if (floorTime.wallMs < 0 || programTime.wallMs < 0) {
            state.SkipWithError(floorTime.wallMs < 0 ? "the floor window never showed" : missing);
            return false;
        }
        floorWall.append(floorTime.wallMs);
        floorCpu.append(floorTime.cpuMs);
        floorFrames.append(floorTime.framesBefore);
        programWall.append(programTime.wallMs);
        programCpu.append(programTime.cpuMs);
        programFrames.append(programTime.framesBefore);
        state.SetIterationTime(programTime.wallMs / 1000.0);
        return true;
    }

    // The medians of `name` (the program's) and of the floor: wall and processor time with their
    // ratios, the frames drawn before the timed one, and the load over the rounds.
    void report(benchmark::State &state, const std::string &name) const
    {
        const double floor = benchMedian(floorWall);
        const double value = benchMedian(programWall);
        const double floorCpuMs = benchMedian(floorCpu);
        const double cpu = benchMedian(programCpu);
        state.counters["floor_ms"] = floor;
        state.counters["floor_cpu_ms"] = floorCpuMs;
        state.counters["floor_frames_before"] = benchMedian(floorFrames);
        state.counters[name + "_ms"] = value;
        state.counters[name + "_cpu_ms"] = cpu;
        state.counters[name + "_frames_before"] = benchMedian(programFrames);
        state.counters["ratio"] = floor > 0 ? value / floor : 0;
        state.counters["cpu_ratio"] = floorCpuMs > 0 ? cpu / floorCpuMs : 0;
        if (!load.isEmpty()) {
            state.counters["load"] = benchMedian(load);
            state.counters["load_min"] = *std::min_element(load.cbegin(), load.cend());
            state.counters["load_max"] = *std::max_element(load.cbegin(), load.cend());
        }
    }
};

// A first start: a fresh home, the welcome question on screen.
void BM_FirstStartToWelcome(benchmark::State &state)
{
    Rounds rounds;
    for (auto _ : state) {
        const bool ran = rounds.run(
            state,
            [] {
                QTemporaryDir floorHome;
                return timeFloor(floorHome.path());
            },
            [] {
                QTemporaryDir home;
                return timeToLine(program(), programArguments(), questionOnScreen("Welcome to di-zorurev!"),
                                  home.path(), QStringLiteral("first-start"));
            },
            "no welcome question on screen");
        if (!ran)
            break;
    }
    rounds.report(state, "welcome");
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
    if (timeToLine(program(), programArguments(), mainWindowOnScreen(), home.path(),
                   QStringLiteral("second-start-before"))
            .wallMs < 0) {
        state.SkipWithError("the auto-login of the first start never showed the main window");
        return;
    }
    // The floor's start before, in a home of its own kept for the rounds.
    QTemporaryDir floorHome;
    if (timeFloor(floorHome.path()).wallMs < 0) {
        state.SkipWithError("the floor window never showed");
        return;
    }
    Rounds rounds;
    for (auto _ : state) {
        const bool ran = rounds.run(
            state, [&floorHome] { return timeFloor(floorHome.path()); },
            [&home] {
                return timeToLine(program(), programArguments(), mainWindowOnScreen(), home.path(),
                                  QStringLiteral("second-start"));
            },
            "no logged-in main window on screen");
        if (!ran)
            break;
    }
    rounds.report(state, "logged_in");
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
