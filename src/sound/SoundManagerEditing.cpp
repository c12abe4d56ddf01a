/*
 * Opens a sound for editing, saves it to the library or to a device, and copies, pastes, imports
 * and exports its presets. Opening puts a clone of the fetched record in m_editionSound and gives
 * the same data to m_editionChanges as the state to compare with. Preset edits clone that record
 * again through editionCopy, alter the clone and install it with setData, so a step that fails on
 * the way leaves the edition sound as it was. A library save works on one more clone, kept in
 * m_savingSound; it returns once the request is emitted and ends in handleSoundSaveEnded. A device
 * save does not wait for such a report.
 */
#include "FileWriter.h"
#include "KyFileDialog.h"
#include "KyInstrumentInfo.h"
#include "KyLayer.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyNote.h"
#include "KyPreset.h"
#include "KyPresetObject.h"
#include "KySoundDataGetter.h"
#include "KySoundInfo.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString PresetImportDirKey = QStringLiteral("sound/preset/lastImportDir");
const QString PresetExportDirKey = QStringLiteral("sound/preset/lastExportDir");

// The preset array of a record's instrument structure, or null.
QSharedPointer<KyArray<KyPreset>> presetArrayOf(const KySoundPtr &sound)
{
    const QSharedPointer<KySoundInfo> info = sound ? sound->getInfo() : QSharedPointer<KySoundInfo>();
    return info ? info->getPresetArray() : QSharedPointer<KyArray<KyPreset>>();
}

} // namespace

// Gives the caller a private clone to change and then install with setData; until that call the
// edition sound keeps its old record. Null means there is nothing to edit, and callers have to
// stop there. The operation text is used for the log alone.
KySoundPtr SoundManager::editionCopy(const char *operation) const
{
    const KySoundPtr held = m_editionSound->data();
    if (!held) {
        // A failed fetch empties the edition sound: there is nothing to change.
        qCCritical(LOG_CAT_SOUND) << operation << ": the edition sound holds no data";
        return KySoundPtr();
    }
    return held->cloneAs<KySound>();
}

// Shows the update notes if there are some, then fetches the record and installs a clone of it.
// When the fetch fails or the row has gone, the edition sound ends up with null data instead of
// keeping the previous sound.
void SoundManager::startEditSound(KySoundObject *sound)
{
    // The fetch and the update modal below wait in event loops: the row may go meanwhile.
    const QPointer<KySoundObject> guarded(sound);
    qCDebug(LOG_CAT_SOUND) << "Opening for edition:" << (sound ? sound->displayString() : QString());
    if (!guarded) {
        qCCritical(LOG_CAT_SOUND) << "Sound is null";
        return;
    }
    if (guarded->isUpdated() && !guarded->updateLogs().isEmpty()) {
        ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Update);
        modal->setIconType(ModalWindow::Modal_Sound);
        modal->setTitle(tr("This velto ze-vorod has been updated to the latest version!"));
        // Shown as rich text: the name and the server's logs are outside text.
        modal->setOneBodyData(QStringLiteral("text"), guarded->displayString().toHtmlEscaped());
        modal->setOneBodyData(QStringLiteral("logs"), guarded->updateLogs().toHtmlEscaped().replace(
                                                          QLatin1Char('\n'), QStringLiteral("<br>")));
        modal->setButtons({tr("Ok")});
        modal->setDefaultButton(0);
        modal->setCloseOnButtonClicked(true);
        modal->setDeleteAfterClose(true);
        modal->open();
        modal->exec();
    }
    // The loading flag is up from before the fetch until both the data and the comparison state
    // are in place, on the failure path too.
    m_editionSound->setIsLoading(true);
    // The row is tested again because the modal's exec() above runs an event loop in which it can
    // be deleted.
    const KySoundPtr record = guarded ? KySoundDataGetter::getKySound(guarded, false) : KySoundPtr();
    if (record) {
        // The editor gets a clone, so edits do not reach the record the getter returned.
        m_editionSound->setData(record->cloneAs<KySound>());
    } else {
        qCCritical(LOG_CAT_SOUND) << "Sound data is null";
        m_editionSound->setData(KySoundPtr());
    }
    // Taken after setData, so the comparison starts from the data just installed; taken earlier, a
    // newly opened sound would be measured against the previous one.
    m_editionChanges.take(m_editionSound->data());
    m_editionSound->setIsLoading(false);
    emit changeCurrentSelectedSample(0);
}

