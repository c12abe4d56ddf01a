// Selecting much of a library of years through the window, as a user does, on the ky-music and the
// ze-vorod pages: Ctrl+A in the library list of several thousand rows, then a click on a row and a
// Shift+click on a row near the end (the list turned there with the mouse wheel). For each gesture,
// the time from the key or the click to the frame that shows the rows selected, how many rows are
// selected and how often the page was told. The whole selection then goes to "Delete", answered
// "No": nothing is deleted and the selection stays. Escape in a list with no field open leaves the
// keys on it: Home then reaches the first row, and in the left column Down the next list.
// The real program (main manager, window, the three workers on their threads) runs against the
// local test service in a private home; the library's rows are given to its models as the
// database worker's read of a large library gives them. Screenshots land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/KyWait.h"
#include "../support/ListGestures.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyProxyModel.h"
#include "KySoundModel.h"
#include "ListModel.h"
#include "MainManager.h"
#include "MusicManager.h"
#include "SoundManager.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 30000;
// A gesture that shows its selection later than this froze the window: the fault this flow
// catches took minutes at these sizes.
constexpr int FrameLimitMs = 10000;
constexpr int Rows = 5000;
const char *const Password = "secret-pass";

enum Page { MusicPage, SoundPage };

} // namespace

class TestSelectionFlow : public QObject, WindowFixture
{
    Q_OBJECT

    Screenshots m_shots{QStringLiteral("selection")};

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    static const char *button(Page page) { return page == MusicPage ? "musicButton" : "soundButton"; }

    QQuickItem *page(Page which) const
    {
        return m_window->findChild<QQuickItem *>(which == MusicPage ? "musicPage" : "soundPage");
    }

    ListModel *lists(Page which) const
    {
        return which == MusicPage ? m_manager->musicManager()->getDefaultListModel()
                                  : m_manager->soundManager()->getDefaultListModel();
    }

    KyProxyModel *shownModel(Page which) const
    {
        return qobject_cast<KyProxyModel *>(page(which)->property("currentModel").value<QObject *>());
    }

    QQuickItem *listView(Page which) const
    {
        return page(which)->property("playlistsView").value<QQuickItem *>();
    }

    // The library of `rows` items, as the database worker reads a large library.
    void fillLibrary(Page which, int rows)
    {
        if (which == MusicPage)
            m_manager->musicManager()->getLibraryModel()->resetModelFromDisplayData(
                ListGestures::libraryRows(QStringLiteral("Song"), rows));
        else
            m_manager->soundManager()->getLibraryModel()->resetModelFromDisplayData(
                ListGestures::libraryRows(QStringLiteral("Pad"), rows));
    }

    // The page shown with its library list, the list's rows made, nothing selected yet.
    void showLibrary(Page which)
    {
        QVERIFY(ProgramSession::openPageShown(m_window, button(which), WaitMs));
        KyListObject *library = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((library = ProgramSession::libraryList(lists(which))), WaitMs);
        QQuickItem *entry =
            waitSettled([&] { return ProgramSession::leftListItem(m_window, library); }, WaitMs);
        QVERIFY(entry);
        click(m_window, entry);
        QTRY_COMPARE_WITH_TIMEOUT(page(which)->property("currentList").value<QObject *>(),
                                  static_cast<QObject *>(library), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownModel(which) && shownModel(which)->rowCount() == Rows, WaitMs);
        QQuickItem *view = listView(which);
        QVERIFY(ListGestures::wheelUntil(
            m_window, view, false, [&] { return ListGestures::rowInView(view, 0); }, WaitMs));
    }

    // Whether every row the list shows is drawn as `selected(row)` says.
    static bool shownAsSelected(QQuickItem *view, const std::function<bool(int)> &selected)
    {
        const QList<int> rows = ListGestures::rowsInView(view);
        if (rows.size() < 5)
            return false;
        for (int row : rows) {
            QQuickItem *item = ListGestures::rowItem(view, row);
            if (!item || item->property("isSelected").toBool() != selected(row))
                return false;
        }
        return true;
    }

