// Moving ky-musics, ze-vorods and va-rezes to and from an instrument's slots, and the
// whole-soundbank operations. Every write is followed by a reread of what it touched.
#include "DeviceNotification.h"
#include "KyLayer.h"
#include "KyLogging.h"
#include "KyNamedText.h"
#include "KyNote.h"
#include "KyZidurHandler.h"
#include "ProgressRelay.h"
#include "ThreadKyZidur.h"

#include <QFile>

namespace {
// Slots count from 0, so the count itself is already out of range: with a count of 4, slots 0 to 3
// pass while -1 and 4 fail. Slot numbers handed in by a caller go through this test before the
// handler writes to them.
bool inRange(int slot, int count)
{
    return slot >= 0 && slot < count;
}

} // namespace

// Adds up the samples of all layers. A missing sound, layer array, layer or sample array counts as
// zero rather than as an error: a sound with one null layer, one empty layer and one layer of 4
// samples gives 0 + 0 + 4 and passes.
bool ThreadKyZidur::hasSamples(const KySoundConstPtr &sound)
{
    // Both arms of the conditional need one common type, so the null case is spelled out as an
    // empty pointer of the same type as the array. The same form is used for the sample arrays
    // below.
    const auto layers = sound ? sound->getLayerArray() : QSharedPointer<const KyArray<KyLayer>>();
    if (!layers)
        return false;
    int samples = 0;
    for (int i = 0; i < layers->count(); ++i) {
        const auto layer = layers->at(i);
        const auto sampleArray = layer ? layer->getSampleArray() : QSharedPointer<const KyArray<KySample>>();
        samples += sampleArray ? sampleArray->count() : 0;
    }
    return samples > 0;
}

// Gatekeeper for every path that writes a sound: the batch write, the reset and the va-reze load.
// The order matters, since the null test must come before size() is called. A size of -1 marks a
// sound as not valid, and a sound without samples is refused even if its size is good.
bool ThreadKyZidur::sendableSound(const KySoundConstPtr &sound)
{
    return sound && sound->size() != -1 && hasSamples(sound);
}

// Music transfer

KyMusicPtr ThreadKyZidur::importMusicFromKyZidur(QString serialNumber, int numMusic)
{
    qCDebug(LOG_CAT_USB) << "Import music" << serialNumber << numMusic;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import music");
    if (!handler)
        return KyMusicPtr();
    if (!inRange(numMusic, handler->numMusics())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << numMusic;
        return KyMusicPtr();
    }
    // The bounds check and its early return come before this signal. From here on there is no
    // early return, so the matching false at the end is sent on failure as well. Keep it that way
    // when adding code in between, or listeners stay in the critical state.
    emit criticalOperation(serialNumber, true);
    bool error = false;
    const KyMusicPtr music = handler->readMusic(numMusic, error);
    // A failed read and an unusable result are told apart: error says the read went wrong, while a
    // null music without an error means nothing usable came back from the slot. The texts show the
    // slot number plus 1, because slots count from 0 in code and from 1 for the user.
    if (error) {
        qCCritical(LOG_CAT_USB) << "Error getting music" << numMusic;
        DeviceNotification notification(Notification::KyZidur,
                                        tr("Can't read ky-music %1 on di-radud %2")
                                            .arg(QString::number(numMusic + 1), handler->getDisplayName()),
                                        -1);
        notification.setDetails(tr("Try to remove it from your di-radud"));
        notification.setType(Notification::Error);
        notification.setHasCloseButton(true);
        notification.setDeleteAfterClosed(true);
        notification.open();
    }
    if (!music) {
        qCCritical(LOG_CAT_USB) << "ky-music corrupted:" << numMusic;
        DeviceNotification notification(
            Notification::KyZidur, tr("The ky-music at slot %1 seems to be corrupted.").arg(numMusic + 1),
            -1);
        notification.setDetails(tr("Try to remove it from your di-radud."));
        notification.setType(Notification::Error);
        notification.setHasCloseButton(true);
        notification.setDeleteAfterClosed(true);
        notification.open();
    }
    // Sent for a null music too, so a receiver has to test the pointer. The null is also what the
    // caller gets back.
    emit importMusicFinished(serialNumber, numMusic, music);
    emit criticalOperation(serialNumber, false);
    return music;
}

