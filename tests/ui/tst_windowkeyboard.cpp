// The window worked with the keyboard alone, in the language KY_TEST_LOCALE names (English
// without it; CTest runs both): Tab goes from control to control and the one with the focus shows
// its focus frame; the slot choice is answered with the arrows, Enter and Escape; Alt+F and F10
// open the File menu. The real main window over the shell's stand-ins, the program's own
// resources and translations, and real key presses on the window.
#include "../support/StandInWindow.h"
#include "../support/WindowDriver.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int WaitMs = 60000;

QRectF rectOf(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The item's own name for a failure message: its class and what it reads.
QString describe(QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(item->metaObject()->className()), WindowDriver::readText(item),
             item->objectName());
}

// A key pressed and released on the window that has the focus, as a user's keys go. A menu closes
// on the press and goes away: the release then has no window left to go to.
void keyOnFocus(Qt::Key key)
{
    QPointer<QWindow> target = QGuiApplication::focusWindow();
    QVERIFY(target);
    QTest::keyPress(target.data(), key);
    if (target)
        QTest::keyRelease(target.data(), key);
}

// A row of an instrument's slot list as the slot choice reads it.
QVariantMap slotRow(int slot, bool empty)
{
    return {{"displayString", empty ? QString() : QStringLiteral("Sound %1").arg(slot + 1)},
            {"isValid", !empty},
            {"isEmpty", empty},
            {"isCompatible", true},
            {"isNull", false},
            {"userID", 1}};
}

} // namespace

class TestWindowKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tabShowsFocus_data();
    void tabShowsFocus();
    void slotChoiceByKeys_data();
    void slotChoiceByKeys();
    void fileMenuByKeys_data();
    void fileMenuByKeys();

private:
    QQuickWindow *window() const { return m_main.window(); }
    // The shown focus frames of the window.
    QList<QQuickItem *> shownFrames() const;

    StandInWindow m_main;
    QString m_locale = QStringLiteral("en_US");
};

void TestWindowKeyboard::initTestCase()
{
    m_locale = StandInWindow::testLocale();
    const QString prepared = m_main.prepare(m_locale);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    const QString shown = m_main.show(StandInWindow::Shown::Active);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestWindowKeyboard::cleanupTestCase()
{
    m_main.close();
}

QList<QQuickItem *> TestWindowKeyboard::shownFrames() const
{
    return WindowDriver::findAll(
        window(), [](QQuickItem *item) { return item->objectName() == QLatin1String("focusFrame"); });
}

void TestWindowKeyboard::tabShowsFocus_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("controls");

    // The navigation bar, the left menu's current entry and the page's own controls, each page
    // with the kinds of controls it holds.
    QTest::newRow("settings, general")
        << "settingsButton" << 0 << QStringList{"MenuButton", "LeftMenuListItem", "Switch", "Button"};
    QTest::newRow("settings, interface")
        << "settingsButton" << 1 << QStringList{"MenuButton", "LeftMenuListItem", "Switch", "ComboBox"};
    QTest::newRow("profile") << "profileButton" << -1
                             << QStringList{"MenuButton", "LeftMenuListItem", "TextField", "Button"};
}

