// Maintenance of a whole instrument: association, dissociation, erase, resets, audio
// clean, diagnostic, renaming, and the installation of firmware and soundbank releases.
#include "DeviceNotification.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyZidurSHandler.h"
#include "ProgressRelay.h"
#include "ThreadKyZidur.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {
// The update flow hands over files it verified; a file whose bytes do not match the
// SHA-256 the update server gave is refused all the same, so that nothing unverified
// is ever flashed.
bool verifiedFile(const VersionChecker::UpdateFile &file)
{
    // A file that came without a hash can't be checked and counts as unverified, so a missing hash
    // stops an installation just as a wrong one does.
    if (file.hash.isEmpty())
        return false;
    // toHex() gives 64 lowercase digits for a SHA-256. The comparison ignores case, so a hash
    // delivered as "AB12..." still matches "ab12...", while a shortened one never does.
    const QByteArray digest = QCryptographicHash::hash(file.data, QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest).compare(file.hash, Qt::CaseInsensitive) == 0;
}
} // namespace

// Writes the name, the owner id and the owner's login to the instrument, then credits the music on
// it that has no author to the current user. Only the first three writes decide whether
// registration succeeds. Each path ends in one registerFinished, and the instrument's new record
// goes out only on success.
void ThreadKyZidur::registerKyZidur(QString serialNumber, QString newName)
{
    qCDebug(LOG_CAT_USB) << "Register" << serialNumber << newName;
    // Held until the method returns, whichever return that is, so that isWriting() stays true for
    // the whole operation and not just during single writes.
    const WriteScope write(this);
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "register");
        emit registerFinished(false, tr("Can't find device %1").arg(serialNumber));
        return;
    }
    // An instrument that belongs to another account is never taken over silently.
    if (handler->getOwnerGUID() != 0 && handler->getOwnerGUID() != m_currentUserId) {
        // Owner id 0 means free, and the user's own id may register again. For user 12, an
        // instrument with owner 0 or 12 goes on, and one with owner 57 ends here before anything
        // is written.
        qCWarning(LOG_CAT_USB) << "Refusing to register a di-radud owned by another account" << serialNumber;
        emit registerFinished(false, tr("This di-radud is already associated with another account."));
        return;
    }
    // From here on every way out has to emit criticalOperation with false, or listeners would go
    // on treating the instrument as busy.
    emit criticalOperation(serialNumber, true);
    QString error;
    // The chain stops at the first write that fails, and its text tells which one. Nothing is
    // rolled back: if the owner id fails, the new name is already on the instrument.
    if (!handler->writeName(newName))
        error = tr("Error when setting the name");
    else if (!handler->writeOwnerGUID(m_currentUserId))
        error = tr("Error when setting the user's id");
    else if (!handler->writeOwner(m_currentUserLogin))
        error = tr("Error when setting the user's name");
    if (!error.isEmpty()) {
        emit registerFinished(false, error);
        emit criticalOperation(serialNumber, false);
        return;
    }
    auto *kyZidur = qobject_cast<KyZidurHandler *>(handler);
    // The cast gives null for a device of another kind. Such a device is still registered, but has
    // no music slots to credit; the same goes for a di-radud whose major version is below 2.
    if (kyZidur && handler->getVersion().major >= 2) {
        for (int slot = 0; slot < kyZidur->numMusics(); ++slot) {
            bool failed = false;
            const int events = kyZidur->readMusicNbSamples(slot, failed);
            if (failed) {
                // A slot that can't be read is logged and passed over, so one bad slot doesn't
                // keep the others from being credited.
                qCCritical(LOG_CAT_USB) << slot << "size get failed";
                continue;
            }
            // An empty slot holds no music, so there is nobody to credit.
            if (events == 0)
                continue;
            failed = false;
            // Only an id of 0 is filled in, and original author and last modifier are judged
            // apart. For user 12, a music with original 0 and modifier 57 becomes 12 and 57; one
            // with 57 and 0 becomes 57 and 12. Names already credited to others are kept.
            const int original = kyZidur->readMusicOriginalUserId(slot, failed);
            if (!failed && original == 0) {
                // The id goes first and the login only follows if it was written. A failure in
                // either leaves the slot at once, so its modifier is not touched.
                if (!kyZidur->writeMusicOriginalUserId(slot, m_currentUserId)) {
                    qCCritical(LOG_CAT_USB) << slot << "original user id set failed" << m_currentUserId;
                    continue;
                }
                if (!kyZidur->writeMusicOriginalUser(slot, m_currentUserLogin)) {
                    qCCritical(LOG_CAT_USB) << slot << "original user name set failed" << m_currentUserId;
                    continue;
                }
            }
            // The flag may still be set from reading the original author. It is cleared so that
            // this earlier failure can't be mistaken for one of the read below.
            failed = false;
            const int modifier = kyZidur->readMusicModifUserId(slot, failed);
            if (failed || modifier != 0)
                continue;
            if (!kyZidur->writeMusicModifUserId(slot, m_currentUserId)) {
                qCCritical(LOG_CAT_USB) << slot << "modif user id set failed" << m_currentUserId;
                continue;
            }
            if (!kyZidur->writeMusicModifUser(slot, m_currentUserLogin))
                qCCritical(LOG_CAT_USB) << slot << "modif user name set failed" << m_currentUserId;
        }
    }
    emit criticalOperation(serialNumber, false);
    // The record is reported before registerFinished, so a listener that reacts to the success has
    // already been sent the new owner and name.
    reportInfos(handler);
    emit registerFinished(true, tr("Done!"));
}

