// The ky-music page's lists as a user meets them, in the language the program was started in
// (KY_TEST_LOCALE, "en_US" unless given): the Games list covered while the va-rezes are checked
// after login, then with the text that tells what it holds; the title editor refusing a title;
// an instrument's list while its content is read, then seen blurred behind a dialogue as it is
// (drawn with OpenGL, as users see it), then once its instrument is disconnected from its eject
// button; files dragged from a file window onto the list with real pointer events, one named
// without a dot before "kymusic"; a folder of ky-musics imported at once from the "File" menu, in
// bounded memory; Home, End, Page Up and Page Down in the library's and an instrument's lists.
// The real program (main manager, window, the three workers on their threads) runs against the
// local test service, a simulated di-ridev I on the simulated bus and a fresh library in a private
// home.
// Screenshots land in KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "../support/KyLibraryFiles.h"
#include "../support/KyMemory.h"
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "DeviceManager.h"
#include "KyListObject.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "KySimBus.h"
#include "ListModel.h"
#include "MainManager.h"
#include "MusicLibraryFixture.h"
#include "MusicManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "WorldManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace WindowDriver;

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";
const QByteArray Serial = "SIMPG0001";
// The gate at which the service holds its answers to the update checks of the login, until the
// flow has seen the page while they run.
const char *const ChecksGate = "login-checks";

// A text as the program shows it, in the language it was started in.
QString shownText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

class TestMusicPageFlow : public QObject
{
    Q_OBJECT

    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    int m_aliceId = 0;
    QTemporaryDir m_dir;
    Screenshots m_shots{QStringLiteral("musicpage-") + qEnvironmentVariable("KY_TEST_LOCALE", "en_US")};
    std::shared_ptr<KySimInstrument> m_sim;

    MusicManager *musics() const { return m_manager->musicManager(); }
    QQuickItem *page() const { return m_window->findChild<QQuickItem *>("musicPage"); }
    KyListObject *defaultList(KyList::Type type) const
    {
        ListModel *lists = musics()->getDefaultListModel();
        for (int row = 0; row < lists->rowCount(); ++row) {
            KyListObject *list = lists->objectAt(row);
            if (list && list->type() == type)
                return list;
        }
        return nullptr;
    }

