// Host-side cost of the instrument protocol against the simulated instrument, with the
// ky_usb watch thread running: exchanges per second at 0 ms per exchange, and, at 0.25 ms per
// exchange, the host's CPU share: the calling thread's CPU time over the wall time. With a
// latency the simulated instrument answers on a thread of its own while the calling thread
// sleeps in the transfer, as it would in the kernel, so nothing of the instrument's side is in
// that CPU time and nothing is subtracted from it. Each
// benchmark runs with the program's message handler as a start without logs has it (nothing
// written) and as one saving its log to a file. BM_AtRest measures
// the whole process while an instrument is plugged and nothing is sent, beside the same process
// with the watch stopped (the floor), with the simulated bus and with the real libusb.
#include "../support/BusWaitFloor.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KyZidurSHandler.h"
#include "PrettyQtMessageHandler.h"
#include "USBDeviceChecker.h"
#include "ky_usb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <memory>

namespace {

class NoPause : public KyZidurSHandler
{
public:
    using KyZidurSHandler::KyZidurSHandler;

protected:
    void settle(int) override {}
};

QTemporaryDir *logFolder = nullptr;

// One S instrument detected by the real checker; a handler built from what it reported.
struct Rig
{
    Rig(int latencyUs, bool logging)
    {
        if (logging)
            prettyQtMessageHandler::setOutputFile(logFolder->filePath(QStringLiteral("bench.log")));
        KySimBus::instance().install(true);
        instrument = std::make_shared<KySimInstrument>(KySimInstrument::Model_S, 1, 512, 512);
        instrument->setLogging(false);
        KySimBus::instance().plug(instrument);
        QObject::connect(&checker, &USBDeviceChecker::newDeviceDetected,
                         [this](ky_usb_device_id id, ushort, uchar, ushort, ushort) { deviceId = id; });
        checker.init();
        while (deviceId.load() < 0)
            QThread::msleep(1);
        handler = std::make_unique<NoPause>(deviceId.load(), 1, 512, 512);
        ok = handler->init() == 0;
        instrument->setLatencyUs(latencyUs);
    }
    ~Rig()
    {
        handler.reset();
        checker.deinit();
        KySimBus::instance().uninstall();
        prettyQtMessageHandler::closeOutputFile();
    }

