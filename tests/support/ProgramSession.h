#pragma once

// The real program in the test's own process, as the window tests start it: the main manager
// against the local test service (or none, offline), its window shown and active, and a user
// who logs in through the welcome and login dialogues. Builds on WindowDriver.
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyListObject.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KyWait.h"
#include "ListModel.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "TransferStopHandler.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

namespace ProgramSession {

// The titles of the open dialogues, the top one first.
inline QStringList titles()
{
    QStringList list;
    for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
        list << modal->title();
    return list;
}

// The modal layer of the window has faded in (it takes input from then on) or, when `shown` is
// false, out.
inline bool modalLayerSettled(bool shown, int timeoutMs = 10000)
{
    QQuickWindow *window = MainManager::getInstance()->window();
    return KyWait::until(
        [&] {
            QQuickItem *layer =
                WindowDriver::findFirst(window ? window->contentItem() : nullptr, [](QQuickItem *i) {
                    return QByteArray(i->metaObject()->className()).startsWith("ModalsHandler");
                });
            if (!shown)
                return !layer;
            return layer && layer->isEnabled() && layer->opacity() >= 1.0;
        },
        timeoutMs);
}

// The top dialogue's title shows, and the dialogue has faded in.
inline bool waitTitle(const QString &title, int timeoutMs = 30000)
{
    return KyWait::until([&] { return titles().value(0) == title; }, timeoutMs) && modalLayerSettled(true);
}

// The top dialogue, not closing, has a title that `title` accepts.
inline bool waitForModal(const std::function<bool(const QString &)> &title, int timeoutMs = 30000)
{
    return KyWait::until(
        [&] {
            ModalsHandler *modals = ModalsHandler::getInstance();
            const QList<ModalWindow *> opened = modals->openedModals();
            return !opened.isEmpty() && !modals->isClosing(opened.first()) && title(opened.first()->title());
        },
        timeoutMs);
}

inline bool waitForModal(const QString &title, int timeoutMs = 30000)
{
    return waitForModal([&title](const QString &shown) { return shown == title; }, timeoutMs);
}

// The open dialogue of that type, once it shows and is not closing; nullptr otherwise.
inline ModalWindow *openModal(ModalWindow::ModalType type)
{
    ModalsHandler *modals = ModalsHandler::getInstance();
    const QList<ModalWindow *> opened = modals->openedModals();
    if (opened.isEmpty() || modals->isClosing(opened.first()) || opened.first()->type() != type)
        return nullptr;
    return opened.first();
}

// The line of the instrument choice that names `name` ("Busy one (busy)" for "Busy one"); the
// list is built a moment after its dialogue opens, nullptr until then.
inline QQuickItem *deviceLine(QQuickWindow *window, const QString &name)
{
    const QList<QQuickItem *> found = WindowDriver::findAll(window, [&](QQuickItem *candidate) {
        return candidate->property("text").toString().startsWith(name) &&
               QByteArray(candidate->metaObject()->className()).startsWith("ShellLabel");
    });
    return found.isEmpty() ? nullptr : found.first();
}

// The row of the slot question for `slot` (counted from 0, shown from 1); nullptr until it is
// listed.
inline QQuickItem *slotRow(QQuickWindow *window, int slot)
{
    const QString start = QStringLiteral("%1  ").arg(slot + 1);
    const QList<QQuickItem *> rows = WindowDriver::findAll(window, [&](QQuickItem *candidate) {
        return candidate->property("text").toString().startsWith(start);
    });
    return rows.isEmpty() ? nullptr : rows.first();
}

// The instrument of that serial number is plugged, connected and not busy.
inline bool instrumentReady(const QString &serial)
{
    KyDeviceObject *device =
        MainManager::getInstance()->deviceManager()->getDeviceListModel()->getDevice(serial);
    return device && device->plugged() && device->connected() && !device->busy();
}

// The instruments whose content (ky-musics, ze-vorods, va-rezes) the program read since they were
// plugged: the last step of what a plug starts. Filled from start() on.
inline QSet<QString> &contentRead()
{
    static QSet<QString> serials;
    return serials;
}

inline void recordContentReadings()
{
    ThreadKyZidur *worker = ThreadKyZidur::getInstance();
    // Delivered on this thread in the order the worker sends them: a reading is recorded before
    // its instrument stops being busy.
    QObject::connect(worker, &ThreadKyZidur::importGamesDataFinished, qApp,
                     [](const QString &serial) { contentRead().insert(serial); });
    QObject::connect(worker, &ThreadKyZidur::deviceUnplugged, qApp,
                     [](const QString &serial) { contentRead().remove(serial); });
}

// Every instrument named has had its content read since it was plugged, then stayed ready for
// two seconds on end (the reading leaves an instrument idle between its steps). Before its
// reading an instrument is ready too, while the program checks its firmware with the service:
// a press then would meet the reading.
inline bool instrumentsAtRest(const QStringList &serials, int timeoutMs = 60000)
{
    QElapsedTimer idle;
    idle.start();
    return KyWait::until(
        [&] {
            for (const QString &serial : serials)
                if (!contentRead().contains(serial) || !instrumentReady(serial))
                    idle.restart();
            return idle.elapsed() > 2000;
        },
        timeoutMs);
}

// Clicks the button `text` of the dialogue on top once the dialogue takes input, the pointer
// moved onto it first, and again while the dialogue has not taken it (a fade or a dialogue passing
// over took the click on a busy machine). False when no dialogue is open, the button did not show
// or no click was taken.
inline bool clickAnswer(QQuickWindow *window, const QString &text, int timeoutMs = 10000)
{
    const QPointer<ModalWindow> question = ModalsHandler::getInstance()->openedModals().value(0);
    if (!question)
        return false;
    QSignalSpy taken(question.data(), &ModalWindow::buttonClicked);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!question || !modalLayerSettled(true) || !WindowDriver::hoverClickText(window, text, timeoutMs))
            return false;
        // The view passes the click on to the question once back in the event loop.
        if (KyWait::until([&] { return !taken.isEmpty() || !question; }, 5000))
            return !taken.isEmpty();
        FlowWatch::event(QStringLiteral("the click was not taken"));
    }
    return false;
}

