// The whole sound content of one instrument: the official ze-vorods put back at their default
// slots, every ze-vorod erased, and the soundbank check after plugging.
#include "KyDeviceObject.h"
#include "KyLibraryText.h"
#include "KyLogging.h"
#include "KyProfile.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KyUpdateContext.h"
#include "MessageDialog.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "SoundbankUpdateDialog.h"
#include "ThreadKyZidur.h"
#include "UpdateHandler.h"

#include <QMessageBox>

#include <limits>

namespace {
// The first official range ends and the second begins at this id, which both hold.
constexpr int RangeBoundary = 118;

// The page offers the resets for the user's own instrument or to a developer profile, and the
// erase for the user's own instrument or to a developer profile in developer mode. A call that
// does not come through the page gets the same answer.
bool ownDevice(const KyDeviceObject *device)
{
    // The test for a positive id keeps an instrument without an owner from matching a session
    // whose user id is 0 as well.
    return device && device->ownerId() > 0 && device->ownerId() == KySoundEnvironment::instance().userGuid();
}

bool developerProfile()
{
    return KySoundEnvironment::instance().role() == KyProfile::Dev;
}
} // namespace

// Open at the lower end and inclusive at the upper: ids 117 and 118 belong to this reset, 119 does
// not.
void SoundManager::resetOfficialSoundbankInDevice(KyDeviceObject *device)
{
    resetOfficialSoundbankRange(device, std::numeric_limits<int>::min(), RangeBoundary);
}

// Starts at the shared boundary and has no upper end: 118 and 119 belong to this reset, 117 does
// not.
void SoundManager::resetOfficialSoundbank2InDevice(KyDeviceObject *device)
{
    resetOfficialSoundbankRange(device, RangeBoundary, std::numeric_limits<int>::max());
}

// Collects the official library sounds whose ids lie from firstId to lastId, both included, keyed
// by their default slot on this model, and hands the whole map over in one signal. Refusals and an
// answer other than Yes return before any sound is read.
void SoundManager::resetOfficialSoundbankRange(KyDeviceObject *device, int firstId, int lastId)
{
    if (!device) {
        qCCritical(LOG_CAT_SOUND) << "device pointer null";
        return;
    }
    // The developer role is enough here; unlike the erase further down, developer mode is not
    // required.
    if (!ownDevice(device) && !developerProfile()) {
        qCWarning(LOG_CAT_SOUND) << "Refusing to reset the ze-vorods of an instrument the user does not own"
                                 << device->serialNumber();
        return;
    }
    // The instrument can disappear while the question is open, so from here on it is reached
    // through this pointer, which is tested together with the answer.
    const QPointer<KyDeviceObject> guarded(device);
    const int answer =
        MessageDialog::question(tr("Validation"),
                                tr("Reseting the factory soundbank will erase all your ze-vorods "
                                   "and presets. Are you sure that you want to continue?"),
                                QString(), QString());
    if (answer != QMessageBox::YesRole || !guarded) {
        return;
    }
    const KyDevice::Type type = guarded->type();
    // The choice of slots below knows only these three models, so another type stops here before
    // the notification opens.
    if (type != KyDevice::Type_KyZidurPro && type != KyDevice::Type_KyZidurS &&
        type != KyDevice::Type_KyZidurL) {
        qCCritical(LOG_CAT_SOUND) << "device type unknown:" << type;
        return;
    }
    const QString serialNumber = guarded->serialNumber();
    // The S has its own factory soundbank and default slots; the Pro and the L share the other
    // set.
    const bool sData = type == KyDevice::Type_KyZidurS;

    // Guarded because the notification deletes itself when closed, which can happen before the
    // reading ends.
    QPointer<Notification> reading = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Sound, tr("Reading official velto ze-vorods..."), -1);
    if (reading) {
        reading->setDeleteAfterClosed(true);
        reading->setProgressVisible(true);
        reading->setMaxProgressValue(0);
        reading->open();
    }
    QMap<int, KySoundConstPtr> sounds;
    // Watched across the reads below: if this manager is destroyed during one of them, the method
    // must return without touching a member or emitting.
    const QPointer<SoundManager> self(this);
    for (const QPointer<KySoundObject> &row : m_soundModel->getObjects()) {
        if (!row || !row->isOfficial() || row->id() < firstId || row->id() > lastId) {
            continue;
        }
        if (!(sData ? row->isInSFactorySndbk() : row->isInLFactorySndbk())) {
            continue;
        }
        // Default slots count from 1 and the map's keys from 0, so default slot 1 becomes key 0.
        const int slot = (sData ? row->defaultSlotS() : row->defaultSlotL()) - 1;
        const KySoundPtr sound = KySoundDataGetter::getKySound(row, true);
        if (!self) {
            return;
        }
        // A sound without data gets no entry. If two rows share a default slot, the later one
        // replaces the earlier, as QMap keeps one value per key.
        if (sound) {
            sounds.insert(slot, sound);
        }
    }
    if (reading) {
        reading->close();
    }
    // An empty map must not reach the signal, which asks for the whole content to be replaced; the
    // user gets an error notification instead.
    if (sounds.isEmpty()) {
        Notification *notFound = NotificationHandler::getInstance()->registerNewNotification(
            Notification::Sound, tr("The official ze-vorods were not found."), 50);
        if (notFound) {
            notFound->setType(Notification::Error);
            notFound->setDetails(tr("Please verify your internet connection. If the problem remains, please "
                                    "contact support."));
            notFound->setDeleteAfterClosed(true);
            notFound->setHasCloseButton(true);
            notFound->open();
        }
        return;
    }
    emit replaceAllSoundsInKyZidurAsked(serialNumber, sounds);
}