// Writes the pairs of music and slot one after another under a single notification. A bad entry is
// counted and passed over, so the rest of the batch still goes through. Only cancelling ends the
// loop early.
void ThreadKyZidur::saveMusicIntoKyZidur(QString serialNumber, QVector<QPair<KyMusicConstPtr, int>> musics)
{
    qCDebug(LOG_CAT_USB) << "Save musics" << serialNumber << musics.size();
    // The scope object lives until the method returns, so it spans the rereads as well as the
    // writes. The other writing methods that hold one rely on the same lifetime; giving the object
    // a shorter block would end it before the work is over.
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "save musics", "save music on it");
    if (!handler)
        return;
    const int total = musics.size();
    DeviceNotification notification(
        Notification::Music, tr("Loading ky-musics in di-radud %1").arg(handler->getDisplayName()), -1);
    notification.setProgressVisible(true);
    notification.setMaxProgressValue(total);
    notification.setProgress(0);
    notification.open();
    int failures = 0;
    // Starts at the total and changes only on cancelling, which is how the closing text recognises
    // a cancelled batch. With 5 musics and a cancel noticed at index 2, it becomes 2 and the text
    // reads "Cancelled after 2 of 5".
    int loaded = total;
    for (int i = 0; i < total; ++i) {
        // Between two ky-musics, never inside one: the slot being written is finished first.
        if (writesCancelled()) {
            qCDebug(LOG_CAT_USB) << "Musics cancelled after" << i << "of" << total;
            loaded = i;
            break;
        }
        notification.setDetails(tr("%1/%2").arg(i + 1).arg(total));
        notification.setProgress(i);
        const KyMusicConstPtr music = musics.at(i).first;
        const int slot = musics.at(i).second;
        // An entry with a bad slot skips the reread too, since there is no such slot to read. An
        // entry with no binary data, by contrast, still reaches the reread below.
        if (!inRange(slot, handler->numMusics())) {
            qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << slot;
            ++failures;
            continue;
        }
        // A null music and one that yields no bytes end up the same here: an empty array, counted
        // as a failure, with nothing sent to the slot.
        const QByteArray binary = music ? music->toKyMusicBinary() : QByteArray();
        if (binary.isEmpty()) {
            ++failures;
        } else {
            // The critical state is raised and dropped for each music rather than for the whole
            // batch, so it is down again before the reread and before the next look at the cancel
            // state.
            emit criticalOperation(serialNumber, true);
            if (!handler->writeMusic(binary, slot))
                ++failures;
            emit criticalOperation(serialNumber, false);
        }
        importMusicDisplayDataFromKyZidur(serialNumber, slot);
    }
    notification.setProgressVisible(false);
    // Cancelling takes precedence over failures in the closing text: a batch that was cut short is
    // reported as a warning even if some of its entries failed before that.
    if (loaded < total) {
        notification.setDetails(tr("Cancelled after %1 of %2 ky-musics.").arg(loaded).arg(total));
        notification.setType(Notification::Warning);
    } else if (failures == 0) {
        notification.setDetails(tr("Done!"));
    } else {
        notification.setDetails(
            tr("Failed! %1 of %2 ky-musics could not be loaded.").arg(failures).arg(total));
        notification.setType(Notification::Error);
    }
    notification.setHasCloseButton(true);
    notification.deleteAfterDelay(5);
}

void ThreadKyZidur::moveMusicInDevice(QString serialNumber, int sourceSlot, int destSlot)
{
    qCDebug(LOG_CAT_USB) << "Move music" << serialNumber << sourceSlot << destSlot;
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "move music", "move music on it");
    if (!handler)
        return;
    if (!inRange(sourceSlot, handler->numMusics()) || !inRange(destSlot, handler->numMusics())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << sourceSlot << destSlot;
        return;
    }
    emit criticalOperation(serialNumber, true);
    handler->moveMusic(sourceSlot, destSlot);
    emit criticalOperation(serialNumber, false);
    // A move can change what both slots hold, so both are reread. The handler's result is not
    // consulted: the display follows what the instrument reports afterwards.
    importMusicDisplayDataFromKyZidur(serialNumber, sourceSlot);
    importMusicDisplayDataFromKyZidur(serialNumber, destSlot);
}

