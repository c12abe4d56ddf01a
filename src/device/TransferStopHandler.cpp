#include "TransferStopHandler.h"

#include "FileDownloader.h"
#include "KyLogging.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadKyZidur.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
// How often a close waiting for the downloads looks whether they have ended.
constexpr int kDownloadPollMs = 100;
} // namespace

bool TransferStopHandler::transferRunning()
{
    return ThreadKyZidur::anyWriteRunning();
}

bool TransferStopHandler::downloadRunning()
{
    return FileDownloader::anyRunning();
}

void TransferStopHandler::stopDownloads()
{
    FileDownloader::interruptAll();
}

ModalWindow *TransferStopHandler::question(Purpose purpose, bool downloadOnly)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    if (downloadOnly) {
        modal->setIconType(ModalWindow::Modal_KyRareziv);
        modal->setTitle(tr("An update download is running"));
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("If di-zorurev closes now, the download stops; what has arrived is kept for the next "
               "time. You can wait for the download to end, or cancel it and quit."));
        modal->setButtons({tr("Wait"), tr("Cancel the download and quit"), tr("Cancel")});
    } else if (purpose == Purpose_Quit) {
        modal->setIconType(ModalWindow::Modal_KyZidur);
        modal->setTitle(tr("A transfer to your di-radud is running"));
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("If di-zorurev closes now, what is not sent yet stays as it was on your di-radud. You can "
               "wait for the transfer to end, or cancel it: the item being written is finished first."));
        modal->setButtons({tr("Wait"), tr("Cancel the transfer and quit"), tr("Cancel")});
    } else {
        modal->setIconType(ModalWindow::Modal_KyZidur);
        modal->setTitle(tr("A transfer to your di-radud is running"));
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("If you log out now, what is not sent yet stays as it was on your di-radud. You can wait "
               "for the transfer to end, or cancel it: the item being written is finished first."));
        modal->setButtons({tr("Wait"), tr("Cancel the transfer and log out"), tr("Cancel")});
    }
    modal->setDefaultButton(Answer_Wait);
    modal->setCancelButton(Answer_Stay);
    modal->setDeleteAfterClose(true);
    return modal;
}

QPointer<ModalWindow> TransferStopHandler::ask(Purpose purpose, QObject *context,
                                               std::function<void(Answer)> then)
{
    // A logout leaves the downloads alone: only the close asks about them.
    const bool downloadOnly = purpose == Purpose_Quit && !transferRunning() && downloadRunning();
    qCDebug(LOG_CAT_USB) << (downloadOnly ? "Download" : "Transfer") << "running: asking before"
                         << (purpose == Purpose_Quit ? "quitting" : "logging out");
    ModalWindow *modal = question(purpose, downloadOnly);
    modal->setCloseOnButtonClicked(true);
    QObject::connect(modal, &ModalWindow::buttonClicked, context, [then](int button) {
        const Answer answer = button == Answer_Wait             ? Answer_Wait
                              : button == Answer_CancelTransfer ? Answer_CancelTransfer
                                                                : Answer_Stay;
        qCDebug(LOG_CAT_USB) << "Transfer question answered" << answer;
        then(answer);
    });
    // On top of what is shown (an update's download window, say): the user is closing now.
    modal->popup();
    return modal;
}

void TransferStopHandler::afterQueuedWrites(QObject *context, std::function<void()> then)
{
    const QPointer<QObject> guarded(context);
    QMetaObject::invokeMethod(
        ThreadKyZidur::getInstance(),
        [guarded, then]() {
            // On the device thread, behind every call queued before this one. The answer goes
            // through the application object, which outlives `context`; `context` is checked
            // where it lives.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guarded, then]() {
                    if (guarded)
                        then();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QPointer<QTimer> TransferStopHandler::afterDownloads(QObject *context, std::function<void()> then)
{
    // The downloads report to their own runs only: their end is looked for. The timer goes with
    // `context`.
    auto *poll = new QTimer(context);
    poll->setInterval(kDownloadPollMs);
    QObject::connect(poll, &QTimer::timeout, context, [poll, then]() {
        if (downloadRunning())
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start();
    return poll;
}
