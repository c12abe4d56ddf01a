// ze-vorod files: importing ".kysound" files into lists and exporting sounds to a folder.
#include "FileWriter.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KySoundDataGetter.h"
#include "KySoundObject.h"
#include "MessageDialog.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char *const LastImportDirKey = "sound/lastImportDir";
const char *const LastExportDirKey = "sound/lastExportDir";

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool isSoundFile(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).suffix() == QLatin1String("kysound");
}

void finishExportNotification(const QPointer<Notification> &notification, const QString &details, bool failed)
{
    Notification *note = notification.data();
    if (!note) {
        return;
    }
    // Reached from the writer's thread: the calls by name run on the notification's thread.
    QMetaObject::invokeMethod(note, "setDetails", Q_ARG(QString, details));
    if (failed) {
        QMetaObject::invokeMethod(note, "setType", Q_ARG(Notification::Type, Notification::Error));
    }
    QMetaObject::invokeMethod(note, "setProgressVisible", Q_ARG(bool, false));
    QMetaObject::invokeMethod(note, "setHasCloseButton", Q_ARG(bool, true));
    QMetaObject::invokeMethod(note, "deleteAfterDelay", Q_ARG(int, 5));
}

} // namespace

void SoundManager::importSounds(KyListObject *list)
{
    QPointer<KyListObject> guarded(list);
    QSettings settings;
    const QString start = settings.value(QLatin1String(LastImportDirKey), documentsFolder()).toString();
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(
        nullptr, tr("Import ze-vorod"), QUrl::fromLocalFile(start), tr("Sound (*.kysound)"));
    if (urls.isEmpty()) {
        return;
    }
    qCDebug(LOG_CAT_SOUND) << urls;
    settings.setValue(QLatin1String(LastImportDirKey), QFileInfo(urls.first().toLocalFile()).absolutePath());
    if (!guarded) {
        return;
    }
    addSoundsToListFromUrls(urls, guarded, -1);
}

void SoundManager::addSoundsToListFromUrls(QList<QUrl> sounds, KyListObject *list, int location)
{
    qCDebug(LOG_CAT_SOUND) << sounds;
    QList<QUrl> kept;
    for (const QUrl &url : qAsConst(sounds)) {
        if (isSoundFile(url)) {
            kept.append(url);
        } else {
            qCCritical(LOG_CAT_SOUND) << "File not a .kysound :" << QFileInfo(url.toLocalFile()).fileName();
        }
    }
    if (kept.isEmpty()) {
        if (Notification *note = NotificationHandler::getInstance()->registerNewNotification(
                Notification::Sound, tr("These files are not ze-vorod files."), 5)) {
            note->setType(Notification::Error);
            note->setDeleteAfterClosed(true);
            note->open();
        }
        return;
    }
    addSoundsToList(urlListToVariantList(kept), list, location);
}

void SoundManager::handleSoundExportResult(QPointer<Notification> notification, bool success,
                                           const QString &errorStr)
{
    if (success) {
        finishExportNotification(notification, tr("Done!"), false);
    } else {
        finishExportNotification(notification, tr("Fail! (%1)").arg(errorStr), true);
    }
}

void SoundManager::exportSounds(QList<int> soundIndexes, KyListObject *soundsList)
{
    qCDebug(LOG_CAT_SOUND) << soundIndexes << (soundsList ? soundsList->name() : QString());
    if (soundIndexes.isEmpty()) {
        return;
    }
    const QList<QPointer<KySoundObject>> rows = getSoundsFromIndexesInList(soundIndexes, soundsList);
    if (rows.isEmpty()) {
        return;
    }
    QSettings settings;
    QFileDialog dialog(nullptr, tr("Export ze-vorod"),
                       settings.value(QLatin1String(LastExportDirKey), documentsFolder()).toString(),
                       QString());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString folder = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    settings.setValue(QLatin1String(LastExportDirKey), folder);
    exportSoundsToFolder(rows, folder);
}

