/*
 * Handles the traffic with plugged instruments: the checker reports a device, a handler is built
 * and initialised for it, and the slots read its musics, sounds, games and memory map through that
 * handler and answer by signals. m_handlers is the shared state: slots look a handler up there by
 * serial number, and it leaves the list when unplugged or released. After detection the chain runs
 * through the firmware check, the association and the soundbank check to the data import, each
 * entered by its own slot. The import slots put criticalOperation true and false around their
 * reads, always in pairs. A login starts the checker, a logout stops it.
 */
#include "ThreadKyZidur.h"

#include "DeviceNotification.h"
#include "KyLogging.h"
#include "KyZidurProHandler.h"
#include "KyZidurSHandler.h"
#include "NotificationHandler.h"
#include "ProgressRelay.h"
#include "ThreadLocal.h"
#include "USBDeviceChecker.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Guards s_instance while it is created, cleared or asked about, which may happen on different
// threads.
QMutex s_instanceMutex;
ThreadKyZidur *s_instance = nullptr;

// The user id of velto's official ze-vorods.
constexpr int OfficialUserId = 1;

// How many of a ze-vorod's four presets differ: `played` as the instrument serves its presets
// (the instrument block from its information on), `came` the whole block it came with. The
// presets lie from byte 68 of the block, 292 bytes each.
int changedPresets(const QByteArray &played, const QByteArray &came)
{
    constexpr int First = 68;
    constexpr int Size = 292;
    int changed = 0;
    for (int preset = 0; preset < 4; ++preset) {
        const int start = First + preset * Size;
        // `played` lacks the first SoundInfoSize bytes of the block, so its offsets are shifted
        // back by that much: preset 1 starts at 68 + 292 = 360 in `came` and at 360 -
        // SoundInfoSize in `played`.
        const QByteArray now = played.mid(start - KyZidurHandler::SoundInfoSize, Size);
        const QByteArray before = came.mid(start, Size);
        // mid() returns fewer bytes when a block is cut short; such a preset counts as unchanged
        // instead of being compared in part.
        if (now.size() == Size && before.size() == Size && now != before)
            ++changed;
    }
    return changed;
}

// Capacity tables, indexed by KyDevice::Type (Pro, S, L).
int capacity(KyDevice::Type type, int pro, int s, int l)
{
    // Any other type gives -1, which no real count or API version can equal.
    switch (type) {
    case KyDevice::Type_KyZidurPro:
        return pro;
    case KyDevice::Type_KyZidurS:
        return s;
    case KyDevice::Type_KyZidurL:
        return l;
    default:
        return -1;
    }
}

// Turns a result of init() into a sentence for the user. A code without a text gives an empty
// string, on which handleNewDeviceDetected logs the failure but shows no notification.
QString initErrorText(int result)
{
    switch (result) {
    case USBDeviceHandler::USB_DEVICE_CONNECTION_ERROR:
        return ThreadKyZidur::tr("Can't connect with the device.");
    case USBDeviceHandler::USB_DEVICE_SN_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the device's serial number.");
    case USBDeviceHandler::USB_DEVICE_SN_EMPTY_ERROR:
        return ThreadKyZidur::tr("The device's serial number is empty.");
    case USBDeviceHandler::USB_DEVICE_VERSION_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the version of the device's firmware.");
    case USBDeviceHandler::USB_DEVICE_SB_VERSION_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the version of the device's soundbank.");
    case USBDeviceHandler::USB_DEVICE_NAME_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the device's name.");
    case USBDeviceHandler::USB_DEVICE_OWNER_GUID_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the id of the device's owner.");
    case USBDeviceHandler::USB_DEVICE_OWNER_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the name of the device's owner.");
    case USBDeviceHandler::USB_DEVICE_STATE_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the device's state.");
    case USBDeviceHandler::USB_DEVICE_API_VERSION_GETTING_ERROR:
        return ThreadKyZidur::tr("Can't get the version of the device's API.");
    default:
        return QString();
    }
}
} // namespace