void ThreadKyZidur::removeMusicFromKyZidur(QString serialNumber, int slot)
{
    qCDebug(LOG_CAT_USB) << "Remove music" << serialNumber << slot;
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "remove music", "remove music from it");
    if (!handler)
        return;
    if (!inRange(slot, handler->numMusics())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << slot;
        return;
    }
    emit criticalOperation(serialNumber, true);
    handler->clearMusic(slot);
    emit criticalOperation(serialNumber, false);
    importMusicDisplayDataFromKyZidur(serialNumber, slot);
}

// Opens its notification before looking for the device, so that a missing device, a bad slot and a
// failed write can all be reported in the same place.
void ThreadKyZidur::renameMusic(QString serialNumber, int slot, QString newTitle)
{
    qCDebug(LOG_CAT_USB) << "Rename music" << serialNumber << slot << newTitle;
    DeviceNotification notification(Notification::KyZidur, tr("Renaming ky-music"), -1);
    notification.setProgressVisible(true);
    notification.setMaxProgressValue(0);
    notification.setDeleteAfterClosed(true);
    notification.open();
    // The cast gives null both when no handler is found and when the handler belongs to another
    // kind of device, so one test covers the two cases.
    auto *handler = qobject_cast<KyZidurHandler *>(getDeviceHandlerFromSerialNumber(serialNumber));
    if (!handler) {
        notification.setDetails(tr("Failed (could not find di-radud %1)!").arg(serialNumber));
        notification.setType(Notification::Error);
        notification.setProgressVisible(false);
        notification.setHasCloseButton(true);
        notification.deleteAfterDelay(5);
        return;
    }
    // Stays false when the slot is out of bounds and nothing is written, so that case shares the
    // "Failed!" text with a write that went wrong.
    bool ok = false;
    if (inRange(slot, handler->numMusics())) {
        emit criticalOperation(serialNumber, true);
        ok = handler->writeMusicName(slot, newTitle);
        emit criticalOperation(serialNumber, false);
    } else {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << slot;
    }
    if (ok) {
        notification.setDetails(tr("Done!"));
    } else {
        notification.setDetails(tr("Failed!"));
        notification.setType(Notification::Error);
    }
    notification.setProgressVisible(false);
    notification.setHasCloseButton(true);
    notification.deleteAfterDelay(5);
    // The reread also runs after a failed write, so what is shown comes from the instrument and
    // not from the requested title. importMusicFromKyZidur would turn down a bad slot itself, but
    // would log it a second time.
    if (inRange(slot, handler->numMusics()))
        importMusicFromKyZidur(serialNumber, slot);
}

// Sound transfer

