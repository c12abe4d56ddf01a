/*
 * Holds the ky-music models and list models that QML works with, and links them to the two worker
 * singletons, ThreadLocal and ThreadKyZidur. Requests leave as signals of this class, and results
 * come back either to a handler here or straight to a model. Library, game and device ky-musics
 * have separate models, each with a proxy that filters and sorts it; device ones are found by
 * serial number. A KyListObject is first mapped to one of these sources, then to its model or
 * proxy. Selecting a list changes the filter of the library proxy.
 */
#include "MusicManager.h"

#include "KyListObject.h"
#include "KyLogging.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "ListModel.h"
#include "ThreadKyZidur.h"

MusicManager::MusicManager(QObject *parent)
    : QObject(parent)
    , m_editionMusic(new KyMusicObject(this))
{
    m_musicModel = new KyMusicModel(this, 0);
    m_musicProxy = new KyMusicProxyModel(this);
    m_musicProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_musicProxy->setSourceModel(m_musicModel);

    // Game ky-musics get a model of their own, so resetting them in handleDBGameMusicsChanged
    // leaves the library rows alone.
    m_gameMusicModel = new KyMusicModel(this, 0);
    m_gameMusicProxy = new KyMusicProxyModel(this);
    m_gameMusicProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_gameMusicProxy->setSourceModel(m_gameMusicModel);

    m_libraryList = KyListPtr::create(tr("My ky-musics"), KyList::All);
    const KyListPtr shared = KyListPtr::create(tr("Community's ky-musics"), KyList::Shared);
    const KyListPtr games = KyListPtr::create(tr("va-reze's ky-musics"), KyList::Games);
    m_defaultListModel = new ListModel(this);
    // The order here fixes the starting rows: 0 for the library, 1 for the community, 2 for the
    // games. handleDefaultListSelectionChanged receives such a row number.
    m_defaultListModel->resetListModelFromLists({m_libraryList, shared, games});
    // The selection handlers change the filter of m_musicProxy, so this proxy stays on the games
    // list whatever the user selects.
    m_gameMusicProxy->setFilteringList(games);

    m_listModel = new ListModel(this);
    // Custom lists live apart from the default ones. This connection lets an edit of the list
    // being shown reach the library filter.
    connect(m_listModel, &QAbstractItemModel::dataChanged, this, &MusicManager::handleListModelDataChanged);

    // Has to come after the models are created, as several connections use them as receivers and
    // Qt refuses to connect to a null object.
    connectWorkers();
}

// The models, proxies and edition object are created with this manager as parent, so QObject
// deletes them with it.
MusicManager::~MusicManager() = default;