// The reverse of registerKyZidur for the name and owner: it writes an empty name, owner id 0 and
// an empty login. The authors credited in the music slots are left as they are.
void ThreadKyZidur::dissociateKyZidur(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Dissociate" << serialNumber;
    const WriteScope write(this);
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "dissociate");
        emit unregisterFinished(false, tr("Can't find device %1").arg(serialNumber));
        return;
    }
    // Requests come from the interface and from web replies: only the logged-in owner's
    // instrument may lose its owner.
    if (m_currentUserId == 0 || handler->getOwnerGUID() != m_currentUserId) {
        // An instrument without owner is refused too: for user 12, owner 0 differs from 12 just as
        // 57 does. The separate test for user 0 is needed because, with nobody logged in, an owner
        // of 0 would otherwise match.
        qCWarning(LOG_CAT_USB) << "Refusing to dissociate a di-radud not owned by the current user"
                               << serialNumber << handler->getOwnerGUID();
        emit unregisterFinished(false, tr("This di-radud is not associated with your account."));
        return;
    }
    emit criticalOperation(serialNumber, true);
    QString error;
    // Same order and same stop at the first failure as in registration. Id 0 is the value
    // registerKyZidur accepts as free, so after the second write another account can register the
    // instrument.
    if (!handler->writeName(QString()))
        error = tr("Error when erasing the name");
    else if (!handler->writeOwnerGUID(0))
        error = tr("Error when erasing the user's id");
    else if (!handler->writeOwner(QString()))
        error = tr("Error when erasing the user's name");
    if (!error.isEmpty()) {
        emit unregisterFinished(false, error);
        emit criticalOperation(serialNumber, false);
        return;
    }
    emit criticalOperation(serialNumber, false);
    // Sent only once all three writes have succeeded. The record now shows no owner, which is how
    // the web service learns that the instrument was freed.
    reportInfos(handler);
    emit unregisterFinished(true, tr("Done!"));
}

