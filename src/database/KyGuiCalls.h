#pragma once

#include "Notification.h"
#include "NotificationHandler.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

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

} // namespace KyGuiCalls
