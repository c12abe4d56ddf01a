// Custom lists and the library operations of the ky-music page.
#include "KyLibraryText.h"
#include "KyListChooser.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyMusicDataGetter.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "KyNewListModal.h"
#include "ListModel.h"
#include "MessageDialog.h"
#include "MusicManager.h"

namespace {

// The signals of this page carry the list's record, not its row object, which the model may drop
// at any time. A null object gives a null record.
KyListConstPtr recordOf(KyListObject *list)
{
    return list ? KyListConstPtr(list->data()) : KyListConstPtr();
}

} // namespace

void MusicManager::on_createListButton_clicked()
{
    // The name only goes out as a signal here; no list is added to the model in this method.
    KyNewListModal::open(m_listModel, this,
                         [this](const QString &name) { emit createNewMusicListAsked(name); });
}

// Refuses an index outside the model and a list that is not a custom one, so the library and the
// other built-in lists cannot be removed this way.
void MusicManager::removeMusicList(int index)
{
    if (index < 0 || index >= m_listModel->rowCount()) {
        qCCritical(LOG_CAT_MUSIC) << "index not valid";
        return;
    }
    const QPointer<KyListObject> object = m_listModel->objectAt(index);
    // The record is taken before the question and sent afterwards, so the answer applies to the
    // list named in the box even if the model's rows change while it is open.
    const KyListConstPtr list = object ? recordOf(object) : KyListConstPtr();
    if (!list || list->getType() != KyList::Custom) {
        qCCritical(LOG_CAT_MUSIC) << "you can't delete default lists";
        return;
    }
    const int role = MessageDialog::question(
        tr("Remove List"),
        KyLibraryText::markup(tr("Are you sure that you want to remove list %1?"), {list->getName()}),
        tr("Note: the ky-musics in this list will not be deleted."), QString());
    // Only an explicit Yes removes the list; closing the box in another way leaves it.
    if (role == QMessageBox::YesRole) {
        emit removeMusicListAsked(list);
    }
}

// The name is checked against the lists in the model before anything is emitted: on a clash the
// user is told, and no rename is asked for. The name is typed text shown as markup, so it goes
// through KyLibraryText::markup rather than being joined in directly.
void MusicManager::renameMusicList(KyListObject *list, QString newName)
{
    if (!list) {
        return;
    }
    if (m_listModel->containsList(newName)) {
        MessageDialog::information(tr("List name already used"),
                                   KyLibraryText::markup(tr("You already have a list named %1"), {newName}),
                                   QString(), QString());
        return;
    }
    emit renameMusicListAsked(recordOf(list), newName);
}

void MusicManager::moveMusicList(KyListObject *list, int source, int dest)
{
    // A list dropped back on its own position asks for no move.
    if (list && source != dest) {
        emit moveMusicListAsked(recordOf(list), source, dest);
    }
}

// The indexes are rows of the library proxy as it is sorted and filtered, not rows of the model
// behind it. An index that no longer resolves is logged and skipped, and the others stay: rows 2
// and 99 of a ten-row proxy give one id.
void MusicManager::deleteMusics(QList<int> musicIndexes)
{
    qCDebug(LOG_CAT_MUSIC) << musicIndexes.size() << "rows";
    // The musics of those rows of the library proxy, taken before the question: while it
    // waits the models may be reset, and a row number read afterwards could name another
    // music. The database id names the music the user saw.
    QList<int> databaseIds;
    for (int index : qAsConst(musicIndexes)) {
        const QModelIndex modelIndex = m_musicProxy->index(index, 0);
        if (!modelIndex.isValid()) {
            qCCritical(LOG_CAT_MUSIC) << "Proxy index invalid";
            continue;
        }
        auto *row =
            qobject_cast<KyMusicObject *>(modelIndex.data(KyMusicModel::ObjectRole).value<QObject *>());
        if (!row) {
            qCCritical(LOG_CAT_MUSIC) << "music null :" << index;
            continue;
        }
        databaseIds.append(row->displayData().databaseId());
    }
    const int role =
        MessageDialog::question(QString(), tr("Do you really want to delete the selected ky-musics?"),
                                tr("This action cannot be undone"), QString());
    if (role != QMessageBox::YesRole) {
        return;
    }
    emit deleteMusicsAsked(databaseIds);
}

