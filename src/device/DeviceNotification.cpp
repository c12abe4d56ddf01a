/*
 * Creates and drives a notification from whatever thread the caller runs on. The constructor has
 * the service make one and keeps the returned pointer; the setters then reach it by slot name,
 * through call() when they must wait for the slot and through post() when they need not. Once the
 * pointer is null, after a failed registration or the notification's deletion, both helpers do
 * nothing.
 */
#include "DeviceNotification.h"

#include "KyLogging.h"
#include "NotificationHandler.h"
#include "ProgressRelay.h"

#include <QMetaObject>
#include <QThread>

namespace {
// A blocking queued call to the caller's own thread would deadlock, so that case gets a direct
// call. Another thread waits until the slot has run.
Qt::ConnectionType callType(const QObject *target)
{
    return target->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
}
} // namespace

DeviceNotification::DeviceNotification(Notification::Category category, const QString &text, int duration)
{
    NotificationHandler *service = NotificationHandler::getInstance();
    Notification *notification = nullptr;
    // The returned pointer can only be filled in by a direct or blocking call, not by a plain
    // queued one. If the call fails, the handle stays null.
    if (!QMetaObject::invokeMethod(
            service, "registerNewNotification", callType(service), Q_RETURN_ARG(Notification *, notification),
            Q_ARG(Notification::Category, category), Q_ARG(QString, text), Q_ARG(int, duration))) {
        qCCritical(LOG_CAT_NOTIF) << "Unable to register notification" << text;
    }
    m_notification = notification;
}

void DeviceNotification::call(const char *slot, QGenericArgument arg)
{
    if (!m_notification)
        return;
    ProgressRelay::flushFor(m_notification.data());
    QMetaObject::invokeMethod(m_notification.data(), slot, callType(m_notification.data()), arg);
}

void DeviceNotification::post(const char *slot, QGenericArgument arg)
{
    if (!m_notification)
        return;
    ProgressRelay::flushFor(m_notification.data());
    // AutoConnection runs the slot at once on the notification's own thread and queues it from any
    // other, with a copy of the argument.
    QMetaObject::invokeMethod(m_notification.data(), slot, Qt::AutoConnection, arg);
}

void DeviceNotification::setType(Notification::Type type)
{
    call("setType", Q_ARG(Notification::Type, type));
}

void DeviceNotification::setText(const QString &text)
{
    call("setText", Q_ARG(QString, text));
}

void DeviceNotification::setDetails(const QString &details)
{
    post("setDetails", Q_ARG(QString, details));
}

void DeviceNotification::setProgressVisible(bool visible)
{
    post("setProgressVisible", Q_ARG(bool, visible));
}

void DeviceNotification::setProgress(int value)
{
    post("setProgress", Q_ARG(int, value));
}

void DeviceNotification::setMaxProgressValue(int value)
{
    call("setMaxProgressValue", Q_ARG(int, value));
}

void DeviceNotification::setHasCloseButton(bool value)
{
    call("setHasCloseButton", Q_ARG(bool, value));
}

void DeviceNotification::setDeleteAfterClosed(bool value)
{
    call("setDeleteAfterClosed", Q_ARG(bool, value));
}

void DeviceNotification::deleteAfterDelay(int seconds)
{
    call("deleteAfterDelay", Q_ARG(int, seconds));
}

void DeviceNotification::open()
{
    call("open");
}

void DeviceNotification::close()
{
    call("close");
}

void DeviceNotification::show(Notification::Category category, const QString &text, int duration,
                              Notification::Type type, const QString &details)
{
    DeviceNotification notification(category, text, duration);
    notification.setType(type);
    // Only a null string skips the details; an empty one is still sent. Although posted, they
    // arrive before open(), since Qt delivers queued calls to one object in posting order.
    if (!details.isNull())
        notification.setDetails(details);
    notification.setHasCloseButton(true);
    notification.setDeleteAfterClosed(true);
    notification.open();
}