KySoundPtr ThreadKyZidur::importSoundFromKyZidur(QString serialNumber, int numSound, bool withSamples)
{
    qCDebug(LOG_CAT_USB) << "Import sound" << serialNumber << numSound << withSamples;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import sound");
    if (!handler)
        return KySoundPtr();
    if (!inRange(numSound, handler->numSounds())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << numSound;
        return KySoundPtr();
    }
    DeviceNotification notification(
        Notification::KyZidur,
        tr("Reading ze-vorod %1 from %2").arg(QString::number(numSound + 1), handler->getDisplayName()), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    ProgressRelay relay(handler, notification.get());
    emit criticalOperation(serialNumber, true);
    // Without samples only the header is read, which is enough when just the sound's settings are
    // wanted, as after a preset change. Either way a null pointer means the read failed.
    const KySoundPtr sound = withSamples ? handler->readSound(numSound) : handler->readSoundHeader(numSound);
    // Unlike the music import, the finished signal goes out only for a sound that was really read.
    // On failure the notification stays up as an error, and the caller learns of it from the null
    // return value.
    if (sound) {
        emit importSoundFinished(serialNumber, numSound, sound);
        notification.close();
    } else {
        notification.setType(Notification::Error);
        notification.setHasCloseButton(true);
        notification.deleteAfterDelay(5);
    }
    // Reached on both branches, so the critical state raised before the read is dropped after a
    // failure too.
    emit criticalOperation(serialNumber, false);
    relay.release();
    return sound;
}

// Each sound gets its own notification, where the music batch shares one. A refused or impossible
// entry is skipped and the loop goes on with the next pair.
void ThreadKyZidur::saveSoundIntoKyZidur(QString serialNumber, QVector<QPair<KySoundConstPtr, int>> sounds)
{
    qCDebug(LOG_CAT_USB) << "Save sounds" << serialNumber << sounds.size();
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "save sounds", "save sound on it");
    if (!handler)
        return;
    // qAsConst keeps the range loop from detaching the vector, which would copy all its pairs just
    // to read them.
    for (const auto &pair : qAsConst(sounds)) {
        // Between two ze-vorods, never inside one: the slot being written is finished first.
        if (writesCancelled()) {
            qCDebug(LOG_CAT_USB) << "Sounds cancelled before slot" << pair.second;
            break;
        }
        const KySoundConstPtr &sound = pair.first;
        const int slot = pair.second;
        // Tested apart from sendableSound, although that would refuse a null as well, because the
        // refusal below takes the name from the sound and needs a real object.
        if (!sound) {
            qCCritical(LOG_CAT_USB) << "No ze-vorod for slot" << slot;
            continue;
        }
        if (!sendableSound(sound)) {
            // The library leaves such a ze-vorod out before it asks for a slot; one that still
            // comes is refused aloud, its slot left as it was.
            qCWarning(LOG_CAT_USB) << "ze-vorod" << sound->getName() << "for slot" << slot
                                   << "refused (invalid or without samples)";
            DeviceNotification::show(
                Notification::KyZidur,
                tr("Loading ze-vorod %1 on slot %2 of di-radud %3")
                    .arg(sound->getName(), QString::number(slot + 1), handler->getDisplayName()),
                -1, Notification::Error,
                tr("Failed! This ze-vorod has no samples, or its data is not valid."));
            continue;
        }
        if (!inRange(slot, handler->numSounds())) {
            qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << slot;
            continue;
        }
        DeviceNotification notification(
            Notification::KyZidur,
            tr("Loading ze-vorod %1 on slot %2 of di-radud %3")
                .arg(sound->getName(), QString::number(slot + 1), handler->getDisplayName()),
            -1);
        notification.open();
        // The write is handed over as a callable that returns the handler's success flag. It
        // captures by reference, so the sound, slot and handler it uses must stay alive until
        // runReported has called it.
        runReported(serialNumber, handler, notification, [&] { return handler->writeSound(sound, slot); });
        notification.deleteAfterDelay(5);
        importSoundDisplayDataFromKyZidur(serialNumber, slot);
    }
}

void ThreadKyZidur::changeSoundPresets(QString serialNumber, int slot, QByteArray newPresets)
{
    qCDebug(LOG_CAT_USB) << "Change presets" << serialNumber << slot << newPresets.size();
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "save sounds", "save sound on it");
    if (!handler)
        return;
    // Built before the checks so that the refusal and the real write show the same title. The slot
    // may still be out of range at this point; it is only printed here, plus 1 as everywhere in
    // user texts.
    const QString text = tr("Saving modifications on ze-vorod on slot %1 of di-radud %2")
                             .arg(QString::number(slot + 1), handler->getDisplayName());
    // A block of another length would be written past the presets into the rest of the
    // sound's memory on the instrument.
    if (newPresets.size() != PresetBlockSize || !inRange(slot, handler->numSounds())) {
        qCCritical(LOG_CAT_USB) << "Preset change refused: block of" << newPresets.size() << "bytes, slot"
                                << slot;
        DeviceNotification::show(Notification::KyZidur, text, 5, Notification::Error,
                                 tr("Failed! The modifications are not valid."));
        return;
    }
    DeviceNotification notification(Notification::KyZidur, text, -1);
    notification.open();
    runReported(serialNumber, handler, notification,
                [&] { return handler->writeSoundPresets(slot, newPresets); });
    notification.deleteAfterDelay(5);
    // Rereads the header alone, as presets do not touch the samples. Going through
    // importSoundFromKyZidur also sends importSoundFinished with the fresh sound, which gives
    // listeners the presets as they now stand on the instrument.
    importSoundFromKyZidur(serialNumber, slot, false);
}

