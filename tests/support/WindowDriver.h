#pragma once

// Driving the real program window under a virtual X server as a user would: finding what is
// shown, clicking it, and answering the dialogs that run their own event loop (DialogAnswerers.h).
// Each event given is told to the flow's watch (FlowWatch.h), which names the last ones when the
// test fails.
#include "DialogAnswerers.h"
#include "FlowWatch.h"
#include "KyWait.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtCore/private/qabstractanimation_p.h>
#include <QtTest>

#include <functional>

namespace WindowDriver {

// Shown on screen: every ancestor visible and opaque, a size of its own.
inline bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}

// The shown items under `root` that match, along the visual tree. The tests look the window over
// many times a second while they wait: nothing under a hidden or transparent item can be shown,
// so what it holds is not looked at.
inline void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &match,
                    QList<QQuickItem *> *found)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible() || child->opacity() <= 0.0)
            continue;
        if (match(child) && shown(child))
            found->append(child);
        collect(child, match, found);
    }
}

// The last shown item (dialogs lie on top, along the visual tree) that matches.
inline QQuickItem *findLast(QQuickWindow *window, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    collect(window->contentItem(), match, &found);
    return found.isEmpty() ? nullptr : found.last();
}

// An item's text as a user reads it: the word joiners that keep product words whole on a line
// (after the hyphen of "va-reze") are not seen.
inline QString readText(QQuickItem *item)
{
    return item->property("text").toString().remove(QChar(0x2060));
}

// The last shown item whose text or objectName is `key`.
inline QQuickItem *find(QQuickWindow *window, const QString &key)
{
    return findLast(window, [&](QQuickItem *i) { return i->objectName() == key || readText(i) == key; });
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Within its window as the window stands now: a popup's window is mapped before the X server has
// given it its size (a menu lies 1 pixel high for a moment on a busy machine), and a click outside
// it reaches nothing.
inline bool withinWindow(QQuickItem *item)
{
    QQuickWindow *window = item->window();
    return window && QRect(QPoint(0, 0), window->size()).contains(centreOf(item));
}

// Takes a user's click: shown within its window, enabled (the modal layer and the page behind it
// only take input once their fades end) and at rest (not moving with an animation). A view may
// build its items again while this waits (a menu whose entries change): a deleted item is not
// settled.
inline bool settledFor(QQuickItem *item)
{
    if (!item || !item->isEnabled() || !shown(item) || !withinWindow(item))
        return false;
    const QPointer<QQuickItem> kept(item);
    const QPoint before = centreOf(item);
    QTest::qWait(30);
    return kept && item->isEnabled() && shown(item) && withinWindow(item) && centreOf(item) == before;
}

// Waits until `find` gives an item that takes a click; returns it, nullptr after `timeoutMs`.
inline QQuickItem *waitSettled(const std::function<QQuickItem *()> &find, int timeoutMs = 10000)
{
    QQuickItem *found = nullptr;
    if (!KyWait::until([&] { return settledFor(found = find()); }, timeoutMs))
        return nullptr;
    return found;
}

// Waits for the item `key` of a window that may close or be deleted meanwhile (a menu, a popup).
inline QQuickItem *waitSettledIn(QQuickWindow *window, const QString &key, int timeoutMs = 10000)
{
    const QPointer<QQuickWindow> kept(window);
    return waitSettled([&]() -> QQuickItem * { return kept ? find(kept, key) : nullptr; }, timeoutMs);
}

// An item as a person names it in a report: what it reads, or its name, with its kind.
inline QString nameOf(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    const QString text = readText(item);
    QString name = !text.isEmpty()                 ? QStringLiteral("\"%1\"").arg(text.left(60))
                   : !item->objectName().isEmpty() ? item->objectName()
                                                   : QStringLiteral("an item");
    return name + QStringLiteral(" (%1)").arg(
                      QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0));
}

inline QString nameOf(QWindow *window)
{
    if (!window)
        return QStringLiteral("no window");
    return window->title().isEmpty()
               ? QStringLiteral("a window (%1)").arg(QString::fromLatin1(window->metaObject()->className()))
               : QStringLiteral("\"%1\"").arg(window->title());
}

// Tells the flow's watch of an event given at `at` in `window`.
inline void told(const QString &what, QQuickWindow *window, QQuickItem *item, const QPoint &at)
{
    FlowWatch::event(QStringLiteral("%1 %2 at %3,%4 in %5")
                         .arg(what, nameOf(item))
                         .arg(at.x())
                         .arg(at.y())
                         .arg(nameOf(window)));
}

