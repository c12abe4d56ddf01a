// The ze-vorod library at 1,000, 10,000 and 50,000 rows, beside the `sqlcipher` program running
// the same statements on the same encrypted file:
//   fill    the rows and their list memberships written in one transaction, through the
//           program's database connection (anchor: the same INSERTs);
//   read    the library loaded into the ze-vorod page: the worker's display-data read, the
//           library model filled and its list view's rows mapped (anchor: the same SELECT);
//   filter  a search typed into the page, "7" (anchor: the SELECT with Name LIKE '%7%');
//   sort    a click on the name column (anchor: the SELECT ordered by Name).
// Each benchmark prints its time per operation, the program's time (sqlcipher_ms, start-up and
// key derivation taken off: a run with no statement is timed too) and the ratio.
// The growth from one size to the next shows in the time column.
#include "../support/BenchMedian.h"
#include "KySoundProxyModel.h"
#include "KySqlExec.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "ThreadLocal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const int kUser = 5;
const int kLists = 10;
const char *const kSearch = "7";

const QString kSelect =
    QStringLiteral("SELECT s.ID, s.Name, s.InstrType, s.Category, s.InstrUserId, s.InstrId, s.DefaultSlotL, "
                   "s.DefaultSlotS, s.IsInLFactorySndbk, s.IsInSFactorySndbk, s.IsFromCommunity, s.Version, "
                   "s.Size, GROUP_CONCAT(l.ID) AS Lists FROM KySounds s "
                   "LEFT JOIN KySoundsToLists stl ON s.ID = stl.KySound_ID "
                   "LEFT JOIN KySoundsLists l ON l.ID = stl.List_ID WHERE s.User_ID = %1%2 GROUP BY s.ID%3");

QString soundName(int id)
{
    return QStringLiteral("Sound %1").arg(id);
}

// An encrypted library of its own, opened by the program's worker, with ten lists.
struct Library
{
    QTemporaryDir dir;
    std::unique_ptr<ThreadLocal> worker;
    QString emptyCopy;

    Library()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        worker = std::make_unique<ThreadLocal>();
        worker->doWork();
        QSqlQuery q(worker->database());
        q.exec(QStringLiteral("INSERT OR IGNORE INTO UserAccount VALUES (5, 'me', 'h')"));
        for (int l = 1; l <= kLists; ++l) {
            KySql::execWith(q,
                            QStringLiteral("INSERT INTO KySoundsLists (ID, Position, Name, User_ID) "
                                           "VALUES (?, ?, ?, ?)"),
                            {l, l - 1, QStringLiteral("List %1").arg(l), kUser});
        }
        q.finish();
        worker->setCurrentUserID(QStringLiteral("me"));
        emptyCopy = dir.filePath(QStringLiteral("empty.db"));
        QFile::copy(ThreadLocal::databaseFilePath(), emptyCopy);
    }

    // The statements of a fill, as text for the sqlcipher program.
    static QByteArray fillScript(int rows)
    {
        QByteArray script = "BEGIN;\n";
        for (int id = 1; id <= rows; ++id) {
            script += QStringLiteral("INSERT INTO KySounds (ID, Name, Size, Category, FilePath, User_ID) "
                                     "VALUES (%1, '%2', 256, 'strings', '/none', %3);\n"
                                     "INSERT INTO KySoundsToLists VALUES (%1, %4);\n")
                          .arg(id)
                          .arg(soundName(id))
                          .arg(kUser)
                          .arg(1 + id % kLists)
                          .toUtf8();
        }
        return script + "COMMIT;\n";
    }

    void clear()
    {
        QSqlQuery q(worker->database());
        q.exec(QStringLiteral("DELETE FROM KySoundsToLists"));
        q.exec(QStringLiteral("DELETE FROM KySounds"));
    }

    // The same statements through the program's connection, bound as the worker binds them.
    bool fill(int rows)
    {
        QSqlDatabase db = worker->database();
        if (!db.transaction())
            return false;
        QSqlQuery q(db);
        bool ok = true;
        for (int id = 1; ok && id <= rows; ++id) {
            ok = KySql::execWith(q,
                                 QStringLiteral("INSERT INTO KySounds (ID, Name, Size, Category, FilePath, "
                                                "User_ID) VALUES (?, ?, 256, 'strings', '/none', ?)"),
                                 {id, soundName(id), kUser}) &&
                 KySql::execWith(q, QStringLiteral("INSERT INTO KySoundsToLists VALUES (?, ?)"),
                                 {id, 1 + id % kLists});
        }
        q.finish();
        return db.commit() && ok;
    }
};

// Milliseconds the sqlcipher program takes over `statements` on `file`, `repeat` times in one
// run, per repetition: the run with the statements less the run with none (start-up, key).
double sqlcipherMs(const QString &file, const QByteArray &statements, int repeat,
                   const QString &freshFrom = QString())
{
    const QByteArray opening = "PRAGMA key = '" + ThreadLocal::databaseKey().toUtf8().replace('\'', "''") +
                               "';\n.output /dev/null\nSELECT COUNT(*) FROM sqlite_master;\n";
    auto run = [&](const QByteArray &input) {
        if (!freshFrom.isEmpty()) {
            QFile::remove(file);
            QFile::copy(freshFrom, file);
        }
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral("sqlcipher"), {file});
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(-1);
        return double(clock.nsecsElapsed()) / 1e6;
    };
    QByteArray body;
    for (int i = 0; i < repeat; ++i)
        body += statements;
    QVector<double> bare, full;
    for (int round = 0; round < 5; ++round) {
        bare << run(opening);
        full << run(opening + body);
    }
    return std::max(0.0, benchMedian(full) - benchMedian(bare)) / repeat;
}

