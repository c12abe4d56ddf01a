#include "UiDoubles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

// The real main window over the doubles: it must load without a single warning, host its
// seven pages and follow the navigation.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loadsWithoutWarnings();
    void loadsWithoutContextProperties();
    void leftMenuBuiltWithItsPage_data();
    void leftMenuBuiltWithItsPage();
    void navigation_data();
    void navigation();
    void badges_data();
    void badges();
    void closeGoesThroughMainManager();
    void pointSizeFactor();
    void statusBarInDevModeOnly();

private:
    void showWindow();
    QObject *find(const char *name) const;
    std::unique_ptr<QObject> load();

    // The window lives in a context of this engine and reads the doubles through it, so
    // cleanupTestCase() releases them in a set order: window, engine, doubles.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<UiDoubles> m_doubles;
    std::unique_ptr<QObject> m_window;
    // A copy of what was logged up to the first exposure. It is needed because init() empties
    // g_warnings before loadsWithoutWarnings() can read it.
    QStringList m_loadWarnings;
};

// Global because a Qt message handler is a plain function and has no access to the test object.
static QStringList g_warnings;
static QtMessageHandler g_previousHandler = nullptr;

// Keeps warnings and anything more severe, and passes every message on to the earlier handler, so
// the normal test log stays complete. A message that names a notification or modal QML path is
// logged but not counted.
static void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The shell's notification and modal views have their own tests.
    const bool serviceView = message.contains(QLatin1String("qrc:/Notifications/")) ||
                             message.contains(QLatin1String("qrc:/Modals/"));
    if (type != QtDebugMsg && type != QtInfoMsg && !serviceView)
        g_warnings << message;
    g_previousHandler(type, context, message);
}

// Returns null when the menu has no such property or it holds no item, so a misspelt name shows up
// at the caller.
static QQuickItem *itemOf(QObject *menu, const char *name)
{
    return menu->property(name).value<QQuickItem *>();
}

void TestMainWindow::initTestCase()
{
    registerUiTestTypes();
    // Installed before the window loads, otherwise warnings raised while loading would be missed.
    g_previousHandler = qInstallMessageHandler(collectWarnings);
    showWindow();
}

std::unique_ptr<QObject> TestMainWindow::load()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_doubles = std::make_unique<UiDoubles>();
    // The engine is the context's parent and deletes it, so the context lasts as long as the
    // window's bindings need it.
    auto *context = new QQmlContext(m_engine->rootContext(), m_engine.get());
    m_doubles->publish(context);
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/MainWindow.qml")));
    std::unique_ptr<QObject> window(component.create(context));
    // A failed load gives null. The reason is logged here, and QVERIFY in showWindow() then fails,
    // which keeps Qt Test from running the test functions.
    if (!window)
        qWarning() << component.errorString();
    return window;
}

// One window serves every test: loading it is the slow part under the sanitizers.
void TestMainWindow::init()
{
    g_warnings.clear();
}

// Also runs after a failed initTestCase(), when there may be no window; the cast of a null pointer
// then gives null and hiding is skipped. hide() is used because close() is refused, as
// closeGoesThroughMainManager() checks.
void TestMainWindow::cleanupTestCase()
{
    // Hidden first so that the render loop releases the window's backing store.
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.get()))
        quickWindow->hide();
    m_window.reset();
    m_engine.reset();
    m_doubles.reset();
    // Delivers the deletions that deleteLater() queued during the teardown, rather than leaving
    // them to a later event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMainWindow::showWindow()
{
    m_window = load();
    QVERIFY(m_window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.get());
    QVERIFY(quickWindow);
    quickWindow->resize(1400, 900);
    quickWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(quickWindow));
    // Taken after the exposure, so warnings from the first display count as well as those from
    // loading.
    m_loadWarnings = g_warnings;
}

// The navigation menu is read from a window property; other names are looked up as object names at
// any depth, with null when there is none.
QObject *TestMainWindow::find(const char *name) const
{
    if (QByteArray(name) == "navigationMenu")
        return m_window->property("navigationMenu").value<QObject *>();
    return m_window->findChild<QObject *>(QString::fromLatin1(name));
}

