#pragma once

#include <QLockFile>
#include <QString>

// One running program per user: the lock file in the application data folder is held for as
// long as the program runs. The library's start-up sweep removes stored files that no row
// names yet, which is what another running instance's import has just written; so a second
// instance is refused, and the sweep is skipped while another process holds the lock.
class KyInstanceLock
{
public:
    KyInstanceLock();

    static QString lockPath();

    // Takes the lock (a lock left by a program that no longer runs is taken over); false
    // when another running instance holds it, or when the lock file cannot be written.
    bool tryAcquire();
    // After a refused tryAcquire: why the data folder took no lock file (no write permission,
    // no space, with the folder), for the user; empty when another instance holds the lock.
    QString writeProblem() const { return m_writeProblem; }
    bool isHeld() const { return m_lock.isLocked(); }

    // True while a process other than this one holds the lock.
    static bool heldElsewhere();

private:
    QLockFile m_lock;
    QString m_writeProblem;
};
