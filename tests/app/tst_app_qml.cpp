/*
 * Drives the QML views for modal dialogues, notifications and message boxes through their C++
 * singletons and checks both sides of the exchange. One engine and one window, built from a
 * harness QML file, serve most tests, so a modal left open by one test would disturb the next. A
 * typical test registers an object, fills it, opens it, waits for the view, sends a key and reads
 * the answer back from the C++ object. Views follow through the event loop, hence the many polling
 * QTRY checks. A message handler gathers warnings throughout, and the check after each test fails
 * if there are any.
 */
#include "KyListObject.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Every warning the QML engine or Qt prints while a test runs is a failure.
QStringList s_warnings;
// Null until initTestCase() stores the handler it replaces; cleanupTestCase() puts that one back.
QtMessageHandler s_previous = nullptr;

// Only notes the message; the verdict falls in cleanup(), so a warning fails the test that was
// running without stopping it halfway.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Warnings, critical and fatal messages count; debug and info output passes through without
    // being noted.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        s_warnings << message;
    }
    // Passed on in every case, so the text still reaches the test log.
    if (s_previous) {
        s_previous(type, context, message);
    }
}

// Returns a modal that is registered but not yet opened. Who deletes it depends on the test: with
// setDeleteAfterClose(true) it goes by itself after closing, otherwise the test has to delete it.
ModalWindow *newModal(ModalWindow::ModalType type, const QString &title)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(type);
    modal->setTitle(title);
    return modal;
}

} // namespace

// The slots share the window and the singleton handlers. Each test must close what it opens,
// because cleanup() waits for an empty queue and a hidden layer.
class TestQml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void viewsLoadStandalone_data();
    void viewsLoadStandalone();
    void simpleModalAnsweredWithEnter();
    void closedModalNeverComesBack();
    void oneViewDrawn_data();
    void oneViewDrawn();
    void textInputModal();
    void selectFromListModal();
    void unknownViewDoesNotBlockTheQueue();
    void notificationBoxLifecycle();
    void messageDialogAnswers();
    void screenshots();

private:
    // Null while the layer shows no view, so tests wait for a value before they read from it.
    QQuickItem *currentView() const;
    int shownBoxes() const;
    // Child of the test object, so it outlives the window, which cleanupTestCase() deletes by
    // hand.
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TestQml::initTestCase()
{
    s_previous = qInstallMessageHandler(collectWarnings);
    m_engine = new QQmlEngine(this);
    // Both names must be in the root context before the harness is created, since its bindings
    // look them up during creation.
    m_engine->rootContext()->setContextProperty("CppModalsHandler", ModalsHandler::getInstance());
    m_engine->rootContext()->setContextProperty("NotificationHandler", NotificationHandler::getInstance());
    // KY_TEST_DATA_DIR is a string literal set by the build; the compiler joins it to the file
    // name.
    QQmlComponent component(m_engine,
                            QUrl::fromLocalFile(QStringLiteral(KY_TEST_DATA_DIR "/ServicesHarness.qml")));
    QObject *root = component.create();
    QVERIFY2(root, qPrintable(component.errorString()));
    m_window = qobject_cast<QQuickWindow *>(root);
    QVERIFY(m_window);
    // Key presses and window grabs need a window that is really on screen, so nothing goes on
    // before it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->requestActivate();
    // Told only now, with the window there to receive them: this call makes the handlers announce
    // what is already waiting.
    NotificationHandler::getInstance()->setConnectedToGUI();
    ModalsHandler::getInstance()->setConnectedToGUI();
}

void TestQml::init()
{
    // Each test answers for its own warnings only; those noted during initTestCase() are dropped
    // here too.
    s_warnings.clear();
}

void TestQml::cleanup()
{
    // Let every fade finish, then nothing may be left in the queue.
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    QTRY_VERIFY(!m_window->property("modalsHandler").value<QQuickItem *>()->isVisible());
    // Compared last, so warnings printed during the closing fades count as well.
    QCOMPARE(s_warnings, QStringList());
}

