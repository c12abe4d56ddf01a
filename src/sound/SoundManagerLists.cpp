// Custom lists and the library operations of the ze-vorod page.
#include "KyFilesReader.h"
#include "KyListChooser.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyNewListModal.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "ListModel.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QSettings>
#include <QTimer>

namespace {

// Read and written only by warnOfOfficialCopy(). Changing the string drops the choice users have
// already stored, and the warning shows again.
const char *const DontShowOfficialCopyKey = "dontShow/movingOfficialSoundInCustomList";

// A null list gives a null record, so callers can pass a list on without testing it first.
KyListConstPtr recordOf(KyListObject *list)
{
    return list ? KyListConstPtr(list->data()) : KyListConstPtr();
}

// Null-tolerant because the log lines call it before or instead of checking the list.
QString listName(KyListObject *list)
{
    return list ? list->name() : QString();
}

// A custom copy of a record: the user's own sound with a fresh id.
KySoundPtr customCopy(const KySoundConstPtr &sound, bool clearGame, int userGuid)
{
    // The clone takes all the changes below, so the const record passed in stays as it was. A
    // failed clone returns a null pointer, which callers have to test.
    KySoundPtr copy = sound->cloneAs<KySound>();
    if (!copy) {
        return {};
    }
    // Game id 0 stands for "no game": processSoundsForList() links a stored sound directly only
    // when its id is 0.
    if (clearGame) {
        copy->setAssociatedGameId(0);
    }
    copy->setUserID(userGuid);
    copy->setID(KySound::currentGlobalID());
    return copy;
}

// The same, for the logged-in user.
KySoundPtr customCopy(const KySoundConstPtr &sound, bool clearGame)
{
    // Looks the user up at each call. Code that runs off the window's thread uses the
    // three-argument form with an id fetched beforehand.
    return customCopy(sound, clearGame, KySoundEnvironment::instance().userGuid());
}

// Tells the user that an official ze-vorod becomes a custom copy, unless told not to again.
void warnOfOfficialCopy(const QString &name)
{
    // The default of false makes the warning appear until the user has ticked the box.
    if (QSettings().value(QLatin1String(DontShowOfficialCopyKey), false).toBool()) {
        return;
    }
    ModalWindow *warning = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    warning->setTitle(
        SoundManager::tr("WARNING: You are moving an official velto ze-vorod in a custom list."));
    warning->setOneBodyData(
        QStringLiteral("text"),
        SoundManager::tr("The ze-vorod %1 will be copied as a custom ze-vorod, and you will "
                         "be able to edit it.<br>However, this new ze-vorod will not "
                         "receive the official updates.")
            .arg(name.toHtmlEscaped()));
    warning->setButtons({SoundManager::tr("Ok")});
    warning->setDefaultButton(0);
    warning->setHasDontShowAgainCheckBox(true);
    warning->setDeleteAfterClose(true);
    // The window deletes itself after closing, which can happen while exec() runs. The guard then
    // turns null and the setting is left as it was.
    QPointer<ModalWindow> guarded(warning);
    warning->open();
    warning->exec();
    if (guarded) {
        // The checkbox has to be read before close(), since closing may delete the window.
        QSettings().setValue(QLatin1String(DontShowOfficialCopyKey), guarded->dontShowAgain());
        guarded->close();
    }
}

} // namespace

void SoundManager::createSoundList()
{
    KyNewListModal::open(m_listModel, this,
                         [this](const QString &name) { emit createNewSoundListAsked(name); });
}

// Asks for the removal of a custom list. The index is a row of m_listModel, so with 3 lists 0 to 2
// pass. The list is removed by whoever handles the signal, not here.
void SoundManager::removeSoundList(int index)
{
    if (index < 0 || index >= m_listModel->rowCount()) {
        qCCritical(LOG_CAT_SOUND) << "index not valid";
        return;
    }
    QPointer<KyListObject> object = m_listModel->objectAt(index);
    // The record is fetched before the question opens, so the signal below doesn't need the row
    // object, which may vanish while the dialog is up.
    const KyListConstPtr list = object ? recordOf(object) : KyListConstPtr();
    if (!list || list->getType() != KyList::Custom) {
        qCCritical(LOG_CAT_SOUND) << "you can't delete default lists";
        return;
    }
    const int role = MessageDialog::question(
        tr("Remove List"), tr("Are you sure that you want to remove the list %1?").arg(list->getName()),
        tr("Note: the ze-vorods in this list will not be deleted."), QString());
    if (role == QMessageBox::YesRole) {
        emit removeSoundListAsked(list);
    }
}