ThreadKyZidur::ThreadKyZidur(QObject *parent)
    : QObject(parent)
{
    connect(ThreadLocal::getInstance(), &ThreadLocal::userIdChanged, this,
            &ThreadKyZidur::setCurrentLoggedInUser);
    // A queued signal looks its argument types up by name, so each is registered under the
    // spelling the signal declarations use, typedef names included.
    qRegisterMetaType<UsbMessages::MESSAGE_CATEGORY>("MESSAGE_CATEGORY");
    // A child of the worker, so it follows the worker if that is moved to another thread; the
    // device handlers are children for the same reason of affinity.
    m_checker = new USBDeviceChecker(this);
    qRegisterMetaType<uint16_t>("uint16_t");
    qRegisterMetaType<ky_usb_device_id>("ky_usb_device_id");
    // The worker's own signals and slots cross threads with these.
    qRegisterMetaType<KyDevicePtr>("KyDevicePtr");
    qRegisterMetaType<KyDevice::Type>("KyDevice::Type");
    qRegisterMetaType<KyModelDisplayData>("KyModelDisplayData");
    qRegisterMetaType<QList<KyModelDisplayData>>("QList<KyModelDisplayData>");
    qRegisterMetaType<KyMusicPtr>("KyMusicPtr");
    qRegisterMetaType<KySoundPtr>("KySoundPtr");
    qRegisterMetaType<KySoundConstPtr>("KySoundConstPtr");
    qRegisterMetaType<QList<MemoryMappingChunk>>("QList<MemoryMappingChunk>");
    qRegisterMetaType<QList<KyGameInfos>>("QList<KyGameInfos>");
    // Spelled the way Qt normalizes signatures, without a space after the comma, so that a lookup
    // by signature finds the type.
    qRegisterMetaType<QVector<QPair<KyMusicConstPtr, int>>>("QVector<QPair<KyMusicConstPtr,int> >");
    qRegisterMetaType<QVector<QPair<KySoundConstPtr, int>>>("QVector<QPair<KySoundConstPtr,int> >");
    qRegisterMetaType<QVector<KySoundConstPtr>>("QVector<KySoundConstPtr>");
    qRegisterMetaType<QMap<int, KySoundConstPtr>>("QMap<int,KySoundConstPtr>");
    qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
    NotificationHandler::registerMetaTypes();
    connect(m_checker, &USBDeviceChecker::newDeviceDetected, this, &ThreadKyZidur::handleNewDeviceDetected);
    connect(m_checker, &USBDeviceChecker::deviceUnplugged, this, &ThreadKyZidur::handleDeviceUnplugged);
}

ThreadKyZidur *ThreadKyZidur::getInstance()
{
    // The lock also covers the construction, so two threads that ask first at the same time get
    // one object. The mutex is not recursive: nothing run by the constructor may call
    // getInstance() or anyWriteRunning().
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance) {
        s_instance = new ThreadKyZidur();
    }
    return s_instance;
}

ThreadKyZidur::~ThreadKyZidur()
{
    // Deleted with its thread at the end: nobody asks a deleted worker whether it writes.
    QMutexLocker lock(&s_instanceMutex);
    // Only the shared worker clears the pointer; the end of another instance leaves it alone.
    if (s_instance == this)
        s_instance = nullptr;
}

// Asks without creating the worker: as long as there is none, the answer is false. The lock is
// kept during isWriting(), so the destructor cannot get past its own lock meanwhile.
bool ThreadKyZidur::anyWriteRunning()
{
    QMutexLocker lock(&s_instanceMutex);
    return s_instance && s_instance->isWriting();
}

int ThreadKyZidur::numMusics(KyDevice::Type type)
{
    return capacity(type, 58, 69, 165);
}

int ThreadKyZidur::numSounds(KyDevice::Type type)
{
    return capacity(type, 234, 1024, 1024);
}

int ThreadKyZidur::numVisibleSounds(KyDevice::Type type)
{
    return capacity(type, 116, 147, 339);
}