void MusicManager::connectWorkers()
{
    // When sender and receiver live in different threads, Qt queues the call and copies its
    // arguments, which takes registered types. A new signal with a custom argument type needs its
    // registration here too, or a queued call may be dropped at run time.
    qRegisterMetaType<KyListPtr>("KyListPtr");
    qRegisterMetaType<KyListConstPtr>("KyListConstPtr");
    qRegisterMetaType<QVector<KyListPtr>>("QVector<KyListPtr>");
    qRegisterMetaType<QVector<KyMusicPtr>>("QVector<KyMusicPtr>");
    qRegisterMetaType<QVector<KyMusicConstPtr>>("QVector<KyMusicConstPtr>");
    qRegisterMetaType<QList<KyModelDisplayData>>("QList<KyModelDisplayData>");
    qRegisterMetaType<KyModelDisplayData>("KyModelDisplayData");
    qRegisterMetaType<ThreadLocal::ConflictResolution>("ThreadLocal::ConflictResolution");
    qRegisterMetaType<KyMusicPtr>("KyMusicPtr");
    qRegisterMetaType<KyMusicConstPtr>("KyMusicConstPtr");
    qRegisterMetaType<QVector<KyLibraryItem>>("QVector<KyLibraryItem>");
    qRegisterMetaType<KyItemLists>("KyItemLists");

    ThreadLocal *local = ThreadLocal::getInstance();
    // The handlers of this class serve results that need more than one step, such as finding a row
    // from an id; the others go directly to the model slot that applies them.
    connect(local, &ThreadLocal::localMusicsReady, this, &MusicManager::handleDBChanged);
    connect(local, &ThreadLocal::localGameMusicsReady, this, &MusicManager::handleDBGameMusicsChanged);
    connect(local, &ThreadLocal::musicHasBeenDeleted, this,
            &MusicManager::handleMusicHasBeenDeletedInDatabase);
    connect(local, &ThreadLocal::musicHasBeenAdded, m_musicModel, &KyMusicModel::addMusic);
    connect(local, &ThreadLocal::musicDataHasBeenEdited, m_musicModel, &KyMusicModel::editMusicData);
    connect(local, &ThreadLocal::musicSaveEnded, this, &MusicManager::handleMusicSaveEnded);
    connect(local, &ThreadLocal::musicCorrupted, m_musicModel, &KyMusicModel::setMusicCorrupted);
    connect(local, &ThreadLocal::musicListsHaveChanged, m_musicModel, &KyMusicModel::editMusicLists);
    connect(local, &ThreadLocal::musicsListsHaveChanged, m_musicModel, &KyMusicModel::editMusicsLists);
    connect(local, &ThreadLocal::musicsHaveBeenDeleted, m_musicModel, &KyMusicModel::removeMusics);
    connect(local, &ThreadLocal::musicsLeftCommunity, m_musicModel, &KyMusicModel::leaveCommunity);
    connect(local, &ThreadLocal::musicListHasBeenAdded, m_listModel, &ListModel::addList);
    connect(local, &ThreadLocal::musicListHasBeenRenamed, m_listModel, &ListModel::renameList);
    connect(local, &ThreadLocal::musicListHasBeenRemoved, m_listModel, &ListModel::removeList);
    // From here on the direction is reversed: this class emits a request and the worker carries it
    // out. The models change when the worker's result signals arrive, not when the request is
    // sent.
    connect(this, &MusicManager::importMusicsFromOutsideAsked, local, &ThreadLocal::addNewMusics);
    connect(this, &MusicManager::importMusicFromOutsideAsked, local, &ThreadLocal::addNewMusic);
    connect(this, &MusicManager::editTitleAsked, local, &ThreadLocal::editMusicName);
    connect(this, &MusicManager::editDataAsked, local, &ThreadLocal::editMusicData);
    connect(this, &MusicManager::deleteMusicsAsked, local, &ThreadLocal::deleteMusics);
    connect(this, &MusicManager::createNewMusicListAsked, local, &ThreadLocal::createNewMusicList);
    connect(this, &MusicManager::removeMusicListAsked, local, &ThreadLocal::removeMusicList);
    connect(this, &MusicManager::renameMusicListAsked, local, &ThreadLocal::renameMusicList);
    connect(this, &MusicManager::moveMusicListAsked, local, &ThreadLocal::moveMusicList);
    connect(this, &MusicManager::addMusicsToListFromDBAsked, local, &ThreadLocal::addMusicsToList);
    connect(this, &MusicManager::removeMusicsFromListAsked, local, &ThreadLocal::removeMusicsFromList);
    connect(this, &MusicManager::removeMusicsFromCommunityListAsked, local,
            &ThreadLocal::removeMusicsFromCommunityList);

    qRegisterMetaType<KyDevicePtr>("KyDevicePtr");
    qRegisterMetaType<QVector<QPair<KyMusicConstPtr, int>>>("QVector<QPair<KyMusicConstPtr, int> >");
    ThreadKyZidur *device = ThreadKyZidur::getInstance();
    connect(this, &MusicManager::removeMusicFromDeviceAsked, device, &ThreadKyZidur::removeMusicFromKyZidur);
    connect(this, &MusicManager::editTitleOnKyZidurAsked, device, &ThreadKyZidur::renameMusic);
    connect(this, &MusicManager::musicsReadyForSavingOnKyZidur, device, &ThreadKyZidur::saveMusicIntoKyZidur);
    connect(this, &MusicManager::moveMusicInDeviceAsked, device, &ThreadKyZidur::moveMusicInDevice);
    connect(device, &ThreadKyZidur::kyZidurInfosReady, this, &MusicManager::addDeviceMusicList);
    connect(device, &ThreadKyZidur::deviceUnplugged, this, &MusicManager::removeDeviceMusicList);
    connect(device, &ThreadKyZidur::importAllMusicsDisplayDataFinished, this,
            &MusicManager::addKyZidurMusicModel);
    connect(device, &ThreadKyZidur::importMusicDisplayDataFinished, this,
            &MusicManager::updateKyZidurMusicModelDisplayData);
    connect(device, &ThreadKyZidur::importMusicFinished, this, &MusicManager::updateKyZidurMusicModel);
    // Connection and busy states go to the default list model, not to m_listModel, which holds the
    // custom lists.
    connect(device, &ThreadKyZidur::deviceConnectedChanged, m_defaultListModel,
            &ListModel::setDeviceListConnected);
    connect(device, &ThreadKyZidur::criticalOperation, m_defaultListModel, &ListModel::setDeviceListBusy);
}

// The object stays a child of this manager, so callers must not delete it.
QObject *MusicManager::editionMusic() const
{
    return m_editionMusic;
}