void SoundManager::renameSoundList(KyListObject *list, QString newName)
{
    if (!list) {
        return;
    }
    // A name that the model already holds is refused with a message and no signal goes out,
    // because other code here addresses lists by name, as addSoundToListFromDBAsked does.
    if (m_listModel->containsList(newName)) {
        QPointer<KyListObject> guarded(list);
        MessageDialog::information(tr("List name already used"),
                                   tr("You already have a list named %1").arg(newName), QString(), QString());
        return;
    }
    emit renameSoundListAsked(recordOf(list), newName);
}

void SoundManager::moveSoundList(KyListObject *list, int source, int dest)
{
    // Dropping a list on its own place emits nothing.
    if (list && source != dest) {
        emit moveSoundListAsked(recordOf(list), source, dest);
    }
}

// Turns rows of the list's proxy model, as the view shows them, into guarded sound objects. Bad
// rows are logged and left out, so the result can be shorter than the input and positions need not
// match: {0, 9, 2} on a 5-row proxy gives the objects of rows 0 and 2.
QList<QPointer<KySoundObject>> SoundManager::getSoundsFromIndexesInList(const QList<int> &indexes,
                                                                        KyListObject *list) const
{
    qCDebug(LOG_CAT_SOUND) << indexes << listName(list);
    KySoundProxyModel *proxy = getProxyModelFromList(list);
    if (!proxy) {
        qCCritical(LOG_CAT_SOUND) << "Can't find model for list" << listName(list);
        return {};
    }
    QList<QPointer<KySoundObject>> rows;
    for (int index : indexes) {
        const QModelIndex modelIndex = proxy->index(index, 0);
        if (!modelIndex.isValid()) {
            qCCritical(LOG_CAT_SOUND) << "Proxy index invalid:" << index;
            continue;
        }
        // The role hands out a plain QObject pointer. The cast gives null both for a missing value
        // and for an object of another type.
        auto *object =
            qobject_cast<KySoundObject *>(modelIndex.data(KySoundModel::ObjectRole).value<QObject *>());
        if (!object) {
            qCCritical(LOG_CAT_SOUND) << "No sound at index" << modelIndex << "on list" << listName(list);
            continue;
        }
        rows.append(object);
    }
    return rows;
}

// fromProxy tells what the index counts: rows of the list's proxy model when true, rows of its
// source model when false. The same number can mean different sounds in the two. Failure gives a
// null pointer.
QPointer<KySoundObject> SoundManager::getSoundFromIndexInList(int index, KyListObject *list,
                                                              bool fromProxy) const
{
    qCDebug(LOG_CAT_SOUND) << index << listName(list);
    // Both branches are cast to the common base because the conditional operator needs one type
    // for its two results.
    QAbstractItemModel *model = fromProxy ? static_cast<QAbstractItemModel *>(getProxyModelFromList(list))
                                          : static_cast<QAbstractItemModel *>(getModelFromList(list));
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Can't find model for list" << listName(list);
        return nullptr;
    }
    const QModelIndex modelIndex = model->index(index, 0);
    if (!modelIndex.isValid()) {
        qCCritical(LOG_CAT_SOUND) << "Model index invalid";
        return nullptr;
    }
    return qobject_cast<KySoundObject *>(modelIndex.data(KySoundModel::ObjectRole).value<QObject *>());
}

QVariantList SoundManager::urlListToVariantList(const QList<QUrl> &urls)
{
    // Each entry keeps the QUrl metatype, which is what processSoundsForList() tests to recognise
    // a file.
    QVariantList list;
    for (const QUrl &url : urls) {
        list.append(QVariant::fromValue(url));
    }
    return list;
}