// handleUpdateDone asks for an equal major number, not a minimum: a Pro with API 1.x goes on,
// while one with 2.x is stopped.
int ThreadKyZidur::currentlySupportedApiMajor(KyDevice::Type type)
{
    return capacity(type, 1, 2, 2);
}

void ThreadKyZidur::doWork() {}

// fetch_add returns the count before the increment: the first open scope sees 0 and is the
// outermost, while one opened inside it sees 1 or more.
ThreadKyZidur::WriteScope::WriteScope(ThreadKyZidur *worker)
    : m_worker(worker)
    , m_outermost(worker->m_writesRunning.fetch_add(1) == 0)
{}

ThreadKyZidur::WriteScope::~WriteScope()
{
    // Undoes the increment on every way out of the scope, early returns included.
    m_worker->m_writesRunning.fetch_sub(1);
}

// True for the outermost scope alone. A cancel can thus drop a write before it begins, but the
// scopes nested in a write already under way get false and go on.
bool ThreadKyZidur::WriteScope::cancelled() const
{
    if (!m_outermost || !m_worker->writesCancelled())
        return false;
    qCDebug(LOG_CAT_USB) << "Write dropped: the transfers were cancelled";
    return true;
}

// Handlers join the list after a successful init() and leave it when unplugged, so null is a
// normal answer for a call that was queued before the unplugging; callers have to check for it.
USBDeviceHandler *ThreadKyZidur::getDeviceHandlerFromSerialNumber(const QString &serialNumber) const
{
    for (USBDeviceHandler *handler : m_handlers) {
        if (handler->getSerialNumber() == serialNumber)
            return handler;
    }
    return nullptr;
}

// `words` completes the logged sentence after "can't", as in "import musics".
void ThreadKyZidur::logMissingHandler(const QString &serialNumber, const char *words)
{
    qCCritical(LOG_CAT_USB).noquote()
        << "No handler with serial number" << serialNumber << "in local list : can't" << words;
}

// Null stands for an unknown serial number as well as for a handler of another class, and both are
// logged as missing.
KyZidurHandler *ThreadKyZidur::kyZidurHandler(const QString &serialNumber, const char *words) const
{
    auto *handler = qobject_cast<KyZidurHandler *>(getDeviceHandlerFromSerialNumber(serialNumber));
    if (!handler)
        logMissingHandler(serialNumber, words);
    return handler;
}

// Keeps the two cases apart in the log: an unknown serial number is reported with `words`, a
// device of another class with `notKyZidurWords`. Passing null for the latter makes that case
// silent, though the result is still null.
KyZidurHandler *ThreadKyZidur::kyZidurHandler(const QString &serialNumber, const char *words,
                                              const char *notKyZidurWords) const
{
    USBDeviceHandler *found = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!found) {
        logMissingHandler(serialNumber, words);
        return nullptr;
    }
    auto *handler = qobject_cast<KyZidurHandler *>(found);
    if (!handler && notKyZidurWords) {
        qCCritical(LOG_CAT_USB).noquote() << "Serial number corresponds to a non-di-radud device -> can't"
                                          << notKyZidurWords << ":" << serialNumber;
    }
    return handler;
}

bool ThreadKyZidur::ownedByCurrentUser(const USBDeviceHandler *handler) const
{
    // Id 0 means no account. Without the first test, an instrument without an owner would count as
    // the current user's whenever nobody is logged in.
    return m_currentUserId != 0 && handler->getOwnerGUID() == m_currentUserId;
}

void ThreadKyZidur::reportInfos(USBDeviceHandler *handler)
{
    const KyDevicePtr record = handler->toData();
    emit kyZidurInfosReady(record);
    // The record is announced for every instrument, but goes on to the service only if the
    // instrument has no owner yet or belongs to the current user.
    if (handler->getOwnerGUID() == 0 || ownedByCurrentUser(handler)) {
        emit kyZidurInfosForService(record);
        return;
    }
    qCDebug(LOG_CAT_USB) << "Not told to the web service: the instrument of another account"
                         << handler->getSerialNumber();
}

