// A library of years brought in at once, as a new user does: 500, then 2,000 ky-musics, then 300
// ze-vorods of 96 KB, 300 of 2 MB (600 MB at once) and 3,000 of 60 KB, each imported through the
// window (File > "Import ky-music from file..." or "Import ze-vorod from file...", the folder, every
// file selected, "Open") into the library list, the real program in this process, logged in on the
// local test service, writing the log file that the setting "Save logs" opens, under the program's
// own filter rules. Beside each import, in the same run and on the same files, a plain loop reads
// each file and writes its copy the way the library keeps a file (whole or not at all, on disk when
// written), once before the import and once after it, in the same state as the import: the same
// files just written (in the page cache for both), the copies on the same file system, in a new
// folder beside the library's folder of the kind. Printed per import, as measured: the time per item
// of the import and of each pass of the loop, and their ratio (to the mean of the two passes); the
// system's load average (one minute) before and after the import, since on a shared machine the
// ratio follows it; the resident size before, at the peak and after the import has ended; how much
// the log file grew; the longest the window took to answer (an event posted to it every 20 ms from
// another thread, as the window system posts a click). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_library_import
// KY_BENCH_LOG_COPY names a file the run's log is copied to at the end; KY_BENCH_STALLS set prints
// each wait of the window over 100 ms as it happens, with the second it ended on the monotonic clock
// (perf record -k CLOCK_MONOTONIC then shows what each thread did meanwhile). A temporary home starts
// with no compiled shaders: the software renderer compiles each new one on its first frame, and the
// window waits for that frame. A kept home (KY_BENCH_HOME) keeps them, as a user's program has.
// On a file system without a journal, a file made within minutes of thousands being deleted nearby
// (the last run's temporary home) costs up to a millisecond more: leave a few minutes between runs,
// or keep each run's home until the measuring is done.
#include "../../tests/support/KyLibraryFiles.h"
#include "../../tests/support/KyMemory.h"
#include "../../tests/support/ProgramSession.h"
#include "../support/BenchLoad.h"
#include "../support/BenchMedian.h"
#include "KyHeap.h"
#include "KyMusicModel.h"
#include "KySoundModel.h"
#include "KyStoredFiles.h"
#include "LocalService.h"
#include "MusicManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "PrettyQtMessageHandler.h"

#include <QDirIterator>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace {

constexpr int kTimeoutMs = 60000;
const char *const kUser = "bench";
const char *const kPassword = "bench-pass";

QQuickWindow *g_window = nullptr;
MainManager *g_manager = nullptr;
int g_userId = 0;
QString g_logPath;
QString g_work;

