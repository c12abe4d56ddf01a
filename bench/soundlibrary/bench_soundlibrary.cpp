// Filling a di-ridev I's sound list (1,024 slots) from the instrument's display data, with
// a library of 2,000 sounds (none newer than the slots) and with an empty library: the
// library must not be scanned once per slot.
#include "KyDevice.h"
#include "KyModelDisplayData.h"
#include "KySoundModel.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "Version.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const QString Serial = QStringLiteral("BENCHS000001");

// The keys and value types must match in slotRows() and library(), since both build their rows
// from this map and differ only in the id they pass.
QMap<QString, QVariant> other(int id, int userId, int version)
{
    return {{"size", 5000},     {"instrType", 0}, {"category", "bass"},
            {"userID", userId}, {"id", id},       {"instrVersion", version}};
}

QList<KyModelDisplayData> slotRows()
{
    QList<KyModelDisplayData> rows;
    for (int slot = 0; slot < 1024; ++slot) {
        rows.append(KyModelDisplayData(false, false, true, QStringLiteral("Slot %1").arg(slot), slot, Serial,
                                       other(slot, 5, 3)));
    }
    return rows;
}

// Ids repeat after 1,500 rows, so with 2,000 rows the row at i = 1500 carries id 0 again. Ids 0 to
// 1023 are also those of the slots, with the same user and version 3, so a slot finds matching
// rows but no newer one.
QList<KyModelDisplayData> library(int count)
{
    QList<KyModelDisplayData> rows;
    for (int i = 0; i < count; ++i) {
        QMap<QString, QVariant> data = other(i % 1500, 5, 3);
        rows.append(KyModelDisplayData(false, false, true, QStringLiteral("Lib %1").arg(i), i + 1,
                                       QStringList(), data));
    }
    return rows;
}

void fillDeviceModel(benchmark::State &state)
{
    SoundManager manager;
    // The manager has to exist before this emission, because a signal reaches only the receivers
    // connected at that moment.
    emit ThreadLocal::getInstance()->localSoundsReady(library(int(state.range(0))), {});
    auto device = KyDevicePtr::create(KyDevice::Type_KyZidurS);
    device->setSerialNumber(Serial);
    device->setApiVersion(Version(ThreadKyZidur::currentlySupportedApiMajor(KyDevice::Type_KyZidurS), 0, 0));
    device->setOwnerId(5);
    // The call goes by name, so the Q_ARG type text must match the method's signature; a mismatch
    // shows only at run time.
    QMetaObject::invokeMethod(&manager, "addDeviceSoundList", Q_ARG(KyDevicePtr, device));
    // Built once outside the loop, so the timing leaves out making the 1,024 rows.
    const QList<KyModelDisplayData> rows = slotRows();
    for (auto _ : state) {
        QMetaObject::invokeMethod(&manager, "addKyZidurSoundModel", Q_ARG(QString, Serial),
                                  Q_ARG(QList<KyModelDisplayData>, rows));
        benchmark::DoNotOptimize(manager.getDeviceSoundModel(Serial)->rowCount());
    }
    state.SetLabel(state.range(0) == 0 ? "empty library" : "2000 sounds, none newer");
}
BENCHMARK(fillDeviceModel)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
