/*
 * Drives the windows and the notification of one update run, from check through question, warnings
 * and download to the end. The owner reports progress through the set methods and gets the user's
 * decisions back as signals. In automatic mode updateDone tells the owner that the check no longer
 * holds it up; in manual mode that signal is left out and results are shown in windows. Runs end
 * in closeDialog, which resets the shared flags and raises the run number so that late answers are
 * dropped. init has to come before the other steps, and withdraw shuts the dialog for good.
 */
#include "AbstractUpdateDialog.h"

#include "KyCheckFailureNotice.h"
#include "KyLogging.h"
#include "MessageDialog.h"
#include "ModalsHandler.h"
#include "NotificationHandler.h"
#include "Util.h"

#include <QMessageBox>

namespace {
constexpr int kFailureNotificationSeconds = 10;

// A null modal counts as not open, so callers can pass a guarded pointer whose window is already
// deleted.
bool isOpen(ModalWindow *modal)
{
    // A modal fading out is still listed until its view reports it gone.
    ModalsHandler *modals = ModalsHandler::getInstance();
    return modal && modals->openedModals().contains(modal) && !modals->isClosing(modal);
}
} // namespace

AbstractUpdateDialog::AbstractUpdateDialog(QObject *parent)
    : QObject(parent)
{}

AbstractUpdateDialog::~AbstractUpdateDialog()
{
    // The queue forgets a deleted modal and shows the next one.
    delete m_checkingModal.data();
    delete m_downloadModal.data();
}

QString AbstractUpdateDialog::validateUpdateButtonText() const
{
    return tr("Yes");
}

// Returning true adds the "Force update" button to the up-to-date window.
bool AbstractUpdateDialog::forceUpdateEnabled() const
{
    return false;
}

// The text sent along with updateDone; empty unless overridden.
QString AbstractUpdateDialog::getInfo() const
{
    return QString();
}

// Called by closeDialog at the end of a run, before the flags are reset. Nothing needs cleaning by
// default.
void AbstractUpdateDialog::clean() {}

// Hook for work needed before the question can be shown. Returning true means the callback will be
// called when ready; returning false makes setAskingConfirmation ask at once, so the callback must
// not be called as well.
bool AbstractUpdateDialog::prepareQuestion(const std::function<void()> &)
{
    return false;
}

// Creates the two windows and the notification that are reused from run to run. Later methods use
// the download window and the notification without a null check, so this has to run first.
void AbstractUpdateDialog::init()
{
    ModalsHandler *modals = ModalsHandler::getInstance();
    m_checkingModal = modals->registerNewModal(ModalWindow::Modal_Simple);
    m_checkingModal->setTitle(checkTitle());
    m_checkingModal->setButtons({tr("Cancel")});
    // No button has index -1, so no button is the default here and "Cancel" has to be chosen
    // deliberately.
    m_checkingModal->setDefaultButton(-1);
    m_checkingModal->setCancelButton(0);
    m_checkingModal->setBusy(true);
    m_checkingModal->setIconType(iconType());
    m_checkingModal->setCloseOnButtonClicked(true);
    // Passes "Cancel" on to the owner, who is still running the check and has to stop it.
    connect(m_checkingModal, &ModalWindow::buttonClicked, this, &AbstractUpdateDialog::checkingCanceled);
    // The check is over while the question is prepared: "Cancel" then answers the offer.
    connect(m_checkingModal, &ModalWindow::buttonClicked, this, [this] {
        if (m_preparing)
            setCheckCanceled();
    });

    m_downloadModal = modals->registerNewModal(ModalWindow::Modal_Simple);
    m_downloadModal->setTitle(tr("Downloading update data"));
    m_downloadModal->setButtons({tr("Cancel")});
    m_downloadModal->setDefaultButton(-1);
    m_downloadModal->setCancelButton(0);
    m_downloadModal->setIconType(iconType());
    m_downloadModal->setCloseOnButtonClicked(true);
    connect(m_downloadModal, &ModalWindow::buttonClicked, this, &AbstractUpdateDialog::downloadCanceled);

    // Titles name the instrument, which is told after init: each text is built when it is shown.
    m_updateNotification =
        NotificationHandler::getInstance()->registerNewNotification(notifType(), QString(), -1);
    m_updateNotification->setButtons({tr("Yes"), tr("No")});
    m_updateNotification->setHasCloseButton(true);
}

