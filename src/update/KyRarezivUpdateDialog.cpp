/*
 * Turns a downloaded application update into an installer file, has it opened and then ends the
 * program. launchUpdate drives the sequence: it waits until m_deviceBusy reports no operation,
 * clears old installer folders, writes the file into a new folder and passes its path to
 * KyInstallerOpener. Once an installer opens, the dialog closes and m_quit, or the application's
 * quit, runs. Otherwise the new folder is removed and failInstallation shows the last reason. The
 * other overrides supply texts, icon and category to the base dialog.
 */
#include "KyRarezivUpdateDialog.h"

#include "KyInstallerOpener.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "ModalsHandler.h"
#include "NotificationHandler.h"
#include "Util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString InstallerFolderPrefix = QStringLiteral("di-zorurev-update-");

// Each update leaves its installer's folder behind, since the installer still reads it once the
// program has quit. A day later that installation is long over: the next update removes such
// folders of this user, never following a link.
void removeEarlierInstallerFolders()
{
    constexpr qint64 AgeSecs = 24 * 60 * 60;
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-AgeSecs);
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({InstallerFolderPrefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : folders) {
        // Both times are in UTC. A folder last changed 23 hours ago stays, one changed 25 hours
        // ago goes.
        if (info.lastModified().toUTC() >= limit)
            continue;
#ifdef Q_OS_UNIX
        // The temporary directory can be shared, so a matching name alone does not make the folder
        // ours.
        if (info.ownerId() != getuid())
            continue;
#endif
        if (QDir(info.absoluteFilePath()).removeRecursively())
            qCDebug(LOG_CAT_UPDATE) << "Removed an earlier installer folder" << info.fileName();
    }
}

} // namespace

KyRarezivUpdateDialog::KyRarezivUpdateDialog(QObject *parent)
    : AbstractUpdateDialog(parent)
{}

QString KyRarezivUpdateDialog::checkTitle() const
{
    return tr("Checking software update...");
}

QString KyRarezivUpdateDialog::updateAvailableTitle() const
{
    return tr("A new update is available for di-zorurev");
}

QString KyRarezivUpdateDialog::updateAvailableBody(bool) const
{
    return tr("Do you want to update your di-zorurev?");
}

QString KyRarezivUpdateDialog::validateUpdateButtonText() const
{
    return tr("Yes");
}

QString KyRarezivUpdateDialog::upToDateTitle() const
{
    return tr("di-zorurev is up-to-date!");
}

ModalWindow::ModalIconType KyRarezivUpdateDialog::iconType() const
{
    return ModalWindow::Modal_KyRareziv;
}

Notification::Category KyRarezivUpdateDialog::notifType() const
{
    return Notification::KyRareziv;
}

QString KyRarezivUpdateDialog::installerFileName(const Version &version)
{
#if defined(Q_OS_MACOS)
    return installerFileName(version, 0);
#else
    return installerFileName(version, VersionChecker::linuxUpdateFileFormat());
#endif
}

QString KyRarezivUpdateDialog::installerFileName(const Version &version, int format)
{
#if defined(Q_OS_MACOS)
    Q_UNUSED(format)
    const QString suffix = QStringLiteral(".pkg");
#else
    // Every format other than 2 gets ".deb", not just 1.
    const QString suffix = format == 2 ? QStringLiteral(".rpm") : QStringLiteral(".deb");
#endif
    // A suffix such as "beta/../../x" would otherwise make a path of the name.
    QString text = version.toString().left(MaxVersionChars);
    for (QChar &c : text) {
        // The ranges are plain ASCII on purpose: QChar's own letter test would also let accented
        // letters through. "1.2-beta/../x" becomes "1.2-beta_.._x": the dots stay, but without a
        // slash they no longer lead anywhere.
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                          c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-');
        if (!kept)
            c = QLatin1Char('_');
    }
    return QStringLiteral("di-zorurev_") + text + suffix;
}

