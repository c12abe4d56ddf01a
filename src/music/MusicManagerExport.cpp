// Export of ky-musics to ".kymusic" files: bare, or as bundles carrying the custom
// ze-vorods they play.
#include "KyExportBatch.h"
#include "KyFileDialog.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyMusicDataGetter.h"
#include "KyMusicObject.h"
#include "KyNamedText.h"
#include "KySoundDataGetter.h"
#include "KySoundObject.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "SoundManager.h"

namespace {

// Writes chosen musics to files in a folder, in two passes. The first pass fetches each record and
// notes whether a custom ze-vorod is played, so the integrate question is asked at most once,
// before any file is written. The second pass settles each file's name and overwrite answer
// through one shared batch, then writes either the bare music or the bundle built by bundleBytes.
// A row that has gone or cannot be fetched is logged and left out, and the others go on.
const QString LastExportDirKey = QStringLiteral("music/lastExportDir");
// Instruments with this user id count as official; a single one with another id makes the music
// custom.
const int OfficialUserId = 1;

bool usesCustomSounds(const KyMusicConstPtr &music)
{
    for (const InstrumentIdentifier &identifier : music->getUsedInstrumentsIdentifiers()) {
        if (identifier.userId != OfficialUserId) {
            return true;
        }
    }
    return false;
}

} // namespace

void MusicManager::exportMusics(QList<int> musicIndexes, KyListObject *musicsList)
{
    qCDebug(LOG_CAT_MUSIC) << musicIndexes.size() << "rows of"
                           << (musicsList ? musicsList->name() : QString());
    if (musicIndexes.isEmpty()) {
        return;
    }
    // Indexes become guarded rows before the dialog opens: the list can change while the dialog
    // waits, and the same indexes could then point at other musics.
    const QList<QPointer<KyMusicObject>> rows = getMusicsFromIndexesInList(musicIndexes, musicsList);
    if (rows.isEmpty()) {
        return;
    }
    const QString folder = KyFileDialog::folder(tr("Export ky-music"), LastExportDirKey);
    if (folder.isEmpty()) {
        return;
    }
    exportMusicsToFolder(rows, folder);
}

void MusicManager::exportMusicsToFolder(const QList<QPointer<KyMusicObject>> &rows, const QString &folder)
{
    QVector<KyMusicConstPtr> musics;
    bool custom = false;
    for (const QPointer<KyMusicObject> &row : rows) {
        if (!row) {
            qCCritical(LOG_CAT_MUSIC) << "music null";
            continue;
        }
        const KyMusicPtr music = KyMusicDataGetter::getKyMusic(row);
        if (!music) {
            qCCritical(LOG_CAT_MUSIC) << "Can't get ky-music data";
            continue;
        }
        // Once one custom music is found the flag stays true and later musics are no longer
        // scanned.
        custom = custom || usesCustomSounds(music);
        musics.append(music);
    }
    if (musics.isEmpty()) {
        return;
    }
    bool integrate = false;
    if (custom) {
        ModalWindow *question = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
        question->setTitle(tr("Do you want to integrate the custom ze-vorods used in your ky-music(s) to the "
                              "exported file(s)?",
                              nullptr, rows.size()));
        question->setOneBodyData(
            QStringLiteral("text"),
            tr("If you don't integrate the custom ze-vorods, you may have to export them separately and send "
               "them with your ky-music file, so that other users can play your ky-music with the right "
               "ze-vorods.<br>The official velto ze-vorods will not be integrated."));
        question->setButtons({tr("Yes"), tr("No")});
        question->setDefaultButton(0);
        question->setCancelButton(1);
        question->setCloseOnButtonClicked(true);
        question->setDeleteAfterClose(true);
        question->open();
        // Only Yes, button 0, integrates; with any other result the files are written bare.
        integrate = question->exec() == 0;
    }

    KyExportBatch batch(rows.size() > 1, LOG_CAT_MUSIC);
    for (const KyMusicConstPtr &music : qAsConst(musics)) {
        const QString name = music->getSongName();
        QString path;
        const KyExportBatch::Answer answer = batch.confirmItem(
            folder, name, QStringLiteral(".kymusic"),
            tr("There already is a ky-music named %1 in %2. Do you want to overwrite it?"), &path);
        // Abort ends the export for all remaining musics, while Skip below passes over this one
        // only. The path is used only when neither was answered.
        if (answer == KyExportBatch::Abort) {
            return;
        }
        if (answer == KyExportBatch::Skip) {
            continue;
        }
        const QString text = KyNamedText::fill(tr("Exporting %1"), {name});
        if (!integrate) {
            batch.write(path, music->toKyMusicBinary(), Notification::Music, text, this);
            continue;
        }
        // The notification shows while the ze-vorods are looked up and fetched.
        const QPointer<Notification> note =
            KyExportBatch::openProgressNotification(Notification::Music, text);
        const QByteArray bytes = bundleBytes(music);
        // Empty bytes mean this music is not written, but the loop goes on with the next. No write
        // takes over the notification here, so it has to be closed; it is checked first because it
        // may have gone during the lookup.
        if (bytes.isEmpty()) {
            if (note) {
                note->close();
            }
            continue;
        }
        batch.write(path, bytes, note, this);
    }
}

// An empty result means that no bundle was made, which differs from a bundle without ze-vorods. If
// one of three musics is custom and the user chose Yes, the other two skip the lookup and still
// become bundles, with an empty ze-vorod list.
QByteArray MusicManager::bundleBytes(const KyMusicConstPtr &music)
{
    QVector<KySoundConstPtr> sounds;
    // A music that plays no custom ze-vorod has nothing to ask about: its bundle holds none.
    if (usesCustomSounds(music)) {
        if (!m_soundManager) {
            qCCritical(LOG_CAT_MUSIC) << "No ze-vorod library";
            return {};
        }
        bool cancelled = false;
        // Cancelling is reported apart from the rows, since an empty row list is a valid answer
        // and still leads to a bundle.
        const QList<QPointer<KySoundObject>> rows = m_soundManager->getCorrespondingSounds(music, &cancelled);
        if (cancelled) {
            return {};
        }
        for (const QPointer<KySoundObject> &row : rows) {
            // A row can vanish while an earlier ze-vorod is being fetched, hence the check on each
            // turn. Official ones stay out of the file, as the integrate question tells the user.
            if (!row || row->isOfficial()) {
                continue;
            }
            if (const KySoundPtr sound = KySoundDataGetter::getKySound(row, true)) {
                sounds.append(sound);
            }
        }
    }
    return music->toKyMusicBundleBinary(sounds);
}
