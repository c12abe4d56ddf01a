/*
 * Connects the user interface, the instrument list and the workers. Worker signals update the
 * list, either directly or through slots here; requests from the interface are checked, confirmed
 * in message boxes where needed, and passed to the device worker as "Asked" signals. The rights
 * checks combine a row's owner, the current user id and the role from the last profile, which is
 * reset whenever the local user changes. Message boxes run their own event loop, during which a
 * row can be deleted, so rows are held in a QPointer and tested again afterwards.
 */
#include "DeviceManager.h"

#include "DeviceListModel.h"
#include "KyDeviceObject.h"
#include "KyFileDialog.h"
#include "KyLibraryText.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyZidur.h"
#include "MessageDialog.h"
#include "RegisterDeviceHandler.h"
#include "UnregisterDeviceHandler.h"

#include <QDir>
#include <QMetaEnum>
#include <QPointer>
#include <QStandardPaths>

namespace {

const QString kLastDiagnosticDirKey = QStringLiteral("device/lastDiagnosticDir");

bool yes(int role)
{
    // Any answer other than the Yes role counts as a refusal.
    return role == QMessageBox::YesRole;
}

// The second warning before a destructive memory operation.
bool confirmAgain(const QString &title, const QString &text)
{
    MessageDialog dialog(QMessageBox::Warning, title, text, QString(), QString(),
                         QMessageBox::Yes | QMessageBox::No);
    return yes(dialog.exec());
}

QString corruptionWarning()
{
    // Translated at each call, so the text follows the language in use; a constant at namespace
    // level would be built before a translator could be installed.
    return DeviceManager::tr("This will corrupt your soundbank. Erasing all ze-vorods is required after this "
                             "operation.\nAre you still sure?");
}

} // namespace

// Uses the shared workers; the other constructor accepts any set, in which each worker may be
// null.
DeviceManager::DeviceManager(QObject *parent)
    : DeviceManager(DeviceWorkers::singletons(), parent)
{}

DeviceManager::DeviceManager(const DeviceWorkers &workers, QObject *parent)
    : QObject(parent)
    , m_deviceListModel(new DeviceListModel(this))
    , m_workers(workers)
{
    // A queued signal can carry an argument only if its type is registered under the name used in
    // the signature, so this must happen before the workers' signals are delivered.
    qRegisterMetaType<KyDevicePtr>("KyDevicePtr");
    qRegisterMetaType<KyDevice::Type>("KyDevice::Type");
    qRegisterMetaType<QList<MemoryMappingChunk>>("QList<MemoryMappingChunk>");
    qRegisterMetaType<KyProfilePtr>("KyProfilePtr");
    connectWorkers();
    // Kept as a replaceable function; launchDiagnostic treats an unset one like a cancelled
    // choice.
    m_chooseDirectory = &KyFileDialog::existingFolder;
}

QString DeviceManager::communityGroupUrl()
{
    return QStringLiteral("https://community.example.org/velto-group");
}

