/*
 * Paths written by store() collect in one list that the destructor deletes from, and done()
 * empties it to keep them.
 */
#include "KyFileSwitch.h"

#include "KyLogPath.h"
#include "KyLogging.h"

#include <QFileInfo>

KyFileSwitch::~KyFileSwitch()
{
    for (const QString &path : qAsConst(m_written))
        KyStoredFiles::remove(path);
}

QString KyFileSwitch::store(KyStoredFiles::Kind kind, const QByteArray &bytes)
{
    const QString path = KyStoredFiles::store(kind, bytes);
    if (!path.isEmpty())
        m_written.append(path);
    return path;
}

void KyFileSwitch::done(const QStringList &replaced)
{
    // With the list empty, the destructor has nothing left to delete.
    m_written.clear();
    for (const QString &path : replaced) {
        // Empty or already missing paths pass silently; a failed removal doesn't stop the loop.
        if (!path.isEmpty() && QFileInfo::exists(path) && !KyStoredFiles::remove(path))
            qCWarning(LOG_CAT_DB) << "Unable to remove the replaced file" << KyLogPath::of(path)
                                  << "; the next start removes it";
    }
}
