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
// (the login name may be an e-mail address), each with the number of frames the window has
// swapped so far, that one included. Start-up measurements time these, what a user sees, rather
// than the moment the program asks for a question, and count the pictures drawn on the way.
// Another line ("drawn: question ...") names the first frame in which a question shows at all,
// faint as its fade in begins or out ends: a wait over before it settles is seen there.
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
    // The question the next frame shows at any strength; empty when it shows none.
    QString currentQuestion() const;

private:
    void noteState();
    void takeAtSync();
    void writeAtSwap();

    QPointer<QQuickWindow> m_window;
    QPointer<LoginManager> m_login;
    std::function<int()> m_accountId;
    QPointer<QQuickItem> m_modalLayer;
    // GUI thread only: the state and question last handed on, so that each one is marked once.
    QString m_lastState;
    QString m_lastQuestion;
    // The lines a frame is to write, each empty when it has none.
    struct Marks
    {
        QString question;
        QString state;
    };
    QMutex m_mutex;
    Marks m_pending;   // set on the GUI thread, taken at the next synchronisation
    Marks m_armed;     // taken at a synchronisation, written when its frame is swapped
    int m_swapped = 0; // render thread only
};