QByteArray selectStatement(const QString &where, const QString &order)
{
    return kSelect.arg(kUser).arg(where, order).toUtf8() + ";\n";
}

// One library per size, filled by the fill benchmark and read by the others.
std::map<int, std::unique_ptr<Library>> g_libraries;
std::unique_ptr<SoundManager> g_manager;

Library &library(int rows)
{
    auto it = g_libraries.find(rows);
    if (it == g_libraries.end()) {
        // One at a time: the worker's connection and the data folder are the process's.
        g_libraries.clear();
        it = g_libraries.emplace(rows, std::make_unique<Library>()).first;
    }
    return *it->second;
}

void report(benchmark::State &state, double ourMs, double anchorMs)
{
    state.counters["sqlcipher_ms"] = anchorMs;
    state.counters["ratio"] = anchorMs > 0 ? ourMs / anchorMs : 0;
}

// Small sizes are repeated so that the program's run is long enough to measure.
int repeatFor(int rows)
{
    return std::max(1, 20000 / rows);
}

void BM_Fill(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Library &lib = library(rows);
    double total = 0;
    for (auto _ : state) {
        lib.clear();
        QElapsedTimer clock;
        clock.start();
        if (!lib.fill(rows))
            state.SkipWithError("fill failed");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    const QString copy = lib.dir.filePath(QStringLiteral("anchor.db"));
    report(state, total / double(state.iterations()),
           sqlcipherMs(copy, Library::fillScript(rows), 1, lib.emptyCopy));
}

void BM_Read(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Library &lib = library(rows);
    KySoundProxyModel *view = g_manager->getSoundModel();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const QList<KyModelDisplayData> data = lib.worker->getSoundsDisplayDataFromDBWhere(
            KySqlSelection(QStringLiteral("s.User_ID = ?"), {kUser}));
        const QVector<KyListPtr> lists = lib.worker->getSoundListsFromDBWhere(
            KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {kUser}));
        emit ThreadLocal::getInstance()->localSoundsReady(data, lists);
        if (view->rowCount() != rows)
            state.SkipWithError("rows missing");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    report(
        state, total / double(state.iterations()),
        sqlcipherMs(ThreadLocal::databaseFilePath(), selectStatement(QString(), QString()), repeatFor(rows)));
}

void BM_Filter(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Library &lib = library(rows);
    KySoundProxyModel *view = g_manager->getSoundModel();
    double total = 0;
    for (auto _ : state) {
        view->setFilteringString(QString());
        benchmark::DoNotOptimize(view->rowCount());
        QElapsedTimer clock;
        clock.start();
        view->setFilteringString(QString::fromLatin1(kSearch));
        if (view->rowCount() == 0 || view->rowCount() >= rows)
            state.SkipWithError("the search found nothing or everything");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    view->setFilteringString(QString());
    report(state, total / double(state.iterations()),
           sqlcipherMs(ThreadLocal::databaseFilePath(),
                       selectStatement(QStringLiteral(" AND s.Name LIKE '%%1%'").arg(QLatin1String(kSearch)),
                                       QString()),
                       repeatFor(rows)));
    Q_UNUSED(lib)
}

void BM_Sort(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Library &lib = library(rows);
    KySoundProxyModel *view = g_manager->getSoundModel();
    double total = 0;
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        QElapsedTimer clock;
        clock.start();
        view->sortByRole(QStringLiteral("display"), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        benchmark::DoNotOptimize(view->index(0, 0).data());
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        total += ms;
        state.SetIterationTime(ms / 1000);
    }
    report(state, total / double(state.iterations()),
           sqlcipherMs(ThreadLocal::databaseFilePath(),
                       selectStatement(QString(), QStringLiteral(" ORDER BY s.Name")), repeatFor(rows)));
    Q_UNUSED(lib)
}

// Each size filled, then read, filtered and sorted, before the next size.
void registerAll()
{
    for (int rows : {1000, 10000, 50000}) {
        const int fills = rows >= 50000 ? 2 : 5;
        benchmark::RegisterBenchmark("BM_Fill", BM_Fill)
            ->Arg(rows)
            ->Iterations(fills)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Read", BM_Read)
            ->Arg(rows)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Filter", BM_Filter)
            ->Arg(rows)
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Sort", BM_Sort)
            ->Arg(rows)
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    NotificationHandler::getInstance();
    g_manager = std::make_unique<SoundManager>();
    // The page shows the library's own list.
    KySoundProxyModel *view = g_manager->getSoundModel();
    view->setFilteringList(KyListPtr::create(QStringLiteral("My ze-vorods"), KyList::All));
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_manager.reset();
    g_libraries.clear();
    return 0;
}
