#pragma once

#include "ModalWindow.h"

#include <QList>
#include <QObject>
#include <QTimer>

// The queue of opened modals; its first element is the one the interface shows.
// A process-wide singleton on the GUI thread; other threads reach it by calls by name.
//
// A wait (a modal busy when it comes first, with no view up) reaches the interface only once it
// has lasted kWaitShownAfterMs: one that ends sooner, as a check answered while the window was
// built, is never drawn, nor faded in and out.
class ModalsHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWaitShownAfterMs = 400;

    static ModalsHandler *getInstance();

    // The listed modals, current first.
    QList<ModalWindow *> openedModals() const { return m_opened; }
    bool isConnectedToGUI() const { return m_connectedToGUI; }
    // A modal whose close was asked while it was shown: its view is fading out.
    bool isClosing(const ModalWindow *modal) const { return m_closing.contains(modal); }

    // Shutdown: ends every waiting exec() with ModalWindow::kCancelled and closes those
    // modals, so no worker stays blocked on a question nobody will answer.
    void cancelPendingExecs();
    // Whether some modal's exec() still runs its loop.
    bool hasRunningExec() const;

    static void registerMetaTypes();

signals:
    void currentModalChanged(ModalWindow *newModal);
    void currentModalClosed();

public slots:
    ModalWindow *registerNewModal(ModalWindow::ModalType type);
    void openModal(ModalWindow *modal);
    void popupModal(ModalWindow *modal);
    void replaceModal(ModalWindow *oldModal, ModalWindow *newModal);
    void closeModal(ModalWindow *modal);
    void viewClosed();
    void setConnectedToGUI();

private:
    explicit ModalsHandler(QObject *parent = nullptr);

    void show(ModalWindow *modal);
    void present(ModalWindow *modal);
    void presentHeld();
    void finishClosing(ModalWindow *modal);
    void forget(QObject *object);

    QList<ModalWindow *> m_opened;
    QList<const ModalWindow *> m_closing;
    // The modal whose view the interface was last told to show.
    ModalWindow *m_shown = nullptr;
    // The wait shown but not handed to the interface yet, until m_holdTimer ends.
    ModalWindow *m_held = nullptr;
    QTimer m_holdTimer;
    // The interface shows a view (or fades one out) that it has not reported closed.
    bool m_viewUp = false;
    bool m_connectedToGUI = false;
    bool m_cancelling = false;
};
