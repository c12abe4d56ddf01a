#pragma once

#include "ModalWindow.h"
#include "Notification.h"
#include "Version.h"
#include "VersionChecker.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// What the user sees and answers of an update run: the check, the offer with its change log and
// warnings, the download with its progress, the outcome. It fills modals and notifications of the
// shell's services and turns their buttons into signals for the run. In automatic mode it stays
// out of the way and tells its owner with updateDone that the flow no longer holds it up; in
// manual mode every outcome is a modal and updateDone is never sent. Lives on the GUI thread.
class AbstractUpdateDialog : public QObject
{
    Q_OBJECT

public:
    explicit AbstractUpdateDialog(QObject *parent = nullptr);
    // Its modals belong to the modal queue: they go with the dialog, or one left shown
    // would hold back every later modal.
    ~AbstractUpdateDialog() override;

    // Builds the windows every run of the dialog reuses; once, before any slot.
    void init();

    bool isManualUpdateMode() const { return m_manualMode; }
    ModalWindow *checkingModal() const { return m_checkingModal; }
    ModalWindow *downloadModal() const { return m_downloadModal; }
    Notification *updateNotification() const { return m_updateNotification; }

    virtual QString checkTitle() const = 0;
    virtual QString updateAvailableTitle() const = 0;
    virtual QString updateAvailableBody(bool patchChange) const = 0;
    virtual QString validateUpdateButtonText() const;
    virtual QString upToDateTitle() const = 0;
    virtual ModalWindow::ModalIconType iconType() const = 0;
    virtual Notification::Category notifType() const = 0;
    virtual bool forceUpdateEnabled() const;
    virtual QString getInfo() const;

signals:
    void checkingCanceled();
    void updateConfirmed();
    void downloadCanceled();
    void retryAsked();
    void updateDone(QString info = QString());
    void dialogClosed();

public slots:
    void setChecking();
    void setAskingConfirmation(QString versionLog, bool patchChange, QStringList warningMessages);
    void autoConfirmUpdate();
    void setNoUpdateAvailable(QString versionLog);
    virtual void launchUpdate(QList<VersionChecker::UpdateFile> files, Version version) = 0;
    void updateProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void setError(QString errorStr, QNetworkReply::NetworkError errorCode);
    // unreachable: the check got no answer of the server (told once with the other checks that
    // fail so, see KyCheckFailureNotice).
    void setUpdateFailed(QString errorMsg, bool failDuringCheck, bool unreachable = false);
    // The check cancelled by the user ends quietly, as a check that found nothing.
    void setCheckCanceled();
    void activateManualUpdateMode();
    void closeDialog();
    // What the run served went away (its instrument unplugged): the question or outcome it shows
    // goes, the run ends without updateDone, and an answer still on its way is not shown.
    void withdraw();

protected:
    bool isWithdrawn() const { return m_withdrawn; }
    // Called before the offer is put as a question. A dialog whose question needs something it
    // must first learn (what an installation erases) starts learning it, calls `ask` once it
    // knows and answers true; `ask` then does nothing when the run has ended meanwhile.
    virtual bool prepareQuestion(const std::function<void()> &ask);
    // The checking window, shown (again) with `status` under its title while the question is
    // prepared; its "Cancel" then ends the run as "No" would.
    void showPreparing(const QString &status);
    virtual void processActionOnUpdateValidated();
    virtual void clean();
    // Puts `modal` in place of `old` when that one is up, else opens it.
    static void replaceOrOpen(ModalWindow *modal, ModalWindow *old);

private:
    void askConfirmation(const QString &versionLog, const QStringList &warningMessages);
    void showWarnings(QStringList warningMessages, ModalWindow *confirmation);
    void askForceUpdate(ModalWindow *noUpdateModal);
    void closeCheckingModal();

    bool m_manualMode = false;
    bool m_withdrawn = false;
    // Counts the runs: a question prepared for a run that has ended since is not put.
    int m_run = 0;
    bool m_preparing = false;
    QPointer<ModalWindow> m_checkingModal;
    // The offer, warning or outcome on screen: made per answer and deleted once closed.
    QPointer<ModalWindow> m_question;
    QPointer<ModalWindow> m_downloadModal;
    QPointer<Notification> m_updateNotification;
};
