// The wait a user has the first time each page of the main window is opened, which builds it,
// beside opening it again once built: the real program in this process, logged in on the local
// test web service, each page's button clicked, timed from the click to the first frame shown
// afterwards. A page is built once per run, so each run gives one figure a page; run it a few
// times. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_app_pages
#include "../support/BenchSession.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTimeoutMs = 60000;

QQuickWindow *g_window = nullptr;
int g_frames = 0;

QObject *navigationMenu()
{
    return g_window->property("navigationMenu").value<QObject *>();
}

// Milliseconds from the click on `button` to the first frame after the page `page` is shown;
// -1 when it never shows.
double openMs(const char *button, const QString &page)
{
    QQuickItem *target = navigationMenu()->property(button).value<QQuickItem *>();
    if (!WindowDriver::waitSettled([&] { return target; }, kTimeoutMs))
        return -1;
    QElapsedTimer clock;
    clock.start();
    WindowDriver::click(g_window, target);
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                item = g_window->findChild<QQuickItem *>(page);
                return item && WindowDriver::shown(item);
            },
            kTimeoutMs))
        return -1;
    // Counted by a connection that lives as long as the window: a frame's queued report may
    // still come after this wait.
    const int framesBefore = g_frames;
    g_window->update();
    const bool shown = QTest::qWaitFor([&] { return g_frames > framesBefore; }, kTimeoutMs);
    return shown ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

// Back to the page shown at start, which was built with the window.
bool backToStart()
{
    QObject *menu = navigationMenu();
    menu->setProperty("currentMenu", menu->property("musicButton"));
    const bool back = QTest::qWaitFor([] { return !g_window->property("worldShown").toBool(); }, kTimeoutMs);
    QTest::qWait(100);
    return back;
}

void BM_FirstOpen(benchmark::State &state, const char *button, const QString &page)
{
    double first = -1;
    double again = -1;
    for (auto _ : state) {
        first = backToStart() ? openMs(button, page) : -1;
        again = backToStart() ? openMs(button, page) : -1;
        if (first < 0 || again < 0) {
            state.SkipWithError("the page never showed");
            break;
        }
        state.SetIterationTime(first / 1000.0);
    }
    state.counters["first_ms"] = first;
    state.counters["again_ms"] = again;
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
    QObject::connect(g_window, &QQuickWindow::frameSwapped, g_window, [] { ++g_frames; });

    const struct
    {
        const char *name;
        const char *button;
        const char *page;
    } pages[] = {
        {"device", "deviceButton", "devicePage"},          {"sound", "soundButton", "soundPage"},
        {"settings", "settingsButton", "settingsPage"},    {"profile", "profileButton", "profilePage"},
        {"community", "communityButton", "communityPage"}, {"world", "worldButton", "worldPage"}};
    for (const auto &page : pages) {
        benchmark::RegisterBenchmark((std::string("BM_FirstOpen/") + page.name).c_str(), BM_FirstOpen,
                                     page.button, QString::fromLatin1(page.page))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return BenchSession::runAndClose(argc, argv, service);
}
