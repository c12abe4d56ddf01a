// Loading a va-reze onto an instrument: the instrument and music slot chosen with the user,
// the ze-vorods the instrument lacks gathered from the game and the library, the grade
// written from the stars already won, and all of it handed to the device worker.
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyDeviceProxyModel.h"
#include "KyGameDataGetter.h"
#include "KyGameMetadata.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyMusicMetadata.h"
#include "KySoundDataGetter.h"
#include "KySoundObject.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QFile>
#include <QMultiHash>

#include <algorithm>

namespace {
// Gives log lines a short text for a ze-vorod: a name "X" in version 3 becomes "X v3". The two ids
// are left out, so ze-vorods that differ only by id read the same in the log.
QString describe(const InstrumentIdentifier &identifier)
{
    return identifier.name + QStringLiteral(" v") + QString::number(identifier.version);
}

// Builds the key by which ze-vorods are matched. resolveGameSounds fills the library's keys with
// the same four fields in the same order (id, user id, name, version); if one side changed alone,
// a ze-vorod present in both places would no longer be found.
InstrumentIdentifier identifierOf(const KySound &sound)
{
    return InstrumentIdentifier(sound.getID(), sound.getUserID(), sound.getName(), sound.getInstrVersion());
}
} // namespace

// Keeps the three services as plain pointers. The load methods check each for null before using
// it, so a load asked for too early ends with a log line. The music manager is held as a QObject
// and therefore called by method name.
void WorldManager::setLoadServices(DeviceManager *deviceManager, SoundManager *soundManager,
                                   QObject *musicManager)
{
    // Qt copies the arguments of a queued signal through its meta-type system and drops the call
    // when a type is unknown, so the types are registered before a load can emit anything. The
    // pair list is spelled as Qt normalizes signatures: no space after the comma, and "> >" at the
    // end.
    qRegisterMetaType<KyMusicPtr>("KyMusicPtr");
    qRegisterMetaType<QVector<QPair<KySoundConstPtr, int>>>("QVector<QPair<KySoundConstPtr,int> >");
    qRegisterMetaType<QVector<KySoundConstPtr>>("QVector<KySoundConstPtr>");
    qRegisterMetaType<QList<KyGameDisplayData>>("QList<KyGameDisplayData>");
    m_loadDeviceManager = deviceManager;
    m_loadSoundManager = soundManager;
    m_loadMusicManager = musicManager;
}

// Shared by skipWelcome and loadGame so that both judge an instrument alike. Only one type is
// ruled out: a type added to the enum later counts as able to load until it is named here.
bool WorldManager::loadsGames(KyDevice::Type type)
{
    return type != KyDevice::Type_KyZidurPro;
}

void WorldManager::skipWelcome()
{
    // Declined only for instruments known not to load va-rezes: a user without an instrument
    // yet, or with one that could, is still shown the welcome until the welcome va-reze is won.
    DeviceListModel *list = m_loadDeviceManager ? m_loadDeviceManager->getDeviceListModel() : nullptr;
    // Two flags are needed because an empty list must not read as "none can load". One KyZidurPro
    // alone gives true and false, so the welcome is declined; adding an instrument of another type
    // makes both true, and an empty or absent list leaves both false, so neither case declines it.
    bool anyListed = false;
    bool anyLoads = false;
    for (int row = 0; list && row < list->rowCount(); ++row) {
        const KyDeviceObject *device = list->objectAt(row);
        if (!device)
            continue;
        anyListed = true;
        anyLoads = anyLoads || loadsGames(device->type());
    }
    qCDebug(LOG_CAT_WORLD) << "Welcome skipped;" << (anyListed && !anyLoads ? "declined" : "not declined");
    setWelcomeDeclined(anyListed && !anyLoads);
}

