/*
 * Lists ze-vorods for views, one KySoundObject per row, and answers the sound-specific roles from
 * that object. The editing slots find a row by database id, or by its slot in an instrument,
 * change the object and announce the row with dataChanged, which the constructor also forwards as
 * rowsChanged. Changes of many rows are handed to the bulk methods of the base class. A row's
 * object can be null, so the code tests it before use.
 */
#include "KySoundModel.h"

#include "KyLogging.h"
#include "NotificationHandler.h"

KySoundModel::KySoundModel(QObject *parent, int numberOfSlots)
    : KyAbstractListModel<KySound, KySoundObject>(parent)
{
    insertRows(0, numberOfSlots);
    // Slots filling or emptying change the count of shown rows without adding rows.
    connect(this, &QAbstractItemModel::dataChanged, this, &KyAbstractListModel_NoTemplate::rowsChanged);
}

QHash<int, QByteArray> KySoundModel::roleNames() const
{
    // The base class's names are kept and extended. A role added here also needs a case in
    // dataForOtherRoles, which otherwise answers it with an invalid QVariant.
    QHash<int, QByteArray> names = KyAbstractListModel<KySound, KySoundObject>::roleNames();
    names.insert(IndexInDeviceRole, "indexInDevice");
    names.insert(IdRole, "id");
    names.insert(DefaultSlotLRole, "defaultSlotL");
    names.insert(DefaultSlotSRole, "defaultSlotS");
    names.insert(InstrTypeRole, "instrType");
    names.insert(InstrTypeStrRole, "instrTypeStr");
    names.insert(CategoryRole, "category");
    names.insert(CategoryStrRole, "categoryStr");
    names.insert(SizeRole, "size");
    names.insert(SizeStrRole, "sizeStr");
    names.insert(AssociatedGameIdRole, "associatedGameId");
    names.insert(AssociatedGameStrRole, "associatedGameStr");
    return names;
}

QVariant KySoundModel::dataForOtherRoles(KySoundObject *object, int role) const
{
    switch (role) {
    case IndexInDeviceRole:
        // Views count slots from 1 while the object counts from 0: slot 0 is shown as 1, and an
        // object outside an instrument (-1) gives 0.
        return object->indexInDevice() + 1;
    case IdRole:
        return object->id();
    case DefaultSlotLRole:
        return object->defaultSlotL();
    case DefaultSlotSRole:
        return object->defaultSlotS();
    case InstrTypeRole:
        return object->instrType();
    case InstrTypeStrRole:
        return object->instrTypeStr();
    case CategoryRole:
        return object->category();
    case CategoryStrRole:
        return object->categoryStr();
    case SizeRole:
        return object->size();
    case SizeStrRole:
        return object->sizeStr();
    case AssociatedGameIdRole:
        return object->associatedGameId();
    case AssociatedGameStrRole:
        return object->associatedGameStr();
    default:
        return QVariant();
    }
}

int KySoundModel::rows() const
{
    // Counts the valid rows, so in a model of instrument slots it can be lower than the number of
    // rows.
    return validRows();
}

int KySoundModel::getSoundRowFromDatabaseId(int databaseId) const
{
    return rowFromDatabaseId(databaseId);
}

int KySoundModel::getSoundRowFromIndexInDevice(int indexInDevice) const
{
    // An index of -1 means "in no instrument". Without this test it would match the first object
    // that is in no instrument either.
    if (indexInDevice < 0) {
        return -1;
    }
    for (int row = 0; row < m_objects.size(); ++row) {
        if (m_objects.at(row) && m_objects.at(row)->indexInDevice() == indexInDevice) {
            return row;
        }
    }
    return -1;
}

bool KySoundModel::containsSound(const KySoundConstPtr &sound) const
{
    if (!sound) {
        return false;
    }
    // Two ze-vorods count as the same when their names are equal, case included; ids and content
    // play no part. Null and invalid rows are passed over.
    const QString name = sound->getName();
    for (const KySoundObject *object : m_objects) {
        if (object && object->isValid() && object->name() == name) {
            return true;
        }
    }
    return false;
}

void KySoundModel::resetModelFromObjects(const QList<QPointer<KySoundObject>> &objects)
{
    QList<KySoundObject *> alive;
    alive.reserve(objects.size());
    // Objects deleted since the list was made are left out, so later ones move up: from A, a
    // deleted one and B, the list handed on holds A at 0 and B at 1.
    for (const QPointer<KySoundObject> &object : objects) {
        if (object) {
            alive.append(object.data());
        }
    }
    resetObjects(alive);
}

