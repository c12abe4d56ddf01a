/*
 * Wraps Qt's file dialogs so that each purpose, named by a settings key, reopens where it was last
 * used. The open and folder calls take their start from startFolder, run the dialog, then pass the
 * chosen folder to remember, which the next startFolder reads back. Saving starts the same way but
 * stores nothing, and a script set beforehand can answer in place of its dialog.
 */
#include "KyFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace {

// Returned by reference, so setSaveScript replaces the very object that saveFile tests and calls.
KyFileDialog::SaveScript &saveScript()
{
    static KyFileDialog::SaveScript script;
    return script;
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString KyFileDialog::startFolder(const QString &settingsKey, QStandardPaths::StandardLocation fallback)
{
    if (!settingsKey.isEmpty()) {
        const QString kept = QSettings().value(settingsKey).toString();
        // A kept folder that was deleted since falls through to the platform's folder; the setting
        // itself stays.
        if (isFolder(kept))
            return QDir(kept).absolutePath();
    }
    const QString platform = QStandardPaths::writableLocation(fallback);
    // The platform's path may be empty or name a folder not created yet; both end in the home
    // folder.
    return isFolder(platform) ? QDir(platform).absolutePath() : QDir::homePath();
}

void KyFileDialog::remember(const QString &settingsKey, const QString &folder)
{
    // An empty folder must stop here: QDir reads an empty path as the current directory, which
    // would then be stored as the choice.
    if (!settingsKey.isEmpty() && !folder.isEmpty())
        QSettings().setValue(settingsKey, QDir(folder).absolutePath());
}

QList<QUrl> KyFileDialog::openFiles(const QString &title, const QString &settingsKey, const QString &filter)
{
    const QList<QUrl> urls =
        QFileDialog::getOpenFileUrls(nullptr, title, QUrl::fromLocalFile(startFolder(settingsKey)), filter);
    if (!urls.isEmpty())
        remember(settingsKey, QFileInfo(urls.first().toLocalFile()).absolutePath());
    return urls;
}

QString KyFileDialog::openFile(const QString &title, const QString &settingsKey, const QString &filter,
                               QStandardPaths::StandardLocation fallback)
{
    const QString path = existingFile(title, startFolder(settingsKey, fallback), filter);
    if (!path.isEmpty())
        remember(settingsKey, QFileInfo(path).absolutePath());
    return path;
}

QString KyFileDialog::folder(const QString &title, const QString &settingsKey,
                             QStandardPaths::StandardLocation fallback)
{
    const QString chosen = existingFolder(title, startFolder(settingsKey, fallback));
    // Cancelling gives an empty string, which remember ignores, so the earlier folder survives.
    remember(settingsKey, chosen);
    return chosen;
}

KyFileDialog::Answer KyFileDialog::saveFile(const QString &title, const QString &settingsKey,
                                            const QString &proposedName, const QString &filter)
{
    const QString start = startFolder(settingsKey);
    // The script gets folder and name joined, as in "/home/u/Documents" and "a.txt" giving
    // "/home/u/Documents/a.txt", whereas the dialog below takes them separately.
    if (saveScript())
        return saveScript()(title, start + QLatin1Char('/') + proposedName, filter);
    QFileDialog dialog(nullptr, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The name alone: given a whole path, the dialog types it into its name field whenever the
    // folder is missing.
    dialog.selectFile(proposedName);
    // Returned untouched on cancel: not accepted, with both paths empty.
    Answer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.file = dialog.selectedFiles().constFirst();
    answer.directory = dialog.directory().absolutePath();
    return answer;
}

QString KyFileDialog::existingFolder(const QString &title, const QString &start)
{
    QFileDialog dialog(nullptr, title, start, QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

QString KyFileDialog::existingFile(const QString &title, const QString &start, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, title, start, filter);
}

void KyFileDialog::setSaveScript(const SaveScript &script)
{
    saveScript() = script;
}