namespace {

enum class ListSource { None, Library, Games, Device };

// Custom, All and Shared lists are all views of the library and differ by filter, so they share
// one source. Null lists, unknown types and device lists without a serial number give None, which
// the callers turn into a null model or proxy.
ListSource sourceOfList(KyListObject *list)
{
    // Must stay ahead of the log line, which already reads the list.
    if (!list) {
        return ListSource::None;
    }
    qCDebug(LOG_CAT_MUSIC) << list->name();
    switch (list->type()) {
    case KyList::Custom:
    case KyList::All:
    case KyList::Shared:
        return ListSource::Library;
    case KyList::Games:
        return ListSource::Games;
    case KyList::Device:
        // Device models are looked up by serial number, so a device list without one can't be
        // matched to a model.
        if (list->deviceSerialNumber().isEmpty()) {
            qCCritical(LOG_CAT_MUSIC) << "Empty serial associated to List_Device" << list->name();
            return ListSource::None;
        }
        return ListSource::Device;
    default:
        return ListSource::None;
    }
}

// The result is null when the role yields no such record, so a caller that reads the list has to
// check it first, as handleListModelDataChanged does.
KyListConstPtr listAtRow(ListModel *model, int index)
{
    return model->data(model->index(index), ListModel::RecordRole).value<KyListConstPtr>();
}

// Rows come in the order of the source model, before any proxy filtering or sorting.
QVariantList objectsOf(const KyMusicModel *model)
{
    QVariantList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The explicit QObject pointer type makes the variant hold an object whose properties QML
        // can read.
        rows.append(QVariant::fromValue<QObject *>(model->objectAt(row)));
    }
    return rows;
}

} // namespace

KyMusicModel *MusicManager::getModelFromList(KyListObject *list) const
{
    switch (sourceOfList(list)) {
    case ListSource::Library:
        return m_musicModel;
    case ListSource::Games:
        return m_gameMusicModel;
    case ListSource::Device:
        // An unknown serial number gives null here, so callers check the model before use.
        return m_deviceModels.value(list->deviceSerialNumber());
    case ListSource::None:
        break;
    }
    return nullptr;
}

// The library proxy has a single filter at a time. Its row numbers therefore belong to the list
// currently set as its filter, and rows taken before a change of selection may point to other
// ky-musics afterwards.
KyMusicProxyModel *MusicManager::getProxyModelFromList(KyListObject *list) const
{
    switch (sourceOfList(list)) {
    case ListSource::Library:
        return m_musicProxy;
    case ListSource::Games:
        return m_gameMusicProxy;
    case ListSource::Device:
        return m_deviceProxies.value(list->deviceSerialNumber());
    case ListSource::None:
        break;
    }
    return nullptr;
}

// The indexes are rows of the proxy, as the user sees them, not rows of the source model. Rows
// that can't be resolved are logged and skipped: for indexes 0 and 7 in a view of five rows, the
// result holds just the object of row 0. Positions in the result may thus differ from positions in
// the input.
QList<QPointer<KyMusicObject>> MusicManager::getMusicsFromIndexesInList(const QList<int> &indexes,
                                                                        KyListObject *list) const
{
    const QString name = list ? list->name() : QString();
    qCDebug(LOG_CAT_MUSIC) << indexes.size() << "rows of" << name;
    KyMusicProxyModel *proxy = getProxyModelFromList(list);
    if (!proxy) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find model for list" << name;
        return {};
    }
    QList<QPointer<KyMusicObject>> rows;
    for (int row : indexes) {
        const QModelIndex index = proxy->index(row, 0);
        if (!index.isValid()) {
            qCCritical(LOG_CAT_MUSIC) << "Index invalid :" << row;
            continue;
        }
        auto *object = qobject_cast<KyMusicObject *>(index.data(KyMusicModel::ObjectRole).value<QObject *>());
        if (!object) {
            qCCritical(LOG_CAT_MUSIC) << "No music at index" << row << "in list" << name;
            continue;
        }
        // Stored as a QPointer, which turns null if the object is destroyed, for instance by a
        // model reset. Code that keeps the result has to test each entry before using it.
        rows.append(object);
    }
    return rows;
}

// Goes to the device's source model, so the proxy's filter doesn't limit the result.
QList<QPointer<KyMusicObject>> MusicManager::getMusicsInDevice(const QString &serialNumber) const
{
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "deviceModel null" << serialNumber;
        return {};
    }
    return model->getObjects();
}

QObject *MusicManager::getKyZidurMusicModel(QString serialNumber)
{
    qCDebug(LOG_CAT_MUSIC) << serialNumber;
    return m_deviceModels.value(serialNumber);
}

QObject *MusicManager::getKyZidurMusicProxyModel(QString serialNumber)
{
    qCDebug(LOG_CAT_MUSIC) << serialNumber;
    return m_deviceProxies.value(serialNumber);
}