// A question answered with the row `find` gives: the pointer onto it, a click, then "Ok", once
// the dialogue takes input; `beforeOk` runs before "Ok" (a screenshot, say). The row is looked for
// again after every wait (a list rebuilt meanwhile has new rows), and "Ok" is given again while
// the question has not taken it. False when the row is not listed or "Ok" was never taken.
inline bool answerWithRow(QQuickWindow *window, const std::function<QQuickItem *()> &find,
                          const std::function<void()> &beforeOk)
{
    if (ModalsHandler::getInstance()->openedModals().isEmpty() || !modalLayerSettled(true) ||
        !WindowDriver::hoverClick(window, WindowDriver::waitSettled(find)))
        return false;
    if (beforeOk)
        beforeOk();
    return clickAnswer(window, QStringLiteral("Ok"));
}

// The dialogues the program shows from now on, each title and footer status noted as it is set:
// a state that passes between two looks of a test on a busy machine is still seen.
class ShownDialogues
{
public:
    ShownDialogues()
    {
        ModalsHandler *modals = ModalsHandler::getInstance();
        QObject::connect(modals, &ModalsHandler::currentModalChanged, &m_receiver,
                         [this](ModalWindow *modal) { follow(modal); });
        for (ModalWindow *modal : modals->openedModals())
            follow(modal);
    }

