#pragma once

#include "DeviceWorkers.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ModalWindow;
class WorkerAnswerQueue;

// One association of a di-radud with the logged-in account, as a chain of modals: confirm,
// name, review, write (device worker), result, then the community-group offer. Ends by
// emitting registerFinished as its last act; its owner deletes it then.
class RegisterDeviceHandler : public QObject
{
    Q_OBJECT

public:
    enum State { Prepared, Confirming, Naming, Reviewing, Writing, Succeeded, Failed, Offering, Ended };
    Q_ENUM(State)

    explicit RegisterDeviceHandler(QObject *parent = nullptr);
    RegisterDeviceHandler(const DeviceWorkers &workers, QObject *parent);
    ~RegisterDeviceHandler() override;

    void askRegisterDevice(const QString &serialNumber);
    State state() const { return m_state; }

signals:
    void registerAccepted(QString serial, QString name);
    void kyZidurRegisteredOnDevice(QString serialNumber, QString name);
    void registerFinished(bool registered);

private slots:
    void handleConfirmRegisterModalButtonClicked(int buttonId);
    void handleGetInfosModalButtonClicked(int buttonId);
    void handleLaunchRegisterModalButtonClicked(int buttonId);
    void handleRegisteredOnDevice(bool success, QString msg);
    void handleRegisterFinishedModalButtonClicked(int buttonId);
    void handleregisterFbGroupModalButtonClicked(int buttonId);

private:
    void finish(bool registered);

    ModalWindow *m_confirmModal = nullptr;
    ModalWindow *m_infosModal = nullptr;
    ModalWindow *m_summaryModal = nullptr;
    ModalWindow *m_progressModal = nullptr;
    ModalWindow *m_resultModal = nullptr;
    ModalWindow *m_fbGroupModal = nullptr;
    QString m_newName;
    QString m_serialNumber;
    State m_state = Prepared;
    QPointer<WorkerAnswerQueue> m_answers;
};
