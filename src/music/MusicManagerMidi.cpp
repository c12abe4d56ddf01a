// MIDI export of the loops of a ky-music: every loop that holds events into a folder, or
// one loop into a file the user names.
#include "KyExportBatch.h"
#include "KyFileDialog.h"
#include "KyLibraryText.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyMidiExportName.h"
#include "KyMidiTrack.h"
#include "KyMusicDataGetter.h"
#include "KyMusicObject.h"
#include "KyTrack.h"
#include "MusicManager.h"

#include <QFileInfo>

namespace {

const QString LastExportDirKey = QStringLiteral("midi/lastExportDir");

// The loop at those indexes, or null (with the log) when either is outside its array:
// the array's own access would answer its last element under the numbers asked for.
QSharedPointer<const KyLoop> loopAt(const KyMusicConstPtr &music, int trackIndex, int loopIndex)
{
    // A null music gives null tracks and ends in the first refusal below, so callers may pass a
    // record without testing it first.
    const auto tracks = music ? music->getTracks() : QSharedPointer<const KyArray<KyTrack>>();
    if (!tracks || trackIndex < 0 || trackIndex >= tracks->count()) {
        qCCritical(LOG_CAT_MUSIC) << "Track index out of range:" << trackIndex;
        return {};
    }
    const auto track = tracks->at(trackIndex);
    const auto loops = track ? track->getLoops() : QSharedPointer<const KyArray<KyLoop>>();
    if (!loops || loopIndex < 0 || loopIndex >= loops->count()) {
        qCCritical(LOG_CAT_MUSIC) << "Loop index out of range:" << loopIndex;
        return {};
    }
    return loops->at(loopIndex);
}

// Both pointers are used without a test: callers must have checked the record and the loop. The
// indexes are passed on counted from zero.
QString loopFileName(const KyMusicConstPtr &music, const QSharedPointer<const KyLoop> &loop, int trackIndex,
                     int loopIndex)
{
    return KyMidiExportName::loopFileName(music->getSongName(), trackIndex, loopIndex,
                                          loop->getNameForDevice());
}

} // namespace

// Converts one loop to MIDI bytes and gives them to the batch, which writes them. It does not ask
// about an existing file: that is settled by the caller before this point. A loop that is not
// found has been logged by loopAt, and nothing is written.
bool MusicManager::exportLoop(const KyMusicConstPtr &music, int trackIndex, int loopIndex,
                              const QString &path, const QString &notificationText, KyExportBatch &batch)
{
    const QSharedPointer<const KyLoop> loop = loopAt(music, trackIndex, loopIndex);
    if (!loop) {
        return true;
    }
    const QByteArray bytes =
        loop->toMidiOneLoopBinary(music->getTempoTrack(), music->getReferenceLoopDuration(),
                                  music->getTranspose(), trackIndex, loopIndex);
    if (bytes.isEmpty()) {
        // Nothing is written rather than a file that plays wrong: without a title the music
        // gives no tempo track, and a loop without events gives no track at all.
        const QPointer<Notification> note =
            KyExportBatch::openProgressNotification(Notification::Music, notificationText);
        // The missing tempo track is named first as the cause; the loop is called empty only when
        // the music does have a tempo.
        KyExportBatch::finish(note, false,
                              music->getTempoTrack() ? tr("the loop holds no MIDI data")
                                                     : tr("the ky-music has no title, so it has no tempo"));
        return true;
    }
    batch.write(path, bytes, Notification::Music, notificationText, this);
    return true;
}

void MusicManager::exportAllMidiLoops(KyMusicObject *music)
{
    const QPointer<KyMusicObject> guarded(music);
    // The record is fetched once before the dialog just to see that it can be had, so the user is
    // not asked for a folder when there is nothing to export.
    if (!guarded || !KyMusicDataGetter::getKyMusic(guarded)) {
        return;
    }
    const QString folder = KyFileDialog::folder(tr("Export loops as MIDI"), LastExportDirKey);
    // An empty folder means the dialog was cancelled. The row is tested again because it may have
    // gone while the dialog was open.
    if (folder.isEmpty() || !guarded) {
        return;
    }
    exportAllMidiLoopsToFolder(guarded, folder);
}