    // In the order shown, each once in a row.
    QStringList titles;
    QStringList statuses;

private:
    void follow(ModalWindow *modal)
    {
        if (!modal)
            return;
        note(modal);
        if (m_followed.contains(modal))
            return;
        m_followed << modal;
        const QPointer<ModalWindow> kept(modal);
        const auto noteKept = [this, kept] {
            if (kept)
                note(kept);
        };
        QObject::connect(modal, &ModalWindow::titleChanged, &m_receiver, noteKept);
        QObject::connect(modal, &ModalWindow::footerDataChanged, &m_receiver, noteKept);
    }

    void note(ModalWindow *modal)
    {
        const QString status = modal->footerData().value(QStringLiteral("status")).toString();
        if (!status.isEmpty() && (statuses.isEmpty() || statuses.last() != status))
            statuses << status;
        if (!modal->title().isEmpty() && (titles.isEmpty() || titles.last() != modal->title()))
            titles << modal->title();
    }

    QObject m_receiver;
    QList<QPointer<ModalWindow>> m_followed;
};

// The instrument choice answered with the line naming `name`.
inline bool chooseInstrument(QQuickWindow *window, const QString &name,
                             const std::function<void()> &beforeOk = {})
{
    return answerWithRow(
        window, [&] { return deviceLine(window, name); }, beforeOk);
}

// The slot question answered with `slot` (counted from 0).
inline bool chooseSlot(QQuickWindow *window, int slot, const std::function<void()> &beforeOk = {})
{
    return answerWithRow(
        window, [&] { return slotRow(window, slot); }, beforeOk);
}

// The program's own dialogues open (the top one first) and its latest notifications, for the
// report of a failure.
inline QString describeProgram()
{
    QStringList said;
    ModalsHandler *modals = ModalsHandler::getInstance();
    for (ModalWindow *modal : modals->openedModals()) {
        QString line = QStringLiteral("dialogue \"%1\"").arg(modal->title());
        const QString text = modal->bodyData().value(QStringLiteral("text")).toString();
        if (!text.isEmpty())
            line += QStringLiteral(": \"%1\"").arg(text.left(300));
        for (const char *key : {"status", "error"}) {
            const QString footer = modal->footerData().value(QLatin1String(key)).toString();
            if (!footer.isEmpty())
                line += QStringLiteral(", %1 \"%2\"").arg(QLatin1String(key), footer);
        }
        if (!modal->buttons().isEmpty())
            line += QStringLiteral(", buttons ") + modal->buttons().join(QStringLiteral(", "));
        if (modal->busy())
            line += QStringLiteral(", busy");
        if (modals->isClosing(modal))
            line += QStringLiteral(", closing");
        said << line;
    }
    const QList<Notification *> notes = NotificationHandler::getInstance()->findChildren<Notification *>(
        QString(), Qt::FindDirectChildrenOnly);
    int told = 0;
    for (int i = notes.size() - 1; i >= 0 && told < 3; --i) {
        if (notes.at(i)->getText().isEmpty())
            continue;
        said << QStringLiteral("notification \"%1\" %2")
                    .arg(notes.at(i)->getText(), notes.at(i)->getDetails());
        ++told;
    }
    return said.isEmpty() ? QStringLiteral("no dialogue open") : said.join(QStringLiteral("; "));
}

// Where the program's network clients go, read when they start: before start().
inline void useService(const QUrl &baseUrl)
{
    qputenv("KY_LOCAL_SERVICE_URL", baseUrl.toString().toUtf8());
}

