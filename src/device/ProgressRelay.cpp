/*
 * Thins out progress reports on their way between two threads: lambdas connected directly to the
 * handler's signals write the newest visibility, maximum, value and text into one shared Held, and
 * a timer on the notification's thread shows them. A flag per field lets each pass pass on just
 * what changed since the one before. If the handler reports on the notification's own thread, the
 * report is shown on the spot and no timer starts. Queued calls share ownership of Held, so one
 * that runs after the relay is gone still finds its state. A relay must be released on the thread
 * that built it, since the list of live relays is kept per thread.
 */
#include "ProgressRelay.h"

#include "Notification.h"
#include "USBDeviceHandler.h"

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

// The notification's bar as the handler last left it, waiting to be shown. Written on the
// handler's thread, read on the notification's, under `lock`.
struct ProgressRelay::Held
{
    QPointer<Notification> notification;
    ProgressRelay::Bar bar = Main;
    QMutex lock;
    bool hasVisible = false;
    bool visible = false;
    bool hasMax = false;
    int max = 0;
    bool hasValue = false;
    int value = 0;
    bool hasText = false;
    QString text;
    // Handler's thread only: the notification's thread was asked to start showing.
    bool started = false;
    // Notification's thread only.
    QPointer<QTimer> ticker;

    bool pending()
    {
        QMutexLocker locker(&lock);
        return hasVisible || hasMax || hasValue || hasText;
    }

    // On the notification's thread: shows what is held, in the order the notification needs
    // (a lower maximum cuts the value, which the held value already accounts for).
    void show()
    {
        // The state is copied and the flags cleared under the lock, which is dropped before the
        // notification is called: the handler's thread does not wait for the setters, and a report
        // that comes meanwhile raises its flag again for the next pass.
        QMutexLocker locker(&lock);
        Notification *n = notification.data();
        const bool v = hasVisible, m = hasMax, p = hasValue, t = hasText;
        const bool visibleNow = visible;
        const int maxNow = max;
        const int valueNow = value;
        const QString textNow = text;
        hasVisible = hasMax = hasValue = hasText = false;
        locker.unlock();
        if (!n)
            return;
        if (bar == Main) {
            if (v)
                n->setProgressVisible(visibleNow);
            if (m)
                n->setMaxProgressValue(maxNow);
            if (p)
                n->setProgress(valueNow);
            if (t)
                n->setDetails(textNow);
        } else {
            if (v)
                n->setSecondaryProgressVisible(visibleNow);
            if (m)
                n->setSecondaryMaxProgressValue(maxNow);
            if (p)
                n->setSecondaryProgress(valueNow);
            if (t)
                n->setSecondaryProgressDetails(textNow);
        }
    }

    // Handler's thread: shows what is held with a queued call, ahead of what is queued later.
    void post(bool last)
    {
        Notification *n = notification.data();
        if (!n)
            return;
        // The queued call takes its own strong reference, because release() resets the relay's
        // right after posting.
        std::shared_ptr<Held> self = selfRef.lock();
        QMetaObject::invokeMethod(
            n,
            [self, last] {
                // The last call deletes the ticker on the thread the ticker lives on. That also
                // drops its timeout connection, and with it the reference to this state that the
                // connected lambda holds.
                self->show();
                if (last && self->ticker)
                    delete self->ticker.data();
            },
            Qt::QueuedConnection);
    }

    // Weak, because a strong reference to itself would keep the state alive for good.
    std::weak_ptr<Held> selfRef;
};

namespace {

// The relays alive on this thread, for flushFor.
QList<std::weak_ptr<void>> &active()
{
    static thread_local QList<std::weak_ptr<void>> relays;
    return relays;
}

} // namespace