void ThreadKyZidur::renameSound(QString serialNumber, int slot, QString newName)
{
    Q_UNUSED(serialNumber)
    Q_UNUSED(slot)
    Q_UNUSED(newName)
    qWarning() << "Unimplemented code.";
}

void ThreadKyZidur::changeSoundNameForDevice(QString serialNumber, int slot, QString newNameForDevice)
{
    Q_UNUSED(serialNumber)
    Q_UNUSED(slot)
    Q_UNUSED(newNameForDevice)
    qWarning() << "Unimplemented code.";
}

// Whole soundbank and slot operations

void ThreadKyZidur::removeAllSoundsFromKyZidur(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Erase all sounds" << serialNumber;
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "process soundbank flashing", nullptr);
    if (!handler)
        return;
    QString resource;
    // The image depends on the model, and a type without one leaves the method here, with the
    // soundbank as it was. A new model needs its own case, or it ends in the default branch.
    switch (handler->type()) {
    case KyDevice::Type_KyZidurPro:
        resource = QStringLiteral(":/binaries/EmptyHeaderKTPRO.bin");
        break;
    case KyDevice::Type_KyZidurS: {
        // For this model the third character of the serial number picks the image: a 7 there gives
        // EmptyHeaderKTS7G.bin. The length is tested first because at(2) needs at least three
        // characters. A shorter serial number, or one with no digit in that place, gives 0.
        const QChar size = serialNumber.size() > 2 ? serialNumber.at(2) : QChar();
        resource =
            QStringLiteral(":/binaries/EmptyHeaderKTS%1G.bin").arg(size.isDigit() ? size.digitValue() : 0);
        break;
    }
    case KyDevice::Type_KyZidurL:
        qCCritical(LOG_CAT_USB) << "device type not handled:" << handler->type();
        return;
    case KyDevice::Type_Unknown:
    case KyDevice::Type_Other:
        qCCritical(LOG_CAT_USB) << "device type unknown:" << handler->type();
        return;
    default:
        qCCritical(LOG_CAT_USB) << "file name empty";
        return;
    }
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_USB).noquote() << "can't open file " + resource + ":" + file.errorString();
        return;
    }
    const QByteArray image = file.readAll();
    // A resource can open and still yield no bytes. Stopping here keeps an empty image from being
    // passed to the flash below.
    if (image.isEmpty()) {
        qCCritical(LOG_CAT_USB) << "Empty header file empty (lol)";
        return;
    }
    DeviceNotification notification(
        Notification::Sound,
        KyNamedText::fill(tr("Erasing all ze-vorods on %1"), {handler->getDisplayName()}), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    runReported(serialNumber, handler, notification, [&] { return handler->updateSoundbank(image, true); });
    importSoundsDisplayDataFromKyZidur(serialNumber);
}