// Goes from an id to a parsed va-reze and an instrument, then passes both to the overload that
// does the sending. The file is found and parsed before the user is asked for an instrument, so
// nobody has to choose one for a va-reze that cannot be read.
void WorldManager::loadGame(int gameId)
{
    qCDebug(LOG_CAT_WORLD) << "Load va-reze" << gameId;
    QString path;
    for (const KyGameDisplayData &stored : qAsConst(m_storedGames)) {
        if (stored.gameId == gameId) {
            path = stored.filePath;
            break;
        }
    }
    // An id not in the stored list leaves the path empty, while a listed one may point to a file
    // that has gone since. Both end in the same dialog.
    if (path.isEmpty() || !QFile::exists(path)) {
        qCCritical(LOG_CAT_WORLD) << "file doesn't exist";
        openNotStoredDialog();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_WORLD) << "Can't open file:" << file.errorString();
        return;
    }
    // A music without game metadata does not parse as a va-reze, so it stops here.
    const KyGamePtr game = KyGame::fromKyGameBinary(&file);
    // The parsed va-reze is all that is needed from here on; closing now keeps the file from
    // staying open while the dialogs below wait for the user.
    file.close();
    if (!game) {
        qCCritical(LOG_CAT_WORLD) << "music null";
        return;
    }
    if (!m_loadDeviceManager) {
        qCCritical(LOG_CAT_WORLD) << "deviceManager null";
        return;
    }
    // chooseDevice would return a null device for a missing list too; checking here first lets the
    // log tell the two cases apart.
    if (!m_loadDeviceManager->getDeviceListModel()) {
        qCCritical(LOG_CAT_WORLD) << "deviceListModel null";
        return;
    }
    bool cancelled = false;
    // The two outcomes without an instrument are kept apart: a cancel ends the load silently, a
    // null device without a cancel is logged as an error. The QPointer turns null by itself if the
    // object is destroyed.
    const QPointer<KyDeviceObject> device = chooseDevice(&cancelled);
    if (cancelled)
        return;
    if (!device) {
        qCCritical(LOG_CAT_WORLD) << "device null";
        return;
    }
    // The type is checked only once an instrument is chosen, so the dialog can name the one that
    // does not fit.
    if (!loadsGames(device->type())) {
        openNotCompatibleDialog(device);
        return;
    }
    const QString serialNumber = device->serialNumber();
    if (serialNumber.isEmpty()) {
        qCCritical(LOG_CAT_WORLD) << "serial number empty";
        return;
    }
    // The slot -1 makes the overload ask the user for one. The instrument is passed by serial
    // number and looked up again there, so no device pointer is carried along.
    loadGame(game, serialNumber, -1);
}

// Returns the only available instrument without asking, and otherwise lets the user pick one in a
// dialog. The flag is set only when the dialog ends with something other than button 0; a null
// result with the flag unset means no list, no usable instrument or no selection.
QPointer<KyDeviceObject> WorldManager::chooseDevice(bool *cancelled)
{
    *cancelled = false;
    DeviceListModel *list = m_loadDeviceManager ? m_loadDeviceManager->getDeviceListModel() : nullptr;
    if (!list)
        return {};
    // Exactly one available instrument skips the dialog, and the rows are searched for the one
    // that is plugged, connected and not busy. If no row fits, the result is null and no dialog
    // opens. A count of zero does open the dialog, which is why it is given an empty description.
    if (list->nbAvailableDevices() == 1) {
        for (int row = 0; row < list->rowCount(); ++row) {
            KyDeviceObject *device = list->objectAt(row);
            if (device && device->plugged() && device->connected() && !device->busy())
                return device;
        }
        return {};
    }

    // Released with the dialog: each load makes its own list view of the instruments.
    QPointer<KyDeviceProxyModel> proxy = new KyDeviceProxyModel(this);
    proxy->setSourceModel(list);
    proxy->setFilterUnpluggedDevices(true);
    QPointer<ModalWindow> modal =
        ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectDeviceFromList);
    modal->setBodyData(
        {{QStringLiteral("description"), tr("Select the di-radud that you want to play with:")},
         {QStringLiteral("emptyDescription"),
          tr("Please connect your di-radud to your computer. The di-radud must be turned on.")},
         {QStringLiteral("model"), QVariant::fromValue<QObject *>(proxy.data())}});
    modal->setTitle(tr("Select a di-radud"));
    modal->setDeleteAfterClose(true);
    // The proxy's parent is this manager, so without this connection one proxy would stay behind
    // for each load. It must not go before the modal does, because the modal uses it as its model.
    connect(modal.data(), &QObject::destroyed, proxy.data(), &QObject::deleteLater);
    modal->open();

    // Checks the modal first, because it can be gone by the time exec() returns. A missing
    // selection, or an object of another class, comes out of the cast as null.
    auto readChoice = [&modal]() -> QPointer<KyDeviceObject> {
        if (!modal)
            return {};
        return qobject_cast<KyDeviceObject *>(
            modal->outData().value(QStringLiteral("selectedList")).value<QObject *>());
    };
    int clicked = modal->exec();
    QPointer<KyDeviceObject> device = readChoice();
    // Asks again as long as button 0 is clicked on an instrument that is busy or disconnected,
    // each time with the matching error, busy first. Another button, an empty selection or a
    // vanished modal ends the loop. The state is read after each exec(), since it may change while
    // the dialog is open.
    while (modal && clicked == 0 && device && (device->busy() || !device->connected())) {
        modal->setOneFooterData(
            QStringLiteral("error"),
            device->busy() ? tr("This device is currently busy, please wait or select another device.")
                           : tr("This device is disconnected, please connect it or select another device."));
        clicked = modal->exec();
        device = readChoice();
    }
    if (modal)
        modal->close();
    // Any result but 0 is a cancel, even if an instrument was selected at that moment.
    if (clicked != 0) {
        *cancelled = true;
        return {};
    }
    return device;
}

