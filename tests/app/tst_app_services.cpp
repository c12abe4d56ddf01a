/*
 * Exercises the notifications, modal windows, message boxes and file dialog start folders that the
 * program shows its user, both from the GUI thread and from worker threads. A worker's request is
 * carried to the GUI thread, where the question runs a nested event loop while the worker is
 * blocked; the tests play the user from timers and signal handlers inside that loop. The handlers
 * are singletons that live through the whole run, so each test has to delete what it registered,
 * empty the modal queue and cut connections that refer to its locals. The tests that start workers
 * must keep the GUI event loop turning, or the blocked calls never return.
 */
#include "../support/KyWait.h"
#include "KyFileDialog.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs a function on a thread of its own, as a worker does, and keeps its result.
class WorkerThread : public QThread
{
public:
    // The function runs on the new thread, so whatever it captures by reference must outlive the
    // thread and be read only once it has finished.
    explicit WorkerThread(std::function<int()> work)
        : m_work(std::move(work))
    {}
    // Stays at -100 until the function has returned, which none of the expected answers equals.
    // The GUI thread reads it after isFinished(), so no lock is needed.
    int result = -100;

protected:
    void run() override { result = m_work(); }

private:
    std::function<int()> m_work;
};

// The calls by name every worker makes.
Notification *registerNotificationByName(Notification::Category category, const QString &text, int duration)
{
    Notification *notification = nullptr;
    // A blocking queued call is what lets a return value come back from another thread. It must
    // not be made from the handler's own thread, which would wait for itself, and the handler's
    // thread must be running its event loop.
    const bool ok = QMetaObject::invokeMethod(
        NotificationHandler::getInstance(), "registerNewNotification", Qt::BlockingQueuedConnection,
        Q_RETURN_ARG(Notification *, notification), Q_ARG(Notification::Category, category),
        Q_ARG(QString, text), Q_ARG(int, duration));
    // A call that could not be made, for example because no invokable method matches the name and
    // argument types, gives null and not a half-made object.
    return ok ? notification : nullptr;
}

// Has the modal created on the handler's thread, under the same conditions as the notification
// above: called from another thread, with the handler's event loop running. Null means the call
// failed.
ModalWindow *registerModalByName(ModalWindow::ModalType type)
{
    ModalWindow *modal = nullptr;
    const bool ok = QMetaObject::invokeMethod(
        ModalsHandler::getInstance(), "registerNewModal", Qt::BlockingQueuedConnection,
        Q_RETURN_ARG(ModalWindow *, modal), Q_ARG(ModalWindow::ModalType, type));
    return ok ? modal : nullptr;
}

// Runs exec() on the thread the object lives in and blocks the caller until the question is
// answered or cancelled. An answer of -100 means that exec() could not be called at all, as
// distinct from any button index.
int execByName(QObject *object)
{
    int answer = -100;
    QMetaObject::invokeMethod(object, "exec", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, answer));
    return answer;
}

// Disconnects when the test function returns, also on a failed check.
struct ScopedConnection
{
    // A ScopedConnection is declared after the locals its lambda refers to, so it is destroyed,
    // and the lambda cut off, before they go.
    QMetaObject::Connection connection;
    ~ScopedConnection() { QObject::disconnect(connection); }
};

// Records what the interface is told, as "show <title>" and "close".
struct ViewLog
{
    // Events in the order they were signalled. Tests compare the whole list, so an extra or
    // repeated announcement fails as well as a missing one.
    QStringList events;
    // Both connections are kept because the lambdas have no context object: nothing but the
    // destructor stops them from writing into a log that is gone.
    QMetaObject::Connection shown;
    QMetaObject::Connection closed;
    ViewLog()
    {
        ModalsHandler *handler = ModalsHandler::getInstance();
        // A change to no modal would be written as "show null", so that it stands out in the
        // compared list and does not crash the recorder.
        shown = QObject::connect(handler, &ModalsHandler::currentModalChanged, [this](ModalWindow *m) {
            events << QStringLiteral("show ") + (m ? m->title() : QStringLiteral("null"));
        });
        closed = QObject::connect(handler, &ModalsHandler::currentModalClosed,
                                  [this]() { events << QStringLiteral("close"); });
    }
    ~ViewLog()
    {
        QObject::disconnect(shown);
        QObject::disconnect(closed);
    }
};

// Keeps the order of the queue, the shown modal first, so tests can compare positions by title.
QStringList titles(const QList<ModalWindow *> &modals)
{
    QStringList list;
    for (ModalWindow *modal : modals) {
        list << modal->title();
    }
    return list;
}

// Empties the queue the way the interface would: close the current, report its view closed.
void drainModals()
{
    ModalsHandler *handler = ModalsHandler::getInstance();
    // Both calls are needed in a round: a closed current modal stays listed until its view reports
    // closed, and the next one is shown only then. The limit of 20 rounds ends the loop if a modal
    // refuses to leave.
    for (int guard = 0; guard < 20 && !handler->openedModals().isEmpty(); ++guard) {
        handler->closeModal(handler->openedModals().first());
        handler->viewClosed();
    }
    // Carries out the deletions that closing scheduled now, since deleteLater() would otherwise
    // wait for some later event loop, possibly in another test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test runs these slots in the order they are declared, on one object. A connection made with
// `this` as context therefore outlives the test function that made it unless it is cut by hand.
class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void notificationSetters();
    void notificationAutoClose();
    void notificationDeleteAfterDelay();
    void notificationAnnouncedAgainWhenConnected();
    void notificationShownAgainReplacesItsCopy_data();
    void notificationShownAgainReplacesItsCopy();
    void notificationAnsweredFromWorker();
    void modalSetters();
    void modalQueue_data();
    void modalQueue();
    void modalRefusalsAreLogged();
    void modalDeletedByOwnerLeavesQueue();
    void modalViewClickAnsweredAfterItsHandler();
    void modalAnsweredFromWorker();
    void questionOwnerDeletesDuringExec();
    void modalCloseOnButtonClicked();
    void messageBoxFromWorker_data();
    void messageBoxFromWorker();
    void messageBoxOnGuiThread();
    void secondAnswerAfterWorkerLeft_data();
    void secondAnswerAfterWorkerLeft();
    void lateAnswerIsIgnored();
    void dialogStartFolder_data();
    void dialogStartFolder();
    // Shutdown cancels for good: these run last.
    void shutdownEndsPendingQuestions();
};

