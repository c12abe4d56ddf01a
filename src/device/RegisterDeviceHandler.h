#pragma once

#include "DeviceWorkers.h"
#include "KyDevice.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ModalWindow;
class WorkerAnswerQueue;

// One association of a di-radud with the logged-in account, as a chain of modals: confirm,
// name, review, the web service's consent, write (device worker), result, then the
// community-group offer. The service is asked first: an instrument it holds for another account
// is refused with its message and nothing is written. Ends by emitting registerFinished as its
// last act; its owner deletes it then.
class RegisterDeviceHandler : public QObject
{
    Q_OBJECT

public:
    enum State {
        Prepared,
        Confirming,
        Naming,
        Reviewing,
        Checking,
        Writing,
        Succeeded,
        Failed,
        Offering,
        Ended
    };
    Q_ENUM(State)

    explicit RegisterDeviceHandler(QObject *parent = nullptr);
    RegisterDeviceHandler(const DeviceWorkers &workers, QObject *parent);
    ~RegisterDeviceHandler() override;

    // `record` is the instrument as last read and `userId` the logged-in account: the web service
    // is asked to accept them before the instrument is written. Without a record (or a web worker)
    // the instrument is written at once.
    void askRegisterDevice(const QString &serialNumber, const KyDevicePtr &record = KyDevicePtr(),
                           int userId = 0);
    State state() const { return m_state; }

signals:
    void associationCheckAsked(KyDevicePtr record);
    void registerAccepted(QString serial, QString name);
    void kyZidurRegisteredOnDevice(QString serialNumber, QString name);
    void registerFinished(bool registered);

private slots:
    void handleConfirmRegisterModalButtonClicked(int buttonId);
    void handleGetInfosModalButtonClicked(int buttonId);
    void handleLaunchRegisterModalButtonClicked(int buttonId);
    void handleServiceAnswer(QString serialNumber, int answer, QString message);
    void handleRegisteredOnDevice(bool success, QString msg);
    void handleRegisterFinishedModalButtonClicked(int buttonId);
    void handleregisterFbGroupModalButtonClicked(int buttonId);

private:
    void finish(bool registered);
    void writeOnInstrument();
    void showFailure(const QString &text);

    ModalWindow *m_confirmModal = nullptr;
    ModalWindow *m_infosModal = nullptr;
    ModalWindow *m_summaryModal = nullptr;
    ModalWindow *m_progressModal = nullptr;
    ModalWindow *m_resultModal = nullptr;
    ModalWindow *m_fbGroupModal = nullptr;
    QString m_newName;
    QString m_serialNumber;
    KyDevicePtr m_record;
    int m_userId = 0;
    bool m_serviceConnected = false;
    // The service could not be reached for its consent: the association waits to be told.
    bool m_serviceUnheard = false;
    State m_state = Prepared;
    QPointer<WorkerAnswerQueue> m_answers;
};
