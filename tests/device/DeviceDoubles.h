#pragma once

// Stand-ins for the three workers, with the signals and slots the instrument manager and its
// dialogue handlers connect to by signature. Each records the calls it got as "name(args)".

#include "KyDevice.h"
#include "KyProfile.h"
#include "MemoryMappingChunk.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class FakeDeviceWorker : public QObject
{
    Q_OBJECT
public:
    QStringList calls;

signals:
    void kyZidurInfosReady(KyDevicePtr device);
    void importSoundsMemoryMappingFinished(QString serialNumber, QList<MemoryMappingChunk> memoryMapping);
    void deviceConnectedChanged(QString serialNumber, bool value);
    void deviceUnplugged(QString serialNumber);
    void criticalOperation(QString serialNumber, bool running);
    void unregisteredKyZidurDetected(QString serialNumber, KyDevice::Type type);
    void registerFinished(bool success, QString msg);
    void unregisterFinished(bool success, QString msg);

public slots:
    void eraseMemory(QString s) { calls << QStringLiteral("eraseMemory(%1)").arg(s); }
    void resetFactoryGeneralSettings(QString s)
    {
        calls << QStringLiteral("resetFactoryGeneralSettings(%1)").arg(s);
    }
    void cleanAudioMemory(QString s) { calls << QStringLiteral("cleanAudioMemory(%1)").arg(s); }
    void launchDiagnostic(QString s, QString dir)
    {
        calls << QStringLiteral("launchDiagnostic(%1,%2)").arg(s, dir);
    }
    void setDeviceConnected(QString s, bool v)
    {
        calls << QStringLiteral("setDeviceConnected(%1,%2)").arg(s, v ? "true" : "false");
    }
    void renameDevice(QString s, QString n) { calls << QStringLiteral("renameDevice(%1,%2)").arg(s, n); }
    void handleRegisterDone(QString s, bool manual, bool registered)
    {
        calls << QStringLiteral("handleRegisterDone(%1,%2,%3)")
                     .arg(s, manual ? "true" : "false", registered ? "true" : "false");
    }
    void handleUpdateDone(QString s) { calls << QStringLiteral("handleUpdateDone(%1)").arg(s); }
    void registerKyZidur(QString s, QString n)
    {
        calls << QStringLiteral("registerKyZidur(%1,%2)").arg(s, n);
    }
    void dissociateKyZidur(QString s) { calls << QStringLiteral("dissociateKyZidur(%1)").arg(s); }
};

class FakeWebWorker : public QObject
{
    Q_OBJECT
public:
    QStringList calls;

signals:
    void profileReceived(KyProfilePtr profile);
    void operationFinished(int type, bool success, QString result);
    void operationFailed(int type, QString errorStr);

public slots:
    void requestScheduleDissociateDevice(const QString &s)
    {
        calls << QStringLiteral("requestScheduleDissociateDevice(%1)").arg(s);
    }
};

// Answers password checks with the password "right" as the only good one, queued as the real
// worker's answers come.
class FakeDatabaseWorker : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    bool answer = true;

signals:
    void userIdChanged(int guid, QString login);
    void pswChecked(int requestId, bool valid);

public slots:
    void checkPswAsync(int requestId, QString psw)
    {
        calls << QStringLiteral("checkPswAsync");
        if (answer)
            QTimer::singleShot(0, this,
                               [this, requestId, psw] { emit pswChecked(requestId, psw == "right"); });
    }
    void associateKyZidur(QString s, QString n)
    {
        calls << QStringLiteral("associateKyZidur(%1,%2)").arg(s, n);
    }
    void dissociateKyZidur(QString s) { calls << QStringLiteral("dissociateKyZidur(%1)").arg(s); }
};

// The shell's keyboard setting, as the instrument manager reaches it on its parent.
class FakeShell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int keyboardTypeDefaultHandling MEMBER keyboard)
public:
    int keyboard = -1;
};

// Answers the native message boxes from a script ("yes" or "no"), recording their titles; an
// optional action runs before each answer (for example to unplug the instrument meanwhile).
class MessageBoxScript : public QObject
{
    Q_OBJECT
public:
    QStringList answers;
    QStringList titles;
    QStringList texts;
    std::function<void()> beforeAnswer;

    MessageBoxScript()
    {
        connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
                [this](int boxId, int, QString title, QString text, QString, QString, int) {
                    titles << title;
                    texts << text;
                    const QString answer = answers.isEmpty() ? QStringLiteral("no") : answers.takeFirst();
                    QTimer::singleShot(0, this, [this, boxId, answer] {
                        if (beforeAnswer)
                            beforeAnswer();
                        if (answer == QLatin1String("yes"))
                            MessageDialogAnnouncer::getInstance()->yes(boxId, 0);
                        else
                            MessageDialogAnnouncer::getInstance()->no(boxId, 1);
                    });
                });
    }
};

// The modal the interface would show now, or null.
inline ModalWindow *currentModal()
{
    const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
    return opened.isEmpty() ? nullptr : opened.first();
}

inline void click(int button, const QString &input = QString())
{
    // A modal that was asked to close goes first, as it would once its view faded out.
    QCoreApplication::processEvents();
    ModalWindow *modal = currentModal();
    if (!modal)
        return;
    if (!input.isNull())
        modal->setOutData({{QStringLiteral("input"), input}});
    modal->setClickedButton(button);
}

// Plays the modal view's part: a modal asked to close is gone once the event loop turns.
class ModalViewStandIn : public QObject
{
    Q_OBJECT
public:
    ModalViewStandIn()
    {
        ModalsHandler *handler = ModalsHandler::getInstance();
        // As the view does, a fade-out that another modal interrupted reports nothing.
        connect(handler, &ModalsHandler::currentModalClosed, this, [handler] {
            QPointer<ModalWindow> closing = handler->openedModals().value(0);
            QTimer::singleShot(0, handler, [handler, closing] {
                if (closing && handler->openedModals().value(0) == closing && handler->isClosing(closing))
                    handler->viewClosed();
            });
        });
    }
};
