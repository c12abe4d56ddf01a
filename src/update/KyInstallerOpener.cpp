#include "KyInstallerOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
KyInstallerOpener::Opener &currentOpener()
{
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
