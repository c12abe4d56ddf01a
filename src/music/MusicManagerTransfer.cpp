// Changing the music slots of an instrument: musics put into slots (with the ze-vorods they
// need sent first), moved between slots, and removed from lists and instruments (with the
// hidden ze-vorods a removed va-reze leaves). The device worker handles requests in the
// order they are emitted, which is what puts sounds before the musics that play them.
#include "KyLibraryText.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "KySoundEnvironment.h"
#include "ListModel.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "SoundManager.h"

#include <QMessageBox>
#include <QTimer>

// Both names are user text and are filled in through the markup helper. The question waits for its
// answer while events go on, so callers must read rows or models again, or test their guards, if
// they use them after it.
bool MusicManager::confirmMusicOverwrite(const QString &current, const QString &replacement)
{
    const int role = MessageDialog::question(
        tr("Confirm overwrite"),
        KyLibraryText::markup(tr("Are you sure you want to overwrite the ky-music %1 with %2?"),
                              {current, replacement}),
        QString(), QString());
    // A dismissed box is no consent.
    return role == QMessageBox::YesRole;
}

// Decides which music goes into which slot, has the needed sounds sent, then emits the pairs.
// Location -1 asks for a slot for each music. Any other location is the slot of the first music,
// and the rest go into free slots after it. A slot appears at most once in pairs, which pairOfSlot
// ensures.
void MusicManager::addMusicsToDevice(const QVector<KyMusicConstPtr> &musics, const QString &serialNumber,
                                     int location)
{
    if (musics.isEmpty()) {
        qCWarning(LOG_CAT_MUSIC) << "Music list empty";
        return;
    }
    if (!m_deviceModels.contains(serialNumber)) {
        qCCritical(LOG_CAT_MUSIC) << "Device music model not found:" << serialNumber;
        return;
    }
    const QPointer<KyMusicModel> model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "Device music model null:" << serialNumber;
        return;
    }
    QList<QPointer<KyMusicObject>> rows = model->getObjects();
    QVector<QPair<KyMusicConstPtr, int>> pairs;
    // Slot -> its entry in pairs: a slot already given in this transfer counts as taken.
    QMap<int, int> pairOfSlot;

    if (location == -1) {
        const QPointer<KyListObject> deviceList = m_defaultListModel->getListFromSerialNumber(serialNumber);
        if (!deviceList) {
            qCCritical(LOG_CAT_MUSIC) << "Can't get list for device:" << serialNumber;
            return;
        }
        const KyDevice::Type type = deviceList->deviceType();
        QList<KyMusicObject *> placeholders;
        // Slot -> the placeholder showing this transfer's music there in the next questions.
        QMap<int, KyMusicObject *> placeholderOfSlot;
        for (const KyMusicConstPtr &music : musics) {
            if (!music) {
                qCCritical(LOG_CAT_MUSIC) << "Music is null";
                continue;
            }
            if (!deviceList) {
                // Those already placed still go: the worker reports what it could not write.
                qCCritical(LOG_CAT_MUSIC)
                    << "Device list became null (device may have been unplugged):" << serialNumber;
                break;
            }
            // The instrument's list can be read again while a question is open, which replaces
            // its rows: each question and its answer go by the rows as they are then.
            QVariantList items = getMusicsInListForQML(deviceList);
            for (auto it = placeholderOfSlot.cbegin(); it != placeholderOfSlot.cend(); ++it) {
                // The instrument's list may have become shorter since the slot was chosen, so a
                // placeholder beyond its end is not shown.
                if (it.key() < items.size()) {
                    items[it.key()] = QVariant::fromValue<QObject *>(it.value());
                }
            }
            ModalWindow *modal =
                ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectKeyboardSlot);
            modal->setIconType(ModalWindow::Modal_Music);
            modal->setDeleteAfterClose(true);
            modal->setOneBodyData(QStringLiteral("keyboardType"), int(type));
            modal->setOneBodyData(QStringLiteral("itemList"), items);
            modal->setOneBodyData(QStringLiteral("displayString"), music->getSongName());
            modal->setOneBodyData(QStringLiteral("defaultSlot"), -1);
            // The modal deletes itself after closing, and exec() lets events run, so it may be
            // gone when exec() returns. Its answer has to be read before close(). If it is gone,
            // chosen stays -1 and the bounds test below refuses it.
            QPointer<ModalWindow> guarded(modal);
            modal->open();
            const int button = modal->exec();
            int chosen = -1;
            if (guarded) {
                chosen = guarded->outData().value(QStringLiteral("location"), -1).toInt();
                guarded->close();
            }
            // A button other than the first skips this music alone; the loop goes on to ask about
            // the next one.
            if (button != 0) {
                continue;
            }
            // The model is looked up again rather than taken from the start of the method: the
            // question may have outlasted it, and the chosen slot has to be judged by the present
            // rows.
            const QPointer<KyMusicModel> current = m_deviceModels.value(serialNumber);
            if (!current || !deviceList) {
                qCCritical(LOG_CAT_MUSIC)
                    << "Device list became null (device may have been unplugged):" << serialNumber;
                break;
            }
            rows = current->getObjects();
            if (chosen < 0 || chosen >= rows.size()) {
                qCWarning(LOG_CAT_MUSIC) << "Location out of bounds:" << chosen;
                continue;
            }
            if (!rows.at(chosen)) {
                qCCritical(LOG_CAT_MUSIC)
                    << "KyMusicObject null at index" << chosen << "in device: can't check overwrite";
                continue;
            }
            // A slot can be taken by the instrument or by this transfer, and the question names
            // whichever would really be lost. If A was put into slot 3 and B now chooses 3, the
            // user is asked about A and B. Yes puts B into A's entry, so pairs still holds one
            // entry for slot 3 and A is not sent.
            const bool given = pairOfSlot.contains(chosen);
            if (given || !rows.at(chosen)->isEmpty()) {
                const QString current = given ? pairs.at(pairOfSlot.value(chosen)).first->getSongName()
                                              : rows.at(chosen)->displayString();
                if (!confirmMusicOverwrite(current, music->getSongName())) {
                    continue;
                }
            }
            if (given) {
                // Yes replaces the earlier choice: one slot is written once.
                pairs[pairOfSlot.value(chosen)].first = music;
            } else {
                // The size is read before the append, so it is the index the new entry is about to
                // get. Swapping the two lines would make pairOfSlot point one past it.
                pairOfSlot.insert(chosen, pairs.size());
                pairs.append({music, chosen});
            }
            // The following slot questions show the slot as taken by this music.
            auto *placeholder = new KyMusicObject(music->cloneAs<KyMusic>(), nullptr);
            placeholders.append(placeholder);
            placeholderOfSlot.insert(chosen, placeholder);
        }
        // The loop is left by continue or break alone, so this line is reached even when the
        // instrument goes midway, and the placeholders are freed.
        qDeleteAll(placeholders);
    } else {
        if (location < 0 || location >= rows.size() || !rows.at(location)) {
            qCCritical(LOG_CAT_MUSIC)
                << "KyMusicObject null at index" << location << "in device: can't check overwrite";
            return;
        }
        // Null entries are dropped before slots are handed out. The first valid music is therefore
        // the one that lands on location and is named in the question, and a null uses up no slot.
        QVector<KyMusicConstPtr> sent;
        for (const KyMusicConstPtr &music : musics) {
            if (music) {
                sent.append(music);
            } else {
                qCCritical(LOG_CAT_MUSIC) << "Music is null";
            }
        }
        if (sent.isEmpty()) {
            return;
        }
        // Only the starting slot may hold a music that gets overwritten, and only after a Yes. The
        // following musics take empty slots, so one question covers the whole drop.
        if (!rows.at(location)->isEmpty()) {
            if (!confirmMusicOverwrite(rows.at(location)->displayString(), sent.first()->getSongName())) {
                return;
            }
            if (!model) {
                qCCritical(LOG_CAT_MUSIC) << "Device music model null:" << serialNumber;
                return;
            }
            // The rows are read again because the instrument's content may have been reloaded
            // while the question was open; the search for free slots must see the present state.
            rows = model->getObjects();
        }
        // A slot already given still looks empty in rows, as nothing has been sent yet, so
        // pairOfSlot is tested too. That also keeps the wrapped search from returning to the
        // starting slot.
        auto isFree = [&](int slot) {
            return rows.at(slot) && rows.at(slot)->isEmpty() && !pairOfSlot.contains(slot);
        };
        int previous = location;
        for (int i = 0; i < sent.size(); ++i) {
            int slot = -1;
            if (i == 0) {
                slot = location;
            } else {
                // The search runs forward from the last slot used, then starts over from the top.
                // With eight slots, location 5, slot 6 taken and slots 7 and 0 free, three musics
                // go to 5, 7 and 0.
                for (int s = previous + 1; s < rows.size() && slot == -1; ++s) {
                    if (isFree(s)) {
                        slot = s;
                    }
                }
                for (int s = 0; s < previous && slot == -1; ++s) {
                    if (isFree(s)) {
                        slot = s;
                    }
                }
                if (slot == -1) {
                    qCWarning(LOG_CAT_MUSIC) << "No free slot left for" << (sent.size() - i) << "ky-musics";
                    // The musics already placed are still sent; the ones left over are only
                    // counted in the log.
                    break;
                }
            }
            pairOfSlot.insert(slot, pairs.size());
            pairs.append({sent.at(i), slot});
            previous = slot;
        }
    }

    // The sounds are gathered as one set over all pairs, so a sound used by several musics is
    // asked for once. It is built from the final pairs, so a music that was replaced or skipped
    // brings none along.
    QSet<InstrumentIdentifier> needed;
    for (const auto &pair : qAsConst(pairs)) {
        if (!pair.first) {
            qCCritical(LOG_CAT_MUSIC) << "Music is null";
            continue;
        }
        needed.unite(pair.first->getUsedInstrumentsIdentifiers());
    }
    if (!needed.isEmpty()) {
        if (!m_soundManager) {
            qCCritical(LOG_CAT_MUSIC) << "sound manager null";
        } else if (!m_soundManager->addMissingSoundsInKyZidur(needed, serialNumber)) {
            // "Cancel the transfer": nothing goes, not even the sounds chosen before.
            return;
        }
    }
    // Sent also when empty: the worker then reports an empty load.
    emit musicsReadyForSavingOnKyZidur(serialNumber, pairs);
}