    USBDeviceChecker checker;
    std::shared_ptr<KySimInstrument> instrument;
    std::unique_ptr<NoPause> handler;
    std::atomic<int> deviceId{-1};
    bool ok = false;
};

QByteArray soundImage(int sampleBytes)
{
    QByteArray image(1920 + sampleBytes, '\0');
    auto put32 = [&image](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    image.replace(0, 4, "INST");
    put32(4, quint32(image.size()));
    put32(32 + 48, quint32(sampleBytes));
    return image;
}

// Runs `work` per iteration and reports exchanges, exchanges per second and, with a
// latency, the host's CPU share of the wall time.
template<typename Work>
void runExchanges(benchmark::State &state, Work work)
{
    const int latencyUs = int(state.range(0));
    Rig rig(latencyUs, state.range(1) != 0);
    if (!rig.ok) {
        state.SkipWithError("instrument init failed");
        return;
    }
    qint64 exchanges = 0;
    qint64 nanos = 0;
    long long hostCpuNs = 0;
    long long deviceCpuNs = 0;
    for (auto _ : state) {
        const int before = rig.instrument->requestCount();
        const long long deviceBefore = KySimBus::instance().deviceCpuNs();
        const long long cpuBefore = KySimBus::threadCpuNs();
        QElapsedTimer timer;
        timer.start();
        if (!work(rig)) {
            state.SkipWithError("operation failed");
            return;
        }
        nanos += timer.nsecsElapsed();
        hostCpuNs += KySimBus::threadCpuNs() - cpuBefore;
        deviceCpuNs += KySimBus::instance().deviceCpuNs() - deviceBefore;
        exchanges += rig.instrument->requestCount() - before;
    }
    state.counters["exchanges"] = double(exchanges) / double(state.iterations());
    state.counters["exchanges/s"] = benchmark::Counter(double(exchanges), benchmark::Counter::kIsRate);
    // At 0 ms the instrument answers on the calling thread: only the rate means something there.
    if (latencyUs > 0 && exchanges > 0 && nanos > 0) {
        const double hostUs = double(hostCpuNs) / 1000.0 / double(exchanges);
        const double waitUs = busWaitUsPerExchange(latencyUs, int(qMin<qint64>(exchanges, 2000)));
        const double wallUs = double(nanos) / 1000.0 / double(exchanges);
        state.counters["host_us/exchange"] = hostUs;
        state.counters["host_cpu_%"] = 100.0 * hostUs / wallUs;
        state.counters["wait_us/exchange"] = waitUs;
        state.counters["beyond_wait_cpu_%"] = 100.0 * (hostUs - waitUs) / wallUs;
        state.counters["wall_us/exchange"] = wallUs;
        state.counters["instrument_us/exchange"] = double(deviceCpuNs) / 1000.0 / double(exchanges);
    }
}

void BM_Init(benchmark::State &state)
{
    runExchanges(state, [](Rig &rig) {
        NoPause handler(rig.deviceId.load(), 1, 512, 512);
        return handler.init() == 0;
    });
}

void BM_SoundList(benchmark::State &state)
{
    runExchanges(state, [](Rig &rig) { return rig.handler->readSoundsDisplayData().size() == 511; });
}

void BM_MusicList(benchmark::State &state)
{
    runExchanges(state, [](Rig &rig) { return rig.handler->readMusicsDisplayData().size() == 69; });
}

void BM_WriteSound1MB(benchmark::State &state)
{
    const QByteArray image = soundImage(1024 * 1024);
    runExchanges(
        state, [&image](Rig &rig) { return rig.handler->writeSound(image, QByteArray(), QByteArray(), 3); });
}

void BM_ReadSound1MB(benchmark::State &state)
{
    const QByteArray image = soundImage(1024 * 1024);
    runExchanges(state, [&image](Rig &rig) {
        rig.instrument->setSound(3, image);
        bool error = true;
        const QByteArray samples = rig.handler->readSoundSamples(3, 1024 * 1024, 0, 1024 * 1024, &error);
        return !error && samples.size() == 1024 * 1024;
    });
}

void BM_SoundbankFlash(benchmark::State &state)
{
    const QByteArray soundbank(1581056, 'b');
    runExchanges(state, [&soundbank](Rig &rig) { return rig.handler->updateSoundbank(soundbank, true); });
}

void BM_MemoryMap(benchmark::State &state)
{
    runExchanges(state, [](Rig &rig) {
        rig.instrument->setSound(1, soundImage(100));
        return !rig.handler->readSoundsMemoryMapping().isEmpty();
    });
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Share of a core the whole process uses over `seconds` of doing nothing.
double idleCpuPercent(double seconds)
{
    const double before = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QThread::msleep(ulong(seconds * 1000));
    return 100.0 * (processCpuSeconds() - before) / (timer.nsecsElapsed() / 1e9);
}

// The link at rest: an instrument plugged (on the simulated bus) and detected, nothing sent.
// Argument 0: the simulated bus; 1: the real libusb, with whatever the machine has plugged.
void BM_AtRest(benchmark::State &state)
{
    const bool real = state.range(0) != 0;
    double rest = 0;
    double floor = 0;
    for (auto _ : state) {
        floor = idleCpuPercent(1.0);
        if (real) {
            USBDeviceChecker checker;
            checker.init();
            if (!ky_usb_is_running()) {
                state.SkipWithError("libusb cannot start here");
                return;
            }
            QThread::msleep(200);
            rest = idleCpuPercent(3.0);
            checker.deinit();
        } else {
            Rig rig(0, false);
            if (!rig.ok) {
                state.SkipWithError("instrument init failed");
                return;
            }
            rest = idleCpuPercent(3.0);
        }
        state.SetIterationTime(3.0);
    }
    state.counters["rest_cpu_%"] = rest;
    state.counters["floor_cpu_%"] = floor;
    state.counters["watch_cpu_%"] = rest - floor;
}

void latencies(benchmark::internal::Benchmark *b)
{
    for (int latency : {0, 250})
        for (int logging : {0, 1})
            b->Args({latency, logging});
    b->ArgNames({"latency_us", "log"});
    b->Unit(benchmark::kMillisecond);
    b->UseRealTime();
}

} // namespace

BENCHMARK(BM_Init)->Apply(latencies);
BENCHMARK(BM_SoundList)->Apply(latencies)->Iterations(3);
BENCHMARK(BM_MusicList)->Apply(latencies)->Iterations(3);
BENCHMARK(BM_WriteSound1MB)->Apply(latencies)->Iterations(2);
BENCHMARK(BM_ReadSound1MB)->Apply(latencies)->Iterations(2);
BENCHMARK(BM_SoundbankFlash)->Apply(latencies)->Iterations(2);
BENCHMARK(BM_MemoryMap)->Apply(latencies);
BENCHMARK(BM_AtRest)
    ->ArgName("real_libusb")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<ky_usb_device_id>("ky_usb_device_id");
    QTemporaryDir folder;
    logFolder = &folder;
    prettyQtMessageHandler::install(true);
    prettyQtMessageHandler::setFilterRules({{QStringLiteral("*.debug"), true}});
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext(
        "host_cpu_%",
        "CPU time of the thread running the protocol over the wall time; with a latency the "
        "simulated instrument (its 0.25 ms wait included, instrument_us/exchange) runs on its own "
        "thread while that thread sleeps in the transfer, so nothing is subtracted");
    benchmark::AddCustomContext("beyond_wait_cpu_%",
                                "host_cpu_% less wait_us/exchange: the CPU time a thread spends "
                                "sleeping in the two transfers of an exchange and being woken, "
                                "measured in the same run with no host work around them");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