// The string-based connections are matched at run time: a signal or slot whose signature no longer
// fits these texts still compiles, and its connection fails with just a warning. A null worker is
// skipped along with its connections.
void DeviceManager::connectWorkers()
{
    QObject *device = m_workers.device;
    DeviceListModel *list = m_deviceListModel;
    if (device) {
        // New records pass through this class instead of going straight to the list, because a
        // newly plugged instrument also starts the firmware check.
        connect(device, SIGNAL(kyZidurInfosReady(KyDevicePtr)), this, SLOT(addDeviceToList(KyDevicePtr)));
        connect(device, SIGNAL(importSoundsMemoryMappingFinished(QString, QList<MemoryMappingChunk>)), this,
                SLOT(handleSoundsMemoryMappingChanged(QString, QList<MemoryMappingChunk>)));
        connect(device, SIGNAL(deviceConnectedChanged(QString, bool)), list,
                SLOT(setDeviceConnected(QString, bool)));
        // This can delete a row object at any time the event loop runs, which is why the methods
        // below guard their pointers across message boxes.
        connect(device, SIGNAL(deviceUnplugged(QString)), list, SLOT(removeDevice(QString)));
        connect(device, SIGNAL(criticalOperation(QString, bool)), list, SLOT(setDeviceBusy(QString, bool)));
        connect(this, SIGNAL(eraseMemoryAsked(QString)), device, SLOT(eraseMemory(QString)));
        connect(this, SIGNAL(resetFactoryGeneralSettingsAsked(QString)), device,
                SLOT(resetFactoryGeneralSettings(QString)));
        connect(this, SIGNAL(cleanAudioMemoryAsked(QString)), device, SLOT(cleanAudioMemory(QString)));
        connect(this, SIGNAL(launchDiagnosticAsked(QString, QString)), device,
                SLOT(launchDiagnostic(QString, QString)));
        connect(this, SIGNAL(setDeviceConnectedAsked(QString, bool)), device,
                SLOT(setDeviceConnected(QString, bool)));
        connect(this, SIGNAL(renameDeviceAsked(QString, QString)), device,
                SLOT(renameDevice(QString, QString)));
        // By signature: `manual` takes its default, false.
        connect(device, SIGNAL(unregisteredKyZidurDetected(QString, KyDevice::Type)), this,
                SLOT(askRegisterDevice(QString, KyDevice::Type)));
        // Answers unregisteredKyZidurDetected: askRegisterDevice ends in registerDone both when it
        // refuses and when its handler finishes, so the device worker learns the outcome.
        connect(this, SIGNAL(registerDone(QString, bool, bool)), device,
                SLOT(handleRegisterDone(QString, bool, bool)));
        connect(this, SIGNAL(updateDone(QString)), device, SLOT(handleUpdateDone(QString)));
    }
    if (m_workers.web)
        connect(m_workers.web, SIGNAL(profileReceived(KyProfilePtr)), this,
                SLOT(updateUserAssociatedDevices(KyProfilePtr)));
    // Another local user (0 at logout): the previous account's unplugged instruments go at
    // once rather than when a profile happens to arrive.
    if (m_workers.database)
        connect(m_workers.database, SIGNAL(userIdChanged(int, QString)), this,
                SLOT(handleLocalUserChanged(int)));
}

bool DeviceManager::oneDeviceIsBusy() const
{
    for (int row = 0; row < m_deviceListModel->rows(); ++row) {
        const KyDeviceObject *object = m_deviceListModel->objectAt(row);
        if (object && object->busy())
            return true;
    }
    return false;
}

bool DeviceManager::isOwn(const KyDeviceObject *device) const
{
    // The test for a positive owner comes first because the current user id is 0 when nobody is
    // logged in: an instrument with owner 0 would otherwise match and count as the user's own.
    return device && device->ownerId() > 0 && device->ownerId() == m_deviceListModel->currentUserId();
}

bool DeviceManager::mayDissociate(const KyDeviceObject *device) const
{
    // A Dev profile widens this to other accounts' instruments, not to those without an owner:
    // there is nothing to dissociate.
    return isOwn(device) || (device && device->ownerId() > 0 && m_profileRole == KyProfile::Dev);
}

void DeviceManager::addDeviceToList(KyDevicePtr device)
{
    if (!device) {
        qCWarning(LOG_CAT_DEVICE) << "No instrument record";
        return;
    }
    qCDebug(LOG_CAT_DEVICE) << QMetaEnum::fromType<KyDevice::Type>().valueToKey(device->getType())
                            << device->getSerialNumber() << device->getName() << device->getOwner()
                            << device->getOwnerId() << device->getVersion().toString();
    bool isNew = false;
    KyDeviceObject *row = m_deviceListModel->addDevice(device, &isNew);
    // Runs when the instrument was not listed, or was listed unplugged and now comes plugged.
    // Further records of a plugged instrument refresh its row without starting another check.
    if (isNew && row)
        launchUpdate(row, false);
}