// Runs one device call with its progress shown and the critical section around it. `call` has to
// do its work before it returns, because the relay and the critical section end right after it.
// The notification stays open with a close button, marked as an error if the call failed.
bool ThreadKyZidur::runReported(const QString &serialNumber, USBDeviceHandler *handler,
                                DeviceNotification &notification, const std::function<bool()> &call)
{
    ProgressRelay relay(handler, notification.get());
    emit criticalOperation(serialNumber, true);
    const bool ok = call();
    emit criticalOperation(serialNumber, false);
    // Released before the notification is changed below, so the last progress is handed over ahead
    // of the final type and close button.
    relay.release();
    if (!ok)
        notification.setType(Notification::Error);
    notification.setHasCloseButton(true);
    return ok;
}

void ThreadKyZidur::setCurrentLoggedInUser(int guid, QString login)
{
    qCDebug(LOG_CAT_USB) << "Current account:" << guid;
    m_currentUserId = guid;
    m_currentUserLogin = login;
    // An id without a login name counts as logged out, just like id 0.
    if (guid != 0 && !login.isEmpty()) {
        m_checker->init();
        return;
    }
    // This deletes every handler, so after the next login the instruments have to be detected and
    // initialised again.
    releaseHandles();
    m_checker->deinit();
}

void ThreadKyZidur::handleNewDeviceDetected(ky_usb_device_id deviceID, ushort productId, uchar protocol,
                                            ushort maxInPacketSize, ushort maxOutPacketSize)
{
    qCDebug(LOG_CAT_USB) << "New device" << deviceID << productId << protocol << maxInPacketSize
                         << maxOutPacketSize;
    // Protocol 2 and above is turned down here, 1 passes without a word, and 0 gets the warning
    // below but is still given a handler.
    if (protocol >= 2) {
        qCWarning(LOG_CAT_USB) << "USB protocol not supported: " << protocol;
        DeviceNotification::show(
            Notification::KyZidur,
            tr("The USB protocol used by the detected velto device is not supported by this version of "
               "di-zorurev."),
            -1, Notification::Warning, tr("Check for new updates!"));
        return;
    }
    if (protocol == 0) {
        DeviceNotification::show(
            Notification::KyZidur,
            tr("The USB protocol used by the detected di-radud is too old for this version "
               "of di-zorurev. You will not be able to handle ky-musics and ze-vorods."),
            50, Notification::Warning, tr("Check for new updates for this di-radud!"));
    }
    // Checked before a handler is built, since its constructor takes both sizes and a transfer
    // cannot be cut into packets of 0 bytes.
    if (maxInPacketSize == 0 || maxOutPacketSize == 0) {
        qCCritical(LOG_CAT_USB) << "Device refused: a maximum packet size is missing" << maxInPacketSize
                                << maxOutPacketSize;
        DeviceNotification::show(Notification::KyZidur, tr("Error with detected device"), -1,
                                 Notification::Error, tr("An information is missing (max packet size)."));
        return;
    }
    USBDeviceHandler *handler = nullptr;
    if (productId == KyZidurSHandler::ProductId) {
        handler = new KyZidurSHandler(deviceID, protocol, maxInPacketSize, maxOutPacketSize, this);
    } else if (productId == KyZidurProHandler::ProductId) {
        handler = new KyZidurProHandler(deviceID, protocol, maxInPacketSize, maxOutPacketSize, this);
    } else {
        qCWarning(LOG_CAT_USB) << "Unknown velto product detected : product id = " << productId;
        DeviceNotification::show(Notification::KyZidur,
                                 tr("This version of di-zorurev can't handle the detected velto device."), -1,
                                 Notification::Warning, tr("Check for new updates!"));
        return;
    }
    // Connected before init(), so that an error or a turned-off instrument met during the
    // initialisation is already reported.
    connect(handler, &USBDeviceHandler::errorOccured, this, &ThreadKyZidur::errorRecievedFromKyZidur);
    connect(handler, &USBDeviceHandler::deviceTurnedOffDetected, this,
            &ThreadKyZidur::handleDeviceTurnedOffDetected);
    const int result = handler->init();
    if (result == USBDeviceHandler::USB_DEVICE_NO_ERROR) {
        // Added only after a good init(), so lookups find initialised handlers alone, and before
        // reportInfos(), so that a receiver coming back with this serial number finds its handler.
        m_handlers.append(handler);
        reportInfos(handler);
        return;
    }
    qCCritical(LOG_CAT_USB) << "Unable to init device" << result;
    const QString error = initErrorText(result);
    if (!error.isEmpty()) {
        // init() may have failed before the name was read, so a general wording stands in for it.
        QString name = handler->getDisplayName();
        if (name.isEmpty())
            name = tr("the plugged device");
        DeviceNotification::show(
            Notification::KyZidur,
            tr("An error occured while trying to establish communication with %1.").arg(name), -1,
            Notification::Error,
            tr("Details :\n%1\nPlease try to restart your di-radud. If the error persists, contact the "
               "support "
               "team on ")
                    .arg(error) +
                QStringLiteral(KY_SUPPORT_URL "."));
    }
    // This handler never joined m_handlers, so handleDeviceUnplugged would not find it to delete
    // it later.
    delete handler;
}