inline void click(QQuickWindow *window, QQuickItem *item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    told(QStringLiteral("click on"), window, item, centreOf(item));
    QTest::mouseClick(window, Qt::LeftButton, modifiers, centreOf(item));
}

// Opens a page of the main window as its navigation button does, with the left menu's `section`
// chosen when it is 0 or more; true once the page is shown. `button` is the navigation menu's
// property ("soundButton"), the page is named after it ("soundPage").
inline bool showPage(QObject *window, const QString &button, int section = -1, int timeoutMs = 20000)
{
    QObject *menu = window->property("navigationMenu").value<QObject *>();
    if (!menu)
        return false;
    QMetaObject::invokeMethod(menu->property(button.toLatin1().constData()).value<QObject *>(), "clicked");
    const QString stem = button.chopped(6);
    if (section >= 0) {
        auto *left = window->findChild<QQuickItem *>(stem + QStringLiteral("LeftMenu"));
        if (!left)
            return false;
        left->property("defaultView").value<QObject *>()->setProperty("currentIndex", section);
    }
    const QString pageName = stem + QStringLiteral("Page");
    return KyWait::until(
        [&] {
            auto *page = window->findChild<QQuickItem *>(pageName);
            return page && page->isVisible();
        },
        timeoutMs);
}

// Drags `from` onto `to` with mouse events on the window, in small steps as a hand moves.
inline void mouseDrag(QQuickWindow *window, QQuickItem *from, QQuickItem *to)
{
    const QPoint start = centreOf(from);
    const QPoint end = centreOf(to);
    told(QStringLiteral("drag of"), window, from, start);
    told(QStringLiteral("onto"), window, to, end);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window, start + (end - start) * step / 10);
        QTest::qWait(30);
    }
    QTest::mouseMove(window, end + QPoint(1, 0));
    QTest::qWait(100);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end + QPoint(1, 0));
}

// Clicks the shown item that reads `text` (or is named so) once enabled and faded in.
inline bool clickText(QQuickWindow *window, const QString &text, int timeoutMs = 10000)
{
    QQuickItem *found = waitSettled([&] { return find(window, text); }, timeoutMs);
    if (!found)
        return false;
    click(window, found);
    return true;
}

// --- Helpers the earlier window tests each carried a copy of ---

// Every shown item that matches, along the visual tree.
inline QList<QQuickItem *> findAll(QQuickWindow *window, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    collect(window->contentItem(), match, &found);
    return found;
}

// The last shown item whose text or objectName is `key` (any, when empty) and whose class name
// starts with `className`.
inline QQuickItem *findOf(QQuickWindow *window, const QString &key, const char *className)
{
    return findLast(window, [&](QQuickItem *i) {
        if (className && !QByteArray(i->metaObject()->className()).startsWith(className))
            return false;
        return key.isEmpty() || i->objectName() == key || readText(i) == key;
    });
}

// The shown item that reads `key` (or is named so), once it is there and enabled.
inline QQuickItem *waitFor(QQuickWindow *window, const QString &key, int timeoutMs = 10000)
{
    QQuickItem *found = nullptr;
    if (!KyWait::until([&] { return (found = find(window, key)) != nullptr && found->isEnabled(); },
                       timeoutMs))
        return nullptr;
    return found;
}

// The first item along the visual tree from `root` that matches, looking only into visible items:
// the first in tree order, whatever lies on top.
inline QQuickItem *findFirst(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (match(root))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findFirst(child, match))
            return found;
    }
    return nullptr;
}

// An enabled button of a dialogue's footer that reads `text`.
inline bool isDialogButton(QQuickItem *item, const QString &text)
{
    return item->property("isDefaultButton").isValid() && item->property("text").toString() == text &&
           item->isEnabled();
}

// A popup window shown: a menu, each a window of its own.
inline bool isPopup(QWindow *window)
{
    return window->isVisible() && (window->flags() & Qt::Popup) == Qt::Popup;
}

// The menus shown.
inline QList<QQuickWindow *> shownMenus()
{
    QList<QQuickWindow *> menus;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && isPopup(quick))
            menus << quick;
    }
    return menus;
}

// A click on an item that may be missing: false when it is.
inline bool clickOn(QQuickWindow *window, QQuickItem *item)
{
    if (!item)
        return false;
    click(window, item);
    return true;
}