void WorldManager::openNotStoredDialog()
{
    // The va-rezes come with the va-reze check of the first login of a run: a button whose
    // va-reze that check did not bring would otherwise do nothing at all.
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setButtons({tr("Ok")});
    modal->setDefaultButton(0);
    modal->setTitle(tr("This va-reze is not in your library yet"));
    modal->setOneBodyData(
        QStringLiteral("text"),
        tr("The va-rezes are downloaded at your first login after di-zorurev starts, with an internet "
           "connection. Please check your connection, then start di-zorurev again."));
    modal->setDeleteAfterClose(true);
    modal->setCloseOnButtonClicked(true);
    modal->open();
}

// The device is used without a check, so callers must pass one that is not null; loadGame has made
// sure of that before calling.
void WorldManager::openNotCompatibleDialog(const KyDeviceObject *device)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setButtons({tr("Ok")});
    modal->setDefaultButton(0);
    modal->setTitle(tr("This device is not compatible"));
    // The name is escaped so that a character such as < in it is shown as text and not read as
    // markup.
    modal->setOneBodyData(QStringLiteral("text"),
                          tr("Sorry, but the di-radud %1 is not compatible with the va-reze.")
                              .arg(device->displayName().toHtmlEscaped()));
    modal->setDeleteAfterClose(true);
    modal->setCloseOnButtonClicked(true);
    modal->open();
}