void TestServices::notificationSetters()
{
    Notification *n =
        NotificationHandler::getInstance()->registerNewNotification(Notification::Sound, "x", 0);
    QCOMPARE(n->getOpened(), false);
    QCOMPARE(n->type(), Notification::Info);
    QCOMPARE(n->clickedButton(), -1);

    // The spies start after registration, so each count below belongs to the setters alone.
    // Setting 25 twice signals once: an unchanged progress is not announced.
    QSignalSpy progress(n, &Notification::progressChanged);
    QSignalSpy max(n, &Notification::maxProgressValueChanged);
    QSignalSpy details(n, &Notification::detailsChanged);
    n->setProgress(25);
    QCOMPARE(progress.count(), 1);
    n->setProgress(25);
    QCOMPARE(progress.count(), 1);
    // The maximum clamps the progress first, and always announces itself.
    QList<QByteArray> order;
    connect(n, &Notification::progressChanged, this, [&order]() { order << "progress"; });
    connect(n, &Notification::maxProgressValueChanged, this, [&order]() { order << "max"; });
    // The progress of 25 is above the new maximum of 10, so it is lowered to 10 and told first; a
    // listener has the lowered progress before it hears of the smaller maximum.
    n->setMaxProgressValue(10);
    QCOMPARE(n->getProgress(), 10);
    QCOMPARE(order, (QList<QByteArray>{"progress", "max"}));
    // The same maximum again still signals, which makes two in all. This differs from the
    // progress, the details and the buttons, where a repeated value is silent.
    n->setMaxProgressValue(10);
    QCOMPARE(max.count(), 2);

    QSignalSpy secondaryMax(n, &Notification::secondaryMaxProgressValueChanged);
    n->setSecondaryProgress(7);
    // A secondary maximum of 0 is silent here, unlike the repeated main maximum. The following 5
    // lowers the secondary progress from 7 to 5 and signals once.
    n->setSecondaryMaxProgressValue(0);
    QCOMPARE(secondaryMax.count(), 0);
    n->setSecondaryMaxProgressValue(5);
    QCOMPARE(n->getSecondaryProgress(), 5);
    QCOMPARE(secondaryMax.count(), 1);

    n->setDetails("a");
    n->setDetails("a");
    QCOMPARE(details.count(), 1);
    QSignalSpy buttons(n, &Notification::buttonsChanged);
    n->setButtons({"Retry", "Cancel"});
    n->setButtons({"Retry", "Cancel"});
    QCOMPARE(buttons.count(), 1);

    // Clicking a button keeps the notification open; close always announces itself.
    n->open();
    QSignalSpy clicked(n, &Notification::buttonClicked);
    n->handleButtonClicked(1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(n->clickedButton(), 1);
    QVERIFY(n->getOpened());
    // Created while the notification is open, so both closings are counted although the second
    // changes nothing.
    QSignalSpy opened(n, &Notification::openedChanged);
    n->close();
    n->close();
    QCOMPARE(opened.count(), 2);
    QVERIFY(!n->getOpened());
    // The handler outlives the test, so the notification is deleted by hand; a later test counts
    // exactly which ones are announced again.
    delete n;
}

void TestServices::notificationAutoClose()
{
    NotificationHandler *handler = NotificationHandler::getInstance();
    // Three durations: 1 closes by itself within the 3000 ms allowed, while 0 and -1 both mean
    // that no timer closes the notification.
    Notification *timed = handler->registerNewNotification(Notification::Music, "timed", 1);
    Notification *untimed = handler->registerNewNotification(Notification::Music, "untimed", 0);
    Notification *negative = handler->registerNewNotification(Notification::Music, "negative", -1);
    timed->open();
    untimed->open();
    negative->open();
    QTRY_VERIFY_WITH_TIMEOUT(!timed->getOpened(), 3000);
    // Opened again, it closes again a duration later.
    timed->open();
    QVERIFY(timed->getOpened());
    QTRY_VERIFY_WITH_TIMEOUT(!timed->getOpened(), 3000);
    // Checked after the timed one has run its duration twice, so a timer wrongly started for 0 or
    // -1 would have had time to fire.
    QVERIFY(untimed->getOpened());
    QVERIFY(negative->getOpened());
    // The close icon hides it and says so first.
    QSignalSpy closeClicked(untimed, &Notification::closeButtonClicked);
    untimed->handleCloseButtonClicked();
    QCOMPARE(closeClicked.count(), 1);
    QVERIFY(!untimed->getOpened());
    delete timed;
    delete untimed;
    delete negative;
}

void TestServices::notificationDeleteAfterDelay()
{
    // A QPointer turns null when its object is deleted, so the test can watch the deletion without
    // touching freed memory.
    QPointer<Notification> n =
        NotificationHandler::getInstance()->registerNewNotification(Notification::KyZidur, "done", 0);
    n->open();
    // Deletion goes in two stages: the delay closes the notification from the event loop, and the
    // object goes only once viewClosed() reports that its box is gone.
    n->deleteAfterDelay(0);
    QTRY_VERIFY(!n->getOpened());
    // Closed but still alive: a box that is fading out can go on reading the notification's text.
    QVERIFY(n);
    n->viewClosed();
    QTRY_VERIFY(n.isNull());

    // Without the mark, a closed view leaves the notification alive.
    Notification *kept =
        NotificationHandler::getInstance()->registerNewNotification(Notification::KyZidur, "k", 0);
    kept->viewClosed();
    // If viewClosed() had scheduled a deletion, it would happen here and not unnoticed in a later
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(kept->parent() == NotificationHandler::getInstance());
    delete kept;
}

void TestServices::notificationAnnouncedAgainWhenConnected()
{
    NotificationHandler *handler = NotificationHandler::getInstance();
    Notification *a = handler->registerNewNotification(Notification::World, "a", 0);
    Notification *b = handler->registerNewNotification(Notification::World, "b", 0);
    // Created after both registrations, so that it counts only what setConnectedToGUI() announces:
    // the notifications already registered, in their order. The exact count of 2 depends on
    // earlier tests having deleted theirs.
    QSignalSpy announced(handler, &NotificationHandler::newNotificationRegistered);
    handler->setConnectedToGUI();
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(0).at(0).value<Notification *>(), a);
    QCOMPARE(announced.at(1).at(0).value<Notification *>(), b);
    QVERIFY(handler->isConnectedToGUI());
    delete a;
    delete b;
}

void TestServices::notificationShownAgainReplacesItsCopy_data()
{
    QTest::addColumn<int>("newerType");
    QTest::addColumn<QString>("newerDetails");
    QTest::addColumn<bool>("olderWithProgress");
    QTest::addColumn<QStringList>("newerButtons");
    QTest::addColumn<bool>("olderStays");
    // Must stay equal to the details that the test function gives the older notification, or the
    // row "same failure" would no longer describe a copy.
    const QString details = QStringLiteral("No audio output is available.");
    // The one row where the older notification gives way. Each row after it changes a single
    // property, and that one difference is enough to keep both on screen.
    QTest::newRow("same failure") << int(Notification::Error) << details << false << QStringList() << false;
    QTest::newRow("other details") << int(Notification::Error) << QStringLiteral("Stopped.") << false
                                   << QStringList() << true;
    QTest::newRow("other kind") << int(Notification::Warning) << details << false << QStringList() << true;
    QTest::newRow("older follows a progress")
        << int(Notification::Error) << details << true << QStringList() << true;
    QTest::newRow("newer asks a question")
        << int(Notification::Error) << details << false << QStringList{"Retry", "Cancel"} << true;
}

