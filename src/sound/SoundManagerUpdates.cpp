// The official ze-vorods kept current: the library copies replaced as the checker hands over
// newer versions, and the instrument copies offered for an update from the library.
#include "KyLogging.h"
#include "KySoundDataGetter.h"
#include "KySoundModel.h"
#include "KySoundsUpdateHandler.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QTimer>

namespace {
// Rows owned by this user id are the ones treated as official when published data is matched by
// id.
constexpr int OfficialUserId = 1;

// Joins id, owner and version into the key of the update data cache, so id 12 of owner 1 in
// version 3 gives "12/1/3". A row that moves to another version gets another key and no longer
// finds its old entry.
QString updateKey(int id, int userId, int version)
{
    return QStringLiteral("%1/%2/%3").arg(id).arg(userId).arg(version);
}

} // namespace

// Ties the update handler and the library model to this manager. The third connection closes a
// circle: handleNewVeltoKySoundUpdateAvailable emits the library model's signal, and that brings
// the device marks up to date.
void SoundManager::connectUpdates()
{
    connect(m_updateHandler, &KySoundsUpdateHandler::kySoundProjectsReceived, this,
            &SoundManager::updateVeltoKySoundProjectsInfos);
    connect(m_updateHandler, &KySoundsUpdateHandler::updateReady, this,
            &SoundManager::handleNewVeltoKySoundUpdateAvailable);
    connect(m_soundModel, &KySoundModel::nbUpdatesAvailableChanged, this,
            &SoundManager::updateDeviceSoundsUpdateState);
}

// Compares the published slot and factory bank data with the official library rows and asks for an
// edit where they differ. Rows are not changed here; the signal carries the database id and the
// new values.
void SoundManager::updateVeltoKySoundProjectsInfos()
{
    const QList<KySoundProjectInfo> projects = m_updateHandler->projects();
    const QList<QPointer<KySoundObject>> rows = m_soundModel->getObjects();
    for (const KySoundProjectInfo &project : projects) {
        // Only an official copy takes the published data: a custom sound may share the id.
        KySoundObject *row = nullptr;
        // The search stops at the first official row with the project's id, so at most one edit is
        // asked per project.
        for (const QPointer<KySoundObject> &candidate : rows) {
            if (candidate && candidate->userID() == OfficialUserId && candidate->id() == project.soundId) {
                row = candidate;
                break;
            }
        }
        if (!row) {
            continue;
        }
        // All four values must agree for the row to be left alone. Without this test, each
        // received project list would ask for an edit of every matched row, changed or not.
        if (row->defaultSlotL() == project.defaultSlotL && row->defaultSlotS() == project.defaultSlotS &&
            row->isInLFactorySndbk() == project.isInLFactorySndbk &&
            row->isInSFactorySndbk() == project.isInSFactorySndbk) {
            continue;
        }
        emit editOfficialSoundInfosAsked(row->displayData().databaseId(), project.defaultSlotL,
                                         project.defaultSlotS, project.isInLFactorySndbk,
                                         project.isInSFactorySndbk);
    }
}

// Hands a newer official sound to each library row with its id, or imports it as new when no row
// has it. The row is marked and its logs are set before the edit is asked.
void SoundManager::handleNewVeltoKySoundUpdateAvailable(KySoundPtr sound, QString logs)
{
    if (!sound) {
        return;
    }
    qCDebug(LOG_CAT_SOUND) << sound->getName();
    bool matched = false;
    for (const QPointer<KySoundObject> &row : m_soundModel->getObjects()) {
        if (!row || row->userID() != OfficialUserId || row->id() != sound->getID()) {
            continue;
        }
        matched = true;
        // Each row gets its own record: the database worker reads them later, on its thread.
        const KySoundPtr copy = qSharedPointerCast<KySound>(sound->clone());
        // The clone comes with the received sound's own database id; it has to carry the row's, so
        // that the edit is aimed at the stored record of this row.
        copy->setDatabaseId(row->displayData().databaseId());
        row->setIsUpdatable(true);
        if (row->updateLogs() != logs) {
            row->setUpdateLogs(logs);
        }
        emit editDataAsked(copy);
    }
    if (!matched) {
        // Reached only when the loop found no official row. A custom sound with the same id does
        // not count as a match, so the official one is still imported beside it.
        emit importNewVeltoSound(sound);
    }
    // Emitted by hand on the library model, because connectUpdates listens to it to recompute
    // which device instruments are behind the library.
    emit m_soundModel->nbUpdatesAvailableChanged();
}