void ThreadKyZidur::eraseMemory(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Erase memory" << serialNumber;
    const WriteScope write(this);
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "process erase memory");
        return;
    }
    emit criticalOperation(serialNumber, true);
    // The result is kept rather than acted on at once, because the reboot follows a failed erase
    // as well. Both messages below therefore announce a restart.
    const bool erased = handler->eraseMemory();
    handler->reboot();
    emit criticalOperation(serialNumber, false);
    if (erased) {
        DeviceNotification::show(
            Notification::KyZidur,
            tr("Factory settings reset of %1 successful!").arg(handler->getDisplayName()), 5,
            Notification::Info, tr("Your di-radud will now restart."));
    } else {
        DeviceNotification::show(Notification::KyZidur,
                                 tr("Factory settings reset of %1 failed!").arg(handler->getDisplayName()),
                                 -1, Notification::Error, tr("Your di-radud will now restart."));
    }
}

void ThreadKyZidur::resetFactoryGeneralSettings(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Reset general settings" << serialNumber;
    const WriteScope write(this);
    // qobject_cast passes a null pointer through, so an unknown serial number and a device that
    // isn't a KyZidurSHandler both end in the branch below, with the same log line. Unlike
    // eraseMemory(), this reset doesn't reboot the instrument.
    auto *handler = qobject_cast<KyZidurSHandler *>(getDeviceHandlerFromSerialNumber(serialNumber));
    if (!handler) {
        logMissingHandler(serialNumber, "reset general settings");
        return;
    }
    emit criticalOperation(serialNumber, true);
    const bool ok = handler->resetFactoryGeneralSettings();
    emit criticalOperation(serialNumber, false);
    if (ok) {
        DeviceNotification::show(
            Notification::KyZidur,
            tr("General settings reset of %1 successful!").arg(handler->getDisplayName()), 5,
            Notification::Info, QString());
    } else {
        DeviceNotification::show(Notification::KyZidur,
                                 tr("General settings reset of %1 failed!").arg(handler->getDisplayName()),
                                 -1, Notification::Error, QString());
    }
}

void ThreadKyZidur::cleanAudioMemory(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Clean audio memory" << serialNumber;
    const WriteScope write(this);
    // The lookup logs a missing handler itself, using these words, so a plain return is enough.
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "process clean audio memory");
    if (!handler)
        return;
    const QString name = handler->getDisplayName();
    DeviceNotification notification(Notification::KyZidur, tr("Cleaning audio memory of %1").arg(name), -1);
    notification.setDetails(tr("Please wait (it can take a few seconds)..."));
    notification.setProgressVisible(true);
    // No ProgressRelay is attached here, so no progress steps reach the bar and it gets a maximum
    // of 0.
    notification.setMaxProgressValue(0);
    notification.open();
    emit criticalOperation(serialNumber, true);
    const bool ok = handler->eraseNand();
    // Done whether or not the erase worked, and before the instrument is marked free again, so
    // that listeners see erase and restart as one operation.
    handler->reboot();
    emit criticalOperation(serialNumber, false);
    if (ok) {
        notification.setText(tr("The audio memory of %1 was successfully cleaned!").arg(name));
    } else {
        notification.setText(tr("The audio memory clean of %1 failed!").arg(name));
        notification.setType(Notification::Error);
    }
    notification.setProgressVisible(false);
    notification.setDetails(tr("Your di-radud will now restart."));
    notification.setHasCloseButton(true);
    notification.deleteAfterDelay(5);
}