// Same sequence as startEditSound, with true as the second argument of the fetch. The comparison
// state is taken again because setData has just installed a different clone.
void SoundManager::getEditionSoundSamples()
{
    m_editionSound->setIsLoading(true);
    const KySoundPtr record = KySoundDataGetter::getKySound(m_editionSound, true);
    m_editionSound->setData(record ? record->cloneAs<KySound>() : KySoundPtr());
    m_editionChanges.take(m_editionSound->data());
    m_editionSound->setIsLoading(false);
}

// Sorts the samples of each layer by start note, in place, and returns the zero-based index of the
// first layer where two of them overlap, or -1 if none does. On an overlap the layers before it
// are already reordered, so call it on a copy that can be thrown away, as saveEditionSound does.
int SoundManager::orderLayersBySampleStart(const KySoundPtr &sound)
{
    const QSharedPointer<KyArray<KyLayer>> layers = sound ? sound->getLayerArray() : nullptr;
    if (!layers) {
        return -1;
    }
    for (int l = 0; l < layers->count(); ++l) {
        const QSharedPointer<KyLayer> layer = layers->at(l);
        const QSharedPointer<KyArray<KySample>> samples = layer ? layer->getSampleArray() : nullptr;
        if (!samples) {
            continue;
        }
        // Sorting happens in a separate vector; the layer's own array is rewritten only once the
        // overlap check has passed.
        QVector<QSharedPointer<KySample>> ordered = samples->elements();
        // A stable sort keeps samples with equal start notes in their present order. Null entries
        // count as 0 and go to the front.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const QSharedPointer<KySample> &a, const QSharedPointer<KySample> &b) {
                             return (a ? a->getStartNote() : 0) < (b ? b->getStartNote() : 0);
                         });
        // Starting from 0 means the first sample must start at 1 or higher. A null entry counts as
        // start 0 and is reported here as an overlap, which is why the sample can be dereferenced
        // below.
        int previousEnd = 0;
        for (const QSharedPointer<KySample> &sample : qAsConst(ordered)) {
            const int start = sample ? sample->getStartNote() : 0;
            // End notes are inclusive: samples 1-40 and 40-60 overlap because 40 <= 40, while 1-40
            // and 41-60 pass.
            if (start <= previousEnd) {
                return l;
            }
            previousEnd = sample->getEndNote();
        }
        samples->clear();
        for (const QSharedPointer<KySample> &sample : qAsConst(ordered)) {
            samples->append(sample);
        }
    }
    return -1;
}

// Makes the entries that share a note value agree on their other attributes, in both maps. The
// first entry of the L map with that value decides; without an L map nothing changes, and S
// entries whose value is absent from the L map keep what they have.
void SoundManager::spreadDrumMapAttributes(const KySoundPtr &sound)
{
    if (!sound) {
        return;
    }
    const QSharedPointer<KyArray<KyNote>> mapL = sound->getMappingL();
    const QSharedPointer<KyArray<KyNote>> mapS = sound->getMappingS();
    if (!mapL) {
        return;
    }
    // The note value itself is not copied: it is the key by which the entries were matched.
    const auto copyAttributes = [](const QSharedPointer<KyNote> &from, const QSharedPointer<KyNote> &to) {
        to->setNoteGM(from->getNoteGM());
        to->setIsExclusive(from->getIsExclusive());
        to->setExclusiveNote(from->getExclusiveNote());
        to->setNoteOff(from->getNoteOff());
        to->setName(from->getName());
        to->setCategoryName(from->getCategoryName());
    };
    // Going forward is what lets the first entry win. With L values 36, 38, 36, entry 0 overwrites
    // entry 2 before entry 2 has its turn, so entry 2 then passes on the attributes of entry 0.
    for (int i = 0; i < mapL->count(); ++i) {
        const QSharedPointer<KyNote> note = mapL->at(i);
        if (!note) {
            continue;
        }
        const int value = note->getNote();
        for (int j = i + 1; j < mapL->count(); ++j) {
            const QSharedPointer<KyNote> later = mapL->at(j);
            if (later && later->getNote() == value) {
                copyAttributes(note, later);
            }
        }
        for (int j = 0; mapS && j < mapS->count(); ++j) {
            const QSharedPointer<KyNote> other = mapS->at(j);
            if (other && other->getNote() == value) {
                copyAttributes(note, other);
            }
        }
    }
}