void SoundManager::editSoundName(int soundIndex, KyListObject *list, QString newName)
{
    if (soundIndex < 0) {
        qCCritical(LOG_CAT_SOUND) << "Index not valid :" << soundIndex;
        return;
    }
    const QPointer<KySoundObject> row = getSoundFromIndexInList(soundIndex, list, true);
    if (!row) {
        qCCritical(LOG_CAT_SOUND) << "Can't find sound at index" << soundIndex << "of list" << listName(list);
        return;
    }
    // An unchanged name stops here, so no needless edit is requested.
    if (!row->isValid() || row->displayString() == newName) {
        return;
    }
    qCDebug(LOG_CAT_SOUND) << row->displayString() << "->" << newName;
    // The edit is addressed by database id, and rows of a device list send no request.
    if (list->type() != KyList::Device) {
        emit editNameAsked(row->displayData().databaseId(), newName);
    }
}

// The indexes are rows of m_soundProxy, whatever list the caller has in mind. One signal goes out
// per sound, and a row that can't be resolved is skipped without stopping the others.
void SoundManager::deleteSounds(QList<int> soundIndexes)
{
    qCDebug(LOG_CAT_SOUND) << soundIndexes;
    const int role =
        MessageDialog::question(QString(), tr("Do you really want to delete the selected ze-vorods?"),
                                tr("This action cannot be undone"), QString());
    // Anything but an explicit yes, including a dismissed dialog, leaves the sounds alone.
    if (role != QMessageBox::YesRole) {
        return;
    }
    for (int index : qAsConst(soundIndexes)) {
        const QModelIndex modelIndex = m_soundProxy->index(index, 0);
        if (!modelIndex.isValid()) {
            qCCritical(LOG_CAT_SOUND) << "Proxy index invalid";
            continue;
        }
        auto *row =
            qobject_cast<KySoundObject *>(modelIndex.data(KySoundModel::ObjectRole).value<QObject *>());
        if (!row) {
            qCCritical(LOG_CAT_SOUND) << "sound null :" << index;
            continue;
        }
        emit deleteSoundAsked(row->displayData().databaseId());
    }
}

// Copies the chosen sounds as the user's own and sends them for import in one batch. Rows without
// a database id (-1) and sounds that can't be read or cloned are skipped.
void SoundManager::duplicateSounds(QList<int> soundIndexes, KyListObject *originSoundList)
{
    if (!originSoundList || soundIndexes.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "No sounds given or list null";
        return;
    }
    qCDebug(LOG_CAT_SOUND) << soundIndexes << originSoundList->name();
    QPointer<KyListObject> origin(originSoundList);
    // Type and record are taken up front; after the loop only these decide the destination, not
    // the list object.
    const KyList::Type originType = originSoundList->type();
    const KyListConstPtr originRecord = recordOf(originSoundList);
    QVector<KyLibraryItem> copies;
    for (const QPointer<KySoundObject> &row : getSoundsFromIndexesInList(soundIndexes, originSoundList)) {
        if (!row || row->displayData().databaseId() == -1) {
            continue;
        }
        const KySoundPtr sound = KySoundDataGetter::getKySound(row, true);
        if (!sound) {
            continue;
        }
        if (const KySoundPtr copy = customCopy(sound, true)) {
            copies.append(KyLibraryItem::ofSound(copy));
        }
    }
    // Copies from these four types go to the library list instead of back to their origin. A copy
    // made in a custom list stays in that list.
    const bool toLibrary = originType == KyList::Official || originType == KyList::Official2 ||
                           originType == KyList::Shared || originType == KyList::Games;
    // A copy differs from its source only in ids and game, so it is expected to clash with it;
    // KeepBoth settles that without asking. The batch may be empty if all rows were skipped.
    emit importSoundsFromOutsideAsked(copies, toLibrary ? KyListConstPtr(m_libraryList) : originRecord,
                                      ThreadLocal::Conflict_KeepBoth);
}