// Tab, pressed again and again from the page's top, stops on every kind of control the page holds
// and nowhere else: each stop shows one focus frame, around the control that has the focus.
void TestWindowKeyboard::tabShowsFocus()
{
    QFETCH(QString, button);
    QFETCH(int, section);
    QFETCH(QStringList, controls);

    QVERIFY(WindowDriver::showPage(window(), button, section, WaitMs));
    QObject *menu = window()->property("navigationMenu").value<QObject *>();
    auto *navigation = menu->property(button.toLatin1().constData()).value<QQuickItem *>();
    navigation->forceActiveFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(navigation->hasActiveFocus(), WaitMs);

    QStringList met;
    QList<QQuickItem *> visited;
    for (int press = 0; press < 60; ++press) {
        QTest::keyClick(window(), Qt::Key_Tab);
        QQuickItem *focused = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((focused = window()->activeFocusItem()) != nullptr, WaitMs);
        // Back where Tab started: every stop was seen.
        if (focused == navigation)
            break;
        QVERIFY2(!visited.contains(focused),
                 qPrintable(QStringLiteral("Tab met again ") + describe(focused)));
        visited << focused;
        QList<QQuickItem *> frames;
        QTRY_VERIFY_WITH_TIMEOUT(!(frames = shownFrames()).isEmpty(), 5000);
        QVERIFY2(
            frames.size() == 1,
            qPrintable(QStringLiteral("%1 frames shown at %2").arg(frames.size()).arg(describe(focused))));
        const QRectF frame = rectOf(frames.first());
        QVERIFY2(frame.contains(rectOf(focused).center()),
                 qPrintable(QStringLiteral("the frame lies away from ") + describe(focused)));
        // On a left menu's entry, Down and Up move the current entry and the focus with it.
        // The control the stop belongs to: the focused item or the control around its input.
        for (QQuickItem *i = focused; i; i = i->parentItem()) {
            for (const QMetaObject *type = i->metaObject(); type; type = type->superClass()) {
                const QString kind =
                    QString::fromLatin1(type->className()).section(QLatin1String("_QML"), 0, 0);
                if (controls.contains(kind) && !met.contains(kind))
                    met << kind;
            }
        }
    }
    QVERIFY2(window()->activeFocusItem() == navigation, "Tab never came back to where it started");
    for (const QString &kind : controls)
        QVERIFY2(met.contains(kind), qPrintable(kind + QStringLiteral(" never had the focus")));
}

void TestWindowKeyboard::slotChoiceByKeys_data()
{
    QTest::addColumn<int>("defaultSlot");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("page");

    const int up = Qt::Key_Up;
    const int down = Qt::Key_Down;
    const int left = Qt::Key_Left;
    const int right = Qt::Key_Right;
    const int enter = Qt::Key_Return;
    const int escape = Qt::Key_Escape;
    // A di-ridev I's ze-vorods: 49 slots a page.
    QTest::newRow("down and up, Enter") << 2 << QList<int>{down, down, up, enter} << 0 << 3 << 0;
    QTest::newRow("none chosen, right from the first")
        << -1 << QList<int>{right, right, left, right, enter} << 0 << 1 << 0;
    QTest::newRow("Enter with none chosen waits") << -1 << QList<int>{enter, down, enter} << 0 << 0 << 0;
    QTest::newRow("down onto the next page") << 47 << QList<int>{down, down, Qt::Key_Enter} << 0 << 49 << 1;
    QTest::newRow("up stops at the first") << 1 << QList<int>{up, up, up, enter} << 0 << 0 << 0;
    QTest::newRow("down stops at the last") << 58 << QList<int>{down, down, enter} << 0 << 59 << 1;
    QTest::newRow("Escape cancels") << 2 << QList<int>{down, escape} << 1 << -1 << -1;
}

// The slot choice as a user answers it from the keyboard: the arrows move the chosen slot (its
// row and its key), Enter answers "Ok" with that slot, Escape "Cancel".
void TestWindowKeyboard::slotChoiceByKeys()
{
    QFETCH(int, defaultSlot);
    QFETCH(QList<int>, keys);
    QFETCH(int, button);
    QFETCH(int, location);
    QFETCH(int, page);

    QVariantList rows;
    for (int slot = 0; slot < 60; ++slot)
        rows << slotRow(slot, slot % 3 == 1);
    ModalWindow *modal =
        ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectKeyboardSlot);
    QPointer<ModalWindow> guard(modal);
    auto closeModal = qScopeGuard([&] {
        if (guard)
            guard->close();
        QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), WaitMs);
    });
    modal->setDeleteAfterClose(true);
    modal->setIconType(ModalWindow::Modal_Sound);
    modal->setOneBodyData(QStringLiteral("keyboardType"), 2);
    modal->setOneBodyData(QStringLiteral("itemList"), rows);
    modal->setOneBodyData(QStringLiteral("displayString"), QStringLiteral("Bright pad"));
    modal->setOneBodyData(QStringLiteral("defaultSlot"), defaultSlot);
    QSignalSpy answered(modal, &ModalWindow::buttonClicked);
    modal->open();

    const QString cancel = QCoreApplication::translate("SelectKeyboardSlotModal", "Cancel");
    QVERIFY(WindowDriver::waitSettled([&] { return WindowDriver::find(window(), cancel); }, WaitMs));
    QQuickItem *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = WindowDriver::find(window(), QStringLiteral("slotList"))) != nullptr,
                             WaitMs);
    QQuickItem *view = list;
    while (view && !QByteArray(view->metaObject()->className()).startsWith("SelectKeyboardSlotModal"))
        view = view->parentItem();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->hasActiveFocus(), WaitMs);

    for (int key : keys) {
        if (!answered.isEmpty())
            break;
        QTest::keyClick(window(), Qt::Key(key));
    }
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, WaitMs);
    QCOMPARE(answered.first().first().toInt(), button);
    if (location >= 0) {
        QCOMPARE(modal->outData().value(QStringLiteral("location")).toInt(), location);
        // The chosen slot's row is the list's current one, its key drawn on the page shown.
        QCOMPARE(list->property("currentIndex").toInt(), location);
        QQuickItem *keyboards = WindowDriver::find(window(), QStringLiteral("slotKeyboards"));
        QVERIFY(keyboards);
        QCOMPARE(keyboards->property("page").toInt(), page);
        QCOMPARE(keyboards->property("selectedKeys").toList(), QVariantList{location});
    }
}