// Sends the presets of the edition sound to its slot on the device. True means that the request
// was emitted or that no difference was found; false means that the model, the row or the data was
// missing, which is logged.
bool SoundManager::saveEditionSoundOnDevice()
{
    const QString serialNumber = m_editionSound->deviceSerialNumber();
    const int slot = m_editionSound->indexInDevice();
    KySoundModel *model = getDeviceSoundModel(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Can't find model for serial number" << serialNumber;
        return false;
    }
    const QList<QPointer<KySoundObject>> rows = model->getObjects();
    // The slot serves as an index into the model's rows, so its range is checked before at(),
    // which requires a valid index. An empty row is refused like a missing one.
    KySoundObject *row = slot >= 0 && slot < rows.size() ? rows.at(slot).data() : nullptr;
    if (!row || row->isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "Can't find sound at index" << slot << "in model of di-radud"
                                  << serialNumber;
        return false;
    }
    // A row whose presets were never loaded cannot be compared with: it counts as changed,
    // else an edited preset of such a slot would be dropped while the save says it worked.
    bool changed = row->nbPreset() == 0;
    // Stops at the first difference. A preset object missing on either side counts as a
    // difference.
    for (int i = 0; !changed && i < row->nbPreset(); ++i) {
        const KyPresetObject *edited = m_editionSound->presetAt(i);
        const KyPresetObject *stored = row->presetAt(i);
        changed = !edited || !stored || edited->data() != stored->data();
    }
    if (!changed) {
        return true;
    }
    const KySoundPtr record = m_editionSound->data();
    if (!record) {
        qCCritical(LOG_CAT_SOUND) << "Edition sound data null";
        return false;
    }
    if (!record->getInfo()) {
        qCCritical(LOG_CAT_SOUND) << "Edition sound info null";
        return false;
    }
    const QSharedPointer<KyArray<KyPreset>> presets = presetArrayOf(record);
    if (!presets) {
        qCCritical(LOG_CAT_SOUND) << "Edition sound preset array null";
        return false;
    }
    // The whole preset array is sent, even if a single preset differs.
    emit editPresetsOnKyZidurAsked(serialNumber, slot, presets->toKyMusicBinary());
    // This path waits for no report: the present record becomes the comparison state as soon as
    // the request is emitted.
    m_editionChanges.take(record);
    return true;
}

// Opens the modal without exec(), so the caller goes on and returns its false at once. The reason
// is escaped here, so callers pass plain text.
void SoundManager::tellSaveFailed(const QString &reason)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setIconType(ModalWindow::Modal_Sound);
    modal->setTitle(tr("Can not save ze-vorod"));
    modal->setOneBodyData(QStringLiteral("text"), reason.toHtmlEscaped());
    modal->setButtons({tr("Ok")});
    modal->setDefaultButton(0);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    modal->open();
}