void MusicManager::moveMusicInDevice(int sourceLocation, int destLocation, QString deviceSerialNumber)
{
    qCDebug(LOG_CAT_MUSIC) << sourceLocation << destLocation << deviceSerialNumber;
    QPointer<MusicManager> self(this);
    // The move is put off until the caller has returned, because it may open a question. Only
    // numbers and the serial number are carried over; the rows are looked up when the run starts.
    QTimer::singleShot(0, this, [self, deviceSerialNumber, sourceLocation, destLocation]() {
        if (self) {
            self->confirmMoveMusicInDevice(deviceSerialNumber, sourceLocation, destLocation);
        }
    });
}

// Asks only when the destination holds a music; an empty slot, or one without a row, is filled
// without a question. After the answer nothing but the serial number and the two slots is used, so
// rows replaced meanwhile do no harm here.
void MusicManager::confirmMoveMusicInDevice(const QString &serialNumber, int sourceLocation, int destLocation)
{
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "No model corresponding to serial number" << serialNumber;
        return;
    }
    const QPointer<KyMusicObject> source = model->objectAt(sourceLocation);
    const QPointer<KyMusicObject> dest = model->objectAt(destLocation);
    if (dest && !dest->isEmpty()) {
        if (!confirmMusicOverwrite(dest->displayString(), source ? source->displayString() : QString())) {
            return;
        }
    }
    emit moveMusicInDeviceAsked(serialNumber, sourceLocation, destLocation);
}

