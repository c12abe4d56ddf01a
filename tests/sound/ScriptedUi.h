/*
 * Hooks into the two singletons that announce modals and message boxes, so code under test runs
 * its dialogs without a window. An announcement is recorded in modals or boxes, then answered from
 * the front of modalAnswers or boxAnswers in a later event loop turn. Tests fill the queues
 * beforehand and must keep an event loop running, since nothing is answered inside the announcing
 * call. When a queue is empty, a modal stays open and is counted, while a box gets No.
 */
#pragma once

// Plays the window's part for the sound flows: answers every modal and message box from
// a script, in order, and records what was asked. A modal's view "closes" right after
// the modal asks to close, as the real view does once its fade ends.
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>

#include <functional>

struct AskedModal
{
    ModalWindow::ModalType type;
    QString title;
    QVariantMap body;
    QVariantMap footer;
    QStringList buttons;
    bool applyToAllBox = false;
};

// Built by brace initialisation in field order, where buttons comes before info although the
// signal delivers info first.
struct AskedBox
{
    QString title;
    QString text;
    int buttons = 0;
    QString info;
};

class ScriptedUi : public QObject
{
    Q_OBJECT
public:
    using ModalAnswer = std::function<void(ModalWindow *)>;
    // Answers with a role; the int is the standard button clicked.
    using BoxAnswer = std::pair<QMessageBox::ButtonRole, int>;

    ScriptedUi()
    {
        ModalsHandler *handler = ModalsHandler::getInstance();
        m_connections << connect(
            handler, &ModalsHandler::currentModalChanged, this, [this](ModalWindow *modal) {
                // The modal may be deleted before the timer fires; the guarded pointer then reads
                // null and the turn is skipped.
                QPointer<ModalWindow> guarded(modal);
                QTimer::singleShot(0, this, [this, guarded]() {
                    if (!guarded)
                        return;
                    // The same modal can be announced again, but must use up only one answer. The
                    // null check has to come first: entries of deleted modals turn null here and
                    // would match a null pointer.
                    for (const QPointer<ModalWindow> &seen : qAsConst(m_seen))
                        if (seen == guarded)
                            return;
                    m_seen.append(guarded);
                    // Copies are taken before any hook or answer runs, so the record shows the
                    // modal as asked and outlives it.
                    modals.append({guarded->type(), guarded->title(), guarded->bodyData(),
                                   guarded->footerData(), guarded->buttons(),
                                   guarded->hasApplyToAllCheckBox()});
                    // Runs before the queue is checked, so the hook can still enqueue the answer
                    // for this very modal.
                    if (onModal)
                        onModal(guarded);
                    if (modalAnswers.isEmpty()) {
                        ++unanswered;
                        return;
                    }
                    modalAnswers.dequeue()(guarded);
                });
            });
        m_connections << connect(handler, &ModalsHandler::currentModalClosed, this, []() {
            // Deferred so that viewClosed runs after the closing call has returned, not nested
            // inside it.
            QTimer::singleShot(0, ModalsHandler::getInstance(), &ModalsHandler::viewClosed);
        });
        m_connections << connect(
            MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [this](int boxId, int, QString title, QString text, QString info, QString, int buttons) {
                boxes.append({title, text, buttons, info});
                // The answer is taken on arrival, not when delivered, which keeps boxes and
                // answers paired in order. With only yes() queued and two boxes shown, the first
                // gets Yes and the second No.
                const BoxAnswer answer = boxAnswers.isEmpty()
                                             ? BoxAnswer(QMessageBox::NoRole, QMessageBox::No)
                                             : boxAnswers.dequeue();
                QTimer::singleShot(0, this, [this, boxId, answer]() {
                    if (beforeBoxAnswer)
                        beforeBoxAnswer();
                    MessageDialogAnnouncer *boxesAnswered = MessageDialogAnnouncer::getInstance();
                    switch (answer.first) {
                    case QMessageBox::YesRole:
                        boxesAnswered->yes(boxId, answer.second);
                        break;
                    case QMessageBox::NoRole:
                        boxesAnswered->no(boxId, answer.second);
                        break;
                    // dismiss() ends up here, as RejectRole is neither of the roles above.
                    default:
                        boxesAnswered->reject(boxId, answer.second);
                    }
                });
            },
            Qt::QueuedConnection);
    }
    ~ScriptedUi() override
    {
        // Disconnecting here stops the lambdas before the members they use are destroyed;
        // QObject's own destructor would do it only afterwards.
        for (const auto &c : m_connections)
            disconnect(c);
    }

    static ModalAnswer click(int button, QVariantMap out = {}, bool applyToAll = false, bool dontShow = false)
    {
        return [button, out, applyToAll, dontShow](ModalWindow *modal) {
            // Empty out data leaves whatever the modal already holds.
            if (!out.isEmpty())
                modal->setOutData(out);
            modal->setApplyToAll(applyToAll);
            modal->setDontShowAgain(dontShow);
            // Set last, so code reacting to the click finds the out data and both flags in place.
            modal->setClickedButton(button);
        };
    }
    static BoxAnswer yes(int button = QMessageBox::Yes) { return {QMessageBox::YesRole, button}; }
    static BoxAnswer no(int button = QMessageBox::No) { return {QMessageBox::NoRole, button}; }
    static BoxAnswer dismiss() { return {QMessageBox::RejectRole, QMessageBox::Abort}; }

    QQueue<ModalAnswer> modalAnswers;
    QQueue<BoxAnswer> boxAnswers;
    std::function<void(ModalWindow *)> onModal;
    std::function<void()> beforeBoxAnswer;
    QList<AskedModal> modals;
    QList<AskedBox> boxes;
    // Counts modals only; a box without a scripted answer is not counted.
    int unanswered = 0;

private:
    QList<QMetaObject::Connection> m_connections;
    QList<QPointer<ModalWindow>> m_seen;
};
