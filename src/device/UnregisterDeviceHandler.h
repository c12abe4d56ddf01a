#pragma once

#include "DeviceWorkers.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ModalWindow;
class WorkerAnswerQueue;

// One dissociation of a di-radud from the logged-in account: the user's password is checked
// locally, then the instrument drops its owner (plugged road) or the web service schedules the
// dissociation (remote road), and the local association record goes. Ends by emitting
// unregisterFinished as its last act; its owner deletes it then.
class UnregisterDeviceHandler : public QObject
{
    Q_OBJECT

public:
    enum State { Prepared, Asking, Checking, Waiting, Done, Ended };
    Q_ENUM(State)

    UnregisterDeviceHandler(bool plugged, QObject *parent);
    UnregisterDeviceHandler(bool plugged, const DeviceWorkers &workers, QObject *parent);
    ~UnregisterDeviceHandler() override;

    void askUnregisterKyZidur(const QString &serialNumber);
    State state() const { return m_state; }

signals:
    void unregisterConfirmed(QString serialNumber);
    void kyZidurUnregisteredOnDevice(QString serialNumber);
    void kyZidurUnregisteredOnNetwork(QString serialNumber);
    void unregisterFinished();
    // To the database worker: check the password, answer with pswChecked(requestId, valid).
    void checkPswAsked(int requestId, QString psw);

private slots:
    void handleAskPswModalButtonClicked(int buttonId);
    void handleUnregisteredOnDevice(bool success, QString msg);
    void handleOperationResult(int type, bool success, QString result);
    void handleOperationFailed(int type, QString errorStr);
    void handleUnregisterFinishedModalButtonClicked(int buttonId);
    void handlePswChecked(int requestId, bool valid);

private:
    void showResult(bool success, const QString &text);
    void finish();

    ModalWindow *m_askPswModal = nullptr;
    ModalWindow *m_progressModal = nullptr;
    ModalWindow *m_resultModal = nullptr;
    QString m_serialNumber;
    bool m_remote = false;
    State m_state = Prepared;
    int m_pswRequestId = 0;
    QPointer<WorkerAnswerQueue> m_answers;
};
