#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <initializer_list>

class ModalWindow;

// Hands a worker's answers that name no instrument to the dialogues waiting for them. A worker
// answers its requests one at a time in the order it got them, so each answer goes to the oldest
// waiting handler, and to that one only; an answer nobody waits for is dropped. One queue per
// worker and answer signal, connected to it once.
class WorkerAnswerQueue : public QObject
{
    Q_OBJECT

public:
    enum Answer {
        Answer_Register,     // the device worker's registerFinished(bool, QString)
        Answer_Unregister,   // the device worker's unregisterFinished(bool, QString)
        Answer_Dissociation, // the web worker's operationFinished / operationFailed of kind 14
    };

    static WorkerAnswerQueue *of(QObject *worker, Answer answer);

    // `handler` waits; the answer calls its slot `slot` (by name) with the answer's values, or
    // for a web operation that failed in transport, `failedSlot`.
    void enqueue(QObject *handler, const char *slot, const char *failedSlot = nullptr);
    void remove(QObject *handler);

private slots:
    void answer(bool success, QString text);
    void operationFinished(int kind, bool success, QString text);
    void operationFailed(int kind, QString text);

private:
    struct Waiting
    {
        QPointer<QObject> handler;
        QByteArray slot;
        QByteArray failedSlot;
    };

    WorkerAnswerQueue(int kind, QObject *parent);
    QObject *takeFirst(Waiting *waiting);
    int m_kind;
    QList<Waiting> m_waiting;
};

// A dialogue's modals belong to the modal service; once the dialogue is over they are released:
// at once when not listed, after their view closed when they are.
void releaseModals(std::initializer_list<ModalWindow *> modals);
