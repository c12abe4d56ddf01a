// Library database costs on the encrypted file: the login's display data, a 1,000-sound
// import with 30% name conflicts kept both, and the start-up of a 10,000-row library.
// bench_database_floor runs the same statements through plain SQLite on a plain file.
#include "KyStoredFiles.h"
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the library worker on a database in a temporary folder: the reads of a login, an import
// with name conflicts, and a restart on a filled library. Each benchmark owns a Library, whose
// constructor redirects the data folders, starts a worker and logs a user in. Test rows are then
// written either straight through the worker's own connection by fill or by the worker's insert
// call, and the worker's methods are what the loops time. Row counts are checked in every
// benchmark, and a wrong count is reported as an error. Rows are filled under kUser, and the login
// reads select by the same value.
const int kUser = 5;

// A fresh library in its own data folder, created and logged in.
struct Library
{
    // Declared before the worker so that it outlives it: members are destroyed in reverse order,
    // so the folder is removed after the worker is gone.
    QTemporaryDir dir;
    std::unique_ptr<ThreadLocal> worker;

    Library()
    {
        // The environment belongs to the whole process and is set before the worker starts, so
        // paths that Qt derives from it lie in this library's folder. A Library made later points
        // them at its own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        start();
        QSqlQuery q(worker->database());
        // The 5 matches kUser, and 'me' is the name logged in below, so the row has to be there
        // first.
        q.exec(QStringLiteral("INSERT OR IGNORE INTO UserAccount VALUES (5, 'me', 'h')"));
        q.finish();
        worker->setCurrentUserID(QStringLiteral("me"));
    }

    // Called again on a running library, it restarts the worker on the same data, which
    // BM_Startup10000Rows relies on.
    void start()
    {
        // Destroys the old worker before the new one is built. The next line alone would build
        // first and destroy after, so two workers would exist at once.
        worker.reset();
        worker.reset(new ThreadLocal);
        worker->doWork();
    }

    // Rows of musics and sounds, each member of one of ten lists; with files when asked.
    void fill(int musics, int sounds, bool withFiles)
    {
        QSqlDatabase db = worker->database();
        // One transaction holds all the rows. Without it each insert would commit by itself, and
        // filling thousands of rows would take far longer.
        db.transaction();
        QSqlQuery q(db);
        for (const char *table : {"KyMusicsLists", "KySoundsLists"}) {
            for (int l = 0; l < 10; ++l) {
                q.prepare(
                    QStringLiteral("INSERT INTO %1 (Position, Name, User_ID) VALUES (?, ?, ?)").arg(table));
                q.addBindValue(l);
                q.addBindValue(QStringLiteral("List %1").arg(l));
                q.addBindValue(kUser);
                q.exec();
            }
        }
        // With files, each row gets 256 bytes, the size its insert states, all equal to the low
        // byte of i, so rows 0 and 256 have the same contents. Without files every row has the
        // path /none and nothing is stored.
        auto path = [&](KyStoredFiles::Kind kind, int i) {
            return withFiles ? KyStoredFiles::store(kind, QByteArray(256, char(i))) : QStringLiteral("/none");
        };
        for (int i = 0; i < musics; ++i) {
            q.prepare(
                QStringLiteral("INSERT INTO KyMusics (Name, Size, FilePath, User_ID) VALUES (?, 256, ?, ?)"));
            q.addBindValue(QStringLiteral("Music %1").arg(i));
            q.addBindValue(path(KyStoredFiles::Kind_Music, i));
            q.addBindValue(kUser);
            q.exec();
            q.prepare(QStringLiteral("INSERT INTO KyMusicsToLists VALUES (?, ?)"));
            q.addBindValue(q.lastInsertId());
            q.addBindValue(1 + i % 10);
            q.exec();
        }
        for (int i = 0; i < sounds; ++i) {
            q.prepare(QStringLiteral(
                "INSERT INTO KySounds (Name, Size, Category, FilePath, User_ID) VALUES (?, 256, "
                "'strings', ?, ?)"));
            q.addBindValue(QStringLiteral("Sound %1").arg(i));
            q.addBindValue(path(KyStoredFiles::Kind_Sound, i));
            q.addBindValue(kUser);
            q.exec();
            q.prepare(QStringLiteral("INSERT INTO KySoundsToLists VALUES (?, ?)"));
            q.addBindValue(q.lastInsertId());
            q.addBindValue(1 + i % 10);
            q.exec();
        }
        // Releases the last statement before the commit.
        q.finish();
        db.commit();
    }
};