bool KyRarezivUpdateDialog::waitForIdleInstruments()
{
    // This object may be deleted while exec waits for an answer, so self is tested before the loop
    // reads m_deviceBusy again.
    QPointer<KyRarezivUpdateDialog> self(this);
    // With no test set, the update goes ahead without waiting.
    while (m_deviceBusy && m_deviceBusy()) {
        Notification *notification = NotificationHandler::getInstance()->registerNewNotification(
            Notification::KyRareziv,
            tr("The update can not be performed while there is an USB operation running."), -1);
        notification->setDetails(tr("Please retry when the operation is finished"));
        notification->setButtons({tr("Retry"), tr("Cancel")});
        notification->setType(Notification::Warning);
        notification->setDeleteAfterClosed(true);
        notification->open();
        closeDialog();
        // The notification is set to be deleted once closed, so it may already be gone when exec
        // returns.
        QPointer<Notification> guard(notification);
        const int index = notification->exec();
        if (guard)
            guard->close();
        // Index 1 is Cancel, by its place in the button list. Retry, index 0, goes round the loop
        // and asks the test afresh.
        if (!self || index == 1 || index == Notification::kCancelled)
            return false;
    }
    return true;
}

void KyRarezivUpdateDialog::launchUpdate(QList<VersionChecker::UpdateFile> files, Version version)
{
    qCDebug(LOG_CAT_UPDATE) << "install" << version << files.size() << "files";
    // Read before anything closes the dialog, and kept for failInstallation at the end.
    const bool automatic = !isManualUpdateMode();
    // After false this object may no longer exist, so no member may be touched on this path.
    if (!waitForIdleInstruments())
        return;

    removeEarlierInstallerFolders();
    // A fresh folder only this user can read: a shared, predictable path could be swapped for
    // another file between the write and the opening. It stays after the program quits, since
    // the installer is still reading it then.
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + InstallerFolderPrefix +
                         QStringLiteral("XXXXXX"));
    folder.setAutoRemove(false);
    bool opened = false;
    // Stands unless a file of the installer type is found and fails; an empty list ends with this
    // text too.
    QString failure = tr("The update holds no installer.");
    for (const VersionChecker::UpdateFile &file : qAsConst(files)) {
        if (file.type != VersionChecker::SoftwareUpdater)
            continue;
        if (!folder.isValid()) {
            qCCritical(LOG_CAT_UPDATE) << "No private folder for the installer:" << folder.errorString();
            failure = tr("The installer could not be written: %1").arg(folder.errorString());
            continue;
        }
        const QString path = folder.filePath(installerFileName(version));
        qCDebug(LOG_CAT_UPDATE) << "installer path" << KyLogPath::of(path);
        // QSaveFile writes to a temporary file and puts it in place on commit, so an incomplete
        // installer never appears under this path.
        QSaveFile out(path);
        // The order matters: the commit is reached only after every byte was accepted, since a
        // short write ends the test first.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.data) != file.data.size() ||
            !Util::commitWhole(out)) {
            qCCritical(LOG_CAT_UPDATE)
                << "Installer not written:" << KyLogPath::of(path) << out.errorString();
            failure = tr("The installer could not be written: %1").arg(out.errorString());
            continue;
        }
        if (KyInstallerOpener::open(path)) {
            opened = true;
        } else {
            qCCritical(LOG_CAT_UPDATE) << "The installer could not be opened:" << KyLogPath::of(path);
            failure = tr("The installer could not be opened.");
        }
    }
    // One opened installer is enough, even if another file failed. The folder must then stay.
    if (opened) {
        closeDialog();
        if (m_quit)
            m_quit();
        else
            QCoreApplication::quit();
        return;
    }
    // Nothing was opened, so nobody needs the folder, and with auto-removal off it has to be
    // deleted here. The path test matters: QDir takes an empty path as the current directory,
    // which would be removed with all its contents.
    if (!folder.path().isEmpty() && folder.isValid())
        QDir(folder.path()).removeRecursively();
    failInstallation(failure, automatic);
}

void KyRarezivUpdateDialog::failInstallation(const QString &reason, bool automatic)
{
    // Without this the download window would stay up and an automatic start-up would never
    // reach the login.
    closeDialog();
    ModalWindow *failure = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    failure->setIconType(iconType());
    failure->setTitle(tr("An error occured during update"));
    failure->setOneBodyData(QStringLiteral("text"), reason);
    failure->setButtons({tr("Ok")});
    failure->setDefaultButton(0);
    failure->setCloseOnButtonClicked(true);
    failure->setDeleteAfterClose(true);
    failure->open();
    // Only an automatic check has a start-up waiting for this signal; after a manual one the
    // window is all the user needs.
    if (automatic)
        emit updateDone(getInfo());
}
