#pragma once

#include <QHash>
#include <QMessageBox>
#include <QMutex>
#include <QObject>

class MessageDialog;

// Carries message boxes from whatever thread asks for one to the main window, without
// the services depending on the main manager: the main manager relays this signal as
// its own showMessageDialog. Lives on the GUI thread; the signal reaches it queued.
//
// The window only ever sees a box's number, never the MessageDialog: that one lives on the
// asking thread's stack and is gone once its exec() returns. Answers come back here by number
// and reach the dialog only while it still waits, so a late one is dropped.
class MessageDialogAnnouncer : public QObject
{
    Q_OBJECT

public:
    static MessageDialogAnnouncer *getInstance();

    // Called by MessageDialog::exec on the asking thread. Returns the box's number, 0 when
    // no box may be shown any more.
    int announce(MessageDialog *dialog, int icon, const QString &title, const QString &text,
                 const QString &info, const QString &details, int buttons);
    void finished(MessageDialog *dialog);

    // Shutdown: wakes every waiting box's exec() and refuses new ones.
    void cancelPending();
    bool isCancelling() const;
    // Whether some box still waits in its exec().
    bool hasPending() const;

public slots:
    // The answers of the box numbered boxId, one per kind of button; any thread.
    void accept(int boxId, int button);
    void reject(int boxId, int button);
    void discard(int boxId, int button);
    void help(int boxId, int button);
    void yes(int boxId, int button);
    void no(int boxId, int button);
    void apply(int boxId, int button);
    void reset(int boxId, int button);

signals:
    void showMessageDialog(int boxId, int icon, QString title, QString text, QString info, QString details,
                           int buttons);

private:
    explicit MessageDialogAnnouncer(QObject *parent = nullptr);

    void answer(int boxId, QMessageBox::ButtonRole role, int button);

    mutable QMutex m_mutex;
    QHash<int, MessageDialog *> m_pending;
    int m_lastBoxId = 0;
    bool m_cancelling = false;
};
