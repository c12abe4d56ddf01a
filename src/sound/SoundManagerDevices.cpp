// The instrument lists of the ze-vorod page: one list, model and proxy per owned
// instrument of a supported protocol, kept in step with the instrument worker.
#include "KyDeviceList.h"
#include "KyLibraryDevices.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KySoundDataGetter.h"
#include "KySoundEnvironment.h"
#include "KySoundFlowGuard.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "ListModel.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"

// A repeated call for a known serial number keeps its model and proxy, and with them the rows
// already read. A null device is ignored.
void SoundManager::addDeviceSoundList(KyDevicePtr deviceStruct)
{
    if (!deviceStruct) {
        return;
    }
    const QString serialNumber = deviceStruct->getSerialNumber();
    const KyDevice::Type type = deviceStruct->getType();
    qCDebug(LOG_CAT_SOUND) << serialNumber;
    const int numSounds = ThreadKyZidur::numSounds(type);
    switch (KyLibraryDevices::qualify(*deviceStruct, ThreadKyZidur::currentlySupportedApiMajor(type),
                                      numSounds)) {
    case KyLibraryDevices::NotHandled:
        qCDebug(LOG_CAT_SOUND) << "This type of device doesn't handle ze-vorods:" << type;
        return;
    // Unlike a refusal, this state leaves a list that already exists in place.
    case KyLibraryDevices::FlashMe:
        qCDebug(LOG_CAT_SOUND) << "This device is in \"flash me\" state";
        return;
    case KyLibraryDevices::Refused:
        // An instrument that qualified earlier can be refused later, and its list then has to go.
        // Testing first avoids a needless count signal for one that had no list.
        if (m_deviceModels.contains(serialNumber)) {
            removeDeviceSoundList(serialNumber);
        }
        return;
    case KyLibraryDevices::Qualifies:
        break;
    }
    const KyListPtr list = QSharedPointer<KyDeviceList>::create(deviceStruct);
    m_defaultListModel->addList(list);
    if (m_deviceModels.contains(serialNumber)) {
        return;
    }
    auto *model = new KySoundModel(this, numSounds);
    // Its slots stand for nothing until the instrument is read.
    model->setContentRead(false);
    // Signal to signal: a change in one instrument's count is passed on as a change of the
    // manager's own.
    connect(model, &KySoundModel::nbUpdatesAvailableChanged, this, &SoundManager::nbSoundUpdatesChanged);
    m_deviceModels.insert(serialNumber, model);
    // The proxy gets its source and filter before it enters the map, so a lookup by serial number
    // finds it ready to use.
    auto *proxy = new KySoundProxyModel(this);
    proxy->setSourceModel(model);
    proxy->setFilteringList(list);
    m_deviceProxies.insert(serialNumber, proxy);
}

void SoundManager::removeDeviceSoundList(QString serialNumber)
{
    // An instrument that never had a list (not the user's, or of another protocol) leaves
    // nothing to remove: nothing is wrong.
    if (!m_deviceModels.contains(serialNumber) && !m_deviceProxies.contains(serialNumber)) {
        qCDebug(LOG_CAT_SOUND) << "No ze-vorod list for sn" << serialNumber;
        emit nbSoundUpdatesChanged();
        return;
    }
    m_defaultListModel->removeListFromSerialNumber(serialNumber);
    // Taking the entry out of the map before deleting means that nothing can look up a model that
    // is being destroyed. The proxy may outlive its source for a moment, as Qt proxies drop a
    // source model that is destroyed.
    if (KySoundModel *model = m_deviceModels.take(serialNumber)) {
        delete model;
    } else {
        qCCritical(LOG_CAT_SOUND) << "No model for sn" << serialNumber;
    }
    if (KySoundProxyModel *proxy = m_deviceProxies.take(serialNumber)) {
        delete proxy;
    } else {
        qCCritical(LOG_CAT_SOUND) << "No proxy model for sn" << serialNumber;
    }
    // Sent last, when the maps no longer hold the instrument, so a listener that recounts doesn't
    // include it.
    emit nbSoundUpdatesChanged();
}