// The same message shown again takes the place of the shown one: it is closed (and goes with
// its box when marked for deletion), while the new one is shown. Messages that differ, or that
// follow a progress or ask something, stay side by side.
void TestServices::notificationShownAgainReplacesItsCopy()
{
    QFETCH(int, newerType);
    QFETCH(QString, newerDetails);
    QFETCH(bool, olderWithProgress);
    QFETCH(QStringList, newerButtons);
    QFETCH(bool, olderStays);
    NotificationHandler *handler = NotificationHandler::getInstance();
    // Opened with a duration of -1, so no timer can close it: if it is found closed, the newer one
    // replaced it.
    QPointer<Notification> older = handler->registerNewNotification(Notification::Sound, "Can't play", -1);
    older->setType(Notification::Error);
    older->setDetails(QStringLiteral("No audio output is available."));
    older->setProgressVisible(olderWithProgress);
    older->setDeleteAfterClosed(true);
    older->open();
    // Another message, shown meanwhile, is never touched.
    Notification *unrelated = handler->registerNewNotification(Notification::Sound, "Exported", -1);
    unrelated->open();

    QPointer<Notification> newer = handler->registerNewNotification(Notification::Sound, "Can't play", -1);
    newer->setType(Notification::Type(newerType));
    newer->setDetails(newerDetails);
    newer->setButtons(newerButtons);
    // The newer message is opened only when its kind, details and buttons are set, so what the
    // older one is compared with is complete.
    newer->open();
    QVERIFY(newer->getOpened());
    QVERIFY(unrelated->getOpened());
    QCOMPARE(older->getOpened(), olderStays);
    if (!olderStays) {
        // Its box fades out, then reports it: the notification goes.
        older->viewClosed();
        QTRY_VERIFY(older.isNull());
    }
    // A QPointer whose object has gone gives null, and deleting null does nothing, so the same
    // lines serve the rows where the older one was deleted and those where it stayed.
    delete older.data();
    delete newer.data();
    delete unrelated;
}

void TestServices::notificationAnsweredFromWorker()
{
    // exec() nests an event loop on this thread, so the "user" acts from timers inside it.
    QPointer<Notification> seen;
    bool stillWaitingAfterHide = false;
    connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
            [&](Notification *n) {
                seen = n;
                // Opening starts the scripted user. The early return skips the changes caused by
                // hiding the box and by the worker's final close, which would otherwise start the
                // script again.
                connect(n, &Notification::openedChanged, this, [&, n]() {
                    if (!n->getOpened() || n->clickedButton() != -1) {
                        return;
                    }
                    // Runs 30 ms after opening, and the button comes 30 ms after the hiding, which
                    // gives exec() the time to end wrongly if hiding counted as an answer. With
                    // `n` as context, the timers die with the notification.
                    QTimer::singleShot(30, n, [&, n]() {
                        // Hiding it does not answer; a button does.
                        n->handleCloseButtonClicked();
                        QTimer::singleShot(30, n, [&, n]() {
                            // -1 is the value before any click, so this records that the hidden
                            // notification is still unanswered just before the button is pressed.
                            stillWaitingAfterHide = n->clickedButton() == -1;
                            n->handleButtonClicked(0);
                        });
                    });
                });
            });
    WorkerThread worker([]() {
        Notification *n = registerNotificationByName(Notification::KyZidur, "Transfer failed", 0);
        if (!n) {
            return -50;
        }
        // Blocking, so the buttons are there before the box is opened.
        QMetaObject::invokeMethod(n, "setButtons", Qt::BlockingQueuedConnection,
                                  Q_ARG(QStringList, QStringList({"Retry", "Cancel"})));
        // Queued and not waited for, yet it still runs before exec(): calls posted from one thread
        // to the same object keep their order.
        QMetaObject::invokeMethod(n, "open", Qt::QueuedConnection);
        const int answer = execByName(n);
        QMetaObject::invokeMethod(n, "close", Qt::QueuedConnection);
        return answer;
    });
    worker.start();
    // Waiting here runs the event loop that serves the worker's blocked calls. A plain wait() on
    // the thread would leave both threads waiting for each other.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    QCOMPARE(worker.result, 0);
    QVERIFY(stillWaitingAfterHide);
    QVERIFY(seen);
    // Although a worker asked for it, the notification belongs to the GUI thread, where its
    // signals and timers are handled.
    QVERIFY(seen->thread() == thread());
    QCOMPARE(seen->getText(), QStringLiteral("Transfer failed"));
    // The worker only queued its close() before leaving, so it may still be pending at this point.
    QTRY_VERIFY(!seen->getOpened());
    // The lambda on the handler refers to locals of this function, and the next registration
    // anywhere would call it.
    disconnect(NotificationHandler::getInstance(), nullptr, this, nullptr);
    delete seen.data();
}

void TestServices::modalSetters()
{
    ModalWindow *m = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_TextInput);
    QCOMPARE(m->type(), ModalWindow::Modal_TextInput);
    QCOMPARE(m->maxProgressValue(), -1);
    QCOMPARE(m->defaultButton(), -1);
    QVERIFY(m->enabled());
    QCOMPARE(m->dontShowAgainText(), QStringLiteral("Don't show me again"));
    // Registering only creates the modal; nothing is queued until it is opened.
    QVERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());

    m->setProgress(5);
    QList<QByteArray> order;
    connect(m, &ModalWindow::progressChanged, this,
            [&order](int v) { order << "progress " + QByteArray::number(v); });
    connect(m, &ModalWindow::maxProgressValueChanged, this,
            [&order](int v) { order << "max " + QByteArray::number(v); });
    // The maximum is still -1 when the progress becomes 5, so it is not limited then. A maximum of
    // 2 lowers it to 2 and is told after it; the repeated 2 is silent, unlike a notification's
    // maximum.
    m->setMaxProgressValue(2);
    m->setMaxProgressValue(2);
    QCOMPARE(order, (QList<QByteArray>{"progress 2", "max 2"}));

    QSignalSpy body(m, &ModalWindow::bodyDataChanged);
    m->setOneBodyData("text", "hello");
    m->setOneBodyData("text", "hello");
    // The whole map set here equals what setOneBodyData() has built, so the two setters are seen
    // to share one map and one check for change: still a single signal.
    m->setBodyData({{"text", "hello"}});
    QCOMPARE(body.count(), 1);
    // Adds a key beside "text" and keeps the old one, so the signal carries a map of two entries.
    m->setOneBodyData("textAlign", "left");
    QCOMPARE(body.count(), 2);
    QCOMPARE(body.last().at(0).toMap().size(), 2);

    QSignalSpy footer(m, &ModalWindow::footerDataChanged);
    m->setOneFooterData("error", "bad");
    m->setOneFooterData("error", "bad");
    QCOMPARE(footer.count(), 1);
    QSignalSpy buttons(m, &ModalWindow::buttonsChanged);
    m->setButtons({"Ok"});
    m->setButtons({"Ok"});
    QCOMPARE(buttons.count(), 1);
    delete m;
}

