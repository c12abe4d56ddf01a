#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>

class MessageDialog;

// Carries message boxes from whatever thread asks for one to the main window, without
// the services depending on the main manager: the main manager relays this signal as
// its own showMessageDialog. Lives on the GUI thread; the signal reaches it queued.
class MessageDialogAnnouncer : public QObject
{
    Q_OBJECT

public:
    static MessageDialogAnnouncer *getInstance();

    // Called by MessageDialog::exec on the asking thread.
    bool announce(MessageDialog *dialog, int icon, const QString &title, const QString &text,
                  const QString &info, const QString &details, int buttons);
    void finished(MessageDialog *dialog);

    // Shutdown: wakes every waiting box's exec() and refuses new ones.
    void cancelPending();
    bool isCancelling() const;
    // Whether some box still waits in its exec().
    bool hasPending() const;

signals:
    void showMessageDialog(MessageDialog *dialog, int icon, QString title, QString text, QString info,
                           QString details, int buttons);

private:
    explicit MessageDialogAnnouncer(QObject *parent = nullptr);

    mutable QMutex m_mutex;
    QSet<MessageDialog *> m_pending;
    bool m_cancelling = false;
};
