/*
 * Keeps the state of one notification, reports changes to it by signals, and lets a caller wait
 * for the answer. open() and close() flip the opened state, and a single-shot timer started by
 * open() can call close(). exec() runs a nested event loop that ends on buttonClicked or on
 * cancellation. Clicks from the view are queued before they reach the handlers that change state.
 * Closing does not delete the object: viewClosed() does, when it was marked for deletion.
 */
#include "Notification.h"

#include "KyLogging.h"

#include <QEventLoop>
#include <QTimer>

Notification::Notification(Category category, const QString &text, int duration, QObject *parent)
    : QObject(parent)
    , m_category(category)
    , m_text(text)
    , m_autoCloseTimer(new QTimer(this))
{
    m_autoCloseTimer->setSingleShot(true);
    // The duration is in seconds: 5 gives 5000 ms. Zero or a negative value gives an interval of
    // 0, but timeout is then left unconnected, so the notification stays up although open() still
    // starts the timer.
    m_autoCloseTimer->setInterval(qMax(0, duration) * 1000);
    if (duration > 0) {
        connect(m_autoCloseTimer, &QTimer::timeout, this, &Notification::close);
    }
}

Notification::~Notification()
{
    // A waiting exec() must not outlive its notification.
    if (m_execLoop) {
        m_execLoop->exit(kCancelled);
    }
}

void Notification::open()
{
    // Drops the answer of an earlier showing, so clickedButton() reads -1 until a new click.
    m_clickedButton = -1;
    m_opened = true;
    m_wasOpened = true;
    emit openedChanged();
    m_autoCloseTimer->start();
}

void Notification::close()
{
    m_autoCloseTimer->stop();
    m_opened = false;
    emit openedChanged();
}

void Notification::setCategory(Notification::Category category)
{
    if (m_category != category) {
        m_category = category;
        emit categoryChanged(category);
    }
}

void Notification::setType(Notification::Type type)
{
    if (m_type != type) {
        m_type = type;
        emit typeChanged(type);
    }
}

void Notification::setText(QString text)
{
    if (m_text != text) {
        m_text = text;
        emit textChanged();
    }
}

void Notification::setDetails(QString details)
{
    if (m_details != details) {
        m_details = details;
        emit detailsChanged();
    }
}

void Notification::setProgressVisible(bool visible)
{
    if (m_progressVisible != visible) {
        m_progressVisible = visible;
        emit progressVisibleChanged();
    }
}

void Notification::setProgress(int progress)
{
    if (m_progress != progress) {
        m_progress = progress;
        emit progressChanged();
    }
}

void Notification::setMaxProgressValue(int value)
{
    // Lowers the progress first, so it never exceeds the new maximum: progress 80 with a maximum
    // of 50 becomes 50. During this progressChanged, listeners still read the old maximum.
    if (m_progress > value) {
        m_progress = value;
        emit progressChanged();
    }
    m_maxProgressValue = value;
    emit maxProgressValueChanged();
}

void Notification::setSecondaryProgressVisible(bool visible)
{
    if (m_secondaryProgressVisible != visible) {
        m_secondaryProgressVisible = visible;
        emit secondaryProgressVisibleChanged();
    }
}

void Notification::setSecondaryProgress(int progress)
{
    if (m_secondaryProgress != progress) {
        m_secondaryProgress = progress;
        emit secondaryProgressChanged();
    }
}

void Notification::setSecondaryMaxProgressValue(int value)
{
    if (m_secondaryMaxProgressValue == value) {
        return;
    }
    if (m_secondaryProgress > value) {
        m_secondaryProgress = value;
        emit secondaryProgressChanged();
    }
    m_secondaryMaxProgressValue = value;
    emit secondaryMaxProgressValueChanged();
}

void Notification::setSecondaryProgressDetails(QString details)
{
    if (m_secondaryProgressDetails != details) {
        m_secondaryProgressDetails = details;
        emit secondaryProgressDetailsChanged();
    }
}