void DeviceManager::handleSoundsMemoryMappingChanged(QString serialNumber,
                                                     QList<MemoryMappingChunk> memoryMapping)
{
    qCDebug(LOG_CAT_DEVICE) << serialNumber << memoryMapping;
    // The mapping is stored only in an existing row; for an unknown serial number it is logged and
    // dropped.
    KyDeviceObject *row = m_deviceListModel->getDevice(serialNumber);
    if (!row) {
        qCCritical(LOG_CAT_DEVICE) << "Device not found" << serialNumber;
        return;
    }
    row->setMemoryMapping(memoryMapping);
}

void DeviceManager::updateUserAssociatedDevices(KyProfilePtr profile)
{
    if (!profile) {
        qCWarning(LOG_CAT_DEVICE) << "No profile";
        return;
    }
    // The list may be null. The role is still taken over and other accounts' unplugged rows still
    // go; only the merge below is skipped.
    const auto list = profile->getKyZidurList();
    if (list)
        qCDebug(LOG_CAT_DEVICE) << list->count() << "instrument(s) in the profile";
    else
        qCDebug(LOG_CAT_DEVICE) << "KyArray(0x0) ";
    m_profileRole = profile->getRole();
    // Done before the merge, so rows left from another account are gone when this account's
    // records come in.
    m_deviceListModel->removeDevicesNotOwnedBy(profile->getGUID());
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        KyDevicePtr record = list->at(i);
        bool isNew = false;
        // `isNew` is ignored because a profile record does not start the firmware check. A null
        // entry is logged by addDevice and adds nothing.
        m_deviceListModel->addDevice(record, &isNew);
    }
}

void DeviceManager::handleLocalUserChanged(int guid)
{
    qCDebug(LOG_CAT_DEVICE) << guid;
    // Rights from the previous account end here; Dev rights come back only with the next profile
    // that carries that role.
    m_profileRole = KyProfile::None;
    // Kept for askRegisterDevice, which hands it to the registration handler.
    m_localUserId = guid;
    m_deviceListModel->removeDevicesNotOwnedBy(guid);
}

void DeviceManager::setDefaultKeyboard(QObject *shell, KyDevice::Type type)
{
    // The shell's keyboard setting numbers: 0 the L layout, 1 the S layout.
    int layout = -1;
    // The Pro and L types share layout 0. Any other type leaves -1, and the shell keeps its
    // current setting.
    if (type == KyDevice::Type_KyZidurPro || type == KyDevice::Type_KyZidurL)
        layout = 0;
    else if (type == KyDevice::Type_KyZidurS)
        layout = 1;
    if (layout < 0 || !shell)
        return;
    // setProperty() returns false when the shell's class declares no such property, even though Qt
    // then stores the value as a dynamic one.
    if (!shell->setProperty("keyboardTypeDefaultHandling", layout))
        qCWarning(LOG_CAT_DEVICE) << "The default keyboard could not be set";
}

void DeviceManager::askRegisterDevice(QString serialNumber, KyDevice::Type type, bool manual)
{
    qCDebug(LOG_CAT_DEVICE) << serialNumber << type << manual;
    // The device worker refuses to take over another account's instrument: offer nothing for
    // an instrument that already has an owner.
    const KyDeviceObject *row = m_deviceListModel->getDevice(serialNumber);
    // An instrument without a row passes this test and is offered for registration.
    if (row && row->ownerId() > 0) {
        qCWarning(LOG_CAT_DEVICE) << "Instrument already associated" << serialNumber;
        // The refusal is reported too, since the device worker is waiting for registerDone.
        emit registerDone(serialNumber, manual, false);
        return;
    }
    // The handler outlives this call and is deleted when it reports the end; `this` as parent
    // covers the case where the manager goes first.
    auto *handler = new RegisterDeviceHandler(m_workers, this);
    // Everything needed later is captured by value. The handler is deleted inside its own signal,
    // so its code must not touch its members after emitting registerFinished.
    connect(handler, &RegisterDeviceHandler::registerFinished, this,
            [this, handler, serialNumber, type, manual](bool registered) {
                delete handler;
                // The manager's parent serves as the shell whose default keyboard is set, and only
                // after a successful registration.
                if (registered)
                    setDefaultKeyboard(parent(), type);
                emit registerDone(serialNumber, manual, registered);
            });
    // With no row for this serial number, the handler receives a null record.
    handler->askRegisterDevice(serialNumber, row ? row->data() : KyDevicePtr(), m_localUserId);
}