// Returns the full sound data behind a library row, from the cache if it still fits, otherwise by
// a fetch that can wait in an event loop. The result is null when the row is null or the fetch
// brings nothing, so callers have to test it.
KySoundPtr SoundManager::updateDataFor(KySoundObject *libraryRow)
{
    if (!libraryRow) {
        return {};
    }
    const QString key = updateKey(libraryRow->id(), libraryRow->userID(), libraryRow->instrVersion());
    const auto found = m_updateDataCache.constFind(key);
    // The key alone is not enough: two library rows can share id, owner and version. The entry
    // must also belong to this very row and to the same database record.
    if (found != m_updateDataCache.constEnd() && found->libraryRow == libraryRow &&
        found->databaseId == libraryRow->displayData().databaseId()) {
        return found->data;
    }
    UpdateDataEntry entry;
    entry.libraryRow = libraryRow;
    // Noted before the fetch, so that the entry describes the row as it was when the data was
    // asked for.
    entry.databaseId = libraryRow->displayData().databaseId();
    // Counts real fetches, failed ones included; answers from the cache return earlier and are not
    // counted.
    ++m_updateDataFetches;
    entry.data = KySoundDataGetter::getKySound(libraryRow, true);
    // The wait may have changed the row: only what still describes it is kept.
    if (entry.data && entry.libraryRow &&
        updateKey(entry.libraryRow->id(), entry.libraryRow->userID(), entry.libraryRow->instrVersion()) ==
            key) {
        // A null result is never stored, so a failed fetch is tried again at the next call. If the
        // row changed its version meanwhile, the data is still returned below but not kept.
        m_updateDataCache.insert(key, entry);
    }
    return entry.data;
}

// Guards walkDeviceSoundsUpdateState against running inside itself. If three changes arrive during
// one run, each only sets the "again" flag, and one further run follows for all three.
void SoundManager::updateDeviceSoundsUpdateState()
{
    // The fetches below wait in event loops where the library changes again: such a run is
    // not nested but done once more afterwards.
    if (m_deviceUpdateStateRunning) {
        m_deviceUpdateStateAgain = true;
        return;
    }
    m_deviceUpdateStateRunning = true;
    m_deviceUpdateStateAgain = false;
    // The manager itself can be destroyed while the walk waits. Its members may be touched
    // afterwards only if this pointer is still set.
    const QPointer<SoundManager> self(this);
    walkDeviceSoundsUpdateState();
    if (!self) {
        return;
    }
    m_deviceUpdateStateRunning = false;
    if (m_deviceUpdateStateAgain) {
        m_deviceUpdateStateAgain = false;
        // The repeat starts from the event loop, not from here, so the call stack does not grow
        // when the library keeps changing. With this object as context, the timer call is dropped
        // if the manager is deleted first.
        QTimer::singleShot(0, this, &SoundManager::updateDeviceSoundsUpdateState);
    }
}