// Walks each track and loop in order, and for each loop with events builds a name, checks the
// path, asks about overwriting and then exports. Two tracks with three loops each, one of them
// empty, give at most five files. A skipped or refused loop does not stop the others.
void MusicManager::exportAllMidiLoopsToFolder(KyMusicObject *music, const QString &folder)
{
    qCDebug(LOG_CAT_MUSIC) << KyLogPath::of(folder);
    // Held for the whole batch: the row may lose its record while a question waits.
    const KyMusicConstPtr record = KyMusicDataGetter::getKyMusic(music);
    if (!record) {
        return;
    }
    const auto tracks = record->getTracks();
    // One batch serves the whole folder, so that it sees each question and answer in turn; true
    // makes it a batch that may ask, unlike the one in exportMidiLoopToPath.
    KyExportBatch batch(true, LOG_CAT_MUSIC);
    for (int trackIndex = 0; tracks && trackIndex < tracks->count(); ++trackIndex) {
        const auto track = tracks->at(trackIndex);
        const auto loops = track ? track->getLoops() : QSharedPointer<const KyArray<KyLoop>>();
        for (int loopIndex = 0; loops && loopIndex < loops->count(); ++loopIndex) {
            const auto loop = loops->at(loopIndex);
            // Empty loops are passed over here, before a question is asked or a notification
            // opened for them.
            if (!loop || loop->countEvents() == 0) {
                continue;
            }
            const QString fileName = loopFileName(record, loop, trackIndex, loopIndex);
            const QString path = KyMidiExportName::pathInFolder(folder, fileName);
            // The name contains text from the music itself, so the joined path can be refused. An
            // empty path means just that, and this loop is left out.
            if (path.isEmpty()) {
                qCCritical(LOG_CAT_MUSIC) << "Refused file name" << fileName;
                continue;
            }
            const KyExportBatch::Answer answer = batch.confirm(
                path, KyLibraryText::markup(
                          tr("There already is a file named %1 in %2. Do you want to overwrite it?"),
                          {fileName, folder}));
            if (answer == KyExportBatch::Abort) {
                // Abort ends the remaining loops only; those already given to the batch are not
                // taken back.
                return;
            }
            if (answer == KyExportBatch::Skip) {
                continue;
            }
            exportLoop(record, trackIndex, loopIndex, path,
                       tr("Exporting loop %1.%2 of ky-music %3")
                           .arg(QString::number(trackIndex + 1), QString::number(loopIndex + 1),
                                record->getSongName()),
                       batch);
        }
    }
}

void MusicManager::exportMidiLoop(KyMusicObject *music, int trackId, int loopId)
{
    const QPointer<KyMusicObject> guarded(music);
    // -1 means that no track or loop was chosen, which is left without a log entry; other bad
    // numbers are caught and logged by loopAt.
    if (!guarded || trackId == -1 || loopId == -1) {
        return;
    }
    const KyMusicConstPtr record = KyMusicDataGetter::getKyMusic(guarded);
    // The loop is looked up before the dialog because the suggested file name is built from it,
    // and loopFileName needs both pointers to be valid.
    const QSharedPointer<const KyLoop> loop = loopAt(record, trackId, loopId);
    if (!loop) {
        return;
    }
    const KyFileDialog::Answer answer =
        KyFileDialog::saveFile(tr("Export loop as MIDI"), LastExportDirKey,
                               loopFileName(record, loop, trackId, loopId), tr("MIDI files (*.mid *.midi)"));
    if (!answer.accepted || !guarded) {
        return;
    }
    // The folder is remembered only after the user has accepted, so a cancelled dialog does not
    // change where the next one starts.
    KyFileDialog::remember(LastExportDirKey, QFileInfo(answer.file).absolutePath());
    exportMidiLoopToPath(guarded, trackId, loopId, answer.file);
}

// Fetches the record anew, as only the row was carried across the dialog. The indexes are checked
// once more against this record, before a batch is made.
void MusicManager::exportMidiLoopToPath(KyMusicObject *music, int trackId, int loopId, const QString &path)
{
    qCDebug(LOG_CAT_MUSIC) << KyLogPath::of(path);
    const KyMusicConstPtr record = KyMusicDataGetter::getKyMusic(music);
    if (!record || !loopAt(record, trackId, loopId)) {
        return;
    }
    // The file dialog asked already: this batch never asks.
    KyExportBatch batch(false, LOG_CAT_MUSIC);
    exportLoop(record, trackId, loopId, path, tr("Exporting %1").arg(record->getSongName()), batch);
}