// Starts the main manager (against `service` when valid), shows its window at `size` (and at
// `position` when given), exposed
// and active; the instrument's soundbank check belongs to the sound library's flows and ends at
// once. Returns the window, nullptr when it did not show.
inline QQuickWindow *start(MainManager *manager, const QUrl &service, const QSize &size = QSize(1400, 1000),
                           const std::optional<QPoint> &position = std::nullopt)
{
    FlowWatch::describeWith(QStringLiteral("program"), describeProgram);
    manager->init(false, true);
    if (service.isValid())
        KyServerConfig::setLocalBaseUrl(service);
    QQuickWindow *window = manager->window();
    if (!window)
        return nullptr;
    if (position)
        window->setPosition(*position);
    window->resize(size);
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    // The check against the service does not run: the worker goes on at once, as after a check
    // that found nothing, and reads each instrument's content once. Run as well, the check would
    // read it a second time whenever the service answered, unseen by a flow waiting for rest.
    ThreadKyZidur *worker = ThreadKyZidur::getInstance();
    QObject::disconnect(worker, &ThreadKyZidur::checkSoundbankUpdate, manager->soundManager(), nullptr);
    QObject::connect(worker, &ThreadKyZidur::checkSoundbankUpdate, worker,
                     &ThreadKyZidur::handleSoundbankUpdateDone);
    recordContentReadings();
    return window;
}

// The step between an instrument's checks and the reading of its content, held while this
// lives: the soundbank check start() answers at once is answered only when released, as a slow
// check with the update server would be. The instrument's lists exist meanwhile, not read yet.
class ContentReadHold
{
public:
    ContentReadHold()
    {
        ThreadKyZidur *worker = ThreadKyZidur::getInstance();
        QObject::disconnect(worker, &ThreadKyZidur::checkSoundbankUpdate, worker,
                            &ThreadKyZidur::handleSoundbankUpdateDone);
        QObject::connect(worker, &ThreadKyZidur::checkSoundbankUpdate, &m_receiver,
                         [this](const QString &serial) { m_held << serial; });
    }
    ~ContentReadHold() { release(); }

    // The instruments held so far.
    QStringList held() const { return m_held; }

    // The held instruments are read now, and later ones at once again.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        ThreadKyZidur *worker = ThreadKyZidur::getInstance();
        QObject::disconnect(worker, nullptr, &m_receiver, nullptr);
        QObject::connect(worker, &ThreadKyZidur::checkSoundbankUpdate, worker,
                         &ThreadKyZidur::handleSoundbankUpdateDone);
        for (const QString &serial : qAsConst(m_held))
            QMetaObject::invokeMethod(worker, "handleSoundbankUpdateDone", Qt::QueuedConnection,
                                      Q_ARG(QString, serial));
    }

private:
    QObject m_receiver;
    QStringList m_held;
    bool m_released = false;
};

// The login dialogue shows; the user's name and password are typed into it.
inline bool typeLogin(QQuickWindow *window, const QString &user, const QString &password,
                      int timeoutMs = 30000)
{
    return waitTitle(QCoreApplication::translate("LoginMenu", "Login to di-zorurev"), timeoutMs) &&
           WindowDriver::typeInto(window, QStringLiteral("loginField"), user) &&
           WindowDriver::typeInto(window, QStringLiteral("passwordField"), password);
}

// A new user with an account on the service: the welcome, "I already have an account", the login
// dialogue filled in (then `beforeOk`, a screenshot say) and "Ok"; true once logged in, online,
// and every dialogue closed.
inline bool logIn(MainManager *manager, QQuickWindow *window, const QString &user, const QString &password,
                  int timeoutMs = 30000, const std::function<void()> &beforeOk = {})
{
    const auto failed = [](const char *step) {
        qWarning("logging in: %s", step);
        return false;
    };
    FlowWatch::step(QStringLiteral("logging in as %1").arg(user));
    // The texts as the program shows them, in whatever language it was started.
    if (!waitTitle(QCoreApplication::translate("MainManager", "Welcome to di-zorurev!"), timeoutMs))
        return failed("no welcome");
    if (!WindowDriver::clickText(window,
                                 QCoreApplication::translate("MainManager", "I already have an account")))
        return failed("no \"I already have an account\"");
    if (!typeLogin(window, user, password, timeoutMs))
        return failed("no login dialogue or fields");
    if (beforeOk)
        beforeOk();
    if (!WindowDriver::clickText(window, QCoreApplication::translate("LoginMenu", "Ok")))
        return failed("no \"Ok\"");
    LoginManager *login = manager->loginManager();
    if (!KyWait::until([&] { return login->isUserLoggedIn() && login->isLoggedInToNetwork(); }, timeoutMs))
        return failed("not logged in");
    if (!KyWait::until([] { return titles().isEmpty(); }, timeoutMs))
        return failed("dialogues still open");
    FlowWatch::step(QString());
    return true;
}

