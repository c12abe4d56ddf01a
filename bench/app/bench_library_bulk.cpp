// Gestures on 1,000 items of a library of years, through the window as a user makes them: the
// selection added to a new list ("Add to list", "Create a list", its name, Enter), taken out of it
// again ("Remove from list", Yes) and deleted from the library (the Delete key, Yes), then a
// selection of rows scattered over the library deleted (each row a run of its own), on a library
// of 13,000 ky-musics and one of 3,300 ze-vorods (KY_BENCH_MUSICS and KY_BENCH_SOUNDS change the
// sizes). Each is timed from the key or click that commits it to the first frame shown once every
// row of the page shows its end (the items all in the list, the list empty, the rows gone). Beside
// each, in the same run and on the same library file just before it, the anchor: one SQL statement
// doing the same to 1,000 items through a connection of its own (the memberships into a list, out
// of it, the rows deleted), committed as the program commits. Printed per kind: each gesture's
// time, its anchor's and their ratio, and the load average of the machine over the run. The real
// program runs in this process, logged in on the local test service, its library seeded straight
// into the database (tests/support/LibrarySeed.h). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" bench_library_bulk
#include "../../tests/support/LibrarySeed.h"
#include "../../tests/support/ProgramSession.h"
#include "../support/BenchLoad.h"
#include "../support/BenchSession.h"
#include "KyMusicModel.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "KySqlCipherDriver.h"
#include "LocalService.h"
#include "MusicManager.h"

#include <QSqlError>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTimeoutMs = 300000;
constexpr int kGesture = 1000;
const char *const kUser = "bench";

QQuickWindow *g_window = nullptr;
MainManager *g_manager = nullptr;
int g_frames = 0;

struct Kind
{
    bool musics;
    const char *button;
    const char *page;
    const char *prefix;
    const char *items;   // the items table
    const char *members; // the membership table
    const char *member;  // its column naming the item
};

const Kind kMusics{true, "musicButton", "musicPage", "Song", "KyMusics", "KyMusicsToLists", "KyMusic_ID"};
const Kind kSounds{false, "soundButton", "soundPage", "Pad", "KySounds", "KySoundsToLists", "KySound_ID"};

KyAbstractListModel_NoTemplate *libraryModel(const Kind &kind)
{
    if (kind.musics)
        return g_manager->musicManager()->getLibraryModel();
    return g_manager->soundManager()->getLibraryModel();
}

KyProxyModel *pageModel(const Kind &kind)
{
    if (kind.musics)
        return g_manager->musicManager()->getLocalMusicModel();
    return g_manager->soundManager()->getSoundModel();
}

ListModel *defaultLists(const Kind &kind)
{
    return kind.musics ? g_manager->musicManager()->getDefaultListModel()
                       : g_manager->soundManager()->getDefaultListModel();
}

KyListObject *customList(const Kind &kind, const QString &name)
{
    ListModel *lists =
        kind.musics ? g_manager->musicManager()->getListModel() : g_manager->soundManager()->getListModel();
    for (int row = 0; row < lists->rowCount(); ++row) {
        if (lists->objectAt(row) && lists->objectAt(row)->displayString() == name)
            return lists->objectAt(row);
    }
    return nullptr;
}

// Milliseconds from `started` to the first frame shown once `done` holds; -1 when it never did.
double toLastRowShown(const QElapsedTimer &started, const std::function<bool()> &done)
{
    if (!KyWait::until(done, kTimeoutMs))
        return -1;
    const int framesBefore = g_frames;
    g_window->update();
    if (!KyWait::until([&] { return g_frames > framesBefore; }, kTimeoutMs))
        return -1;
    return double(started.nsecsElapsed()) / 1e6;
}

// Clicks the list's entry of the left column; true once the page shows it, ready for clicks.
bool showList(const Kind &kind, KyListObject *list)
{
    if (!list || !ProgramSession::modalLayerSettled(false, kTimeoutMs))
        return false;
    QQuickItem *entry =
        WindowDriver::waitSettled([&] { return ProgramSession::leftListItem(g_window, list); }, kTimeoutMs);
    if (!entry)
        return false;
    WindowDriver::click(g_window, entry);
    QQuickItem *page = g_window->findChild<QQuickItem *>(QString::fromLatin1(kind.page));
    return KyWait::until(
        [&] {
            return page->property("currentList").value<QObject *>() == list &&
                   page->property("listEnabled").toBool();
        },
        kTimeoutMs);
}