// Both ways of loading, by id and by file, end here. A slot of -1 asks the user; another value is
// taken as given. Nothing is emitted until the metadata, slot and sound manager are in place, so a
// load stopped early or cancelled leaves the grade untouched.
void WorldManager::loadGame(const KyGamePtr &game, const QString &serialNumber, int slot)
{
    if (!game)
        return;
    const QSharedPointer<KyMusicMetadata> musicMetadata = game->getMetadata();
    const QSharedPointer<KyGameMetadata> metadata =
        musicMetadata ? musicMetadata->getGameMetadata() : nullptr;
    if (!metadata) {
        // The grade needs the game's id and star steps: a game without them is not sent.
        qCCritical(LOG_CAT_WORLD) << "va-reze without game metadata:" << game->getSongName();
        return;
    }
    if (slot == -1) {
        if (!m_loadDeviceManager) {
            qCCritical(LOG_CAT_WORLD) << "deviceManager null";
            return;
        }
        DeviceListModel *list = m_loadDeviceManager->getDeviceListModel();
        if (!list) {
            qCCritical(LOG_CAT_WORLD) << "deviceListModel null";
            return;
        }
        // The device is needed only for its type, which the slot dialog takes. A load that arrives
        // with a slot skips this whole block, and with it the device list and the music manager.
        const QPointer<KyDeviceObject> device = list->getDevice(serialNumber);
        if (!device) {
            qCCritical(LOG_CAT_WORLD) << "device null";
            return;
        }
        if (!m_loadMusicManager) {
            qCCritical(LOG_CAT_WORLD) << "musicManager null";
            return;
        }
        // If the call by name fails, the list stays empty and the dialog still opens, with no
        // musics to show in the slots.
        QVariantList musicSlots;
        if (!QMetaObject::invokeMethod(m_loadMusicManager, "getMusicsInDeviceForQML",
                                       Q_RETURN_ARG(QVariantList, musicSlots), Q_ARG(QString, serialNumber)))
            qCWarning(LOG_CAT_WORLD) << "No music slots for" << serialNumber;
        QPointer<ModalWindow> modal =
            ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectKeyboardSlot);
        modal->setDeleteAfterClose(true);
        modal->setIconType(ModalWindow::Modal_World);
        modal->setOneBodyData(QStringLiteral("keyboardType"), int(device->type()));
        modal->setOneBodyData(QStringLiteral("itemList"), musicSlots);
        modal->setOneBodyData(QStringLiteral("displayString"), game->getSongName());
        modal->setOneBodyData(QStringLiteral("defaultSlot"), -1);
        modal->open();
        const int clicked = modal->exec();
        const int location = modal ? modal->outData().value(QStringLiteral("location"), 0).toInt() : 0;
        if (modal)
            modal->close();
        if (clicked != 0)
            return;
        slot = location;
    }
    if (!m_loadSoundManager) {
        qCCritical(LOG_CAT_WORLD) << "soundManager null";
        return;
    }
    // Pairs carry a ze-vorod with a slot number, which resolveGameSounds sets to -1 throughout;
    // system ze-vorods travel in their own list without one. The lists must start empty, as
    // resolveGameSounds only appends.
    QVector<QPair<KySoundConstPtr, int>> soundToSlotList;
    QVector<KySoundConstPtr> systemSounds;
    resolveGameSounds(*game, serialNumber, &soundToSlotList, &systemSounds);
    leaveOutUnsendable(&soundToSlotList, &systemSounds);

    const int stars = m_userDataManager->nbStars(metadata->getGameId());
    const bool devMode = kyWorldDevModeActivated();
    if (devMode)
        qCDebug(LOG_CAT_WORLD) << "Setting grade to last event";
    // The grade goes into the metadata that the va-reze itself holds, and the signal carries that
    // same va-reze, so it has to be written before the emit.
    metadata->setGrade(gradeForStars(*metadata, stars, devMode));
    emit loadGameOnDevice(serialNumber, game, soundToSlotList, systemSounds, slot);
}

// Joins both lists to ask SoundManager once, then removes from each list whatever the answer
// lacks, keeping the order of the rest. With 2 system ze-vorods and 3 pairs, 5 are asked about; if
// 4 come back, the missing one is erased from the list that held it. An answer of equal size means
// there is nothing to remove.
void WorldManager::leaveOutUnsendable(QVector<QPair<KySoundConstPtr, int>> *soundToSlotList,
                                      QVector<KySoundConstPtr> *systemSounds)
{
    QVector<KySoundConstPtr> all = *systemSounds;
    for (const auto &pair : qAsConst(*soundToSlotList))
        all.append(pair.first);
    const QVector<KySoundConstPtr> sendable = SoundManager::leaveOutUnsendable(all);
    if (sendable.size() == all.size())
        return;
    const auto left = [&sendable](const KySoundConstPtr &sound) { return !sendable.contains(sound); };
    systemSounds->erase(std::remove_if(systemSounds->begin(), systemSounds->end(), left),
                        systemSounds->end());
    soundToSlotList->erase(
        std::remove_if(soundToSlotList->begin(), soundToSlotList->end(),
                       [&left](const QPair<KySoundConstPtr, int> &pair) { return left(pair.first); }),
        soundToSlotList->end());
}

// Turns stars into the event at which the va-reze resumes: 2 stars give the second star's event,
// and no stars or a number outside 1 to 3 give 0. Developer mode ignores the stars and takes the
// last event's index, so 12 events give 11.
int WorldManager::gradeForStars(const KyGameMetadata &metadata, int stars, bool devMode)
{
    if (devMode) {
        const auto events = metadata.getEvents();
        return (events ? events->count() : 0) - 1;
    }
    switch (stars) {
    case 3:
        return metadata.getThirdStarEvent();
    case 2:
        return metadata.getSecondStarEvent();
    case 1:
        return metadata.getFirstStarEvent();
    default:
        return 0;
    }
}

