/*
 * Passes worker answers to waiting handlers, first in, first out. of() finds or builds the queue
 * for a worker and answer signal, and enqueue() appends a handler with its slot names. The
 * worker's signal then lands in one of the three private slots, which takes the front entry and
 * calls the named slot directly. The map of queues has no lock, so of() has to be called from one
 * thread.
 */
#include "WorkerAnswerQueue.h"

#include "KyLogging.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QHash>
#include <QPair>

WorkerAnswerQueue::WorkerAnswerQueue(int kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{}

WorkerAnswerQueue *WorkerAnswerQueue::of(QObject *worker, Answer answer)
{
    // The queues live on the GUI thread, as the dialogues do, and go with their worker.
    static QHash<QPair<QObject *, int>, WorkerAnswerQueue *> queues;
    const auto key = qMakePair(worker, int(answer));
    if (WorkerAnswerQueue *queue = queues.value(key))
        return queue;
    // Only the dissociation queue compares kinds; the -1 of the others is never read, since their
    // signal goes to answer().
    auto *queue = new WorkerAnswerQueue(answer == Answer_Dissociation ? 14 : -1, nullptr);
    switch (answer) {
    case Answer_Register:
        connect(worker, SIGNAL(registerFinished(bool, QString)), queue, SLOT(answer(bool, QString)));
        break;
    case Answer_Unregister:
        connect(worker, SIGNAL(unregisterFinished(bool, QString)), queue, SLOT(answer(bool, QString)));
        break;
    case Answer_Dissociation:
        connect(worker, SIGNAL(operationFinished(int, bool, QString)), queue,
                SLOT(operationFinished(int, bool, QString)));
        connect(worker, SIGNAL(operationFailed(int, QString)), queue, SLOT(operationFailed(int, QString)));
        break;
    }
    connect(worker, &QObject::destroyed, queue, [key, queue] {
        // The key holds the worker's address: a later worker created at the same address would
        // otherwise be given this queue.
        queues.remove(key);
        queue->deleteLater();
    });
    queues.insert(key, queue);
    return queue;
}

void WorkerAnswerQueue::enqueue(QObject *handler, const char *slot, const char *failedSlot)
{
    m_waiting.append(Waiting{handler, QByteArray(slot), QByteArray(failedSlot)});
}

void WorkerAnswerQueue::remove(QObject *handler)
{
    // Walks from the back, so a removal leaves the indexes still to visit unchanged.
    for (int i = m_waiting.size() - 1; i >= 0; --i) {
        if (m_waiting.at(i).handler == handler)
            m_waiting.removeAt(i);
    }
}

// The entry is copied out and leaves the list before its slot runs, so a handler may call
// enqueue() or remove() from within that slot.
QObject *WorkerAnswerQueue::takeFirst(Waiting *waiting)
{
    while (!m_waiting.isEmpty()) {
        *waiting = m_waiting.takeFirst();
        if (waiting->handler)
            return waiting->handler;
    }
    return nullptr;
}

void WorkerAnswerQueue::answer(bool success, QString text)
{
    Waiting waiting;
    if (QObject *handler = takeFirst(&waiting))
        QMetaObject::invokeMethod(handler, waiting.slot.constData(), Qt::DirectConnection,
                                  Q_ARG(bool, success), Q_ARG(QString, text));
    else
        qCDebug(LOG_CAT_DEVICE) << "Answer nobody waits for" << success << text;
}

void WorkerAnswerQueue::operationFinished(int kind, bool success, QString text)
{
    // Tested before takeFirst(), so an answer of another kind, say 3, uses up no entry.
    if (kind != m_kind)
        return;
    Waiting waiting;
    if (QObject *handler = takeFirst(&waiting))
        QMetaObject::invokeMethod(handler, waiting.slot.constData(), Qt::DirectConnection, Q_ARG(int, kind),
                                  Q_ARG(bool, success), Q_ARG(QString, text));
}

void WorkerAnswerQueue::operationFailed(int kind, QString text)
{
    if (kind != m_kind)
        return;
    Waiting waiting;
    if (QObject *handler = takeFirst(&waiting))
        QMetaObject::invokeMethod(handler, waiting.failedSlot.constData(), Qt::DirectConnection,
                                  Q_ARG(int, kind), Q_ARG(QString, text));
}

void releaseModals(std::initializer_list<ModalWindow *> modals)
{
    const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
    for (ModalWindow *modal : modals) {
        if (!modal)
            continue;
        // A listed modal is left to delete itself on closing; one that is not listed may never
        // close, so it is deleted through the event loop.
        if (opened.contains(modal))
            modal->setDeleteAfterClose(true);
        else
            modal->deleteLater();
    }
}