// The pointer moves onto the item first, as a hand does: views that react to hovering get it.
// The click lands where the pointer came to rest, on whatever the window shows there by then: a
// list rebuilt meanwhile has released the row (a released row maps to a place of its own,
// anywhere in the window) or deleted it.
inline bool hoverClick(QQuickWindow *window, QQuickItem *item)
{
    if (!item)
        return false;
    const QPoint at = centreOf(item);
    told(QStringLiteral("pointer onto, then click on"), window, item, at);
    QTest::mouseMove(window, at);
    QCoreApplication::processEvents();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

inline bool doubleClick(QQuickWindow *window, QQuickItem *item)
{
    if (!item)
        return false;
    told(QStringLiteral("double click on"), window, item, centreOf(item));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

// Clicks the shown item that reads `text` (or is named so) once enabled and faded in, the pointer
// moved onto it first.
inline bool hoverClickText(QQuickWindow *window, const QString &text, int timeoutMs = 10000)
{
    return hoverClick(window, waitSettled([&] { return find(window, text); }, timeoutMs));
}

// Clicks the item `find` gives once it takes a click, the pointer moved onto it first, and again,
// looked for anew, until `taken` holds: a click that a fade, a slide or a layer passing over took
// on a busy machine is given again, as a user would. `taken` should hold once the program has
// handled the click (a signal seen, a dialogue opened). False when the item did not show, or no
// click was taken after `attempts`.
inline bool clickUntil(QQuickWindow *window, const std::function<QQuickItem *()> &find,
                       const std::function<bool()> &taken, int timeoutMs = 10000, int attempts = 3)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!hoverClick(window, waitSettled(find, timeoutMs)))
            return false;
        if (KyWait::until(taken, 5000))
            return true;
        FlowWatch::event(QStringLiteral("the click was not taken"));
    }
    return false;
}

// Types one key at a time into whatever has the focus. A character beyond ASCII comes as a
// key press that carries it as its text, the way a keyboard layout or an input method gives
// an accent, a CJK character or an emoji (whose two UTF-16 halves come in one press).
inline void typeText(QQuickWindow *window, const QString &text)
{
    QQuickItem *focused = window->activeFocusItem();
    FlowWatch::event(QStringLiteral("typed \"%1\" in %2, the keys with %3")
                         .arg(text, nameOf(window), focused ? nameOf(focused) : QStringLiteral("nothing")));
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            QTest::keyClick(window, ch.toLatin1());
            continue;
        }
        const int length = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Waits until `window` is active, asking the window system again each second as a person clicks
// a window that did not come forward; false after `timeoutMs`.
inline bool activated(QWindow *window, int timeoutMs = 20000)
{
    const QPointer<QWindow> kept(window);
    QElapsedTimer clock;
    clock.start();
    while (kept && !kept->isActive()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        kept->requestActivate();
        (void)KyWait::until([&] { return !kept || kept->isActive(); }, 1000);
    }
    return kept;
}

// The tooltip on screen, or nullptr when none shows.
inline QLabel *shownTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->inherits("QTipLabel"))
            return qobject_cast<QLabel *>(widget);
    return nullptr;
}

// The keys typed in `window` go to `item` or to what it holds.
inline bool hasKeys(QQuickWindow *window, QQuickItem *item)
{
    QQuickItem *focused = window->activeFocusItem();
    return focused && (focused == item || item->isAncestorOf(focused));
}

// Clicks a shown text field (by text or name; the top dialog's text field when `field` is empty)
// once its window is active, and replaces its text by typing once the field has the keys: keys
// typed before then go elsewhere, or nowhere. A click that did not give the field the keys (a
// dialogue fading in, a field made anew) is given again, and so is the typing when the field does
// not hold what was typed, until it holds the same twice (a field that shapes what it takes, by
// its length or its characters, does so alike each time; keys that went astray do not). Returns
// the field, or nullptr when none showed or it never had the keys.
inline QQuickItem *typeInto(QQuickWindow *window, const QString &field, const QString &text,
                            int timeoutMs = 10000)
{
    QQuickItem *found = nullptr;
    QVariant heldBefore;
    // The window's own text fields are KyTextField, a TextField with the program's menu.
    const auto lookUp = [&] {
        if (!field.isEmpty())
            return findOf(window, field, nullptr);
        QQuickItem *own = findOf(window, QString(), "KyTextField");
        return own ? own : findOf(window, QString(), "TextField");
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!KyWait::until([&] { return (found = lookUp()) != nullptr; }, timeoutMs) ||
            !activated(window, timeoutMs))
            return nullptr;
        const QPointer<QQuickItem> kept(found);
        click(window, found);
        if (!KyWait::until([&] { return !kept || hasKeys(window, kept); }, 2000) || !kept)
            continue;
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        typeText(window, text);
        const auto held = [&] { return kept ? kept->property("text") : QVariant(); };
        if (!kept || !held().isValid() || KyWait::until([&] { return held() == text; }, 1000) ||
            held() == heldBefore)
            return kept;
        heldBefore = held();
        FlowWatch::event(QStringLiteral("the field %1 holds %2 characters, not the %3 typed")
                             .arg(nameOf(kept))
                             .arg(heldBefore.toString().size())
                             .arg(text.size()));
    }
    FlowWatch::event(
        QStringLiteral("the field %1 never had the keys, or never what was typed").arg(nameOf(found)));
    return nullptr;
}

