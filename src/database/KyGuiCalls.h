#pragma once

#include "Notification.h"
#include "NotificationHandler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QThread>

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
// models add) within a few items of it: the window takes a click between two items' work, never
// behind a long backlog of them.
class GuiPace
{
public:
    explicit GuiPace(int itemsAhead)
        : m_credits(std::make_shared<QSemaphore>(itemsAhead))
    {}

    // After an item's work is posted: waits while the window is that many items behind.
    void itemPosted()
    {
        NotificationHandler *handler = NotificationHandler::getInstance();
        if (handler->thread() == QThread::currentThread())
            return;
        m_credits->acquire();
        const std::shared_ptr<QSemaphore> credits = m_credits;
        QMetaObject::invokeMethod(
            handler, [credits] { credits->release(); }, Qt::QueuedConnection);
    }

private:
    std::shared_ptr<QSemaphore> m_credits;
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