// For a library sound, true means only that the save was requested; the outcome comes later
// through editionSaveEnded. The checks run before anything is emitted, and a refused save leaves
// the edition sound and m_savingSound as they were.
bool SoundManager::saveEditionSound()
{
    if (m_editionSound->isOnDevice()) {
        return saveEditionSoundOnDevice();
    }
    // An id of -1 marks a sound the library does not hold yet, and decides below between an import
    // into the creation list and an edit of the existing entry.
    const bool isNew = m_editionSound->displayData().databaseId() == -1;
    // This check must come first: the code below dereferences data() without testing it again.
    if (!m_editionSound->hasData() || !m_editionSound->hasSamplesDownloaded()) {
        qCCritical(LOG_CAT_SOUND) << "Edition sound is incomplete (missing data or samples)";
        tellSaveFailed(tr("The ze-vorod is incomplete: its data or its samples are missing."));
        return false;
    }
    // handleSoundSaveEnded drops the creation list after a successful save, so a repeated save of
    // a sound that still has id -1 stops here instead of adding it twice.
    if (isNew && !m_creationList) {
        qCCritical(LOG_CAT_SOUND) << "Creation list is null";
        tellSaveFailed(tr("The list the new ze-vorod was created in is no longer there."));
        return false;
    }
    if (isNew && m_editionSound->isOfficial()) {
        qCWarning(LOG_CAT_SOUND) << "A new ze-vorod owned by the official account is not stored";
        tellSaveFailed(tr("A ze-vorod of the account that holds the official velto ze-vorods can not be "
                          "stored in your library."));
        return false;
    }
    // Sorting and attribute spreading happen on a clone, so a refused save does not reorder what
    // the user sees in the editor.
    const KySoundPtr copy = m_editionSound->data()->cloneAs<KySound>();
    const int overlappingLayer = orderLayersBySampleStart(copy);
    if (overlappingLayer != -1) {
        // The index is zero-based and the message counts from one: a returned 0 is shown as layer
        // 1.
        MessageDialog::critical(
            tr("Can not save ze-vorod"),
            tr("You can't have two overlapping samples in the same velocity layer (detected in layer %1).")
                .arg(overlappingLayer + 1),
            tr("Please change your start and end notes so that your samples don't overlap.\n\nIf you want "
               "two "
               "samples to play simultaneously, you can do so by putting them in two different velocity "
               "layers (layers can overlap)."),
            QString());
        return false;
    }
    spreadDrumMapAttributes(copy);
    // The editor stays open with the user's changes until the library has them.
    m_savingSound = copy;
    // This gets the record in the editor, not the sorted copy, because editionHasChanges later
    // compares with the editor's record. It runs before the request below, since a directly
    // connected slot could report the end of the save from inside the emit.
    m_editionChanges.saving(m_editionSound->data());
    emit editionSavingChanged();
    if (isNew) {
        emit importSoundFromOutsideAsked(copy, m_creationList, ThreadLocal::Conflict_KeepBoth);
    } else {
        emit editDataAsked(copy);
    }
    return true;
}

// Closes the save started by saveEditionSound. Reports about other sounds are ignored, as the
// signal may concern a record this editor did not send.
void SoundManager::handleSoundSaveEnded(const KySoundConstPtr &sound, bool stored, const QString &cause)
{
    // The match is by identity: the reported pointer must be the very copy kept in m_savingSound,
    // so an equal clone would not do.
    if (!sound || sound != m_savingSound)
        return;
    // Cleared before the signals below, so a second report for the same save is ignored and slots
    // that run now can start a new one.
    m_savingSound.reset();
    m_editionChanges.saveEnded(stored);
    emit editionSavingChanged();
    if (stored) {
        // A new ze-vorod is in its list: a second save would add it again.
        m_creationList.reset();
        emit editionSaveEnded(true, QString());
        return;
    }
    qCWarning(LOG_CAT_SOUND) << "The edition sound was not stored:" << cause;
    const QString kept = tr("Your changes are still open in the editor.");
    // The user is told that the changes are kept, with the cause added when there is one.
    emit editionSaveEnded(false, cause.isEmpty()
                                     ? tr("The ze-vorod could not be saved.") + QLatin1Char(' ') + kept
                                     : tr("The ze-vorod could not be saved: %1.").arg(cause) +
                                           QLatin1Char(' ') + kept);
}

