// Custom list operations on a library of 1,000 sound lists and 10,000 sounds: moving a
// list, renaming a list of many members, adding and removing a member. Each is measured
// at several sizes (Complexity) and beside the login's display-data read of the same
// library, which none of them should exceed.
#include "NotificationHandler.h"
#include "ThreadLocal.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kUser = 5;
const int kSounds = 10000;

// A library of `lists` sound lists and 10,000 sounds; list "Big" (position 0) holds the
// first `members` sounds, every other sound belongs to one of the other lists.
struct ListLibrary
{
    QTemporaryDir dir;
    std::unique_ptr<ThreadLocal> worker;

    ListLibrary(int lists, int members)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        worker.reset(new ThreadLocal);
        worker->doWork();
        QSqlDatabase db = worker->database();
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT OR IGNORE INTO UserAccount VALUES (5, 'me', 'h')"));
        worker->setCurrentUserID(QStringLiteral("me"));
        db.transaction();
        for (int l = 0; l < lists; ++l) {
            q.prepare(QStringLiteral(
                "INSERT INTO KySoundsLists (ID, Position, Name, User_ID) VALUES (?, ?, ?, ?)"));
            q.addBindValue(l + 1);
            q.addBindValue(l);
            q.addBindValue(l == 0 ? QStringLiteral("Big") : QStringLiteral("List %1").arg(l));
            q.addBindValue(kUser);
            q.exec();
        }
        for (int i = 1; i <= kSounds; ++i) {
            q.prepare(QStringLiteral(
                "INSERT INTO KySounds (ID, Name, Size, Category, FilePath, User_ID) VALUES (?, "
                "?, 256, 'strings', '/none', ?)"));
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Sound %1").arg(i));
            q.addBindValue(kUser);
            q.exec();
            q.prepare(QStringLiteral("INSERT INTO KySoundsToLists VALUES (?, ?)"));
            q.addBindValue(i);
            q.addBindValue(i <= members ? 1 : 2 + i % (lists - 1));
            q.exec();
        }
        q.finish();
        db.commit();
    }
};

void BM_LoginDisplayData(benchmark::State &state)
{
    ListLibrary library(1000, 1000);
    ThreadLocal *worker = library.worker.get();
    for (auto _ : state) {
        auto sounds =
            worker->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {kUser}));
        auto lists = worker->getSoundListsFromDBWhere(
            KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {kUser}));
        if (sounds.size() != kSounds || lists.size() != 1000)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_LoginDisplayData)->Unit(benchmark::kMillisecond);

// The first list to the last place and back: every other list shifts twice.
void BM_MoveList(benchmark::State &state)
{
    const int lists = int(state.range(0));
    ListLibrary library(lists, 100);
    ThreadLocal *worker = library.worker.get();
    const auto big = KyListConstPtr::create(QStringLiteral("Big"), KyList::Custom);
    for (auto _ : state) {
        worker->moveSoundList(big, 0, lists - 1);
        worker->moveSoundList(big, lists - 1, 0);
    }
    if (worker->getSoundListPosition(1) != 0)
        state.SkipWithError("list not back in place");
    state.SetComplexityN(lists);
}
BENCHMARK(BM_MoveList)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A rename announces every member with its lists.
void BM_RenameList(benchmark::State &state)
{
    const int members = int(state.range(0));
    ListLibrary library(1000, members);
    ThreadLocal *worker = library.worker.get();
    int changed = 0;
    QObject::connect(worker, &ThreadLocal::soundsListsHaveChanged,
                     [&](const KyItemLists &members) { changed += members.size(); });
    QString name = QStringLiteral("Big");
    int round = 0;
    for (auto _ : state) {
        const QString next = QStringLiteral("Big %1").arg(++round);
        worker->renameSoundList(KyListConstPtr::create(name, KyList::Custom), next);
        name = next;
    }
    if (changed != members * round)
        state.SkipWithError("members not announced");
    state.SetComplexityN(members);
}
BENCHMARK(BM_RenameList)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One sound in and out of a list that holds `members` others.
void BM_AddRemoveMember(benchmark::State &state)
{
    const int members = int(state.range(0));
    ListLibrary library(1000, members);
    ThreadLocal *worker = library.worker.get();
    for (auto _ : state) {
        if (!worker->addSoundToList(kSounds, QStringLiteral("Big")) ||
            !worker->removeSoundFromList(kSounds, QStringLiteral("Big")))
            state.SkipWithError("membership change failed");
    }
    state.SetComplexityN(members);
}
BENCHMARK(BM_AddRemoveMember)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    NotificationHandler::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