void TestQml::cleanupTestCase()
{
    // The window goes while its engine still exists, and before the old message handler returns.
    delete m_window;
    qInstallMessageHandler(s_previous);
}

QQuickItem *TestQml::currentView() const
{
    auto *handler = m_window->property("modalsHandler").value<QQuickItem *>();
    return handler->property("currentModal").value<QQuickItem *>();
}

void TestQml::viewsLoadStandalone_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("simple") << "qrc:/Modals/SimpleModal.qml";
    QTest::newRow("text input") << "qrc:/Modals/TextInputModal.qml";
    QTest::newRow("select from list") << "qrc:/Modals/SelectFromListModal.qml";
    QTest::newRow("modal layer") << "qrc:/Modals/ModalsHandler.qml";
    QTest::newRow("notification column") << "qrc:/Notifications/NotificationsContainer.qml";
    QTest::newRow("notification") << "qrc:/Notifications/NotificationBox.qml";
}

// Runs once per row of the data function, each time with a new engine.
void TestQml::viewsLoadStandalone()
{
    // Without a main window around, the views fall back to its palette's values.
    QFETCH(QString, file);
    // This engine has none of the context properties set in initTestCase(), so a view that needs
    // them to load would warn and fail. It is declared before the object and therefore destroyed
    // after it.
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(file));
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // Lets work queued during creation run now, so its warnings still fall within this test.
    QCoreApplication::processEvents();
}

void TestQml::simpleModalAnsweredWithEnter()
{
    QPointer<ModalWindow> modal = newModal(ModalWindow::Modal_Simple, "Delete <b>this</b>?");
    // Escaping turns the name into "&lt;i&gt;a&amp;b&lt;/i&gt;.mid", so a rich text view shows the
    // tags as typed instead of setting the name in italics.
    modal->setOneBodyData("text", "The file " + QStringLiteral("<i>a&b</i>.mid").toHtmlEscaped() + " goes.");
    modal->setButtons({"Delete", "Cancel"});
    // Index into the button list: 0 is "Delete", the one Return should press.
    modal->setDefaultButton(0);
    modal->setIconType(ModalWindow::Modal_Music);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    // Attached before opening, so no click can be missed.
    QSignalSpy clicked(modal, &ModalWindow::buttonClicked);
    modal->open();
    QTRY_VERIFY(currentView());
    QCOMPARE(QQmlProperty::read(currentView(), "buttonTexts").toStringList(),
             (QStringList{"Delete", "Cancel"}));
    // Full opacity means the fade in is over; the key is sent only then.
    QTRY_COMPARE(m_window->property("modalsHandler").value<QQuickItem *>()->opacity(), 1.0);
    QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_Return);
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 0);
    // The QPointer turns null when the modal is deleted, which proves that the click both closed
    // and deleted it.
    QTRY_VERIFY(modal.isNull());
}

void TestQml::closedModalNeverComesBack()
{
    QPointer<ModalWindow> first = newModal(ModalWindow::Modal_Simple, "First");
    first->setDeleteAfterClose(true);
    first->open();
    QTRY_COMPARE(m_window->property("modalsHandler").value<QQuickItem *>()->opacity(), 1.0);
    // Another pops up while the first fades out.
    first->close();
    // Long enough for the fade out to be under way when the second modal arrives.
    QTest::qWait(100);
    ModalWindow *second = newModal(ModalWindow::Modal_Simple, "Second");
    // popup() puts a modal in front of the one shown, whereas open() lets it wait its turn, as
    // unknownViewDoesNotBlockTheQueue() relies on.
    second->popup();
    QTRY_VERIFY(first.isNull());
    // The list must hold exactly the second modal: the first was neither left in it nor put back
    // when its fade ended.
    QCOMPARE(ModalsHandler::getInstance()->openedModals(), QList<ModalWindow *>{second});
    QTRY_COMPARE(QQmlProperty::read(currentView(), "title").toString(), QStringLiteral("Second"));
    second->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    // The view goes once the layer has faded out.
    QTRY_VERIFY_WITH_TIMEOUT(!currentView(), 20000);
    // Not set to delete itself, and deleted only after its view has gone.
    delete second;
}