void ThreadKyZidur::handleDeviceUnplugged(ky_usb_device_id deviceID)
{
    for (int i = 0; i < m_handlers.size(); ++i) {
        USBDeviceHandler *handler = m_handlers.at(i);
        if (handler->getDeviceId() != deviceID)
            continue;
        qCDebug(LOG_CAT_USB) << "Device unplugged" << handler->getSerialNumber();
        // Removed before the signal, so that a slot run during the emit cannot look up a handler
        // about to go; deleted after it, because the serial number is still read from it.
        m_handlers.removeAt(i);
        emit deviceUnplugged(handler->getSerialNumber());
        delete handler;
        return;
    }
}

void ThreadKyZidur::releaseHandles()
{
    qCDebug(LOG_CAT_USB) << "Releasing" << m_handlers.size() << "handles";
    // Whatever was queued before the release has run by now: writes asked for later (after a
    // new login) start again.
    m_writesCancelled.store(false);
    // The list is emptied before the loop and a copy is walked, so code reached from the signals
    // already finds no instrument and cannot disturb the iteration.
    const QList<USBDeviceHandler *> handlers = m_handlers;
    m_handlers.clear();
    for (USBDeviceHandler *handler : handlers) {
        emit deviceUnplugged(handler->getSerialNumber());
        handler->disconnectDevice(true);
        // A handler kept after its release would hold the device's interface while the
        // next login opens the same instrument anew.
        delete handler;
    }
    emit handlesHaveBeenReleased();
}

void ThreadKyZidur::errorRecievedFromKyZidur(QString errorMsg)
{
    // sender() is set only while a signal is calling this slot; on a plain call it is null and the
    // message is dropped.
    auto *handler = qobject_cast<USBDeviceHandler *>(sender());
    if (!handler)
        return;
    QString name = handler->getDisplayName();
    if (name.isEmpty())
        name = tr("A device");
    DeviceNotification::show(Notification::KyZidur, tr("%1 has encountered a problem!").arg(name), 10,
                             Notification::Error, tr("Details:\n%1").arg(errorMsg));
}

void ThreadKyZidur::handleDeviceTurnedOffDetected()
{
    DeviceNotification::show(
        Notification::KyZidur,
        tr("A di-radud has been detected, but it is turned off. Please turn it on to use it "
           "with di-zorurev."),
        5, Notification::Info, QString());
}

// Life cycle after detection