// Puts a window in the place of another one if that is still on screen, otherwise opens it
// normally. The old window may be null.
void AbstractUpdateDialog::replaceOrOpen(ModalWindow *modal, ModalWindow *old)
{
    if (isOpen(old))
        modal->replace(old);
    else
        modal->open();
}

void AbstractUpdateDialog::setChecking()
{
    qCDebug(LOG_CAT_UPDATE) << "checking";
    if (m_withdrawn)
        return;
    // Does nothing when the window is already up. Otherwise the title is rebuilt and a status left
    // by showPreparing in an earlier run is cleared.
    if (m_checkingModal && !isOpen(m_checkingModal)) {
        m_checkingModal->setTitle(checkTitle());
        m_checkingModal->setOneFooterData(QStringLiteral("status"), QString());
        m_checkingModal->open();
    }
}

// Offers an update. A patch change found in automatic mode becomes a notification that does not
// interrupt the user; other cases lead to the question window, after prepareQuestion had its turn.
void AbstractUpdateDialog::setAskingConfirmation(QString versionLog, bool patchChange,
                                                 QStringList warningMessages)
{
    qCDebug(LOG_CAT_UPDATE) << "patchChange" << (patchChange ? "true" : "false");
    if (m_withdrawn)
        return;
    if (patchChange && !m_manualMode) {
        closeCheckingModal();
        // Sent before the user answers, so the owner is not held up by a notification that may
        // stay unanswered for long.
        emit updateDone(getInfo());
        m_updateNotification->setText(updateAvailableTitle());
        m_updateNotification->setDetails(updateAvailableBody(true));
        // Only the newest offer answers the notification's buttons.
        disconnect(m_updateNotification, &Notification::buttonClicked, this, nullptr);
        connect(m_updateNotification, &Notification::buttonClicked, this,
                [this, versionLog, warningMessages](int index) {
                    m_updateNotification->close();
                    if (index == 0) {
                        qCDebug(LOG_CAT_UPDATE) << "offer accepted from the notification";
                        // Manual mode sends the repeated call past the notification branch,
                        // straight to the question. It also prevents a second updateDone if the
                        // user then refuses or the update fails.
                        m_manualMode = true;
                        setAskingConfirmation(versionLog, true, warningMessages);
                    } else {
                        closeDialog();
                    }
                });
        m_updateNotification->open();
        return;
    }

    // Remembers which run the preparation belongs to. If it starts in run 4 and closeDialog raises
    // the number to 5, the late callback sees 4 against 5 and asks nothing.
    const int run = m_run;
    // Set before the call, because the callback may come from within prepareQuestion and clears
    // the flag itself.
    m_preparing = true;
    const bool preparing = prepareQuestion([this, run, versionLog, warningMessages] {
        if (run != m_run || m_withdrawn)
            return;
        m_preparing = false;
        askConfirmation(versionLog, warningMessages);
    });
    if (!preparing) {
        m_preparing = false;
        askConfirmation(versionLog, warningMessages);
    }
}

// Shows the status of the preparation in the checking window. Its "Cancel" then ends the run
// through setCheckCanceled, as m_preparing is set.
void AbstractUpdateDialog::showPreparing(const QString &status)
{
    if (!m_checkingModal)
        return;
    m_checkingModal->setTitle(checkTitle());
    m_checkingModal->setOneFooterData(QStringLiteral("status"), status);
    if (!isOpen(m_checkingModal))
        m_checkingModal->open();
}

