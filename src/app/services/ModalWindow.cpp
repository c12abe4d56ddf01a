/*
 * Keeps the state of a modal, signals changes to it, and hands opening, replacing and closing to
 * ModalsHandler. Property setters emit only when the value differs, so writing back the same value
 * cannot start a notification loop. A click from the view goes through clickFromView() to
 * setClickedButton() once the event loop runs; the buttonClicked signal then reaches receivers and
 * also ends a waiting exec(). exec() only waits: showing the modal is the job of open(), popup()
 * or replace().
 */
#include "ModalWindow.h"

#include "ModalsHandler.h"

#include "KyLogging.h"

#include <QEventLoop>

ModalWindow::ModalWindow(ModalType type, QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_dontShowAgainText(tr("Don't show me again"))
{}

ModalWindow::~ModalWindow()
{
    // The loop lives in the stack frame of a running exec(). Ending it here lets that call return
    // kCancelled instead of waiting for a click that can no longer come.
    if (m_execLoop) {
        m_execLoop->exit(kCancelled);
    }
}

void ModalWindow::setCloseOnButtonClicked(bool value)
{
    m_closeOnButtonClicked = value;
}

void ModalWindow::setDeleteAfterClose(bool value)
{
    m_deleteAfterClose = value;
}

void ModalWindow::setType(ModalWindow::ModalType arg)
{
    if (m_type != arg) {
        m_type = arg;
        emit typeChanged(arg);
    }
}

void ModalWindow::setTitle(QString arg)
{
    // A plain title drops the earlier logged form, even when the title is unchanged; otherwise the
    // log would go on naming the modal by a stale text.
    m_loggedTitle = QString();
    if (m_title != arg) {
        m_title = arg;
        emit titleChanged(arg);
    }
}

void ModalWindow::setTitle(const QString &title, const QString &loggedTitle)
{
    // This call clears m_loggedTitle, so the logged form has to be stored after it.
    setTitle(title);
    m_loggedTitle = loggedTitle;
}

void ModalWindow::setIconType(ModalWindow::ModalIconType arg)
{
    if (m_iconType != arg) {
        m_iconType = arg;
        emit iconTypeChanged(arg);
    }
}

void ModalWindow::setBodyData(QVariantMap arg)
{
    if (m_bodyData != arg) {
        m_bodyData = arg;
        emit bodyDataChanged(arg);
    }
}

void ModalWindow::setOneBodyData(QString id, QVariant data)
{
    auto it = m_bodyData.constFind(id);
    // The end check tells a missing key from one that holds an invalid QVariant: adding a new key
    // notifies even when its value is invalid.
    if (it != m_bodyData.constEnd() && it.value() == data) {
        return;
    }
    m_bodyData.insert(id, data);
    emit bodyDataChanged(m_bodyData);
}

void ModalWindow::setBusy(bool arg)
{
    if (m_busy != arg) {
        m_busy = arg;
        emit busyChanged(arg);
    }
}

void ModalWindow::setProgress(int arg)
{
    if (m_progress != arg) {
        m_progress = arg;
        emit progressChanged(arg);
    }
}

void ModalWindow::setMaxProgressValue(int arg)
{
    if (m_maxProgressValue == arg) {
        return;
    }
    // Progress is lowered before the new maximum is announced. With progress 80 and maximum 100,
    // setting 50 emits progressChanged(50), then maxProgressValueChanged(50).
    if (m_progress > arg) {
        m_progress = arg;
        emit progressChanged(arg);
    }
    m_maxProgressValue = arg;
    emit maxProgressValueChanged(arg);
}

void ModalWindow::setFooterData(QVariantMap arg)
{
    if (m_footerData != arg) {
        m_footerData = arg;
        emit footerDataChanged(arg);
    }
}

void ModalWindow::setOneFooterData(QString id, QVariant data)
{
    auto it = m_footerData.constFind(id);
    if (it != m_footerData.constEnd() && it.value() == data) {
        return;
    }
    m_footerData.insert(id, data);
    emit footerDataChanged(m_footerData);
}

void ModalWindow::setHasApplyToAllCheckBox(bool arg)
{
    if (m_hasApplyToAllCheckBox != arg) {
        m_hasApplyToAllCheckBox = arg;
        emit hasApplyToAllCheckBoxChanged(arg);
    }
}

void ModalWindow::setDontShowAgainText(QString arg)
{
    if (m_dontShowAgainText != arg) {
        m_dontShowAgainText = arg;
        emit dontShowAgainTextChanged(arg);
    }
}

void ModalWindow::setHasDontShowAgainCheckBox(bool arg)
{
    if (m_hasDontShowAgainCheckBox != arg) {
        m_hasDontShowAgainCheckBox = arg;
        emit hasDontShowAgainCheckBoxChanged(arg);
    }
}

void ModalWindow::setButtons(QStringList arg)
{
    if (m_buttons != arg) {
        m_buttons = arg;
        emit buttonsChanged(arg);
    }
}

void ModalWindow::setDefaultButton(int arg)
{
    if (m_defaultButton != arg) {
        m_defaultButton = arg;
        emit defaultButtonChanged(arg);
    }
}

void ModalWindow::setCancelButton(int arg)
{
    if (m_cancelButton != arg) {
        m_cancelButton = arg;
        emit cancelButtonChanged(arg);
    }
}

void ModalWindow::setEnabled(bool arg)
{
    if (m_enabled != arg) {
        m_enabled = arg;
        emit enabledChanged(arg);
    }
}

void ModalWindow::setApplyToAll(bool applyToAll)
{
    m_applyToAll = applyToAll;
}

void ModalWindow::setDontShowAgain(bool dontShowAgain)
{
    m_dontShowAgain = dontShowAgain;
}

void ModalWindow::setClickedButton(int buttonId)
{
    // Stored before the signal, so receivers can already read it through getClickedButton().
    m_clickedButton = buttonId;
    // A receiver may wait in a nested event loop (a keychain, a question), in which this modal
    // can be closed and deleted.
    const QPointer<ModalWindow> self(this);
    emit buttonClicked(buttonId);
    // `self` is tested first because m_closeOnButtonClicked belongs to an object that may be gone.
    if (self && m_closeOnButtonClicked) {
        ModalsHandler::getInstance()->closeModal(this);
    }
}

void ModalWindow::clickFromView(int buttonId)
{
    if (m_viewClickPending)
        return;
    m_viewClickPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, buttonId]() {
            // Cleared before the answer is handled: a receiver may run a nested loop, and a new
            // click made meanwhile must still get through.
            m_viewClickPending = false;
            setClickedButton(buttonId);
        },
        Qt::QueuedConnection);
}