void SoundManager::askAddSoundsToList(QList<int> soundIndexes, KyListObject *soundsList)
{
    if (!soundsList || soundIndexes.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "No sounds given or list null";
        return;
    }
    qCDebug(LOG_CAT_SOUND) << soundIndexes << soundsList->name();
    const QList<QPointer<KySoundObject>> rows = getSoundsFromIndexesInList(soundIndexes, soundsList);
    // One entry per sound, with the names of the lists holding it. heldByAll() compares these with
    // all list names to find the lists that have nothing left to gain.
    QList<QStringList> rowLists;
    for (const QPointer<KySoundObject> &row : rows) {
        if (row) {
            rowLists.append(row->displayData().lists());
        }
    }
    const KyListChooser::Texts texts{tr("Add selected ze-vorods to a list"),
                                     tr("Select the list to which you want to add these ze-vorods:"),
                                     tr("These ze-vorods are already in every list")};
    // The lambda keeps guarded rows by value, since the choice comes later. A sound deleted
    // meanwhile turns null and processSoundsForList() skips it.
    KyListChooser::open(
        m_listModel, KyListChooser::heldByAll(m_listModel->getListsNames(), rowLists), texts, this,
        [this, rows](KyListObject *list) {
            QVariantList variants;
            for (const QPointer<KySoundObject> &row : rows) {
                variants.append(QVariant::fromValue(row));
            }
            // The confirmation comes from the deferred run, once it knows what was added.
            scheduleSoundsForList(variants, list, -1, true);
        },
        [this](const QString &name) { emit createNewSoundListAsked(name); });
}

// Brings sounds from a list that isn't local, such as a device or a game list, into the library.
// Unlike duplicateSounds(), it leaves conflicts to be asked about.
void SoundManager::addSoundsToLibrary(QList<int> soundIndexes, KyListObject *originSoundList)
{
    if (!originSoundList || soundIndexes.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "No sounds given or list null";
        return;
    }
    qCDebug(LOG_CAT_SOUND) << soundIndexes << originSoundList->name();
    switch (originSoundList->type()) {
    case KyList::All:
    case KyList::Official:
    case KyList::Official2:
    case KyList::Custom:
    case KyList::Shared:
        qCWarning(LOG_CAT_SOUND) << "Origin list is a local list";
        return;
    default:
        break;
    }
    QVector<KyLibraryItem> clones;
    for (const QPointer<KySoundObject> &row : getSoundsFromIndexesInList(soundIndexes, originSoundList)) {
        // A sound already in the database is skipped unless it belongs to a game. With database id
        // 12 and game id 0 it is skipped; with id 12 and game id 40 it is taken; with id -1 it is
        // taken whatever its game.
        if (!row || (row->displayData().databaseId() != -1 && row->associatedGameId() <= 0)) {
            continue;
        }
        const KySoundPtr sound = KySoundDataGetter::getKySound(row, true);
        if (!sound) {
            continue;
        }
        // Packed at once: a batch of records would take many times the size of their files.
        const KyLibraryItem clone = KyLibraryItem::ofSound(
            sound->getUserID() == 1 || sound->getAssociatedGameId() > 0 ? customCopy(sound, true) : sound);
        if (!clone.isNull()) {
            clones.append(clone);
        }
    }
    emit importSoundsFromOutsideAsked(clones, m_libraryList, ThreadLocal::Conflict_Ask);
}

// Takes records that are already loaded and packs them without the filtering and copying that the
// index-based overload does.
void SoundManager::addSoundsToLibrary(QVector<KySoundConstPtr> sounds)
{
    emit importSoundsFromOutsideAsked(KyLibraryItem::ofSounds(sounds), m_libraryList,
                                      ThreadLocal::Conflict_Ask);
}

// Returns before anything is added, as the work runs later from the event loop. No confirmation
// window follows.
void SoundManager::addSoundsToList(QVariantList sounds, KyListObject *list, int location)
{
    scheduleSoundsForList(sounds, list, location, false);
}