// Asks once and emits the request to erase; the erase itself happens elsewhere. The serial number
// is held by value, so it stays valid while the question is open, even if the instrument leaves.
void SoundManager::flashEmptyHeaderInDevice(QString deviceSerialNumber)
{
    if (deviceSerialNumber.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "device serial number empty";
        return;
    }
    const KySoundEnvironment &environment = KySoundEnvironment::instance();
    // A null device makes ownDevice() false, so a serial number that matches no device is refused
    // as well, unless the developer role and developer mode are both on.
    if (!ownDevice(environment.device(deviceSerialNumber)) &&
        !(developerProfile() && environment.developerMode())) {
        qCWarning(LOG_CAT_SOUND) << "Refusing to erase the ze-vorods of an instrument the user does not own"
                                 << deviceSerialNumber;
        return;
    }
    const int answer = MessageDialog::question(tr("Validation"),
                                               tr("You are about to erase all your ze-vorods from your "
                                                  "di-radud. Are you sure that you want to continue?"),
                                               QString(), QString());
    if (answer == QMessageBox::YesRole) {
        emit removeAllSoundsFromKyZidurAsked(deviceSerialNumber);
    }
}

void SoundManager::checkSoundbankUpdate(KyDeviceObject *device, bool manual)
{
    // The result is dropped: this entry is for callers that need not know whether a check began.
    startSoundbankCheck(device, manual);
}

