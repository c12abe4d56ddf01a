// The window worked with the keyboard alone, in the language KY_TEST_LOCALE names (English
// without it; CTest runs both): Tab goes from control to control and the one with the focus shows
// its focus frame; every dialogue takes the keys as it opens, Tab goes round its controls in
// reading order and Enter presses the focused or the default button, and its buttons read whole
// at the window's smallest size; the slot choice is answered with the arrows, Enter and Escape;
// Alt+F and F10 open the File menu. The real main window over the shell's stand-ins, the
// program's own resources and translations, and real key presses on the window.
#include "../support/StandInWindow.h"
#include "../support/WindowDriver.h"
#include "KyListChooser.h"
#include "KyNewListModal.h"
#include "ListModel.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "TransferStopHandler.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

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

// The controls of a dialogue a mouse can use, as their kinds name them (the QML types and their
// bases); a list counts when its rows take clicks.
const QStringList ControlKinds{"Button",   "CheckBox", "RadioButton", "TextField", "TextArea",
                               "ComboBox", "Switch",   "SpinBox",     "Slider"};

QString controlKind(QQuickItem *item)
{
    for (const QMetaObject *type = item->metaObject(); type; type = type->superClass()) {
        const QString kind = QString::fromLatin1(type->className()).section(QLatin1String("_QML"), 0, 0);
        if (ControlKinds.contains(kind))
            return kind;
    }
    if (QByteArray(item->metaObject()->className()) == "QQuickListView" &&
        item->property("count").toInt() > 0)
        return QStringLiteral("ListView");
    return {};
}

// The shown, enabled controls under `root`, outermost ones only, in the visual tree's order.
void collectControls(QQuickItem *root, QList<QQuickItem *> *found)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible() || child->opacity() <= 0.0 || !child->isEnabled())
            continue;
        if (!controlKind(child).isEmpty() && WindowDriver::shown(child)) {
            found->append(child);
            continue;
        }
        collectControls(child, found);
    }
}

// The control of `controls` that holds `item` (a text field's input, say).
QQuickItem *controlOf(const QList<QQuickItem *> &controls, QQuickItem *item)
{
    for (QQuickItem *control : controls) {
        if (control == item || control->isAncestorOf(item))
            return control;
    }
    return nullptr;
}

// The buttons of a dialogue's footer, disabled ones included, in their order.
QList<QQuickItem *> footerButtons(QQuickItem *view)
{
    QList<QQuickItem *> buttons;
    QList<QQuickItem *> pending{view};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (QByteArray(item->metaObject()->className()).startsWith("ShellButton") &&
            WindowDriver::shown(item)) {
            buttons << item;
            continue;
        }
        pending << item->childItems();
    }
    std::sort(buttons.begin(), buttons.end(),
              [](QQuickItem *a, QQuickItem *b) { return rectOf(a).x() < rectOf(b).x(); });
    return buttons;
}

// Whether Tab going from `a` to `b` follows the reading order: on along a row to the right,
// down to a later row, or up to the top of a column further right.
bool readsOn(QQuickItem *a, QQuickItem *b)
{
    const QRectF ra = rectOf(a);
    const QRectF rb = rectOf(b);
    const bool sameRow = qAbs(ra.center().y() - rb.center().y()) < qMin(ra.height(), rb.height()) / 2 + 4;
    if (sameRow)
        return rb.center().x() > ra.center().x();
    if (rb.center().y() < ra.center().y())
        return rb.left() >= ra.right() - 4;
    return true;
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
    void dialogsByKeyboard_data();
    void dialogsByKeyboard();
    void slotChoiceByKeys_data();
    void slotChoiceByKeys();
    void fileMenuByKeys_data();
    void fileMenuByKeys();

private:
    QQuickWindow *window() const { return m_main.window(); }
    // The shown focus frames of the window.
    QList<QQuickItem *> shownFrames() const;
    // Opens the dialogue of the table's row `kind` as its owner does; the modal shown.
    QPointer<ModalWindow> openDialog(const QString &kind);
    // The view of the dialogue on top, once it has faded in; nullptr when none showed.
    QQuickItem *dialogView() const { return m_main.dialogView(WaitMs); }
    // Every dialogue closed and faded out.
    void closeDialogs() { QVERIFY(m_main.closeDialogs(WaitMs)); }

    StandInWindow m_main;
    QString m_locale = QStringLiteral("en_US");
    // The user's own lists: none.
    ListModel *m_lists = nullptr;
    // Two lists, as the list choice offers them.
    FakeListModel *m_choiceLists = nullptr;
};