// Builds the question window and takes the place of the checking window. It is not set to close on
// a click: the handler closes it, or leaves it up for a warning to replace.
void AbstractUpdateDialog::askConfirmation(const QString &versionLog, const QStringList &warningMessages)
{
    ModalWindow *confirmation = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Update);
    confirmation->setIconType(iconType());
    confirmation->setTitle(updateAvailableTitle());
    confirmation->setBodyData(
        {{QStringLiteral("logs"), versionLog}, {QStringLiteral("text"), updateAvailableBody(false)}});
    confirmation->setButtons({validateUpdateButtonText(), tr("No")});
    confirmation->setDefaultButton(0);
    confirmation->setCancelButton(1);
    confirmation->setDeleteAfterClose(true);
    QPointer<ModalWindow> guard(confirmation);
    connect(confirmation, &ModalWindow::buttonClicked, this, [this, guard, warningMessages](int index) {
        if (!guard)
            return;
        if (index == 1) {
            guard->close();
            // The mode has to be read before closeDialog, which resets it to automatic.
            if (!m_manualMode)
                emit updateDone(getInfo());
            closeDialog();
        } else if (index == 0) {
            if (warningMessages.isEmpty()) {
                guard->close();
                processActionOnUpdateValidated();
            } else {
                // The question is still open here, so the first warning can replace it directly.
                showWarnings(warningMessages, guard);
            }
        }
    });
    // Remembers the latest question, warning or result window, so that withdraw can close it.
    m_question = confirmation;
    replaceOrOpen(confirmation, m_checkingModal);
}

// Leads through the warnings one by one in a single window; the update starts after the last is
// accepted. The list must not be empty, as its first entry is read at once.
void AbstractUpdateDialog::showWarnings(QStringList warningMessages, ModalWindow *confirmation)
{
    ModalWindow *warning = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    warning->setIconType(iconType());
    warning->setTitle(tr("Warning!"));
    warning->setBodyData({{QStringLiteral("text"), warningMessages.first()}, {QStringLiteral("index"), 0}});
    warning->setButtons({tr("Cancel update"), tr("Continue update")});
    warning->setDefaultButton(1);
    warning->setCancelButton(0);
    warning->setDeleteAfterClose(true);
    QPointer<ModalWindow> guard(warning);
    connect(warning, &ModalWindow::buttonClicked, this, [this, guard, warningMessages](int index) {
        if (!guard)
            return;
        if (index == 0) {
            guard->close();
            if (!m_manualMode)
                emit updateDone(getInfo());
            closeDialog();
            return;
        }
        // The position is kept in the window's own body data. With three warnings, "Continue
        // update" moves it from 0 to 1 and 2; the next value 3 is no longer below the size, so the
        // update goes ahead.
        const int next = guard->bodyData().value(QStringLiteral("index")).toInt() + 1;
        if (next < warningMessages.size()) {
            guard->setOneBodyData(QStringLiteral("text"), warningMessages.at(next));
            guard->setOneBodyData(QStringLiteral("index"), next);
            return;
        }
        guard->close();
        processActionOnUpdateValidated();
    });
    m_question = warning;
    replaceOrOpen(warning, confirmation);
}

void AbstractUpdateDialog::processActionOnUpdateValidated()
{
    // The window comes first: a run with nothing to fetch ends within updateConfirmed.
    if (!isOpen(m_downloadModal))
        m_downloadModal->open();
    emit updateConfirmed();
}

// Skips the question and moves from the checking to the download window. Unlike
// processActionOnUpdateValidated, it does not emit updateConfirmed.
void AbstractUpdateDialog::autoConfirmUpdate()
{
    if (m_withdrawn)
        return;
    replaceOrOpen(m_downloadModal, m_checkingModal);
}

