/*
 * Serves ky-musics as rows to the views, on top of a list base class that holds the objects and
 * the shared roles. Edits of stored musics arrive keyed by database id: the slots for one music
 * look up its row, log and drop an unknown id, then change the object, while the slots for many
 * musics hand the work to helpers of the base class.
 */
#include "KyMusicModel.h"

#include "KyLogging.h"

KyMusicModel::KyMusicModel(QObject *parent, int nbSlots)
    : KyAbstractListModel<KyMusic, KyMusicObject>(parent)
{
    insertRows(0, nbSlots);
    // Slots filling or emptying change the count of shown rows without adding rows.
    connect(this, &QAbstractItemModel::dataChanged, this, &KyAbstractListModel_NoTemplate::rowsChanged);
}

QHash<int, QByteArray> KyMusicModel::roleNames() const
{
    // Starts from the base class's names, as the views would otherwise lose the shared roles.
    QHash<int, QByteArray> names = KyAbstractListModel<KyMusic, KyMusicObject>::roleNames();
    names.insert(IndexInDeviceRole, "indexInDevice");
    names.insert(SizeRole, "size");
    names.insert(SizeStrRole, "sizeStr");
    names.insert(AssociatedGameIdRole, "associatedGameId");
    names.insert(AssociatedGameStrRole, "associatedGameStr");
    return names;
}

QVariant KyMusicModel::dataForOtherRoles(KyMusicObject *object, int role) const
{
    switch (role) {
    case IndexInDeviceRole:
        // Shown counting from 1: a stored index of 0 reads as 1, and -1 reads as 0.
        return object->indexInDevice() + 1;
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

int KyMusicModel::rows() const
{
    return validRows();
}

int KyMusicModel::getMusicRowFromDatabaseId(int databaseId) const
{
    return rowFromDatabaseId(databaseId);
}

// Looks for the exact title, case included. Null and invalid rows are passed over, and an empty
// title is never found.
bool KyMusicModel::containsMusicWithTitle(const QString &title) const
{
    if (title.isEmpty()) {
        return false;
    }
    for (const KyMusicObject *object : m_objects) {
        if (object && object->isValid() && object->displayString() == title) {
            return true;
        }
    }
    return false;
}

// This and setRowDisplayData() both use EditRole, so only the type held in the variant tells a
// full record from display data.
void KyMusicModel::setRowData(int row, const KyMusicPtr &music)
{
    setData(index(row), QVariant::fromValue(music), Qt::EditRole);
}

void KyMusicModel::setRowDisplayData(int row, const KyModelDisplayData &displayData)
{
    setData(index(row), QVariant::fromValue(displayData), Qt::EditRole);
}

KyMusicObject *KyMusicModel::liveObjectAt(int row) const
{
    KyMusicObject *object = objectAt(row);
    if (!object) {
        qCCritical(LOG_CAT_MUSIC) << "Music at row" << row << "is null in model";
    }
    return object;
}

void KyMusicModel::addMusic(KyModelDisplayData music)
{
    auto *object = new KyMusicObject(music, this);
    // The row is added at the end: with 7 rows the first and last new index are both 7. The append
    // has to stay between the begin and end calls, or views would read a count that does not match
    // the rows announced.
    beginInsertRows(QModelIndex(), m_objects.size(), m_objects.size());
    m_objects.append(object);
    endInsertRows();
}

void KyMusicModel::editMusicLists(int musicId, QStringList newLists)
{
    qCDebug(LOG_CAT_MUSIC) << musicId << newLists;
    const int row = getMusicRowFromDatabaseId(musicId);
    if (row == -1) {
        qCWarning(LOG_CAT_MUSIC) << "Music not found in model" << musicId;
        return;
    }
    KyMusicObject *object = liveObjectAt(row);
    if (!object) {
        return;
    }
    object->setLists(newLists);
    // The object was changed directly and not through the model's setData(), so the views have to
    // be told here.
    emit dataChanged(index(row), index(row));
}

void KyMusicModel::editMusicData(KyMusicPtr data)
{
    if (!data) {
        qCCritical(LOG_CAT_MUSIC) << "Music given in parameter is null";
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << data->getSongName();
    const int row = getMusicRowFromDatabaseId(data->databaseId());
    if (row == -1) {
        qCWarning(LOG_CAT_MUSIC) << "Music not found in model" << data->databaseId();
        return;
    }
    KyMusicObject *object = liveObjectAt(row);
    if (!object) {
        return;
    }
    // The record goes in before the loading mark is lowered, so whoever reacts to the mark finds
    // the data in place.
    object->setData(data);
    object->setIsLoading(false);
    emit dataChanged(index(row), index(row));
}

void KyMusicModel::setMusicCorrupted(KyModelDisplayData musicDisplayData)
{
    qCDebug(LOG_CAT_MUSIC) << musicDisplayData;
    const int row = getMusicRowFromDatabaseId(musicDisplayData.databaseId());
    if (row == -1) {
        qCWarning(LOG_CAT_MUSIC) << "Music not found in model" << musicDisplayData;
        return;
    }
    setRowDisplayData(row, musicDisplayData);
}

void KyMusicModel::editMusicsLists(KyItemLists lists)
{
    // The number of records without a row comes back, so one log line covers the whole batch.
    if (const int missing = setListsOfRecords(lists)) {
        qCWarning(LOG_CAT_MUSIC) << missing << "of" << lists.size() << "ky-musics not found in model";
    }
}

void KyMusicModel::removeMusics(QList<int> musicIds)
{
    // All ids are turned into rows before anything is removed, since each removal shifts the rows
    // after it: once row 2 is gone, row 5 is row 4.
    removeRowsInRuns(rowsOfDatabaseIds(musicIds));
}

void KyMusicModel::leaveCommunity(QList<int> musicIds)
{
    leaveCommunityOfRecords(musicIds);
}
