// ze-vorod files: importing ".kysound" files into lists and exporting sounds to a folder.
#include "KyExportBatch.h"
#include "KyFileDialog.h"
#include "KyListObject.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KySoundDataGetter.h"
#include "KySoundObject.h"
#include "MessageDialog.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString LastImportDirKey = QStringLiteral("sound/lastImportDir");
const QString LastExportDirKey = QStringLiteral("sound/lastExportDir");

// suffix() is the part after the last dot and the comparison is case-sensitive: "a.b.kysound"
// passes, "a.KYSOUND" does not. A URL that is not a local file gives an empty path and so fails as
// well.
bool isSoundFile(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).suffix() == QLatin1String("kysound");
}

} // namespace

// Asks for files and passes them on with location -1, meaning that no slot was chosen.
void SoundManager::importSounds(KyListObject *list)
{
    QPointer<KyListObject> guarded(list);
    const QList<QUrl> urls =
        KyFileDialog::openFiles(tr("Import ze-vorod"), LastImportDirKey, tr("Sound (*.kysound)"));
    if (urls.isEmpty()) {
        return;
    }
    // The list can be deleted while the file dialog is open, so it is tested after the dialog and
    // not before.
    if (!guarded) {
        return;
    }
    addSoundsToListFromUrls(urls, guarded, -1);
}

// Files with another suffix are logged and dropped, and the rest still goes on. The user gets a
// notification only when no file remains; the suffix is all that is checked here, not the content.
void SoundManager::addSoundsToListFromUrls(QList<QUrl> sounds, KyListObject *list, int location)
{
    // The count, not the names: a user may bring hundreds at once.
    qCDebug(LOG_CAT_SOUND) << sounds.size() << "files, slot" << location;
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

// The rows are resolved before the folder is asked for, so a selection that yields no row opens no
// dialog.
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
    const QString folder = KyFileDialog::folder(tr("Export ze-vorod"), LastExportDirKey);
    if (folder.isEmpty()) {
        return;
    }
    exportSoundsToFolder(rows, folder);
}

// Handles the rows one by one. A row that is gone, has no data or cannot be converted is passed
// over and the others are still exported.
void SoundManager::exportSoundsToFolder(const QList<QPointer<KySoundObject>> &rows, const QString &folder)
{
    KyExportBatch batch(rows.size() > 1, LOG_CAT_SOUND);
    for (const QPointer<KySoundObject> &row : rows) {
        // Tested at its own turn, because a row may be deleted while earlier rows are being
        // fetched or confirmed.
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
        QString path;
        // Also fills in the path used for the write below, so path has a meaning only once the
        // answer is neither Abort nor Skip.
        const KyExportBatch::Answer answer = batch.confirmItem(
            folder, name, QStringLiteral(".kysound"),
            tr("There already is a ze-vorod named %1 in %2. Do you want to overwrite it?"), &path);
        // Abort ends the whole batch, but rows before this one have already been handed to
        // batch.write.
        if (answer == KyExportBatch::Abort) {
            return;
        }
        if (answer == KyExportBatch::Skip) {
            continue;
        }
        const QByteArray bytes = sound->toBinary(false);
        // Empty bytes mean the conversion failed. This row gets its own failed notification and
        // the loop goes on.
        if (bytes.isEmpty()) {
            qCCritical(LOG_CAT_SOUND) << "Unable to convert ze-vorod to binary";
            KyExportBatch::finishWithDetails(
                KyExportBatch::openProgressNotification(Notification::Sound, tr("Exporting %1").arg(name)),
                tr("Fail! (the ze-vorod seems corrupted)"), true);
            continue;
        }
        batch.write(path, bytes, Notification::Sound, tr("Exporting %1").arg(name), this);
    }
}

// Parses one file and asks for its import into the library list. With deleteFileAfterwards the
// file is removed whether or not it could be parsed; an empty path or a missing file is logged and
// ends the call.
void SoundManager::addSoundToLibraryFromPath(QString soundPath, bool deleteFileAfterwards,
                                             bool isFromCommunity)
{
    qCDebug(LOG_CAT_SOUND) << KyLogPath::of(soundPath);
    if (soundPath.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "File path empty";
        return;
    }
    if (!QFile::exists(soundPath)) {
        qCCritical(LOG_CAT_SOUND) << "File not found:" << KyLogPath::of(soundPath);
        return;
    }
    const QFileInfo info(soundPath);
    // The user asked for this file (a community download): what keeps it out of the library is
    // told, not only logged.
    const auto tellUnreadable = [&info]() {
        if (Notification *note = NotificationHandler::getInstance()->registerNewNotification(
                Notification::Sound, tr("Can't add %1 to your library").arg(info.fileName()), -1)) {
            note->setType(Notification::Error);
            note->setDetails(tr("The file is damaged or is not a ze-vorod. Download it again; if this "
                                "happens again, tell its author."));
            note->setHasCloseButton(true);
            note->setDeleteAfterClosed(true);
            note->open();
        }
    };
    // Checked before parsing, with the same case-sensitive suffix rule as isSoundFile.
    if (info.suffix() != QLatin1String("kysound")) {
        qCCritical(LOG_CAT_SOUND) << "File not a .kysound:" << info.fileName();
        if (deleteFileAfterwards) {
            QFile::remove(soundPath);
        }
        tellUnreadable();
        return;
    }
    // The sound has to be read before the file is removed just below.
    const KySoundPtr sound = KySoundDataGetter::getKySoundFromUrl(QUrl::fromLocalFile(soundPath));
    if (deleteFileAfterwards) {
        QFile::remove(soundPath);
    }
    if (!sound) {
        qCCritical(LOG_CAT_SOUND) << "Error when parsing ze-vorod file:" << info.fileName();
        // This still works after the removal, since the message needs only the file name kept in
        // info.
        tellUnreadable();
        return;
    }
    // Set before the emit, so the receiver gets the record with its origin already marked.
    sound->setIsFromCommunity(isFromCommunity);
    emit importSoundsFromOutsideAsked({KyLibraryItem::ofSound(sound)}, m_libraryList,
                                      ThreadLocal::Conflict_Ask);
}