void TestServices::modalQueue_data()
{
    // A step is a verb and one or two names. A name ending in "*" is marked for deletion after
    // closing, and "~" makes it busy. "view" reports that the shown view has closed. The events
    // are ViewLog's, the queue is what stays listed, and the last column names the modals that
    // were deleted.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QStringList>("deleted");

    QTest::newRow("first opened is shown at once")
        << QStringList{"open A"} << QStringList{"show A"} << QStringList{"A"} << QStringList{};
    // Opening B shows nothing, since A is up. Closing A signals "close" but leaves it listed, and
    // it is the report of its view that removes it and shows B.
    QTest::newRow("second waits, shown once the first view closed")
        << QStringList{"open A", "open B", "close A", "view"} << QStringList{"show A", "close", "show B"}
        << QStringList{"B"} << QStringList{};
    QTest::newRow("closed current stays listed until its view closed")
        << QStringList{"open A", "close A", "open A"} << QStringList{"show A", "close"} << QStringList{"A"}
        << QStringList{};
    // B* was never on screen, so it has no view to wait for: no "close" is signalled and it is
    // deleted at once.
    QTest::newRow("closing a waiting modal removes and deletes it")
        << QStringList{"open A", "open B*", "close B*"} << QStringList{"show A"} << QStringList{"A"}
        << QStringList{"B*"};
    // The popup goes to the front, making the queue B, A. When B's view has closed, A is announced
    // a second time because the interface has to build its view again.
    QTest::newRow("popup shows at once and the covered one comes back")
        << QStringList{"open A", "popup B", "close B", "view"}
        << QStringList{"show A", "show B", "close", "show A"} << QStringList{"A"} << QStringList{};
    // A* carries the deletion mark, yet the last column is empty: being replaced is not being
    // closed, so its owner still has to delete it.
    QTest::newRow("replacing the current shows the new one and keeps the old alive")
        << QStringList{"open A*", "replace A* B"} << QStringList{"show A*", "show B"} << QStringList{"B"}
        << QStringList{};
    // C takes over B's position behind A, and nothing is announced because the shown modal has not
    // changed.
    QTest::newRow("replacing a waiting modal takes its place")
        << QStringList{"open A", "open B", "replace B C"} << QStringList{"show A"} << QStringList{"A", "C"}
        << QStringList{};
    QTest::newRow("replacing an unlisted modal opens the new one")
        << QStringList{"replace A B"} << QStringList{"show B"} << QStringList{"B"} << QStringList{};
    QTest::newRow("deleted after its view closed when marked")
        << QStringList{"open A*", "close A*", "view"} << QStringList{"show A*", "close"} << QStringList{}
        << QStringList{"A*"};
    QTest::newRow("view closed with nothing listed does nothing")
        << QStringList{"view"} << QStringList{} << QStringList{} << QStringList{};
    // The popup covers A* before A*'s view could report. When B goes, A* must not be shown again,
    // and although its own view never reported closed it is still deleted.
    QTest::newRow("modal closed during its fade-out never comes back")
        << QStringList{"open A*", "close A*", "popup B", "close B", "view"}
        << QStringList{"show A*", "close", "show B", "close"} << QStringList{} << QStringList{"A*"};
    // Three are listed when B goes: B, the already closed A and the waiting C. A is passed over
    // and removed, so C is the next one announced.
    QTest::newRow("a closing modal waiting behind a popup is skipped")
        << QStringList{"open A", "open C", "close A", "popup B", "close B", "view"}
        << QStringList{"show A", "close", "show B", "close", "show C"} << QStringList{"C"} << QStringList{};
    // Nothing is closed in between: connecting announces the current modal once more, for an
    // interface that was not there the first time. B is not announced, as it is still waiting.
    QTest::newRow("set up before the interface, shown again when it connects")
        << QStringList{"open A", "open B", "connect"} << QStringList{"show A", "show A"}
        << QStringList{"A", "B"} << QStringList{};
    // The update check answered while the window was built: its dialog never gets a view.
    QTest::newRow("closed before the interface connects, never shown by it")
        << QStringList{"open A*", "open B", "close A*", "connect"}
        << QStringList{"show A*", "close", "show B"} << QStringList{"B"} << QStringList{"A*"};
    // Waits ("~": busy) once the window is up; "linger" lets one last long enough to be read.
    QTest::newRow("a wait over before it could be read is never shown")
        << QStringList{"connect", "open W~*", "close W~*", "open B"} << QStringList{"show B"}
        << QStringList{"B"} << QStringList{"W~*"};
    // Without "linger" the events would be empty, because a busy modal is held back for a while
    // before it is announced.
    QTest::newRow("a wait that lasts is shown")
        << QStringList{"connect", "open W~", "linger"} << QStringList{"show W~"} << QStringList{"W~"}
        << QStringList{};
    // The delay applies when nothing is on screen. Over the shown A, the wait is announced
    // immediately and A stays listed behind it.
    QTest::newRow("a wait over a question replaces it at once")
        << QStringList{"connect", "open A", "popup W~"} << QStringList{"show A", "show W~"}
        << QStringList{"W~", "A"} << QStringList{};
    // After A's view has closed the screen is empty, so W~* is held. It is closed during that time
    // and removed with neither "show" nor "close", since no view ever existed for it.
    QTest::newRow("a wait after a question's fade-out is held, and over unseen")
        << QStringList{"connect", "open A", "open W~*", "close A", "view", "close W~*"}
        << QStringList{"show A", "close"} << QStringList{} << QStringList{"W~*"};
    // B is not busy, so it does not inherit the delay of the wait it replaces. The "linger" shows
    // that the held announcement of W~ does not arrive afterwards.
    QTest::newRow("a held wait replaced by a question shows the question at once")
        << QStringList{"connect", "open W~", "replace W~ B", "linger"} << QStringList{"show B"}
        << QStringList{"B"} << QStringList{};
}

