#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class ModalWindow;
class QTimer;

// The question a user answers before closing the program or logging out while an instrument is
// being written to: stopping then would leave the ze-vorods, ky-musics or va-rezes not yet sent
// where they were, or a slot half written if the process ended inside a write. Closing the program
// during an update download asks it too: the download would stop silently half way.
class TransferStopHandler : public QObject
{
    Q_OBJECT

public:
    enum Purpose { Purpose_Quit, Purpose_LogOut };
    enum Answer {
        // Let every queued write and every download end, then stop.
        Answer_Wait = 0,
        // Finish the item being written, drop the rest, interrupt the downloads, then stop.
        Answer_CancelTransfer = 1,
        // Keep the program running and the transfer going (a close waiting for the downloads
        // included: it is given up).
        Answer_Stay = 2
    };

    // Whether an instrument write runs now. Creates no worker when none exists.
    static bool transferRunning();
    // Whether an update download runs now (or waits to resume).
    static bool downloadRunning();
    // Interrupts the running downloads; what they received stays for the next start.
    static void stopDownloads();

    // Opens the question on the GUI thread, over what is shown, about the transfer, or about the
    // download when only a download runs; `then` gets the answer once a button is clicked, while
    // `context` lives. A question closed without a button means "stay" and calls nothing.
    static QPointer<ModalWindow> ask(Purpose purpose, QObject *context, std::function<void(Answer)> then);
    // The question itself, not opened and answering no one: the transfer's, or the download's
    // when `downloadOnly`. Deleted once closed.
    static ModalWindow *question(Purpose purpose, bool downloadOnly);

    // Calls `then` on the GUI thread, while `context` (an object of that thread) lives, once the
    // instrument worker has run everything queued to it so far (the writes of the transfer
    // among them).
    static void afterQueuedWrites(QObject *context, std::function<void()> then);

    // Calls `then` on the GUI thread, while `context` (an object of that thread) lives, once no
    // download runs any more. Stopping the timer it gives back gives up the wait.
    static QPointer<QTimer> afterDownloads(QObject *context, std::function<void()> then);
};
