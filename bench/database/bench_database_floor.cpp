// The floor for bench_database: the same rows and statements through the plain sqlite3
// C API on a plain (unencrypted) file, without the worker around them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Measures what SQLite and the file system alone need for three library tasks: reading the rows of
// a login, inserting a thousand sounds, and opening a library while looking for its files. Each
// benchmark works on a database in its own temporary folder, opened by openLibrary and given its
// schema by createTables, which must come before any statement is prepared. The login and start-up
// benchmarks then fill it with equal numbers of musics and sounds. Every row belongs to user 5,
// the value countRows binds when it reads them back. Statements are finalized before their
// connection is closed, since sqlite3_close refuses while one is still open.
void run(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Creates the file if it does not exist, so the same call serves a new library and a reopened one.
// The caller owns the connection and closes it.
sqlite3 *openLibrary(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // SQLite keeps this setting per connection, not in the file, so it is made on every open. The
    // tables below declare no foreign keys, so it adds no checks to the inserts here.
    run(db, "PRAGMA foreign_keys = ON");
    return db;
}

// The defaults matter to fill, which names only some of the columns: a sound it inserts gets
// InstrType -1 and Version -1 from here, and its dates stay NULL.
void createTables(sqlite3 *db)
{
    run(db,
        "CREATE TABLE IF NOT EXISTS KyMusics (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name "
        "VARCHAR(32) "
        "NOT NULL, Size INTEGER, IsFromCommunity INTEGER NOT NULL DEFAULT 0, FilePath TEXT NOT NULL, User_ID "
        "INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate DATE)");
    run(db,
        "CREATE TABLE IF NOT EXISTS KySounds (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name "
        "VARCHAR(32) "
        "NOT NULL, Size INTEGER, InstrType INTEGER NOT NULL DEFAULT -1, Category VARCHAR(12) NOT NULL "
        "DEFAULT '', "
        "InstrUserId INTEGER NOT NULL DEFAULT -1, InstrId INTEGER NOT NULL DEFAULT -1, DefaultSlotL INTEGER "
        "NOT "
        "NULL DEFAULT 0, DefaultSlotS INTEGER NOT NULL DEFAULT 0, IsInLFactorySndbk INTEGER NOT NULL DEFAULT "
        "0, "
        "IsInSFactorySndbk INTEGER NOT NULL DEFAULT 0, IsFromCommunity INTEGER NOT NULL DEFAULT 0, Version "
        "INTEGER NOT NULL DEFAULT -1, FilePath TEXT NOT NULL, User_ID INTEGER NOT NULL, FirstInsertDate "
        "DATE, "
        "LastUpdateDate DATE)");
    run(db, "CREATE TABLE IF NOT EXISTS KyMusicsLists (ID INTEGER PRIMARY KEY AUTOINCREMENT, Position "
            "INTEGER, Name "
            "TEXT, Icon TEXT, User_ID INTEGER)");
    run(db, "CREATE TABLE IF NOT EXISTS KySoundsLists (ID INTEGER PRIMARY KEY AUTOINCREMENT, Position "
            "INTEGER, Name "
            "TEXT, Icon TEXT, User_ID INTEGER)");
    // The key over both columns lets a music be in several lists but only once in each. Its index
    // begins with KyMusic_ID, so the login's join can look up a music's lists without scanning the
    // table.
    run(db, "CREATE TABLE IF NOT EXISTS KyMusicsToLists (KyMusic_ID INTEGER, List_ID INTEGER, PRIMARY KEY "
            "(KyMusic_ID, List_ID))");
    run(db, "CREATE TABLE IF NOT EXISTS KySoundsToLists (KySound_ID INTEGER, List_ID INTEGER, PRIMARY KEY "
            "(KySound_ID, List_ID))");
}

// Writes count musics and count sounds, each in one of ten lists. An empty fileFolder means no
// files, and every row gets the path /none; otherwise the folder must already exist, because
// opening a file does not create it.
void fill(sqlite3 *db, int count, const QString &fileFolder)
{
    // One transaction for all rows, so that filling does not pay for a commit per insert.
    run(db, "BEGIN");
    for (int l = 0; l < 10; ++l) {
        const QByteArray sql = "INSERT INTO KyMusicsLists (Position, Name, User_ID) VALUES (" +
                               QByteArray::number(l) + ", 'List', 5)";
        run(db, sql.constData());
        const QByteArray sql2 = "INSERT INTO KySoundsLists (Position, Name, User_ID) VALUES (" +
                                QByteArray::number(l) + ", 'List', 5)";
        run(db, sql2.constData());
    }
    // Four statements are compiled once and reused for every row by binding, stepping and
    // resetting.
    sqlite3_stmt *music = nullptr, *sound = nullptr, *ml = nullptr, *sl = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO KyMusics (Name, Size, FilePath, User_ID) VALUES (?, 256, ?, 5)", -1,
                       &music, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO KySounds (Name, Size, Category, FilePath, User_ID) VALUES (?, 256, 'strings', "
        "?, 5)",
        -1, &sound, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO KyMusicsToLists VALUES (?, ?)", -1, &ml, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO KySoundsToLists VALUES (?, ?)", -1, &sl, nullptr);
    for (int i = 0; i < count; ++i) {
        // Pairs each row insert with the membership insert of the same kind, so one body serves
        // musics and sounds.
        for (auto [stmt, member] : {std::make_pair(music, ml), std::make_pair(sound, sl)}) {
            const QByteArray name = "Item " + QByteArray::number(i);
            QByteArray path = "/none";
            if (!fileFolder.isEmpty()) {
                // The suffix keeps the two kinds apart: item 7 gives the files 7m and 7s.
                path =
                    QFile::encodeName(fileFolder) + "/" + QByteArray::number(i) + (stmt == music ? "m" : "s");
                QFile file(QFile::decodeName(path));
                file.open(QIODevice::WriteOnly);
                file.write(QByteArray(256, char(i)));
            }
            // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how
            // long the local byte arrays live.
            sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, path.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
            // The row ID has to be read before the membership row is inserted, because that insert
            // changes the connection's last row ID as well.
            sqlite3_bind_int64(member, 1, sqlite3_last_insert_rowid(db));
            // The lists were inserted into empty tables and so have the IDs 1 to 10. Item 0 goes
            // to list 1, item 9 to list 10 and item 13 to list 4.
            sqlite3_bind_int(member, 2, 1 + i % 10);
            sqlite3_step(member);
            sqlite3_reset(member);
        }
    }
    for (sqlite3_stmt *stmt : {music, sound, ml, sl})
        sqlite3_finalize(stmt);
    run(db, "COMMIT");
}

// Runs a query whose one parameter is the user, reads its whole result and returns the number of
// rows.
int countRows(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, 5);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Fetches each value as text, numbers included, so the cost of reading the columns is part
        // of the time and the compiler cannot drop it.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

void BM_LoginDisplayData_Floor(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    sqlite3 *db = openLibrary(dir.filePath(QStringLiteral("plain.db")));
    createTables(db);
    // The empty folder name means rows without files, as the queries below do not read the paths.
    fill(db, count, QString());
    for (auto _ : state) {
        // LEFT JOIN keeps a music that is in no list, and GROUP BY folds its memberships into one
        // row with the list IDs joined by commas. The number of rows is therefore the number of
        // musics, which the check below needs.
        const int musics =
            countRows(db, "SELECT m.ID, m.Name, m.Size, m.IsFromCommunity, GROUP_CONCAT(mtl.List_ID) "
                          "FROM KyMusics m LEFT JOIN KyMusicsToLists mtl ON m.ID = mtl.KyMusic_ID "
                          "WHERE m.User_ID = ? GROUP BY m.ID");
        countRows(db, "SELECT ID, Name FROM KyMusicsLists WHERE User_ID = ? ORDER BY Position");
        // Sounds are joined through to the list table itself, so a membership whose list does not
        // exist adds nothing to the joined IDs.
        const int sounds = countRows(
            db,
            "SELECT s.ID, s.Name, s.InstrType, s.Category, s.InstrUserId, s.InstrId, s.DefaultSlotL, "
            "s.DefaultSlotS, s.IsInLFactorySndbk, s.IsInSFactorySndbk, s.IsFromCommunity, s.Version, s.Size, "
            "GROUP_CONCAT(l.ID) FROM KySounds s LEFT JOIN KySoundsToLists stl ON s.ID = stl.KySound_ID LEFT "
            "JOIN "
            "KySoundsLists l ON l.ID = stl.List_ID WHERE s.User_ID = ? GROUP BY s.ID");
        countRows(db, "SELECT ID, Name FROM KySoundsLists WHERE User_ID = ? ORDER BY Position");
        if (musics != count || sounds != count)
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetComplexityN(count);
}
// The three sizes give Complexity the points to fit how the time grows with the row count.
BENCHMARK(BM_LoginDisplayData_Floor)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// 1,000 single-row inserts, each in its own transaction as the import stores them.
void BM_Import1000SoundsRows_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new database for each iteration, so every round inserts into an empty table.
        QTemporaryDir dir;
        sqlite3 *db = openLibrary(dir.filePath(QStringLiteral("plain.db")));
        createTables(db);
        sqlite3_stmt *insert = nullptr;
        // Compiled while the clock is paused, so the loop pays for running the insert and not for
        // parsing it.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO KySounds (Name, Size, InstrType, Category, InstrUserId, InstrId, "
            "DefaultSlotL, DefaultSlotS, IsInLFactorySndbk, IsInSFactorySndbk, IsFromCommunity, "
            "Version, FilePath, User_ID, FirstInsertDate, LastUpdateDate) VALUES (?, 2000, 0, "
            "'strings', 500, 0, 0, 0, 0, 0, 0, 0, ?, 5, datetime('now'), datetime('now'))",
            -1, &insert, nullptr);
        state.ResumeTiming();
        // No BEGIN comes before this loop, so SQLite commits at each step.
        for (int i = 0; i < 1000; ++i) {
            const QByteArray name = "S" + QByteArray::number(i);
            // The path is only text in the row; no file is written.
            const QByteArray path = "/data/ze-vorods/" + QByteArray::number(i);
            sqlite3_bind_text(insert, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, path.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        state.PauseTiming();
        // Finalizing and closing are done with the clock paused and are not counted.
        sqlite3_finalize(insert);
        sqlite3_close(db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Import1000SoundsRows_Floor)->Iterations(3)->Unit(benchmark::kMillisecond);

// Start-up floor: open the file and check that every row's file exists.
void BM_Startup10000Rows_Floor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.db"));
    // Must exist before fill writes its files there.
    QDir().mkpath(dir.filePath(QStringLiteral("files")));
    {
        // This connection is closed before the loop, so each round opens the finished file anew.
        sqlite3 *db = openLibrary(path);
        createTables(db);
        fill(db, 5000, dir.filePath(QStringLiteral("files")));
        sqlite3_close(db);
    }
    for (auto _ : state) {
        sqlite3 *db = openLibrary(path);
        int present = 0;
        // Both queries put FilePath second, which is column 1 in the zero-based read below.
        for (const char *sql : {"SELECT ID, FilePath FROM KyMusics", "SELECT ID, FilePath FROM KySounds"}) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            // Each file found adds 1, so 5,000 musics and 5,000 sounds must come to 10,000.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                present += QFileInfo::exists(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        if (present != 10000)
            state.SkipWithError("files missing");
    }
}
BENCHMARK(BM_Startup10000Rows_Floor)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// This main creates no QCoreApplication; the Qt string, file and folder classes used here work
// without one.
BENCHMARK_MAIN();