// Compares the record now in the editor with the state held by m_editionChanges, which is renewed
// on opening, on fetching samples and on a device save, and updated by library saves.
bool SoundManager::editionHasChanges() const
{
    return m_editionChanges.changed(m_editionSound->data());
}

int SoundManager::askAboutEditionChanges()
{
    // The name is escaped because it is placed inside an HTML paragraph.
    const QString name = m_editionSound->name().toHtmlEscaped();
    return KyEditionChanges::askBeforeClosing(
        QStringLiteral("<p>%1</p>")
            .arg(tr("The ze-vorod %1 has changes that are not saved. Do you want to save them before "
                    "di-zorurev closes?")
                     .arg(name)));
}

// Remembers a preset for editSoundPastePreset. The signal carries true only when a preset with
// data was taken.
void SoundManager::copyPreset(KyPresetObject *preset)
{
    if (!preset) {
        qCWarning(LOG_CAT_SOUND) << "Preset null";
    } else if (!preset->hasData()) {
        qCWarning(LOG_CAT_SOUND) << "Preset has no data";
    } else {
        // The record itself: later parameter edits of that preset are pasted too.
        m_copiedPreset = preset->data();
        emit hasCopiedPresetChanged(true);
        return;
    }
    emit hasCopiedPresetChanged(false);
}

// Replaces the preset at the index with a clone of the copied one. The target is looked up in the
// current edition sound first, so a bad index is refused before a copy of the sound is made.
void SoundManager::editSoundPastePreset(int presetIndex)
{
    const QString name = m_editionSound->name();
    KyPresetObject *target = presetIndex >= 0 ? m_editionSound->presetAt(presetIndex) : nullptr;
    if (!target) {
        qCCritical(LOG_CAT_SOUND) << "Can't find preset at index" << presetIndex << "of sound" << name;
        return;
    }
    if (!target->data()) {
        qCCritical(LOG_CAT_SOUND) << "Preset data is null at index" << presetIndex << "of sound" << name;
        return;
    }
    // Nothing to paste, or the copied preset is the target's own record: either way the sound
    // stays as it is and no new data is installed.
    if (!m_copiedPreset || target->data() == m_copiedPreset) {
        return;
    }
    qCDebug(LOG_CAT_SOUND) << "Pasting preset" << m_copiedPreset->getName() << "->"
                           << target->data()->getName();
    const KySoundPtr copy = editionCopy("Paste preset");
    const QSharedPointer<KyArray<KyPreset>> presets = presetArrayOf(copy);
    if (!presets) {
        qCCritical(LOG_CAT_SOUND) << "Edition sound preset array null";
        return;
    }
    // Cloned at each paste, so pasting into two slots gives two presets that can be edited
    // independently of each other and of the source.
    presets->replace(presetIndex, m_copiedPreset->cloneAs<KyPreset>());
    m_editionSound->setData(copy);
}

void SoundManager::importSoundPreset(int presetIndex)
{
    const QString path = KyFileDialog::existingFile(tr("Import ze-vorod preset"),
                                                    KyFileDialog::startFolder(PresetImportDirKey),
                                                    tr("ky-preset (*.kypreset)"));
    if (path.isEmpty()) {
        return;
    }
    importSoundPresetFromFile(presetIndex, path);
}

// Reads and checks the file before the edition sound is cloned, so an unreadable file changes
// nothing. False is returned for a failed open, a failed parse, a negative index or a missing
// preset array; the reason goes to the log only.
bool SoundManager::importSoundPresetFromFile(int presetIndex, const QString &path)
{
    qCDebug(LOG_CAT_SOUND) << "Importing preset" << KyLogPath::of(path);
    // The folder is remembered before the file is opened, so the next dialog starts there even if
    // this import fails.
    KyFileDialog::remember(PresetImportDirKey, QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_SOUND) << "Failed to open file :" << KyLogPath::of(path);
        return false;
    }
    // The file comes from outside: read within the preset size cap and validated.
    const QSharedPointer<KyPreset> preset = KyPreset::fromPresetFile(&file);
    if (!preset) {
        qCCritical(LOG_CAT_SOUND) << "Failed to parse json in file :" << KyLogPath::of(path);
        return false;
    }
    if (presetIndex < 0) {
        qCCritical(LOG_CAT_SOUND) << "Preset index out of bounds:" << presetIndex;
        return false;
    }
    const KySoundPtr copy = editionCopy("Import preset");
    const QSharedPointer<KyArray<KyPreset>> presets = presetArrayOf(copy);
    if (!presets) {
        qCCritical(LOG_CAT_SOUND) << "Edition sound preset array null";
        return false;
    }
    // No clone is needed here, unlike in a paste: the preset was just built from the file and
    // belongs to this call.
    presets->replace(presetIndex, preset);
    m_editionSound->setData(copy);
    return true;
}