KySoundPtr makeSound(const QString &name)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("strings"));
    sound->setUserID(500);
    sound->setHasSamplesDownloaded(true);
    return sound;
}

void BM_LoginDisplayData(benchmark::State &state)
{
    const int count = int(state.range(0));
    Library library;
    library.fill(count, count, false);
    ThreadLocal *worker = library.worker.get();
    // The library is filled once per size, outside the loop. A size of 1000 means 1,000 musics and
    // also 1,000 sounds.
    for (auto _ : state) {
        auto musics = worker->getMusicsDisplayDataFromDBWhere(
            KySqlSelection(QStringLiteral("KyMusics.User_ID = ?"), {kUser}));
        auto musicLists = worker->getMusicListsFromDBWhere(
            KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {kUser}));
        auto sounds =
            worker->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {kUser}));
        auto soundLists = worker->getSoundListsFromDBWhere(
            KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {kUser}));
        if (musics.size() != count || sounds.size() != count)
            state.SkipWithError("wrong row count");
        // The two list results are not checked, so this keeps the compiler from treating them as
        // unused.
        benchmark::DoNotOptimize(musicLists);
        benchmark::DoNotOptimize(soundLists);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LoginDisplayData)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_Import1000SoundsKeepBoth(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new library: the import leaves its rows behind, and a second one
        // would meet more than the intended 300 conflicts.
        Library library;
        for (int i = 0; i < 300; ++i)
            library.worker->insertSoundToDB(makeSound(QStringLiteral("S%1").arg(i)));
        QVector<KySoundConstPtr> batch;
        for (int i = 0; i < 1000; ++i)
            batch.append(makeSound(QStringLiteral("S%1").arg(i)));
        state.ResumeTiming();
        library.worker->addNewSounds(KyLibraryItem::ofSounds(batch),
                                     KyListConstPtr::create(QStringLiteral("All"), KyList::All),
                                     ThreadLocal::Conflict_KeepBoth);
        state.PauseTiming();
        // S0 to S299 are stored beforehand and come again in the batch S0 to S999. Keeping both
        // gives 300 + 1000 = 1300 rows.
        QSqlQuery q(library.worker->database());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM KySounds")) || !q.next() ||
            q.value(0).toInt() != 1300)
            state.SkipWithError("import incomplete");
        q.finish();
        // The worker is destroyed while the clock is paused, so its teardown is not counted.
        library.worker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Import1000SoundsKeepBoth)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Startup10000Rows(benchmark::State &state)
{
    Library library;
    library.fill(5000, 5000, true);
    for (auto _ : state) {
        // The time includes destroying the worker of the round before, which start() does first.
        library.start();
        state.PauseTiming();
        // The 5,000 musics and 5,000 sounds must still be there after the restart; they are
        // counted with the clock paused.
        QSqlQuery q(library.worker->database());
        if (!q.exec(
                QStringLiteral("SELECT (SELECT COUNT(*) FROM KyMusics) + (SELECT COUNT(*) FROM KySounds)")) ||
            !q.next() || q.value(0).toInt() != 10000)
            state.SkipWithError("rows lost at start-up");
        q.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Startup10000Rows)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before any Library exists, because Qt builds an application's data paths from these
    // names.
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    // Silences these three levels in every category, so that printing messages does not add to the
    // times. Info messages are not covered.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    NotificationHandler::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