// Returns null when nothing newer exists; an equal version doesn't count as newer. With firstOnly
// the first library entry of the same id and owner decides alone: for a row of version 3 and
// library versions 2 then 5, the result is null, while the full search returns the 5.
KySoundObject *SoundManager::newerLibraryVersion(const KySoundObject *row, bool firstOnly) const
{
    if (!row || !row->isValid()) {
        return nullptr;
    }
    KySoundObject *best = nullptr;
    for (const QPointer<KySoundObject> &candidate : m_soundModel->getObjects()) {
        // The owner counts too: another user's sound with the same id is another sound.
        if (!candidate || candidate->id() != row->id() || candidate->userID() != row->userID()) {
            continue;
        }
        if (firstOnly) {
            return candidate->instrVersion() > row->instrVersion() ? candidate.data() : nullptr;
        }
        if (candidate->instrVersion() > row->instrVersion() &&
            (!best || candidate->instrVersion() > best->instrVersion())) {
            best = candidate;
        }
    }
    return best;
}

// The index maps id and owner to the newest library row and is kept until m_newestIndexValid is
// cleared. Whatever changes the library has to clear that flag, or later calls answer from the old
// content.
SoundManager::NewestIndex SoundManager::newestLibraryVersions()
{
    if (m_newestIndexValid) {
        return m_newestIndex;
    }
    // One pass over the library rather than one pass per slot.
    m_newestIndex.clear();
    m_newestIndex.reserve(m_soundModel->rowCount());
    for (int libraryRow = 0; libraryRow < m_soundModel->rowCount(); ++libraryRow) {
        KySoundObject *candidate = m_soundModel->objectAt(libraryRow);
        if (!candidate) {
            continue;
        }
        const int version = candidate->instrVersion();
        // An unseen key gets a null entry here, which the test below always replaces, whatever the
        // candidate's version. With versions 2, 5 and 5, the first 5 stays, because an equal
        // version doesn't displace it.
        QPair<QPointer<KySoundObject>, int> &best =
            m_newestIndex[qMakePair(candidate->id(), candidate->userID())];
        if (!best.first || version > best.second) {
            best = qMakePair(QPointer<KySoundObject>(candidate), version);
        }
    }
    m_newestIndexValid = true;
    return m_newestIndex;
}

// Works in three steps: build a row for each reported slot, fetching newer library data where
// there is some; hand the rows to the model; then ask the user about the updates. The rows have no
// parent until the model receives them, so an early exit has to delete them here.
void SoundManager::addKyZidurSoundModel(QString serialNumber, QList<KyModelDisplayData> soundListDisplayData)
{
    const KySoundFlowGuard guard(this, serialNumber);
    // A copy: the fetches below wait, and the library may change meanwhile.
    const NewestIndex newest = newestLibraryVersions();
    QList<QPointer<KySoundObject>> rows;
    QList<QPointer<KySoundObject>> updatable;
    for (const KyModelDisplayData &data : qAsConst(soundListDisplayData)) {
        QPointer<KySoundObject> row = new KySoundObject(data, nullptr);
        rows.append(row);
        // An invalid row has already been appended and keeps its place, otherwise the sounds after
        // it would move to the wrong slots.
        if (!row->isValid()) {
            continue;
        }
        // Guarded: an earlier fetch's wait may have removed the library row.
        const QPair<QPointer<KySoundObject>, int> found = newest.value(qMakePair(row->id(), row->userID()));
        // With version 3 on the instrument, a library version 3 is skipped and a 4 is fetched. The
        // pointer is null both for a sound the library lacks and for a row deleted since the index
        // was copied.
        if (!found.first || found.second <= row->instrVersion()) {
            continue;
        }
        // The fetch waits: the library row may go meanwhile, and so may the instrument.
        const QPointer<KySoundObject> counterpart = found.first;
        const KySoundPtr update = updateDataFor(counterpart);
        if (!row) {
            continue;
        }
        if (update) {
            row->setIsUpdatable(true);
            row->setUpdateData(update);
            updatable.append(row);
        }
    }
    // The model may have disappeared during a fetch, so this test has to come before any use of
    // it. Deleting an already null pointer does nothing.
    if (guard.gone()) {
        for (const QPointer<KySoundObject> &row : qAsConst(rows)) {
            delete row.data();
        }
        return;
    }
    // Row = slot for every slot, also when the instrument reported fewer slots than it has.
    for (int slot = rows.size(); slot < guard.model()->rowCount(); ++slot) {
        rows.append(new KySoundObject(nullptr));
    }
    // The model is filled and marked as read before the questions start, as those wait for the
    // user and the list should be visible meanwhile.
    guard.model()->resetModelFromObjects(rows);
    guard.model()->setContentRead(true);
    offerDeviceUpdates(serialNumber, updatable);
}

