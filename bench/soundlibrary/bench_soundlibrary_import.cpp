// Importing 100 ze-vorods into a library of 1,000 through the real database worker, with two
// full di-ridev I lists plugged (2 x 1,024 slots, 50 of them older than their library sound)
// and with none: every library change re-marks the instrument rows, which must neither cost
// much nor fetch a library record more than once per (id, version).
#include "../../tests/formats/sound/SoundFixtures.h"
#include "KyDevice.h"
#include "KyModelDisplayData.h"
#include "KySound.h"
#include "KySoundModel.h"
#include "KyZidur.h"
#include "LibraryTestSupport.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "Version.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Me = 5;
constexpr int Official = 1;
// Serves both as the highest official id stored and as the number of outdated slots per
// instrument; slotRows() relies on the two being equal.
constexpr int Updatable = 50;
constexpr int LibrarySize = 1000;
constexpr int Imported = 100;

// Set once in main() before prepareLibrary(), because makeSound() clones it without a null check.
KySoundPtr g_template;
// A snapshot emitted at the start of each run. Imports never change it, so both runs hand their
// manager the same rows.
QList<KyModelDisplayData> g_library;

QMap<QString, QVariant> other(int id, int userId, int version)
{
    return {{"size", 5000},     {"instrType", 0}, {"category", "bass"},
            {"userID", userId}, {"id", id},       {"instrVersion", version}};
}

// Works on a clone, so the sounds of one batch keep their own name and ids and the template stays
// as loaded.
KySoundPtr makeSound(const QString &name, int id, int userId, int version)
{
    KySoundPtr sound = qSharedPointerCast<KySound>(g_template->clone());
    sound->setName(name);
    sound->setID(id);
    sound->setUserID(userId);
    sound->setInstrVersion(version);
    return sound;
}

// 50 official sounds stored for real (ids 1 to 50, version 2), then display rows up to 1,000.
void prepareLibrary()
{
    ThreadLocal *local = ThreadLocal::getInstance();
    // Created before the first request, so that no addition is missed by the count.
    QSignalSpy added(local, &ThreadLocal::soundHasBeenAdded);
    for (int id = 1; id <= Updatable; ++id) {
        QMetaObject::invokeMethod(
            local, "addNewVeltoSound",
            Q_ARG(KySoundConstPtr, makeSound(QStringLiteral("Official %1").arg(id), id, Official, 2)));
    }
    // Each wait() ends at the next signal, so the 10 seconds bound the gap between two additions,
    // not the whole loop; after such a gap the setup goes on with what has arrived.
    while (added.count() < Updatable && added.wait(10000)) {
    }
    g_library = local->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {Me}));
    // Starting at the current size fills up to 1,000 rows however many the query returned. The row
    // for i = 50 gets id 1050 and version 3, exactly what slotRows() gives slot 50, so that slot
    // has nothing newer.
    for (int i = g_library.size(); i < LibrarySize; ++i) {
        g_library.append(KyModelDisplayData(false, false, true, QStringLiteral("Lib %1").arg(i), 900000 + i,
                                            QStringList(), other(1000 + i, Me, 3)));
    }
}

QList<KyModelDisplayData> slotRows(const QString &serial)
{
    QList<KyModelDisplayData> rows;
    for (int slot = 0; slot < 1024; ++slot) {
        // Slots 0 to 49 hold an older version of an official sound, the rest library sounds as stored.
        const bool older = slot < Updatable;
        // Slot 0 becomes id 1 at version 1, against version 2 stored by prepareLibrary(). Slots
        // 1000 to 1023 get ids 2000 to 2023, beyond the last filler id, 1999.
        rows.append(KyModelDisplayData(false, false, true, QStringLiteral("Slot %1").arg(slot), slot, serial,
                                       older ? other(slot + 1, Official, 1) : other(1000 + slot, Me, 3)));
    }
    return rows;
}

