/*
 * Sets up the library, game and instrument sound models with their proxies and lists, and wires
 * them to the database worker (ThreadLocal) and the instrument worker (ThreadKyZidur). Requests
 * leave as signals to a worker, and the worker's answering signals change the models. A full
 * database load arrives in handleDBChanged, which resets the models and passes the official
 * versions to the update handler. Lookups by list go through sourceOfList, which picks the
 * library, the games or one instrument; selecting a list changes only the filter of the library
 * proxy.
 */
#include "SoundManager.h"

#include "KyDeviceList.h"
#include "KyInstrumentInfo.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "KySoundsUpdateHandler.h"
#include "ListModel.h"
#include "MessageDialog.h"
#include "ThreadKyZidur.h"

#include <QSettings>

SoundManager::SoundManager(QObject *parent)
    : QObject(parent)
    , m_editionSound(new KySoundObject(this))
    , m_updateHandler(new KySoundsUpdateHandler(this))
{
    // Both flags are read from the one handler state, so each state change announces both, even
    // when one keeps its value: going from idle to checking leaves isDownloadingUpdates false.
    connect(m_updateHandler, &KySoundsUpdateHandler::stateChanged, this,
            &SoundManager::isCheckingUpdatesChanged);
    connect(m_updateHandler, &KySoundsUpdateHandler::stateChanged, this,
            &SoundManager::isDownloadingUpdatesChanged);

    m_soundModel = new KySoundModel(this, 0);
    connect(m_soundModel, &KySoundModel::nbUpdatesAvailableChanged, this,
            &SoundManager::nbSoundUpdatesChanged);
    // Only the flag is cleared, so m_newestIndex may hold outdated entries and must not be read
    // without checking m_newestIndexValid. The connections below cover the ways a Qt model reports
    // a change; a change made without one of these signals would leave the old index in use.
    const auto dropNewestIndex = [this] { m_newestIndexValid = false; };
    connect(m_soundModel, &QAbstractItemModel::modelReset, this, dropNewestIndex);
    connect(m_soundModel, &QAbstractItemModel::rowsInserted, this, dropNewestIndex);
    connect(m_soundModel, &QAbstractItemModel::rowsRemoved, this, dropNewestIndex);
    connect(m_soundModel, &QAbstractItemModel::rowsMoved, this, dropNewestIndex);
    connect(m_soundModel, &QAbstractItemModel::dataChanged, this, dropNewestIndex);
    connect(m_soundModel, &QAbstractItemModel::layoutChanged, this, dropNewestIndex);
    m_soundProxy = new KySoundProxyModel(this);
    // Qt sorts case-sensitively by default, which would put "Zed" before "alto".
    m_soundProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_soundProxy->setSourceModel(m_soundModel);

    m_gameSoundModel = new KySoundModel(this, 0);
    m_gameSoundProxy = new KySoundProxyModel(this);
    m_gameSoundProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_gameSoundProxy->setSourceModel(m_gameSoundModel);

    const KyListPtr official = KyListPtr::create(tr("Official velto ze-vorods"), KyList::Official);
    const KyListPtr official2 = KyListPtr::create(tr("Official Sorvane ze-vorods"), KyList::Official2);
    // Also kept as a member, because myZeVorodsList() hands it out.
    m_libraryList = KyListPtr::create(tr("My ze-vorods"), KyList::All);
    const KyListPtr shared = KyListPtr::create(tr("Community's ze-vorods"), KyList::Shared);
    const KyListPtr games = KyListPtr::create(tr("va-reze's ze-vorods"), KyList::Games);
    m_defaultListModel = new ListModel(this);
    m_defaultListModel->resetListModelFromLists({official, official2, m_libraryList, shared, games});
    // The list selection handlers change only m_soundProxy, so the games proxy gets its filter
    // here and is not affected by what the user selects.
    m_gameSoundProxy->setFilteringList(games);

    m_listModel = new ListModel(this);
    connect(m_listModel, &QAbstractItemModel::dataChanged, this, &SoundManager::handleListModelDataChanged);

    // Has to follow the creation of the models: connectWorkers uses m_soundModel, m_listModel and
    // m_defaultListModel as receivers, and these pointers have no value until the lines above set
    // them.
    connectWorkers();
    connectUpdates();
}

SoundManager::~SoundManager() = default;

