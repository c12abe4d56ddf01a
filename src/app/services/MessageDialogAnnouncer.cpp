#include "MessageDialogAnnouncer.h"

#include "MessageDialog.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <iterator>
#include <limits>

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
        s_instance = new MessageDialogAnnouncer();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            s_instance->moveToThread(app->thread());
        }
    }
    return s_instance;
}

int MessageDialogAnnouncer::announce(MessageDialog *dialog, int icon, const QString &title,
                                     const QString &text, const QString &info, const QString &details,
                                     int buttons)
{
    int boxId = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelling) {
            return 0;
        }
        // 0 means "no box"; numbers are not given twice while their box waits.
        do {
            m_lastBoxId = m_lastBoxId == std::numeric_limits<int>::max() ? 1 : m_lastBoxId + 1;
        } while (m_pending.contains(m_lastBoxId));
        boxId = m_lastBoxId;
        m_pending.insert(boxId, dialog);
    }
    emit showMessageDialog(boxId, icon, title, text, info, details, buttons);
    return boxId;
}

void MessageDialogAnnouncer::finished(MessageDialog *dialog)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        it = it.value() == dialog ? m_pending.erase(it) : std::next(it);
    }
}

void MessageDialogAnnouncer::answer(int boxId, QMessageBox::ButtonRole role, int button)
{
    // Under the lock a pending dialog cannot leave its exec(), so it is still alive. One click
    // gives two answers: the second may come after the asking thread has taken the first and
    // gone, and is then dropped here.
    QMutexLocker lock(&m_mutex);
    if (MessageDialog *dialog = m_pending.value(boxId)) {
        dialog->answer(role, button);
    }
}

void MessageDialogAnnouncer::accept(int boxId, int button)
{
    answer(boxId, QMessageBox::AcceptRole, button);
}

void MessageDialogAnnouncer::reject(int boxId, int button)
{
    answer(boxId, QMessageBox::RejectRole, button);
}

void MessageDialogAnnouncer::discard(int boxId, int button)
{
    answer(boxId, QMessageBox::DestructiveRole, button);
}

void MessageDialogAnnouncer::help(int boxId, int button)
{
    answer(boxId, QMessageBox::HelpRole, button);
}

void MessageDialogAnnouncer::yes(int boxId, int button)
{
    answer(boxId, QMessageBox::YesRole, button);
}

void MessageDialogAnnouncer::no(int boxId, int button)
{
    answer(boxId, QMessageBox::NoRole, button);
}

void MessageDialogAnnouncer::apply(int boxId, int button)
{
    answer(boxId, QMessageBox::ApplyRole, button);
}

void MessageDialogAnnouncer::reset(int boxId, int button)
{
    answer(boxId, QMessageBox::ResetRole, button);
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
