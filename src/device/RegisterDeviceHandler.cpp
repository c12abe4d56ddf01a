/*
 * Takes one instrument through its association with an account as a state machine, driven by modal
 * buttons and by two answers from outside, the web service's and the device worker's. Each slot
 * returns at once unless m_state is its own step, so late or repeated clicks and answers change
 * nothing. A step shows its modal in place of the one before, while the serial number, name,
 * record and account wait in members. A refusal and a device error both go through showFailure,
 * and every way out ends in finish.
 */
#include "RegisterDeviceHandler.h"

#include "DeviceManager.h"
#include "KyLogging.h"
#include "KyNamedText.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadWeb.h"
#include "WorkerAnswerQueue.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

ModalWindow *newModal(ModalWindow::ModalType type)
{
    return ModalsHandler::getInstance()->registerNewModal(type);
}

} // namespace

// Delegates, so that the modals and connections are set up in one place.
RegisterDeviceHandler::RegisterDeviceHandler(QObject *parent)
    : RegisterDeviceHandler(DeviceWorkers::singletons(), parent)
{}

RegisterDeviceHandler::RegisterDeviceHandler(const DeviceWorkers &workers, QObject *parent)
    : QObject(parent)
{
    m_confirmModal = newModal(ModalWindow::Modal_Simple);
    m_confirmModal->setTitle(
        tr("A new di-radud has been detected.\nDo you want to associate it with your account?"));
    m_confirmModal->setButtons({tr("Continue"), tr("Cancel")});
    // Id 0 goes on and 1 cancels. The slots behind the two-button modals take 0 as the way on and
    // treat any other id as a cancel.
    m_confirmModal->setDefaultButton(0);
    m_confirmModal->setCancelButton(1);

    m_infosModal = newModal(ModalWindow::Modal_TextInput);
    m_infosModal->setTitle(tr("Please give a name to your di-radud:"));
    m_infosModal->setOneBodyData(QStringLiteral("maximumLength"), DeviceManager::maxNameSize());
    // The instrument stores its name in Latin-1.
    m_infosModal->setOneBodyData(QStringLiteral("nameRule"), QStringLiteral("latin1"));
    m_infosModal->setOneFooterData(QStringLiteral("status"),
                                   tr("These informations will allow you to identify your instrument. You "
                                      "will be able to see it when you "
                                      "connect your di-radud to di-zorurev, and also on the di-radud itself "
                                      "(tune button -> di-radud).\nYou "
                                      "can change them from the di-radud menu of di-zorurev."));
    m_infosModal->setButtons({tr("Continue"), tr("Cancel")});
    m_infosModal->setDefaultButton(0);
    m_infosModal->setCancelButton(1);

    m_summaryModal = newModal(ModalWindow::Modal_Simple);
    m_summaryModal->setTitle(tr("Thank you!"));
    m_summaryModal->setBodyData(
        {{QStringLiteral("text"),
          tr("The informations you provided will now be loaded on the di-radud. After that, you will find "
             "all the "
             "informations about your instrument in the di-radud menu.\nYou can now use your di-radud with "
             "di-zorurev. Enjoy!")},
         {QStringLiteral("textAlign"), QStringLiteral("left")}});
    m_summaryModal->setButtons({tr("Done"), tr("Cancel")});
    m_summaryModal->setDefaultButton(0);
    m_summaryModal->setCancelButton(1);

    m_progressModal = newModal(ModalWindow::Modal_Simple);
    m_progressModal->setTitle(tr("Registering di-radud..."));
    // This modal gets no button: the wait ends when an answer makes the result modal replace it.
    m_progressModal->setBusy(true);

    m_resultModal = newModal(ModalWindow::Modal_Simple);
    m_resultModal->setButtons({tr("Ok")});
    m_resultModal->setDefaultButton(0);

    m_fbGroupModal = newModal(ModalWindow::Modal_Simple);
    m_fbGroupModal->setButtons({tr("Join the Group"), tr("Cancel")});
    m_fbGroupModal->setDefaultButton(0);
    m_fbGroupModal->setCancelButton(1);

    // String-based connections are matched at run time, so these signatures have to agree with the
    // workers' slots to the letter; a mismatch gives a warning in the log and no connection.
    if (workers.device) {
        connect(this, SIGNAL(registerAccepted(QString, QString)), workers.device,
                SLOT(registerKyZidur(QString, QString)));
        // The device worker's answer names no instrument: it reaches the oldest handler that
        // waits for one, and only that one (see WorkerAnswerQueue).
        m_answers = WorkerAnswerQueue::of(workers.device, WorkerAnswerQueue::Answer_Register);
    }
    // The signal is emitted on a successful write alone, so the database worker does not hear of a
    // failed one.
    if (workers.database)
        connect(this, SIGNAL(kyZidurRegisteredOnDevice(QString, QString)), workers.database,
                SLOT(associateKyZidur(QString, QString)));
    // The service is used only if the web worker declares the answer signal. A question that
    // nobody can answer would leave the run in Checking, so without the signal m_serviceConnected
    // stays false and the review leads straight to the write.
    if (workers.web &&
        workers.web->metaObject()->indexOfSignal("kyZidurInfosAnswered(QString,int,QString)") != -1) {
        connect(this, SIGNAL(associationCheckAsked(KyDevicePtr)), workers.web,
                SLOT(sendKyZidurInfosToNetwork(KyDevicePtr)));
        connect(workers.web, SIGNAL(kyZidurInfosAnswered(QString, int, QString)), this,
                SLOT(handleServiceAnswer(QString, int, QString)));
        m_serviceConnected = true;
    }
    connect(m_confirmModal, &ModalWindow::buttonClicked, this,
            &RegisterDeviceHandler::handleConfirmRegisterModalButtonClicked);
    connect(m_infosModal, &ModalWindow::buttonClicked, this,
            &RegisterDeviceHandler::handleGetInfosModalButtonClicked);
    connect(m_summaryModal, &ModalWindow::buttonClicked, this,
            &RegisterDeviceHandler::handleLaunchRegisterModalButtonClicked);
    connect(m_resultModal, &ModalWindow::buttonClicked, this,
            &RegisterDeviceHandler::handleRegisterFinishedModalButtonClicked);
    connect(m_fbGroupModal, &ModalWindow::buttonClicked, this,
            &RegisterDeviceHandler::handleregisterFbGroupModalButtonClicked);
}