void DeviceManager::askUnregisterDevice(QString serialNumber, bool plugged)
{
    qCDebug(LOG_CAT_DEVICE) << serialNumber << (plugged ? "true" : "false");
    // Only the owner (or a Dev account, which the web service checks) may free an instrument;
    // developer mode alone grants nothing.
    const KyDeviceObject *row = m_deviceListModel->getDevice(serialNumber);
    // Also refuses a serial number that is not listed, because mayDissociate is false for a null
    // row. No signal reports the refusal.
    if (!mayDissociate(row)) {
        qCWarning(LOG_CAT_DEVICE) << "Refusing to dissociate an instrument the user does not own"
                                  << serialNumber;
        return;
    }
    auto *handler = new UnregisterDeviceHandler(plugged, m_workers, this);
    connect(handler, &UnregisterDeviceHandler::unregisterFinished, this, [handler] { delete handler; });
    handler->askUnregisterKyZidur(serialNumber);
}

void DeviceManager::renameDevice(QString serialNumber, QString newName)
{
    // The same rule as the page's name field: an associated instrument of the user's own.
    if (!isOwn(m_deviceListModel->getDevice(serialNumber))) {
        qCWarning(LOG_CAT_DEVICE) << "Refusing to rename an instrument the user does not own" << serialNumber;
        return;
    }
    // The row is not changed here; the request only goes to the device worker.
    emit renameDeviceAsked(serialNumber, newName);
}

void DeviceManager::setDeviceConnected(QString serialNumber, bool value)
{
    // The row's own flag changes later, when the worker's deviceConnectedChanged reaches the list.
    emit setDeviceConnectedAsked(serialNumber, value);
}

// Checks the right, asks the user, then hands the request to the device worker. For user 7 without
// a Dev profile, an instrument of owner 7 or of no owner passes, and one of owner 42 is refused.
void DeviceManager::eraseMemory(KyDeviceObject *device)
{
    if (!device)
        return;
    // Another account's instrument keeps its content, as for the erase of its ze-vorods; an
    // instrument without owner (one asking for its firmware, say) may still be reset.
    if (device->ownerId() > 0 && !isOwn(device) && m_profileRole != KyProfile::Dev) {
        qCWarning(LOG_CAT_DEVICE) << "Refusing to reset an instrument the user does not own"
                                  << device->serialNumber();
        return;
    }
    // Becomes null if the row is deleted while a message box is open, for instance when the
    // instrument is unplugged.
    QPointer<KyDeviceObject> guard(device);
    const QString name = device->displayName();
    // A Pro needs one confirmation. For the other types the erase also removes the ze-vorods, so a
    // second warning follows.
    if (device->type() == KyDevice::Type_KyZidurPro) {
        if (!yes(MessageDialog::question(
                tr("Confirm reset di-radud"),
                KyLibraryText::markup(tr("Are you sure that you want to reset %1 to factory settings?"),
                                      {name}),
                tr("This will erase all the di-radud's memory, including ky-musics, settings, etc."),
                QString())))
            return;
    } else {
        if (!yes(MessageDialog::question(
                tr("Confirm reset di-radud"),
                KyLibraryText::markup(tr("Are you sure that you want to erase the internal memory of %1?"),
                                      {name}),
                tr("This will erase all the di-radud's memory, including ky-musics, ze-vorods, settings, "
                   "etc. Do "
                   "not do this if you are not sure of what you are doing..."),
                QString())))
            return;
        // Tested between the two boxes so that nobody is asked again about an instrument that has
        // gone.
        if (!guard || !confirmAgain(tr("Confirm again erasing internal memory"), corruptionWarning()))
            return;
    }
    // Tested once more, because the last box also ran an event loop.
    if (guard)
        emit eraseMemoryAsked(guard->serialNumber());
}

