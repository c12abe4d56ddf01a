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

void KyFrameMarks::noteState()
{
    const QString state = currentState();
    if (state == m_lastState)
        return;
    m_lastState = state;
    QMutexLocker lock(&m_mutex);
    m_pending = state;
}

void KyFrameMarks::takeAtSync()
{
    QMutexLocker lock(&m_mutex);
    if (m_pending.isEmpty())
        return;
    m_armed = m_pending;
    m_pending.clear();
}

void KyFrameMarks::writeAtSwap()
{
    QString armed;
    {
        QMutexLocker lock(&m_mutex);
        armed.swap(m_armed);
    }
    if (!armed.isEmpty())
        qCDebug(LOG_CAT_MODAL).noquote() << "on screen:" << armed;
}