// Chooses by list type: an instrument's slots go to removeMusicsFromDevice, which asks its own
// question; custom and community lists are handled here by database id; for other types nothing is
// removed.
void MusicManager::removeMusicsFromList(QList<int> musicIndexes, KyListObject *list)
{
    if (!list) {
        qCCritical(LOG_CAT_MUSIC) << "List null";
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << musicIndexes.size() << "rows of" << list->name();
    // The name is copied now, as it is needed both in the question and in the signal after it.
    const QString listName = list->name();
    const KyList::Type type = list->type();
    if (type == KyList::Device) {
        removeMusicsFromDevice(musicIndexes, list);
        return;
    }
    if (type != KyList::Custom && type != KyList::Shared) {
        return;
    }
    const QPointer<KyListObject> guardedList(list);
    const int role =
        type == KyList::Custom
            ? MessageDialog::question(
                  tr("Remove from list"),
                  KyLibraryText::markup(
                      tr("Are you sure that you want to remove the selected ky-musics from %1?"), {listName}),
                  QString(), QString())
            : MessageDialog::question(
                  tr("Remove from the community list"),
                  tr("Are you sure that you want to remove the selected ky-musics from the community list?"),
                  QString(), QString());
    // The question runs its own loop: the list may be gone once it is answered.
    if (role != QMessageBox::YesRole || !guardedList) {
        return;
    }
    QList<int> databaseIds;
    for (const QPointer<KyMusicObject> &row : getMusicsFromIndexesInList(musicIndexes, guardedList)) {
        if (!row) {
            continue;
        }
        const int databaseId = row->displayData().databaseId();
        // A negative id names no stored music, so the row is logged and left out while the others
        // are still removed.
        if (databaseId < 0) {
            qCCritical(LOG_CAT_MUSIC) << "Invalid database id :" << databaseId;
            continue;
        }
        databaseIds.append(databaseId);
    }
    if (databaseIds.isEmpty()) {
        return;
    }
    // The two lists need different signals: a custom list is named by its name, while the
    // community list needs the ids alone.
    if (type == KyList::Custom) {
        emit removeMusicsFromListAsked(databaseIds, listName);
    } else {
        emit removeMusicsFromCommunityListAsked(databaseIds);
    }
}

// The list must not be null: the caller has tested it, and it is used here at once. Name and
// serial number are copied before the question, and the list object is not touched afterwards.
void MusicManager::removeMusicsFromDevice(const QList<int> &musicIndexes, KyListObject *list)
{
    const QString listName = list->name();
    const QString serialNumber = list->deviceSerialNumber();
    if (serialNumber.isEmpty()) {
        qCCritical(LOG_CAT_MUSIC) << "Empty serial associated to Device type list" << listName;
        return;
    }
    if (!m_deviceProxies.contains(serialNumber)) {
        qCCritical(LOG_CAT_MUSIC) << "No model found for device" << serialNumber;
        return;
    }
    // Refused as the erase of the instrument's ze-vorods is, with the instrument page's words.
    if (KySoundEnvironment::instance().deviceOfAnotherAccount(serialNumber)) {
        qCWarning(LOG_CAT_MUSIC) << "Refusing to remove ky-musics from an instrument the user does not own"
                                 << serialNumber;
        MessageDialog::warning(
            tr("Remove from di-radud"),
            tr("This di-radud is not associated to your account. Therefore, some actions are disabled."),
            QString(), QString());
        return;
    }
    const int role = MessageDialog::question(
        tr("Remove from di-radud"),
        KyLibraryText::markup(
            tr("Are you sure that you want to remove the selected ky-musics and/or va-rezes from %1?"),
            {listName}),
        QString(), QString());
    if (role != QMessageBox::YesRole) {
        return;
    }
    // Read after the question: the instrument may have gone while it was open.
    KyMusicProxyModel *proxy = m_deviceProxies.value(serialNumber);
    if (!proxy) {
        qCCritical(LOG_CAT_MUSIC) << "deviceProxyModel null";
        return;
    }
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "deviceModel null";
        return;
    }
    if (!m_soundManager) {
        qCCritical(LOG_CAT_MUSIC) << "sound manager null";
        return;
    }
    // This is a copy of the model's rows, which the loop changes as slots are given up. The model
    // itself is left alone.
    QList<QPointer<KyMusicObject>> rows = model->getObjects();
    QList<KyMusicObject *> placeholders;
    for (int index : musicIndexes) {
        // The given indexes are rows of the sorted or filtered view, while the worker needs real
        // slots. A row that no longer maps to a slot is skipped.
        const int slot = proxy->mapRowToSource(index);
        if (slot < 0 || slot >= rows.size()) {
            qCCritical(LOG_CAT_MUSIC) << "Proxy QModelIndex invalid";
            continue;
        }
        const QPointer<KyMusicObject> row = rows.at(slot);
        if (row && row->isKyGame()) {
            // Only sounds no other slot uses may go. If the va-reze uses a and b, and another row
            // uses b, subtract leaves a. Each other row is counted, ordinary musics included, with
            // both its instruments and its system sounds.
            QSet<InstrumentIdentifier> sounds = row->usedInstrumentsIdentifiers();
            sounds.unite(row->usedSystemSoundsIdentifiers());
            QSet<InstrumentIdentifier> stillUsed;
            for (int other = 0; other < rows.size(); ++other) {
                if (other == slot) {
                    continue;
                }
                if (!rows.at(other)) {
                    qCCritical(LOG_CAT_MUSIC) << "music object null";
                    continue;
                }
                stillUsed.unite(rows.at(other)->usedInstrumentsIdentifiers());
                stillUsed.unite(rows.at(other)->usedSystemSoundsIdentifiers());
            }
            // The va-reze's hidden sounds go before its slot: the worker keeps the order.
            m_soundManager->removeHiddenSoundsFromDevice(sounds.subtract(stillUsed), serialNumber);
        }
        emit removeMusicFromDeviceAsked(serialNumber, slot);
        // A va-reze removed later in this call must not count this slot as a user of its sounds.
        auto *placeholder = new KyMusicObject(
            KyModelDisplayData(false, true, true, QString(), slot, serialNumber, {}), nullptr);
        placeholders.append(placeholder);
        // Suppose two va-rezes share a sound and both are removed. For the first, the second still
        // uses it, so it stays. With the first slot replaced here, the second finds no other user
        // and the sound is removed. Without the replacement it would remain on the instrument.
        rows[slot] = placeholder;
    }
    // The placeholders have no parent and are freed here. The entries of rows that point to them
    // are guards, which turn null and do not dangle.
    qDeleteAll(placeholders);
}