ProgressRelay::ProgressRelay(USBDeviceHandler *handler, Notification *notification, Bar bar)
{
    // With either one missing, m_held stays null and nothing is connected; release() then returns
    // early.
    if (!handler || !notification)
        return;
    m_held = std::make_shared<Held>();
    m_held->selfRef = m_held;
    m_held->notification = notification;
    m_held->bar = bar;
    active().append(m_held);
    // These lambdas capture the relay itself, so the connections must be cut before it dies; the
    // destructor does that through release().
    m_connections << QObject::connect(
                         handler, &USBDeviceHandler::progressVisiblityChanged, handler,
                         [this](bool visible) {
                             hold([visible](Held &h) {
                                 h.hasVisible = true;
                                 h.visible = visible;
                             });
                         },
                         Qt::DirectConnection)
                  << QObject::connect(
                         handler, &USBDeviceHandler::progressMaxValueChanged, handler,
                         [this](int max) {
                             // A held value of 80 becomes 50 when a maximum of 50 arrives. A value
                             // reported after the maximum is held as it comes.
                             hold([max](Held &h) {
                                 h.hasMax = true;
                                 h.max = max;
                                 // The notification cuts its value to a lower maximum.
                                 if (h.hasValue)
                                     h.value = std::min(h.value, max);
                             });
                         },
                         Qt::DirectConnection)
                  << QObject::connect(
                         handler, &USBDeviceHandler::progressValueChanged, handler,
                         [this](int value) {
                             hold([value](Held &h) {
                                 h.hasValue = true;
                                 h.value = value;
                             });
                         },
                         Qt::DirectConnection)
                  << QObject::connect(
                         handler, &USBDeviceHandler::progressTextChanged, handler,
                         [this](const QString &text) {
                             hold([&text](Held &h) {
                                 h.hasText = true;
                                 h.text = text;
                             });
                         },
                         Qt::DirectConnection);
}

ProgressRelay::~ProgressRelay()
{
    release();
}

void ProgressRelay::hold(const std::function<void(Held &)> &change)
{
    Held &h = *m_held;
    {
        QMutexLocker locker(&h.lock);
        change(h);
    }
    Notification *n = h.notification.data();
    if (!n)
        return;
    // `started` stays false on this path, so release() has nothing to post.
    if (n->thread() == QThread::currentThread()) {
        h.show();
        return;
    }
    if (h.started)
        return;
    // The first report is shown at once; the notification's thread then shows what is held
    // once a frame until the relay is released.
    h.started = true;
    std::shared_ptr<Held> held = m_held;
    QMetaObject::invokeMethod(
        n,
        [held] {
            held->show();
            Notification *target = held->notification.data();
            if (!target || held->ticker)
                return;
            // As a child of the notification the timer dies with it; the QPointer then reads null
            // and the last call deletes nothing.
            auto *ticker = new QTimer(target);
            ticker->setInterval(IntervalMs);
            QObject::connect(ticker, &QTimer::timeout, target, [held] { held->show(); });
            ticker->start();
            held->ticker = ticker;
        },
        Qt::QueuedConnection);
}

void ProgressRelay::release()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    if (!m_held)
        return;
    QList<std::weak_ptr<void>> &relays = active();
    relays.erase(
        std::remove_if(relays.begin(), relays.end(),
                       [this](const std::weak_ptr<void> &r) { return r.expired() || r.lock() == m_held; }),
        relays.end());
    // Posted after the disconnect, so no report can follow the last one. The first queued call has
    // created the ticker by then, since queued calls to one object run in the order they were
    // posted.
    if (m_held->started)
        m_held->post(true);
    m_held.reset();
}

void ProgressRelay::flushFor(const Notification *notification)
{
    if (!notification)
        return;
    for (const std::weak_ptr<void> &relay : qAsConst(active())) {
        // The list holds void pointers because Held is private to the class; only the constructor
        // adds to it, so the cast back is valid.
        const auto held = std::static_pointer_cast<Held>(relay.lock());
        if (held && held->notification.data() == notification && held->started && held->pending())
            held->post(false);
    }
}