void SoundManager::connectWorkers()
{
    // A queued signal copies its arguments, and Qt can do that only for registered types. A new
    // type in a signal that crosses threads must be added here, or Qt prints a warning and the
    // slot is not called.
    qRegisterMetaType<KyListPtr>("KyListPtr");
    qRegisterMetaType<KyListConstPtr>("KyListConstPtr");
    qRegisterMetaType<QVector<KySoundPtr>>("QVector<KySoundPtr>");
    qRegisterMetaType<QVector<KySoundConstPtr>>("QVector<KySoundConstPtr>");
    qRegisterMetaType<QVector<KyListPtr>>("QVector<KyListPtr>");
    qRegisterMetaType<QList<KyModelDisplayData>>("QList<KyModelDisplayData>");
    qRegisterMetaType<KyModelDisplayData>("KyModelDisplayData");
    qRegisterMetaType<ThreadLocal::ConflictResolution>("ThreadLocal::ConflictResolution");
    qRegisterMetaType<KySoundPtr>("KySoundPtr");
    qRegisterMetaType<KySoundConstPtr>("KySoundConstPtr");
    qRegisterMetaType<QVector<KyLibraryItem>>("QVector<KyLibraryItem>");
    qRegisterMetaType<KyItemLists>("KyItemLists");

    ThreadLocal *local = ThreadLocal::getInstance();
    connect(local, &ThreadLocal::localSoundsReady, this, &SoundManager::handleDBChanged);
    connect(local, &ThreadLocal::localGameSoundsReady, this, &SoundManager::handleDBGameSoundsChanged);
    connect(local, &ThreadLocal::soundHasBeenDeleted, this,
            &SoundManager::handleSoundHasBeenDeletedInDatabase);
    // Answers that need no further work go straight to a model. The model is the receiver, so Qt
    // runs its slot in the model's thread even when the signal comes from a worker thread.
    connect(local, &ThreadLocal::soundHasBeenAdded, m_soundModel, &KySoundModel::addSound);
    connect(local, &ThreadLocal::soundDataHasBeenEdited, m_soundModel, &KySoundModel::editSoundData);
    connect(local, &ThreadLocal::soundSaveEnded, this, &SoundManager::handleSoundSaveEnded);
    connect(local, &ThreadLocal::soundListsHaveChanged, m_soundModel, &KySoundModel::editSoundLists);
    connect(local, &ThreadLocal::soundsListsHaveChanged, m_soundModel, &KySoundModel::editSoundsLists);
    connect(local, &ThreadLocal::soundsHaveBeenDeleted, m_soundModel, &KySoundModel::removeSounds);
    connect(local, &ThreadLocal::soundsLeftCommunity, m_soundModel, &KySoundModel::leaveCommunity);
    connect(local, &ThreadLocal::soundListHasBeenAdded, m_listModel, &ListModel::addList);
    connect(local, &ThreadLocal::soundListHasBeenRenamed, m_listModel, &ListModel::renameList);
    connect(local, &ThreadLocal::soundListHasBeenRemoved, m_listModel, &ListModel::removeList);
    // From here on the direction turns: these are the requests sent to the database worker.
    connect(this, &SoundManager::importSoundsFromOutsideAsked, local, &ThreadLocal::addNewSounds);
    connect(this, &SoundManager::importSoundFromOutsideAsked, local, &ThreadLocal::addNewSound);
    connect(this, &SoundManager::importNewVeltoSound, local, &ThreadLocal::addNewVeltoSound);
    connect(this, &SoundManager::editNameAsked, local, &ThreadLocal::editSoundName);
    connect(this, &SoundManager::editOfficialSoundInfosAsked, local, &ThreadLocal::editOfficialSoundInfos);
    connect(this, &SoundManager::editDataAsked, local, &ThreadLocal::editSoundData);
    connect(this, &SoundManager::deleteSoundsAsked, local, &ThreadLocal::deleteSounds);
    connect(this, &SoundManager::createNewSoundListAsked, local, &ThreadLocal::createNewSoundList);
    connect(this, &SoundManager::removeSoundListAsked, local, &ThreadLocal::removeSoundList);
    connect(this, &SoundManager::renameSoundListAsked, local, &ThreadLocal::renameSoundList);
    connect(this, &SoundManager::moveSoundListAsked, local, &ThreadLocal::moveSoundList);
    connect(this, &SoundManager::addSoundsToListFromDBAsked, local, &ThreadLocal::addSoundsToList);
    connect(this, &SoundManager::removeSoundsFromListAsked, local, &ThreadLocal::removeSoundsFromList);
    connect(this, &SoundManager::removeSoundsFromCommunityListAsked, local,
            &ThreadLocal::removeSoundsFromCommunityList);

    qRegisterMetaType<KyDevicePtr>("KyDevicePtr");
    qRegisterMetaType<QVector<QPair<KySoundConstPtr, int>>>("QVector<QPair<KySoundConstPtr, int> >");
    qRegisterMetaType<QMap<int, KySoundConstPtr>>("QMap<int, KySoundConstPtr>");
    ThreadKyZidur *device = ThreadKyZidur::getInstance();
    connect(device, &ThreadKyZidur::checkSoundbankUpdate, this, &SoundManager::updatedKyZidurDetected);
    connect(this, &SoundManager::removeSoundFromDeviceAsked, device, &ThreadKyZidur::removeSoundFromKyZidur);
    connect(this, &SoundManager::editNameOnKyZidurAsked, device, &ThreadKyZidur::renameSound);
    connect(this, &SoundManager::editNameForDeviceOnKyZidurAsked, device,
            &ThreadKyZidur::changeSoundNameForDevice);
    connect(this, &SoundManager::editPresetsOnKyZidurAsked, device, &ThreadKyZidur::changeSoundPresets);
    connect(this, &SoundManager::soundsReadyForSavingOnKyZidur, device, &ThreadKyZidur::saveSoundIntoKyZidur);
    connect(this, &SoundManager::replaceAllSoundsInKyZidurAsked, device,
            &ThreadKyZidur::replaceAllSoundsInKyZidur);
    connect(this, &SoundManager::moveSoundInDeviceAsked, device, &ThreadKyZidur::moveSoundInDevice);
    connect(this, &SoundManager::removeAllSoundsFromKyZidurAsked, device,
            &ThreadKyZidur::removeAllSoundsFromKyZidur);
    // The instrument's answers come at three levels: the instrument itself, the display data of
    // all its sounds together, and a single sound named by serial number and position.
    connect(device, &ThreadKyZidur::kyZidurInfosReady, this, &SoundManager::addDeviceSoundList);
    connect(device, &ThreadKyZidur::deviceUnplugged, this, &SoundManager::removeDeviceSoundList);
    connect(device, &ThreadKyZidur::importAllSoundsDisplayDataFinished, this,
            &SoundManager::addKyZidurSoundModel);
    connect(device, &ThreadKyZidur::importSoundDisplayDataFinished, this,
            &SoundManager::updateKyZidurSoundModelDisplayData);
    connect(device, &ThreadKyZidur::importSoundFinished, this, &SoundManager::updateKyZidurSoundModel);
    // The connection and busy states go to the default list model; m_listModel receives the lists
    // added, renamed and removed in the database.
    connect(device, &ThreadKyZidur::deviceConnectedChanged, m_defaultListModel,
            &ListModel::setDeviceListConnected);
    connect(device, &ThreadKyZidur::criticalOperation, m_defaultListModel, &ListModel::setDeviceListBusy);
}

