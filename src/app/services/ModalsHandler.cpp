#include "ModalsHandler.h"

#include "KyLogging.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {
QMutex s_instanceMutex;
ModalsHandler *s_instance = nullptr;
} // namespace

ModalsHandler::ModalsHandler(QObject *parent)
    : QObject(parent)
    , m_holdTimer(this)
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kWaitShownAfterMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &ModalsHandler::presentHeld);
}

ModalsHandler *ModalsHandler::getInstance()
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance) {
        registerMetaTypes();
        s_instance = new ModalsHandler();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            s_instance->moveToThread(app->thread());
        }
    }
    return s_instance;
}

void ModalsHandler::registerMetaTypes()
{
    qRegisterMetaType<ModalWindow::ModalType>("ModalWindow::ModalType");
    qRegisterMetaType<ModalWindow::ModalIconType>("ModalWindow::ModalIconType");
    qRegisterMetaType<ModalWindow *>("ModalWindow*");
}

ModalWindow *ModalsHandler::registerNewModal(ModalWindow::ModalType type)
{
    qCDebug(LOG_CAT_MODAL) << type;
    auto *modal = new ModalWindow(type, this);
    // A modal deleted by its owner must not stay in the queue as a dangling pointer.
    connect(modal, &QObject::destroyed, this, &ModalsHandler::forget);
    if (m_cancelling) {
        modal->cancelExec();
    }
    return modal;
}

void ModalsHandler::show(ModalWindow *modal)
{
    // A modal whose view was fading out when another took the view over never gets its
    // viewClosed: it leaves the queue now instead of coming back later.
    if (m_shown && m_shown != modal && m_closing.contains(m_shown)) {
        ModalWindow *previous = m_shown;
        m_shown = nullptr;
        finishClosing(previous);
    }
    m_shown = modal;
    m_held = nullptr;
    m_holdTimer.stop();
    // A wait over a view already up replaces it at once: the layer stays as it is.
    if (modal && modal->busy() && !m_viewUp) {
        m_held = modal;
        qCDebug(LOG_CAT_MODAL) << "held" << modal->loggedTitle();
        // Until the window is up nothing is drawn: the wait's time starts then.
        if (m_connectedToGUI)
            m_holdTimer.start();
        return;
    }
    present(modal);
}

void ModalsHandler::present(ModalWindow *modal)
{
    if (m_connectedToGUI && modal)
        m_viewUp = true;
    // The moment a question reaches the window, which start-up measurements look for.
    qCDebug(LOG_CAT_MODAL) << "shown" << (modal ? modal->loggedTitle() : QString());
    emit currentModalChanged(modal);
}

void ModalsHandler::presentHeld()
{
    ModalWindow *held = m_held;
    m_held = nullptr;
    if (held && !m_opened.isEmpty() && m_opened.first() == held && m_shown == held)
        present(held);
}

void ModalsHandler::finishClosing(ModalWindow *modal)
{
    m_closing.removeAll(modal);
    m_opened.removeAll(modal);
    modal->handleViewClosed();
}

void ModalsHandler::openModal(ModalWindow *modal)
{
    if (!modal) {
        qCCritical(LOG_CAT_MODAL) << "Modal is null";
        return;
    }
    qCDebug(LOG_CAT_MODAL) << modal->loggedTitle();
    if (m_opened.contains(modal)) {
        qCWarning(LOG_CAT_MODAL) << "Modal already opened";
        return;
    }
    if (m_opened.isEmpty()) {
        m_opened.append(modal);
        show(modal);
        return;
    }
    m_opened.append(modal);
}

void ModalsHandler::popupModal(ModalWindow *modal)
{
    if (!modal) {
        qCCritical(LOG_CAT_MODAL) << "Modal is null";
        return;
    }
    qCDebug(LOG_CAT_MODAL) << modal->loggedTitle();
    if (m_opened.isEmpty()) {
        openModal(modal);
        return;
    }
    if (m_opened.contains(modal)) {
        qCWarning(LOG_CAT_MODAL) << "Modal already opened";
        return;
    }
    m_opened.prepend(modal);
    show(modal);
}

void ModalsHandler::replaceModal(ModalWindow *oldModal, ModalWindow *newModal)
{
    if (!oldModal || !newModal) {
        qCCritical(LOG_CAT_MODAL) << "One modal is null";
        return;
    }
    qCDebug(LOG_CAT_MODAL) << oldModal->loggedTitle() << newModal->loggedTitle();
    const int index = m_opened.indexOf(oldModal);
    if (index < 0) {
        qCWarning(LOG_CAT_MODAL) << "Old modal not found in opened modals list";
        openModal(newModal);
        return;
    }
    m_opened[index] = newModal;
    m_closing.removeAll(oldModal);
    if (index == 0) {
        if (m_shown == oldModal) {
            m_shown = nullptr;
        }
        show(newModal);
    }
}