// Searches the whole object tree under the window. isVisible() also takes hidden parents into
// account, so a replaced view that still awaits deletion is found but not counted. Opacity plays
// no part: a box in mid-fade counts as shown.
int TestQml::shownBoxes() const
{
    int shown = 0;
    const auto boxes = m_window->findChildren<QQuickItem *>(QStringLiteral("modalBox"));
    for (const QQuickItem *box : boxes)
        shown += box->isVisible() ? 1 : 0;
    return shown;
}

// The layer draws one dialogue: the shown question announced again (as when the window takes over
// what was asked before it was up) keeps its view, and a view another question takes the place of
// leaves the picture at once, not at its deletion, which a frame drawn meanwhile would show under
// the new one.
void TestQml::oneViewDrawn_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("announced again") << false;
    QTest::newRow("replaced by another") << true;
}

void TestQml::oneViewDrawn()
{
    QFETCH(bool, replaced);
    ModalWindow *first = newModal(ModalWindow::Modal_Simple, "First");
    first->setOneBodyData("text", "One question");
    first->open();
    QTRY_COMPARE(m_window->property("modalsHandler").value<QQuickItem *>()->opacity(), 1.0);
    // Guarded, so if the view were destroyed and built anew, this would be null and the comparison
    // below would fail instead of using a dead pointer.
    const QPointer<QQuickItem> view = currentView();
    QVERIFY(view);
    QCOMPARE(shownBoxes(), 1);

    ModalWindow *second = nullptr;
    if (replaced) {
        second = newModal(ModalWindow::Modal_Simple, "Second");
        second->popup();
    } else {
        // Announces the open modal a second time, which must not build a second view.
        ModalsHandler::getInstance()->setConnectedToGUI();
    }
    // No events are processed between the call above and this count, so the old view has to be
    // hidden within the call itself.
    QCOMPARE(shownBoxes(), 1);
    if (!replaced)
        QCOMPARE(currentView(), view.data());
    // Gives deferred deletions and queued signals time to run; the count must not change
    // afterwards either.
    QTest::qWait(50);
    QCOMPARE(shownBoxes(), 1);

    if (second) {
        second->close();
        // The modal that was pushed aside stayed open all along and is now alone in the list.
        QTRY_COMPARE(ModalsHandler::getInstance()->openedModals(), QList<ModalWindow *>{first});
    }
    first->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!currentView(), 20000);
    delete second;
    delete first;
}

// Follows typed text from the field to the modal's output. The field starts with "Li" and takes
// six characters, so typing "ve stage" gives "Live s" and the last four characters are refused.
void TestQml::textInputModal()
{
    ModalWindow *modal = newModal(ModalWindow::Modal_TextInput, "Name");
    modal->setBodyData({{"text", "New list name"}, {"defaultInput", "Li"}, {"maximumLength", 6}});
    modal->open();
    QTRY_VERIFY(currentView());
    // No buttons were set, so these two come from the view itself.
    QCOMPARE(QQmlProperty::read(currentView(), "buttonTexts").toStringList(), (QStringList{"Ok", "Cancel"}));
    QTRY_COMPARE(m_window->property("modalsHandler").value<QQuickItem *>()->opacity(), 1.0);
    // Keys go to the item with active focus; typing before the text field has it would lose
    // characters.
    QTRY_VERIFY(m_window->activeFocusItem() && m_window->activeFocusItem()->inherits("QQuickTextInput"));
    // Puts the cursor behind "Li" and drops any selection, so the typed text is added to the
    // default and does not replace it.
    QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_End);
    for (QChar c : QStringLiteral("ve stage")) {
        QTest::keyClick(static_cast<QWindow *>(m_window), c.toLatin1());
    }
    // Created after the typing, so it counts just the click made by Enter.
    QSignalSpy clicked(modal, &ModalWindow::buttonClicked);
    QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_Enter);
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 0);
    // The field kept to its six characters; what was typed is in the output.
    QCOMPARE(modal->outData().value("input").toString(), QStringLiteral("Live s"));
    modal->setOutData({});
    modal->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    delete modal;
}

