#include "KyFrameMarks.h"

#include "KyLogging.h"
#include "LoginManager.h"
#include "ModalsHandler.h"

#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

KyFrameMarks::KyFrameMarks(QQuickWindow *window, LoginManager *login, std::function<int()> accountId,
                           QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_login(login)
    , m_accountId(std::move(accountId))
{
    if (!window)
        return;
    m_modalLayer = window->findChild<QQuickItem *>(QStringLiteral("modalLayer"));
    connect(window, &QQuickWindow::afterAnimating, this, &KyFrameMarks::noteState);
    // Both come from the render thread; the GUI thread waits while the first one runs.
    connect(window, &QQuickWindow::afterSynchronizing, this, &KyFrameMarks::takeAtSync, Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &KyFrameMarks::writeAtSwap, Qt::DirectConnection);
    // A login that changes nothing the window shows draws no frame of its own, and its state
    // would never be seen: one frame is asked for, the one that says it is on screen.
    if (login)
        connect(login, &LoginManager::loggedInUserChanged, window, &QQuickWindow::update);
}

QString KyFrameMarks::currentState() const
{
    // A start with an auto-login draws its first frame empty.
    if (!m_window->contentItem()->isVisible())
        return QString();
    const bool layerShown = m_modalLayer && m_modalLayer->isVisible();
    if (layerShown) {
        ModalsHandler *modals = ModalsHandler::getInstance();
        const QList<ModalWindow *> opened = modals->openedModals();
        if (m_modalLayer->opacity() < 1.0 || opened.isEmpty() || modals->isClosing(opened.first()))
            return QString();
        return QStringLiteral("question \"%1\"").arg(opened.first()->loggedTitle());
    }
    if (m_login && !m_login->loggedInUser().isEmpty())
        return QStringLiteral("main window for account %1").arg(m_accountId());
    return QString();
}

QString KyFrameMarks::currentQuestion() const
{
    if (!m_window->contentItem()->isVisible() || !m_modalLayer || !m_modalLayer->isVisible() ||
        m_modalLayer->opacity() <= 0.0)
        return QString();
    const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
    return opened.isEmpty() ? QString()
                            : QStringLiteral("question \"%1\"").arg(opened.first()->loggedTitle());
}

void KyFrameMarks::noteState()
{
    const QString question = currentQuestion();
    const QString state = currentState();
    const bool questionChanged = question != m_lastQuestion;
    const bool stateChanged = state != m_lastState;
    if (!questionChanged && !stateChanged)
        return;
    m_lastQuestion = question;
    m_lastState = state;
    QMutexLocker lock(&m_mutex);
    // A change undone before any frame took it was never drawn.
    if (questionChanged)
        m_pending.question = question;
    if (stateChanged)
        m_pending.state = state;
}

void KyFrameMarks::takeAtSync()
{
    QMutexLocker lock(&m_mutex);
    if (!m_pending.question.isEmpty())
        m_armed.question = m_pending.question;
    if (!m_pending.state.isEmpty())
        m_armed.state = m_pending.state;
    m_pending = Marks();
}

void KyFrameMarks::writeAtSwap()
{
    ++m_swapped;
    Marks armed;
    {
        QMutexLocker lock(&m_mutex);
        std::swap(armed, m_armed);
    }
    const QString frame = QStringLiteral("(frame %1)").arg(m_swapped);
    if (!armed.question.isEmpty())
        qCDebug(LOG_CAT_MODAL).noquote() << "drawn:" << armed.question << frame;
    if (!armed.state.isEmpty())
        qCDebug(LOG_CAT_MODAL).noquote() << "on screen:" << armed.state << frame;
}