void Notification::setHasCloseButton(bool arg)
{
    if (m_hasCloseButton != arg) {
        m_hasCloseButton = arg;
        emit hasCloseButtonChanged(arg);
    }
}

void Notification::setButtons(QStringList arg)
{
    if (m_buttons != arg) {
        m_buttons = arg;
        emit buttonsChanged(arg);
    }
}

void Notification::setDeleteAfterClosed(bool value)
{
    m_deleteAfterClosed = value;
}

// Takes over from the automatic close: after the delay, in seconds, close() runs, and the deletion
// follows once viewClosed() is called. Because the call is bound to this object, it is dropped if
// the object is destroyed first.
void Notification::deleteAfterDelay(int delay)
{
    m_autoCloseTimer->stop();
    m_deleteAfterClosed = true;
    QTimer::singleShot(delay * 1000, this, &Notification::close);
}

void Notification::viewClosed()
{
    if (m_deleteAfterClosed) {
        // Deferred to the event loop, so the caller can return through this object first.
        deleteLater();
    }
}

void Notification::handleCloseButtonClicked()
{
    emit closeButtonClicked();
    m_autoCloseTimer->stop();
    m_opened = false;
    emit openedChanged();
}

void Notification::handleButtonClicked(int id)
{
    // Stored before the signal, so that slots of buttonClicked can already read clickedButton().
    // The same signal ends a running exec() with this id.
    m_clickedButton = id;
    emit buttonClicked(id);
}

void Notification::clickFromView(int id)
{
    // The flag is shared with closeFromView(): of a button click and a close click made before
    // delivery, the first one wins.
    if (m_viewClickPending)
        return;
    m_viewClickPending = true;
    QMetaObject::invokeMethod(
        this,
        [this, id]() {
            // Cleared before the handler runs, because a slot it triggers may delete this
            // notification and the member could not be touched afterwards.
            m_viewClickPending = false;
            handleButtonClicked(id);
        },
        Qt::QueuedConnection);
}

void Notification::closeFromView()
{
    if (m_viewClickPending)
        return;
    m_viewClickPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_viewClickPending = false;
            handleCloseButtonClicked();
        },
        Qt::QueuedConnection);
}

// Returns the id of the clicked button or kCancelled. It does not open the notification, so the
// caller has to do that.
int Notification::exec()
{
    if (m_execCancelled) {
        qCWarning(LOG_CAT_NOTIF) << "Closing, not waiting for an answer to" << m_text;
        if (m_opened) {
            close();
        }
        return kCancelled;
    }
    QEventLoop loop;
    m_execLoop = &loop;
    // With the loop as context, the connection goes away with it, and the lambda cannot outlive
    // the local variable it refers to.
    connect(this, &Notification::buttonClicked, &loop, [&loop](int id) { loop.exit(id); });
    // The owner may delete this object while the loop runs (the loop then ends cancelled).
    QPointer<Notification> self(this);
    const int result = loop.exec();
    // If the notification was deleted during the loop, its members are gone, and just the local
    // result may be used.
    if (self) {
        m_execLoop = nullptr;
    }
    return result;
}

bool Notification::isPlainMessage() const
{
    return !m_progressVisible && !m_secondaryProgressVisible && m_buttons.isEmpty() && !isExecuting();
}

bool Notification::saysTheSameAs(const Notification &other) const
{
    // Buttons and progress values are not compared: replaceShownCopies() first checks that both
    // notifications are plain messages.
    return m_category == other.m_category && m_type == other.m_type && m_text == other.m_text &&
           m_details == other.m_details && m_secondaryProgressDetails == other.m_secondaryProgressDetails;
}

void Notification::cancelExec()
{
    // The flag stays set, so a later exec() returns kCancelled without waiting. For a running one,
    // exit() merely asks the loop to end, and isExecuting() stays true until exec() resumes.
    m_execCancelled = true;
    if (m_execLoop) {
        m_execLoop->exit(kCancelled);
    }
}