void ModalsHandler::closeModal(ModalWindow *modal)
{
    if (!modal) {
        qCCritical(LOG_CAT_MODAL) << "Modal is null";
        return;
    }
    qCDebug(LOG_CAT_MODAL) << modal->loggedTitle();
    const int index = m_opened.indexOf(modal);
    if (index < 0) {
        qCWarning(LOG_CAT_MODAL) << "Modal not found in opened modals list";
        return;
    }
    if (index == 0 && modal == m_held) {
        // Never handed to the interface: no view to fade out.
        m_held = nullptr;
        m_holdTimer.stop();
        m_shown = nullptr;
        finishClosing(modal);
        if (!m_opened.isEmpty())
            show(m_opened.first());
        return;
    }
    if (index == 0) {
        if (!m_closing.contains(modal)) {
            m_closing.append(modal);
        }
        emit currentModalClosed();
        return;
    }
    m_opened.removeAt(index);
    m_closing.removeAll(modal);
    modal->handleViewClosed();
}

void ModalsHandler::viewClosed()
{
    qCDebug(LOG_CAT_MODAL);
    m_viewUp = false;
    if (m_opened.isEmpty()) {
        m_shown = nullptr;
        return;
    }
    // The view that closed is the one last shown; fall back to the first when the
    // interface never got to show one (a view that could not be created).
    ModalWindow *closed = m_shown && m_opened.contains(m_shown) ? m_shown : m_opened.first();
    m_shown = nullptr;
    finishClosing(closed);
    // Never bring back a modal that was asked to close while another covered it.
    while (!m_opened.isEmpty() && m_closing.contains(m_opened.first())) {
        if (m_shown == m_opened.first()) {
            m_shown = nullptr;
        }
        finishClosing(m_opened.first());
    }
    if (!m_opened.isEmpty()) {
        show(m_opened.first());
    }
}

void ModalsHandler::setConnectedToGUI()
{
    m_connectedToGUI = true;
    // A question closed before any window could show it needs no view and no fade.
    while (!m_opened.isEmpty() && m_closing.contains(m_opened.first())) {
        if (m_shown == m_opened.first()) {
            m_shown = nullptr;
        }
        finishClosing(m_opened.first());
    }
    if (!m_opened.isEmpty()) {
        show(m_opened.first());
    }
}

void ModalsHandler::cancelPendingExecs()
{
    m_cancelling = true;
    const QList<ModalWindow *> modals = findChildren<ModalWindow *>(QString(), Qt::FindDirectChildrenOnly);
    for (ModalWindow *modal : modals) {
        if (modal->isExecuting()) {
            qCInfo(LOG_CAT_MODAL) << "Cancelling the question" << modal->loggedTitle();
            closeModal(modal);
        }
        modal->cancelExec();
    }
}

void ModalsHandler::forget(QObject *object)
{
    // The object is already being destroyed: only its address as a QObject is compared.
    const auto same = [object](const ModalWindow *modal) {
        return static_cast<const QObject *>(modal) == object;
    };
    const bool wasCurrent = !m_opened.isEmpty() && same(m_opened.first());
    // A wait still held had no view: there is none to close.
    const bool wasHeld = m_held && same(m_held);
    for (int i = m_opened.size() - 1; i >= 0; --i) {
        if (same(m_opened.at(i))) {
            m_opened.removeAt(i);
        }
    }
    for (int i = m_closing.size() - 1; i >= 0; --i) {
        if (same(m_closing.at(i))) {
            m_closing.removeAt(i);
        }
    }
    if (m_shown && same(m_shown)) {
        m_shown = nullptr;
    }
    if (m_held && same(m_held)) {
        m_held = nullptr;
        m_holdTimer.stop();
    }
    if (wasCurrent) {
        if (m_opened.isEmpty()) {
            if (!wasHeld)
                emit currentModalClosed();
        } else {
            show(m_opened.first());
        }
    }
}

bool ModalsHandler::hasRunningExec() const
{
    const QList<ModalWindow *> modals = findChildren<ModalWindow *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(modals.cbegin(), modals.cend(), [](const ModalWindow *m) { return m->isExecuting(); });
}
