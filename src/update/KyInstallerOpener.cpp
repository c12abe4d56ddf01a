/*
 * Passes a file path to the process-wide opener that setOpener stored, or to the desktop's own
 * when that function is empty.
 */
#include "KyInstallerOpener.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace {
KyInstallerOpener::Opener &currentOpener()
{
    // Built on first use, then kept for every later call.
    static KyInstallerOpener::Opener opener;
    return opener;
}
} // namespace

bool KyInstallerOpener::open(const QString &path)
{
    const Opener &opener = currentOpener();
    if (opener)
        return opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void KyInstallerOpener::setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

KyInstallerOpener::Opener KyInstallerOpener::recorder(const QString &logPath)
{
    // The path is captured by value, since the opener outlives this call.
    return [logPath](const QString &path) {
        QFile log(logPath);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray line = QFile::encodeName(path) + '\n';
        return log.write(line) == line.size() && log.flush();
    };
}