void TestServices::modalQueue()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    QFETCH(QStringList, queue);
    QFETCH(QStringList, deleted);

    ModalsHandler *handler = ModalsHandler::getInstance();
    // QPointers, because some rows delete their modals part way; a null entry at the end is how a
    // deletion is recognised.
    QHash<QString, QPointer<ModalWindow>> modals;
    auto modal = [&](const QString &name) {
        // A modal is created when its name is first used, with its properties read from the name.
        // The entry stays after a deletion, so a step that names a deleted modal again would get
        // null.
        if (!modals.contains(name)) {
            ModalWindow *m = handler->registerNewModal(ModalWindow::Modal_Simple);
            m->setTitle(name);
            m->setDeleteAfterClose(name.endsWith('*'));
            m->setBusy(name.contains('~'));
            modals.insert(name, m);
        }
        return modals.value(name).data();
    };
    {
        // The log lives in an inner block so that the clean-up below is not recorded.
        ViewLog log;
        for (const QString &step : steps) {
            const QStringList words = step.split(' ');
            if (words[0] == "open") {
                modal(words[1])->open();
            } else if (words[0] == "popup") {
                modal(words[1])->popup();
            } else if (words[0] == "close") {
                modal(words[1])->close();
            } else if (words[0] == "replace") {
                // "replace A B" is called on B, the newcomer, with A as the modal to be replaced,
                // hence the reversed order of the words.
                modal(words[2])->replace(modal(words[1]));
            } else if (words[0] == "view") {
                handler->viewClosed();
            } else if (words[0] == "connect") {
                handler->setConnectedToGUI();
            } else if (words[0] == "linger") {
                // Twice the delay after which a wait is shown, so a busy modal still open has
                // certainly been due.
                QTest::qWait(ModalsHandler::kWaitShownAfterMs * 2);
            }
            // Deletions are carried out after each step, as the real event loop would between two
            // user actions, so later steps run without the deleted modals.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(log.events, events);
    }
    QCOMPARE(titles(handler->openedModals()), queue);
    QStringList gone;
    for (auto it = modals.cbegin(); it != modals.cend(); ++it) {
        if (it.value().isNull()) {
            gone << it.key();
        }
    }
    // A QHash has no fixed order. The expected lists must therefore be written in sorted order
    // too.
    gone.sort();
    QCOMPARE(gone, deleted);

    // The queue is emptied first, while its modals still exist. What the loop below deletes are
    // the ones without the deletion mark and those that were replaced; entries already gone are
    // null.
    drainModals();
    for (const QPointer<ModalWindow> &m : qAsConst(modals)) {
        delete m.data();
    }
}