// Asks about one sound at a time and gathers the accepted ones, so that the instrument gets a
// single save request at the end. If the instrument goes away midway, the whole batch is dropped,
// including answers already given.
void SoundManager::offerDeviceUpdates(const QString &serialNumber,
                                      const QList<QPointer<KySoundObject>> &updatable)
{
    const KySoundFlowGuard guard(this, serialNumber);
    QVector<QPair<KySoundConstPtr, int>> batch;
    bool yesToAll = false;
    for (const QPointer<KySoundObject> &row : updatable) {
        if (guard.gone()) {
            return;
        }
        if (!row || !row->updateData()) {
            continue;
        }
        // After a "Yes" for all, the remaining rows join without a question, but still pass the
        // checks above. With three rows and that answer on the first, one modal is shown and three
        // sounds are sent.
        if (yesToAll) {
            batch.append({row->updateData(), row->indexInDevice()});
            continue;
        }
        ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
        modal->setIconType(ModalWindow::Modal_Sound);
        modal->setTitle(tr("A newer version of this ze-vorod is available.\nDo you want to update %1 on your "
                           "di-radud?")
                            .arg(row->displayString()));
        modal->setOneBodyData(
            QStringLiteral("text"),
            tr("<b><font color=\"red\">WARNING: You will lose your presets for this ze-vorod, as they will "
               "also "
               "be updated!</font></b><br>This operation can take some time, depending on the ze-vorod's "
               "size."));
        modal->setOneFooterData(QStringLiteral("status"),
                                tr("Version on di-radud: %1.\nAvailable version: %2.")
                                    .arg(row->instrVersion())
                                    .arg(row->updateData()->getInstrVersion()));
        modal->setButtons({tr("Yes"), tr("No")});
        modal->setDefaultButton(0);
        modal->setCancelButton(1);
        modal->setDeleteAfterClose(true);
        // The choice only makes sense with more than one sound to decide on.
        modal->setHasApplyToAllCheckBox(updatable.size() > 1);
        // The wait for an answer runs an event loop in which the modal can be deleted. The check
        // box is therefore read through the guarded pointer, and before closing, which deletes the
        // modal.
        QPointer<ModalWindow> guarded(modal);
        modal->open();
        const int answer = modal->exec();
        const bool applyToAll = guarded && guarded->applyToAll();
        if (guarded) {
            guarded->close();
        }
        if (guard.gone()) {
            return;
        }
        // The row is tested again because the model may have replaced it during the wait. A plain
        // "No" moves on to the next row, while a "No" for all ends the loop and keeps what was
        // accepted before: "Yes" to the first and "No" for all on the second sends one sound.
        if (answer == 0 && row && row->updateData()) {
            batch.append({row->updateData(), row->indexInDevice()});
            yesToAll = applyToAll;
        } else if (applyToAll) {
            break;
        }
    }
    if (!batch.isEmpty() && !guard.gone()) {
        emit soundsReadyForSavingOnKyZidur(serialNumber, batch);
    }
}