void TestWindowKeyboard::fileMenuByKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier);
    // The mnemonic of the menu's title, "&File" in English and "&Fichier" in French.
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier);
}

// The File menu opens from the keyboard, under its title in the menu bar, with the focus on a
// page's control; its entries are then chosen with the arrows and Enter ("Preferences" opens the
// settings) and Escape closes it.
void TestWindowKeyboard::fileMenuByKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QVERIFY(WindowDriver::showPage(window(), QStringLiteral("musicButton"), -1, WaitMs));
    QObject *navigation = window()->property("navigationMenu").value<QObject *>();
    auto *musicButton = navigation->property("musicButton").value<QQuickItem *>();
    musicButton->forceActiveFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(musicButton->hasActiveFocus(), WaitMs);
    QVERIFY(WindowDriver::shownMenus().isEmpty());

    const QString preferences = QCoreApplication::translate("MainWindow", "Preferences");
    const QString importMusic = QCoreApplication::translate("MainWindow", "Import ky-music from file...");
    // Opened, then closed by Escape.
    QTest::keyClick(window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE_WITH_TIMEOUT(WindowDriver::shownMenus().size(), 1, WaitMs);
    QQuickWindow *menu = WindowDriver::shownMenus().first();
    QTRY_VERIFY_WITH_TIMEOUT(WindowDriver::find(menu, importMusic) && WindowDriver::find(menu, preferences),
                             WaitMs);
    const QString file = QCoreApplication::translate("MainWindow", "&File").remove(QLatin1Char('&'));
    // Its title reads the same, its letter underlined while Alt is held.
    QQuickItem *title = WindowDriver::findLast(window(), [&file](QQuickItem *i) {
        return WindowDriver::readText(i).remove(QRegularExpression(QStringLiteral("<[^>]*>"))) == file;
    });
    QVERIFY2(title, qPrintable(file));
    QVERIFY(qAbs(menu->x() - title->mapToGlobal(QPointF(0, 0)).x()) < title->width());
    keyOnFocus(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(WindowDriver::shownMenus().isEmpty(), WaitMs);

    // Opened again, "Preferences" (the last entry) chosen with the arrows and Enter.
    QTest::keyClick(window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE_WITH_TIMEOUT(WindowDriver::shownMenus().size(), 1, WaitMs);
    menu = WindowDriver::shownMenus().first();
    QTRY_VERIFY_WITH_TIMEOUT(WindowDriver::find(menu, preferences), WaitMs);
    // Down from none: "Import ky-music from file...", then over the disabled export to "About",
    // then "Preferences".
    for (int press = 0; press < 3; ++press)
        keyOnFocus(Qt::Key_Down);
    keyOnFocus(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(WindowDriver::shownMenus().isEmpty(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(navigation->property("currentMenu").value<QObject *>(),
                              navigation->property("settingsButton").value<QObject *>(), WaitMs);
}

int main(int argc, char *argv[])
{
    return StandInWindow::runTest<TestWindowKeyboard>(argc, argv);
}

#include "tst_windowkeyboard.moc"
