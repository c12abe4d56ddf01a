/*
 * Creates notifications as children of one shared object and announces them by signal. That child
 * list is the registry: connecting the interface, cancelling and looking for copies all walk it,
 * so a deleted notification drops out by itself. Both registration methods go through make(),
 * which also watches for openings in order to close older copies of the same message.
 */
#include "NotificationHandler.h"

#include "KyLogging.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {
QMutex s_instanceMutex;
NotificationHandler *s_instance = nullptr;
} // namespace

NotificationHandler::NotificationHandler(QObject *parent)
    : QObject(parent)
{}

NotificationHandler *NotificationHandler::getInstance()
{
    // Two threads asking first at the same moment must not create two instances.
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance) {
        registerMetaTypes();
        s_instance = new NotificationHandler();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // The first caller may be a worker thread. The move makes queued calls run on the
            // application's thread, and it has to be done here, by the thread that created the
            // object.
            s_instance->moveToThread(app->thread());
        }
    }
    return s_instance;
}

void NotificationHandler::registerMetaTypes()
{
    qRegisterMetaType<Notification::Category>("Notification::Category");
    qRegisterMetaType<Notification::Type>("Notification::Type");
    qRegisterMetaType<Notification *>("Notification*");
}

Notification *NotificationHandler::registerNewNotification(Notification::Category category, QString text,
                                                           int duration)
{
    qCDebug(LOG_CAT_NOTIF) << category << text << duration;
    return make(category, text, duration);
}

Notification *NotificationHandler::registerItemNotification(Notification::Category category,
                                                            const QString &text, int duration)
{
    return make(category, text, duration);
}

Notification *NotificationHandler::make(Notification::Category category, const QString &text, int duration)
{
    auto *notification = new Notification(category, text, duration, this);
    connect(notification, &Notification::openedChanged, this, [this, notification] {
        // openedChanged is also emitted on closing, which must not trigger a replacement.
        if (notification->getOpened())
            replaceShownCopies(notification);
    });
    // Done before the announcement, so a slot that calls exec() at once gets kCancelled instead of
    // blocking the shutdown.
    if (m_cancelling) {
        notification->cancelExec();
    }
    emit newNotificationRegistered(notification);
    return notification;
}

void NotificationHandler::replaceShownCopies(Notification *shown)
{
    if (!shown->isPlainMessage())
        return;
    const QList<Notification *> all = findChildren<Notification *>(QString(), Qt::FindDirectChildrenOnly);
    for (Notification *other : all) {
        // Closing a copy emits its own openedChanged, but it then reads as not opened, so this
        // method is not entered again for it.
        if (other == shown || !other->getOpened() || !other->isPlainMessage() ||
            !other->saysTheSameAs(*shown))
            continue;
        qCDebug(LOG_CAT_NOTIF) << "Shown again:" << shown->getText();
        // Closed as its timer or its close icon would: its owner may still hold it, and one
        // marked for deletion goes once its box has faded out.
        other->close();
    }
}

void NotificationHandler::setConnectedToGUI()
{
    m_connectedToGUI = true;
    const QList<Notification *> existing =
        findChildren<Notification *>(QString(), Qt::FindDirectChildrenOnly);
    // Notifications made before the interface connected are announced again here, since their
    // first signal may have had no listener.
    for (Notification *notification : existing) {
        emit newNotificationRegistered(notification);
    }
}

void NotificationHandler::cancelPendingExecs()
{
    // Set before the loop, so notifications registered by slots running during it are cancelled in
    // make().
    m_cancelling = true;
    const QList<Notification *> existing =
        findChildren<Notification *>(QString(), Qt::FindDirectChildrenOnly);
    for (Notification *notification : existing) {
        if (notification->isExecuting()) {
            qCInfo(LOG_CAT_NOTIF) << "Cancelling the question" << notification->getText();
            notification->close();
        }
        // Applied to idle notifications too, so an exec() started later on one of them does not
        // wait.
        notification->cancelExec();
    }
}

// May still be true just after cancelPendingExecs(), as the loops have been told to exit but their
// exec() calls have yet to return.
bool NotificationHandler::hasRunningExec() const
{
    const QList<Notification *> all = findChildren<Notification *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(all.cbegin(), all.cend(), [](const Notification *n) { return n->isExecuting(); });
}