// Covers an empty list first, then a list of two entries where the view has to choose one by
// itself.
void TestQml::selectFromListModal()
{
    ModalWindow *empty = newModal(ModalWindow::Modal_SelectFromList, "Choose");
    empty->setBodyData(
        {{"description", "Pick one"}, {"emptyDescription", "Nothing to pick"}, {"model", QVariantList()}});
    // With nothing to pick, the view offers only "Ok" and disregards the buttons set here.
    empty->setButtons({"ignored"});
    empty->open();
    QTRY_VERIFY(currentView());
    QCOMPARE(QQmlProperty::read(currentView(), "buttonTexts").toStringList(), QStringList{"Ok"});
    QTRY_COMPARE(m_window->property("modalsHandler").value<QQuickItem *>()->opacity(), 1.0);
    QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_Return);
    QTRY_COMPARE(empty->getClickedButton(), 0);
    // The key must be present with a null value, so a caller can tell "answered without a choice"
    // from "no output written".
    QVERIFY(empty->outData().contains("selectedList"));
    QVERIFY(empty->outData().value("selectedList").isNull());
    empty->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    delete empty;

    // These live on the stack and the model holds plain pointers to them, so the modal is closed
    // and deleted before they go out of scope. They have no parent that could delete them.
    KyListObject a(KyModelDisplayData(false, false, true, "Drums", {}), nullptr);
    KyListObject b(KyModelDisplayData(false, false, true, "<b>Live</b>", {}), nullptr);
    ModalWindow *modal = newModal(ModalWindow::Modal_SelectFromList, "Choose");
    modal->setBodyData({{"description", "Pick one"},
                        {"model", QVariantList{QVariant::fromValue(&a), QVariant::fromValue(&b)}}});
    modal->open();
    QTRY_VERIFY(currentView());
    QCOMPARE(QQmlProperty::read(currentView(), "buttonTexts").toStringList(), (QStringList{"Ok", "Cancel"}));
    // Checked before any key is sent: the first entry is chosen as soon as the view is up.
    QTRY_COMPARE(modal->outData().value("selectedList").value<QObject *>(), &a);
    QTRY_COMPARE(m_window->property("modalsHandler").value<QQuickItem *>()->opacity(), 1.0);
    QTest::keyClick(static_cast<QWindow *>(m_window), Qt::Key_Return);
    QTRY_COMPARE(modal->getClickedButton(), 0);
    // Answering must keep the choice made earlier.
    QCOMPARE(modal->outData().value("selectedList").value<QObject *>(), &a);
    modal->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    delete modal;
}

void TestQml::unknownViewDoesNotBlockTheQueue()
{
    // A kind without a view (the numbers between the kinds have none).
    ModalWindow *missing = newModal(ModalWindow::ModalType(12), "Missing");
    ModalWindow *next = newModal(ModalWindow::Modal_Simple, "Next");
    // Opened first, so it stands at the head of the queue and the second has to wait behind it.
    missing->open();
    next->open();
    // Exactly one warning is expected, and it is cleared once checked, or cleanup() would fail the
    // test.
    QTRY_COMPARE(s_warnings.size(), 1);
    QVERIFY2(s_warnings.first().contains("Unknown modal type"), qPrintable(s_warnings.first()));
    s_warnings.clear();
    missing->close();
    // The next modal gets its view although the one before it never had any.
    QTRY_COMPARE(QQmlProperty::read(currentView(), "title").toString(), QStringLiteral("Next"));
    next->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    delete missing;
    delete next;
}