void DeviceManager::resetFactoryGeneralSettings(KyDeviceObject *device)
{
    if (!device)
        return;
    const KyDevice::Type type = device->type();
    // Only the S and L types have this reset; for the others the call ends without a question.
    if (type != KyDevice::Type_KyZidurS && type != KyDevice::Type_KyZidurL)
        return;
    // The right of the erase and of the soundbank resets: the user's own instrument, or a
    // developer profile. A call that does not come through the page gets the same answer.
    if (!isOwn(device) && m_profileRole != KyProfile::Dev) {
        // Narrower than eraseMemory: an instrument without an owner is refused here too, unless
        // the profile is Dev, because isOwn needs a positive owner id.
        qCWarning(LOG_CAT_DEVICE) << "Refusing to reset the settings of an instrument the user does not own"
                                  << device->serialNumber();
        return;
    }
    QPointer<KyDeviceObject> guard(device);
    if (!yes(MessageDialog::question(
            tr("Confirm reset general settings"),
            KyLibraryText::markup(tr("Are you sure that you want to reset the general settings of %1?"),
                                  {device->displayName()}),
            tr("This will reset the general settings of your di-radud to their default values."), QString())))
        return;
    // The serial number is read through the guard, since the row may have been deleted during the
    // question.
    if (guard)
        emit resetFactoryGeneralSettingsAsked(guard->serialNumber());
}

void DeviceManager::cleanAudioMemory(KyDeviceObject *device)
{
    if (!device)
        return;
    QPointer<KyDeviceObject> guard(device);
    if (!yes(MessageDialog::question(
            tr("Confirm cleaning audio memory"),
            KyLibraryText::markup(tr("Are you sure that you want to clean the audio memory of %1?"),
                                  {device->displayName()}),
            tr("Do not do this if you are not sure of what you are doing..."), QString())))
        return;
    // The second question warns that the soundbank will be corrupt afterwards, so both answers
    // must be Yes.
    if (!guard || !confirmAgain(tr("Confirm again cleaning audio memory"), corruptionWarning()))
        return;
    if (guard)
        emit cleanAudioMemoryAsked(guard->serialNumber());
}

void DeviceManager::launchDiagnostic(KyDeviceObject *device)
{
    if (!device)
        return;
    QPointer<KyDeviceObject> guard(device);
    const QString start = KyFileDialog::startFolder(kLastDiagnosticDirKey, QStandardPaths::DownloadLocation);
    const QString chosen =
        m_chooseDirectory ? m_chooseDirectory(tr("Save diagnostic files"), start) : QString();
    // Empty when the user cancelled or no chooser is set; the remembered folder then stays as it
    // was.
    if (chosen.isEmpty())
        return;
    const QString path = QDir(chosen).absolutePath();
    // Stored before the guard is tested, so the choice is kept for next time even if the
    // instrument went away during the dialog.
    KyFileDialog::remember(kLastDiagnosticDirKey, path);
    qCDebug(LOG_CAT_DEVICE) << KyLogPath::of(path);
    if (guard)
        emit launchDiagnosticAsked(guard->serialNumber(), path);
}

void DeviceManager::launchUpdate(KyDeviceObject *device, bool manual)
{
    if (!device)
        return;
    // Read now: the check's message boxes wait in event loops during which the row may go.
    const QString serialNumber = device->serialNumber();
    // True means that a check has started and this method has nothing left to do. After false, an
    // automatic call emits updateDone, which the device worker receives in handleUpdateDone, while
    // a manual call ends silently.
    if (m_firmwareCheck && m_firmwareCheck(device, manual))
        return;
    // No check started (none set, version refused, question declined, instrument gone): after
    // the automatic check the instrument's life cycle goes on all the same.
    if (!manual)
        emit updateDone(serialNumber);
}

void DeviceManager::flashAudioFirmware(KyDeviceObject *device)
{
    // Does nothing until a flash function has been set.
    if (device && m_audioFirmwareFlash)
        m_audioFirmwareFlash(device);
}