// Returns true once a dialog and a handler have been set to work, which says nothing of whether an
// update exists. Each condition that fails returns false, some with a message box and some with
// only a log entry. The manual flag changes the dialog's mode and none of the conditions.
bool SoundManager::startSoundbankCheck(KyDeviceObject *device, bool manual)
{
    if (!device) {
        return false;
    }
    // Installing a soundbank erases what the instrument holds, as the resets of its official
    // ze-vorods do: it is offered for the user's own instrument only, never for another account's
    // nor for one of no account, whose content the program does not read.
    if (!ownDevice(device)) {
        qCDebug(LOG_CAT_SOUND) << "No soundbank offered for an instrument the user does not own"
                               << device->serialNumber();
        return false;
    }
    const Version soundbank = device->soundbankVersion();
    if (!soundbank.isValid()) {
        qCCritical(LOG_CAT_SOUND) << "Can't extract sb version";
        MessageDialog::critical(tr("Internal error"), tr("Can't read the soundbank's version"), QString(),
                                QString());
        return false;
    }
    const Version api = device->apiVersion();
    if (!api.isValid()) {
        qCCritical(LOG_CAT_SOUND) << "Can't extract api version";
        MessageDialog::critical(tr("Internal error"), tr("Can't read the api's version"), QString(),
                                QString());
        return false;
    }
    const KyDevice::Type type = device->type();
    const int supported = ThreadKyZidur::currentlySupportedApiMajor(type);
    // Must come before the comparisons: every major from 0 up is greater than -1, so an unhandled
    // model would be reported as too recent.
    if (supported == -1) {
        qCDebug(LOG_CAT_SOUND) << "This type of device is not handled:" << type;
        return false;
    }
    // The majors must be equal. If 2 is supported, an instrument at 3 leads to the advice to
    // update di-zorurev, and one at 1 to the advice to update the instrument.
    if (api.major > supported) {
        qCDebug(LOG_CAT_SOUND) << "di-radud api version too recent";
        MessageDialog::information(
            tr("di-radud's version too recent"),
            KyLibraryText::markup(
                tr("This di-radud's (%1) version is too recent for the current version of di-zorurev."),
                {device->displayName()}),
            tr("Please update your di-zorurev to be able to interact with this di-radud."), QString());
        return false;
    }
    if (api.major < supported) {
        qCDebug(LOG_CAT_SOUND) << "di-radud api version too old";
        MessageDialog::information(
            tr("di-radud's version too old"),
            KyLibraryText::markup(
                tr("This di-radud's (%1) version is too old for the current version of di-zorurev."),
                {device->displayName()}),
            tr("Please update your di-radud to be able to interact with it."), QString());
        return false;
    }
    const Version firmware = device->version();
    if (!firmware.isValid()) {
        qCCritical(LOG_CAT_SOUND) << "Can't extract firmware version";
        MessageDialog::critical(tr("Internal error"), tr("Can't read the firmware's version"), QString(),
                                QString());
        return false;
    }
    // The project numbers below are computed from the type's value, so only models for which the
    // formula holds may pass.
    if (type != KyDevice::Type_KyZidurPro && type != KyDevice::Type_KyZidurS &&
        type != KyDevice::Type_KyZidurL) {
        qCDebug(LOG_CAT_SOUND) << "This type of device is not handled:" << type;
        return false;
    }
    // Project 2k + 2 is the model's soundbank, 2k + 1 its firmware (k = type - 1); the L's
    // pair (6, 5) has no name of its own on the update server.
    const int k = int(type) - 1;
    // For a type of value 1, k is 0 and the pair is 2 and 1; for value 3, k is 2 and the pair is 6
    // and 5. Renumbering the device types or the projects would break this link without a compile
    // error.
    const auto project = VersionChecker::Project(2 * k + 2);
    const auto compatProject = VersionChecker::Project(2 * k + 1);
    // Both objects are children of this manager, so they are destroyed with it at the latest.
    auto *dialog = new SoundbankUpdateDialog(this);
    auto *handler = new UpdateHandler(project, VersionChecker::projectToString(project), dialog, this);
    // Closing the dialog releases both objects together, as the handler was given the dialog to
    // work with. deleteLater rather than delete, because the dialog is still inside its own signal
    // at that moment.
    connect(dialog, &AbstractUpdateDialog::dialogClosed, dialog, &QObject::deleteLater);
    connect(dialog, &AbstractUpdateDialog::dialogClosed, handler, &QObject::deleteLater);
    if (manual) {
        dialog->activateManualUpdateMode();
    }
    // The dialog gets its instrument before the check starts, so that a result finds it already
    // filled in.
    dialog->setKyZidurInfo(device->serialNumber(), device->name(), soundbank);
    dialog->followInstrument(device);
    // The versions go in pairs with the projects: the soundbank's with the soundbank project, the
    // firmware's with the firmware project.
    handler->checkUpdate(soundbank, KyUpdateContext::authorization(), compatProject, firmware, QString(),
                         false, false, {}, false);
    return true;
}
