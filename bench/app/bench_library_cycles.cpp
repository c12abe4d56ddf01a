// A long session: ten cycles of 2,000 ky-musics imported through the window (File > "Import
// ky-music from file...", the folder, every file selected, "Open") into the library list, then all
// of them selected (Ctrl+A) and deleted (the Delete key, Yes), the real program in this process with
// its heap set up as main() sets it, logged in on the local test service. After each cycle, once
// what it left has settled (its notifications gone, a few seconds without work), printed: the
// resident size, the heap in use and the heap the allocator keeps, and each one's change since the
// end of the first cycle, and the classes of the objects under the window and the QML engine whose
// count differs from the first cycle's. A session that keeps nothing per cycle stays flat after the
// first.
// KY_BENCH_CYCLES and KY_BENCH_CYCLE_ITEMS change the counts. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_library_cycles
#include "../../tests/support/KyLibraryFiles.h"
#include "../../tests/support/KyMemory.h"
#include "../../tests/support/ListGestures.h"
#include "../support/BenchLoad.h"
#include "../support/BenchSession.h"
#include "KyHeap.h"
#include "KyMusicModel.h"
#include "KyProxyModel.h"
#include "MusicManager.h"

#include <QQmlEngine>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTimeoutMs = 600000;

QQuickWindow *g_window = nullptr;
MainManager *g_manager = nullptr;
QString g_work;

QQuickItem *page()
{
    return g_window->findChild<QQuickItem *>(QStringLiteral("musicPage"));
}

QQuickItem *listView()
{
    return page()->property("playlistsView").value<QQuickItem *>();
}

int libraryRows()
{
    return g_manager->musicManager()->getLibraryModel()->rowCount();
}

bool showLibrary()
{
    if (!ProgramSession::openPageShown(g_window, "musicButton", kTimeoutMs))
        return false;
    KyListObject *library = nullptr;
    return KyWait::until(
               [&] {
                   return (library =
                               ProgramSession::libraryList(g_manager->musicManager()->getDefaultListModel()));
               },
               kTimeoutMs) &&
           WindowDriver::clickOn(
               g_window, WindowDriver::waitSettled(
                             [&] { return ProgramSession::leftListItem(g_window, library); }, kTimeoutMs)) &&
           KyWait::until([&] { return page()->property("currentList").value<QObject *>() == library; },
                         kTimeoutMs);
}

// What a gesture left settles: its notifications close and go (down to `notes`), the heap's free
// pages are given back where the program gives them back, what the window deletes later is deleted.
void settle(int notes)
{
    (void)KyWait::until([notes] { return ProgramSession::notifications() <= notes; }, 30000);
    (void)WindowDriver::waitAtRest(3000);
    QTest::qWait(1500);
}

bool importAll(const QString &folder, int count)
{
    WindowDriver::FolderSelectionAnswerer answer(folder, count);
    return WindowDriver::chooseInFileMenu(g_window, QStringLiteral("Import ky-music from file..."),
                                          kTimeoutMs) &&
           KyWait::until([&] { return libraryRows() == count; }, kTimeoutMs);
}

// A click on the list's first row, Ctrl+A, the Delete key and Yes; true once the list is empty.
bool deleteAll(int count)
{
    g_window->requestActivate();
    (void)QTest::qWaitForWindowActive(g_window);
    QQuickItem *first = nullptr;
    if (!KyWait::until([&] { return (first = ListGestures::rowItem(listView(), 0)) != nullptr; },
                       kTimeoutMs) ||
        !WindowDriver::clickOn(g_window, first))
        return false;
    auto *shown = qobject_cast<KyProxyModel *>(page()->property("currentModel").value<QObject *>());
    QTest::keyClick(g_window, Qt::Key_A, Qt::ControlModifier);
    if (!shown || !KyWait::until([&] { return shown->selection().size() == count; }, kTimeoutMs))
        return false;
    WindowDriver::BoxAnswerer answer(QMessageBox::Yes);
    QTest::keyClick(g_window, Qt::Key_Delete);
    return KyWait::until([&] { return !answer.seen.isEmpty(); }, kTimeoutMs) &&
           KyWait::until([] { return libraryRows() == 0; }, kTimeoutMs);
}