// Ends an automatic run without a word to the user. After a manual check, the user is waiting for
// a result and gets the up-to-date window.
void AbstractUpdateDialog::setNoUpdateAvailable(QString versionLog)
{
    qCDebug(LOG_CAT_UPDATE) << "no update available";
    if (m_withdrawn)
        return;
    if (!m_manualMode) {
        closeCheckingModal();
        emit updateDone(getInfo());
        closeDialog();
        return;
    }
    ModalWindow *upToDate = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Update);
    upToDate->setIconType(iconType());
    upToDate->setTitle(upToDateTitle());
    upToDate->setBodyData({{QStringLiteral("logs"), versionLog}});
    QStringList buttons{tr("Ok")};
    if (forceUpdateEnabled())
        buttons << tr("Force update");
    upToDate->setButtons(buttons);
    upToDate->setDefaultButton(0);
    upToDate->setDeleteAfterClose(true);
    QPointer<ModalWindow> guard(upToDate);
    connect(upToDate, &ModalWindow::buttonClicked, this, [this, guard](int index) {
        if (!guard)
            return;
        if (index == 0) {
            guard->close();
            closeDialog();
            return;
        }
        // Index 1 exists only with forceUpdateEnabled. The window stays open behind the extra
        // question, so declining that one leads back to it.
        askForceUpdate(guard);
    });
    m_question = upToDate;
    replaceOrOpen(upToDate, m_checkingModal);
}

void AbstractUpdateDialog::askForceUpdate(ModalWindow *noUpdateModal)
{
    // The window can be closed and deleted while the message box waits for an answer. The download
    // window is then opened without replacing anything.
    QPointer<ModalWindow> guard(noUpdateModal);
    const int role =
        MessageDialog::question(tr("Confirm force update"),
                                tr("Are you sure that you want to force the update?"), QString(), QString());
    if (role != QMessageBox::YesRole)
        return;
    if (guard)
        replaceOrOpen(m_downloadModal, guard);
    else if (!isOpen(m_downloadModal))
        m_downloadModal->open();
    emit updateConfirmed();
}

// Shows the download as a share of 1000 steps: 512 of 2048 bytes give 0.25 and so 250.
void AbstractUpdateDialog::updateProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    qCDebug(LOG_CAT_UPDATE) << bytesReceived << bytesTotal;
    // A total of -1 or 0 gives no usable share and would make the division meaningless; maximum
    // and progress are then both set to 0.
    if (bytesTotal != -1 && bytesTotal != 0) {
        m_downloadModal->setMaxProgressValue(1000);
        m_downloadModal->setProgress(int(float(bytesReceived) / float(bytesTotal) * 1000.0f));
    } else {
        m_downloadModal->setMaxProgressValue(0);
        m_downloadModal->setProgress(0);
    }
    // Negative counts are raised to 0 first, because -1 turned into an unsigned number would show
    // as an enormous size.
    m_downloadModal->setOneFooterData(QStringLiteral("status"),
                                      tr("Downloading (%1/%2)")
                                          .arg(Util::sizeToString(quint64(qMax(0LL, bytesReceived))),
                                               Util::sizeToString(quint64(qMax(0LL, bytesTotal)))));
    // Data is arriving again, so a "Retrying..." message left by setError is removed.
    m_downloadModal->setOneFooterData(QStringLiteral("error"), QString());
}

// Reports a passing failure inside the download window, which stays open during the retry. The
// progress goes back to 0 until updateProgress is called again.
void AbstractUpdateDialog::setError(QString errorStr, QNetworkReply::NetworkError)
{
    m_downloadModal->setOneFooterData(QStringLiteral("error"), tr("Error: %1\nRetrying...").arg(errorStr));
    m_downloadModal->setMaxProgressValue(0);
    m_downloadModal->setProgress(0);
}