// Another shown window of the program (an info window, a menu) holding an item that reads `key`.
inline QQuickWindow *otherWindowWith(QQuickWindow *main, const QString &key)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick != main && quick->isVisible() && find(quick, key))
            return quick;
    }
    return nullptr;
}

// Opens a combo box with a click and clicks `entry` in the menu it pops up, as a user picks a
// choice; false when no menu showed or it has no such entry. The menu is a widget menu or a
// window of its own, as the platform gives it.
inline bool chooseInCombo(QQuickWindow *window, QQuickItem *combo, const QString &entry,
                          int timeoutMs = 10000)
{
    if (!hoverClick(window, combo))
        return false;
    QMenu *menu = nullptr;
    QQuickWindow *popup = nullptr;
    if (!KyWait::until(
            [&] {
                menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                popup = menu ? nullptr : otherWindowWith(window, entry);
                return (menu && menu->isVisible()) || popup;
            },
            timeoutMs))
        return false;
    if (popup)
        return hoverClick(popup, waitSettled([&] { return find(popup, entry); }, timeoutMs));
    for (QAction *action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) != entry)
            continue;
        const QPoint at = menu->actionGeometry(action).center();
        FlowWatch::event(QStringLiteral("click on \"%1\" of the menu of %2").arg(entry, nameOf(combo)));
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        return true;
    }
    return false;
}

// The title of the menu bar's "File" menu, once shown; nullptr after `timeoutMs`. Its item reads
// the title with the mnemonic's "&" ("&File") where the platform's style draws the underline,
// without it where the window draws it.
inline QQuickItem *fileMenuTitle(QQuickWindow *window, int timeoutMs = 10000)
{
    const QString title = QCoreApplication::translate("MainWindow", "&File");
    const QString plain = QString(title).remove(QLatin1Char('&'));
    QQuickItem *found = nullptr;
    if (!KyWait::until([&] { return (found = find(window, title)) || (found = find(window, plain)); },
                       timeoutMs))
        return nullptr;
    return found;
}

// Opens the "File" menu with a click on its title and clicks its `entry` once it takes a click;
// false when the title, the menu or the entry did not show. What the entry opens may run its own
// loop (a file dialog): this returns once that is answered.
inline bool chooseInFileMenu(QQuickWindow *window, const QString &entry, int timeoutMs = 10000)
{
    QQuickItem *title = fileMenuTitle(window, timeoutMs);
    if (!title)
        return false;
    click(window, title);
    QQuickWindow *popup = nullptr;
    if (!KyWait::until([&] { return (popup = otherWindowWith(window, entry)) != nullptr; }, timeoutMs))
        return false;
    QQuickItem *item = waitSettled([&] { return find(popup, entry); }, timeoutMs);
    if (!item)
        return false;
    click(popup, item);
    return true;
}