void ThreadKyZidur::handleUpdateDone(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Firmware check done" << serialNumber;
    // Decides how the chain goes on after the firmware check. It ends here for an unreadable API
    // version (-1 in any part), a type not handled, another major version or the "flash me" state.
    // Otherwise an owned instrument goes on to the soundbank check and one without an owner is
    // announced for association.
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "process update");
        return;
    }
    const Version api = handler->getApiVersion();
    if (api.major == -1 || api.minor == -1 || api.patch == -1) {
        qCCritical(LOG_CAT_USB) << "API version not readable";
        return;
    }
    const KyDevice::Type type = handler->type();
    if (type != KyDevice::Type_KyZidurPro && type != KyDevice::Type_KyZidurS &&
        type != KyDevice::Type_KyZidurL) {
        qCDebug(LOG_CAT_USB) << "This type of device is not handled:" << type;
        return;
    }
    if (api.major != currentlySupportedApiMajor(type)) {
        qCDebug(LOG_CAT_USB) << "di-radud not compatible :" << api.major;
        return;
    }
    if (handler->getState() == UsbMessages::STATE_FLASH_ME) {
        qCDebug(LOG_CAT_USB) << "di-radud is in \"flash me\" state :" << serialNumber;
        return;
    }
    if (handler->getOwnerGUID() != 0) {
        // An instrument that has an owner is treated like an association that has just succeeded
        // in the automatic flow.
        handleRegisterDone(serialNumber, false, true);
        return;
    }
    emit unregisteredKyZidurDetected(serialNumber, type);
}

// A manual association leads straight to the data import if it succeeded and to nothing if it did
// not. In the automatic flow `registered` is not looked at: the soundbank check follows even when
// the user declined.
void ThreadKyZidur::handleRegisterDone(QString serialNumber, bool manual, bool registered)
{
    qCDebug(LOG_CAT_USB) << "Association flow done" << serialNumber << manual << registered;
    if (manual) {
        if (registered)
            launchDataImport(serialNumber);
        return;
    }
    if (!qobject_cast<KyZidurHandler *>(getDeviceHandlerFromSerialNumber(serialNumber)))
        return;
    emit checkSoundbankUpdate(serialNumber);
}

void ThreadKyZidur::handleSoundbankUpdateDone(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Soundbank check done" << serialNumber;
    launchDataImport(serialNumber);
}

void ThreadKyZidur::launchDataImport(const QString &serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Data import" << serialNumber;
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        logMissingHandler(serialNumber, "handle soundbank update done");
        return;
    }
    // An instrument without an owner's name is not imported. The automatic flow of a declined
    // association ends here, after its soundbank check.
    if (handler->getOwner().isEmpty())
        return;
    // An instrument unplugged during one of these reads is dropped once the chain returns: the
    // reads after it are not tried.
    importMusicsDisplayDataFromKyZidur(serialNumber);
    if (!handler->isGone())
        importSoundsDisplayDataFromKyZidur(serialNumber);
    if (!handler->isGone())
        importGamesDataFromKyZidur(serialNumber);
}

void ThreadKyZidur::setDeviceConnected(QString serialNumber, bool value)
{
    const char *state = value ? "true" : "false";
    qCDebug(LOG_CAT_USB) << "Set connected" << serialNumber << state;
    USBDeviceHandler *handler = getDeviceHandlerFromSerialNumber(serialNumber);
    if (!handler) {
        qCCritical(LOG_CAT_USB).noquote() << "No handler with serial number" << serialNumber
                                          << "in local list : can't set connected to" << state;
        return;
    }
    // Each branch below sends the matching false before it looks at the result, so a failed
    // connection does not leave the critical section open.
    emit criticalOperation(serialNumber, true);
    if (!value) {
        const bool ok = handler->disconnectDevice(true);
        emit criticalOperation(serialNumber, false);
        if (ok)
            emit deviceConnectedChanged(serialNumber, false);
        return;
    }
    const bool ok = handler->connectDevice();
    emit criticalOperation(serialNumber, false);
    if (!ok)
        return;
    // Announced before the state is tested: an instrument in the "flash me" state counts as
    // connected, but its content is not read.
    emit deviceConnectedChanged(serialNumber, true);
    if (handler->getState() == UsbMessages::STATE_FLASH_ME) {
        qCDebug(LOG_CAT_USB) << "di-radud is in \"flash me\" state :" << serialNumber;
        return;
    }
    launchDataImport(serialNumber);
}

