#pragma once

#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>

// Stands in for the window's views of the shell services: a closed modal fades out at once,
// message boxes are answered from a queue of answers and recorded.
class FakeViews : public QObject
{
    Q_OBJECT

public:
    FakeViews()
    {
        ModalsHandler *modals = ModalsHandler::getInstance();
        // The view fades out and reports; only a modal still closing is reported gone.
        connect(modals, &ModalsHandler::currentModalClosed, this, [this, modals]() {
            QTimer::singleShot(0, this, [modals]() {
                const QList<ModalWindow *> opened = modals->openedModals();
                if (!opened.isEmpty() && modals->isClosing(opened.first()))
                    modals->viewClosed();
            });
        });
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *notification) { notifications.append(notification); });
        connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
                [this](int boxId, int, QString title, QString text, QString info) {
                    boxes << title + QStringLiteral(" | ") + text + QStringLiteral(" | ") + info;
                    shownTexts << shownText(text);
                    const bool yes = answers.isEmpty() ? true : answers.takeFirst();
                    QTimer::singleShot(0, this, [boxId, yes]() {
                        if (yes)
                            MessageDialogAnnouncer::getInstance()->yes(boxId, QMessageBox::Yes);
                        else
                            MessageDialogAnnouncer::getInstance()->no(boxId, QMessageBox::No);
                    });
                });
    }
    ~FakeViews() override
    {
        disconnect(ModalsHandler::getInstance(), nullptr, this, nullptr);
        closeAll();
    }

    // The modal the user sees now.
    static ModalWindow *shown()
    {
        ModalsHandler *modals = ModalsHandler::getInstance();
        for (ModalWindow *modal : modals->openedModals()) {
            if (!modals->isClosing(modal))
                return modal;
        }
        return nullptr;
    }
    static QString shownTitle()
    {
        ModalWindow *modal = shown();
        return modal ? modal->title() : QString();
    }
    static void closeAll()
    {
        const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
        for (ModalWindow *modal : opened)
            ModalsHandler::getInstance()->closeModal(modal);
        for (int i = 0; i < 10 && !ModalsHandler::getInstance()->openedModals().isEmpty(); ++i)
            ModalsHandler::getInstance()->viewClosed();
    }

    // The text a message box shows for the text it is given: rich text when it looks like it.
    static QString shownText(const QString &text)
    {
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }

    QList<QPointer<Notification>> notifications;
    QStringList boxes;
    // The boxes' texts as the user reads them.
    QStringList shownTexts;
    // Answers of the coming questions, Yes when none is left.
    QList<bool> answers;
};