void TestServices::modalRefusalsAreLogged()
{
    ModalsHandler *handler = ModalsHandler::getInstance();
    ModalWindow *a = handler->registerNewModal(ModalWindow::Modal_Simple);
    ModalWindow *b = handler->registerNewModal(ModalWindow::Modal_Simple);
    a->open();
    // ignoreMessage() is also a check: the test fails if the announced message does not come. Each
    // one is set just before the call that must log it.
    QTest::ignoreMessage(QtWarningMsg, "Modal already opened");
    a->open();
    QTest::ignoreMessage(QtWarningMsg, "Modal already opened");
    a->popup();
    QTest::ignoreMessage(QtCriticalMsg, "Modal is null");
    handler->openModal(nullptr);
    QTest::ignoreMessage(QtCriticalMsg, "Modal is null");
    handler->closeModal(nullptr);
    QTest::ignoreMessage(QtCriticalMsg, "One modal is null");
    handler->replaceModal(a, nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Modal not found in opened modals list");
    b->close();
    QTest::ignoreMessage(QtWarningMsg, "Old modal not found in opened modals list");
    b->replace(b);
    // The refused calls left the queue as it was, with `a` alone. Only b->replace(b) added
    // something: the old modal was not listed, so the new one was opened instead.
    QCOMPARE(handler->openedModals(), (QList<ModalWindow *>{a, b}));
    drainModals();
    delete a;
    delete b;
}

void TestServices::modalViewClickAnsweredAfterItsHandler()
{
    // What an answer sets off may delete the modal and its view: the view's click is answered
    // from the event loop once its handler has returned, once however often it was repeated.
    ModalsHandler *handler = ModalsHandler::getInstance();
    // A QPointer, because the answer's handler deletes the modal and the checks that follow have
    // to notice it.
    QPointer<ModalWindow> modal = handler->registerNewModal(ModalWindow::Modal_Simple);
    modal->open();
    QList<int> answers;
    connect(modal, &ModalWindow::buttonClicked, this, [&answers, &modal](int button) {
        answers << button;
        modal->deleteLater();
    });
    // Two clicks before the event loop runs stand for an impatient double click; both must lead to
    // one answer.
    modal->clickFromView(1);
    modal->clickFromView(1);
    // Nothing has been delivered yet and the modal is still there: clickFromView() only schedules
    // the answer, so the view's own handler can finish first.
    QVERIFY(answers.isEmpty());
    QVERIFY(modal);
    QTRY_COMPARE(answers, QList<int>{1});
    QTRY_VERIFY(!modal);
    // The modal was deleted without being closed, and has to leave the queue all the same.
    QVERIFY(handler->openedModals().isEmpty());
}

void TestServices::modalDeletedByOwnerLeavesQueue()
{
    ModalsHandler *handler = ModalsHandler::getInstance();
    ModalWindow *a = handler->registerNewModal(ModalWindow::Modal_Simple);
    ModalWindow *b = handler->registerNewModal(ModalWindow::Modal_Simple);
    b->setTitle("B");
    a->open();
    b->open();
    // Created after both were opened, so the list holds only what the deletion causes.
    ViewLog log;
    delete a;
    QCOMPARE(handler->openedModals(), QList<ModalWindow *>{b});
    // Deleting the shown modal brings up the next one directly: there is no "close" and no view
    // report to wait for.
    QCOMPARE(log.events, QStringList{"show B"});
    drainModals();
    delete b;
}

void TestServices::modalAnsweredFromWorker()
{
    // A scripted view: whatever is shown gets its input and a click on button 2.
    QMetaObject::Connection view =
        connect(ModalsHandler::getInstance(), &ModalsHandler::currentModalChanged, this, [](ModalWindow *m) {
            // The answer is given 10 ms later, after the announcement has returned and the worker
            // has had time to reach exec(). With `m` as context the timer is dropped if the modal
            // goes first.
            QTimer::singleShot(10, m, [m]() {
                m->setOutData({{"input", "typed"}});
                m->setApplyToAll(true);
                // The click comes last because it ends exec(); the worker then reads the typed
                // input and the "apply to all" mark, which have to be in place by then.
                m->setClickedButton(2);
            });
        });
    QVariantMap out;
    bool applyToAll = false;
    WorkerThread worker([&out, &applyToAll]() {
        ModalWindow *m = registerModalByName(ModalWindow::Modal_Simple);
        if (!m) {
            return -50;
        }
        // Each setter is waited for, so the modal is complete when open() announces it.
        QMetaObject::invokeMethod(m, "setTitle", Qt::BlockingQueuedConnection, Q_ARG(QString, "Conflict"));
        QMetaObject::invokeMethod(m, "setIconType", Qt::BlockingQueuedConnection,
                                  Q_ARG(ModalWindow::ModalIconType, ModalWindow::Modal_Sound));
        QMetaObject::invokeMethod(m, "setButtons", Qt::BlockingQueuedConnection,
                                  Q_ARG(QStringList, QStringList({"Cancel", "Replace", "Keep both"})));
        QMetaObject::invokeMethod(m, "setDeleteAfterClose", Qt::BlockingQueuedConnection, Q_ARG(bool, true));
        QMetaObject::invokeMethod(m, "open", Qt::BlockingQueuedConnection);
        const int answer = execByName(m);
        // Read before close(): the modal is marked for deletion after closing, so the worker must
        // not use it later.
        out = m->outData();
        applyToAll = m->applyToAll();
        QMetaObject::invokeMethod(m, "close", Qt::BlockingQueuedConnection);
        return answer;
    });
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    // 2 is the index in the list of buttons, here "Keep both".
    QCOMPARE(worker.result, 2);
    QCOMPARE(out.value("input").toString(), QStringLiteral("typed"));
    QVERIFY(applyToAll);
    disconnect(view);
    // No real view exists to report that it closed, so the modal is still listed; draining makes
    // that report and thereby lets the deletion happen.
    drainModals();
}

void TestServices::questionOwnerDeletesDuringExec()
{
    // The owner deletes the question while the loop waits: exec() ends cancelled, safely.
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->open();
    // Set up beforehand, as exec() does not return until the question has ended. The timer fires
    // inside the loop that exec() runs.
    QTimer::singleShot(20, modal, [modal]() { modal->deleteLater(); });
    // exec() has to notice that its own object is gone and return the cancelled value without
    // reading a member again.
    QCOMPARE(modal->exec(), ModalWindow::kCancelled);
    QVERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    drainModals();

    Notification *n =
        NotificationHandler::getInstance()->registerNewNotification(Notification::Sound, "q", 0);
    // The same for a notification, which is not even opened: exec() waits for an answer whether or
    // not the box is on screen.
    QTimer::singleShot(20, n, [n]() { n->deleteLater(); });
    QCOMPARE(n->exec(), Notification::kCancelled);
}

void TestServices::modalCloseOnButtonClicked()
{
    ModalsHandler *handler = ModalsHandler::getInstance();
    ModalWindow *keep = handler->registerNewModal(ModalWindow::Modal_Simple);
    keep->open();
    QSignalSpy closed(handler, &ModalsHandler::currentModalClosed);
    // Without the close-on-click setting, a click is recorded and the modal stays up.
    keep->setClickedButton(0);
    QCOMPARE(closed.count(), 0);
    keep->setCloseOnButtonClicked(true);
    QList<QByteArray> order;
    connect(keep, &ModalWindow::buttonClicked, this, [&order]() { order << "clicked"; });
    connect(handler, &ModalsHandler::currentModalClosed, this, [&order]() { order << "closed"; });
    keep->setClickedButton(1);
    // The click is told before the closing, so a handler of the answer still finds the modal on
    // screen.
    QCOMPARE(order, (QList<QByteArray>{"clicked", "closed"}));
    QCOMPARE(keep->getClickedButton(), 1);
    // A modal used again must not start with its previous answer; reinit() puts the button back to
    // -1.
    keep->reinit();
    QCOMPARE(keep->getClickedButton(), -1);
    // The handler lives on while `order` is a local of this function, so the lambda has to be cut
    // before returning.
    disconnect(handler, nullptr, this, nullptr);
    drainModals();
    delete keep;
}

void TestServices::messageBoxFromWorker_data()
{
    // "answer" lists the announcer's slots to call, separated by commas, each with the same
    // button. The role is what exec() must return, and the button is what getClickedButton() must
    // tell.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("role");
    QTest::newRow("yes") << "yes" << int(QMessageBox::Yes) << int(QMessageBox::YesRole);
    // Yes and YesToAll share a role, so a caller that needs to tell them apart has to ask for the
    // button.
    QTest::newRow("yes to all") << "yes" << int(QMessageBox::YesToAll) << int(QMessageBox::YesRole);
    QTest::newRow("no") << "no" << int(QMessageBox::No) << int(QMessageBox::NoRole);
    QTest::newRow("ok accepts") << "accept" << int(QMessageBox::Ok) << int(QMessageBox::AcceptRole);
    QTest::newRow("cancel rejects") << "reject" << int(QMessageBox::Cancel) << int(QMessageBox::RejectRole);
    QTest::newRow("discard") << "discard" << int(QMessageBox::Discard) << int(QMessageBox::DestructiveRole);
    QTest::newRow("help") << "help" << int(QMessageBox::Help) << int(QMessageBox::HelpRole);
    QTest::newRow("apply") << "apply" << int(QMessageBox::Apply) << int(QMessageBox::ApplyRole);
    QTest::newRow("reset") << "reset" << int(QMessageBox::Reset) << int(QMessageBox::ResetRole);
    // The platform's box reports one click by the button's role and by the dialog's generic
    // accept or reject, in either order: the button's role is the answer.
    QTest::newRow("yes, then accept") << "yes,accept" << int(QMessageBox::Yes) << int(QMessageBox::YesRole);
    // The generic "accept" comes first here, yet the expected role is that of Yes and not
    // AcceptRole.
    QTest::newRow("accept, then yes") << "accept,yes" << int(QMessageBox::Yes) << int(QMessageBox::YesRole);
    QTest::newRow("no, then reject") << "no,reject" << int(QMessageBox::No) << int(QMessageBox::NoRole);
}

void TestServices::messageBoxFromWorker()
{
    QFETCH(QString, answer);
    QFETCH(int, button);
    QFETCH(int, role);

    // What the announcement carried, gathered as text so that thread, number, icon, texts and
    // buttons can be compared in one go.
    QStringList seen;
    // The main window's side: the announcement arrives on the GUI thread and is answered there.
    ScopedConnection box{connect(
        MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
        [&](int boxId, int icon, QString title, QString text, QString, QString, int buttons) {
            // Announced on this thread, numbered.
            seen << QString::number(QThread::currentThread() == thread()) << QString::number(boxId > 0);
            seen << QString::number(icon) << title << text << QString::number(buttons, 16);
            for (const QString &slot : answer.split(QLatin1Char(','))) {
                // Called directly, so the answers are given before the announcement returns, one
                // after the other for the rows with two slots.
                QMetaObject::invokeMethod(MessageDialogAnnouncer::getInstance(), slot.toLatin1().constData(),
                                          Qt::DirectConnection, Q_ARG(int, boxId), Q_ARG(int, button));
            }
        })};
    int clicked = 0;
    WorkerThread worker([&clicked]() {
        MessageDialog dialog(QMessageBox::Question, "Overwrite?", "file.mid exists", QString(), QString(),
                             QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No);
        // The dialog is a local of the worker's function and exec() blocks that thread. It returns
        // the role, and the button is fetched separately while the dialog still exists.
        const int result = dialog.exec();
        clicked = dialog.getClickedButton();
        return result;
    });
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    QCOMPARE(worker.result, role);
    QCOMPARE(clicked, button);
    // The two "1" say GUI thread and positive number, and 4 is the Question icon. The buttons are
    // in hexadecimal: Yes 0x4000, YesToAll 0x8000 and No 0x10000 add up to 0x1c000.
    QCOMPARE(seen, (QStringList{"1", "1", "4", "Overwrite?", "file.mid exists", "1c000"}));
}

void TestServices::messageBoxOnGuiThread()
{
    QList<int> icons;
    QList<int> buttons;
    ScopedConnection box{
        connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
                [&](int boxId, int icon, QString, QString, QString, QString, int standardButtons) {
                    icons << icon;
                    buttons << standardButtons;
                    MessageDialogAnnouncer *announcer = MessageDialogAnnouncer::getInstance();
                    // Answered from the event loop, because on this thread the question waits in a
                    // nested loop that starts only after the announcement has returned.
                    QTimer::singleShot(0, announcer, [announcer, boxId, standardButtons]() {
                        // A question offers Yes and gets it; the three other kinds offer only Ok,
                        // which arrives through accept().
                        if (standardButtons & QMessageBox::Yes) {
                            announcer->yes(boxId, QMessageBox::Yes);
                        } else {
                            announcer->accept(boxId, QMessageBox::Ok);
                        }
                    });
                })};
    QCOMPARE(MessageDialog::question("t", "q", "", ""), int(QMessageBox::YesRole));
    QCOMPARE(MessageDialog::information("t", "i", "", ""), int(QMessageBox::AcceptRole));
    QCOMPARE(MessageDialog::warning("t", "w", "", ""), int(QMessageBox::AcceptRole));
    QCOMPARE(MessageDialog::critical("t", "c", "", ""), int(QMessageBox::AcceptRole));
    QCOMPARE(icons, (QList<int>{QMessageBox::Question, QMessageBox::Information, QMessageBox::Warning,
                                QMessageBox::Critical}));
    // 0x14000 is Yes (0x4000) with No (0x10000), and 0x400 is Ok.
    QCOMPARE(buttons, (QList<int>{0x14000, 0x400, 0x400, 0x400}));
}