// Copies the chosen rows as musics of the user and sends them as one batch. Rows that have gone or
// are not local are skipped, as is a music whose fetch or clone fails. Because of userCopy, a
// duplicated va-reze music loses its tie to the game.
void MusicManager::duplicateMusics(QList<int> musicIndexes, KyListObject *originMusicList)
{
    if (!originMusicList || musicIndexes.isEmpty()) {
        qCCritical(LOG_CAT_MUSIC) << "No music given or list null";
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << musicIndexes.size() << "rows of" << originMusicList->name();
    // Read before the fetches: the list object may go while they wait.
    const KyList::Type originType = originMusicList->type();
    const KyListConstPtr originRecord = recordOf(originMusicList);
    QVector<KyLibraryItem> copies;
    for (const QPointer<KyMusicObject> &row : getMusicsFromIndexesInList(musicIndexes, originMusicList)) {
        if (!row || !row->isLocal()) {
            continue;
        }
        if (const KyMusicPtr copy = userCopy(KyMusicDataGetter::getKyMusic(row))) {
            copies.append(KyLibraryItem::ofMusic(copy));
        }
    }
    // The community and games lists do not take the copies: those go to the library. Copies from
    // the library or a custom list go back to the list they came from.
    const bool toLibrary = originType == KyList::Shared || originType == KyList::Games;
    emit importMusicsFromOutsideAsked(copies, toLibrary ? KyListConstPtr(m_libraryList) : originRecord,
                                      ThreadLocal::Conflict_KeepBoth);
}

// Gathers the lists each row is in, lets the user choose one, and passes the rows on to the
// deferred run. The rows are resolved once, before the chooser opens, so the choice applies to the
// musics selected then and not to whatever the indexes name later.
void MusicManager::askAddMusicsToList(QList<int> musicIndexes, KyListObject *musicsList)
{
    if (!musicsList || musicIndexes.isEmpty()) {
        qCCritical(LOG_CAT_MUSIC) << "No musics given or list null";
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << musicIndexes.size() << "rows of" << musicsList->name();
    const QList<QPointer<KyMusicObject>> rows = getMusicsFromIndexesInList(musicIndexes, musicsList);
    QList<QStringList> rowLists;
    for (const QPointer<KyMusicObject> &row : rows) {
        // A row that has gone adds no entry; an empty one would look like a music that is in no
        // list and would distort what heldByAll finds.
        if (row) {
            rowLists.append(row->displayData().lists());
        }
    }
    const KyListChooser::Texts texts{tr("Add selected ky-musics to a list"),
                                     tr("Select the list to which you want to add these ky-musics:"),
                                     tr("These ky-musics are already in every list")};
    KyListChooser::open(
        m_listModel, KyListChooser::heldByAll(m_listModel->getListsNames(), rowLists), texts, this,
        [this, rows](KyListObject *list) {
            QVariantList variants;
            for (const QPointer<KyMusicObject> &row : rows) {
                variants.append(QVariant::fromValue(row));
            }
            // The confirmation comes from the deferred run, once it knows what was added.
            addMusicsToListAndConfirm(variants, list);
        },
        [this](const QString &name) { emit createNewMusicListAsked(name); });
}

// Brings musics into the library from lists that are not local, such as an instrument's. Rows are
// fetched and packed one by one, and one that fails is left out without stopping the rest.
void MusicManager::addMusicsToLibrary(QList<int> musicIndexes, KyListObject *originMusicList)
{
    if (!originMusicList || musicIndexes.isEmpty()) {
        qCCritical(LOG_CAT_MUSIC) << "No musics given or list null";
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << musicIndexes.size() << "rows of" << originMusicList->name();
    switch (originMusicList->type()) {
    case KyList::All:
    case KyList::Custom:
    case KyList::Shared:
        qCWarning(LOG_CAT_MUSIC) << "Origin list is a local list";
        return;
    default:
        break;
    }
    QVector<KyLibraryItem> copies;
    for (const QPointer<KyMusicObject> &row : getMusicsFromIndexesInList(musicIndexes, originMusicList)) {
        // A local row with game id 0 is an ordinary music of the library already. A local row of a
        // game still passes, because the library is to get the user's own copy of it.
        if (!row || (row->isLocal() && row->associatedGameId() == 0)) {
            continue;
        }
        // The row's game id is read before the fetch: the row may go while it waits.
        const bool ofGame = row->associatedGameId() > 0;
        const KyMusicPtr music = KyMusicDataGetter::getKyMusic(row);
        if (!music) {
            continue;
        }
        // Packed at once: a batch of records would take sixty times the size of their files.
        copies.append(KyLibraryItem::ofMusic(ofGame ? userCopy(music) : music));
        // Packing may yield a null item; it is taken off again before the next row is handled.
        if (copies.last().isNull()) {
            copies.removeLast();
        }
    }
    emit importMusicsFromOutsideAsked(copies, m_libraryList, ThreadLocal::Conflict_Ask);
}
