#include "KyFilesAside.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyStoredFiles.h"

#include <QFile>
#include <QFileInfo>

KyFilesAside::~KyFilesAside()
{
    putBack();
}

void KyFilesAside::putBack()
{
    for (const auto &moved : qAsConst(m_moved)) {
        if (!QFile::rename(moved.second, moved.first))
            qCCritical(LOG_CAT_DB) << "Could not put back" << KyLogPath::of(moved.first);
    }
    m_moved.clear();
}

bool KyFilesAside::setAside(const QString &path)
{
    if (path.isEmpty())
        return true;
    if (!KyStoredFiles::isInsideDataFolder(path)) {
        qCWarning(LOG_CAT_DB) << "Stored file outside the data folder left in place:" << KyLogPath::of(path);
        return true;
    }
    // A file already gone counts as removed: its row must be removable.
    if (!QFileInfo::exists(path))
        return true;
    const QString aside = path + QStringLiteral(".deleting");
    if (!QFile::rename(path, aside)) {
        qCCritical(LOG_CAT_DB) << "Removing file failed:" << KyLogPath::of(path);
        return false;
    }
    m_moved.append({path, aside});
    return true;
}

void KyFilesAside::done()
{
    for (const auto &moved : qAsConst(m_moved)) {
        // Left behind, it is a file no row names: the next start-up's sweep removes it.
        if (!KyStoredFiles::remove(moved.second))
            qCWarning(LOG_CAT_DB) << "Removing file failed:" << KyLogPath::of(moved.second);
    }
    m_moved.clear();
}