void TestServices::secondAnswerAfterWorkerLeft_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("role");
    QTest::newRow("yes, then accept")
        << QByteArray("yes") << QByteArray("accept") << int(QMessageBox::Yes) << int(QMessageBox::YesRole);
    // The worker leaves after "accept" alone, so the "yes" that follows cannot contribute: YesRole
    // has to come from the Yes button that "accept" carried.
    QTest::newRow("accept, then yes")
        << QByteArray("accept") << QByteArray("yes") << int(QMessageBox::Yes) << int(QMessageBox::YesRole);
    QTest::newRow("no, then reject") << QByteArray("no") << QByteArray("reject") << int(QMessageBox::No)
                                     << int(QMessageBox::NoRole);
    QTest::newRow("reject, then no") << QByteArray("reject") << QByteArray("no") << int(QMessageBox::No)
                                     << int(QMessageBox::NoRole);
}

void TestServices::secondAnswerAfterWorkerLeft()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, button);
    QFETCH(int, role);

    // One click gives two answers; the asking worker takes the first and is gone, its dialog
    // with it, before the second comes. Many rounds, for the sanitizer to catch any touch of
    // the gone dialog.
    MessageDialogAnnouncer *announcer = MessageDialogAnnouncer::getInstance();
    for (int round = 0; round < 40; ++round) {
        int clicked = 0;
        WorkerThread worker([&clicked]() {
            MessageDialog dialog(QMessageBox::Question, "Overwrite?", "file.mid exists", QString(), QString(),
                                 QMessageBox::Yes | QMessageBox::No);
            const int result = dialog.exec();
            clicked = dialog.getClickedButton();
            return result;
        });
        // Set when the worker has really ended between the two answers; without it a round could
        // pass while the dialog was still alive.
        bool leftBetween = false;
        // Made anew in each round and cut at its end, so a box is answered by one lambda only, the
        // one that knows this round's worker.
        ScopedConnection box{
            connect(announcer, &MessageDialogAnnouncer::showMessageDialog, this, [&](int boxId) {
                QMetaObject::invokeMethod(announcer, first.constData(), Qt::DirectConnection,
                                          Q_ARG(int, boxId), Q_ARG(int, button));
                // This blocks the GUI thread inside the announcement, so the worker must be able
                // to finish on the first answer without any help from this thread. If it could
                // not, the wait would end after 5000 ms with false.
                leftBetween = worker.wait(5000);
                // Carries the number of a box whose dialog no longer exists; the announcer has to
                // find no match and drop it.
                QMetaObject::invokeMethod(announcer, second.constData(), Qt::DirectConnection,
                                          Q_ARG(int, boxId), Q_ARG(int, button));
            })};
        worker.start();
        // Looked at as the answers come: a poll every 50 ms would be most of the 40 rounds' time.
        QVERIFY(KyWait::until([&] { return worker.isFinished(); }, 10000));
        QVERIFY(leftBetween);
        QCOMPARE(worker.result, role);
        QCOMPARE(clicked, button);
        // Neither the answered box nor the second answer may leave an entry behind, or entries
        // would add up over the program's life.
        QVERIFY(!announcer->hasPending());
    }
}

void TestServices::lateAnswerIsIgnored()
{
    // Answers for a box already answered and gone, or for no box at all, reach nothing: not
    // the box asked for next either.
    MessageDialogAnnouncer *announcer = MessageDialogAnnouncer::getInstance();
    QList<int> ids;
    // Shared and not a plain local: the timer's lambda keeps it alive even if a failed check ends
    // this function before the timer fires.
    auto answeredInTime = std::make_shared<bool>(false);
    ScopedConnection box{connect(
        announcer, &MessageDialogAnnouncer::showMessageDialog, this,
        [&ids, announcer, answeredInTime](int boxId) {
            ids << boxId;
            // The first box is answered No immediately and becomes the stale one. For the second,
            // its number, 0 and -1 are each tried with three answers, none of which is the No that
            // the box is really given.
            if (ids.size() == 1) {
                announcer->no(boxId, QMessageBox::No);
                return;
            }
            for (const int stale : {ids.first(), 0, -1}) {
                announcer->yes(stale, QMessageBox::Yes);
                announcer->accept(stale, QMessageBox::Ok);
                announcer->reject(stale, QMessageBox::Cancel);
            }
            // Had a stale answer reached this box, its question would end before this one.
            QTimer::singleShot(0, announcer, [announcer, boxId, answeredInTime]() {
                *answeredInTime = true;
                announcer->no(boxId, QMessageBox::No);
            });
        },
        // The box on this thread is answered from inside its question's loop, as the window does.
        Qt::QueuedConnection)};
    // The first question comes from a worker and is completely over before the second is asked on
    // this thread, so its number is out of date by then.
    WorkerThread worker([]() { return MessageDialog::question("t", "first", "", ""); });
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
    QCOMPARE(worker.result, int(QMessageBox::NoRole));
    QCOMPARE(MessageDialog::question("t", "next", "", ""), int(QMessageBox::NoRole));
    // NoRole alone would not show when the answer came; this tells that the question was still
    // open when its own timer fired.
    QVERIFY(*answeredInTime);
    QCOMPARE(ids.size(), 2);
    QVERIFY(ids.at(0) > 0);
    QVERIFY(ids.at(1) > 0);
    // Positive and different numbers are what allow a late answer to be told from one for the
    // current box.
    QVERIFY(ids.at(0) != ids.at(1));
}