// Checks the request at once, then queues the work. Every sound pointer is made a guarded one
// first, because objects may be deleted before the queued run starts.
void SoundManager::scheduleSoundsForList(const QVariantList &sounds, KyListObject *list, int location,
                                         bool confirm)
{
    if (sounds.isEmpty()) {
        qCWarning(LOG_CAT_SOUND) << "No sounds";
        return;
    }
    if (!list) {
        qCCritical(LOG_CAT_SOUND) << "List null";
        return;
    }
    if (list->type() == KyList::Official || list->type() == KyList::Official2) {
        qCCritical(LOG_CAT_SOUND) << "Can't add sounds to official list";
        return;
    }
    qCDebug(LOG_CAT_SOUND) << sounds.size() << list->name();
    QVariantList items;
    for (const QVariant &item : qAsConst(sounds)) {
        // Tested first because a guarded pointer can also convert to QObject *, and it needs no
        // rewrapping.
        if (item.userType() == qMetaTypeId<QPointer<KySoundObject>>()) {
            items.append(item);
        } else if (item.canConvert<QObject *>() && item.userType() != qMetaTypeId<QUrl>()) {
            // An object that isn't a KySoundObject becomes a null guard here, which the deferred
            // run skips.
            items.append(QVariant::fromValue(
                QPointer<KySoundObject>(qobject_cast<KySoundObject *>(item.value<QObject *>()))));
        } else {
            items.append(item);
        }
    }
    // The list travels guarded too: the deferred run drops the work when it is gone.
    QPointer<KyListObject> guardedList(list);
    // A zero timer fires once control is back in the event loop, so the caller finishes first.
    // With this as context, the call is dropped if the manager is destroyed.
    QTimer::singleShot(0, this, [this, items, guardedList, location, confirm]() {
        processSoundsForList(items, guardedList, location, confirm);
    });
}