// Reading the content lists

void ThreadKyZidur::importMusicsDisplayDataFromKyZidur(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Import musics" << serialNumber;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import musics");
    if (!handler)
        return;
    DeviceNotification notification(Notification::KyZidur,
                                    tr("Reading ky-musics from %1").arg(handler->getDisplayName()), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    ProgressRelay relay(handler, notification.get());
    emit criticalOperation(serialNumber, true);
    const QList<KyModelDisplayData> rows = handler->readMusicsDisplayData();
    // A list read while the instrument vanished may be incomplete, so it is not reported.
    if (!handler->isGone())
        emit importAllMusicsDisplayDataFinished(serialNumber, rows);
    // Sent whether or not the rows were reported, since every true needs its false.
    emit criticalOperation(serialNumber, false);
    // Released before close(), so the last held progress is handed over ahead of the closing.
    relay.release();
    notification.close();
}

void ThreadKyZidur::importSoundsDisplayDataFromKyZidur(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Import sounds" << serialNumber;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import sounds");
    if (!handler)
        return;
    DeviceNotification notification(Notification::KyZidur,
                                    tr("Reading ze-vorods from %1").arg(handler->getDisplayName()), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    ProgressRelay relay(handler, notification.get());
    emit criticalOperation(serialNumber, true);
    const QList<KyModelDisplayData> rows = handler->readSoundsDisplayData();
    emit criticalOperation(serialNumber, false);
    if (!handler->isGone())
        emit importAllSoundsDisplayDataFinished(serialNumber, rows);
    relay.release();
    notification.close();
    // The memory map is read after each full read of the sounds. It has a critical section of its
    // own, and the one above is closed by then.
    if (!handler->isGone())
        importSoundsMemoryMapping(serialNumber);
}

void ThreadKyZidur::importGamesDataFromKyZidur(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Import games" << serialNumber;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import games");
    if (!handler)
        return;
    DeviceNotification notification(Notification::KyZidur,
                                    tr("Analysing va-rezes from %1").arg(handler->getDisplayName()), -1);
    notification.setDeleteAfterClosed(true);
    notification.open();
    ProgressRelay relay(handler, notification.get());
    emit criticalOperation(serialNumber, true);
    const QList<KyGameInfos> games = handler->readGamesInfos();
    // An instrument gone during the analysis reports no games, while the critical section and the
    // notification are still closed below.
    if (!handler->isGone())
        emit importGamesDataFinished(serialNumber, games);
    emit criticalOperation(serialNumber, false);
    relay.release();
    notification.close();
}

KyModelDisplayData ThreadKyZidur::importMusicDisplayDataFromKyZidur(QString serialNumber, int numMusic)
{
    qCDebug(LOG_CAT_USB) << "Import music row" << serialNumber << numMusic;
    // Returned for a missing handler or a slot out of range; on those paths no signal is sent, so
    // only the caller learns of it.
    const KyModelDisplayData errorRow(true, false, true, tr("error"), numMusic, serialNumber, QVariantMap());
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import music");
    if (!handler)
        return errorRow;
    // Slots count from 0: with 58 of them, 57 is the last one accepted and 58 is refused.
    if (numMusic < 0 || numMusic >= handler->numMusics()) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << numMusic;
        return errorRow;
    }
    emit criticalOperation(serialNumber, true);
    const KyModelDisplayData row = handler->readMusicDisplayData(numMusic);
    emit importMusicDisplayDataFinished(serialNumber, numMusic, row);
    emit criticalOperation(serialNumber, false);
    return row;
}