QQuickItem *pageRow(const QString &name)
{
    return WindowDriver::findLast(g_window, [&name](QQuickItem *i) {
        QObject *row = i->property("listItem").value<QObject *>();
        return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
               row->property("displayString").toString() == name;
    });
}

// The page's rows that show the seeded items whose title number `chosen` accepts (`count` of
// them), selected as a select-all or a range selects: through the model, the gesture that follows
// is the user's.
bool selectSeeded(const Kind &kind, const std::function<bool(int)> &chosen, int count)
{
    KyProxyModel *proxy = pageModel(kind);
    QList<int> rows;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        QObject *object = proxy->getDataForQml(row).value<QObject *>();
        const QString name = object ? object->property("displayString").toString() : QString();
        if (chosen(name.section(QLatin1Char(' '), 1).toInt()))
            rows << proxy->mapRowToSource(row);
    }
    libraryModel(kind)->setSelection(rows);
    return rows.size() == count &&
           KyWait::until([&] { return proxy->selection().size() == count; }, kTimeoutMs);
}

// The first `count` seeded items.
bool selectSeeded(const Kind &kind, int count)
{
    return selectSeeded(
        kind, [count](int number) { return number >= 1 && number <= count; }, count);
}

// The Delete key on the library list with the rows of the items `chosen` accepts (`count` of them)
// selected, then Yes: milliseconds from the Yes to the first frame once `left` rows are shown, -1
// when it did not come.
double deleteFromLibrary(const Kind &kind, const std::function<bool(int)> &chosen, int count, int left)
{
    // The keys go to the list, as after a click on one of its rows in the active window (a question
    // before took the keys).
    g_window->requestActivate();
    (void)QTest::qWaitForWindowActive(g_window);
    QQuickItem *row = nullptr;
    for (int number = 1; !row && number < 10 * kGesture; ++number)
        row = pageRow(LibrarySeed::title(QString::fromLatin1(kind.prefix), number));
    if (!WindowDriver::clickOn(g_window, row) || !selectSeeded(kind, chosen, count))
        return -1;
    QElapsedTimer clock;
    WindowDriver::BoxAnswerer answer(QMessageBox::Yes, [&clock](QMessageBox *) { clock.start(); });
    QTest::keyClick(g_window, Qt::Key_Delete);
    if (!KyWait::until([&] { return !answer.seen.isEmpty(); }, kTimeoutMs))
        return -1;
    return toLastRowShown(clock, [&] { return pageModel(kind)->rowCount() == left; });
}

// A right click on `row` and a click on the menu's `entry`.
bool rowMenu(QQuickItem *row, const char *entry)
{
    if (!row)
        return false;
    const QString shown = QCoreApplication::translate("ListMenuLineDelegate", entry);
    QTest::mouseClick(g_window, Qt::RightButton, Qt::NoModifier, WindowDriver::centreOf(row));
    QQuickWindow *menu = nullptr;
    if (!KyWait::until(
            [&] {
                for (QQuickWindow *candidate : WindowDriver::shownMenus())
                    if (WindowDriver::find(candidate, shown))
                        menu = candidate;
                return menu != nullptr;
            },
            kTimeoutMs))
        return false;
    return WindowDriver::clickOn(menu, WindowDriver::waitSettledIn(menu, shown, kTimeoutMs));
}

// The library file through a connection of its own: the anchor's statements.
class Anchor
{
public:
    Anchor()
    {
        m_db = QSqlDatabase::addDatabase(KySqlCipherDriver::driverName(), QStringLiteral("anchor"));
        m_db.setDatabaseName(ThreadLocal::databaseFilePath());
        m_db.setPassword(ThreadLocal::databaseKey());
        if (!m_db.open())
            qWarning() << "anchor: the library did not open" << m_db.lastError().text();
        // As the program's connection: a deleted row takes its memberships along.
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    ~Anchor()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("anchor"));
    }

    // Milliseconds one statement takes, -1 when it fails or changes another number of rows.
    double time(const QString &statement, const QVariantList &values, int rows)
    {
        QSqlQuery query(m_db);
        if (!query.prepare(statement)) {
            qWarning() << "anchor:" << statement << query.lastError().text();
            return -1;
        }
        for (const QVariant &value : values)
            query.addBindValue(value);
        QElapsedTimer clock;
        clock.start();
        const bool ran = query.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!ran || query.numRowsAffected() != rows) {
            qWarning() << "anchor:" << statement << query.lastError().text() << query.numRowsAffected();
            return -1;
        }
        return ms;
    }

    QVariant first(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }

private:
    QSqlDatabase m_db;
};

void BM_Bulk(benchmark::State &state, const Kind &kind, int library)
{
    const double loadBefore = benchLoadAverage();
    if (!LibrarySeed::add(kind.musics, QString::fromLatin1(kind.prefix), library) ||
        !KyWait::until([&] { return libraryModel(kind)->rowCount() == library; }, kTimeoutMs) ||
        !ProgramSession::openPageShown(g_window, kind.button, kTimeoutMs) ||
        !showList(kind, ProgramSession::libraryList(defaultLists(kind))) ||
        !KyWait::until([&] { return pageModel(kind)->rowCount() == library; }, kTimeoutMs)) {
        state.SkipWithError("the library did not show");
        return;
    }
    const QString prefix = QString::fromLatin1(kind.prefix);
    const QString items = QString::fromLatin1(kind.items);
    const QString members = QString::fromLatin1(kind.members);
    Anchor anchor;
    const int user = anchor
                         .first(QStringLiteral("SELECT guid FROM UserAccount WHERE login = ?"),
                                {QString::fromLatin1(kUser)})
                         .toInt();
    // The seeded items by title number: the first thousand are the gestures', the next the anchor
    // deletion's.
    const int firstId = anchor
                            .first(QStringLiteral("SELECT MIN(ID) FROM %1 WHERE Name = ?").arg(items),
                                   {LibrarySeed::title(prefix, 1)})
                            .toInt();
    const QString lists = QString::fromLatin1(kind.musics ? "KyMusicsLists" : "KySoundsLists");
    anchor.time(
        QStringLiteral("INSERT INTO %1 (Position, Name, User_ID) VALUES (999, 'Anchor', ?)").arg(lists),
        {user}, 1);
    const int anchorList =
        anchor.first(QStringLiteral("SELECT ID FROM %1 WHERE Name = 'Anchor'").arg(lists)).toInt();
    for (auto _ : state) {
        // Into a new list.
        const double addAnchor = anchor.time(
            QStringLiteral("INSERT INTO %1 (%2, List_ID) SELECT ID, ? FROM %3 WHERE ID BETWEEN ? AND ?")
                .arg(members, QString::fromLatin1(kind.member), items),
            {anchorList, firstId, firstId + kGesture - 1}, kGesture);
        double add = -1;
        if (selectSeeded(kind, kGesture) &&
            rowMenu(
                WindowDriver::waitSettled([&] { return pageRow(LibrarySeed::title(prefix, 1)); }, kTimeoutMs),
                "Add to list") &&
            WindowDriver::hoverClickText(
                g_window, QCoreApplication::translate("KyListChooser", "Create a list"), kTimeoutMs) &&
            ProgramSession::waitTitle(QCoreApplication::translate("KyNewListModal", "New list"),
                                      kTimeoutMs)) {
            // The keys go to the dialogue's field: the menu closed just before may have left no window
            // active.
            g_window->requestActivate();
            (void)QTest::qWaitForWindowActive(g_window);
            WindowDriver::typeText(g_window, QStringLiteral("Bulk"));
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(g_window, Qt::Key_Return);
            add = toLastRowShown(clock, [&] {
                int held = 0;
                for (int row = 0; row < libraryModel(kind)->rowCount(); ++row) {
                    const auto *object = libraryModel(kind)->rowObject(row);
                    held += object && object->displayData().lists().contains(QStringLiteral("Bulk"));
                }
                return held == kGesture;
            });
            // The confirmation.
            (void)KyWait::until(
                [] { return ProgramSession::openModal(ModalWindow::Modal_Simple) != nullptr; }, kTimeoutMs);
            ProgramSession::modalLayerSettled(true, kTimeoutMs);
            QTest::keyClick(g_window, Qt::Key_Return);
            (void)KyWait::until([] { return ProgramSession::titles().isEmpty(); }, kTimeoutMs);
        }

        // Out of the list again.
        const double removeAnchor = anchor.time(
            QStringLiteral("DELETE FROM %1 WHERE List_ID = ?").arg(members), {anchorList}, kGesture);
        double remove = -1;
        KyListObject *bulk = customList(kind, QStringLiteral("Bulk"));
        if (add > 0 && showList(kind, bulk) &&
            KyWait::until([&] { return pageModel(kind)->rowCount() == kGesture; }, kTimeoutMs) &&
            selectSeeded(kind, kGesture)) {
            QElapsedTimer clock;
            WindowDriver::BoxAnswerer answer(QMessageBox::Yes, [&clock](QMessageBox *) { clock.start(); });
            if (rowMenu(WindowDriver::waitSettled([&] { return pageRow(LibrarySeed::title(prefix, 1)); },
                                                  kTimeoutMs),
                        "Remove from list") &&
                KyWait::until([&] { return !answer.seen.isEmpty(); }, kTimeoutMs))
                remove = toLastRowShown(clock, [&] { return pageModel(kind)->rowCount() == 0; });
        }

        // Deleted from the library: the anchor deletes the next thousand.
        const double deleteAnchor =
            anchor.time(QStringLiteral("DELETE FROM %1 WHERE ID BETWEEN ? AND ?").arg(items),
                        {firstId + kGesture, firstId + 2 * kGesture - 1}, kGesture);
        double deletion = -1;
        if (remove > 0 && showList(kind, ProgramSession::libraryList(defaultLists(kind))) &&
            KyWait::until([&] { return pageModel(kind)->rowCount() == library; }, kTimeoutMs))
            deletion = deleteFromLibrary(
                kind, [](int number) { return number >= 1 && number <= kGesture; }, kGesture,
                library - kGesture);

        // Deleted again, rows scattered over the rest of the library: every step-th item from the
        // third thousand on, each a run of its own. The anchor deletes the items just after them.
        const int step = std::max(2, (library - 2 * kGesture) / kGesture);
        const int scatteredCount = (library - 2 * kGesture) / step;
        const auto scattered = [step](int number) {
            return number > 2 * kGesture && (number - 2 * kGesture) % step == 0;
        };
        int anchorRows = 0;
        for (int number = 2 * kGesture + 1; number <= library; ++number)
            anchorRows += (number - 2 * kGesture) % step == 1;
        // Item number n has the id firstId + n - 1.
        const double scatteredAnchor = anchor.time(
            QStringLiteral("DELETE FROM %1 WHERE ID BETWEEN ? AND ? AND (ID - ?) % ? = 1").arg(items),
            {firstId + 2 * kGesture, firstId + library - 1, firstId - 1 + 2 * kGesture, step}, anchorRows);
        const double scatteredDeletion = deletion > 0 ? deleteFromLibrary(kind, scattered, scatteredCount,
                                                                          library - kGesture - scatteredCount)
                                                      : -1;
        if (add < 0 || remove < 0 || deletion < 0 || scatteredDeletion < 0 || addAnchor < 0 ||
            removeAnchor < 0 || deleteAnchor < 0 || scatteredAnchor < 0) {
            fprintf(stderr, "add %.0f (%.0f) remove %.0f (%.0f) delete %.0f (%.0f) scattered %.0f (%.0f)\n",
                    add, addAnchor, remove, removeAnchor, deletion, deleteAnchor, scatteredDeletion,
                    scatteredAnchor);
            state.SkipWithError("a gesture or an anchor did not end");
            return;
        }
        state.SetIterationTime((add + remove + deletion) / 1000.0);
        state.counters["add_ms"] = add;
        state.counters["add_anchor_ms"] = addAnchor;
        state.counters["add_ratio"] = add / addAnchor;
        state.counters["remove_ms"] = remove;
        state.counters["remove_anchor_ms"] = removeAnchor;
        state.counters["remove_ratio"] = remove / removeAnchor;
        state.counters["delete_ms"] = deletion;
        state.counters["delete_anchor_ms"] = deleteAnchor;
        state.counters["delete_ratio"] = deletion / deleteAnchor;
        state.counters["scattered_rows"] = scatteredCount;
        state.counters["scattered_delete_ms"] = scatteredDeletion;
        state.counters["scattered_anchor_ms"] = scatteredAnchor;
        state.counters["scattered_ratio"] = scatteredDeletion / scatteredAnchor;
    }
    state.counters["library"] = library;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = benchLoadAverage();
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
    QObject::connect(g_window, &QQuickWindow::frameSwapped, g_window, [] { ++g_frames; });
    const int musics = qEnvironmentVariableIntValue("KY_BENCH_MUSICS");
    const int sounds = qEnvironmentVariableIntValue("KY_BENCH_SOUNDS");
    benchmark::RegisterBenchmark("BM_Bulk/ky-musics", BM_Bulk, kMusics,
                                 musics >= 2 * kGesture ? musics : 13000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Bulk/ze-vorods", BM_Bulk, kSounds,
                                 sounds >= 2 * kGesture ? sounds : 3300)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return BenchSession::runAndClose(argc, argv, service);
}