int SoundManager::nbSoundUpdates() const
{
    // Adds the library's count to that of each instrument: 2 in the library and 1 and 3 on two
    // instruments give 6. The game model is not counted.
    int count = m_soundModel->nbUpdatesAvailable();
    for (KySoundModel *model : m_deviceModels) {
        count += model ? model->nbUpdatesAvailable() : 0;
    }
    return count;
}

bool SoundManager::isCheckingUpdates() const
{
    return m_updateHandler->state() == KySoundsUpdateHandler::State_Checking;
}

bool SoundManager::isDownloadingUpdates() const
{
    return m_updateHandler->state() == KySoundsUpdateHandler::State_Updating;
}

QObject *SoundManager::editionSound() const
{
    return m_editionSound;
}

bool SoundManager::showAdvancedEditionData() const
{
    // Read from the settings on each call, so there is no member to keep in step with the stored
    // value.
    return QSettings().value(QStringLiteral("sounds/showAdvancedEditionData"), false).toBool();
}

void SoundManager::setShowAdvancedEditionData(bool value)
{
    QSettings settings;
    const QString key = QStringLiteral("sounds/showAdvancedEditionData");
    // A missing key counts as a change. The first call with false therefore writes the key and
    // emits the signal, although the getter already answered false; a second such call does
    // nothing.
    if (settings.contains(key) && settings.value(key).toBool() == value) {
        return;
    }
    settings.setValue(key, value);
    emit showAdvancedEditionDataChanged(value);
}

