#include "KyInstanceLock.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyOwnerOnly.h"
#include "KyStoredFiles.h"
#include "KyWriteFailure.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

KyInstanceLock::KyInstanceLock()
    : m_lock(lockPath())
{
    // Held for the program's whole life: only a holder that no longer runs makes it stale.
    m_lock.setStaleLockTime(0);
}

QString KyInstanceLock::lockPath()
{
    return KyStoredFiles::dataFolder() + QStringLiteral("/di-zorurev.lock");
}

namespace {

QString writeProblemIn(const QString &folder)
{
    const QString cause = KyWriteFailure::probe(folder);
    return cause.isEmpty() ? KyWriteFailure::describe(0, folder) : cause;
}

// Whether the program a lock file names still runs: on this machine, a process with that id
// (this one included); on another machine sharing the folder, which cannot be told, always.
bool holderRuns(qint64 pid, const QString &host)
{
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

bool KyInstanceLock::tryAcquire()
{
    m_writeProblem.clear();
    if (m_lock.isLocked())
        return true;
    const QString folder = KyStoredFiles::dataFolder();
    if (!KyOwnerOnly::makeFolder(folder)) {
        m_writeProblem = writeProblemIn(folder);
        qCCritical(LOG_CAT_DB) << "No data folder" << KyLogPath::of(folder) << ":" << m_writeProblem;
        return false;
    }
    if (m_lock.tryLock(0))
        return true;
    // Only a lock that another process holds means a second instance; a folder that takes no
    // lock file is told as what it is.
    if (m_lock.error() != QLockFile::LockFailedError) {
        m_writeProblem = writeProblemIn(folder);
        qCCritical(LOG_CAT_DB) << "Can't write the lock" << KyLogPath::of(lockPath()) << "error"
                               << m_lock.error() << ":" << m_writeProblem;
        return false;
    }
    // A lock whose program is gone is stale whether or not it could be removed: one left by a
    // killed run in a folder that has become read-only is no other instance. One still being
    // written (not readable yet) is another instance's.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.getLockInfo(&pid, &host, &application) && !holderRuns(pid, host)) {
        m_writeProblem = writeProblemIn(folder);
        qCCritical(LOG_CAT_DB) << "Can't take over the stale lock" << KyLogPath::of(lockPath()) << ":"
                               << m_writeProblem;
        return false;
    }
    qCWarning(LOG_CAT_DB) << "Another instance holds" << KyLogPath::of(lockPath()) << "pid" << pid << "error"
                          << m_lock.error();
    return false;
}

bool KyInstanceLock::heldElsewhere()
{
    // Read only: probing by taking the lock would refuse an instance starting meanwhile.
    QLockFile probe(lockPath());
    qint64 pid = 0;
    QString host;
    QString application;
    if (!probe.getLockInfo(&pid, &host, &application) || pid == QCoreApplication::applicationPid())
        return false;
    return holderRuns(pid, host);
}