// Drags with real pointer events (xdotool) from one point of the screen to another.
inline bool xdrag(const QPoint &from, const QPoint &to, int timeoutMs = 30000)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("sleep"),     QStringLiteral("0.3"),     QStringLiteral("mousedown"),
                     QStringLiteral("1"),         QStringLiteral("sleep"),   QStringLiteral("0.3")};
    for (int step = 1; step <= 8; ++step) {
        const QPoint p = from + (to - from) * step / 8;
        args << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
             << QStringLiteral("sleep") << QStringLiteral("0.1");
    }
    args << QStringLiteral("mousemove") << QString::number(to.x() + 1) << QString::number(to.y())
         << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    FlowWatch::event(QStringLiteral("drag on the screen from %1,%2 to %3,%4 (xdotool)")
                         .arg(from.x())
                         .arg(from.y())
                         .arg(to.x())
                         .arg(to.y()));
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForStarted())
        return false;
    if (!KyWait::until([&] { return xdotool.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// A file manager's window beside the program's: the files of a folder in a list they are dragged
// out of, as a user drops a file onto the program (with xdrag).
class FileWindow
{
public:
    FileWindow(const QString &folder, const QString &title, const QRect &geometry = QRect(1410, 80, 180, 240))
    {
        QObject::connect(
            &m_files, &QFileSystemModel::directoryLoaded, &m_view,
            [this, folder](const QString &path) { m_loaded = m_loaded || QDir(path) == QDir(folder); });
        m_files.setRootPath(folder);
        m_view.setModel(&m_files);
        m_view.setRootIndex(m_files.index(folder));
        m_view.setDragEnabled(true);
        m_view.setDragDropMode(QAbstractItemView::DragOnly);
        m_view.setWindowTitle(title);
        m_view.setGeometry(geometry);
        m_view.show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(&m_view); }

    // Every entry selected, as Ctrl+A does in a file manager: a drag then carries them all.
    void selectAll()
    {
        m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view.selectAll();
    }

    // Where on the screen the entry of `path` shows once the folder is read (in the background)
    // and the entry has stayed in place for a moment (the list is sorted after it is filled); a
    // null point when it did not within `timeoutMs`.
    QPoint entry(const QString &path, int timeoutMs = 30000)
    {
        QRect last;
        QElapsedTimer still;
        still.start();
        const bool placed = KyWait::until(
            [&] {
                const QModelIndex index = m_files.index(path);
                const QRect rect = index.isValid() ? m_view.visualRect(index) : QRect();
                if (!m_loaded || rect.isEmpty() || rect != last) {
                    last = rect;
                    still.restart();
                    return false;
                }
                return still.elapsed() >= 200;
            },
            timeoutMs);
        return placed ? m_view.viewport()->mapToGlobal(last.center()) : QPoint();
    }

    void close() { m_view.close(); }

private:
    QFileSystemModel m_files;
    QListView m_view;
    bool m_loaded = false;
};

// Resizes `window` and waits until its scene is laid out at that size. The window's own size
// follows a resize at once; its scene only once the window system's answer is handled.
inline bool resizeTo(QQuickWindow *window, const QSize &size, int timeoutMs = 10000)
{
    window->resize(size);
    return KyWait::until([&] { return window->contentItem()->size() == QSizeF(size); }, timeoutMs);
}

// Until what moves on screen has come to rest: the fades, slides and moves the program's windows
// run have ended. Their animations run on the window's clock, so a busy machine drops frames but
// ends them on time. One that never ends (a busy spinner) is waited for at most `timeoutMs`; one
// that a later event starts (an answer from another thread) is not: wait for that answer first.
// False when something still moves.
inline bool waitAtRest(int timeoutMs)
{
    // A change just made starts its fades when its events are handled.
    QCoreApplication::processEvents();
    return KyWait::until([] { return QUnifiedTimer::instance()->runningAnimationCount() == 0; }, timeoutMs);
}

// A picture of the window for a person to look at, taken once its views have faded in: `file`
// in the folder the environment variable `folderVariable` names, nothing without it. False only
// when the file could not be written.
inline bool saveForViewing(QQuickWindow *window, const char *folderVariable, const QString &file, int fadeMs)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        return true;
    QDir().mkpath(folder);
    waitAtRest(fadeMs);
    return window->grabWindow().save(folder + QLatin1Char('/') + file);
}

// The screenshots of a flow, numbered in the order taken: "<prefix>-NN-<name>.png" in the folder
// KY_SCREENSHOT_DIR names; nothing is saved without it. False only when a file could not be written.
class Screenshots
{
public:
    explicit Screenshots(const QString &prefix)
        : m_prefix(prefix)
    {}

    bool save(const QImage &image, const QString &name)
    {
        const QByteArray dir = qgetenv("KY_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return true;
        return image.save(QStringLiteral("%1/%2-%3-%4.png")
                              .arg(QString::fromLocal8Bit(dir), m_prefix)
                              .arg(++m_count, 2, 10, QLatin1Char('0'))
                              .arg(name));
    }

    // The window once its views have faded in.
    bool take(QQuickWindow *window, const QString &name, int fadeMs = 400)
    {
        waitAtRest(fadeMs);
        return save(window->grabWindow(), name);
    }

private:
    QString m_prefix;
    int m_count = 0;
};

} // namespace WindowDriver
