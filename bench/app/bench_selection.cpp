// Selecting a library of years through the window: the "My ky-musics" list of 1,000, 13,000 and
// 50,000 rows, the real program in this process, logged in on the local test service. Timed from
// the key or the click to the first frame that shows the rows selected:
//   ctrl_a     Ctrl+A in the list (after a click on its first row);
//   shift      a click on the second row, the list turned with the wheel to its end, then a
//              Shift+click on the last row but one (the wheel is not timed);
// beside two anchors in the same state, each timed the same way:
//   click      a plain click on a row, which changes the selection of one row and draws it: what
//              any selection costs the window whatever the size;
//   qt_select  Qt's own selection model selecting the same rows of the same list in one step
//              (QItemSelectionModel::select of one range), then a frame drawn.
// Each figure is the median of five tries. Printed per size: the four times, the ratios to the
// anchors, the resident size added at the peak, and the growth from the size before (time ratio
// beside row ratio: linear work grows as the rows do). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_selection
#include "../../tests/support/KyMemory.h"
#include "../../tests/support/ListGestures.h"
#include "../support/BenchMedian.h"
#include "../support/BenchSession.h"
#include "KyMusicModel.h"
#include "KyProxyModel.h"
#include "MusicManager.h"

#include <QItemSelectionModel>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kTimeoutMs = 120000;
constexpr int kTries = 5;

QQuickWindow *g_window = nullptr;
MainManager *g_manager = nullptr;

struct Figures
{
    double ctrlA = -1;
    double shift = -1;
    double click = -1;
    double qtSelect = -1;
};
std::map<int, Figures> g_figures;

QQuickItem *page()
{
    return g_window->findChild<QQuickItem *>(QStringLiteral("musicPage"));
}

KyProxyModel *shownModel()
{
    return qobject_cast<KyProxyModel *>(page()->property("currentModel").value<QObject *>());
}

QQuickItem *listView()
{
    return page()->property("playlistsView").value<QQuickItem *>();
}

// A library of `rows` ky-musics as the database worker reads it.
void fillLibrary(int rows)
{
    g_manager->musicManager()->getLibraryModel()->resetModelFromDisplayData(
        ListGestures::libraryRows(QStringLiteral("Song"), rows));
}

bool showLibrary(int rows)
{
    if (!ProgramSession::openPageShown(g_window, "musicButton", kTimeoutMs))
        return false;
    KyListObject *library = nullptr;
    if (!KyWait::until(
            [&] {
                return (library =
                            ProgramSession::libraryList(g_manager->musicManager()->getDefaultListModel()));
            },
            kTimeoutMs) ||
        !WindowDriver::clickOn(
            g_window, WindowDriver::waitSettled(
                          [&] { return ProgramSession::leftListItem(g_window, library); }, kTimeoutMs)))
        return false;
    return KyWait::until(
        [&] {
            return page()->property("currentList").value<QObject *>() == library && shownModel() &&
                   shownModel()->rowCount() == rows && ListGestures::rowInView(listView(), 0);
        },
        kTimeoutMs);
}

// Every row the list shows drawn as `selected(row)` says.
bool shownAsSelected(const std::function<bool(int)> &selected)
{
    const QList<int> rows = ListGestures::rowsInView(listView());
    if (rows.isEmpty())
        return false;
    for (int row : rows) {
        QQuickItem *item = ListGestures::rowItem(listView(), row);
        if (!item || item->property("isSelected").toBool() != selected(row))
            return false;
    }
    return true;
}

// A click on a row in view that selects it alone; the list has the keys after it.
bool clickRow(int row)
{
    QQuickItem *item = nullptr;
    if (!KyWait::until([&] { return (item = ListGestures::rowItem(listView(), row)) != nullptr; },
                       kTimeoutMs))
        return false;
    return ListGestures::msToFrameShowing(
               g_window, [&] { WindowDriver::click(g_window, item); },
               [&] { return shownModel()->selection() == QList<int>{row}; }, kTimeoutMs) >= 0;
}

bool toTop()
{
    return ListGestures::wheelUntil(
        g_window, listView(), false, [] { return ListGestures::rowInView(listView(), 0); }, kTimeoutMs);
}