RegisterDeviceHandler::~RegisterDeviceHandler()
{
    // Held through a QPointer, since the queue may be gone before this handler.
    if (m_answers)
        m_answers->remove(this);
}

void RegisterDeviceHandler::askRegisterDevice(const QString &serialNumber, const KyDevicePtr &record,
                                              int userId)
{
    // Works once per object: the state leaves Prepared here and no step sets it back, so another
    // association needs a new handler.
    if (m_state != Prepared)
        return;
    m_serialNumber = serialNumber;
    m_record = record;
    m_userId = userId;
    // Escaped, so that a character such as < in the serial number is not read as markup; an empty
    // number shows as a question mark.
    m_confirmModal->setOneBodyData(
        QStringLiteral("text"),
        tr("Serial number: %1")
            .arg(serialNumber.isEmpty() ? QStringLiteral("?") : serialNumber.toHtmlEscaped()));
    // The state moves before the modal opens, so a click that arrives at once is already accepted.
    m_state = Confirming;
    m_confirmModal->open();
}

void RegisterDeviceHandler::handleConfirmRegisterModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_DEVICE) << buttonId;
    if (m_state != Confirming)
        return;
    if (buttonId == 0) {
        m_state = Naming;
        m_infosModal->replace(m_confirmModal);
        return;
    }
    m_confirmModal->close();
    finish(false);
}

void RegisterDeviceHandler::handleGetInfosModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_DEVICE) << buttonId;
    if (m_state != Naming)
        return;
    if (buttonId == 0) {
        m_newName = m_infosModal->outData().value(QStringLiteral("input")).toString();
        qCDebug(LOG_CAT_DEVICE) << m_newName;
        m_state = Reviewing;
        m_summaryModal->replace(m_infosModal);
        return;
    }
    m_infosModal->close();
    finish(false);
}

void RegisterDeviceHandler::handleLaunchRegisterModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_DEVICE) << buttonId;
    if (m_state != Reviewing)
        return;
    // Nothing has been sent to a worker up to this point, so cancelling has nothing to undo.
    if (buttonId != 0) {
        m_summaryModal->close();
        finish(false);
        return;
    }
    m_progressModal->setOneBodyData(
        QStringLiteral("text"),
        tr("Please wait while your di-radud (%1) is being registered as %2 and associated to your account.")
            .arg(m_serialNumber.toHtmlEscaped(), m_newName.toHtmlEscaped()));
    // The service is asked only with a web worker that can answer, a record and an account id
    // above 0; the default id of 0 leads straight to the write. The record is cloned because it is
    // shared: the name and owner set on it below are not agreed yet, and other holders of the
    // original must not see them.
    const KyDevicePtr asked = m_serviceConnected && m_record && m_userId > 0
                                  ? qSharedPointerCast<KyDevice>(m_record->clone())
                                  : KyDevicePtr();
    if (!asked) {
        m_progressModal->replace(m_summaryModal);
        writeOnInstrument();
        return;
    }
    // The service holds who owns which instrument: an instrument it gives to another account
    // must not be written with this one.
    asked->setName(m_newName);
    asked->setOwnerId(m_userId);
    m_progressModal->setOneFooterData(QStringLiteral("status"), tr("Checking with the ky-community..."));
    m_progressModal->replace(m_summaryModal);
    // Set before the signal, because an answer that came back during the emit would be ignored in
    // Reviewing.
    m_state = Checking;
    emit associationCheckAsked(asked);
}