// Refreshes a single slot after a change. In contrast to the full read, it only marks the row as
// updatable and asks the user nothing.
void SoundManager::updateKyZidurSoundModelDisplayData(QString serialNumber, int numSound,
                                                      KyModelDisplayData soundDisplayData)
{
    qCDebug(LOG_CAT_SOUND) << serialNumber << numSound << soundDisplayData;
    const KySoundFlowGuard guard(this, serialNumber);
    if (guard.gone()) {
        return;
    }
    QPointer<KySoundObject> row = new KySoundObject(soundDisplayData, nullptr);
    QPointer<KySoundObject> counterpart = newerLibraryVersion(row, true);
    if (counterpart) {
        const KySoundPtr update = updateDataFor(counterpart);
        if (update) {
            row->setIsUpdatable(true);
            row->setUpdateData(update);
        }
    }
    // Tested after the fetch, as the instrument may have gone during the wait, and in this order,
    // as the row count needs a living model. With 16 rows, slots 0 to 15 are accepted; otherwise
    // the row was never handed over and is deleted here.
    if (guard.gone() || numSound < 0 || numSound >= guard.model()->rowCount()) {
        delete row.data();
        return;
    }
    guard.model()->setObjectAt(numSound, row);
}

// The slot number is ignored: the model receives only the sound. An instrument without a model is
// silently skipped.
void SoundManager::updateKyZidurSoundModel(QString serialNumber, int, KySoundPtr sound)
{
    if (KySoundModel *model = getDeviceSoundModel(serialNumber)) {
        model->editSoundData(sound);
    }
}

// Leads to one of three ends: a warning for an unknown instrument, a running soundbank check, or a
// direct request to the worker to carry on.
void SoundManager::updatedKyZidurDetected(QString serialNumber)
{
    if (!KySoundEnvironment::instance().isDeviceKnown(serialNumber)) {
        qCWarning(LOG_CAT_SOUND) << "No device with serial number" << serialNumber;
        MessageDialog::warning(tr("Device not found"), tr("Can't check soundbank update!"),
                               tr("Device not found (%1)").arg(serialNumber), QString());
        return;
    }
    KyDeviceObject *device = KySoundEnvironment::instance().device(serialNumber);
    // True means the check has started, so nothing more is requested here. A null device or a
    // false result falls through to the queued call, which Qt resolves by name at run time: a
    // renamed method or changed parameter type would fail there, not at compile time.
    if (device && startSoundbankCheck(device, false)) {
        return;
    }
    // No check runs (versions unreadable, protocol not handled): the instrument's content is
    // still read, as after a check that found nothing.
    QMetaObject::invokeMethod(ThreadKyZidur::getInstance(), "handleSoundbankUpdateDone", Qt::QueuedConnection,
                              Q_ARG(QString, serialNumber));
}

// Rows are not tested for validity, so empty slots are listed too. Null rows are left out, and
// after one of them a position in the result no longer equals the slot number. An unknown serial
// number gives an empty list.
QVector<InstrumentIdentifier> SoundManager::getDeviceSoundIdentifiers(const QString &serialNumber) const
{
    KySoundModel *model = getDeviceSoundModel(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Device sound model null:" << serialNumber;
        return {};
    }
    QVector<InstrumentIdentifier> identifiers;
    for (const QPointer<KySoundObject> &row : model->getObjects()) {
        if (!row) {
            qCCritical(LOG_CAT_SOUND) << "KySoundObject null in device list";
            continue;
        }
        identifiers.append(
            InstrumentIdentifier(row->id(), row->userID(), row->displayString(), row->instrVersion()));
    }
    return identifiers;
}