void TestWindowKeyboard::initTestCase()
{
    m_locale = StandInWindow::testLocale();
    const QString prepared = m_main.prepare(m_locale);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    const QString shown = m_main.show(StandInWindow::Shown::Active);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    m_lists = new ListModel(this);
    m_choiceLists = new FakeListModel(this);
    m_choiceLists->appendRow({{"displayString", "Live set"}, {"type", 1}});
    m_choiceLists->appendRow({{"displayString", "Rehearsal"}, {"type", 1}});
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

QPointer<ModalWindow> TestWindowKeyboard::openDialog(const QString &kind)
{
    const auto text = [](const char *context, const char *source) {
        return QCoreApplication::translate(context, source);
    };
    ModalsHandler *modals = ModalsHandler::getInstance();
    // The dialogues whose owners open them themselves: the one on top once opened.
    const auto opened = [modals]() { return QPointer<ModalWindow>(modals->openedModals().value(0)); };
    if (kind == QLatin1String("close during a transfer") ||
        kind == QLatin1String("log out during a transfer")) {
        return TransferStopHandler::ask(kind.startsWith(QLatin1String("close"))
                                            ? TransferStopHandler::Purpose_Quit
                                            : TransferStopHandler::Purpose_LogOut,
                                        this, [](TransferStopHandler::Answer) {});
    }
    if (kind == QLatin1String("close during a download")) {
        ModalWindow *modal = TransferStopHandler::question(TransferStopHandler::Purpose_Quit, true);
        modal->popup();
        return modal;
    }
    if (kind == QLatin1String("new list")) {
        KyNewListModal::open(m_lists, this, [](const QString &) {});
        return opened();
    }
    if (kind == QLatin1String("list choice, no list yet")) {
        KyListChooser::open(
            m_lists, {},
            {text("SoundManager", "Add selected ze-vorods to a list"),
             text("SoundManager", "Select the list to which you want to add these ze-vorods:"),
             text("SoundManager", "These ze-vorods are already in every list")},
            this, [](KyListObject *) {}, [](const QString &) {});
        return opened();
    }
    static const QMap<QString, ModalWindow::ModalType> types{
        {"notice", ModalWindow::Modal_Simple},
        {"welcome", ModalWindow::Modal_Simple},
        {"question with boxes", ModalWindow::Modal_Simple},
        {"list choice", ModalWindow::Modal_SelectFromList},
        {"ze-vorod choice", ModalWindow::Modal_SelectSoundFromList},
        {"instrument choice", ModalWindow::Modal_SelectDeviceFromList},
        {"creation", ModalWindow::Modal_CreateNewSound},
        {"login", ModalWindow::Modal_Login},
        {"login, last user", ModalWindow::Modal_Login},
        {"account form 1", ModalWindow::Modal_Register},
        {"account form 2", ModalWindow::Modal_Register},
        {"account form 3", ModalWindow::Modal_Register},
        {"account form 4", ModalWindow::Modal_Register},
        {"profile completion", ModalWindow::Modal_UpdateYourProfile},
        {"password change", ModalWindow::Modal_ChangePsw},
        {"update offer", ModalWindow::Modal_Update},
        {"check boxes", ModalWindow::Modal_CheckBoxes},
        {"slot choice", ModalWindow::Modal_SelectKeyboardSlot}};
    if (!types.contains(kind))
        return nullptr;
    ModalWindow *modal = modals->registerNewModal(types.value(kind));
    modal->setDeleteAfterClose(true);
    if (kind == QLatin1String("notice")) {
        modal->setTitle(text("MainManager", "About di-zorurev"));
        modal->setIconType(ModalWindow::Modal_KyRareziv);
        modal->setOneBodyData(QStringLiteral("text"), QStringLiteral("di-zorurev 2.8.0"));
        modal->setButtons({text("MainManager", "OK")});
        modal->setDefaultButton(0);
    } else if (kind == QLatin1String("welcome")) {
        modal->setTitle(text("MainManager", "Welcome to di-zorurev!"));
        modal->setIconType(ModalWindow::Modal_KyRareziv);
        modal->setButtons(
            {text("MainManager", "Create your account"), text("MainManager", "I already have an account")});
    } else if (kind == QLatin1String("question with boxes")) {
        modal->setTitle(QStringLiteral("Bright Pad"));
        modal->setIconType(ModalWindow::Modal_Sound);
        modal->setOneBodyData(QStringLiteral("text"), QStringLiteral("Version 3"));
        modal->setButtons({text("SoundManager", "Yes"), text("SoundManager", "No")});
        modal->setDefaultButton(0);
        modal->setCancelButton(1);
        modal->setHasApplyToAllCheckBox(true);
        modal->setHasDontShowAgainCheckBox(true);
    } else if (kind == QLatin1String("list choice")) {
        modal->setTitle(text("SoundManager", "Add selected ze-vorods to a list"));
        modal->setBodyData(
            {{"description",
              text("SoundManager", "Select the list to which you want to add these ze-vorods:")},
             {"model", QVariant::fromValue<QObject *>(m_choiceLists)}});
    } else if (kind == QLatin1String("ze-vorod choice")) {
        modal->setBodyData(
            {{"description", QStringLiteral("Bright Pad")},
             {"model", QVariantList{QVariantMap{{"displayString", "Bright Pad"}, {"instrVersion", 2}},
                                    QVariantMap{{"displayString", "Bright Pad"}, {"instrVersion", 3}}}}});
    } else if (kind == QLatin1String("instrument choice")) {
        modal->setBodyData(
            {{"description", QStringLiteral("Stage")},
             {"model", QVariantList{QVariantMap{{"displayName", "Stage"}, {"connected", true}},
                                    QVariantMap{{"displayName", "Studio"}, {"connected", true}}}}});
    } else if (kind == QLatin1String("login, last user")) {
        modal->setOneBodyData(QStringLiteral("lastUser"), QStringLiteral("alice"));
    } else if (kind.startsWith(QLatin1String("account form "))) {
        modal->setOneBodyData(QStringLiteral("currentPage"), kind.right(1).toInt() - 1);
    } else if (kind == QLatin1String("profile completion")) {
        modal->setOneBodyData(QStringLiteral("currentPage"), 0);
    } else if (kind == QLatin1String("update offer")) {
        modal->setTitle(QStringLiteral("di-zorurev 2.9.0"));
        modal->setBodyData(
            {{"text", QStringLiteral("2.9.0")}, {"logs", QStringLiteral("Faster transfers.")}});
        modal->setButtons({text("AbstractUpdateDialog", "Yes"), text("AbstractUpdateDialog", "No")});
        modal->setDefaultButton(0);
        modal->setCancelButton(1);
    } else if (kind == QLatin1String("check boxes")) {
        modal->setBodyData({{"description", QStringLiteral("Stage")},
                            {"model", QStringList{"Bright Pad", "Night Bass", "Street Kit"}},
                            {"checkedByDefaultList", QVariantList{true, false, true}}});
        modal->setButtons({text("SoundManager", "Ok"), text("SoundManager", "Cancel")});
        modal->setDefaultButton(0);
        modal->setCancelButton(1);
    } else if (kind == QLatin1String("slot choice")) {
        QVariantList rows;
        for (int slot = 0; slot < 60; ++slot)
            rows << slotRow(slot, slot % 3 == 1);
        modal->setIconType(ModalWindow::Modal_Sound);
        modal->setBodyData(
            {{"keyboardType", 2}, {"itemList", rows}, {"displayString", "Bright Pad"}, {"defaultSlot", 2}});
    }
    modal->open();
    return modal;
}

void TestWindowKeyboard::dialogsByKeyboard_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"notice",
                             "welcome",
                             "question with boxes",
                             "close during a transfer",
                             "log out during a transfer",
                             "close during a download",
                             "new list",
                             "list choice",
                             "list choice, no list yet",
                             "ze-vorod choice",
                             "instrument choice",
                             "creation",
                             "login",
                             "login, last user",
                             "account form 1",
                             "account form 2",
                             "account form 3",
                             "account form 4",
                             "profile completion",
                             "password change",
                             "update offer",
                             "check boxes",
                             "slot choice"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Every dialogue a user meets, from the keyboard: it takes the keys as it opens (a page's control
// had them before); Tab goes round every control it shows, in reading order, and never leaves it;
// Enter presses the button that has the focus, and the default button from anywhere else. At the
// window's smallest size every button reads whole and the dialogue fits the window (pictures in
// the folder KY_DIALOG_SCREENSHOTS names).
void TestWindowKeyboard::dialogsByKeyboard()
{
    QFETCH(QString, kind);
    const auto closing = qScopeGuard([this] { closeDialogs(); });
    // A page's control has the keys, as when the user clicked it before the dialogue came.
    QVERIFY(WindowDriver::showPage(window(), QStringLiteral("settingsButton"), 0, WaitMs));
    QObject *navigation = window()->property("navigationMenu").value<QObject *>();
    auto *pageControl = navigation->property("settingsButton").value<QQuickItem *>();
    pageControl->forceActiveFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(pageControl->hasActiveFocus(), WaitMs);

    QPointer<ModalWindow> modal = openDialog(kind);
    QVERIFY(modal);
    QQuickItem *view = dialogView();
    QVERIFY(view);
    QList<QQuickItem *> controls;
    collectControls(view, &controls);
    QVERIFY(!controls.isEmpty());
    const QList<QQuickItem *> buttons = footerButtons(view);

    // The keys go to the dialogue as it shows.
    QTRY_VERIFY2_WITH_TIMEOUT(
        view->isAncestorOf(window()->activeFocusItem()),
        qPrintable(QStringLiteral("the keys stay on ") + describe(window()->activeFocusItem())), 5000);
    QQuickItem *start = window()->activeFocusItem();
    const bool startsOnControl = controlOf(controls, start) != nullptr;
    const int defaultButton = view->property("defaultButton").toInt();
    // No field or list took them: the default button has them, with its frame.
    if (defaultButton >= 0 && defaultButton < buttons.size() && buttons.at(defaultButton)->isEnabled() &&
        (!startsOnControl ||
         QByteArray(controlOf(controls, start)->metaObject()->className()).startsWith("ShellButton")))
        QVERIFY2(buttons.at(defaultButton)->hasActiveFocus(),
                 qPrintable(QStringLiteral("the keys are on ") + describe(start) +
                            QStringLiteral(", not on ") + describe(buttons.at(defaultButton))));

    // Tab, again and again: every control once, in reading order, back to the first.
    if (!startsOnControl) {
        QTest::keyClick(window(), Qt::Key_Tab);
        start = window()->activeFocusItem();
    }
    QList<QQuickItem *> visited;
    for (int press = 0; press <= 2 * controls.size() + 2; ++press) {
        QQuickItem *focused = window()->activeFocusItem();
        QVERIFY2(focused && view->isAncestorOf(focused),
                 qPrintable(QStringLiteral("Tab left the dialogue for ") + describe(focused)));
        QQuickItem *control = controlOf(controls, focused);
        QVERIFY2(control, qPrintable(QStringLiteral("Tab stopped on ") + describe(focused)));
        if (press > 0 && focused == start)
            break;
        QVERIFY2(!visited.contains(control),
                 qPrintable(QStringLiteral("Tab met again ") + describe(control)));
        visited << control;
        QTest::keyClick(window(), Qt::Key_Tab);
    }
    QCOMPARE(window()->activeFocusItem(), start);
    for (QQuickItem *control : qAsConst(controls))
        QVERIFY2(visited.contains(control),
                 qPrintable(describe(control) + QStringLiteral(" never had the focus")));
    // Once round the dialogue, its last control back to its first: one step only goes back up.
    int backwards = 0;
    QStringList steps;
    for (int i = 0; i < visited.size(); ++i) {
        QQuickItem *next = visited.at((i + 1) % visited.size());
        steps << describe(visited.at(i));
        if (visited.size() > 1 && !readsOn(visited.at(i), next))
            ++backwards;
    }
    QVERIFY2(backwards <= 1,
             qPrintable(QStringLiteral("Tab goes out of reading order: ") + steps.join(" -> ")));

    // Enter on a field, a box or a list presses the default button (none when it is disabled).
    if (!QByteArray(controlOf(controls, start)->metaObject()->className()).startsWith("ShellButton")) {
        QSignalSpy answered(modal.data(), &ModalWindow::buttonClicked);
        QTest::keyClick(window(), Qt::Key_Return);
        const bool pressable =
            defaultButton >= 0 && defaultButton < buttons.size() && buttons.at(defaultButton)->isEnabled();
        if (pressable) {
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 5000);
            QCOMPARE(answered.first().first().toInt(), defaultButton);
        } else {
            QTest::qWait(200);
            QCOMPARE(answered.size(), 0);
        }
    }
    closeDialogs();

    // Enter on each button presses that one.
    for (int index = 0; index < buttons.size(); ++index) {
        modal = openDialog(kind);
        QVERIFY(modal);
        QVERIFY((view = dialogView()));
        const QList<QQuickItem *> footer = footerButtons(view);
        QCOMPARE(footer.size(), buttons.size());
        QQuickItem *button = footer.at(index);
        if (!button->isEnabled()) {
            closeDialogs();
            continue;
        }
        for (int press = 0; press < 2 * controls.size() + 2 && !button->hasActiveFocus(); ++press)
            QTest::keyClick(window(), Qt::Key_Tab);
        QVERIFY2(button->hasActiveFocus(),
                 qPrintable(describe(button) + QStringLiteral(" never had the focus")));
        QSignalSpy answered(modal.data(), &ModalWindow::buttonClicked);
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 5000);
        QCOMPARE(answered.first().first().toInt(), index);
        closeDialogs();
    }

    // At the smallest size: the whole dialogue in the window, every button's text whole.
    modal = openDialog(kind);
    QVERIFY(modal);
    QVERIFY(WindowDriver::resizeTo(window(), window()->minimumSize(), WaitMs));
    const auto largeAgain =
        qScopeGuard([this] { WindowDriver::resizeTo(window(), QSize(1600, 1000), WaitMs); });
    QVERIFY((view = dialogView()));
    QVERIFY(WindowDriver::waitAtRest(2000));
    QVERIFY(WindowDriver::saveForViewing(
        window(), "KY_DIALOG_SCREENSHOTS",
        QStringLiteral("%1-%2.png").arg(m_locale, QString(kind).replace(' ', '-')), 300));
    const QRectF inside(QPointF(0, 0), window()->size());
    QQuickItem *box = WindowDriver::findFirst(
        view, [](QQuickItem *i) { return i->objectName() == QLatin1String("modalBox"); });
    QVERIFY(box);
    QVERIFY2(inside.contains(rectOf(box)), qPrintable(QStringLiteral("the dialogue lies out of the window")));
    for (QQuickItem *button : WindowDriver::findAll(window(), [](QQuickItem *i) {
             return QByteArray(i->metaObject()->className()).startsWith("ShellButton");
         })) {
        QVERIFY2(inside.contains(rectOf(button)),
                 qPrintable(describe(button) + QStringLiteral(" lies out of the window")));
        QQuickItem *label = WindowDriver::findFirst(button, [](QQuickItem *i) {
            return QByteArray(i->metaObject()->className()).startsWith("ShellLabel") &&
                   i->property("truncated").isValid();
        });
        QVERIFY(label);
        QVERIFY2(
            !label->property("truncated").toBool(),
            qPrintable(describe(button) +
                       QStringLiteral(" is cut: button %1 (implicit %2), label %3 (implicit %4, content %5)")
                           .arg(button->width())
                           .arg(button->implicitWidth())
                           .arg(label->width())
                           .arg(label->implicitWidth())
                           .arg(label->property("contentWidth").toReal())));
    }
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