// Dumps the instrument's diagnostic into a new folder under outputDir. It takes no WriteScope, so
// isWriting() doesn't count it as a write. The instrument is still marked critical while the dump
// runs.
void ThreadKyZidur::launchDiagnostic(QString serialNumber, QString outputDir)
{
    // With an empty directory the path built below would be "/diagnostic", at the root of the file
    // system.
    if (outputDir.isEmpty())
        return;
    qCDebug(LOG_CAT_USB) << "Diagnostic" << serialNumber << KyLogPath::of(outputDir);
    const QString base = outputDir + QStringLiteral("/diagnostic");
    QString folder = base;
    // Earlier diagnostics are never overwritten: the first free name is taken. If "diagnostic" and
    // "diagnostic2" exist, n is 3 when the loop ends and the folder is "diagnostic3".
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = base + QString::number(n);
    if (!QDir().mkpath(folder)) {
        qCCritical(LOG_CAT_USB) << "Unable to create path" << KyLogPath::of(folder);
        return;
    }
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "process diagnostic");
    if (!handler)
        return;
    const QString name = handler->getDisplayName();
    DeviceNotification notification(Notification::KyZidur, tr("Diagnostic of %1").arg(name), -1);
    notification.setDetails(tr("Please wait (it can take a few seconds)..."));
    notification.setProgressVisible(true);
    notification.setMaxProgressValue(0);
    notification.open();
    emit criticalOperation(serialNumber, true);
    const bool ok = handler->dumpDiagnostic(folder);
    emit criticalOperation(serialNumber, false);
    if (ok) {
        notification.setText(tr("The diagnostic of %1 was successful!").arg(name));
        notification.setDetails(tr("You can find the result at %1").arg(folder));
    } else {
        notification.setText(tr("The diagnostic of %1 failed!").arg(name));
        notification.setType(Notification::Error);
    }
    notification.setProgressVisible(false);
    notification.setHasCloseButton(true);
    notification.deleteAfterDelay(5);
}

// Works on any connected device, not just a di-radud. The new record is reported only if the write
// succeeded; after a failure the sole signals are the two criticalOperation ones.
void ThreadKyZidur::renameDevice(QString serialNumber, QString newName)
{
    qCDebug(LOG_CAT_USB) << "Rename" << serialNumber << newName;
    const WriteScope write(this);
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "rename");
        return;
    }
    emit criticalOperation(serialNumber, true);
    const bool ok = handler->writeName(newName);
    emit criticalOperation(serialNumber, false);
    if (ok)
        reportInfos(handler);
}

// Works in two stages: first every file is verified and turned into an image with its update
// command, then all images go to the instrument in one installUpdates() call. One bad file refuses
// the whole update, so an instrument never gets only the good files of a faulty set.
void ThreadKyZidur::processUpdate(QString serialNumber, QList<VersionChecker::UpdateFile> files)
{
    qCDebug(LOG_CAT_USB) << "Firmware update" << serialNumber << files.size();
    const WriteScope write(this);
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "process update");
        return;
    }
    // Pairs of update command and file bytes, in the order of the files received.
    QList<QPair<unsigned char, QByteArray>> images;
    QString refusal;
    if (files.isEmpty())
        refusal = tr("No firmware file to install.");
    for (const VersionChecker::UpdateFile &file : files) {
        // The default case below can only break out of the switch, not out of the loop. This test
        // is what stops the loop on the next round and keeps the first refusal's text.
        if (!refusal.isEmpty())
            break;
        if (!verifiedFile(file)) {
            qCCritical(LOG_CAT_USB) << "Update file not verified, id =" << file.id;
            refusal = tr("An update file could not be verified.");
            break;
        }
        switch (file.type) {
        case VersionChecker::Dsp:
            images.append({uchar(UsbMessages::UPDATE_FLASHDSP), file.data});
            break;
        case VersionChecker::Firmware:
            images.append({uchar(UsbMessages::UPDATE_APPLICATIONCODE), file.data});
            break;
        case VersionChecker::FlashExternalDsp:
            images.append({uchar(UsbMessages::UPDATE_EXTDSP), file.data});
            break;
        case VersionChecker::Keyboard:
            images.append({uchar(UsbMessages::UPDATE_FLASHKEYBOARD), file.data});
            break;
        default:
            // A file of unknown type refuses everything here, whereas processSoundbankUpdate()
            // merely skips one.
            qCCritical(LOG_CAT_USB) << "Unknown firmware file type" << file.type << "id =" << file.id;
            refusal = tr("The update holds a file of unknown type.");
            break;
        }
    }
    const QString name = handler->getDisplayName();
    DeviceNotification notification(Notification::KyZidur, tr("Updating %1").arg(name), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    if (!refusal.isEmpty()) {
        // Nothing was written: the instrument keeps its firmware and is not rebooted.
        notification.setDetails(tr("Update failed!") + QLatin1Char(' ') + refusal);
        notification.setType(Notification::Error);
        notification.setHasCloseButton(true);
        return;
    }
    // runReported() makes the call before it returns, so capturing the local images by reference
    // is fine. It also handles the busy mark, the progress and the error display, which is why its
    // result isn't used.
    runReported(serialNumber, handler, notification, [&] { return handler->installUpdates(images); });
}

