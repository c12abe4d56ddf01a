#pragma once

// The gestures that change many rows of a library page at once, through the real window as a user
// makes them, on a library of some thousand items (seeded, LibrarySeed): adding the selection to a
// new list ("Add to list", "Create a list", its name), taking it out of that list ("Remove from
// list", No then Yes), and deleting it from the library (the Delete key, No then Yes). Each shows
// the right rows afterwards, changes the library file in one pass, tells the models once (one
// dataChanged for the rows whose lists changed, one rowsRemoved for each run of removed rows) and
// logs one summary line. The ky-music and ze-vorod pages' flows each derive from it (besides
// QObject) and call its steps from their test functions. Builds on WindowFixture and LibrarySeed.
#include "KyAbstractListModel_NoTemplate.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicProxyModel.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "KyStoredFiles.h"
#include "LibrarySeed.h"
#include "ListModel.h"
#include "LogRecorder.h"
#include "MusicManager.h"
#include "ProgramSession.h"
#include "WindowDriver.h"
#include "WindowFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class BulkGestureFlow : public WindowFixture
{
public:
    // The page a flow works on, and what tells its kind apart.
    struct Kind
    {
        bool musics;
        const char *pageButton;
        const char *pageName;
        // The translation context of the manager's texts.
        const char *manager;
        const char *chooserTitle;
        const char *addedText;
        const char *deleteQuestion;
        // The word of the worker's summary lines.
        const char *plural;
    };

    static Kind musicKind()
    {
        return {true,
                "musicButton",
                "musicPage",
                "MusicManager",
                "Add selected ky-musics to a list",
                "Your ky-musics have been successfully added to %2",
                "Do you really want to delete the selected ky-musics?",
                "ky-musics"};
    }

    static Kind soundKind()
    {
        return {false,
                "soundButton",
                "soundPage",
                "SoundManager",
                "Add selected ze-vorods to a list",
                "Your ze-vorods have been successfully added to %2",
                "Do you really want to delete the selected ze-vorods?",
                "ze-vorods"};
    }

protected:
    static constexpr int WaitMs = 60000;
    // Items in the library: as many as a user's years, and a list a select-all takes at once.
    static constexpr int Items = 1500;

    explicit BulkGestureFlow(const Kind &kind)
        : m_kind(kind)
    {}

    QString prefix() const { return m_kind.musics ? QStringLiteral("Song") : QStringLiteral("Pad"); }

    KyAbstractListModel_NoTemplate *libraryModel() const
    {
        if (m_kind.musics)
            return m_manager->musicManager()->getLibraryModel();
        return m_manager->soundManager()->getLibraryModel();
    }
    KyProxyModel *pageModel() const
    {
        if (m_kind.musics)
            return m_manager->musicManager()->getLocalMusicModel();
        return m_manager->soundManager()->getSoundModel();
    }
    ListModel *customLists() const
    {
        return m_kind.musics ? m_manager->musicManager()->getListModel() : m_manager->soundManager()->getListModel();
    }
    KyListObject *libraryList() const
    {
        return ProgramSession::libraryList(m_kind.musics ? m_manager->musicManager()->getDefaultListModel()
                                                         : m_manager->soundManager()->getDefaultListModel());
    }
    KyListObject *customList(const QString &name) const
    {
        ListModel *lists = customLists();
        for (int row = 0; row < lists->rowCount(); ++row) {
            KyListObject *list = lists->objectAt(row);
            if (list && list->displayString() == name)
                return list;
        }
        return nullptr;
    }
    QString itemsTable() const { return m_kind.musics ? QStringLiteral("KyMusics") : QStringLiteral("KySounds"); }
    QString text(const char *source) const { return QCoreApplication::translate(m_kind.manager, source); }

    // The program logged in with the library seeded, the page showing "My ..." with every item.
    void startWithLibrary()
    {
        QVERIFY(addAccount(QStringLiteral("alice"), QStringLiteral("alice-pass")) > 0);
        QVERIFY(startProgram(Options().logIn(QStringLiteral("alice"), QStringLiteral("alice-pass"))));
        QVERIFY(LibrarySeed::add(m_kind.musics, prefix(), Items));
        QTRY_COMPARE_WITH_TIMEOUT(libraryModel()->rowCount(), Items, WaitMs);
        QVERIFY(ProgramSession::openPageShown(m_window, m_kind.pageButton, WaitMs));
        showList(libraryList());
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->rowCount(), Items, WaitMs);
    }

    // A click on the list's entry of the left column; the page shows it, ready for clicks.
    void showList(KyListObject *list)
    {
        QVERIFY(list);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        QQuickItem *entry =
            WindowDriver::waitSettled([&] { return ProgramSession::leftListItem(m_window, list); }, WaitMs);
        QVERIFY(entry);
        WindowDriver::click(m_window, entry);
        QQuickItem *page = m_window->findChild<QQuickItem *>(QString::fromLatin1(m_kind.pageName));
        QTRY_COMPARE_WITH_TIMEOUT(page->property("currentList").value<QObject *>(), static_cast<QObject *>(list),
                                  WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->property("listEnabled").toBool(), WaitMs);
    }

    // The shown row of the page's list that reads `name`.
    QQuickItem *pageRow(const QString &name) const
    {
        return WindowDriver::findLast(m_window, [&name](QQuickItem *i) {
            QObject *row = i->property("listItem").value<QObject *>();
            return !i->property("isList").toBool() && i->property("listModel").isValid() && row &&
                   row->property("displayString").toString() == name;
        });
    }

    // The page's rows from `first` on (shown rows), selected as a select-all selects them: the
    // selection is set up through the model, the gesture that follows is the user's.
    void selectShownRowsFrom(int first)
    {
        QList<int> rows;
        for (int row = first; row < pageModel()->rowCount(); ++row)
            rows << pageModel()->mapRowToSource(row);
        libraryModel()->setSelection(rows);
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->selection().size(), rows.size(), WaitMs);
    }

    // The keys on the page's list, as after a click on one of its rows in the active window, with
    // the library's rows `rows` selected.
    void focusList(const QList<int> &rows)
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QQuickItem *row =
            WindowDriver::waitSettled([&] { return pageRow(LibrarySeed::title(prefix(), 2)); }, WaitMs);
        QVERIFY(row);
        WindowDriver::click(m_window, row);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->activeFocusItem(), WaitMs);
        libraryModel()->setSelection(rows);
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->selection().size(), rows.size(), WaitMs);
    }

    // A right click on `row` and a click on the entry `entry` of the menu it opens.
    void rowMenu(QQuickItem *row, const char *entry)
    {
        QVERIFY(row);
        const QString shown = QCoreApplication::translate("ListMenuLineDelegate", entry);
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, WindowDriver::centreOf(row));
        QQuickWindow *menu = nullptr;
        QVERIFY(KyWait::until(
            [&] {
                for (QQuickWindow *candidate : WindowDriver::shownMenus())
                    if (WindowDriver::find(candidate, shown))
                        menu = candidate;
                return menu != nullptr;
            },
            WaitMs));
        QQuickItem *item = WindowDriver::waitSettledIn(menu, shown, WaitMs);
        QVERIFY2(item, entry);
        WindowDriver::click(menu, item);
    }

    // The lines logged since `log` began: exactly one summary line holding `summary`, far fewer
    // lines in all than items (the program's background work, such as downloads, logs meanwhile),
    // and no line listing the items one by one.
    void loggedOnce(const LogRecorder &log, const QString &summary)
    {
        int lines = 0;
        int longest = 0;
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
            for (const QString &line : log.matching(type, QString())) {
                ++lines;
                longest = qMax(longest, line.size());
            }
        }
        QStringList found;
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            found << log.matching(type, summary);
        QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("%1 lines hold \"%2\", %3 lines in all")
                                                   .arg(found.size())
                                                   .arg(summary)
                                                   .arg(lines)));
        QVERIFY2(lines < Items / 5, qPrintable(QStringLiteral("%1 lines logged").arg(lines)));
        QVERIFY2(longest < 1000, qPrintable(QStringLiteral("a line of %1 characters logged").arg(longest)));
    }

    // "Add to list" on a select-all of the library, a new list created from the chooser: every item
    // goes into it, the library's rows told once, and the list shows them all.
    void addToNewList()
    {
        QCOMPARE(customLists()->rowCount(), 0);
        selectShownRowsFrom(0);
        QSignalSpy changed(libraryModel(), &QAbstractItemModel::dataChanged);
        std::unique_ptr<LogRecorder> log(new LogRecorder);
        rowMenu(WindowDriver::waitSettled([&] { return pageRow(LibrarySeed::title(prefix(), 1)); }, WaitMs),
                "Add to list");
        QVERIFY(ProgramSession::waitTitle(text(m_kind.chooserTitle), WaitMs));
        QVERIFY(WindowDriver::hoverClickText(m_window, QCoreApplication::translate("KyListChooser", "Create a list"),
                                             WaitMs));
        QVERIFY(ProgramSession::waitTitle(QCoreApplication::translate("KyNewListModal", "New list"), WaitMs));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        WindowDriver::typeText(m_window, QStringLiteral("Favourites"));
        QTest::keyClick(m_window, Qt::Key_Return);
        const QString added = text(m_kind.addedText).arg(QStringLiteral("Favourites"));
        QVERIFY(WindowDriver::waitSettled(
            [&] {
                return WindowDriver::findLast(m_window,
                                              [&](QQuickItem *i) { return WindowDriver::readText(i) == added; });
            },
            WaitMs));
        QVERIFY(ProgramSession::modalLayerSettled(true, WaitMs));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::titles().isEmpty(), WaitMs);
        KyListObject *favourites = customList(QStringLiteral("Favourites"));
        QVERIFY(favourites);
        const auto inList = [&] {
            for (int row = 0; row < libraryModel()->rowCount(); ++row) {
                auto *object = libraryModel()->rowObject(row);
                if (!object || !object->displayData().lists().contains(QStringLiteral("Favourites")))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(inList(), WaitMs);
        QCOMPARE(LibrarySeed::count(QStringLiteral("SELECT COUNT(*) FROM %1ToLists")
                                        .arg(m_kind.musics ? QStringLiteral("KyMusics") : QStringLiteral("KySounds"))),
                 Items);
        QTest::qWait(500);
        QCOMPARE(changed.size(), 1);
        loggedOnce(*log, QStringLiteral(" %1 added to list ").arg(QLatin1String(m_kind.plural)));
        log.reset();
        showList(favourites);
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->rowCount(), Items, WaitMs);
    }

    // "Remove from list" on all but the first ten rows of the new list: No keeps them, Yes takes
    // them out of the list (the library keeps them), the library's rows told once.
    void removeFromList()
    {
        KyListObject *favourites = customList(QStringLiteral("Favourites"));
        QVERIFY(favourites);
        showList(favourites);
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->rowCount(), Items, WaitMs);
        const int kept = 10;
        selectShownRowsFrom(kept);
        const QString rowName = pageModel()->getDataForQml(kept).value<QObject *>()->property("displayString").toString();
        {
            WindowDriver::BoxAnswerer answer(QMessageBox::No);
            rowMenu(WindowDriver::waitSettled([&] { return pageRow(rowName); }, WaitMs), "Remove from list");
            QTRY_VERIFY_WITH_TIMEOUT(!answer.seen.isEmpty(), WaitMs);
            QVERIFY(answer.seen.first().startsWith(text("Remove from list") + QLatin1Char('|')));
        }
        QTest::qWait(1000);
        QCOMPARE(pageModel()->rowCount(), Items);
        QSignalSpy changed(libraryModel(), &QAbstractItemModel::dataChanged);
        std::unique_ptr<LogRecorder> log(new LogRecorder);
        {
            WindowDriver::BoxAnswerer answer(QMessageBox::Yes);
            rowMenu(WindowDriver::waitSettled([&] { return pageRow(rowName); }, WaitMs), "Remove from list");
            QTRY_VERIFY_WITH_TIMEOUT(!answer.seen.isEmpty(), WaitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->rowCount(), kept, WaitMs);
        QTest::qWait(500);
        QCOMPARE(changed.size(), 1);
        loggedOnce(*log, QStringLiteral(" %1 taken out of list ").arg(QLatin1String(m_kind.plural)));
        QCOMPARE(libraryModel()->rowCount(), Items);
        QCOMPARE(LibrarySeed::count(QStringLiteral("SELECT COUNT(*) FROM %1ToLists").arg(itemsTable())), kept);
        QCOMPARE(LibrarySeed::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(itemsTable())), Items);
    }

    // The Delete key on all of the library but three rows (the first, one in the middle, the last):
    // No keeps everything, Yes deletes the others with their files, in two runs of rows.
    void deleteFromLibrary()
    {
        showList(libraryList());
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->rowCount(), Items, WaitMs);
        const QString folder =
            KyStoredFiles::folder(m_kind.musics ? KyStoredFiles::Kind_Music : KyStoredFiles::Kind_Sound);
        const QStringList seeded{QStringLiteral("seed-*")};
        QCOMPARE(QDir(folder).entryList(seeded, QDir::Files).size(), Items);
        // The rows a user keeps, in the library model's order.
        const QList<int> keptRows{0, Items / 2, Items - 1};
        QStringList keptNames;
        QList<int> selected;
        for (int row = 0; row < Items; ++row) {
            if (keptRows.contains(row))
                keptNames << libraryModel()->rowObject(row)->displayData().displayString();
            else
                selected << row;
        }
        focusList(selected);
        {
            WindowDriver::BoxAnswerer answer(QMessageBox::No);
            QTest::keyClick(m_window, Qt::Key_Delete);
            QTRY_VERIFY_WITH_TIMEOUT(!answer.seen.isEmpty(), WaitMs);
            QVERIFY(answer.seen.first().contains(text(m_kind.deleteQuestion)));
        }
        QTest::qWait(1000);
        QCOMPARE(pageModel()->rowCount(), Items);
        QCOMPARE(LibrarySeed::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(itemsTable())), Items);
        QCOMPARE(pageModel()->selection().size(), selected.size());

        // The question took the keys: they come back with a click on the list.
        focusList(selected);
        QSignalSpy removed(libraryModel(), &QAbstractItemModel::rowsRemoved);
        std::unique_ptr<LogRecorder> log(new LogRecorder);
        {
            WindowDriver::BoxAnswerer answer(QMessageBox::Yes);
            QTest::keyClick(m_window, Qt::Key_Delete);
            QTRY_VERIFY_WITH_TIMEOUT(!answer.seen.isEmpty(), WaitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pageModel()->rowCount(), keptRows.size(), WaitMs);
        QTest::qWait(500);
        QCOMPARE(removed.size(), 2);
        loggedOnce(*log, QStringLiteral(" %1 deleted").arg(QLatin1String(m_kind.plural)));
        QStringList shown;
        for (int row = 0; row < pageModel()->rowCount(); ++row)
            shown << pageModel()->getDataForQml(row).value<QObject *>()->property("displayString").toString();
        shown.sort();
        keptNames.sort();
        QCOMPARE(shown, keptNames);
        QTRY_VERIFY_WITH_TIMEOUT(pageRow(keptNames.last()), WaitMs);
        QCOMPARE(LibrarySeed::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(itemsTable())), keptRows.size());
        QCOMPARE(QDir(folder).entryList(seeded, QDir::Files | QDir::Hidden).size(), keptRows.size());
    }

    Kind m_kind;
};