void KySoundModel::setObjectAt(int row, KySoundObject *object)
{
    if (!object) {
        return;
    }
    // The model becomes the parent and so destroys the object with itself. A null object was
    // refused above, so this method can't be used to empty a slot.
    object->setParent(this);
    setData(index(row), QVariant::fromValue<QObject *>(object), Qt::EditRole);
}

KySoundObject *KySoundModel::liveObjectAt(int row) const
{
    KySoundObject *object = objectAt(row);
    if (!object) {
        qCCritical(LOG_CAT_SOUND) << "Sound at row" << row << "is null in model";
    }
    return object;
}

void KySoundModel::addSound(KyModelDisplayData sound)
{
    // Built from display data alone, the object holds no KySound until editSoundData brings one.
    auto *object = new KySoundObject(sound, this);
    if (object->userID() == 1) {
        object->setIsNew(true);
    }
    // First and last are the same index because one row is appended: with 5 rows present, both are
    // 5.
    beginInsertRows(QModelIndex(), m_objects.size(), m_objects.size());
    m_objects.append(object);
    endInsertRows();
}

void KySoundModel::editSoundLists(int soundId, QStringList newLists)
{
    const int row = getSoundRowFromDatabaseId(soundId);
    if (row == -1) {
        qCWarning(LOG_CAT_SOUND) << "Sound not found in model" << soundId;
        return;
    }
    KySoundObject *object = liveObjectAt(row);
    if (!object) {
        return;
    }
    object->setLists(newLists);
    // The object is changed directly and not through the model's setData, so views have to be told
    // here.
    emit dataChanged(index(row), index(row));
}

void KySoundModel::editSoundData(KySoundPtr data)
{
    if (!data) {
        qCCritical(LOG_CAT_SOUND) << "Sound given in parameter is null";
        return;
    }
    // A stored ze-vorod is found by its database id; one without an id (-1) is found by its slot
    // in the instrument.
    const int row = data->databaseId() != -1 ? getSoundRowFromDatabaseId(data->databaseId())
                                             : getSoundRowFromIndexInDevice(data->indexInDevice());
    if (row == -1) {
        qCWarning(LOG_CAT_SOUND) << "Sound not found in model" << data->databaseId();
        return;
    }
    KySoundObject *object = liveObjectAt(row);
    if (!object) {
        return;
    }
    if (object->isUpdatable()) {
        // These version checks must run before setData below, which replaces the version the row
        // reports. With the row at version 3, stored data of user 1 marks it as updated at version
        // 3 or 4, but not at 2.
        if (data->getUserID() == 1 && data->databaseId() != -1 &&
            data->getInstrVersion() >= object->instrVersion() && !object->isUpdated()) {
            object->setIsUpdated(true);
        }
        const KySoundPtr update = object->updateData();
        // The pending update is dropped, and the user told, only once the incoming data is at
        // least as recent as that update.
        if (update && data->getInstrVersion() >= update->getInstrVersion()) {
            object->setUpdateLogs(QString());
            object->setUpdateData(KySoundPtr());
            Notification *note = NotificationHandler::getInstance()->registerNewNotification(
                Notification::Sound, tr("The ze-vorod %1 has been updated!").arg(object->displayString()),
                50);
            if (note) {
                note->setDetails(QString());
                note->setDeleteAfterClosed(true);
                note->setHasCloseButton(true);
                note->open();
            }
        }
        object->setIsUpdatable(false);
    }
    object->setData(data);
    object->setIsLoading(false);
    emit dataChanged(index(row), index(row));
}

void KySoundModel::editSoundsLists(KyItemLists lists)
{
    // The base method's result is used as the count of entries that matched no row; a result of 0
    // logs nothing.
    if (const int missing = setListsOfRecords(lists)) {
        qCWarning(LOG_CAT_SOUND) << missing << "of" << lists.size() << "ze-vorods not found in model";
    }
}

void KySoundModel::removeSounds(QList<int> soundIds)
{
    removeRowsInRuns(rowsOfDatabaseIds(soundIds));
}

void KySoundModel::leaveCommunity(QList<int> soundIds)
{
    leaveCommunityOfRecords(soundIds);
}
