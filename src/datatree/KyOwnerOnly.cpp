/*
 * Creates, narrows and opens files and folders so that other accounts get no access through the
 * permission bits. Both creating methods ask for the narrow mode at creation and then pass through
 * restrict(), which deals with entries that already existed with wider bits. openRegular() stands
 * apart: it opens first and then judges the descriptor.
 */
#include "KyOwnerOnly.h"

#include "KyLogPath.h"
#include "KyLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool KyOwnerOnly::makeFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QDir dir(path);
    // cleanPath drops a trailing slash, so "/a/b/" yields the parent "/a"; otherwise mkpath would
    // make the folder itself with the usual wider mode.
    if (!dir.exists()) {
        // The parents are shared folders of the user's profile: created as usual.
        QDir().mkpath(QFileInfo(QDir::cleanPath(path)).absolutePath());
        // EEXIST means the folder appeared after the check above; restrict() then handles it like
        // any existing one.
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            qCCritical(LOG_CAT_DB) << "Unable to create the folder" << KyLogPath::of(path) << ":"
                                   << qt_error_string(errno);
            return false;
        }
    }
    return restrict(path);
}

bool KyOwnerOnly::createFile(const QString &path, bool exclusive)
{
    // There is no O_TRUNC, so an existing file keeps its content.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0) {
        qCCritical(LOG_CAT_DB) << "Unable to create the file" << KyLogPath::of(path) << ":"
                               << qt_error_string(errno);
        return false;
    }
    ::close(fd);
    return restrict(path);
}

bool KyOwnerOnly::restrict(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return true;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return true;
    if ((info.st_mode & 077) == 0)
        return true;
    // Masking only removes bits: 0644 becomes 0600, 0755 becomes 0700, and a read-only 0444
    // becomes 0400.
    const mode_t narrowed = info.st_mode & 0700;
    if (::chmod(name.constData(), narrowed) != 0) {
        qCCritical(LOG_CAT_DB) << "Unable to restrict" << KyLogPath::of(path)
                               << "to its owner:" << qt_error_string(errno);
        return false;
    }
    qCInfo(LOG_CAT_DB) << "Restricted to its owner:" << KyLogPath::of(path);
    return true;
}

int KyOwnerOnly::openRegular(const QString &path, int flags, qint64 maxSize, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return -1;
    };
    const int fd =
        ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return refuse(errno == ELOOP ? QStringLiteral("a link") : qt_error_string(errno));
    // fstat examines the file actually opened, so replacing the path afterwards cannot change the
    // answer. An empty reason means accepted; a size equal to maxSize still passes.
    struct stat info;
    QString reason;
    if (::fstat(fd, &info) != 0)
        reason = qt_error_string(errno);
    else if (!S_ISREG(info.st_mode))
        reason = QStringLiteral("not a regular file");
    else if (info.st_uid != ::geteuid())
        reason = QStringLiteral("another account's file");
    else if (maxSize >= 0 && info.st_size > maxSize)
        reason = QStringLiteral("%1 bytes, more than %2").arg(info.st_size).arg(maxSize);
    if (!reason.isEmpty()) {
        ::close(fd);
        return refuse(reason);
    }
    // A regular file never waits; the flag only kept a pipe from holding the opening.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