// How long the window's thread takes to take an event posted to it from another thread, as the
// window system's thread posts a click: the longest wait while it runs.
class AnswerProbe : public QObject
{
public:
    AnswerProbe()
    {
        m_poster = std::thread([this] {
            while (!m_stop) {
                if (!m_pending.exchange(true)) {
                    m_postedAt = clockNs();
                    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~AnswerProbe() override
    {
        m_stop = true;
        m_poster.join();
        QCoreApplication::removePostedEvents(this);
    }
    double worstMs() const { return m_worstNs / 1e6; }

protected:
    void customEvent(QEvent *) override
    {
        const qint64 waited = clockNs() - m_postedAt;
        if (waited > 100000000 && qEnvironmentVariableIsSet("KY_BENCH_STALLS"))
            fprintf(stderr, "STALL %lld ms ending %.3f\n", static_cast<long long>(waited / 1000000),
                    clockNs() / 1e9);
        m_worstNs = std::max<qint64>(m_worstNs, waited);
        m_pending = false;
    }

public:
    static qint64 clockNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::thread m_poster;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pending{false};
    std::atomic<qint64> m_postedAt{0};
    qint64 m_worstNs = 0;
};

// The processor time the calling thread has used, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds per file to read it and write its copy as the library keeps its files.
double plainCopyMsPerItem(const QStringList &files, const QString &into)
{
    QDir().mkpath(into);
    QElapsedTimer clock;
    clock.start();
    for (const QString &path : files) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = in.readAll();
        QSaveFile out(into + QLatin1Char('/') + QFileInfo(path).fileName());
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6 / files.size();
}

// The batch notification of an import: the one the worker opens with `title`.
class BatchWatch : public QObject
{
public:
    explicit BatchWatch(const QString &title)
    {
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this, title](Notification *note) {
                    if (note && note->getText() == title) {
                        m_batch = note;
                        m_openedAt.start();
                        if (qEnvironmentVariableIsSet("KY_BENCH_STALLS"))
                            fprintf(stderr, "STORING from %.3f\n", AnswerProbe::clockNs() / 1e9);
                    }
                });
    }
    // Since the worker opened the batch: every file of the import has been read by then.
    qint64 msSinceOpened() const { return m_openedAt.isValid() ? m_openedAt.elapsed() : -1; }
    // Its last word once stored: "Finished", or how many were left out.
    bool finished() const { return m_batch && m_batch->getDetails().startsWith(QStringLiteral("Finished")); }
    QString details() const { return m_batch ? m_batch->getDetails() : QString(); }

private:
    QPointer<Notification> m_batch;
    QElapsedTimer m_openedAt;
};

struct Kind
{
    bool musics;                // ky-musics, or ze-vorods
    KyStoredFiles::Kind stored; // where the library keeps their files
    const char *page;           // the navigation button
    const char *menuEntry;      // the File menu's entry
    const char *batchTitle;     // the worker's batch notification
    ListModel *(*lists)();
};

ListModel *musicLists()
{
    return g_manager->musicManager()->getDefaultListModel();
}

ListModel *soundLists()
{
    return g_manager->soundManager()->getDefaultListModel();
}

const Kind kMusics{true,
                   KyStoredFiles::Kind_Music,
                   "musicButton",
                   "Import ky-music from file...",
                   "Importing ky-musics",
                   musicLists};
const Kind kSounds{false,
                   KyStoredFiles::Kind_Sound,
                   "soundButton",
                   "Import ze-vorod from file...",
                   "Importing ze-vorods",
                   soundLists};

// Shows the kind's page with its library list.
bool showLibrary(const Kind &kind)
{
    if (!ProgramSession::openPageShown(g_window, kind.page))
        return false;
    KyListObject *library = nullptr;
    if (!KyWait::until([&] { return (library = ProgramSession::libraryList(kind.lists())) != nullptr; },
                       kTimeoutMs))
        return false;
    return WindowDriver::clickOn(
        g_window, WindowDriver::waitSettled([&] { return ProgramSession::leftListItem(g_window, library); },
                                            kTimeoutMs));
}

// Once an import has ended, what it leaves settles: its notifications close and go (down to
// `notes`), what the window deletes later is deleted.
void settle(int notes)
{
    (void)KyWait::until([notes] { return ProgramSession::notifications() <= notes; }, 20000);
    QTest::qWait(1000);
}

void BM_Import(benchmark::State &state, const Kind &kind, int count, const QString &prefix, int sampleBytes)
{
    const QString folder = g_work + QLatin1Char('/') + prefix;
    const QStringList files = kind.musics
                                  ? KyLibraryFiles::writeMusics(folder, prefix, count)
                                  : KyLibraryFiles::writeSounds(folder, prefix, count, g_userId, sampleBytes);
    // The loop's copies: beside the library's folder of the kind, a new folder each pass and run.
    const QString copies =
        KyStoredFiles::folder(kind.stored) +
        QStringLiteral("-copies-%1-%2").arg(QCoreApplication::applicationPid()).arg(prefix);
    if (files.size() != count || !showLibrary(kind)) {
        state.SkipWithError("no files or no library list");
        return;
    }
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    for (auto _ : state) {
        // The loop runs just before the import and again once it has ended, each time into a
        // folder of its own: a single pass of thousands of writes made to disk varies by half on a
        // shared machine, and the import runs between the two.
        const double loopBeforeMs = plainCopyMsPerItem(files, copies + QStringLiteral("-before"));
        const int notes = ProgramSession::notifications();
        const int views = ProgramSession::notificationViews(g_window);
        settle(notes);
        const double loadBefore = benchLoadAverage();
        const double before = KyMemory::residentMb();
        const double heapBefore = KyMemory::heapInUseMb();
        const qint64 logBefore = QFileInfo(g_logPath).size();
        KyMemory::resetPeak();
        BatchWatch batch(QString::fromLatin1(kind.batchTitle));
        // Timed from the click on "Open": the file dialog's own opening is not the import's.
        std::unique_ptr<AnswerProbe> probe;
        QElapsedTimer clock;
        double windowCpuBefore = 0;
        WindowDriver::FolderSelectionAnswerer answer(folder, count, [&] {
            probe = std::make_unique<AnswerProbe>();
            clock.start();
            if (qEnvironmentVariableIsSet("KY_BENCH_STALLS"))
                fprintf(stderr, "READING from %.3f\n", AnswerProbe::clockNs() / 1e9);
            windowCpuBefore = threadCpuMs();
        });
        if (!WindowDriver::chooseInFileMenu(g_window, QString::fromLatin1(kind.menuEntry), kTimeoutMs) ||
            !KyWait::until([&] { return batch.finished(); }, 3600 * 1000)) {
            state.SkipWithError("the import did not end");
            return;
        }
        const double importMs = double(clock.nsecsElapsed()) / 1e6 / count;
        const double storeMs = double(batch.msSinceOpened()) / count;
        const double windowCpuMs = (threadCpuMs() - windowCpuBefore) / count;
        const double answerMs = probe ? probe->worstMs() : -1;
        probe.reset();
        const double peak = KyMemory::peakResidentMb();
        const double loadAfter = benchLoadAverage();
        settle(notes);
        const double after = KyMemory::residentMb();
        const double loopAfterMs = plainCopyMsPerItem(files, copies + QStringLiteral("-after"));
        const double loopMs = loopBeforeMs > 0 && loopAfterMs > 0 ? (loopBeforeMs + loopAfterMs) / 2 : -1;
        state.SetIterationTime(importMs / 1000.0);
        state.counters["files"] = answer.selected;
        state.counters["file_kb"] = bytes / 1024.0 / count;
        state.counters["import_ms_per_item"] = importMs;
        state.counters["plain_loop_ms_per_item"] = loopMs;
        state.counters["loop_before_ms"] = loopBeforeMs;
        state.counters["loop_after_ms"] = loopAfterMs;
        // The import's two stages: reading every file (and, since files are written ahead of their
        // rows, writing it into the library's folder), then storing (from the batch's opening).
        state.counters["read_ms_per_item"] = importMs - storeMs;
        state.counters["store_ms_per_item"] = storeMs;
        state.counters["window_cpu_ms_per_item"] = windowCpuMs;
        state.counters["ratio"] = loopMs > 0 ? importMs / loopMs : 0;
        state.counters["load_before"] = loadBefore;
        state.counters["load_after"] = loadAfter;
        state.counters["rss_before_mb"] = before;
        state.counters["rss_peak_mb"] = peak;
        state.counters["rss_after_mb"] = after;
        state.counters["peak_above_mb"] = peak - before;
        state.counters["after_above_mb"] = after - before;
        state.counters["log_kb"] = (QFileInfo(g_logPath).size() - logBefore) / 1024.0;
        state.counters["answer_max_ms"] = answerMs;
        // What the import left: notifications and their views, the heap in use, and the heap the
        // allocator keeps from the system beside it.
        state.counters["notes_left"] = ProgramSession::notifications() - notes;
        state.counters["note_views_left"] = ProgramSession::notificationViews(g_window) - views;
        state.counters["heap_used_above_mb"] = KyMemory::heapInUseMb() - heapBefore;
        const struct mallinfo2 heap = mallinfo2();
        state.counters["heap_kept_mb"] = (heap.arena + heap.hblkhd) / 1048576.0;
        if (!batch.details().endsWith(QStringLiteral("Finished")))
            state.SetLabel(batch.details().toStdString());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The heap as main() sets it up, before any other thread.
    KyHeap::takeLargePagesForStart();
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // KY_BENCH_HOME keeps the run's home, library included, in that folder: a second run on it
    // (--benchmark_filter=none) gives the size of a fresh start with the imported library.
    QTemporaryDir temporaryHome;
    const QDir home(qEnvironmentVariableIsSet("KY_BENCH_HOME") ? qEnvironmentVariable("KY_BENCH_HOME")
                                                               : temporaryHome.path());
    if (!home.mkpath(QStringLiteral(".")))
        return 1;
    ProgramSession::useHome(home.path());
    g_work = home.filePath(QStringLiteral("brought"));
    // The program's logging as main() sets it up with "Save logs" on: no console, its rules, a file.
    prettyQtMessageHandler::install(true);
    prettyQtMessageHandler::setFilterRules(prettyQtMessageHandler::programFilterRules());
    g_logPath = home.filePath(QStringLiteral("log.txt"));
    // A home used before: the program starts on its login dialogue, without the welcome.
    const bool startedBefore = QFileInfo::exists(g_logPath);
    prettyQtMessageHandler::setOutputFile(g_logPath);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The window as main() makes it: the resident size of a user's program holds what its
    // renderer loads at start.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!qEnvironmentVariableIsSet("GALLIVM_PERF"))
        qputenv("GALLIVM_PERF", "nopt");
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    auto service = std::make_unique<LocalService>();
    if (!service->isRunning()) {
        qWarning("the local test service did not start");
        return 1;
    }
    ProgramSession::useService(service->baseUrl());
    g_userId = service->addUser(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                                QStringLiteral("bench@example.org"));
    if (g_userId <= 0)
        return 1;
    g_manager = MainManager::getInstance();
    g_window = ProgramSession::start(g_manager, service->baseUrl(), QSize(1440, 900));
    KyHeap::handBackFreed();
    const auto logIn = [&] {
        if (!startedBefore)
            return ProgramSession::logIn(g_manager, g_window, QString::fromLatin1(kUser),
                                         QString::fromLatin1(kPassword), kTimeoutMs);
        LoginManager *login = g_manager->loginManager();
        return ProgramSession::typeLogin(g_window, QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                                         kTimeoutMs) &&
               WindowDriver::clickText(g_window, QCoreApplication::translate("LoginMenu", "Ok")) &&
               KyWait::until([&] { return login->isUserLoggedIn() && login->isLoggedInToNetwork(); },
                             kTimeoutMs) &&
               KyWait::until([] { return ProgramSession::titles().isEmpty(); }, kTimeoutMs);
    };
    if (!g_window || !logIn()) {
        qWarning("the program did not come up logged in");
        return 1;
    }
    // The library as a start lists it, then the resident size the program settles at.
    (void)KyWait::until(
        [] {
            return g_manager->musicManager()->getLibraryModel()->rowCount() > 0 ||
                   g_manager->soundManager()->getLibraryModel()->rowCount() > 0;
        },
        10000);
    settle(ProgramSession::notifications());
    fprintf(stderr,
            "started with %d ky-musics and %d ze-vorods: resident %.1f MB, load %.2f on %d processors\n",
            g_manager->musicManager()->getLibraryModel()->rowCount(),
            g_manager->soundManager()->getLibraryModel()->rowCount(), KyMemory::residentMb(),
            benchLoadAverage(), QThread::idealThreadCount());
    // Both pages as the imports leave them shown: the size an import's end is held against.
    if (!showLibrary(kMusics) || !showLibrary(kSounds)) {
        qWarning("the library pages did not show");
        return 1;
    }
    settle(ProgramSession::notifications());
    fprintf(stderr, "with both library pages shown: resident %.1f MB\n", KyMemory::residentMb());
    const struct
    {
        const char *name;
        const Kind *kind;
        int count;
        const char *prefix;
        int sampleBytes;
    } runs[] = {{"BM_Import/ky-musics:500", &kMusics, 500, "Tune", 0},
                {"BM_Import/ky-musics:2000", &kMusics, 2000, "Song", 0},
                {"BM_Import/ze-vorods:300", &kSounds, 300, "Pad", 96 * 1024},
                {"BM_Import/ze-vorods-2MB:300", &kSounds, 300, "Wide", 2 << 20},
                {"BM_Import/ze-vorods-60KB:3000", &kSounds, 3000, "Kit", 60 * 1024}};
    for (const auto &run : runs) {
        benchmark::RegisterBenchmark(run.name, BM_Import, *run.kind, run.count,
                                     QString::fromLatin1(run.prefix), run.sampleBytes)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ProgramSession::closeProgram();
    prettyQtMessageHandler::closeOutputFile();
    // For a look at what an import logs.
    if (qEnvironmentVariableIsSet("KY_BENCH_LOG_COPY"))
        QFile::copy(g_logPath, qEnvironmentVariable("KY_BENCH_LOG_COPY"));
    service.reset();
    return 0;
}
