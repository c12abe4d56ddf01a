#pragma once

#include "Notification.h"

#include <QPointer>
#include <QString>

// The device worker's handle on one notification of the GUI thread. Calls are made by
// name: direct on the GUI thread, blocking queued from any other thread, except the
// three setters that only post (details, progress and its visibility), so that the
// device thread never waits for them. What a progress relay holds for the notification is
// handed over first, so that each call lands after it.
class DeviceNotification
{
public:
    DeviceNotification() = default;
    // Registers a new notification with the notification service.
    DeviceNotification(Notification::Category category, const QString &text, int duration);

    Notification *get() const { return m_notification.data(); }
    bool isNull() const { return m_notification.isNull(); }

    void setType(Notification::Type type);
    void setText(const QString &text);
    void setDetails(const QString &details);
    void setProgressVisible(bool visible);
    void setProgress(int value);
    void setMaxProgressValue(int value);
    void setHasCloseButton(bool value);
    void setDeleteAfterClosed(bool value);
    void deleteAfterDelay(int seconds);
    void open();
    void close();

    // The usual ending of a one-shot report: close button and deletion after closing.
    static void show(Notification::Category category, const QString &text, int duration,
                     Notification::Type type, const QString &details);

private:
    void call(const char *slot, QGenericArgument arg = QGenericArgument());
    void post(const char *slot, QGenericArgument arg);

    QPointer<Notification> m_notification;
};