// Brings the visible slots to exactly what the map says, keyed by slot. The bank is erased first,
// then each visible slot is written or cleared. With 8 visible slots and a map of 0 (good) and 3
// (no samples), slot 0 is written, slots 1 to 7 are cleared and one sound is reported as refused.
// Keys at or beyond the visible count are never looked at.
void ThreadKyZidur::replaceAllSoundsInKyZidur(QString serialNumber, QMap<int, KySoundConstPtr> newSounds)
{
    qCDebug(LOG_CAT_USB) << "Reset sounds" << serialNumber << newSounds.size();
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "save sounds", "save sound on it");
    if (!handler)
        return;
    // Opens a write scope of its own inside the one held here, so nested scopes have to remain
    // possible.
    removeAllSoundsFromKyZidur(serialNumber);
    const int total = handler->numVisibleSounds();
    DeviceNotification notification(
        Notification::KyZidur, tr("Resetting ze-vorods in di-radud %1").arg(handler->getDisplayName()), -1);
    notification.setProgressVisible(true);
    notification.setMaxProgressValue(total);
    notification.open();
    ProgressRelay relay(handler, notification.get(), ProgressRelay::Secondary);
    // A slot of -1 means no failure. failedWrite remembers whether that slot was being written or
    // cleared, which decides the wording at the end.
    int failedSlot = -1;
    bool failedWrite = false;
    int refused = 0;
    for (int i = 0; i < total; ++i) {
        notification.setDetails(tr("ze-vorod %1/%2").arg(i + 1).arg(total));
        notification.setProgress(i);
        // value() gives a null pointer for a slot missing from the map and, unlike the index
        // operator, adds no entry. That keeps the contains() tests below truthful.
        const KySoundConstPtr sound = newSounds.value(i);
        // The same checks as a batch write: no ze-vorod without sample data, nor an
        // invalid one, goes to the instrument; its slot is left empty.
        const bool write = newSounds.contains(i) && sendableSound(sound);
        // Only a sound that was asked for and turned down counts as refused. A slot that is simply
        // absent from the map is meant to be empty and needs no warning.
        if (newSounds.contains(i) && !write) {
            qCWarning(LOG_CAT_USB) << "Reset: ze-vorod for slot" << i
                                   << "refused (invalid or without samples)";
            ++refused;
        }
        emit criticalOperation(serialNumber, true);
        // Slots without a sound are cleared one by one even after the erase above, because that
        // step may have given up early and does not report it.
        const bool ok = write ? handler->writeSound(sound, i) : handler->clearSound(i, true);
        emit criticalOperation(serialNumber, false);
        // The first failure ends the loop, so later slots get neither their sound nor their
        // clearing. The reread at the end still covers the whole bank and shows how far it came.
        if (!ok) {
            failedSlot = i;
            failedWrite = write;
            break;
        }
    }
    relay.release();
    if (failedSlot >= 0) {
        // The name can be taken from the map without a null test: failedWrite is true only for a
        // sound that passed sendableSound, which rules out null.
        notification.setDetails(
            failedWrite ? tr("Failed! Can't load ze-vorod %1").arg(newSounds.value(failedSlot)->getName())
                        : tr("Failed! Can't erase ze-vorod on slot %1").arg(failedSlot + 1));
        notification.setType(Notification::Error);
    } else if (refused > 0) {
        notification.setDetails(tr("Done! %1 ze-vorods without sample data were not loaded.").arg(refused));
        notification.setType(Notification::Warning);
    } else {
        notification.setDetails(tr("Done!"));
    }
    notification.setProgressVisible(false);
    notification.deleteAfterDelay(10);
    importSoundsDisplayDataFromKyZidur(serialNumber);
}

void ThreadKyZidur::moveSoundInDevice(QString serialNumber, int sourceSlot, int destSlot)
{
    qCDebug(LOG_CAT_USB) << "Move sound" << serialNumber << sourceSlot << destSlot;
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "move sound", "move sound on it");
    if (!handler)
        return;
    // Both ends are checked before anything is sent, so a bad destination cannot leave a move half
    // done.
    if (!inRange(sourceSlot, handler->numSounds()) || !inRange(destSlot, handler->numSounds())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << sourceSlot << destSlot;
        return;
    }
    DeviceNotification notification(
        Notification::KyZidur,
        tr("Moving ze-vorod from slot %1 to slot %2 on di-radud %3")
            .arg(QString::number(sourceSlot + 1), QString::number(destSlot + 1), handler->getDisplayName()),
        -1);
    notification.open();
    runReported(serialNumber, handler, notification,
                [&] { return handler->moveSound(sourceSlot, destSlot); });
    notification.deleteAfterDelay(5);
    importSoundDisplayDataFromKyZidur(serialNumber, sourceSlot);
    importSoundDisplayDataFromKyZidur(serialNumber, destSlot);
}

void ThreadKyZidur::removeSoundFromKyZidur(QString serialNumber, int slot)
{
    qCDebug(LOG_CAT_USB) << "Remove sound" << serialNumber << slot;
    const WriteScope write(this);
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "remove sound", "remove sound from it");
    if (!handler)
        return;
    if (!inRange(slot, handler->numSounds())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << slot;
        return;
    }
    DeviceNotification notification(Notification::KyZidur,
                                    tr("Removing ze-vorod on slot %1 from di-radud %2")
                                        .arg(QString::number(slot + 1), handler->getDisplayName()),
                                    -1);
    notification.open();
    runReported(serialNumber, handler, notification, [&] { return handler->clearSound(slot, true); });
    notification.deleteAfterDelay(5);
    importSoundDisplayDataFromKyZidur(serialNumber, slot);
}