void TestMainWindow::loadsWithoutWarnings()
{
    QVERIFY2(m_loadWarnings.isEmpty(), qPrintable(m_loadWarnings.join('\n')));
    // Lets the event loop run, so that warnings from timers and delayed work are caught too.
    QTest::qWait(100);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
    QCOMPARE(m_window->property("title").toString(), QStringLiteral("di-zorurev"));
    // The ky-music page is shown first.
    QObject *menu = find("navigationMenu");
    QCOMPARE(menu->property("currentMenu").value<QQuickItem *>(), itemOf(menu, "musicButton"));
    QVERIFY(itemOf(menu, "musicButton")->property("checked").toBool());
    QCOMPARE(m_window->property("minimumWidth").toInt(), 900);
    QCOMPARE(m_window->property("minimumHeight").toInt(), 600);
}

// Builds a second window in its own engine with none of the doubles published, so the QML has to
// cope with their names being undefined without a warning. The locals are destroyed in reverse
// order, the window before its engine.
void TestMainWindow::loadsWithoutContextProperties()
{
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/MainWindow.qml")));
    std::unique_ptr<QObject> bare(component.create());
    QVERIFY2(bare, qPrintable(component.errorString()));
    QTest::qWait(50);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

// The left menus of the pages not shown at start are built with their pages, the first time a
// click on the navigation shows them, and read by them then. Runs before any other navigation.
void TestMainWindow::leftMenuBuiltWithItsPage_data()
{
    // The page's navigation button, left menu and page are named after it.
    QTest::addColumn<QString>("stem");
    // Whether the left menu can already be found, though hidden, before the first click. There is
    // no row for ky-music, the page shown at start, or for va-reze, which navigation() expects
    // without a left column.
    QTest::addColumn<bool>("builtAtStart");
    // The instruments' and ze-vorods' menus follow the instruments from the start.
    QTest::newRow("di-radud") << "device" << true;
    QTest::newRow("ze-vorod") << "sound" << true;
    QTest::newRow("settings") << "settings" << false;
    QTest::newRow("profile") << "profile" << false;
    QTest::newRow("ky-community") << "community" << false;
}

void TestMainWindow::leftMenuBuiltWithItsPage()
{
    QFETCH(QString, stem);
    QFETCH(bool, builtAtStart);
    // For the stem "device" the three names are deviceButton, deviceLeftMenu and devicePage.
    const QString button = stem + QStringLiteral("Button");
    const QString leftMenu = stem + QStringLiteral("LeftMenu");
    const QString page = stem + QStringLiteral("Page");

    QObject *menu = find("navigationMenu");
    QCOMPARE(menu->property("currentMenu").value<QQuickItem *>(), itemOf(menu, "musicButton"));
    auto *before = m_window->findChild<QQuickItem *>(leftMenu);
    QCOMPARE(before != nullptr, builtAtStart);
    if (before)
        QVERIFY(!before->isVisible());

    auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.get());
    QQuickItem *target = itemOf(menu, button.toLatin1().constData());
    // A real click at the button's centre, in scene coordinates, goes through the window's hit
    // testing, unlike the signal that navigation() invokes directly.
    QTest::mouseClick(quickWindow, Qt::LeftButton, Qt::NoModifier,
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(menu->property("currentMenu").value<QQuickItem *>(), target, 60000);

    QQuickItem *shownMenu = nullptr;
    // The lookup is repeated on each try because the menu may not exist yet. The assignment keeps
    // the pointer for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT(
        (shownMenu = m_window->findChild<QQuickItem *>(leftMenu)) && shownMenu->isVisible(), 60000);
    auto *column = m_window->findChild<QQuickItem *>(QStringLiteral("leftColumn"));
    QVERIFY(column->isAncestorOf(shownMenu));
    QCOMPARE(shownMenu->width(), column->width());
    QCOMPARE(shownMenu->height(), column->height());
    QObject *shownPage = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shownPage = m_window->findChild<QObject *>(page)), 60000);
    // The page follows its menu's section, chosen with a click on the last one shown.
    if (shownMenu->property("currentMenu").isValid()) {
        QCOMPARE(shownPage->property("currentMenu"), shownMenu->property("currentMenu"));
        // The entries are the list's delegates, found along the visual tree.
        QQuickItem *last = nullptr;
        // A std::function so that the lambda can call itself. It follows childItems() because a
        // delegate need not be a QObject child of the list.
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *parent) {
            const QList<QQuickItem *> children = parent->childItems();
            for (QQuickItem *item : children) {
                // Keeps the lowest visible entry: with entries at y 100, 140 and 180, the one at
                // 180 remains. On equal heights the first one met stays.
                if (item->property("isToggled").isValid() && item->isVisible() && item->height() > 0 &&
                    (!last || item->mapToScene(QPointF()).y() > last->mapToScene(QPointF()).y()))
                    last = item;
                visit(item);
            }
        };
        visit(shownMenu);
        QVERIFY(last);
        // An entry already toggled is the current section, so clicking it would prove nothing.
        if (last && !last->property("isToggled").toBool()) {
            QTest::mouseClick(quickWindow, Qt::LeftButton, Qt::NoModifier,
                              last->mapToScene(QPointF(last->width() / 2, last->height() / 2)).toPoint());
            QTRY_VERIFY_WITH_TIMEOUT(last->property("isToggled").toBool(), 60000);

            QVERIFY(shownMenu->property("currentMenu").toInt() > 0);
            QCOMPARE(shownPage->property("currentMenu"), shownMenu->property("currentMenu"));
        }
    }

    // Back to the page shown at start, for the next row and the tests after.
    QQuickItem *music = itemOf(menu, "musicButton");
    QTest::mouseClick(quickWindow, Qt::LeftButton, Qt::NoModifier,
                      music->mapToScene(QPointF(music->width() / 2, music->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(!shownMenu->isVisible(), 60000);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestMainWindow::navigation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("leftColumn");
    QTest::addColumn<bool>("navigationShown");
    QTest::newRow("di-radud") << "deviceButton" << true << true;
    QTest::newRow("ze-vorod") << "soundButton" << true << true;
    QTest::newRow("ky-music") << "musicButton" << true << true;
    QTest::newRow("settings") << "settingsButton" << true << true;
    QTest::newRow("profile") << "profileButton" << true << true;
    QTest::newRow("ky-community") << "communityButton" << true << true;
    QTest::newRow("va-reze") << "worldButton" << false << false;
}

void TestMainWindow::navigation()
{
    QFETCH(QString, button);
    QFETCH(bool, leftColumn);
    QFETCH(bool, navigationShown);

    QObject *menu = find("navigationMenu");
    QVERIFY(menu);

    QQuickItem *target = itemOf(menu, button.toLatin1().constData());
    QVERIFY(target);
    // Emits the signal by name and runs its handlers at once, so the next check needs no wait and
    // the button need not be visible.
    QMetaObject::invokeMethod(target, "clicked");
    QCOMPARE(menu->property("currentMenu").value<QQuickItem *>(), target);
    QVERIFY(target->property("checked").toBool());
    QCOMPARE(qobject_cast<QQuickItem *>(menu)->isVisible(), navigationShown);

    // Exactly one page and at most one left menu are visible, and they belong together.
    const QStringList pages{"devicePage",  "soundPage",     "musicPage", "settingsPage",
                            "profilePage", "communityPage", "worldPage"};
    // Same order as pages: index 1 is soundPage in one list and soundButton in the other.
    const QStringList buttons{"deviceButton",  "soundButton",     "musicButton", "settingsButton",
                              "profileButton", "communityButton", "worldButton"};
    // A page is built the first time it is shown: one not built yet is not shown.
    int visiblePages = 0;
    for (int i = 0; i < pages.size(); ++i) {
        auto *page = m_window->findChild<QQuickItem *>(pages[i]);
        QVERIFY2(page || buttons[i] != button, qPrintable(pages[i]));
        if (!page)
            continue;
        QCOMPARE(page->isVisible(), buttons[i] == button);
        visiblePages += page->isVisible();
        // The page has to start to the right of the 225 pixel left column. The va-reze page has no
        // such column and is exempt.
        if (page->isVisible() && button != "worldButton")
            QVERIFY(page->mapToScene(QPointF()).x() >= 225);
    }
    QCOMPARE(visiblePages, 1);

    auto *column = m_window->findChild<QQuickItem *>(QStringLiteral("leftColumn"));
    QVERIFY(column);
    QCOMPARE(column->isVisible(), leftColumn);
    if (leftColumn)
        QCOMPARE(column->width(), 225.0);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestMainWindow::badges_data()
{
    QTest::addColumn<int>("updates");
    QTest::addColumn<bool>("disc");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("dot");
    // The rows sit on the limits: 0 shows nothing, 1 to 99 show the number, and from 100 a dot
    // replaces it.
    QTest::newRow("none") << 0 << false << false << false;
    QTest::newRow("one") << 1 << true << true << false;
    QTest::newRow("ninety-nine") << 99 << true << true << false;
    QTest::newRow("a hundred") << 100 << true << false << true;
}

void TestMainWindow::badges()
{
    QFETCH(int, updates);
    QFETCH(bool, disc);
    QFETCH(bool, number);
    QFETCH(bool, dot);

    QObject *menu = find("navigationMenu");
    // The last navigation() row leaves va-reze current with the menu hidden. isVisible() also
    // depends on the ancestors, so without this return to ky-music the badge would read as hidden.
    QMetaObject::invokeMethod(itemOf(menu, "musicButton"), "clicked");
    m_doubles->soundManager->setNbSoundUpdates(updates);
    QQuickItem *button = itemOf(menu, "soundButton");
    QCOMPARE(button->property("nbUpdates").toInt(), updates);
    QQuickItem *badge = nullptr;
    // The badge is recognised by its "diameter" property.
    for (QQuickItem *item : button->findChildren<QQuickItem *>())
        if (item->metaObject()->indexOfProperty("diameter") >= 0)
            badge = item;
    QVERIFY(badge);
    QCOMPARE(badge->isVisible(), disc);
    QCOMPARE(badge->width(), 18.0);
    bool numberShown = false;
    bool dotShown = false;
    for (QQuickItem *child : badge->childItems()) {
        if (!child->isVisible())
            continue;
        // Text is tested before radius, so an item with both counts as the number. At 100 only the
        // dot should be visible.
        if (child->property("text").isValid())
            numberShown = child->property("text").toString() == QString::number(updates);
        else if (child->property("radius").isValid())
            dotShown = true;
    }
    QCOMPARE(numberShown && disc, number);
    QCOMPARE(dotShown && disc, dot);

    m_doubles->worldManager->setNbUpdatedGames(updates);
    QCOMPARE(itemOf(menu, "worldButton")->property("nbUpdates").toInt(), updates);
}

void TestMainWindow::closeGoesThroughMainManager()
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.get());
    m_doubles->mainManager->clearCalls();
    // close() returns false when the window refuses the close event. The request must reach the
    // main manager as one recorded call while the window stays open.
    QVERIFY(!quickWindow->close());
    QVERIFY(quickWindow->isVisible());
    QCOMPARE(m_doubles->mainManager->calls(), QStringList{QStringLiteral("close()")});
}

void TestMainWindow::pointSizeFactor()
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.get());
    const qreal dpi = quickWindow->screen()->logicalDotsPerInch();
    // A point is 1/72 inch, so the factor turns pixels into points: at 96 dpi it is 0.75, and 13
    // pixels become 9.75 points.
    QVERIFY(qAbs(m_window->property("fontPointSizeFactor").toReal() - 72.0 / dpi) < 1e-3);
    QVERIFY(qAbs(m_window->property("kyFontPointSize").toReal() - 13.0 * 72.0 / dpi) < 1e-3);
}