KySoundModel *SoundManager::getDeviceSoundModel(const QString &serialNumber) const
{
    // value() answers null for an unknown serial number and, unlike operator[], does not insert an
    // entry for it.
    return m_deviceModels.value(serialNumber);
}

KySoundProxyModel *SoundManager::getDeviceSoundProxyModel(const QString &serialNumber) const
{
    return m_deviceProxies.value(serialNumber);
}

QList<QPointer<KySoundObject>> SoundManager::getAllSoundsInLibrary() const
{
    return m_soundModel->getObjects();
}

// The one place that ties a list type to a model, so getModelFromList and getProxyModelFromList
// cannot disagree. A new list type must be added here, or both answer null for it.
SoundManager::ListSource SoundManager::sourceOfList(KyListObject *list)
{
    if (!list)
        return ListSource::None;
    switch (list->type()) {
    case KyList::Custom:
    case KyList::All:
    case KyList::Official:
    case KyList::Shared:
    case KyList::Official2:
        return ListSource::Library;
    case KyList::Games:
        return ListSource::Games;
    case KyList::Device:
        // Without a serial number no instrument can be looked up, so the list is logged and
        // treated as having no source.
        if (list->deviceSerialNumber().isEmpty()) {
            qCCritical(LOG_CAT_SOUND) << "Empty serial associated to List_Device" << list->name();
            return ListSource::None;
        }
        return ListSource::Device;
    default:
        return ListSource::None;
    }
}

KySoundModel *SoundManager::getModelFromList(KyListObject *list) const
{
    switch (sourceOfList(list)) {
    case ListSource::Library:
        return m_soundModel;
    case ListSource::Games:
        return m_gameSoundModel;
    case ListSource::Device:
        // The list cannot be null here, since sourceOfList answers None for a null list.
        return getDeviceSoundModel(list->deviceSerialNumber());
    case ListSource::None:
        break;
    }
    return nullptr;
}

KySoundProxyModel *SoundManager::getProxyModelFromList(KyListObject *list) const
{
    switch (sourceOfList(list)) {
    case ListSource::Library:
        return m_soundProxy;
    case ListSource::Games:
        return m_gameSoundProxy;
    case ListSource::Device:
        return getDeviceSoundProxyModel(list->deviceSerialNumber());
    case ListSource::None:
        break;
    }
    return nullptr;
}

// QML takes ownership of an object without a parent that an invokable returns, so a model handed
// out here needs a parent to stay under C++ control.
QObject *SoundManager::getDeviceSoundModelForQML(QString serialNumber)
{
    return getDeviceSoundModel(serialNumber);
}

QObject *SoundManager::getDeviceSoundProxyModelForQML(QString serialNumber)
{
    return getDeviceSoundProxyModel(serialNumber);
}

QStringList SoundManager::getCategoriesFromTypeForQML(int type)
{
    return KyInstrumentInfo::getCategoriesFromType(type);
}

QStringList SoundManager::getCategoryNamesFromTypeForQML(int type)
{
    QStringList names;
    // Adds one name for each category, without merging equal names, so a position chosen in this
    // list can be used in getCategoriesFromTypeForQML.
    for (const QString &category : KyInstrumentInfo::getCategoriesFromType(type))
        names << KySoundObject::categoryDisplayName(category);
    return names;
}

QObject *SoundManager::getSoundFromIndexInDeviceForQML(int index, QString serialNumber)
{
    if (serialNumber.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "Empty serial";
        return nullptr;
    }
    KySoundModel *model = getDeviceSoundModel(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Can't find model for serial number" << serialNumber;
        return nullptr;
    }
    // The index is a row of the unfiltered instrument model, so slots hidden by the proxy count
    // too. With 10 rows, 0 to 9 are accepted.
    if (index < 0 || index >= model->rowCount()) {
        qCCritical(LOG_CAT_SOUND) << "Model index invalid";
        return nullptr;
    }
    return model->objectAt(index);
}

QVariantList SoundManager::getSoundsInListForQML(KyListObject *list)
{
    // Reads the source model and not the proxy, so the filter and sort order of the view do not
    // apply to the answer.
    KySoundModel *model = getModelFromList(list);
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Can't find model for list" << (list ? list->name() : QString());
        return {};
    }
    QVariantList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Stored as a QObject pointer, which QVariant and QML handle without a registration of the
        // row type.
        rows.append(QVariant::fromValue<QObject *>(model->objectAt(row)));
    }
    return rows;
}

