#pragma once

#include "Notification.h"
#include "NotificationHandler.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <functional>
#include <memory>

// Calls from the database thread into the notification service, which lives on the GUI
// thread: by name, waiting where the caller needs the call done before going on.
namespace KyGuiCalls {

// Services on the GUI thread are called directly from it and with a blocking queued call
// from any other thread, so that calls to one object arrive in the order made.
inline Qt::ConnectionType waitingCall(const QObject *target)
{
    return target->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
}

inline Notification *newNotification(Notification::Category category, const QString &text, int duration)
{
    NotificationHandler *handler = NotificationHandler::getInstance();
    Notification *notification = nullptr;
    QMetaObject::invokeMethod(
        handler, "registerNewNotification", waitingCall(handler), Q_RETURN_ARG(Notification *, notification),
        Q_ARG(Notification::Category, category), Q_ARG(QString, text), Q_ARG(int, duration));
    return notification;
}

inline void post(Notification *n, const char *method, const QString &text)
{
    if (n)
        QMetaObject::invokeMethod(n, method, Qt::QueuedConnection, Q_ARG(QString, text));
}

inline void post(Notification *n, const char *method, int value)
{
    if (n)
        QMetaObject::invokeMethod(n, method, Qt::QueuedConnection, Q_ARG(int, value));
}

inline void postFlag(Notification *n, const char *method, bool value)
{
    if (n)
        QMetaObject::invokeMethod(n, method, Qt::QueuedConnection, Q_ARG(bool, value));
}

inline void wait(QObject *o, const char *method)
{
    if (o)
        QMetaObject::invokeMethod(o, method, waitingCall(o));
}

inline void wait(QObject *o, const char *method, int value)
{
    if (o)
        QMetaObject::invokeMethod(o, method, waitingCall(o), Q_ARG(int, value));
}

inline void waitFlag(QObject *o, const char *method, bool value)
{
    if (o)
        QMetaObject::invokeMethod(o, method, waitingCall(o), Q_ARG(bool, value));
}

inline void waitType(Notification *n, Notification::Type type)
{
    if (n)
        QMetaObject::invokeMethod(n, "setType", waitingCall(n), Q_ARG(Notification::Type, type));
}

// The notification of one item of a batch, driven without ever waiting for the GUI thread: its
// registration and each later step are posted there and carried out in the order posted (the
// batch's thread would otherwise wait for the window several times an item); on the GUI thread
// itself they are carried out at once. The batch logs its items: the registration makes no line
// of its own.
class PostedNotification
{
public:
    PostedNotification(Notification::Category category, const QString &text, int duration)
        : m_notification(std::make_shared<QPointer<Notification>>())
    {
        NotificationHandler *handler = NotificationHandler::getInstance();
        const std::shared_ptr<QPointer<Notification>> made = m_notification;
        QMetaObject::invokeMethod(
            handler,
            [handler, made, category, text, duration] {
                *made = handler->registerItemNotification(category, text, duration);
            },
            postingCall(handler));
    }

    // Runs step with the notification on the GUI thread, unless it is gone by then.
    void then(std::function<void(Notification *)> step) const
    {
        const std::shared_ptr<QPointer<Notification>> made = m_notification;
        NotificationHandler *handler = NotificationHandler::getInstance();
        QMetaObject::invokeMethod(
            handler,
            [made, step] {
                if (*made)
                    step(*made);
            },
            postingCall(handler));
    }

private:
    static Qt::ConnectionType postingCall(const QObject *target)
    {
        return target->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection;
    }

private:
    std::shared_ptr<QPointer<Notification>> m_notification;
};

// Keeps a thread that posts the work of each item to the GUI thread (notifications, the rows the
// models add) close behind it: the window takes a click between two items' work, never behind a long
// backlog of them. The lead the thread may take, in items, follows how long the window takes to reach
// an item's work once posted: it grows by one while the window reaches items within half the aimed
// delay (so the thread goes on while the window draws a frame) and halves when one takes longer
// (items whose rows cost the window more, the first rows a list shows, narrow it at once).
class GuiPace
{
public:
    GuiPace(int minAhead, int maxAhead, int aimMs)
        : m_reached(std::make_shared<Reached>())
        , m_minAhead(minAhead)
        , m_maxAhead(maxAhead)
        , m_aimMs(aimMs)
        , m_ahead(minAhead)
    {
        m_clock.start();
    }

    // After an item's work is posted: waits while the window is the lead behind.
    void itemPosted()
    {
        NotificationHandler *handler = NotificationHandler::getInstance();
        if (handler->thread() == QThread::currentThread())
            return;
        const std::shared_ptr<Reached> reached = m_reached;
        const QElapsedTimer clock = m_clock;
        const qint64 postedAt = m_clock.elapsed();
        const qint64 aimMs = m_aimMs;
        QMetaObject::invokeMethod(
            handler,
            [reached, clock, postedAt, aimMs] {
                const qint64 delayMs = clock.elapsed() - postedAt;
                const QMutexLocker lock(&reached->mutex);
                ++reached->count;
                if (delayMs > aimMs)
                    ++reached->late;
                reached->lastDelayMs = delayMs;
                reached->changed.wakeAll();
            },
            Qt::QueuedConnection);
        ++m_posted;
        const QMutexLocker lock(&reached->mutex);
        follow();
        while (m_posted - reached->count >= m_ahead) {
            reached->changed.wait(&reached->mutex);
            follow();
        }
    }

    int ahead() const { return m_ahead; }

private:
    struct Reached
    {
        QMutex mutex;
        QWaitCondition changed;
        int count = 0;
        int late = 0;
        qint64 lastDelayMs = 0;
    };

    // Under the mutex: the lead after the items the window reached since last looked, halved for
    // each one reached late, else grown by one when the latest came early.
    void follow()
    {
        if (m_reached->count == m_followed)
            return;
        m_followed = m_reached->count;
        for (; m_lateFollowed < m_reached->late; ++m_lateFollowed)
            m_ahead = std::max(m_minAhead, m_ahead / 2);
        if (m_reached->lastDelayMs * 2 < m_aimMs)
            m_ahead = std::min(m_maxAhead, m_ahead + 1);
    }

    std::shared_ptr<Reached> m_reached;
    QElapsedTimer m_clock;
    const int m_minAhead;
    const int m_maxAhead;
    const qint64 m_aimMs;
    int m_ahead;
    int m_posted = 0;
    int m_followed = 0;
    int m_lateFollowed = 0;
};

// A failure of the library told in a notification of its own: the error type and a close
// button, closed 5 seconds later as the library's other failures.
inline void notifyFailure(Notification::Category category, const QString &text, const QString &details)
{
    Notification *n = newNotification(category, text, -1);
    post(n, "setDetails", details);
    waitType(n, Notification::Error);
    waitFlag(n, "setHasCloseButton", true);
    wait(n, "deleteAfterDelay", 5);
    wait(n, "open");
}

// A failure's text followed by its cause, when one is known.
inline QString withCause(const QString &failure, const QString &cause)
{
    return cause.isEmpty() ? failure : failure + QLatin1Char(' ') + cause;
}

} // namespace KyGuiCalls