// Sorts each item into one of three outcomes: linked to a custom list by database id, packed for
// import, or kept as a record for a device. Links are requested inside the loop; imports and
// device transfers go out together after it.
void SoundManager::processSoundsForList(QVariantList sounds, QPointer<KyListObject> list, int location,
                                        bool confirm)
{
    if (!list) {
        qCWarning(LOG_CAT_SOUND) << "Target list gone, ze-vorods not added";
        return;
    }
    // Guarded because the notification deletes itself once closed, possibly before the loop ends.
    QPointer<Notification> analysing = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Sound, tr("Analysing ze-vorods..."), -1);
    if (analysing) {
        analysing->setProgressVisible(true);
        analysing->setMaxProgressValue(0);
        analysing->setDeleteAfterClosed(true);
        analysing->open();
    }
    // Everything needed later is copied from the list now, since the list can disappear while a
    // warning window is open in the loop.
    const KyList::Type type = list->type();
    const QString targetName = list->name();
    const KyListConstPtr target = recordOf(list);
    const QString serialNumber = type == KyList::Device ? list->deviceSerialNumber() : QString();
    // Decides whether foreign sounds must be turned into the user's own copies. A target that is
    // neither this nor a device receives nothing.
    const bool toLibraryOrCustom = type == KyList::All || type == KyList::Custom;
    // ze-vorods for an instrument go as records; those for the library are packed as soon as they
    // are read, since a read record takes many times its file's size and hundreds may come.
    QVector<KySoundConstPtr> forDevice;
    QVector<KyLibraryItem> forLibrary;
    QStringList alreadyIn;
    QStringList linked;
    // Files for the library are read off the window's thread, which keeps answering and takes each
    // as it comes; each is written into the store as soon as it is read, so a folder of any size
    // passes in bounded memory.
    const int userGuid = KySoundEnvironment::instance().userGuid();
    // A target other than the library or a custom list passes an empty list, so no file is read
    // this way. The loop below takes one result per QUrl item; keep the two in step.
    const auto read = KySoundDataGetter::readFilesForLibrary(
        toLibraryOrCustom ? KyFilesReader::filesAmong(sounds) : QList<QUrl>(),
        [userGuid](const KySoundConstPtr &sound) {
            // The game is cleared unless the sound is official, the same rule as the row branch
            // below: an official sound with game id 9 keeps 9, another user's gets 0.
            return customCopy(sound, sound->getUserID() != 1, userGuid);
        });
    for (const QVariant &item : qAsConst(sounds)) {
        KySoundPtr sound;
        if (item.userType() == qMetaTypeId<QPointer<KySoundObject>>()) {
            const QPointer<KySoundObject> row = item.value<QPointer<KySoundObject>>();
            if (!row) {
                continue;
            }
            // A stored, non-official sound without a game only needs a link to the custom list, so
            // its record isn't read. Database id 7, user 42, game 0 is linked; the same row with
            // user 1 goes on to be copied.
            if (row->displayData().databaseId() != -1 && row->userID() != 1 && row->associatedGameId() == 0 &&
                type == KyList::Custom) {
                // The list is tested again because it may have been deleted since the run began.
                // The link itself needs only its name.
                if (list && row->isInList(list)) {
                    alreadyIn.append(row->displayString());
                } else {
                    emit addSoundToListFromDBAsked(row->displayData().databaseId(), targetName);
                    linked.append(row->displayString());
                }
                continue;
            }
            sound = KySoundDataGetter::getKySound(row, true);
        } else if (item.userType() == qMetaTypeId<QUrl>() && toLibraryOrCustom) {
            const KySoundDataGetter::LibraryFile file = read->next();
            // The reader only reports the official name; the warning is shown here because windows
            // belong to this thread.
            if (!file.officialCopied.isNull()) {
                warnOfOfficialCopy(file.officialCopied);
            }
            if (!file.item.isNull()) {
                forLibrary.append(file.item);
            }
            continue;
        } else if (item.userType() == qMetaTypeId<QUrl>()) {
            // Reached for targets outside the library and custom lists, where the file is read on
            // the spot as a full record.
            sound = KySoundDataGetter::getKySoundFromUrl(item.toUrl());
        } else {
            qCWarning(LOG_CAT_SOUND) << "Unknown format:" << item;
            continue;
        }
        if (!sound) {
            continue;
        }
        // The official test comes first, so an official game sound is copied with its game id
        // intact. A device target skips both branches and gets the record unchanged.
        if (sound->getUserID() == 1 && toLibraryOrCustom) {
            warnOfOfficialCopy(sound->getName());
            sound = customCopy(sound, false);
        } else if (sound->getAssociatedGameId() != 0 && toLibraryOrCustom) {
            sound = customCopy(sound, true);
        }
        // Tested a second time because customCopy() can return null.
        if (!sound) {
            continue;
        }
        if (type == KyList::Device) {
            forDevice.append(sound);
        } else if (toLibraryOrCustom) {
            const KyLibraryItem packed = KyLibraryItem::ofSound(sound);
            if (!packed.isNull()) {
                forLibrary.append(packed);
            }
        }
    }
    if (analysing) {
        analysing->close();
    }
    // Up to three names are spelled out; from four on only the number is given. Both values go
    // into a single arg() call, so a name containing %2 isn't taken for a placeholder.
    if (!alreadyIn.isEmpty()) {
        const QString text = alreadyIn.size() < 4 ? tr("The ze-vorod(s) %1 is(are) already in list %2",
                                                       nullptr, alreadyIn.size())
                                                        .arg(alreadyIn.join(QStringLiteral(", ")), targetName)
                                                  : tr("%1 ze-vorods are already in list %2")
                                                        .arg(QString::number(alreadyIn.size()), targetName);
        if (Notification *note =
                NotificationHandler::getInstance()->registerNewNotification(Notification::Sound, text, 5)) {
            note->setHasCloseButton(true);
            note->open();
        }
    }
    // When everything was already in the list or unreadable, the run ends here and no success
    // window appears.
    if (forDevice.isEmpty() && forLibrary.isEmpty() && linked.isEmpty()) {
        return;
    }
    if (type == KyList::Device) {
        if (!forDevice.isEmpty()) {
            // The device is addressed by the serial number saved earlier, not by the list. This is
            // the one place where location is used.
            addSoundsToDevice(forDevice, serialNumber, location);
        }
        return;
    }
    if (!toLibraryOrCustom) {
        return;
    }
    // Linked sounds were already requested in the loop, so a run with links alone sends no import
    // but still reaches the confirmation.
    if (!forLibrary.isEmpty()) {
        emit importSoundsFromOutsideAsked(forLibrary, target, ThreadLocal::Conflict_Ask);
    }
    if (!confirm) {
        return;
    }
    // Told once the run knows what it linked or handed over for storing.
    ModalWindow *done = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    done->setOneBodyData(
        QStringLiteral("text"),
        tr("Your ze-vorods have been successfully added to %2").arg(targetName.toHtmlEscaped()));
    done->setButtons({tr("Ok")});
    done->setDefaultButton(0);
    done->setDeleteAfterClose(true);
    done->setCloseOnButtonClicked(true);
    // open() without exec(): nothing here waits for the answer, so the window closes and deletes
    // itself.
    done->open();
}