void SoundManager::exportSoundsToFolder(const QList<QPointer<KySoundObject>> &rows, const QString &folder)
{
    const QFlags<QMessageBox::StandardButton> buttons =
        rows.size() > 1 ? QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll |
                              QMessageBox::Abort
                        : QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort;
    bool yesToAll = false;
    bool noToAll = false;
    // Paths given to a writer earlier in this batch: they count as existing, and a second
    // write to one waits for the first to end.
    QMap<QString, QPointer<FileWriter>> planned;
    for (const QPointer<KySoundObject> &row : rows) {
        if (!row) {
            qCCritical(LOG_CAT_SOUND) << "sound null";
            continue;
        }
        const KySoundPtr sound = KySoundDataGetter::getKySound(row, true);
        if (!sound) {
            qCCritical(LOG_CAT_SOUND) << "Can't get ze-vorod data";
            continue;
        }
        const QString name = sound->getName();
        const QString path = folder + QLatin1Char('/') +
                             QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) +
                             QStringLiteral(".kysound");
        if (QFile::exists(path) || planned.contains(path)) {
            if (noToAll) {
                continue;
            }
            if (!yesToAll) {
                MessageDialog box(
                    QMessageBox::Question, tr("Confirm overwrite"),
                    QStringLiteral("<p>%1</p>")
                        .arg(tr("There already is a ze-vorod named %1 in %2. Do you want to overwrite it?")
                                 .arg(name.toHtmlEscaped(), folder.toHtmlEscaped())),
                    QString(), QString(), buttons);
                const QMessageBox::ButtonRole role = box.exec();
                const int button = box.getClickedButton();
                if (role == QMessageBox::YesRole) {
                    yesToAll = button == QMessageBox::YesToAll;
                } else if (role == QMessageBox::NoRole) {
                    noToAll = button == QMessageBox::NoToAll;
                    continue;
                } else if (role == QMessageBox::RejectRole || role == QMessageBox::ResetRole) {
                    return;
                } else {
                    qCCritical(LOG_CAT_SOUND) << "Unknown role";
                    continue;
                }
            }
        }
        QPointer<Notification> note = NotificationHandler::getInstance()->registerNewNotification(
            Notification::Sound, tr("Exporting %1").arg(name), -1);
        if (note) {
            note->setProgressVisible(true);
            note->setMaxProgressValue(0);
            note->setDeleteAfterClosed(true);
            note->open();
        }
        const QByteArray bytes = sound->toBinary(false);
        if (bytes.isEmpty()) {
            qCCritical(LOG_CAT_SOUND) << "Unable to convert ze-vorod to binary";
            finishExportNotification(note, tr("Fail! (the ze-vorod seems corrupted)"), true);
            continue;
        }
        auto *writer = new FileWriter(path, bytes, this);
        connect(
            writer, &FileWriter::resultReady, writer,
            [note](bool success, const QString &errorStr) {
                handleSoundExportResult(note, success, errorStr);
            },
            Qt::DirectConnection);
        connect(writer, &QThread::finished, writer, &QObject::deleteLater, Qt::DirectConnection);
        const QPointer<FileWriter> earlier = planned.value(path);
        planned.insert(path, writer);
        if (earlier && !earlier->isFinished()) {
            connect(earlier, &QThread::finished, writer,
                    [writer]() { writer->start(QThread::InheritPriority); });
        } else {
            writer->start(QThread::InheritPriority);
        }
    }
}

void SoundManager::addSoundToLibraryFromPath(QString soundPath, bool deleteFileAfterwards,
                                             bool isFromCommunity)
{
    qCDebug(LOG_CAT_SOUND) << soundPath;
    if (soundPath.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "File path empty";
        return;
    }
    if (!QFile::exists(soundPath)) {
        qCCritical(LOG_CAT_SOUND) << "File not found:" << soundPath;
        return;
    }
    const QFileInfo info(soundPath);
    if (info.suffix() != QLatin1String("kysound")) {
        qCCritical(LOG_CAT_SOUND) << "File not a .kysound:" << info.fileName();
        if (deleteFileAfterwards) {
            QFile::remove(soundPath);
        }
        return;
    }
    const KySoundPtr sound = KySoundDataGetter::getKySoundFromUrl(QUrl::fromLocalFile(soundPath));
    if (deleteFileAfterwards) {
        QFile::remove(soundPath);
    }
    if (!sound) {
        qCCritical(LOG_CAT_SOUND) << "Error when parsing ze-vorod file:" << info.fileName();
        return;
    }
    sound->setIsFromCommunity(isFromCommunity);
    emit importSoundsFromOutsideAsked({sound}, m_libraryList, ThreadLocal::Conflict_Ask);
}