KyModelDisplayData ThreadKyZidur::importSoundDisplayDataFromKyZidur(QString serialNumber, int numSound)
{
    qCDebug(LOG_CAT_USB) << "Import sound row" << serialNumber << numSound;
    const KyModelDisplayData errorRow(true, false, true, tr("error"), numSound, serialNumber, QVariantMap());
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import sound");
    if (!handler)
        return errorRow;
    // Same bounds as for a music, taken from this handler's own count and not from the table by
    // type.
    if (numSound < 0 || numSound >= handler->numSounds()) {
        qCCritical(LOG_CAT_USB) << "Slot out of bounds:" << numSound;
        return errorRow;
    }
    emit criticalOperation(serialNumber, true);
    const KyModelDisplayData row = handler->readSoundDisplayData(numSound);
    emit importSoundDisplayDataFinished(serialNumber, numSound, row);
    emit criticalOperation(serialNumber, false);
    // Reading a single row also refreshes the memory map, so its receivers stay in step with the
    // slot just reported.
    importSoundsMemoryMapping(serialNumber);
    return row;
}

void ThreadKyZidur::importSoundsMemoryMapping(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Import memory map" << serialNumber;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "import memory mapping");
    if (!handler)
        return;
    emit criticalOperation(serialNumber, true);
    const QList<MemoryMappingChunk> map = handler->readSoundsMemoryMapping();
    emit criticalOperation(serialNumber, false);
    emit importSoundsMemoryMappingFinished(serialNumber, map);
    // Only the current user's own instrument has its map passed to the service; unlike in
    // reportInfos(), one without an owner is left out.
    if (ownedByCurrentUser(handler))
        emit soundsMemoryMappingForService(serialNumber, map);
}

void ThreadKyZidur::countOwnContent(QString serialNumber)
{
    qCDebug(LOG_CAT_USB) << "Count own content" << serialNumber;
    KyZidurHandler *handler = kyZidurHandler(serialNumber, "count its content");
    // Each call sends exactly one ownContentCounted, with -1 for both numbers when there is no
    // handler or a read fails, so whoever waits for the count gets an answer.
    if (!handler) {
        emit ownContentCounted(serialNumber, -1, -1);
        return;
    }
    // Only the visible slots are counted, for a Pro at most 116 of its 234, and fewer if the
    // handler itself reports fewer.
    const int visible = qMin(numVisibleSounds(handler->type()), handler->numSounds());
    int sounds = 0;
    int presets = 0;
    bool failed = false;
    emit criticalOperation(serialNumber, true);
    USBDeviceHandler::TransferLog log(handler, "Counting the user's content");
    for (int slot = 0; slot < visible && !failed; ++slot) {
        // An empty slot is skipped. After a failed read the `continue` leads to the loop
        // condition, which ends the loop because `failed` is set.
        if (!handler->readSoundExists(slot, &failed) || failed)
            continue;
        const int userId = handler->readSoundUserID(slot, &failed);
        if (failed)
            break;
        // A ze-vorod with any other user id counts once as a whole, and its presets are not
        // compared.
        if (userId != OfficialUserId) {
            ++sounds;
            continue;
        }
        const QByteArray played = handler->readSoundPresets(slot, &failed);
        if (failed)
            break;
        // The instrument keeps the presets an official ze-vorod came with beside those it plays:
        // the ones that differ are the user's. A slot that keeps none counts as unchanged.
        bool noOriginal = false;
        // This read gets a flag of its own because a slot without stored originals is a normal
        // case that must not end the count; the loss of the instrument is caught by isGone()
        // below.
        const QByteArray came = handler->readSoundOriginalPresets(slot, &noOriginal);
        failed = handler->isGone();
        // Adds 0 to 4 per slot: an official ze-vorod whose first and last presets were edited adds
        // 2.
        if (!noOriginal)
            presets += changedPresets(played, came);
    }
    emit criticalOperation(serialNumber, false);
    // What was counted before a failure is thrown away, since a partial number would look like a
    // complete one.
    if (failed) {
        qCWarning(LOG_CAT_USB) << "The content of the instrument could not be counted" << serialNumber;
        emit ownContentCounted(serialNumber, -1, -1);
        return;
    }
    qCDebug(LOG_CAT_USB) << "Own content" << serialNumber << sounds << "ze-vorods," << presets << "presets";
    emit ownContentCounted(serialNumber, sounds, presets);
}