// A flow's usual beginning: the program started against `service` as start() does (at 1400 x 1000,
// at `position` when given), then `user` logged in through the welcome and login dialogues as
// logIn() does. Returns the window, nullptr when it did not show or the login failed.
inline QQuickWindow *startLoggedIn(MainManager *manager, const QUrl &service, const QString &user,
                                   const QString &password,
                                   const std::optional<QPoint> &position = std::nullopt,
                                   int timeoutMs = 30000)
{
    QQuickWindow *window = start(manager, service, QSize(1400, 1000), position);
    if (!window || !logIn(manager, window, user, password, timeoutMs))
        return nullptr;
    return window;
}

// Clicks the navigation menu's button of a page (soundButton, deviceButton...).
inline bool openPage(QQuickWindow *window, const char *button)
{
    QObject *menu = window->property("navigationMenu").value<QObject *>();
    return menu && WindowDriver::clickOn(window, menu->property(button).value<QQuickItem *>());
}

// Clicks the navigation menu's button of a page ("soundButton") and waits until the page it
// names ("soundPage") shows. A click that a dialogue's layer took as it went (just after a login,
// on a busy machine) is given again, as a user would.
inline bool openPageShown(QQuickWindow *window, const char *button, int timeoutMs = 30000)
{
    const QString page = QString::fromLatin1(button).chopped(6) + QStringLiteral("Page");
    const auto shown = [&] {
        auto *item = window->findChild<QQuickItem *>(page);
        return item && item->isVisible();
    };
    QElapsedTimer clock;
    clock.start();
    do {
        if (!openPage(window, button))
            return false;
        if (KyWait::until(shown, qMin<qint64>(5000, qMax<qint64>(1, timeoutMs - clock.elapsed()))))
            return true;
    } while (clock.elapsed() < timeoutMs);
    return false;
}

// Opens the info window of the page's row that reads `row` with a double click, as a user does,
// and waits until it shows (a window holding `infoItem`, "soundEditMenu" say). A double click
// that a check's question took at that moment is given again. The window, or nullptr.
inline QQuickWindow *openInfoWindow(QQuickWindow *window, const QString &row, const QString &infoItem,
                                    int timeoutMs = 30000)
{
    QQuickWindow *info = nullptr;
    for (int attempt = 0; attempt < 3 && !info; ++attempt) {
        QQuickItem *item =
            WindowDriver::waitSettled([&] { return WindowDriver::find(window, row); }, timeoutMs);
        if (!WindowDriver::doubleClick(window, item))
            return nullptr;
        (void)KyWait::until(
            [&] { return (info = WindowDriver::otherWindowWith(window, infoItem)) != nullptr; }, 10000);
    }
    return info && QTest::qWaitForWindowExposed(info) ? info : nullptr;
}

// True once every worker thread of the program has ended (after a close), or the program is gone.
inline bool workersEnded(MainManager *manager, int timeoutMs = 60000)
{
    const QPointer<MainManager> guarded(manager);
    return KyWait::until(
        [&guarded] {
            if (!guarded)
                return true;
            const QList<QThread *> threads =
                guarded->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly);
            return std::none_of(threads.cbegin(), threads.cend(),
                                [](const QThread *thread) { return thread->isRunning(); });
        },
        timeoutMs);
}

// Closes the program as a user who lets a transfer or an update download end first would: a
// close in the middle of one asks what to do with it, which a test's end does not answer.
inline void closeAfterWork(MainManager *manager)
{
    if (!KyWait::until(
            []() {
                return !TransferStopHandler::transferRunning() && !TransferStopHandler::downloadRunning();
            },
            120000))
        qWarning("closing: a transfer or a download still runs");
    manager->close();
}