// A failed check in automatic mode gives at most a notification and ends the run. A failed manual
// check or a failed download opens a window, and the run goes on until it is answered.
void AbstractUpdateDialog::setUpdateFailed(QString errorMsg, bool failDuringCheck, bool unreachable)
{
    qCDebug(LOG_CAT_UPDATE) << errorMsg;
    if (m_withdrawn)
        return;
    if (failDuringCheck && !m_manualMode) {
        Notification *notification =
            KyCheckFailureNotice::forFailure(notifType(), tr("An error occured while checking for updates"),
                                             kFailureNotificationSeconds, unreachable);
        // forFailure may give no notification; the run then ends in the same way, only without a
        // message.
        if (notification) {
            notification->setDetails(errorMsg);
            notification->setHasCloseButton(true);
            notification->setDeleteAfterClosed(true);
        }
        closeCheckingModal();
        emit updateDone(getInfo());
        closeDialog();
        if (notification)
            notification->open();
        return;
    }
    ModalWindow *failure = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    failure->setIconType(iconType());
    // The modal shows rich text; the message can hold the server's own words.
    failure->setOneBodyData(QStringLiteral("text"), errorMsg.toHtmlEscaped());
    QStringList buttons{tr("Ok")};
    // Only a download can be retried from here; after a failed check "Ok" is the sole choice.
    if (!failDuringCheck)
        buttons << tr("Retry");
    failure->setButtons(buttons);
    failure->setDefaultButton(0);
    failure->setCloseOnButtonClicked(true);
    failure->setDeleteAfterClose(true);
    connect(failure, &ModalWindow::buttonClicked, this, [this, failDuringCheck](int index) {
        if (index == 0) {
            if (!m_manualMode)
                emit updateDone(getInfo());
            closeDialog();
        } else if (index == 1 && !failDuringCheck) {
            // The failure window took the place of the download window, so that one has to be back
            // on screen before the owner starts again.
            if (!isOpen(m_downloadModal))
                m_downloadModal->open();
            emit retryAsked();
        }
    });
    m_question = failure;
    // The window to replace depends on the step that failed: the checking window during the check,
    // the download window afterwards.
    if (failDuringCheck) {
        failure->setTitle(tr("An error occured while checking for updates"));
        replaceOrOpen(failure, m_checkingModal);
    } else {
        failure->setTitle(tr("An error occured during update"));
        replaceOrOpen(failure, m_downloadModal);
    }
}

// Ends the run after a canceled check. It also serves a cancel during the preparation, where the
// raised run number makes the pending callback do nothing.
void AbstractUpdateDialog::setCheckCanceled()
{
    qCDebug(LOG_CAT_UPDATE) << "check canceled";
    if (m_withdrawn)
        return;
    closeCheckingModal();
    if (!m_manualMode)
        emit updateDone(getInfo());
    closeDialog();
}

// Holds for the current run only, since closeDialog switches back to automatic mode.
void AbstractUpdateDialog::activateManualUpdateMode()
{
    qCDebug(LOG_CAT_UPDATE) << "manual mode";
    m_manualMode = true;
}

void AbstractUpdateDialog::closeCheckingModal()
{
    // Before the owner is told the check is done: what it does next (a login waiting on the
    // keychain, its own questions) comes with nothing of the check left on screen.
    if (isOpen(m_checkingModal))
        m_checkingModal->close();
}

// The common end of a run. The signal comes last, so a receiver that starts a new check at once
// finds the windows closed, the flags reset and the new run number in place.
void AbstractUpdateDialog::closeDialog()
{
    qCDebug(LOG_CAT_UPDATE) << "close";
    if (isOpen(m_checkingModal))
        m_checkingModal->close();
    if (isOpen(m_downloadModal))
        m_downloadModal->close();
    clean();
    m_manualMode = false;
    m_preparing = false;
    ++m_run;
    emit dialogClosed();
}

// Takes the dialog out of use, for example while an offer is still open. A second call does
// nothing.
void AbstractUpdateDialog::withdraw()
{
    if (m_withdrawn)
        return;
    qCDebug(LOG_CAT_UPDATE) << "withdrawn";
    // Set before any window is closed, so that a report or a prepared question arriving from now
    // on is ignored.
    m_withdrawn = true;
    // An offer left up would be answered for something that is no longer there, and would hold
    // back every later modal.
    if (isOpen(m_question))
        m_question->close();
    if (m_updateNotification && m_updateNotification->getOpened())
        m_updateNotification->close();
    closeDialog();
}