void RegisterDeviceHandler::handleServiceAnswer(QString serialNumber, int answer, QString message)
{
    // The service's signal reaches every connected handler, so the serial number decides whether
    // the answer belongs to this run.
    if (m_state != Checking || serialNumber != m_serialNumber)
        return;
    if (answer != ThreadWeb::Record_Refused) {
        // Accepted, or not answered (offline): the instrument is written as before. Unheard, the
        // record is sent again by the web worker once the service answers, and the user is told
        // that the account will know of it then, not that it already does.
        m_serviceUnheard = answer == ThreadWeb::Record_Unheard;
        writeOnInstrument();
        return;
    }
    // The web worker logged the refusal with its reason; the user reads it below.
    qCDebug(LOG_CAT_DEVICE) << "association refused" << m_serialNumber;
    showFailure(message.toHtmlEscaped());
}

void RegisterDeviceHandler::writeOnInstrument()
{
    m_progressModal->setOneFooterData(QStringLiteral("status"), tr("Sending data to device..."));
    m_state = Writing;
    // The place in the queue is taken before the request goes out, and the state is already
    // Writing. In the other order a quick answer could find no handler waiting, or one that
    // ignores it.
    if (m_answers)
        m_answers->enqueue(this, "handleRegisteredOnDevice");
    emit registerAccepted(m_serialNumber, m_newName);
}

// Expects the progress modal to be showing, as it is in both Checking and Writing. The text goes
// in as given, so callers escape what comes from outside. The "success" entry is read back when
// the user closes the result.
void RegisterDeviceHandler::showFailure(const QString &text)
{
    m_resultModal->setOneBodyData(QStringLiteral("success"), false);
    m_resultModal->setTitle(tr("Register failed!"));
    m_resultModal->setOneBodyData(QStringLiteral("text"), text);
    m_state = Failed;
    m_resultModal->replace(m_progressModal);
}

void RegisterDeviceHandler::handleRegisteredOnDevice(bool success, QString msg)
{
    if (m_state != Writing)
        return;
    if (success) {
        m_resultModal->setOneBodyData(QStringLiteral("success"), true);
        m_resultModal->setTitle(tr("Register succeeded!"));
        // Both sentences take the name as %1 and the serial number as %2, the order of the list
        // handed to fill(); a translation has to keep both markers.
        const QString text =
            m_serviceUnheard
                ? tr("You have associated the device %1 (%2). It will be told to your account when the "
                     "service answers.")
                : tr("You have successfully associated the device %1 (%2) to your account.");
        m_resultModal->setOneBodyData(
            QStringLiteral("text"),
            KyNamedText::fill(text, {m_newName.toHtmlEscaped(), m_serialNumber.toHtmlEscaped()}));
        m_state = Succeeded;
        m_resultModal->replace(m_progressModal);
        emit kyZidurRegisteredOnDevice(m_serialNumber, m_newName);
    } else {
        showFailure(tr("Device error: ") + msg.toHtmlEscaped());
    }
}

void RegisterDeviceHandler::handleRegisterFinishedModalButtonClicked(int)
{
    if (m_state != Succeeded && m_state != Failed)
        return;
    const bool success = m_resultModal->bodyData().value(QStringLiteral("success")).toBool();
    m_resultModal->close();
    if (!success) {
        finish(false);
        return;
    }
    m_fbGroupModal->setOneBodyData(QStringLiteral("text"),
                                   tr("Now that you have a di-radud associated to your account, you can join "
                                      "the private group \"The velto "
                                      "community\" on Facebook."));
    // The end of the run is held back until this offer is answered, so registerFinished(true)
    // comes only after the last modal.
    m_state = Offering;
    m_fbGroupModal->replace(m_resultModal);
}

void RegisterDeviceHandler::handleregisterFbGroupModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_DEVICE) << buttonId;
    if (m_state != Offering)
        return;
    // Joining and declining both end as registered, because the instrument was written before the
    // offer was made.
    if (buttonId == 0)
        QDesktopServices::openUrl(QUrl(DeviceManager::communityGroupUrl()));
    m_fbGroupModal->close();
    finish(true);
}

// Ended is set first, so a click that arrives while the modals are released is ignored. Nothing
// may touch a member after the signal, since its receiver may delete this object.
void RegisterDeviceHandler::finish(bool registered)
{
    m_state = Ended;
    releaseModals(
        {m_confirmModal, m_infosModal, m_summaryModal, m_progressModal, m_resultModal, m_fbGroupModal});
    emit registerFinished(registered);
}