// Follows one box from registration, when it exists but is hidden, through opening to its removal
// together with the notification.
void TestQml::notificationBoxLifecycle()
{
    auto *container = m_window->property("notificationsContainer").value<QQuickItem *>();
    Notification *n = NotificationHandler::getInstance()->registerNewNotification(Notification::Sound,
                                                                                  "Import of <b>x</b>", 0);
    QPointer<Notification> guard = n;
    QList<QQuickItem *> boxes = container->findChildren<QQuickItem *>();
    QQuickItem *box = nullptr;
    // The search runs again on each poll, because the box may be created after registration
    // returns. It is recognised by its cppObj property, and the inner parentheses let the macro
    // test the assigned pointer.
    QTRY_VERIFY((box = [&]() -> QQuickItem * {
        for (QQuickItem *item : container->findChildren<QQuickItem *>()) {
            if (item->property("cppObj").value<QObject *>() == n) {
                return item;
            }
        }
        return nullptr;
    }()));
    QPointer<QQuickItem> boxGuard = box;
    QVERIFY(!box->isVisible());
    // Changed after the box was built, so these reach it through its bindings; a binding that
    // fails prints a warning and fails the test.
    n->setType(Notification::Warning);
    n->setProgressVisible(true);
    n->setMaxProgressValue(10);
    n->setProgress(4);
    n->setButtons({"Retry", "Cancel"});
    n->setHasCloseButton(true);
    n->open();
    QTRY_COMPARE(box->opacity(), 1.0);
    QVERIFY(box->isVisible());
    // Announced again when the interface connects: still one box.
    NotificationHandler::getInstance()->setConnectedToGUI();
    int count = 0;
    for (QQuickItem *item : container->findChildren<QQuickItem *>()) {
        count += item->property("cppObj").value<QObject *>() == n ? 1 : 0;
    }
    QCOMPARE(count, 1);
    // Even with no delay the deletion is awaited, not assumed: first the C++ object must go, then
    // the box that showed it.
    n->deleteAfterDelay(0);
    QTRY_VERIFY(guard.isNull());
    QTRY_VERIFY(boxGuard.isNull());
}

void TestQml::messageDialogAnswers()
{
    // The box the window makes for a question: clicking its button answers the question.
    MessageDialogAnnouncer *announcer = MessageDialogAnnouncer::getInstance();
    QPointer<QObject> box;
    // Queued, as for a question from a worker: the box is made once the question waits.
    const QMetaObject::Connection shown = connect(
        announcer, &MessageDialogAnnouncer::showMessageDialog, this,
        [&](int boxId, int icon, QString title, QString text, QString, QString, int buttons) {
            QQmlComponent component(m_engine, QUrl("qrc:/MessageDialogHandler.qml"));
            QVariantMap properties{{"answers", QVariant::fromValue<QObject *>(announcer)},
                                   {"boxId", boxId},
                                   {"icon", icon},
                                   {"title", title},
                                   {"text", text},
                                   {"standardButtons", buttons}};
            // A failed check below must not leave the question waiting for ever.
            auto release = qScopeGuard([&]() {
                // QVERIFY only returns from the lambda, which would leave exec() waiting. The
                // guard runs on every way out and rejects the question if a check has failed.
                if (QTest::currentTestFailed())
                    announcer->reject(boxId, 0);
            });
            // Initial properties are set before the component completes, so its bindings and
            // start-up code already see them.
            box = component.createWithInitialProperties(properties, m_engine->rootContext());
            QVERIFY2(box, qPrintable(component.errorString()));
            // As when the main window creates it from QML: the box may remove itself.
            QQmlEngine::setObjectOwnership(box, QQmlEngine::JavaScriptOwnership);
            QTRY_VERIFY(box->property("visible").toBool());
            // Evaluated in the box's own context, where its imports make StandardButton known.
            QQmlExpression click(qmlContext(box), box, "click(StandardButton.YesToAll)");
            click.evaluate();
            // A script error is not thrown into C++; it has to be asked for.
            QVERIFY(!click.hasError());
        },
        Qt::QueuedConnection);
    MessageDialog question(QMessageBox::Question, "Overwrite?", "x.mid exists", QString(), QString(),
                           QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No);
    // exec() gives the role and getClickedButton() the button. Yes and YesToAll share YesRole, so
    // only the second check tells which one was clicked.
    QCOMPARE(question.exec(), QMessageBox::YesRole);
    disconnect(shown);
    QCOMPARE(question.getClickedButton(), int(QMessageBox::YesToAll));
    // The box must remove itself once the question is answered.
    QTRY_VERIFY(box.isNull());
    // Whatever the platform's message box prints about itself is not ours to judge.
    s_warnings.clear();
}

