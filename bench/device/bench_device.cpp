// The instrument worker on its own thread against a simulated S that takes 0.25 ms per
// exchange, with the notification service answering on the main thread: a whole
// instrument read with every slot occupied (the share of the wall time the host adds
// to the instrument's own time), a full reset of the ze-vorods, and a soundbank
// installation (how many progress updates reach the interface). The host's share is CPU time:
// the device thread's and the main thread's (which serves the worker's notifications), over the
// wall time. The simulated instrument answers on a thread of its own while the device thread
// sleeps in each transfer, as it would in the kernel, so nothing is subtracted.
#include "../../tests/formats/sound/SoundFixtures.h"
#include "../support/BusWaitFloor.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "NotificationHandler.h"
#include "PrettyQtMessageHandler.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int LatencyUs = 250;
const QString Serial = QStringLiteral("KT2S00000001");

QByteArray padded(const QByteArray &text, int size)
{
    QByteArray bytes = text.left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QByteArray soundImage(int sampleBytes, int slot)
{
    QByteArray image(1920 + sampleBytes, '\0');
    auto put32 = [&image](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    image.replace(0, 4, "INST");
    put32(4, quint32(image.size()));
    put32(32 + 48, quint32(sampleBytes));
    const QByteArray name = "sound " + QByteArray::number(slot);
    image.replace(32, name.size(), name);
    image.replace(32 + 1236, name.size(), name);
    return image;
}

// CPU time of the device thread while `f` ran, and of the main thread meantime.
struct ThreadTimes
{
    long long deviceNs = 0;
    long long mainNs = 0;
};

// Runs `f` on the device thread and serves the worker's notification calls meanwhile, asleep
// in the event loop until it is done.
template<typename F>
ThreadTimes onDeviceThread(ThreadKyZidur *worker, F f)
{
    QEventLoop loop;
    auto times = std::make_shared<ThreadTimes>();
    const long long mainBefore = KySimBus::threadCpuNs();
    QMetaObject::invokeMethod(
        worker,
        [f, times, &loop]() mutable {
            const long long before = KySimBus::threadCpuNs();
            f();
            times->deviceNs = KySimBus::threadCpuNs() - before;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    loop.exec();
    QCoreApplication::sendPostedEvents();
    times->mainNs = KySimBus::threadCpuNs() - mainBefore;
    return *times;
}

struct Rig
{
    Rig()
    {
        KySimBus::instance().install(true);
        instrument = std::make_shared<KySimInstrument>(KySimInstrument::Model_S, 1, 512, 512);
        instrument->setLogging(false);
        instrument->serial = Serial.toStdString();
        instrument->setRegister(UsbMessages::INFORMATIONS_SN, padded(Serial.toLatin1(), 16));
        instrument->setRegister(UsbMessages::INFORMATIONS_USERID, padded("7", 16));
        instrument->setRegister(UsbMessages::INFORMATIONS_USER, padded("bench", 16));
        for (int slot = 0; slot < instrument->numMusicSlots(); ++slot)
            instrument->setMusic(slot, QByteArray(12000, char(slot)), "song " + QString::number(slot));
        for (int slot = 0; slot < instrument->numSoundSlots(); ++slot)
            instrument->setSound(slot, soundImage(64, slot));
        KySimBus::instance().plug(instrument);
        worker = ThreadKyZidur::getInstance();
        QEventLoop loop;
        const QMetaObject::Connection arrived = QObject::connect(
            worker, &ThreadKyZidur::kyZidurInfosReady, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        worker->moveToThread(&thread);
        thread.start();
        emit ThreadLocal::getInstance()->userIdChanged(7, QStringLiteral("bench"));
        QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
        ready = loop.exec() == 0;
        QObject::disconnect(arrived);
        instrument->setLatencyUs(LatencyUs);
    }
    ~Rig()
    {
        instrument->setLatencyUs(0);
        emit ThreadLocal::getInstance()->userIdChanged(0, QString());
        onDeviceThread(worker, [] {});
        QMetaObject::invokeMethod(worker, "deleteLater", Qt::QueuedConnection);
        thread.quit();
        thread.wait();
        KySimBus::instance().uninstall();
    }

    std::shared_ptr<KySimInstrument> instrument;
    ThreadKyZidur *worker = nullptr;
    QThread thread;
    bool ready = false;
};

Rig *rig = nullptr;

// Wall time, host CPU time and exchanges of the measured runs.
struct Totals
{
    qint64 wallNs = 0;
    long long deviceThreadNs = 0;
    long long mainThreadNs = 0;
    // The simulated instrument's own thread: reported, never counted as the host's.
    long long instrumentNs = 0;
    int exchanges = 0;
};

template<typename F>
void measure(Totals &totals, F f)
{
    const int before = rig->instrument->requestCount();
    const long long deviceBefore = KySimBus::instance().deviceCpuNs();
    QElapsedTimer timer;
    timer.start();
    const ThreadTimes times = onDeviceThread(rig->worker, f);
    totals.wallNs += timer.nsecsElapsed();
    totals.deviceThreadNs += times.deviceNs;
    totals.mainThreadNs += times.mainNs;
    totals.instrumentNs += KySimBus::instance().deviceCpuNs() - deviceBefore;
    totals.exchanges += rig->instrument->requestCount() - before;
}

void reportHostShare(benchmark::State &state, const Totals &totals)
{
    state.counters["exchanges"] = totals.exchanges;
    if (totals.wallNs <= 0 || totals.exchanges <= 0)
        return;
    const double hostNs = double(totals.deviceThreadNs + totals.mainThreadNs);
    const double perExchange = 1000.0 * totals.exchanges;
    const double waitUs = busWaitUsPerExchange(LatencyUs, qMin(totals.exchanges, 2000));
    state.counters["host_cpu_%"] = 100.0 * hostNs / double(totals.wallNs);
    state.counters["host_us/exchange"] = hostNs / perExchange;
    state.counters["wait_us/exchange"] = waitUs;
    state.counters["beyond_wait_cpu_%"] =
        100.0 * (hostNs - waitUs * 1000.0 * totals.exchanges) / double(totals.wallNs);
    state.counters["device_thread_us/exchange"] = double(totals.deviceThreadNs) / perExchange;
    state.counters["main_thread_us/exchange"] = double(totals.mainThreadNs) / perExchange;
    state.counters["wall_us/exchange"] = double(totals.wallNs) / perExchange;
    state.counters["instrument_us/exchange"] = double(totals.instrumentNs) / perExchange;
}

void BM_WholeInstrumentRead(benchmark::State &state)
{
    Totals totals;
    for (auto _ : state)
        measure(totals, [] { rig->worker->launchDataImport(Serial); });
    reportHostShare(state, totals);
}

void BM_FullReset(benchmark::State &state)
{
    SoundFixtures fixtures;
    if (!fixtures.generate()) {
        state.SkipWithError("fixtures");
        return;
    }
    const KySoundPtr sound = KySound::fromBinary(fixtures.load(QStringLiteral("sound_layout1")));
    QMap<int, KySoundConstPtr> map;
    for (int slot = 0; slot < 147; ++slot)
        map.insert(slot, sound);
    Totals totals;
    for (auto _ : state)
        measure(totals, [map] { rig->worker->replaceAllSoundsInKyZidur(Serial, map); });
    reportHostShare(state, totals);
}

void BM_SoundbankInstallation(benchmark::State &state)
{
    VersionChecker::UpdateFile file;
    file.type = VersionChecker::Soundbank;
    file.data = QByteArray(1581056, '\x5A');
    file.hash = QString::fromLatin1(QCryptographicHash::hash(file.data, QCryptographicHash::Sha256).toHex());
    int updates = 0;
    const QMetaObject::Connection counting =
        QObject::connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                         [&updates](Notification *n) {
                             QObject::connect(n, &Notification::progressChanged, [&updates] { ++updates; });
                         });
    Totals totals;
    int maxUpdates = 0;
    for (auto _ : state) {
        updates = 0;
        measure(totals, [file] { rig->worker->processSoundbankUpdate(Serial, {file}); });
        maxUpdates = qMax(maxUpdates, updates);
    }
    QObject::disconnect(counting);
    reportHostShare(state, totals);
    state.counters["progress_updates"] = maxUpdates;
    if (maxUpdates > 1001)
        state.SkipWithError("more than 1001 progress updates reached the interface");
}

BENCHMARK(BM_WholeInstrumentRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FullReset)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SoundbankInstallation)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's handler as a start without logs has it: every category on, nothing written.
    prettyQtMessageHandler::install(true);
    prettyQtMessageHandler::setFilterRules({{QStringLiteral("*.debug"), true}});
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext(
        "host_cpu_%", "CPU time of the device thread and the main thread over the wall time; the simulated "
                      "instrument (its 0.25 ms wait included, instrument_us/exchange) runs on its own thread "
                      "while the device thread sleeps in each transfer, so nothing is subtracted");
    benchmark::AddCustomContext("beyond_wait_cpu_%",
                                "host_cpu_% less wait_us/exchange: the CPU time a thread spends "
                                "sleeping in the two transfers of an exchange and being woken, "
                                "measured in the same run with no host work around them");
    Rig theRig;
    if (!theRig.ready) {
        std::fprintf(stderr, "The simulated instrument was not ready within 30 s\n");
        return 1;
    }
    rig = &theRig;
    benchmark::RunSpecifiedBenchmarks();
    rig = nullptr;
    return 0;
}