// Loading a va-reze

int ThreadKyZidur::findFreeHiddenSlot(KyZidurHandler *handler, int from)
{
    for (int slot = from; slot < handler->numSounds(); ++slot) {
        bool error = false;
        const bool taken = handler->readSoundExists(slot, &error);
        // A slot that cannot be checked must not pass for a free one, since the caller would write
        // over it. The search therefore stops instead of moving on.
        if (error) {
            qCCritical(LOG_CAT_USB) << "error when checking if there is a ze-vorod on slot" << slot;
            return -1;
        }
        if (!taken)
            return slot;
    }
    qCCritical(LOG_CAT_USB) << "No more hidden slots available";
    return -1;
}

// Common ending for a va-reze load that cannot go on. Pass -1 as the music slot and an empty list
// while nothing has been written; otherwise pass what was, so that it is reread. It only reports
// and rereads, so the caller must release its relay first and return right after.
void ThreadKyZidur::endGameLoadEarly(DeviceNotification &notification, const QString &serialNumber,
                                     int musicSlot, const QVector<int> &writtenSlots, const QString &why)
{
    notification.setProgressVisible(false);
    notification.setDetails(why);
    notification.setType(Notification::Error);
    notification.setHasCloseButton(true);
    notification.setDeleteAfterClosed(true);
    // What was written stays on the instrument: show it.
    if (musicSlot >= 0)
        importMusicDisplayDataFromKyZidur(serialNumber, musicSlot);
    // Empty when the load stopped before its first sound, in which case no sound slot is reread.
    for (int slot : writtenSlots)
        importSoundDisplayDataFromKyZidur(serialNumber, slot);
}