void TestQml::screenshots()
{
    // Pictures of each service's view, for a person to look at; taken when asked for.
    const QString folder = qEnvironmentVariable("KY_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        QSKIP("Set KY_SCREENSHOT_DIR to save pictures of the views");
    }
    // Creates missing parent folders too, and succeeds if the folder is already there.
    QDir().mkpath(folder);
    auto grab = [&](const QString &name) {
        // Gives fades time to end, so the picture shows the finished view. A failed save marks the
        // test as failed but returns only from this lambda, so the remaining pictures are still
        // tried.
        QTest::qWait(500);
        QVERIFY(m_window->grabWindow().save(folder + "/" + name + ".png"));
    };
    Notification *n = NotificationHandler::getInstance()->registerNewNotification(
        Notification::KyZidur, "Sending 3 ze-vorods to di-ridev I", 0);
    n->setProgressVisible(true);
    n->setMaxProgressValue(3);
    n->setProgress(1);
    n->setDetails("Grand piano");
    n->setHasCloseButton(true);
    n->setButtons({"Cancel"});
    n->open();
    Notification *e = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Music, "Export failed: disk full", 0);
    e->setType(Notification::Error);
    e->open();
    grab("notification");
    // Removed before the modals open, so the boxes do not appear in the later pictures.
    delete n;
    delete e;

    ModalWindow *simple = newModal(ModalWindow::Modal_Simple, "Conflict");
    simple->setIconType(ModalWindow::Modal_Sound);
    simple->setOneBodyData("text", "A ze-vorod named <b>Grand piano</b> already exists.");
    simple->setButtons({"Cancel", "Replace", "Keep both"});
    // Counted from 0, so "Keep both" is the default here.
    simple->setDefaultButton(2);
    simple->setHasApplyToAllCheckBox(true);
    simple->setOneFooterData("error", "Could not read the file");
    simple->open();
    grab("modal_simple");
    simple->close();
    // Each modal has to leave the queue before the next opens, or the next would wait behind it
    // and the picture would show the wrong one.
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());

    ModalWindow *busy = newModal(ModalWindow::Modal_Simple, "Please wait while we get everything ready");
    busy->setBusy(true);
    busy->setOneBodyData("text", "Loading local database...");
    busy->open();
    grab("modal_busy");
    busy->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());

    ModalWindow *input = newModal(ModalWindow::Modal_TextInput, "New list");
    input->setBodyData({{"text", "Name of the new list"}, {"defaultInput", "Live"}});
    input->open();
    grab("modal_text_input");
    input->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());

    // As in selectFromListModal(), the entries must outlive the modal whose model points to them.
    KyListObject a(KyModelDisplayData(false, false, true, "Drums", {}), nullptr);
    KyListObject b(KyModelDisplayData(false, false, true, "Live", {}), nullptr);
    ModalWindow *select = newModal(ModalWindow::Modal_SelectFromList, "Add to list");
    select->setBodyData({{"description", "Choose the list"},
                         {"model", QVariantList{QVariant::fromValue(&a), QVariant::fromValue(&b)}}});
    select->open();
    grab("modal_select_from_list");
    select->close();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    // None of the four deletes itself on closing, so the test does it at the end.
    delete simple;
    delete busy;
    delete input;
    delete select;
}

// Supplies main() with the application object the widgets message box needs. The moc file is
// included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestQml)
#include "tst_app_qml.moc"