    QString importDir() const { return m_dir.filePath(QStringLiteral("import")); }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name)); }

    // Drags the entry of `path` from the file window onto the middle of the page's list, once
    // the folder is read and the list takes drops; false when either did not come.
    bool dropOnList(WindowDriver::FileWindow &files, const QString &path)
    {
        const QPoint from = files.entry(path, WaitMs);
        auto *view = page()->property("playlistsView").value<QQuickItem *>();
        if (from.isNull() || !view || !KyWait::until([view] { return view->isEnabled(); }, WaitMs))
            return false;
        return xdrag(from, m_window->mapToGlobal(centreOf(view)), WaitMs);
    }

    // A click on the list's entry of the left column; the page shows it.
    void showList(KyListObject *list)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((item = ProgramSession::leftListItem(m_window, list)), WaitMs);
        click(m_window, item);
        QTRY_COMPARE(page()->property("currentList").value<QObject *>(), static_cast<QObject *>(list));
    }

    // The text of a shown item of the page named so, or a null text.
    QString pageText(const char *objectName) const
    {
        QQuickItem *item = findLast(
            m_window, [objectName](QQuickItem *i) { return i->objectName() == QLatin1String(objectName); });
        return item ? readText(item) : QString();
    }

    // The page's busy cover is in sight, fading in or out included.
    bool coverShown() const
    {
        QQuickItem *cover = findFirst(page(), [](QQuickItem *i) { return i->objectName() == "busyCover"; });
        return cover && cover->isVisible();
    }

    QString headerOf(KyListObject *list, int rows) const
    {
        return QStringLiteral("%1 (%2)").arg(list->displayString(), QString::number(rows));
    }

    // The squares of the dialogue's layer (40 pixels a side) away from what lies over the page (the
    // dialogue's box, the notifications) whose colour, seen behind the dialogue, is not the page's
    // as it was before it opened, blurred and darkened by the dialogue's layer (40% black): a
    // share of all those squares.
    static double shareNotThePage(const QImage &page, const QImage &covered, const QRect &layer,
                                  const QList<QRect> &over)
    {
        const int side = 40;
        const QImage before = page.convertToFormat(QImage::Format_RGB32);
        const QImage after = covered.convertToFormat(QImage::Format_RGB32);
        int squares = 0;
        int differing = 0;
        for (int y = 0; y + side <= before.height() && y + side <= after.height(); y += side) {
            for (int x = 0; x + side <= before.width() && x + side <= after.width(); x += side) {
                const QRect square(x, y, side, side);
                if (!layer.contains(square) || std::any_of(over.cbegin(), over.cend(), [&](const QRect &r) {
                        return r.adjusted(-2 * side, -2 * side, 2 * side, 2 * side).intersects(square);
                    }))
                    continue;
                double was[3] = {0, 0, 0};
                double is[3] = {0, 0, 0};
                for (int dy = 0; dy < side; ++dy) {
                    const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y + dy)) + x;
                    const auto *b = reinterpret_cast<const QRgb *>(after.constScanLine(y + dy)) + x;
                    for (int dx = 0; dx < side; ++dx) {
                        was[0] += qRed(a[dx]);
                        was[1] += qGreen(a[dx]);
                        was[2] += qBlue(a[dx]);
                        is[0] += qRed(b[dx]);
                        is[1] += qGreen(b[dx]);
                        is[2] += qBlue(b[dx]);
                    }
                }
                ++squares;
                for (int c = 0; c < 3; ++c) {
                    if (qAbs(is[c] - 0.6 * was[c]) / (side * side) > 10) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        return squares > 0 ? double(differing) / squares : 1.0;
    }

    // A dialogue over the page, "About" from the File menu: behind it the page shows blurred as
    // it is, then "OK" closes it.
    void pageSeenBehindDialogue(const QString &name)
    {
        // The page at rest: the instrument read, what its reading showed settled.
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, 2 * WaitMs));
        QVERIFY(waitAtRest(WaitMs));
        const auto sceneRect = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
        };
        // The notifications lie over the dialogue's layer, unblurred, and come and go on their own.
        QList<QRect> over;
        const auto notifications = [&] {
            for (QQuickItem *item : findAll(m_window, [](QQuickItem *i) {
                     return QByteArray(i->metaObject()->className()).startsWith("NotificationsContainer");
                 }))
                over << sceneRect(item);
        };
        notifications();
        const QImage page = m_window->grabWindow();
        QVERIFY(chooseInFileMenu(m_window, shownText("MainWindow", "About")));
        QVERIFY(ProgramSession::waitTitle(shownText("MainManager", "About di-zorurev"), WaitMs));
        QVERIFY(waitAtRest(WaitMs));
        const QImage covered = m_window->grabWindow();
        notifications();
        shot(name);
        QQuickItem *title = find(m_window, shownText("MainManager", "About di-zorurev"));
        QVERIFY(title && title->parentItem() && title->parentItem()->parentItem());
        over << sceneRect(title->parentItem()->parentItem());
        QQuickItem *layer = find(m_window, QStringLiteral("modalLayer"));
        QVERIFY(layer);
        const double share = shareNotThePage(page, covered, sceneRect(layer), over);
        QVERIFY2(share < 0.02,
                 qPrintable(QStringLiteral("%1% of the page behind the dialogue is not the page")
                                .arg(qRound(share * 100))));
        QVERIFY(clickText(m_window, shownText("MainManager", "OK")));
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
    }

    // Whether the page's list shows its row `row` whole within its bounds.
    bool rowInView(int row) const
    {
        auto *view = page()->property("playlistsView").value<QQuickItem *>();
        QQuickItem *item = nullptr;
        if (!view ||
            !QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                       Q_ARG(int, row)) ||
            !item || !item->isVisible())
            return false;
        const QRectF bounds = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
        return bounds.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    }

    // Home, End, Page Down and Page Up pressed in the list shown, after a click on its row `start`:
    // each selects the row it goes to (the first, the last, a page further, a page back) and brings
    // it into view.
    void walkWithKeys(int start)
    {
        auto *shown = qobject_cast<KyProxyModel *>(page()->property("currentModel").value<QObject *>());
        QVERIFY(shown);
        const int count = shown->rowCount();
        QVERIFY(count > 30);
        QTRY_VERIFY_WITH_TIMEOUT(rowInView(start), WaitMs);
        auto *view = page()->property("playlistsView").value<QQuickItem *>();
        // A click the window did not take (it was busy a moment) is given again, as a user would;
        // a click that selected the row gave the list the keyboard.
        const auto taken = [&] { return shown->selection() == QList<int>{start}; };
        QElapsedTimer clock;
        clock.start();
        while (!taken() && clock.elapsed() < WaitMs) {
            QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
            QQuickItem *row = nullptr;
            QVERIFY(QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                              Q_ARG(int, start)));
            QVERIFY(hoverClick(m_window, row));
            (void)KyWait::until(taken, 1000);
        }
        QVERIFY(taken());
        QVERIFY(view->hasActiveFocus());
        const auto press = [&](Qt::Key key, int expected) {
            QTest::keyClick(m_window, key);
            QTRY_COMPARE(shown->selection(), QList<int>{expected});
            QTRY_VERIFY2(rowInView(expected), qPrintable(QString::number(expected)));
        };
        press(Qt::Key_End, count - 1);
        QVERIFY(!rowInView(0));
        press(Qt::Key_Home, 0);
        QVERIFY(!rowInView(count - 1));
        // A page is what the list shows less one row, kept in sight across the turn.
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QTRY_VERIFY(!shown->selection().isEmpty() && shown->selection().first() > 1);
        const int page = shown->selection().first();
        QVERIFY(page < count / 2);
        QVERIFY(rowInView(page));
        press(Qt::Key_PageDown, 2 * page);
        press(Qt::Key_PageUp, page);
        press(Qt::Key_PageUp, 0);
        press(Qt::Key_PageUp, 0);
        press(Qt::Key_End, count - 1);
        press(Qt::Key_PageDown, count - 1);
        press(Qt::Key_PageUp, count - 1 - page);
    }

    // "File" > "Import ky-music from file...", the folder, every file selected, "Open"; true once
    // the library lists `rows` rows and the import's notifications are gone.
    bool importFolder(const QString &folder, int files, int rows)
    {
        const int notesBefore = ProgramSession::notifications();
        WindowDriver::FolderSelectionAnswerer answer(folder, files);
        if (!chooseInFileMenu(m_window, shownText("MainWindow", "Import ky-music from file..."), WaitMs))
            return false;
        auto *library = musics()->getLibraryModel();
        return KyWait::until([&] { return answer.selected == files && library->rowCount() == rows; },
                             5 * WaitMs) &&
               KyWait::until([&] { return ProgramSession::notifications() <= notesBefore; }, WaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(importDir()));
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        // The language is read once, when the program starts.
        QSettings().setValue(QStringLiteral("lang/lastLocale"),
                             qEnvironmentVariable("KY_TEST_LOCALE", "en_US"));
        QVERIFY(m_service.isRunning());
        ProgramSession::useService(m_service.baseUrl());
        // User id 1 is velto's own account (official content): people's accounts come after it.
        m_aliceId = m_service.addUser("alice", Password, "alice@example.org");
        QVERIFY(m_aliceId > 1);
        // The official ze-vorod and va-reze checks of the login wait on the service a while.
        m_service.behave({{"path", "api/projects"}, {"times", 2}, {"action", "hold"}, {"gate", ChecksGate}});
        KySimBus::instance().install(true);
        m_manager = MainManager::getInstance();
        QVERIFY((m_window =
                     ProgramSession::start(m_manager, m_service.baseUrl(), QSize(1400, 1000), QPoint(0, 0))));
        QVERIFY(ProgramSession::logIn(m_manager, m_window, "alice", Password));
        QTRY_VERIFY(page() && page()->isVisible());
    }

    // The Games list while the va-rezes are checked: the cover says so; once the check ends, the
    // list and the text telling where its ky-musics can be edited.
    void gamesListCoveredThenExplained()
    {
        WorldManager *world = m_manager->worldManager();
        QTRY_VERIFY_WITH_TIMEOUT(world->isCheckingUpdates(), WaitMs);
        KyListObject *games = defaultList(KyList::Games);
        QVERIFY(games);
        showList(games);
        const QString checking =
            shownText("LibraryPage", "We are checking for new updates for the va-reze.") + QLatin1Char('\n') +
            shownText("LibraryPage", "Please wait...");
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, checking), WaitMs);
        shot(QStringLiteral("games-checking"));
        m_service.control(QStringLiteral("open_gate"), QJsonObject{{"gate", ChecksGate}});
        QTRY_VERIFY_WITH_TIMEOUT(!world->isCheckingUpdates() && !world->isDownloadingUpdates(), 2 * WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!find(m_window, checking), WaitMs);
        const QString info =
            shownText(
                "MusicMenu",
                "Here is the list of the ky-musics you won with the va-reze. You can't edit them from here, "
                "but "
                "you can load them in your di-radud. You can also duplicate them: they will be available and "
                "editable in ") +
            QStringLiteral("\u201C") + shownText("MusicManager", "My ky-musics") + QStringLiteral("\u201D") +
            shownText("MusicMenu", ".");
        QTRY_COMPARE_WITH_TIMEOUT(pageText("listInfoText"), info, WaitMs);
        QCOMPARE(pageText("listHeader"), headerOf(games, 0));
        QVERIFY(page()->property("listEnabled").toBool());
        shot(QStringLiteral("games-list"));
    }

    // "File" > "Import ky-music from file..." in a new account's home, which has no documents
    // folder: the dialog opens in the home folder with nothing typed in its name field, and
    // cancelled it imports nothing.
    void importDialogOpensAtHome()
    {
        QVERIFY(!QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        KyListObject *library = defaultList(KyList::All);
        QVERIFY(library);
        showList(library);
        QTRY_COMPARE(pageText("listHeader"), headerOf(library, 0));
        FileDialogAnswerer cancel(QString(), [this](QFileDialog *dialog) {
            QVERIFY(m_shots.save(dialog->grab().toImage(), QStringLiteral("import-dialog")));
        });
        QVERIFY(chooseInFileMenu(m_window, shownText("MainWindow", "Import ky-music from file..."), WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(cancel.titles, QStringList{shownText("MusicManager", "Import ky-music")},
                                  WaitMs);
        QCOMPARE(cancel.folders, QStringList{QDir::homePath()});
        QCOMPARE(cancel.names, QStringList{QString()});
        QCoreApplication::processEvents();
        QCOMPARE(pageText("listHeader"), headerOf(library, 0));
    }

    // Two files dragged from a file window onto "My ky-musics". The list takes a name with no dot
    // before "kymusic" and hands it to the import, which reads only ".kymusic" files and says so;
    // then a ".kymusic" file is imported.
    void filesDroppedOnList()
    {
        const QString withoutDot = importDir() + QStringLiteral("/Sunrisekymusic");
        const QString withDot = importDir() + QStringLiteral("/Dawn.kymusic");
        QVERIFY(writeBytes(withoutDot, makeMusic(QStringLiteral("Sunrise"))->toKyMusicBinary()));
        QVERIFY(writeBytes(withDot, makeMusic(QStringLiteral("Dawn"))->toKyMusicBinary()));
        KyListObject *library = defaultList(KyList::All);
        QVERIFY(library);
        showList(library);
        QTRY_COMPARE(pageText("listHeader"), headerOf(library, 0));
        // The notifications of this step, heard only while it runs.
        QStringList notes;
        QObject listening;
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                &listening, [&notes](Notification *note) {
                    if (note)
                        notes << note->getText();
                });
        WindowDriver::FileWindow files(importDir(), QStringLiteral("import"));
        QVERIFY(files.exposed());

        QVERIFY(dropOnList(files, withoutDot));
        const QString refused = shownText("MusicManager", "These files are not ky-music files.");
        QTRY_VERIFY_WITH_TIMEOUT(notes.contains(refused), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, refused), WaitMs);
        shot(QStringLiteral("dropped-without-dot"));
        QCOMPARE(pageText("listHeader"), headerOf(library, 0));

        QVERIFY(dropOnList(files, withDot));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("Dawn")), WaitMs);
        files.close();
        QTRY_COMPARE(pageText("listHeader"), headerOf(library, 1));
        QCOMPARE(notes.count(refused), 1);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        shot(QStringLiteral("dropped-with-dot"));
    }

    // The title editor of the ky-music's info window: a title the file cannot hold shows its
    // reason, and "Ok" (or Enter) cannot close the window on it, which would drop the edit
    // unsaid; "Cancel" closes it, the ky-music keeps its title.
    void refusedTitleKeepsEditorOpen()
    {
        KyListObject *library = defaultList(KyList::All);
        QVERIFY(library);
        showList(library);
        QQuickItem *row = waitSettled([&] { return find(m_window, QStringLiteral("Dawn")); }, WaitMs);
        QVERIFY(row);
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
        QQuickWindow *info = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((info = otherWindowWith(m_window, QStringLiteral("titleField"))), WaitMs);
        QVERIFY(QTest::qWaitForWindowExposed(info));
        info->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(info));
        QVERIFY(typeInto(info, QStringLiteral("titleField"), QStringLiteral("Dawn \U0001F600")));
        QTRY_VERIFY_WITH_TIMEOUT(find(info, QStringLiteral("nameRefusal")), WaitMs);
        QQuickItem *ok = find(info, shownText("ListEditMenu", "Ok"));
        QVERIFY(ok);
        QTRY_VERIFY2(!ok->isEnabled(), "\"Ok\" stays usable over a refused title");
        QVERIFY(m_shots.take(info, QStringLiteral("title-refused")));
        QTest::keyClick(info, Qt::Key_Return);
        QTest::qWait(300);
        QVERIFY2(otherWindowWith(m_window, QStringLiteral("titleField")), "Enter closed the window");
        // A title it can hold, and "Ok" takes it again.
        QVERIFY(typeInto(info, QStringLiteral("titleField"), QStringLiteral("Dawn Light")));
        QTRY_VERIFY(ok->isEnabled());
        QVERIFY(clickText(info, shownText("ListEditMenu", "Cancel")));
        QTRY_VERIFY_WITH_TIMEOUT(!otherWindowWith(m_window, QStringLiteral("titleField")), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, QStringLiteral("Dawn")), WaitMs);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    // A library brought at once, as a new user does: "File" > "Import ky-music from file...", a
    // folder of files, every one selected, "Open". Nothing of an item outlives its import but its
    // row and its file: no row holds its record, the notifications and their views are gone, the
    // heap holds no more than the rows. The resident size is read in the Release build only, the
    // sanitizers' allocator keeping its own.
    void libraryImportedFromFolder()
    {
        constexpr int Files = 150;
        KyListObject *library = defaultList(KyList::All);
        QVERIFY(library);
        showList(library);
        auto *rows = musics()->getLibraryModel();
        const int before = rows->rowCount();
        // A first import of as many files takes the costs paid once a run (the file dialog's
        // caches of a folder this size, the list's views, the database's cache): what a second one
        // keeps is what each item leaves.
        const QString first = m_dir.filePath(QStringLiteral("first"));
        QCOMPARE(KyLibraryFiles::writeMusics(first, QStringLiteral("First"), Files).size(), Files);
        QVERIFY(importFolder(first, Files, before + Files));
        const QString folder = m_dir.filePath(QStringLiteral("years"));
        QCOMPARE(KyLibraryFiles::writeMusics(folder, QStringLiteral("Year"), Files).size(), Files);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        QVERIFY(waitAtRest(WaitMs));
        const int views = ProgramSession::notificationViews(m_window);
        const double heapBefore = KyMemory::heapInUseMb();
        const double residentBefore = KyMemory::residentMb();
        KyMemory::resetPeak();

        QVERIFY(importFolder(folder, Files, before + 2 * Files));
        QTRY_COMPARE_WITH_TIMEOUT(pageText("listHeader"), headerOf(library, before + 2 * Files), WaitMs);
        QVERIFY(waitAtRest(WaitMs));
        const double peak = KyMemory::peakResidentMb();
        // Each row is a few hundred bytes; a record kept is some six hundred kilobytes.
        const double heapGrowth = KyMemory::heapInUseMb() - heapBefore;
        qInfo("%d ky-musics: heap in use %+.1f MB, resident %.1f MB before, peak %+.1f MB, after %+.1f MB",
              Files, heapGrowth, residentBefore, peak - residentBefore,
              KyMemory::residentMb() - residentBefore);
        QVERIFY2(heapGrowth < 10, qPrintable(QString::number(heapGrowth)));
        if (!KyMemory::underSanitizer()) {
            QVERIFY2(peak - residentBefore < 40, qPrintable(QString::number(peak - residentBefore)));
            QVERIFY2(KyMemory::residentMb() - residentBefore < 20,
                     qPrintable(QString::number(KyMemory::residentMb() - residentBefore)));
        }
        for (int row = before; row < rows->rowCount(); ++row) {
            QVERIFY2(!rows->objectAt(row)->hasData(), qPrintable(rows->objectAt(row)->displayString()));
        }
        QCOMPARE(ProgramSession::notificationViews(m_window), views);
        shot(QStringLiteral("library-imported"));
    }

    // The keys of the list reach its whole length, and F2 opens the rename field of the row they
    // reached: Escape leaves its name, Enter takes the one typed, and the keys stay with the list.
    void libraryListKeys()
    {
        showList(defaultList(KyList::All));
        walkWithKeys(2);
        shot(QStringLiteral("library-list-end-keys"));

        auto *shown = qobject_cast<KyProxyModel *>(page()->property("currentModel").value<QObject *>());
        auto *view = page()->property("playlistsView").value<QQuickItem *>();
        QVERIFY(shown && view && view->hasActiveFocus());
        const int reached = shown->selection().value(0, -1);
        QVERIFY(reached > 0);
        QQuickItem *row = nullptr;
        QVERIFY(QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                          Q_ARG(int, reached)));
        QVERIFY(row);
        const QString name = row->property("title").toString();
        const auto inLibrary = [this](const QString &wanted) {
            auto *library = musics()->getLibraryModel();
            for (int i = 0; i < library->rowCount(); ++i) {
                if (library->objectAt(i)->displayString() == wanted)
                    return true;
            }
            return false;
        };
        QVERIFY(inLibrary(name));
        // The field takes a name only while its window is the active one, as a user's is.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        const auto openField = [&]() -> QQuickItem * {
            QQuickItem *field =
                findFirst(row, [](QQuickItem *i) { return i->objectName() == "renameField"; });
            return field && field->isVisible() && field->hasActiveFocus() ? field : nullptr;
        };

        QTest::keyClick(m_window, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(openField(), WaitMs);
        QCOMPARE(readText(openField()), name);
        typeText(m_window, QStringLiteral("Not kept"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!openField());
        QTRY_VERIFY(view->hasActiveFocus());
        QCoreApplication::processEvents();
        QVERIFY(inLibrary(name));
        QVERIFY(!inLibrary(QStringLiteral("Not kept")));

        QTest::keyClick(m_window, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(openField(), WaitMs);
        const QString renamed = QStringLiteral("Renamed by F2");
        typeText(m_window, renamed);
        QTRY_COMPARE(readText(openField()), renamed);
        shot(QStringLiteral("library-row-renamed-by-f2"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(inLibrary(renamed), WaitMs);
        QVERIFY(!inLibrary(name));
        QTRY_VERIFY(view->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Home);
        QTRY_COMPARE(shown->selection(), QList<int>{0});
    }

    // An instrument's list, then its instrument disconnected from the eject button of its entry:
    // the list can no longer be used, and a click on a row selects nothing.
    void disconnectedInstrumentList()
    {
        // The instrument's content is read once its soundbank check has answered: held
        // meanwhile, the list says it is being read, and no row shows as unreadable.
        ProgramSession::ContentReadHold hold;
        m_sim = simInstrument(KySimInstrument::Model_S, Serial, m_aliceId, "alice", "Stage");
        m_sim->setMusic(2, makeMusic(QStringLiteral("Night Drive"))->toKyMusicBinary());
        KySimBus::instance().plug(m_sim);
        QTRY_VERIFY_WITH_TIMEOUT(hold.held().contains(QString::fromLatin1(Serial)), 3 * WaitMs);
        KyListObject *list =
            musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial));
        QVERIFY(list);
        QVERIFY(ProgramSession::modalLayerSettled(false, WaitMs));
        showList(list);
        const QString reading = shownText("MusicMenu", "Reading the ky-musics of your di-radud...");
        const QString unreadable = shownText("ListMenuLineDelegate", "%1 (error)").arg(QString());
        QTest::qWait(500);
        shot(QStringLiteral("instrument-being-read"));
        const int unreadableRows = findAll(m_window, [&](QQuickItem *i) {
                                       return i->property("listItem").isValid() &&
                                              i->property("title").toString().endsWith(unreadable);
                                   }).size();
        QVERIFY2(unreadableRows == 0,
                 qPrintable(QStringLiteral("%1 rows shown as unreadable").arg(unreadableRows)));
        QTRY_VERIFY_WITH_TIMEOUT(
            findLast(m_window, [&](QQuickItem *i) { return readText(i).contains(reading); }), WaitMs);
        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceBusy() && list->deviceConnected(), WaitMs);
        KyMusicModel *slotRows =
            qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
        QTRY_VERIFY_WITH_TIMEOUT(slotRows && slotRows->objectAt(2) && slotRows->objectAt(2)->isValid(),
                                 WaitMs);
        showList(list);
        QTRY_VERIFY(page()->property("listEnabled").toBool());
        // The reading's cover fades out first.
        QTRY_VERIFY_WITH_TIMEOUT(!coverShown(), WaitMs);
        QTRY_COMPARE(pageText("listHeader"), headerOf(list, slotRows->rowCount()));
        QVERIFY(pageText("listInfoText").isNull());
        shot(QStringLiteral("instrument-connected"));
        pageSeenBehindDialogue(QStringLiteral("instrument-dialogue"));

        QQuickItem *entry = ProgramSession::leftListItem(m_window, list);
        QVERIFY(entry);
        // The button shows once the instrument is free again. The checks that start when an
        // instrument connects put a question over the window for a moment: a click it took (the
        // program never asked for the disconnection) is given again, as a user would. A click
        // that was taken is given once: a second one would connect the instrument again.
        QQuickItem *eject = nullptr;
        QSignalSpy asked(m_manager->deviceManager(), &DeviceManager::setDeviceConnectedAsked);
        QElapsedTimer clock;
        clock.start();
        while (asked.isEmpty() && clock.elapsed() < WaitMs) {
            QVERIFY(KyWait::until(
                [&] {
                    eject = findFirst(entry, [](QQuickItem *i) { return i->objectName() == "ejectButton"; });
                    return eject && eject->isVisible() && eject->isEnabled();
                },
                WaitMs));
            QVERIFY(hoverClick(m_window, eject));
            (void)KyWait::until([&] { return !asked.isEmpty(); }, 1000);
        }
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(1).toBool(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!list->deviceConnected(), WaitMs);
        QTRY_VERIFY(!page()->property("listEnabled").toBool());
        // A cover put up while the instrument was released fades out first: the rows are seen and
        // clicked once it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!coverShown(), WaitMs);
        // The rows stay in sight, but a click selects none of them.
        auto *shown = qobject_cast<KyProxyModel *>(page()->property("currentModel").value<QObject *>());
        QVERIFY(shown);
        QQuickItem *row = find(m_window, QStringLiteral("Night Drive"));
        QVERIFY(row);
        QVERIFY(shown->selection().isEmpty());
        // The row's handlers run within the click.
        click(m_window, row);
        QCoreApplication::processEvents();
        QVERIFY(shown->selection().isEmpty());
        shot(QStringLiteral("instrument-disconnected"));
        // Connected again from the same button.
        ProgramSession::contentRead().remove(QString::fromLatin1(Serial));
        QVERIFY(hoverClick(m_window, eject));
        QTRY_VERIFY_WITH_TIMEOUT(list->deviceConnected() && !list->deviceBusy(), WaitMs);
        QTRY_VERIFY(page()->property("listEnabled").toBool());
        // The instrument is read again (its ky-musics, ze-vorods and va-rezes, one after the
        // other, the list covered and rebuilt meanwhile, the rows it showed kept until then): the
        // flow ends once that is over.
        QVERIFY(ProgramSession::instrumentsAtRest({QString::fromLatin1(Serial)}, 2 * WaitMs));
        KyMusicModel *now =
            qobject_cast<KyMusicModel *>(musics()->getKyZidurMusicModel(QString::fromLatin1(Serial)));
        QVERIFY(now && now->objectAt(2) && now->objectAt(2)->isValid());
    }

    // The keys reach both ends of an instrument's list, its empty slots included.
    void instrumentListKeys()
    {
        KyListObject *list =
            musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial));
        QVERIFY(list);
        showList(list);
        QTRY_VERIFY_WITH_TIMEOUT(page()->property("listEnabled").toBool() && !coverShown(), WaitMs);
        walkWithKeys(2);
        shot(QStringLiteral("instrument-list-end-keys"));
    }

    // The instrument unplugged and its list gone before the program closes and the bus goes.
    void cleanupTestCase()
    {
        if (m_sim) {
            KySimBus::instance().unplug(m_sim);
            QTRY_VERIFY_WITH_TIMEOUT(
                !musics()->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(Serial)),
                WaitMs);
        }
        ProgramSession::endOnSimulatedBus(m_manager);
    }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestMusicPageFlow>(argc, argv, ProgramSession::QtDialogs);
}

#include "tst_music_page_e2e.moc"