struct Sizes
{
    double resident;
    double heapInUse;
    double heapKept;
};

Sizes sizesNow()
{
    const struct mallinfo2 heap = mallinfo2();
    return {KyMemory::residentMb(), KyMemory::heapInUseMb(), (heap.arena + heap.hblkhd) / 1048576.0};
}

// The objects under the window's content item and under the QML engine's root objects, by class.
QHash<QByteArray, int> objectsByClass()
{
    QHash<QByteArray, int> counts;
    QList<QObject *> roots{g_window->contentItem()};
    if (QQmlEngine *engine = qmlEngine(g_window->contentItem()->childItems().value(0)))
        roots << engine;
    for (QObject *root : roots) {
        for (QObject *object : root->findChildren<QObject *>())
            ++counts[object->metaObject()->className()];
    }
    return counts;
}

void BM_Cycles(benchmark::State &state, int cycles, int count)
{
    const QString folder = g_work + QStringLiteral("/Cycle");
    if (KyLibraryFiles::writeMusics(folder, QStringLiteral("Cycle"), count).size() != count ||
        !showLibrary()) {
        state.SkipWithError("no files or no library list");
        return;
    }
    const double loadBefore = benchLoadAverage();
    const int notes = ProgramSession::notifications();
    settle(notes);
    const Sizes start = sizesNow();
    fprintf(stderr, "start: resident %.1f MB, heap in use %.1f MB, heap kept %.1f MB\n", start.resident,
            start.heapInUse, start.heapKept);
    for (auto _ : state) {
        Sizes first{};
        Sizes last{};
        QHash<QByteArray, int> firstObjects;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            if (!importAll(folder, count)) {
                state.SkipWithError("the import did not end");
                return;
            }
            settle(notes);
            if (!deleteAll(count)) {
                state.SkipWithError("the deletion did not end");
                return;
            }
            settle(notes);
            last = sizesNow();
            const QHash<QByteArray, int> objects = objectsByClass();
            if (cycle == 1) {
                first = last;
                firstObjects = objects;
            }
            if (cycle > 1) {
                for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
                    if (it.value() != firstObjects.value(it.key()))
                        fprintf(stderr, "  %s: %d (%+d)\n", it.key().constData(), it.value(),
                                it.value() - firstObjects.value(it.key()));
                }
            }
            fprintf(stderr,
                    "cycle %2d: resident %.1f MB (%+.1f), heap in use %.1f MB (%+.1f), heap kept %.1f MB "
                    "(%+.1f), load %.2f\n",
                    cycle, last.resident, last.resident - first.resident, last.heapInUse,
                    last.heapInUse - first.heapInUse, last.heapKept, last.heapKept - first.heapKept,
                    benchLoadAverage());
        }
        state.SetIterationTime(1);
        state.counters["rss_start_mb"] = start.resident;
        state.counters["rss_first_mb"] = first.resident;
        state.counters["rss_last_mb"] = last.resident;
        state.counters["rss_growth_mb"] = last.resident - first.resident;
        state.counters["heap_used_growth_mb"] = last.heapInUse - first.heapInUse;
        state.counters["heap_kept_growth_mb"] = last.heapKept - first.heapKept;
    }
    state.counters["cycles"] = cycles;
    state.counters["items"] = count;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = benchLoadAverage();
}

} // namespace

int main(int argc, char **argv)
{
    // The heap as main() sets it up, before any other thread.
    KyHeap::takeLargePagesForStart();
    QTemporaryDir home;
    BenchSession::prepare(home);
    g_work = QDir(home.path()).filePath(QStringLiteral("brought"));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    std::unique_ptr<LocalService> service;
    if (!(g_window = BenchSession::startLoggedIn(service, QSize(1440, 900), kTimeoutMs)))
        return 1;
    g_manager = MainManager::getInstance();
    KyHeap::handBackFreed();
    const int cycles = qEnvironmentVariableIntValue("KY_BENCH_CYCLES");
    const int items = qEnvironmentVariableIntValue("KY_BENCH_CYCLE_ITEMS");
    benchmark::RegisterBenchmark("BM_Cycles", BM_Cycles, cycles > 1 ? cycles : 10, items > 0 ? items : 2000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    return BenchSession::runAndClose(argc, argv, service);
}