// Works in three steps: drop stale cache entries, fetch the missing data, then mark the device
// rows. The fetches can wait and change the models, so the marking step starts again from fresh
// lists and does not fetch.
void SoundManager::walkDeviceSoundsUpdateState()
{
    // Entries whose library row went or changed are dropped.
    for (auto it = m_updateDataCache.begin(); it != m_updateDataCache.end();) {
        KySoundObject *row = it->libraryRow;
        if (!row || row->displayData().databaseId() != it->databaseId ||
            updateKey(row->id(), row->userID(), row->instrVersion()) != it.key()) {
            it = m_updateDataCache.erase(it);
        } else {
            ++it;
        }
    }
    // Placed after the cleanup, so stale entries leave the cache even while no device model is
    // there.
    if (m_deviceModels.isEmpty()) {
        return;
    }
    const auto counterparts = [this]() {
        // Same id and same owner; of two library rows the later one counts.
        QHash<QPair<int, int>, QPointer<KySoundObject>> byId;
        for (const QPointer<KySoundObject> &row : m_soundModel->getObjects()) {
            if (row) {
                byId.insert(qMakePair(row->id(), row->userID()), row);
            }
        }
        return byId;
    };

    // First every fetch, while nothing is changed: the waits may remove instruments and rows.
    QHash<QPair<int, int>, QPointer<KySoundObject>> library = counterparts();
    // Held as guarded pointers because one fetch may delete rows that are still waiting in this
    // list.
    QList<QPointer<KySoundObject>> toFetch;
    for (KySoundModel *model : qAsConst(m_deviceModels)) {
        for (const QPointer<KySoundObject> &row : model->getObjects()) {
            if (!row || !row->isValid()) {
                continue;
            }
            const QPointer<KySoundObject> counterpart = library.value(qMakePair(row->id(), row->userID()));
            // Only a strictly newer library version counts: with version 5 in the library, a
            // device row at 3 needs the data and one at 5 does not. The last test keeps a sound
            // present on two devices from being listed twice.
            if (counterpart && counterpart->instrVersion() > row->instrVersion() &&
                !toFetch.contains(counterpart)) {
                toFetch.append(counterpart);
            }
        }
    }
    const QPointer<SoundManager> self(this);
    for (const QPointer<KySoundObject> &counterpart : qAsConst(toFetch)) {
        if (counterpart) {
            // The returned data is ignored on purpose; the marking step below reads it from the
            // cache.
            updateDataFor(counterpart);
        }
        if (!self) {
            return;
        }
    }

    // Then the marks, on what is there now, from what was fetched.
    library = counterparts();
    // Guarded copies of the model pointers, so that a model deleted during the marking is skipped
    // and a change to m_deviceModels does not disturb the loop.
    const QList<QPointer<KySoundModel>> models = [this]() {
        QList<QPointer<KySoundModel>> list;
        for (KySoundModel *model : qAsConst(m_deviceModels)) {
            list.append(model);
        }
        return list;
    }();
    for (const QPointer<KySoundModel> &model : models) {
        if (!model) {
            continue;
        }
        for (const QPointer<KySoundObject> &row : model->getObjects()) {
            if (!row) {
                continue;
            }
            // An invalid row gets no counterpart and so ends in the branch that clears the mark.
            const QPointer<KySoundObject> counterpart =
                row->isValid() ? library.value(qMakePair(row->id(), row->userID())) : nullptr;
            if (counterpart && counterpart->instrVersion() > row->instrVersion()) {
                const auto cached = m_updateDataCache.constFind(
                    updateKey(counterpart->id(), counterpart->userID(), counterpart->instrVersion()));
                // With two library rows of the same key, the entry may belong to the other one;
                // its data is then not used for this row.
                const bool current =
                    cached != m_updateDataCache.constEnd() && cached->libraryRow == counterpart;
                // The row counts as updatable even when its data could not be fetched. It then
                // carries null update data, which the question and the update itself both handle.
                row->setIsUpdatable(true);
                row->setUpdateData(current ? cached->data : KySoundPtr());
            } else {
                // Clearing matters as much as setting: a row that was just updated, or whose
                // library counterpart is gone, would otherwise keep offering the old data.
                row->setIsUpdatable(false);
                row->setUpdateData(KySoundPtr());
            }
        }
        emit model->nbUpdatesAvailableChanged();
    }
}

