/*
 * Drives one dissociation as a state machine from Prepared to Ended. The constructor builds three
 * modals and connects the workers; after that, each slot checks m_state before acting, so late or
 * repeated signals have no effect. An accepted password leads to unregisterConfirmed, whose answer
 * comes back through the shared WorkerAnswerQueue, and the local record is dropped only once that
 * answer reports success. A wrong password is the one step back, from Checking to Asking.
 */
#include "UnregisterDeviceHandler.h"

#include "KyLogging.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "WorkerAnswerQueue.h"

namespace {

// The web worker's operation kind of a scheduled dissociation.
constexpr int kScheduleDissociationKind = 14;

// Other askers of the database worker number their checks from 1: these stay apart.
int nextPswRequestId()
{
    // The counter is shared by all handlers: the first id handed out is 0x150001, the next
    // 0x150002, so two dialogues get different ids.
    static int last = 0x150000;
    return ++last;
}

ModalWindow *newModal(ModalWindow::ModalType type)
{
    return ModalsHandler::getInstance()->registerNewModal(type);
}

} // namespace

UnregisterDeviceHandler::UnregisterDeviceHandler(bool plugged, QObject *parent)
    : UnregisterDeviceHandler(plugged, DeviceWorkers::singletons(), parent)
{}

UnregisterDeviceHandler::UnregisterDeviceHandler(bool plugged, const DeviceWorkers &workers, QObject *parent)
    : QObject(parent)
    , m_remote(!plugged)
{
    // All three modals are registered up front, though a cancelled password question shows only
    // this one; finish() releases them together.
    m_askPswModal = newModal(ModalWindow::Modal_TextInput);
    m_askPswModal->setTitle(tr("Please enter your password:"));
    m_askPswModal->setOneBodyData(QStringLiteral("echoMode"), QStringLiteral("password"));

    m_progressModal = newModal(ModalWindow::Modal_Simple);
    m_progressModal->setTitle(tr("Unregistering di-radud..."));
    m_progressModal->setBusy(true);

    m_resultModal = newModal(ModalWindow::Modal_Simple);
    m_resultModal->setButtons({tr("Ok")});
    m_resultModal->setDefaultButton(0);

    if (!m_remote && workers.device) {
        connect(this, SIGNAL(unregisterConfirmed(QString)), workers.device, SLOT(dissociateKyZidur(QString)));
        // The answers name no instrument: each reaches the oldest handler of its road that
        // waits for one, and only that one (see WorkerAnswerQueue).
        m_answers = WorkerAnswerQueue::of(workers.device, WorkerAnswerQueue::Answer_Unregister);
    }
    if (m_remote && workers.web) {
        connect(this, SIGNAL(unregisterConfirmed(QString)), workers.web,
                SLOT(requestScheduleDissociateDevice(QString)));
        m_answers = WorkerAnswerQueue::of(workers.web, WorkerAnswerQueue::Answer_Dissociation);
    }
    if (workers.database) {
        if (!m_remote)
            connect(this, SIGNAL(kyZidurUnregisteredOnDevice(QString)), workers.database,
                    SLOT(dissociateKyZidur(QString)));
        connect(this, SIGNAL(kyZidurUnregisteredOnNetwork(QString)), workers.database,
                SLOT(dissociateKyZidur(QString)));
        // The database worker may itself be waiting on this thread (conflict questions): the
        // check is asked and answered by queued signals, so this thread never waits on it.
        connect(this, SIGNAL(checkPswAsked(int, QString)), workers.database,
                SLOT(checkPswAsync(int, QString)));
        connect(workers.database, SIGNAL(pswChecked(int, bool)), this, SLOT(handlePswChecked(int, bool)));
    }
    connect(m_askPswModal, &ModalWindow::buttonClicked, this,
            &UnregisterDeviceHandler::handleAskPswModalButtonClicked);
    connect(m_resultModal, &ModalWindow::buttonClicked, this,
            &UnregisterDeviceHandler::handleUnregisterFinishedModalButtonClicked);
}

UnregisterDeviceHandler::~UnregisterDeviceHandler()
{
    // Null when no worker of the chosen road was given, or when the queue has gone with its
    // worker.
    if (m_answers)
        m_answers->remove(this);
}

void UnregisterDeviceHandler::askUnregisterKyZidur(const QString &serialNumber)
{
    if (m_state != Prepared)
        return;
    m_serialNumber = serialNumber;
    m_state = Asking;
    m_askPswModal->open();
}

