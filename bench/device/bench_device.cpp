// The instrument worker on its own thread against a simulated S that takes 0.25 ms per
// exchange, with the notification service answering on the main thread: a whole
// instrument read with every slot occupied (the share of the wall time the host adds
// to the instrument's own time), a full reset of the ze-vorods, and a soundbank
// installation (how many progress updates reach the interface).
#include "../../tests/formats/sound/SoundFixtures.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "NotificationHandler.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "UsbMessages.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int LatencyUs = 250;
const QString Serial = QStringLiteral("KT2S00000001");

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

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

// Runs `f` on the device thread and serves the worker's notification calls meanwhile.
template<typename F>
void onDeviceThread(ThreadKyZidur *worker, F f)
{
    auto done = std::make_shared<QAtomicInt>(0);
    QMetaObject::invokeMethod(
        worker,
        [f, done]() mutable {
            f();
            done->storeRelease(1);
        },
        Qt::QueuedConnection);
    while (done->loadAcquire() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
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
        arrived = QObject::connect(worker, &ThreadKyZidur::kyZidurInfosReady,
                                   [this](KyDevicePtr) { ready = true; });
        worker->moveToThread(&thread);
        thread.start();
        emit ThreadLocal::getInstance()->userIdChanged(7, QStringLiteral("bench"));
        QElapsedTimer timer;
        timer.start();
        while (!ready && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        instrument->setLatencyUs(LatencyUs);
    }
    ~Rig()
    {
        instrument->setLatencyUs(0);
        emit ThreadLocal::getInstance()->userIdChanged(0, QString());
        onDeviceThread(worker, [] {});
        QObject::disconnect(arrived);
        QMetaObject::invokeMethod(worker, "deleteLater", Qt::QueuedConnection);
        thread.quit();
        thread.wait();
        KySimBus::instance().uninstall();
    }

    std::shared_ptr<KySimInstrument> instrument;
    ThreadKyZidur *worker = nullptr;
    QThread thread;
    QMetaObject::Connection arrived;
    bool ready = false;
};

Rig *rig = nullptr;

void reportHostShare(benchmark::State &state, qint64 wallNs, int exchanges)
{
    const double instrumentNs = double(exchanges) * LatencyUs * 1000.0;
    state.counters["exchanges"] = exchanges;
    state.counters["host_share_%"] =
        wallNs > 0 ? 100.0 * (double(wallNs) - instrumentNs) / double(wallNs) : 0;
}

void BM_WholeInstrumentRead(benchmark::State &state)
{
    qint64 wall = 0;
    int exchanges = 0;
    for (auto _ : state) {
        const int before = rig->instrument->requestCount();
        QElapsedTimer timer;
        timer.start();
        onDeviceThread(rig->worker, [] { rig->worker->launchDataImport(Serial); });
        wall += timer.nsecsElapsed();
        exchanges += rig->instrument->requestCount() - before;
    }
    reportHostShare(state, wall, exchanges);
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
    qint64 wall = 0;
    int exchanges = 0;
    for (auto _ : state) {
        const int before = rig->instrument->requestCount();
        QElapsedTimer timer;
        timer.start();
        onDeviceThread(rig->worker, [map] { rig->worker->replaceAllSoundsInKyZidur(Serial, map); });
        wall += timer.nsecsElapsed();
        exchanges += rig->instrument->requestCount() - before;
    }
    reportHostShare(state, wall, exchanges);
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
    qint64 wall = 0;
    int exchanges = 0;
    int maxUpdates = 0;
    for (auto _ : state) {
        updates = 0;
        const int before = rig->instrument->requestCount();
        QElapsedTimer timer;
        timer.start();
        onDeviceThread(rig->worker, [file] { rig->worker->processSoundbankUpdate(Serial, {file}); });
        wall += timer.nsecsElapsed();
        exchanges += rig->instrument->requestCount() - before;
        maxUpdates = qMax(maxUpdates, updates);
    }
    QObject::disconnect(counting);
    reportHostShare(state, wall, exchanges);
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
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    Rig theRig;
    rig = &theRig;
    benchmark::RunSpecifiedBenchmarks();
    rig = nullptr;
    return 0;
}
