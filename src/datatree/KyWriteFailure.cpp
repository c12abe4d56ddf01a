#include "KyWriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Below this, the next item would not fit anyway (a ze-vorod with its samples is larger).
constexpr qint64 kLowSpace = 256 * 1024;
// The probe writes this much: small enough to be harmless, large enough to meet a file size
// limit or a quota that the failed write met.
constexpr qint64 kProbeSize = 256 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("KyWriteFailure", text);
}

QString existingFolder(const QString &folder)
{
    QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    while (!info.exists() && !info.isRoot() && !info.absolutePath().isEmpty()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

// The errno of writing kProbeSize bytes into a new file of the folder; 0 when it all went.
int probeWrite(const QString &folder)
{
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.write-probe-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    int result = 0;
    const QByteArray block(64 * 1024, '\0');
    for (qint64 written = 0; written < kProbeSize && result == 0;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n < 0)
            result = errno;
        else if (n < block.size())
            result = ENOSPC; // a short write: nothing more fits
        else
            written += n;
    }
    if (result == 0 && ::fsync(fd) != 0)
        result = errno;
    ::close(fd);
    ::unlink(name.constData());
    return result;
}

} // namespace

QString KyWriteFailure::describe(int errorNumber, const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // the file system or a limit on file sizes takes no more bytes
        return tr("No space left on disk for %1").arg(shown);
    case EACCES:
    case EPERM:
    case EROFS:
        return tr("No write permission in %1").arg(shown);
    case ENOENT:
    case ENOTDIR:
        return tr("The folder %1 does not exist").arg(shown);
    default:
        break;
    }
    if (errorNumber != 0)
        return tr("Could not write in %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errorNumber)));
    return tr("Could not write in %1").arg(shown);
}

QString KyWriteFailure::probe(const QString &folder)
{
    const QString existing = existingFolder(folder);
    int cause = 0;
    if (::access(QFile::encodeName(existing).constData(), W_OK | X_OK) != 0) {
        cause = errno == EROFS ? EROFS : EACCES;
    } else {
        const QStorageInfo storage(existing);
        if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kLowSpace)
            cause = ENOSPC;
        else
            cause = probeWrite(existing);
    }
    return cause == 0 ? QString() : describe(cause, folder);
}

QString KyWriteFailure::explain(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return describe(ENOENT, folder);
    const QString cause = probe(folder);
    return cause.isEmpty() ? describe(0, folder) : cause;
}