QVariantList SoundManager::getSoundsInDeviceForQML(QString serialNumber)
{
    KySoundModel *model = getDeviceSoundModel(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Can't find model for device" << serialNumber;
        return {};
    }
    QVariantList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.append(QVariant::fromValue<QObject *>(model->objectAt(row)));
    }
    return rows;
}

QObject *SoundManager::getModelFromListForQML(KyListObject *list)
{
    return list ? getModelFromList(list) : nullptr;
}

void SoundManager::handleDBChanged(QList<KyModelDisplayData> soundList, QVector<KyListPtr> listList)
{
    m_soundModel->resetModelFromDisplayData(soundList);
    m_listModel->resetListModelFromLists(listList);
    // Emitted only after both resets, so that a receiver finds the new sounds together with the
    // new lists.
    emit modelsHaveBeenReset();
    QMap<int, Version> officialVersions;
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
    for (const KyModelDisplayData &data : qAsConst(soundList)) {
        using Other = KyModelDisplayData::OtherData;
        const Other &other = data.otherData();
        // A row without a user id reads as 0 and is passed over as not official.
        if (other.value(Other::UserID, 0) != 1) {
            continue;
        }
        // The stored whole number becomes the first part of the version: InstrVersion 7 gives
        // Version(7, 0, 0, ...). The map has one entry for each id, so if an id occurs twice, the
        // later row replaces the earlier one.
        officialVersions.insert(other.value(Other::Id, 0),
                                Version(other.value(Other::InstrVersion, 0), 0, 0, QString()));
    }
    m_updateHandler->checkUpdates(officialVersions);
}

void SoundManager::handleDBGameSoundsChanged(QList<KyModelDisplayData> soundList)
{
    // Resets the game sounds alone: the lists and the official versions stay as they are, and
    // modelsHaveBeenReset is not emitted.
    m_gameSoundModel->resetModelFromDisplayData(soundList);
}

void SoundManager::handleSoundHasBeenDeletedInDatabase(int soundDatabaseId)
{
    // The database names the sound by its own id, and the row is looked up at this moment because
    // row numbers shift as sounds come and go.
    const int row = m_soundModel->getSoundRowFromDatabaseId(soundDatabaseId);
    if (row == -1) {
        qCCritical(LOG_CAT_SOUND) << "Sound not found";
        return;
    }
    m_soundModel->removeRows(row, 1);
}

namespace {
// If the model's answer does not hold a list pointer, value() gives a null one, so a caller that
// dereferences the result has to test it first.
KyListConstPtr listAtRow(ListModel *model, int index)
{
    return model->data(model->index(index), ListModel::RecordRole).value<KyListConstPtr>();
}
} // namespace

void SoundManager::handleDefaultListSelectionChanged(int index)
{
    // -1 stands for no selection and is ignored without a log entry, so the proxy goes on showing
    // the last list. Other values outside the rows are logged as errors.
    if (index == -1) {
        return;
    }
    if (index < 0 || index >= m_defaultListModel->rowCount()) {
        qCCritical(LOG_CAT_SOUND) << "index invalid";
        return;
    }
    m_soundProxy->setFilteringList(listAtRow(m_defaultListModel, index));
}

void SoundManager::handleCustomListSelectionChanged(int index)
{
    if (index == -1) {
        return;
    }
    if (index < 0 || index >= m_listModel->rowCount()) {
        qCCritical(LOG_CAT_SOUND) << "index invalid";
        return;
    }
    // Sets the same proxy as the default lists do, so whichever of the two selections came last
    // decides what is shown.
    m_soundProxy->setFilteringList(listAtRow(m_listModel, index));
}

void SoundManager::handleListModelDataChanged(const QModelIndex &topLeft, const QModelIndex &)
{
    // Only the list shown is re-applied: renaming another list must not switch the view to it.
    const KyListConstPtr changed = listAtRow(m_listModel, topLeft.row());
    const KyListConstPtr shown = m_soundProxy->filteringList();
    // Compares addresses, not names: only the very record the proxy filters by counts as the list
    // shown. The null tests cover a row without a list and a proxy that has no filter yet.
    if (!changed || !shown || changed.data() != shown.data()) {
        return;
    }
    m_soundProxy->setFilteringList(changed);
}