void UnregisterDeviceHandler::handleAskPswModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_DEVICE) << buttonId;
    if (m_state != Asking)
        return;
    // Any button but 0 gives up: the typed text is wiped and the run ends with no dissociation
    // requested.
    if (buttonId != 0) {
        m_askPswModal->setOutData({});
        m_askPswModal->close();
        finish();
        return;
    }
    const QString password = m_askPswModal->outData().value(QStringLiteral("input")).toString();
    // The password is not kept in the modal longer than needed.
    m_askPswModal->setOutData({});
    // Leaving Asking before the emit turns a second click into a no-op. The id is stored first
    // too, because handlePswChecked compares the reply with it.
    m_state = Checking;
    m_pswRequestId = nextPswRequestId();
    m_askPswModal->setBusy(true);
    m_askPswModal->setEnabled(false);
    emit checkPswAsked(m_pswRequestId, password);
}

void UnregisterDeviceHandler::handlePswChecked(int requestId, bool valid)
{
    // pswChecked goes to every handler connected to the database worker, so the id picks out the
    // reply meant for this one. A retry after a wrong password takes a new id: once 0x150002 is
    // awaited, a reply to 0x150001 is ignored.
    if (m_state != Checking || requestId != m_pswRequestId)
        return;
    m_askPswModal->setBusy(false);
    m_askPswModal->setEnabled(true);
    if (!valid) {
        m_state = Asking;
        m_askPswModal->setOneFooterData(QStringLiteral("error"), tr("Password incorrect"));
        return;
    }
    m_progressModal->setOneBodyData(
        QStringLiteral("text"),
        tr("Please wait while your di-radud (%1) is being dissociated from your account.")
            .arg(m_serialNumber.toHtmlEscaped()));
    m_progressModal->setOneFooterData(QStringLiteral("status"), m_remote ? tr("Sending data to network...")
                                                                         : tr("Sending data to device..."));
    m_progressModal->replace(m_askPswModal);
    m_state = Waiting;
    // The place in the queue is taken before the request goes out, so the answer cannot arrive
    // with this handler unlisted. The slots are looked up by name at run time: renaming one
    // without changing its string here still compiles, but the answer no longer gets through.
    if (m_answers)
        m_answers->enqueue(this, m_remote ? "handleOperationResult" : "handleUnregisteredOnDevice",
                           "handleOperationFailed");
    emit unregisterConfirmed(m_serialNumber);
}

void UnregisterDeviceHandler::handleUnregisteredOnDevice(bool success, QString msg)
{
    if (m_remote || m_state != Waiting)
        return;
    if (success) {
        showResult(true, tr("You have successfully dissociated the device %1 from your account.")
                             .arg(m_serialNumber.toHtmlEscaped()));
        // Emitted on success only: after a device error the local record stays.
        emit kyZidurUnregisteredOnDevice(m_serialNumber);
    } else {
        showResult(false, tr("Device error: ") + msg.toHtmlEscaped());
    }
}

void UnregisterDeviceHandler::handleOperationResult(int type, bool success, QString result)
{
    qCDebug(LOG_CAT_DEVICE) << type << (success ? "true" : "false") << result;
    if (type != kScheduleDissociationKind || !m_remote || m_state != Waiting)
        return;
    if (success) {
        showResult(true, result.toHtmlEscaped());
        emit kyZidurUnregisteredOnNetwork(m_serialNumber);
    } else {
        showResult(false, tr("Network error: ") + result.toHtmlEscaped());
    }
}

// Serves requests that failed in transport; a refusal that came back as an answer ends in
// handleOperationResult with success false. Both show a network error and leave the local record
// alone.
void UnregisterDeviceHandler::handleOperationFailed(int type, QString errorStr)
{
    qCDebug(LOG_CAT_DEVICE) << type << errorStr;
    if (type != kScheduleDissociationKind || !m_remote || m_state != Waiting)
        return;
    showResult(false, tr("Network error: ") + errorStr.toHtmlEscaped());
}

void UnregisterDeviceHandler::showResult(bool success, const QString &text)
{
    m_resultModal->setTitle(success ? tr("Unregister succeeded!") : tr("Unregister failed!"));
    m_resultModal->setOneBodyData(QStringLiteral("text"), text);
    // Set before the result appears, since its button slot acts in Done only. It also shuts out
    // further answers, which need Waiting.
    m_state = Done;
    m_resultModal->replace(m_progressModal);
}

void UnregisterDeviceHandler::handleUnregisterFinishedModalButtonClicked(int)
{
    if (m_state != Done)
        return;
    m_resultModal->close();
    finish();
}

// Ended comes first, so no slot acts on a signal that arrives from here on. The emit has to stay
// last: the owner may delete this handler in response, so no member may be touched after it.
void UnregisterDeviceHandler::finish()
{
    m_state = Ended;
    releaseModals({m_askPswModal, m_progressModal, m_resultModal});
    emit unregisterFinished();
}