// The developer's status bar is built when developer mode is on, and its content not at all in a
// user's window, where it is never shown.
void TestMainWindow::statusBarInDevModeOnly()
{
    // Counts hidden items too, so 0 means the label does not exist, not merely that it is out of
    // sight.
    const auto devModeLabels = [this] {
        int count = 0;
        for (QQuickItem *item : m_window->findChildren<QQuickItem *>())
            count += item->property("text").toString() == QLatin1String("DEV MODE");
        return count;
    };
    QCOMPARE(devModeLabels(), 0);
    m_doubles->mainManager->setDevMode(true);
    QTRY_COMPARE_WITH_TIMEOUT(devModeLabels(), 1, 60000);
    // The count of 1 was just confirmed, so the label is found. The return type is spelled out
    // because the two returns differ in type.
    auto *label = [this]() -> QQuickItem * {
        for (QQuickItem *item : m_window->findChildren<QQuickItem *>())
            if (item->property("text").toString() == QLatin1String("DEV MODE"))
                return item;
        return nullptr;
    }();
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible() && label->width() > 0, 60000);
    // In the window's bar at its bottom, 25 pixels high.
    auto *quickWindow = qobject_cast<QQuickWindow *>(m_window.get());
    // For a window 900 high, the label's top must be at 875 or below and its bottom no lower than
    // 900.
    QTRY_VERIFY_WITH_TIMEOUT(label->mapToScene(QPointF(0, 0)).y() >= quickWindow->height() - 25, 60000);
    QVERIFY(label->mapToScene(QPointF(0, label->height())).y() <= quickWindow->height());
    // Switching the mode off must destroy the content again, which also leaves the shared window
    // as it was.
    m_doubles->mainManager->setDevMode(false);
    QTRY_VERIFY_WITH_TIMEOUT(devModeLabels() == 0, 60000);
}

// The generated moc code is included after this because the Q_OBJECT class is declared in a source
// file, not a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