// Closes the program, lets its workers end, and deletes the main manager.
inline void closeProgram()
{
    QPointer<MainManager> manager = MainManager::getInstance();
    closeAfterWork(manager);
    if (!workersEnded(manager))
        qWarning("closing: the workers did not end");
    delete manager.data();
}

// The notifications that exist, shown or not.
inline int notifications()
{
    return NotificationHandler::getInstance()
        ->findChildren<Notification *>(QString(), Qt::FindDirectChildrenOnly)
        .size();
}

// The views of notifications the window holds, shown or not.
inline int notificationViews(QQuickWindow *window)
{
    int views = 0;
    for (QQuickItem *item : window->contentItem()->findChildren<QQuickItem *>()) {
        if (QByteArray(item->metaObject()->className()).startsWith("NotificationBox"))
            ++views;
    }
    return views;
}

// The library's own list ("My ze-vorods", "My ky-musics") among a page's lists.
inline KyListObject *libraryList(ListModel *lists)
{
    for (int row = 0; lists && row < lists->rowCount(); ++row) {
        KyListObject *list = lists->objectAt(row);
        if (list && list->type() == KyList::All)
            return list;
    }
    return nullptr;
}

// The left column's entry of a list.
inline QQuickItem *leftListItem(QQuickWindow *window, KyListObject *list)
{
    return WindowDriver::findLast(window, [list](QQuickItem *i) {
        return i->property("isList").toBool() && i->property("listItem").value<QObject *>() == list;
    });
}

// The shown key of a slot, in the window or in the slot dialog above it.
inline QQuickItem *slotKey(QQuickWindow *window, int slot)
{
    return WindowDriver::findLast(window, [slot](QQuickItem *i) {
        QObject *data = i->property("keyData").value<QObject *>();
        return data && data->property("keyId").toInt() == slot &&
               QByteArray(i->metaObject()->className()).startsWith("HexagonalKeyItem") &&
               !i->property("isCopy").toBool();
    });
}

// The end of a flow on the simulated bus: the instrument unplugged, the program closed and its
// workers given time to end, then the simulated bus taken away.
inline void endOnSimulatedBus(MainManager *manager, const std::shared_ptr<KySimInstrument> &sim = nullptr)
{
    if (sim)
        KySimBus::instance().unplug(sim);
    if (manager) {
        closeAfterWork(manager);
        if (!workersEnded(manager))
            qWarning("closing: the workers did not end");
    }
    KySimBus::instance().uninstall();
}

// The program's settings, library and caches under `home` alone: before the application object.
inline void useHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/cache").toLocal8Bit());
}

// The names the program gives itself in main().
inline void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
}

// What a flow's process needs besides its own home, set before the application object.
enum FlowSetup {
    PlainFlow = 0,
    // The web engine starts (tutorials, the welcome video): its sandbox cannot run as root.
    WebEngineAsRoot = 1,
    // The USB exchanges and database lines of several instruments would bury the flow's own
    // messages.
    QuietExchanges = 2,
    // Qt's own dialogs, whatever the desktop offers: the flow works in their fields.
    QtDialogs = 4,
};

// A window flow's main(): the program's settings, library and caches in a clean home of the
// run's own, the names the program gives itself, then the flow's test cases.
template<class Flow>
int runFlow(int argc, char *argv[], int setup = PlainFlow)
{
    if ((setup & WebEngineAsRoot) && geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if ((setup & QuietExchanges) && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "usb_transfer.debug=false;database.debug=false");
    if (setup & QtDialogs)
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir home;
    useHome(home.path());
    QApplication app(argc, argv);
    nameApplication();
    // Watching from the start: the run's time limit counts from here.
    FlowWatch::instance();
    Flow test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace ProgramSession