// Writes the music first, then the system sounds into free hidden slots, then the loop sounds into
// their given slots or, for -1, into free hidden ones. Sounds that cannot be sent are skipped;
// running out of hidden slots ends the load. The slots written are collected and reread at the
// end, whichever way it ends.
void ThreadKyZidur::saveGameIntoKyZidur(QString serialNumber, KyMusicPtr game,
                                        QVector<QPair<KySoundConstPtr, int>> loopSoundToSlotList,
                                        QVector<KySoundConstPtr> systemSounds, int slot)
{
    const QString songName = game ? game->getSongName() : QString();
    qCDebug(LOG_CAT_USB) << "Save game" << serialNumber << songName << loopSoundToSlotList.size()
                         << systemSounds.size() << slot;
    const WriteScope write(this);
    // Cancelling is looked at only here, before the first write. Once the music is being written
    // the load carries on through its sounds.
    if (write.cancelled())
        return;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "save va-reze", "save va-reze on it");
    if (!handler)
        return;
    DeviceNotification notification(
        Notification::Music, tr("Loading va-reze %1 in di-radud %2").arg(songName, handler->getDisplayName()),
        -1);
    notification.setProgressVisible(true);
    notification.setMaxProgressValue(0);
    notification.open();
    notification.setDetails(tr("Loading va-reze data..."));
    if (!inRange(slot, handler->numMusics())) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << slot;
        // The -1 tells the ending that no music slot was touched, so it does not try to reread the
        // bad one.
        endGameLoadEarly(notification, serialNumber, -1, {}, tr("Failed! Invalid ky-music slot."));
        return;
    }
    const QByteArray binary = game ? game->toKyMusicBinary() : QByteArray();
    if (binary.isEmpty()) {
        qCCritical(LOG_CAT_USB) << "game binary data empty";
        endGameLoadEarly(notification, serialNumber, -1, {}, tr("Failed! The va-reze data is not valid."));
        return;
    }
    emit criticalOperation(serialNumber, true);
    handler->writeMusic(binary, slot);
    emit criticalOperation(serialNumber, false);

    // System and loop sounds share one progress range. With 3 system and 5 loop sounds the total
    // is 8, and the first loop sound, at index 3, is shown as 4/8. Skipped sounds keep their place
    // in this count.
    const int total = systemSounds.size() + loopSoundToSlotList.size();
    notification.setMaxProgressValue(total);
    ProgressRelay relay(handler, notification.get(), ProgressRelay::Secondary);
    // Hidden slots begin right after the visible ones, so the search never offers a slot from the
    // visible part of the bank.
    int nextHidden = handler->numVisibleSounds();
    QVector<int> written;
    const QString noSlot = tr("Failed! No free slot left for the va-reze's ze-vorods.");
    for (int i = 0; i < systemSounds.size(); ++i) {
        notification.setDetails(tr("Loading va-reze sounds (%1/%2)...").arg(i + 1).arg(total));
        notification.setProgress(i);
        const KySoundConstPtr sound = systemSounds.at(i);
        if (!sendableSound(sound)) {
            qCWarning(LOG_CAT_USB) << "va-reze system ze-vorod" << (sound ? sound->getName() : QString())
                                   << "not loaded (invalid or without samples)";
            continue;
        }
        const int target = findFreeHiddenSlot(handler, nextHidden);
        if (target < 0) {
            relay.release();
            endGameLoadEarly(notification, serialNumber, slot, written, noSlot);
            return;
        }
        // Set to the slot itself and not to the one after it. The next search asks about this slot
        // again and passes over it once it reads as taken; a slot that still reads as free is
        // offered again. Slots before it were already found taken and are not asked about twice.
        nextHidden = target;
        // The caller's sound is const and keeps its mappings; only the copy sent to the instrument
        // gets the two new arrays. Loop sounds are written further down without this change.
        KySoundPtr copy = sound->cloneAs<KySound>();
        copy->setMappingL(QSharedPointer<KyArray<KyNote>>::create(-1));
        copy->setMappingS(QSharedPointer<KyArray<KyNote>>::create(-1));
        emit criticalOperation(serialNumber, true);
        handler->writeSound(copy, target);
        emit criticalOperation(serialNumber, false);
        written.append(target);
    }
    for (int j = 0; j < loopSoundToSlotList.size(); ++j) {
        const int k = systemSounds.size() + j;
        notification.setDetails(tr("Loading va-reze sounds (%1/%2)...").arg(k + 1).arg(total));
        notification.setProgress(k);
        const KySoundConstPtr sound = loopSoundToSlotList.at(j).first;
        if (!sendableSound(sound)) {
            qCWarning(LOG_CAT_USB) << "va-reze ze-vorod" << (sound ? sound->getName() : QString())
                                   << "not loaded (invalid or without samples)";
            continue;
        }
        int target = loopSoundToSlotList.at(j).second;
        // -1 asks for any free hidden slot and continues the search where the system sounds left
        // off. Any other value is used as given, visible slots included, without asking whether
        // the slot is taken.
        if (target == -1) {
            target = findFreeHiddenSlot(handler, nextHidden);
            if (target < 0) {
                relay.release();
                endGameLoadEarly(notification, serialNumber, slot, written, noSlot);
                return;
            }
            nextHidden = target;
        } else if (!inRange(target, handler->numSounds())) {
            // A bad slot given for one loop sound costs only that sound, while running out of
            // hidden slots above ends the whole load.
            qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << target;
            continue;
        }
        emit criticalOperation(serialNumber, true);
        handler->writeSound(sound, target);
        emit criticalOperation(serialNumber, false);
        written.append(target);
    }
    // The relay is let go before the closing text and the rereads, so it is attached to the
    // notification only while sounds are being written. The early endings above keep the same
    // order.
    relay.release();
    notification.setProgressVisible(false);
    notification.setDetails(tr("Done!"));
    notification.setHasCloseButton(true);
    notification.deleteAfterDelay(5);
    importMusicDisplayDataFromKyZidur(serialNumber, slot);
    // Rereads only the slots this load wrote, not the whole bank. Sounds that were skipped never
    // entered the list.
    for (int target : qAsConst(written))
        importSoundDisplayDataFromKyZidur(serialNumber, target);
}
