#pragma once

#include "Notification.h"

#include <QObject>

// Creates the notifications and announces each one to the interface. A process-wide
// singleton on the GUI thread; any thread registers notifications by a call by name
// ("registerNewNotification"), blocking when it runs on another thread.
class NotificationHandler : public QObject
{
    Q_OBJECT

public:
    static NotificationHandler *getInstance();

    bool isConnectedToGUI() const { return m_connectedToGUI; }

    // Shutdown: ends every waiting exec() with Notification::kCancelled and closes those
    // notifications, so no worker stays blocked on a question nobody will answer.
    void cancelPendingExecs();
    // Whether some notification's exec() still runs its loop.
    bool hasRunningExec() const;

    // Registers the enumerations and pointer type under the names calls by name use.
    static void registerMetaTypes();

    // The notification of one item of a batch, which the batch logs itself: registered as
    // registerNewNotification does, without a line of its own.
    Notification *registerItemNotification(Notification::Category category, const QString &text,
                                           int duration);

signals:
    void newNotificationRegistered(Notification *newNotif);

public slots:
    Notification *registerNewNotification(Notification::Category category, QString text, int duration);
    void setConnectedToGUI();

private:
    explicit NotificationHandler(QObject *parent = nullptr);

    Notification *make(Notification::Category category, const QString &text, int duration);

    // The same message shown again takes the place of the one already shown: one box, renewed,
    // rather than a stack of copies of one failure.
    void replaceShownCopies(Notification *shown);

    bool m_connectedToGUI = false;
    bool m_cancelling = false;
};
