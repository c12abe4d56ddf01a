#include "MessageDialogAnnouncer.h"

#include "MessageDialog.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {
QMutex s_instanceMutex;
MessageDialogAnnouncer *s_instance = nullptr;
} // namespace

MessageDialogAnnouncer::MessageDialogAnnouncer(QObject *parent)
    : QObject(parent)
{}

MessageDialogAnnouncer *MessageDialogAnnouncer::getInstance()
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance) {
        qRegisterMetaType<MessageDialog *>("MessageDialog*");
        s_instance = new MessageDialogAnnouncer();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            s_instance->moveToThread(app->thread());
        }
    }
    return s_instance;
}

bool MessageDialogAnnouncer::announce(MessageDialog *dialog, int icon, const QString &title,
                                      const QString &text, const QString &info, const QString &details,
                                      int buttons)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelling) {
            return false;
        }
        m_pending.insert(dialog);
    }
    emit showMessageDialog(dialog, icon, title, text, info, details, buttons);
    return true;
}

void MessageDialogAnnouncer::finished(MessageDialog *dialog)
{
    QMutexLocker lock(&m_mutex);
    m_pending.remove(dialog);
}

void MessageDialogAnnouncer::cancelPending()
{
    QMutexLocker lock(&m_mutex);
    m_cancelling = true;
    // Under the lock a pending dialog cannot leave its exec(), so it is still alive.
    for (MessageDialog *dialog : qAsConst(m_pending)) {
        dialog->cancel();
    }
}

bool MessageDialogAnnouncer::isCancelling() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelling;
}

bool MessageDialogAnnouncer::hasPending() const
{
    QMutexLocker lock(&m_mutex);
    return !m_pending.isEmpty();
}
