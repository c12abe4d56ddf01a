#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class LoginManager;
class QQuickItem;
class QQuickWindow;

// Runs against the local test service: a log line (category "modal") at the first frame the
// window swaps that shows a question settled on screen (its fade in done), and at the first frame
// that shows the main window with a user logged in and nothing over it, named by the account's id
// (the login name may be an e-mail address). Start-up measurements
// time these, what a user sees, rather than the moment the program asks for a question.
//
// What a frame shows is read on the GUI thread before each synchronisation; the render thread
// takes it at the synchronisation and writes the line once that frame is swapped, so a frame
// already in flight when the state changed never counts.
class KyFrameMarks : public QObject
{
    Q_OBJECT

public:
    KyFrameMarks(QQuickWindow *window, LoginManager *login, std::function<int()> accountId,
                 QObject *parent = nullptr);

    // What the next frame shows, as the line names it; empty when it shows nothing to mark.
    QString currentState() const;

private:
    void noteState();
    void takeAtSync();
    void writeAtSwap();

    QPointer<QQuickWindow> m_window;
    QPointer<LoginManager> m_login;
    std::function<int()> m_accountId;
    QPointer<QQuickItem> m_modalLayer;
    // GUI thread only: the state last handed on, so that each one is marked once.
    QString m_lastState;
    QMutex m_mutex;
    QString m_pending; // set on the GUI thread, taken at the next synchronisation
    QString m_armed;   // taken at a synchronisation, written when its frame is swapped
};