void BM_Select(benchmark::State &state)
{
    const int rows = int(state.range(0));
    fillLibrary(rows);
    if (!showLibrary(rows)) {
        state.SkipWithError("the library list did not show");
        return;
    }
    KyProxyModel *shown = shownModel();
    std::vector<double> ctrlA, shift, click, qtSelect;
    double peakAbove = 0;
    for (auto _ : state) {
        for (int attempt = 0; attempt < kTries; ++attempt) {
            if (!toTop() || !clickRow(0)) {
                state.SkipWithError("the first row could not be clicked");
                return;
            }
            // The anchor: one row selected by a click, drawn.
            click.push_back(ListGestures::msToFrameShowing(
                g_window, [&] { WindowDriver::click(g_window, ListGestures::rowItem(listView(), 2)); },
                [&] { return shownAsSelected([](int row) { return row == 2; }); }, kTimeoutMs));
            const double before = KyMemory::residentMb();
            KyMemory::resetPeak();
            ctrlA.push_back(ListGestures::msToFrameShowing(
                g_window, [&] { QTest::keyClick(g_window, Qt::Key_A, Qt::ControlModifier); },
                [&] { return shownAsSelected([](int) { return true; }); }, kTimeoutMs));
            if (shown->selection().size() != rows) {
                state.SkipWithError("Ctrl+A did not select every row");
                return;
            }
            if (!clickRow(1) ||
                !ListGestures::wheelUntil(
                    g_window, listView(), true, [&] { return ListGestures::rowInView(listView(), rows - 2); },
                    kTimeoutMs)) {
                state.SkipWithError("the list could not be turned to its end");
                return;
            }
            shift.push_back(ListGestures::msToFrameShowing(
                g_window,
                [&] {
                    WindowDriver::click(g_window, ListGestures::rowItem(listView(), rows - 2),
                                        Qt::ShiftModifier);
                },
                [&] { return shownAsSelected([rows](int row) { return row >= 1 && row <= rows - 2; }); },
                kTimeoutMs));
            if (shown->selection().size() != rows - 2) {
                state.SkipWithError("Shift+click did not select the range");
                return;
            }
            peakAbove = std::max(peakAbove, KyMemory::peakResidentMb() - before);
            // The other anchor: Qt's selection model over the same list, every row in one range.
            QItemSelectionModel qtModel(shown);
            qtSelect.push_back(ListGestures::msToFrameShowing(
                g_window,
                [&] {
                    qtModel.select(QItemSelection(shown->index(0, 0), shown->index(rows - 1, 0)),
                                   QItemSelectionModel::Select);
                },
                [&] { return qtModel.isSelected(shown->index(rows - 1, 0)); }, kTimeoutMs));
        }
        state.SetIterationTime(benchMedian(ctrlA) / 1000.0);
    }
    Figures &figures = g_figures[rows];
    figures.ctrlA = benchMedian(ctrlA);
    figures.shift = benchMedian(shift);
    figures.click = benchMedian(click);
    figures.qtSelect = benchMedian(qtSelect);
    state.counters["rows"] = rows;
    state.counters["ctrl_a_ms"] = figures.ctrlA;
    state.counters["shift_ms"] = figures.shift;
    state.counters["click_ms"] = figures.click;
    state.counters["qt_select_ms"] = figures.qtSelect;
    state.counters["ctrl_a_per_click"] = figures.click > 0 ? figures.ctrlA / figures.click : 0;
    state.counters["ctrl_a_per_qt"] = figures.qtSelect > 0 ? figures.ctrlA / figures.qtSelect : 0;
    state.counters["peak_above_mb"] = peakAbove;
    // Growth from the size before: how much longer each gesture took, beside how many more rows.
    const auto previous = g_figures.find(rows);
    if (previous != g_figures.begin()) {
        const auto &[lastRows, last] = *std::prev(previous);
        state.counters["rows_growth"] = double(rows) / lastRows;
        state.counters["ctrl_a_growth"] = last.ctrlA > 0 ? figures.ctrlA / last.ctrlA : 0;
        state.counters["shift_growth"] = last.shift > 0 ? figures.shift / last.shift : 0;
        state.counters["qt_select_growth"] = last.qtSelect > 0 ? figures.qtSelect / last.qtSelect : 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSession::prepare(home);
    QApplication app(argc, argv);
    std::unique_ptr<LocalService> service;
    if (!(g_window = BenchSession::startLoggedIn(service, QSize(1440, 900), kTimeoutMs)))
        return 1;
    g_manager = MainManager::getInstance();
    // The library as the login reads it, before the runs give it their rows.
    (void)WindowDriver::waitAtRest(2000);
    benchmark::RegisterBenchmark("BM_Select", BM_Select)
        ->Arg(1000)
        ->Arg(13000)
        ->Arg(50000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return BenchSession::runAndClose(argc, argv, service);
}