// Sorts the files into a soundbank image and two instrument mappings, checks them all, then writes
// the mappings before the soundbank. Nothing reaches the instrument until every file of a known
// type has been verified.
void ThreadKyZidur::processSoundbankUpdate(QString serialNumber, QList<VersionChecker::UpdateFile> files)
{
    qCDebug(LOG_CAT_USB) << "Soundbank update" << serialNumber << files.size();
    const WriteScope write(this);
    // The null words keep a connected device that is no di-radud out of the log; it is passed over
    // silently.
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "process soundbank update", nullptr);
    if (!handler)
        return;
    QByteArray image;
    QByteArray left;
    QByteArray right;
    for (const VersionChecker::UpdateFile &file : files) {
        QByteArray *target = nullptr;
        switch (file.type) {
        case VersionChecker::Soundbank:
            target = &image;
            break;
        case VersionChecker::LeftInstrumentMapping:
            target = &left;
            break;
        case VersionChecker::RightInstrumentMapping:
            target = &right;
            break;
        default:
            qCWarning(LOG_CAT_USB).nospace()
                << "File type incorrect for a soundbank update -> ignored (id =" << file.id << ")";
            // Goes to the next file, not just out of the switch, so target is never null below. An
            // ignored file isn't verified either, since its bytes are never used.
            continue;
        }
        if (!verifiedFile(file)) {
            qCCritical(LOG_CAT_USB) << "Soundbank update file not verified, id =" << file.id;
            // Shown directly, as the notification that follows the installation isn't created
            // until all files have passed.
            DeviceNotification::show(Notification::Sound,
                                     tr("Updating soundbank of %1").arg(handler->getDisplayName()), -1,
                                     Notification::Error, tr("An update file could not be verified."));
            return;
        }
        *target = file.data;
    }
    // Covers both a list without a soundbank and a soundbank file with no bytes. Mappings alone
    // are not installed.
    if (image.isEmpty()) {
        qCWarning(LOG_CAT_USB) << "Soundbank file is missing";
        return;
    }
    const QString name = handler->getDisplayName();
    DeviceNotification notification(Notification::Sound, tr("Updating soundbank of %1").arg(name), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    // Declared after the notification and so destroyed before it. It is also released explicitly
    // on both paths below, once the last handler call of that path is over.
    ProgressRelay relay(handler, notification.get());
    emit criticalOperation(serialNumber, true);
    // The mappings are written only as a pair. If either is absent, this step is skipped and the
    // soundbank is installed alone.
    if (!left.isEmpty() && !right.isEmpty()) {
        notification.setText(tr("Updating instrument mapping of %1...").arg(name));
        // A failure here ends the update before the soundbank is touched, so the instrument keeps
        // its sounds and its lists needn't be read again.
        if (!handler->updateInstrumentMapping(left, right)) {
            notification.setType(Notification::Error);
            notification.setHasCloseButton(true);
            emit criticalOperation(serialNumber, false);
            relay.release();
            return;
        }
    }
    notification.setText(tr("Updating soundbank of %1").arg(name));
    // The result only decides how the notification looks. The method goes on to its end in both
    // cases, because the lists have to be read again after a failed write too.
    const bool ok = handler->updateSoundbank(image, false);
    emit criticalOperation(serialNumber, false);
    relay.release();
    if (!ok)
        notification.setType(Notification::Error);
    notification.setHasCloseButton(true);
    // The soundbank replaced every ze-vorod, and a failed write may have replaced some: the
    // instrument's lists are read again, as after its detection, whose reading this update
    // took the place of.
    launchDataImport(serialNumber);
}