void SoundManager::exportSoundPreset(KyPresetObject *preset)
{
    if (!preset) {
        qCCritical(LOG_CAT_SOUND) << "Preset null";
        return;
    }
    if (!preset->hasData()) {
        qCCritical(LOG_CAT_SOUND) << "Preset has no data";
        return;
    }
    // A slash in the name would be read as a folder separator in the suggested path: "A/B" becomes
    // "A_B.kypreset".
    const QString name = preset->data()->getName().replace(QLatin1Char('/'), QLatin1Char('_'));
    const KyFileDialog::Answer answer = KyFileDialog::saveFile(
        tr("Export ze-vorod preset"), PresetExportDirKey,
        name.isEmpty() ? QString() : name + QStringLiteral(".kypreset"), tr("ky-preset (*.kypreset)"));
    if (!answer.accepted || answer.file.isEmpty()) {
        return;
    }
    exportSoundPresetToFile(preset, answer.file);
}

// Starts the write on a separate thread and returns. True means the write was started; its outcome
// appears only in the notification.
bool SoundManager::exportSoundPresetToFile(KyPresetObject *preset, const QString &path)
{
    if (!preset || !preset->hasData()) {
        qCCritical(LOG_CAT_SOUND) << "Preset data is null";
        return false;
    }
    // The bytes are made here, before the thread starts, so the writer does not read the preset
    // while it can still be edited.
    const QByteArray bytes = preset->data()->toPresetFile();
    if (bytes.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "Can't convert preset to json";
        return false;
    }
    qCDebug(LOG_CAT_SOUND) << "Exporting preset" << KyLogPath::of(path);
    KyFileDialog::remember(PresetExportDirKey, QFileInfo(path).absolutePath());
    // Held in a QPointer because the notification can be deleted while the write is running.
    QPointer<Notification> note = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Sound, tr("Exporting preset"), -1);
    if (note) {
        note->setProgressVisible(true);
        note->setMaxProgressValue(0);
        note->setDeleteAfterClosed(true);
        note->open();
    }
    auto *writer = new FileWriter(path, bytes, this);
    // Having this object as context brings the result to its own thread, where the notification
    // may be touched. The connections are made before start() so that a fast write cannot finish
    // unheard.
    connect(writer, &FileWriter::resultReady, this, [note](bool success, const QString &errorStr) {
        handlePresetExportResult(note, success, errorStr);
    });
    // The writer deletes itself once its thread has finished; it must not be deleted while it
    // runs.
    connect(writer, &QThread::finished, writer, &QObject::deleteLater);
    writer->start(QThread::InheritPriority);
    return true;
}

// Puts the result in the notification and lets it go away after a delay. If it is already gone
// there is nothing to update, and the write itself is not affected.
void SoundManager::handlePresetExportResult(QPointer<Notification> notification, bool success,
                                            const QString &errorStr)
{
    Notification *note = notification.data();
    if (!note) {
        return;
    }
    if (success) {
        note->setDetails(tr("Done!"));
    } else {
        note->setDetails(tr("Fail! (%1)").arg(errorStr));
        note->setType(Notification::Error);
    }
    note->setProgressVisible(false);
    note->setHasCloseButton(true);
    note->deleteAfterDelay(5);
}