// Here the index is a row of the source model, unlike in getMusicsFromIndexesInList. With a sorted
// view the same number can mean another ky-music, so a row of the proxy has to be mapped to the
// source first.
QObject *MusicManager::getMusicFromIndexInDeviceForQML(int index, QString serialNumber)
{
    qCDebug(LOG_CAT_MUSIC) << index << serialNumber;
    if (serialNumber.isEmpty()) {
        qCCritical(LOG_CAT_MUSIC) << "Empty serial";
        return nullptr;
    }
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find model for serial number" << serialNumber;
        return nullptr;
    }
    // For a model of five rows, 0 to 4 pass, while -1 and 5 are logged and give null.
    if (index < 0 || index >= model->rowCount()) {
        qCCritical(LOG_CAT_MUSIC) << "Model index invalid";
        return nullptr;
    }
    return model->objectAt(index);
}

QVariantList MusicManager::getMusicsInListForQML(KyListObject *list)
{
    KyMusicModel *model = getModelFromList(list);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find model for list" << (list ? list->name() : QString());
        return {};
    }
    return objectsOf(model);
}

QVariantList MusicManager::getMusicsInDeviceForQML(QString serialNumber)
{
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find model for device" << serialNumber;
        return {};
    }
    return objectsOf(model);
}

void MusicManager::handleDBChanged(QList<KyModelDisplayData> musicList, QVector<KyListPtr> listList)
{
    qCDebug(LOG_CAT_MUSIC) << musicList.size() << listList.size();
    m_musicModel->resetModelFromDisplayData(musicList);
    m_listModel->resetListModelFromLists(listList);
    // Emitted once both models are filled, so that a receiver finds the new ky-musics together
    // with the new lists.
    emit modelsHaveBeenReset();
}

void MusicManager::handleDBGameMusicsChanged(QList<KyModelDisplayData> musicList)
{
    qCDebug(LOG_CAT_MUSIC) << musicList.size();
    m_gameMusicModel->resetModelFromDisplayData(musicList);
}

void MusicManager::handleMusicHasBeenDeletedInDatabase(int musicDatabaseId)
{
    qCDebug(LOG_CAT_MUSIC) << musicDatabaseId;
    // The worker names a ky-music by database id while the model removes by row, so the row is
    // looked up at the time of removal. A result of -1 means the id isn't in the model, and
    // nothing is removed.
    const int row = m_musicModel->getMusicRowFromDatabaseId(musicDatabaseId);
    if (row == -1) {
        qCCritical(LOG_CAT_MUSIC) << "Music not found";
        return;
    }
    m_musicModel->removeRows(row, 1);
}

void MusicManager::handleMusicHasChangedInDatabase(KyMusicPtr music)
{
    // The log line below reads the record, so null has to be ruled out first.
    if (!music) {
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << music->databaseId() << music->getSongName();
    const int row = m_musicModel->getMusicRowFromDatabaseId(music->databaseId());
    if (row == -1) {
        qCCritical(LOG_CAT_MUSIC) << "Music not found";
        return;
    }
    m_musicModel->setRowData(row, music);
}

void MusicManager::handleDefaultListSelectionChanged(int index)
{
    qCDebug(LOG_CAT_MUSIC) << index;
    // An index of -1 means no selection and isn't an error. Both selection handlers set the same
    // filter, so ignoring -1 keeps a view that loses its selection from undoing the choice made in
    // the other.
    if (index == -1) {
        return;
    }
    // With the three starting lists, 0 to 2 are accepted and 3 is logged, leaving the current
    // filter in place.
    if (index < 0 || index >= m_defaultListModel->rowCount()) {
        qCCritical(LOG_CAT_MUSIC) << "index invalid";
        return;
    }
    m_musicProxy->setFilteringList(listAtRow(m_defaultListModel, index));
}

// Works like handleDefaultListSelectionChanged but reads the row from the custom lists, so the
// same index stands for a different list here.
void MusicManager::handleCustomListSelectionChanged(int index)
{
    qCDebug(LOG_CAT_MUSIC) << index;
    if (index == -1) {
        return;
    }
    if (index < 0 || index >= m_listModel->rowCount()) {
        qCCritical(LOG_CAT_MUSIC) << "index invalid";
        return;
    }
    m_musicProxy->setFilteringList(listAtRow(m_listModel, index));
}

void MusicManager::handleListModelDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    qCDebug(LOG_CAT_MUSIC) << topLeft << bottomRight;
    // Only the list shown is re-applied: renaming another list must not switch the view to it.
    const KyListConstPtr changed = listAtRow(m_listModel, topLeft.row());
    const KyListConstPtr shown = m_musicProxy->filteringList();
    // Compares the addresses of the records, not their names, so two lists with the same name are
    // not confused. A null on either side ends the handler, as there is then nothing to re-apply.
    if (!changed || !shown || changed.data() != shown.data()) {
        return;
    }
    m_musicProxy->setFilteringList(changed);
}