    // A click the window did not take at once (busy a moment) is given again, as a user would; a
    // click that selected the row gave the list the keys.
    void clickRow(Page which, int row)
    {
        KyProxyModel *shown = shownModel(which);
        QQuickItem *view = listView(which);
        const auto taken = [&] { return shown->selection() == QList<int>{row}; };
        QElapsedTimer clock;
        clock.start();
        while (!taken() && clock.elapsed() < WaitMs) {
            QVERIFY(hoverClick(m_window, ListGestures::rowItem(view, row)));
            (void)KyWait::until(taken, 1000);
        }
        QVERIFY(taken());
        QTRY_VERIFY_WITH_TIMEOUT(view->hasActiveFocus(), WaitMs);
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        QVERIFY(addAccount(QStringLiteral("alice"), Password) > 1);
        QVERIFY(startProgram(Options().logIn(QStringLiteral("alice"), Password).size(QSize(1400, 1000))));
        // The libraries as the login reads them, before the flow gives them their rows.
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::libraryList(lists(MusicPage)) &&
                                     ProgramSession::libraryList(lists(SoundPage)),
                                 WaitMs);
        QVERIFY(waitAtRest(2000));
        fillLibrary(MusicPage, Rows);
        fillLibrary(SoundPage, Rows);
    }

    void selectAllThenRange_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("ky-musics") << int(MusicPage);
        QTest::newRow("ze-vorods") << int(SoundPage);
    }

    // Ctrl+A, then a click on the second row and a Shift+click on the last row but one: each shows
    // its whole selection at once, told to the page once.
    void selectAllThenRange()
    {
        QFETCH(int, which);
        const Page shownPage = Page(which);
        showLibrary(shownPage);
        KyProxyModel *shown = shownModel(shownPage);
        QQuickItem *view = listView(shownPage);
        clickRow(shownPage, 0);

        QSignalSpy told(shown, &KyProxyModel::selectionChanged);
        const double allMs = ListGestures::msToFrameShowing(
            m_window, [&] { QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier); },
            [&] { return shownAsSelected(view, [](int) { return true; }); }, FrameLimitMs);
        qInfo("Ctrl+A on %d rows: %.0f ms to the frame that shows them", Rows, allMs);
        QVERIFY2(allMs >= 0 && allMs < FrameLimitMs, "Ctrl+A did not show the rows selected in time");
        QCOMPARE(shown->selection().size(), Rows);
        QCOMPARE(told.count(), 1);
        shot(QStringLiteral("all-selected-%1").arg(QTest::currentDataTag()));

        clickRow(shownPage, 1);
        QVERIFY(ListGestures::wheelUntil(
            m_window, view, true, [&] { return ListGestures::rowInView(view, Rows - 2); }, WaitMs));
        QVERIFY2(shown->selection() == QList<int>{1}, "the wheel changed the selection");
        told.clear();
        const double rangeMs = ListGestures::msToFrameShowing(
            m_window, [&] { click(m_window, ListGestures::rowItem(view, Rows - 2), Qt::ShiftModifier); },
            [&] { return shownAsSelected(view, [](int row) { return row >= 1 && row <= Rows - 2; }); },
            FrameLimitMs);
        qInfo("Shift+click across %d rows: %.0f ms to the frame that shows them", Rows - 2, rangeMs);
        QVERIFY2(rangeMs >= 0 && rangeMs < FrameLimitMs,
                 "Shift+click did not show the rows selected in time");
        QCOMPARE(shown->selection().size(), Rows - 2);
        QCOMPARE(shown->selection().first(), 1);
        QCOMPARE(shown->selection().last(), Rows - 2);
        QCOMPARE(told.count(), 1);
        shot(QStringLiteral("range-selected-%1").arg(QTest::currentDataTag()));
    }

    // The whole selection goes to "Delete" at once: one question, "No" deletes nothing and leaves
    // every row selected.
    void deleteAnsweredNo()
    {
        showLibrary(MusicPage);
        KyProxyModel *shown = shownModel(MusicPage);
        clickRow(MusicPage, 0);
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(shown->selection().size(), Rows, WaitMs);
        BoxAnswerer no(QMessageBox::No);
        QTest::keyClick(m_window, Qt::Key_Delete);
        QTRY_COMPARE_WITH_TIMEOUT(no.seen.size(), 1, WaitMs);
        QVERIFY2(no.seen.first().contains(QCoreApplication::translate(
                     "MusicManager", "Do you really want to delete the selected ky-musics?")),
                 qPrintable(no.seen.first()));
        QVERIFY(waitAtRest(500));
        QCOMPARE(no.seen.size(), 1);
        QCOMPARE(m_manager->musicManager()->getLibraryModel()->rowCount(), Rows);
        QCOMPARE(shown->selection().size(), Rows);
    }

    // Escape in the list, no field open, then Home: the first row. Escape on the left column's
    // list, then Down: the next list.
    void escapeLeavesTheKeys()
    {
        showLibrary(MusicPage);
        KyProxyModel *shown = shownModel(MusicPage);
        QQuickItem *view = listView(MusicPage);
        clickRow(MusicPage, 3);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE_WITH_TIMEOUT(shown->selection(), QList<int>{0}, 5000);
        QVERIFY(view->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE_WITH_TIMEOUT(shown->selection(), QList<int>{Rows - 1}, 5000);

        // The list after the library in the left column, clicked, takes the keys.
        KyListObject *library = ProgramSession::libraryList(lists(MusicPage));
        ListModel *column = lists(MusicPage);
        int libraryRow = 0;
        while (libraryRow < column->rowCount() && column->objectAt(libraryRow) != library)
            ++libraryRow;
        KyListObject *next = column->objectAt(libraryRow + 1);
        QVERIFY(next);
        QQuickItem *entry = waitSettled([&] { return ProgramSession::leftListItem(m_window, next); }, WaitMs);
        QVERIFY(entry);
        click(m_window, entry);
        QTRY_COMPARE_WITH_TIMEOUT(page(MusicPage)->property("currentList").value<QObject *>(),
                                  static_cast<QObject *>(next), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(entry->hasActiveFocus(), 5000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::keyClick(m_window, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(page(MusicPage)->property("currentList").value<QObject *>(),
                                  static_cast<QObject *>(library), 5000);
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    // The web engine of the community page cannot start its sandbox as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ProgramSession::nameApplication();
    TestSelectionFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_selection_e2e.moc"