void TestServices::shutdownEndsPendingQuestions()
{
    ViewLog log;
    // Each kind of question is asked by a worker; the program closes while it waits.
    // Shutdown starts from a timer inside the nested loop the question runs on this thread.
    auto cancelWhen = [this](std::function<bool()> waiting, std::function<void()> cancel, bool *wasWaiting) {
        // Looks every 20 ms until the question is waiting, and cancels it 50 ms later. Cancelling
        // earlier would test the refusal of new questions and not the ending of a pending one.
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [poll, waiting, cancel, wasWaiting]() {
            if (!waiting()) {
                return;
            }
            poll->deleteLater();
            // deleteLater() may take effect only after the nested loop has ended, so the timer is
            // stopped as well; otherwise it would tick again and cancel twice.
            poll->stop();
            // Asks again just before cancelling, so the flag proves that the question was still
            // unanswered and that the cancelling ended it.
            QTimer::singleShot(50, [waiting, cancel, wasWaiting]() {
                *wasWaiting = waiting();
                cancel();
            });
        });
        poll->start();
    };

    // A QPointer, since the poll goes on reading it and the modal may be deleted or not yet
    // announced.
    QPointer<ModalWindow> question;
    connect(ModalsHandler::getInstance(), &ModalsHandler::currentModalChanged, this,
            [&question](ModalWindow *m) { question = m; });
    WorkerThread modalWorker([]() {
        ModalWindow *m = registerModalByName(ModalWindow::Modal_Simple);
        QMetaObject::invokeMethod(m, "setTitle", Qt::BlockingQueuedConnection, Q_ARG(QString, "Question"));
        QMetaObject::invokeMethod(m, "open", Qt::BlockingQueuedConnection);
        return execByName(m);
    });
    bool modalWaiting = false;
    // Prepared before the worker starts: once the question runs, this thread is inside its nested
    // loop, and only timers already set can act.
    cancelWhen([&]() { return question && question->isExecuting(); },
               []() { ModalsHandler::getInstance()->cancelPendingExecs(); }, &modalWaiting);
    modalWorker.start();
    QTRY_VERIFY_WITH_TIMEOUT(modalWorker.isFinished(), 10000);
    QVERIFY(modalWaiting);
    QCOMPARE(modalWorker.result, ModalWindow::kCancelled);
    // Its modal is taken off the screen.
    QVERIFY(log.events.contains("close"));

    QPointer<Notification> notified;
    connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
            [&notified](Notification *n) { notified = n; });
    WorkerThread notificationWorker([]() {
        Notification *n = registerNotificationByName(Notification::KyZidur, "Retry?", 0);
        QMetaObject::invokeMethod(n, "open", Qt::BlockingQueuedConnection);
        return execByName(n);
    });
    bool notificationWaiting = false;
    cancelWhen([&]() { return notified && notified->isExecuting(); },
               []() { NotificationHandler::getInstance()->cancelPendingExecs(); }, &notificationWaiting);
    notificationWorker.start();
    QTRY_VERIFY_WITH_TIMEOUT(notificationWorker.isFinished(), 10000);
    QVERIFY(notificationWaiting);
    QCOMPARE(notificationWorker.result, Notification::kCancelled);
    // Cancelling also closes the notification, so no unanswerable box stays on screen.
    QVERIFY(notified && !notified->getOpened());

    QAtomicInt boxAnnounced = 0;
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [&boxAnnounced]() { boxAnnounced = 1; });
    WorkerThread boxWorker([]() { return MessageDialog::question("t", "q", "", ""); });
    bool boxWaiting = false;
    // The dialog belongs to the worker and cannot be asked whether it is waiting. An announced box
    // whose worker is still running stands for that.
    cancelWhen([&]() { return boxAnnounced && boxWorker.isRunning(); },
               []() { MessageDialogAnnouncer::getInstance()->cancelPending(); }, &boxWaiting);
    boxWorker.start();
    QTRY_VERIFY_WITH_TIMEOUT(boxWorker.isFinished(), 10000);
    QVERIFY(boxWaiting);
    // A message box returns a role, so its cancelled state is InvalidRole, which no button gives,
    // and not a constant of its own.
    QCOMPARE(boxWorker.result, int(QMessageBox::InvalidRole));

    // Questions asked after shutdown began do not wait at all.
    WorkerThread late([]() {
        ModalWindow *m = registerModalByName(ModalWindow::Modal_Simple);
        return execByName(m);
    });
    late.start();
    QTRY_VERIFY_WITH_TIMEOUT(late.isFinished(), 5000);
    QCOMPARE(late.result, ModalWindow::kCancelled);
    QCOMPARE(MessageDialog::question("t", "late", "", ""), int(QMessageBox::InvalidRole));
    // The lambdas on the three singletons write to locals of this function, which end with it.
    disconnect(ModalsHandler::getInstance(), nullptr, this, nullptr);
    disconnect(NotificationHandler::getInstance(), nullptr, this, nullptr);
    disconnect(MessageDialogAnnouncer::getInstance(), nullptr, this, nullptr);
    drainModals();
}

// Where a file dialog opens: the folder kept for it while it still is one, else the documents
// folder when the account has one, else the home folder.
void TestServices::dialogStartFolder_data()
{
    // "removed" is a path that is remembered but never created, which looks the same to the
    // program as a folder deleted since.
    QTest::addColumn<QString>("kept"); // "" none, "folder", "removed" or "file"
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("opens"); // "home", "documents" or "folder"
    QTest::newRow("nothing kept, no documents folder") << "" << false << "home";
    QTest::newRow("nothing kept, documents folder") << "" << true << "documents";
    QTest::newRow("kept folder") << "folder" << false << "folder";
    QTest::newRow("kept folder removed") << "removed" << false << "home";
    QTest::newRow("kept folder removed, documents folder") << "removed" << true << "documents";
    QTest::newRow("kept path now a file") << "file" << false << "home";
}

void TestServices::dialogStartFolder()
{
    QFETCH(QString, kept);
    QFETCH(bool, documents);
    QFETCH(QString, opens);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString key = QStringLiteral("tests/lastDialogDir");
    // Restores the environment when the function returns, also after a failed check, so that the
    // temporary home does not leak into whatever runs next.
    auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        QSettings().remove(key);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    // Read after the environment has been changed, because the standard locations are derived from
    // it.
    const QString documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Makes sure that the change took effect before anything is created: the folders made below
    // have to lie in the temporary home and not in the user's own.
    QCOMPARE(documentsFolder, home.filePath(QStringLiteral("Documents")));
    if (documents)
        QVERIFY(QDir().mkpath(documentsFolder));
    const QString folder = home.filePath(QStringLiteral("exports"));
    if (kept == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(folder));
    // The same path is now a plain file: it exists, but a dialog cannot open there, so a mere test
    // for existence would not be enough.
    if (kept == QLatin1String("file")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!kept.isEmpty())
        KyFileDialog::remember(key, folder);
    const QString expected = opens == QLatin1String("folder")      ? folder
                             : opens == QLatin1String("documents") ? documentsFolder
                                                                   : home.path();
    // With nothing kept, an empty key and a key without a value must lead to the same folder. In
    // the other rows the two calls are identical and show that looking the folder up does not
    // alter the outcome.
    QCOMPARE(KyFileDialog::startFolder(kept.isEmpty() ? QString() : key), expected);
    QCOMPARE(KyFileDialog::startFolder(key), expected);
}

QTEST_MAIN(TestServices)
#include "tst_app_services.moc"