void plug(SoundManager &manager, const QString &serial)
{
    auto device = QSharedPointer<KyZidur>::create(KyDevice::Type_KyZidurS);
    device->setSerialNumber(serial);
    device->setApiVersion(Version(ThreadKyZidur::currentlySupportedApiMajor(KyDevice::Type_KyZidurS), 0, 0));
    device->setOwnerId(Me);
    // The lookup compares type names, so the argument is passed as KyDevicePtr although the
    // variable points to a KyZidur.
    QMetaObject::invokeMethod(&manager, "addDeviceSoundList", Q_ARG(KyDevicePtr, device));
    // The plug's offer needs a window: the slots are reported one by one instead, which marks
    // the same rows with the same fetches.
    QMetaObject::invokeMethod(&manager, "addKyZidurSoundModel", Q_ARG(QString, serial),
                              Q_ARG(QList<KyModelDisplayData>, QList<KyModelDisplayData>()));
    const QList<KyModelDisplayData> rows = slotRows(serial);
    for (int slot = 0; slot < rows.size(); ++slot)
        QMetaObject::invokeMethod(&manager, "updateKyZidurSoundModelDisplayData", Q_ARG(QString, serial),
                                  Q_ARG(int, slot), Q_ARG(KyModelDisplayData, rows.at(slot)));
}

void importSounds(benchmark::State &state)
{
    const int instruments = int(state.range(0));
    ThreadLocal *local = ThreadLocal::getInstance();
    SoundManager manager;
    emit local->localSoundsReady(g_library, {});
    // The number is padded to six digits, so i = 1 gives BENCHS000001. The lookup after the loop
    // must build the same text to find the model again.
    for (int i = 0; i < instruments; ++i)
        plug(manager, QStringLiteral("BENCHS%1").arg(i, 6, 10, QLatin1Char('0')));
    // Read after plugging, to keep those fetches apart from the ones imports cause. Both
    // instruments hold the same 50 outdated sounds, so one fetch per (id, version) would make this
    // 50, not 100.
    const int fetchesBefore = manager.updateDataFetchCount();
    int round = 0;
    for (auto _ : state) {
        QVector<KySoundConstPtr> sounds;
        // Ids 5000 to 5099 return in each round under new names, and lie outside the ids of the
        // library and slots. Cloning them is part of the measured time.
        for (int i = 0; i < Imported; ++i)
            sounds.append(makeSound(QStringLiteral("Import %1 %2").arg(round).arg(i), 5000 + i, Me, 1));
        ++round;
        // Taken before the import starts, as the wait below needs the old count to know when all
        // 100 rows have arrived.
        const int rows = manager.getLibraryModel()->rowCount();
        // Keeping both sides of a conflict matters here: the loop below has no timeout and ends
        // only once the model has grown by the full 100 rows.
        local->addNewSounds(KyLibraryItem::ofSounds(sounds), KyListConstPtr(),
                            ThreadLocal::Conflict_KeepBoth);
        while (manager.getLibraryModel()->rowCount() < rows + Imported)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Handles events still queued once the last row is in, so their cost counts for this
        // import and not for the next.
        QCoreApplication::processEvents();
    }
    int updatable = 0;
    for (int i = 0; i < instruments; ++i) {
        KySoundModel *model =
            manager.getDeviceSoundModel(QStringLiteral("BENCHS%1").arg(i, 6, 10, QLatin1Char('0')));
        // Summed over the instruments: if all older slots are still marked after the imports, two
        // instruments give 2 x 50 = 100.
        updatable += model ? model->nbUpdatesAvailable() : 0;
    }
    state.counters["fetches at plug"] = fetchesBefore;
    state.counters["fetches per import"] = benchmark::Counter(
        double(manager.updateDataFetchCount() - fetchesBefore) / double(state.iterations()));
    state.counters["updatable slots"] = updatable;
    state.SetLabel(instruments ? "two full instruments plugged" : "no instrument");
}
// The count is fixed because every iteration leaves the library 100 rows larger: five take it from
// 1,000 to 1,500, and a free count would time a different size on each machine.
BENCHMARK(importSounds)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QApplication app(argc, argv);
    LibraryTestSupport support;
    if (!support.startAsMe(ThreadLocal::getInstance()))
        return 1;
    SoundFixtures fixtures;
    // The fixture is loaded only if generating succeeded, and a null result stops the program
    // before anything clones the template.
    if (!fixtures.generate() ||
        !(g_template = KySound::fromBinary(fixtures.load(QStringLiteral("sound_layout1"))))) {
        fprintf(stderr, "no ze-vorod fixture\n");
        return 1;
    }
    // Runs after the template is set and the database is started, and before the benchmarks, so
    // its cost is in no figure.
    prepareLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
