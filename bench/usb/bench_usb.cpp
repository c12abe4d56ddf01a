// Host-side cost of the instrument protocol against the simulated instrument, with the
// ky_usb watch thread running: exchanges per second at 0 ms per exchange, and the
// share the host adds to an instrument that takes 0.25 ms per exchange. Each
// benchmark runs with "usb_transfer" logging off and on (its output dropped).
#include "KyLogging.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KyZidurSHandler.h"
#include "USBDeviceChecker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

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

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// One S instrument detected by the real checker; a handler built from what it reported.
struct Rig
{
    Rig(int latencyUs, bool logging)
    {
        const_cast<QLoggingCategory &>(LOG_CAT_USB_TRANSFER()).setEnabled(QtDebugMsg, logging);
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
        const_cast<QLoggingCategory &>(LOG_CAT_USB_TRANSFER()).setEnabled(QtDebugMsg, false);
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
// latency, the host's share of the wall time beyond the instrument's own time.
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
    for (auto _ : state) {
        const int before = rig.instrument->requestCount();
        QElapsedTimer timer;
        timer.start();
        if (!work(rig)) {
            state.SkipWithError("operation failed");
            return;
        }
        nanos += timer.nsecsElapsed();
        exchanges += rig.instrument->requestCount() - before;
    }
    state.counters["exchanges"] = double(exchanges) / double(state.iterations());
    state.counters["exchanges/s"] = benchmark::Counter(double(exchanges), benchmark::Counter::kIsRate);
    if (latencyUs > 0) {
        const double instrumentNs = double(exchanges) * latencyUs * 1000.0;
        state.counters["host_%"] = (double(nanos) - instrumentNs) / instrumentNs * 100.0;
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<ky_usb_device_id>("ky_usb_device_id");
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