// Looks for each needed ze-vorod on the instrument first, then in the va-reze, then in the
// library, and appends only what the instrument lacks. System ze-vorods come from the va-reze
// alone. One that is found nowhere is logged and left out, and the load goes on without it.
void WorldManager::resolveGameSounds(const KyGame &game, const QString &serialNumber,
                                     QVector<QPair<KySoundConstPtr, int>> *soundToSlotList,
                                     QVector<KySoundConstPtr> *systemSounds) const
{
    if (!m_loadSoundManager)
        return;
    const QVector<InstrumentIdentifier> onDeviceList =
        m_loadSoundManager->getDeviceSoundIdentifiers(serialNumber);
    const QSet<InstrumentIdentifier> onDevice(onDeviceList.cbegin(), onDeviceList.cend());

    for (const KySoundPtr &sound : game.systemSounds()) {
        if (sound && !onDevice.contains(identifierOf(*sound)))
            systemSounds->append(sound);
    }

    QMultiHash<InstrumentIdentifier, KySoundPtr> integrated;
    for (const KySoundPtr &sound : game.integratedSounds()) {
        if (!sound) {
            qCCritical(LOG_CAT_WORLD) << "KySoundPtr null in integrated ze-vorods";
            continue;
        }
        integrated.insert(identifierOf(*sound), sound);
    }

    // A working copy that shrinks as ze-vorods are settled; what is left after the loop is what
    // the library has to supply. erase() returns the next position, so only the branch that keeps
    // an entry moves the iterator itself.
    QSet<InstrumentIdentifier> needed = game.getUsedInstrumentsIdentifiers();
    for (auto it = needed.begin(); it != needed.end();) {
        if (onDevice.contains(*it)) {
            it = needed.erase(it);
        } else if (integrated.contains(*it)) {
            // A multi-hash gives the value inserted last first.
            soundToSlotList->append({integrated.value(*it), -1});
            // Erased only after the append, because the iterator must still point to the
            // identifier while its ze-vorod is looked up.
            it = needed.erase(it);
        } else {
            ++it;
        }
    }
    if (needed.isEmpty())
        return;

    // Built only when something is still missing, since it walks the whole library. The display
    // string takes the place that the name has in identifierOf.
    QMultiHash<InstrumentIdentifier, QPointer<KySoundObject>> library;
    for (const QPointer<KySoundObject> &object : m_loadSoundManager->getAllSoundsInLibrary()) {
        if (!object) {
            qCCritical(LOG_CAT_WORLD) << "KySoundObject null in library list";
            continue;
        }
        library.insert(InstrumentIdentifier(object->id(), object->userID(), object->displayString(),
                                            object->instrVersion()),
                       object);
    }
    for (const InstrumentIdentifier &identifier : qAsConst(needed)) {
        // Several matches are only worth a warning: value() then picks the one inserted last, as
        // with the integrated ze-vorods.
        const int count = library.count(identifier);
        if (count == 0) {
            qCWarning(LOG_CAT_WORLD).noquote() << "ze-vorod not found in library:" << describe(identifier);
            continue;
        }
        if (count > 1)
            qCWarning(LOG_CAT_WORLD).noquote() << "Several files found for" << describe(identifier);
        const QPointer<KySoundObject> object = library.value(identifier);
        if (!object) {
            qCWarning(LOG_CAT_WORLD).noquote() << "sound null:" << describe(identifier);
            continue;
        }
        // The library lists objects, while the instrument is sent ze-vorod data, so the data is
        // fetched here, for the missing ones only. A failure skips this one ze-vorod and not the
        // load.
        const KySoundPtr sound = KySoundDataGetter::getKySound(object, true);
        if (!sound) {
            qCWarning(LOG_CAT_WORLD).noquote() << "sound data null:" << describe(identifier);
            continue;
        }
        soundToSlotList->append({sound, -1});
    }
}

// Loads a va-reze that need not be in the stored list. The caller names the instrument, so none is
// chosen here, but a slot of -1 still brings up the slot dialog.
void WorldManager::loadGameFromFile(const QUrl &url, const QString &serialNumber, int slot)
{
    const KyGamePtr game = KyGameDataGetter::getKyGameFromUrl(url);
    if (!game) {
        qCCritical(LOG_CAT_WORLD) << "Error when parsing va-reze file:" << KyLogPath::of(url);
        return;
    }
    loadGame(game, serialNumber, slot);
}
