#include "TransferStopHandler.h"

#include "KyLogging.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadKyZidur.h"

#include <QCoreApplication>

bool TransferStopHandler::transferRunning()
{
    return ThreadKyZidur::anyWriteRunning();
}

QPointer<ModalWindow> TransferStopHandler::ask(Purpose purpose, QObject *context,
                                               std::function<void(Answer)> then)
{
    qCDebug(LOG_CAT_USB) << "Transfer running: asking before"
                         << (purpose == Purpose_Quit ? "quitting" : "logging out");
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setIconType(ModalWindow::Modal_KyZidur);
    modal->setTitle(tr("A transfer to your di-radud is running"));
    if (purpose == Purpose_Quit) {
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("If di-zorurev closes now, what is not sent yet stays as it was on your di-radud. You can "
               "wait for the transfer to end, or cancel it: the item being written is finished first."));
        modal->setButtons({tr("Wait"), tr("Cancel the transfer and quit"), tr("Cancel")});
    } else {
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("If you log out now, what is not sent yet stays as it was on your di-radud. You can wait "
               "for the transfer to end, or cancel it: the item being written is finished first."));
        modal->setButtons({tr("Wait"), tr("Cancel the transfer and log out"), tr("Cancel")});
    }
    modal->setDefaultButton(Answer_Wait);
    modal->setCancelButton(Answer_Stay);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    QObject::connect(modal, &ModalWindow::buttonClicked, context, [then](int button) {
        const Answer answer = button == Answer_Wait             ? Answer_Wait
                              : button == Answer_CancelTransfer ? Answer_CancelTransfer
                                                                : Answer_Stay;
        qCDebug(LOG_CAT_USB) << "Transfer question answered" << answer;
        then(answer);
    });
    modal->open();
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