void ModalWindow::setOutData(QVariantMap arg)
{
    if (m_outData != arg) {
        m_outData = arg;
        emit outDataChanged(arg);
    }
}

void ModalWindow::open()
{
    // Forgets the answer of an earlier showing, so a reused modal reads -1 until it is clicked.
    m_clickedButton = -1;
    ModalsHandler::getInstance()->openModal(this);
}

void ModalWindow::popup()
{
    m_clickedButton = -1;
    ModalsHandler::getInstance()->popupModal(this);
}

void ModalWindow::replace(ModalWindow *oldModal)
{
    m_clickedButton = -1;
    ModalsHandler::getInstance()->replaceModal(oldModal, this);
}

void ModalWindow::close()
{
    ModalsHandler::getInstance()->closeModal(this);
}

bool ModalWindow::isOpened() const
{
    return ModalsHandler::getInstance()->openedModals().contains(const_cast<ModalWindow *>(this));
}

void ModalWindow::handleViewClosed()
{
    // deleteLater() leaves the object alive until control is back in the event loop, so code still
    // on the stack can finish with it.
    if (m_deleteAfterClose) {
        deleteLater();
    }
}

int ModalWindow::exec()
{
    // Once cancelExec() has set this flag nothing here resets it, so later calls return at once,
    // and a modal still open is closed since nobody waits for its answer.
    if (m_execCancelled) {
        qCWarning(LOG_CAT_MODAL) << "Closing, not waiting for an answer to" << loggedTitle();
        if (ModalsHandler::getInstance()->openedModals().contains(this)) {
            ModalsHandler::getInstance()->closeModal(this);
        }
        return kCancelled;
    }
    QEventLoop loop;
    m_execLoop = &loop;
    // The clicked button's id becomes the result of exec(). With the loop as context, the
    // connection ends with it, and the captured reference is not used afterwards.
    connect(this, &ModalWindow::buttonClicked, &loop, [&loop](int id) { loop.exit(id); });
    // The owner may delete this object while the loop runs (the loop then ends cancelled).
    QPointer<ModalWindow> self(this);
    const int result = loop.exec();
    // If the modal was deleted during the wait, only the local result may be touched.
    if (self) {
        m_execLoop = nullptr;
    }
    return result;
}

void ModalWindow::cancelExec()
{
    m_execCancelled = true;
    if (m_execLoop) {
        m_execLoop->exit(kCancelled);
    }
}
