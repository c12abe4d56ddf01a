/*
 * Runs the invitation dialog from the typed address to the service's answer. The constructor
 * registers one text input modal and links this object to the web worker in both directions;
 * start() resets and opens that modal, and button 0 sends the request. A failure gives the same
 * modal back for another try, while a success puts a confirmation in its place. finished() is
 * emitted when the user gives up or presses the button of the confirmation, not on a failure.
 */
#include "FacebookInvitationHandler.h"

#include "KyLogging.h"
#include "KyProfileObject.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

namespace {
// The worker's result signals carry an operation type; both result slots drop those of another
// type.
constexpr int kInvitationKind = 17;
}

FacebookInvitationHandler::FacebookInvitationHandler(KyProfileObject *profile, QObject *webWorker,
                                                     QObject *parent)
    : QObject(parent)
    , m_profile(profile)
    , m_modal(ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_TextInput))
{
    m_modal->setOneBodyData(QStringLiteral("text"),
                            tr("Enter the email to which you want the invitation to be sent."));
    connect(m_modal, &ModalWindow::buttonClicked, this,
            &FacebookInvitationHandler::handleFacebookInvitationModalButtonClicked);
    if (webWorker) {
        // The worker is known only as a QObject, so these connections are matched by their text at
        // run time: a renamed signal or slot still compiles and then fails to connect.
        connect(this, SIGNAL(askFacebookInvitation(QString)), webWorker, SLOT(requestFbSendInvit(QString)));
        connect(webWorker, SIGNAL(operationFinished(int, bool, QString)), this,
                SLOT(handleWebOperationResult(int, bool, QString)));
        connect(webWorker, SIGNAL(operationFailed(int, QString)), this,
                SLOT(handleWebOperationFailed(int, QString)));
    }
}

void FacebookInvitationHandler::start(QString title)
{
    m_modal->setTitle(title);
    m_modal->setBusy(false);
    m_modal->setEnabled(true);
    m_modal->setOneFooterData(QStringLiteral("status"), QString());
    m_modal->setOneFooterData(QStringLiteral("error"), QString());
    // The profile is held by a QPointer, so one destroyed meanwhile reads as null and the field
    // starts empty.
    m_modal->setOneBodyData(QStringLiteral("defaultInput"), m_profile ? m_profile->mail() : QString());
    m_modal->open();
}

void FacebookInvitationHandler::handleFacebookInvitationModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_PROFILE) << buttonId;
    if (buttonId != 0) {
        m_modal->close();
        emit finished();
        return;
    }
    const QString input = m_modal->outData().value(QStringLiteral("input")).toString();
    // Only emptiness is checked here; the modal stays open and nothing is sent.
    if (input.isEmpty()) {
        m_modal->setOneFooterData(QStringLiteral("error"), tr("You have to enter an email."));
        return;
    }
    m_modal->setBusy(true);
    m_modal->setEnabled(false);
    m_modal->setOneFooterData(QStringLiteral("status"), tr("Sending..."));
    m_modal->setOneFooterData(QStringLiteral("error"), QString());
    emit askFacebookInvitation(input);
}

void FacebookInvitationHandler::handleWebOperationResult(int type, bool success, QString result)
{
    if (type != kInvitationKind)
        return;
    if (!success) {
        // The service's words may quote the address typed: the web worker logged its codes.
        qCDebug(LOG_CAT_PROFILE) << type << "false";
        showFailure(result);
        return;
    }
    qCDebug(LOG_CAT_PROFILE) << type << "true" << result;
    ModalWindow *done = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    done->setTitle(tr("Facebook invitation request successful!"));
    // Escaping makes markup characters in the service's text appear as plain characters.
    done->setOneBodyData(QStringLiteral("text"), result.toHtmlEscaped());
    done->setButtons({tr("Ok")});
    done->setDefaultButton(0);
    done->setCloseOnButtonClicked(true);
    done->setDeleteAfterClose(true);
    // A direct connection emits finished() while buttonClicked is still being delivered, not later
    // from the event queue.
    connect(done, &ModalWindow::buttonClicked, this, &FacebookInvitationHandler::finished,
            Qt::DirectConnection);
    done->replace(m_modal);
}

void FacebookInvitationHandler::handleWebOperationFailed(int type, QString errorStr)
{
    if (type != kInvitationKind)
        return;
    qCDebug(LOG_CAT_PROFILE) << type << errorStr;
    showFailure(errorStr);
}

void FacebookInvitationHandler::showFailure(const QString &text)
{
    // Undoes the busy state set before sending, and clears the status so that "Sending..." does
    // not stand beside the error.
    m_modal->setBusy(false);
    m_modal->setEnabled(true);
    m_modal->setOneFooterData(QStringLiteral("status"), QString());
    m_modal->setOneFooterData(QStringLiteral("error"), text);
}
