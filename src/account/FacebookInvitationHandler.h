#pragma once

#include <QObject>
#include <QPointer>

class KyProfileObject;
class ModalWindow;

// Asks for the address to which the invitation to the community group goes, sends the request
// and shows the answer.
class FacebookInvitationHandler : public QObject
{
    Q_OBJECT

public:
    FacebookInvitationHandler(KyProfileObject *profile, QObject *webWorker, QObject *parent);

    ModalWindow *modal() const { return m_modal; }

signals:
    void askFacebookInvitation(QString email);
    void finished();

public slots:
    void start(QString title);

private slots:
    void handleFacebookInvitationModalButtonClicked(int buttonId);
    void handleWebOperationResult(int type, bool success, QString result);
    void handleWebOperationFailed(int type, QString errorStr);

private:
    void showFailure(const QString &text);

    QPointer<KyProfileObject> m_profile;
    ModalWindow *m_modal = nullptr;
};