// Asks the user before an update. It accepts a row on a device or an official row stored in the
// library, and silently ignores others. The answer goes to handleApplyUpdateModalResult.
void SoundManager::askApplyVeltoKySoundUpdate(KySoundObject *sound)
{
    if (!sound) {
        return;
    }
    const QPointer<KySoundObject> row(sound);
    const bool onDevice = sound->isOnDevice();
    // A database id of -1 is taken as not stored, so there would be no record to update.
    const bool storedOfficial = !onDevice && sound->displayData().databaseId() != -1 && sound->isOfficial();
    if (!onDevice && !storedOfficial) {
        return;
    }
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(onDevice ? ModalWindow::Modal_Simple
                                                                                 : ModalWindow::Modal_Update);
    if (!modal) {
        return;
    }
    modal->setIconType(ModalWindow::Modal_Sound);
    if (onDevice) {
        modal->setTitle(tr("A newer version of this ze-vorod is available.\nDo you want to update %1 on your "
                           "di-radud?")
                            .arg(sound->displayString()));
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("<b><font color=\"red\">WARNING: You will lose your presets for this ze-vorod, as they will "
               "also "
               "be updated!</font></b><br>This operation can take some time, depending on the ze-vorod's "
               "size."));
        // Without update data (its fetch failed) the version offered is the library's.
        int available = -1;
        if (sound->updateData()) {
            available = sound->updateData()->getInstrVersion();
        } else {
            // There is no break, so the last matching row sets the version, in line with the
            // marking step where the later of two rows counts. Without a match, -1 is shown.
            for (const QPointer<KySoundObject> &candidate : m_soundModel->getObjects()) {
                if (candidate && candidate->id() == sound->id() && candidate->userID() == sound->userID()) {
                    available = candidate->instrVersion();
                }
            }
        }
        modal->setOneFooterData(
            QStringLiteral("status"),
            tr("Version on di-radud: %1.\nAvailable version: %2.").arg(sound->instrVersion()).arg(available));
    } else {
        modal->setTitle(
            tr("A new update is available for the velto ze-vorod %1.").arg(sound->displayString()));
        modal->setOneBodyData(QStringLiteral("text"), tr("Do you want to update this ze-vorod?"));
        modal->setOneBodyData(QStringLiteral("logs"), sound->updateLogs());
    }
    modal->setButtons({tr("Yes"), tr("No")});
    // The indexes follow the order of setButtons: 0 is "Yes", 1 is "No". The result handler relies
    // on the same order.
    modal->setDefaultButton(0);
    modal->setCancelButton(1);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    // The answer comes later, when the row may be deleted, so the lambda holds a guarded pointer
    // and not the raw one.
    connect(modal, &ModalWindow::buttonClicked, this,
            [this, row](int button) { handleApplyUpdateModalResult(row, button); });
    modal->open();
}

void SoundManager::handleApplyUpdateModalResult(QPointer<KySoundObject> row, int button)
{
    if (!row) {
        return;
    }
    if (button == 0) {
        applyVeltoKySoundUpdate(row);
        return;
    }
    // "No" opens the ze-vorod as a double click on a row without update does.
    QMetaObject::invokeMethod(this, "startEditSound", Q_ARG(KySoundObject *, row.data()));
    emit openInfoWindow();
}

// Sends the update data of a row on its way: a device row is written back to its device, an
// official library row goes through the database edit. Missing data ends in a notification instead
// of a signal.
void SoundManager::applyVeltoKySoundUpdate(KySoundObject *sound)
{
    if (!sound) {
        return;
    }
    if (sound->isOnDevice()) {
        if (!sound->updateData()) {
            showUpdateDataNotFound();
            return;
        }
        // The data is paired with the row's present index, so the new version is addressed to the
        // place the old one holds on that device.
        emit soundsReadyForSavingOnKyZidur(
            sound->deviceSerialNumber(),
            {qMakePair(KySoundConstPtr(sound->updateData()), sound->indexInDevice())});
        return;
    }
    if (sound->displayData().databaseId() != -1 && sound->isOfficial()) {
        if (!sound->updateData()) {
            showUpdateDataNotFound();
            return;
        }
        emit editDataAsked(sound->updateData());
    }
}

// Tells the user that the update could not start because the row carries no data.
void SoundManager::showUpdateDataNotFound()
{
    Notification *note = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Sound, tr("An error occurred during the ze-vorod's update"), 50);
    if (!note) {
        return;
    }
    note->setType(Notification::Error);
    note->setDetails(tr("Update data not found"));
    note->setDeleteAfterClosed(true);
    note->setHasCloseButton(true);
    note->open();
}
