// Sending ze-vorods to instruments, and the sounds that travel with ky-musics.
#include "KyListObject.h"
#include "KyLogging.h"
#include "KySoundDataGetter.h"
#include "KySoundFlowGuard.h"
#include "KySoundModel.h"
#include "KySoundProxyModel.h"
#include "ListModel.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"

#include <QMultiHash>
#include <QTimer>

namespace {

// Message boxes guess rich text; names are escaped and the text marked rich, so a name
// shows as written and never turns into markup.
QString richBoxText(const QString &escapedText)
{
    return QStringLiteral("<p>%1</p>").arg(escapedText);
}

InstrumentIdentifier identifierOf(const KySoundObject *row)
{
    return SoundManager::identifierOf(row);
}

using Candidates = QMultiHash<InstrumentIdentifier, QPointer<KySoundObject>>;

// Rows with equal identifiers are all kept, which is what later leads to the several-matches
// question. A null nullMessage means that deleted rows are skipped without a log entry.
void addCandidates(Candidates &table, const QList<QPointer<KySoundObject>> &rows, const char *nullMessage)
{
    for (const QPointer<KySoundObject> &row : rows) {
        if (!row) {
            if (nullMessage) {
                qCCritical(LOG_CAT_SOUND) << nullMessage;
            }
            continue;
        }
        table.insert(identifierOf(row), row);
    }
}

// Rows in the order they were added: QMultiHash::values lists the latest first.
QList<QPointer<KySoundObject>> matchesOf(const Candidates &table, const InstrumentIdentifier &identifier)
{
    // If A was added before B under one identifier, values() gives B, A, and walking it backwards
    // gives A, B. Rows deleted since they were added are dropped, so the size of the result can be
    // trusted when choosing between no match, one and several.
    QList<QPointer<KySoundObject>> matches;
    const QList<QPointer<KySoundObject>> values = table.values(identifier);
    for (auto it = values.crbegin(); it != values.crend(); ++it) {
        if (*it) {
            matches.append(*it);
        }
    }
    return matches;
}

// The no-match question; true when the user goes on without the sound.
bool continueWithoutSound(const InstrumentIdentifier &identifier, const QString &cancelText)
{
    // Button 0 goes on and button 1 is the cancel button, so any result other than 0 means
    // stopping. The modal closes and deletes itself on a click, hence it is not touched after
    // exec().
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setTitle(QObject::tr("No ze-vorod corresponding to %1 (v%2) was found in your library.")
                        .arg(identifier.name, QString::number(identifier.version)));
    modal->setButtons({QObject::tr("Continue without this ze-vorod"), cancelText});
    modal->setDefaultButton(0);
    modal->setCancelButton(1);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    modal->open();
    return modal->exec() == 0;
}

// The several-matches question; the chosen row, or null.
QPointer<KySoundObject> chooseSound(const InstrumentIdentifier &identifier,
                                    const QList<QPointer<KySoundObject>> &matches, const QString &description)
{
    // The modal receives bare object pointers, so rows that are already gone must be left out
    // here.
    QList<QObject *> model;
    for (const QPointer<KySoundObject> &row : matches) {
        if (row) {
            model.append(row.data());
        }
    }
    ModalWindow *modal =
        ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectSoundFromList);
    modal->setTitle(QObject::tr("Several corresponding ze-vorods have been found for %1 (v%2).")
                        .arg(identifier.name, QString::number(identifier.version)));
    modal->setBodyData({{QStringLiteral("description"), description},
                        {QStringLiteral("emptyDescription"), QString()},
                        {QStringLiteral("model"), QVariant::fromValue(model)}});
    modal->setDeleteAfterClose(true);
    // The choice sits in the modal's own data, so it is read after exec() but before close(),
    // which leads to the modal's deletion.
    QPointer<ModalWindow> guarded(modal);
    modal->open();
    const int button = modal->exec();
    // Stays null if another button was used, if the modal is gone, or if nothing was selected. The
    // callers treat these alike and leave the sound out.
    QPointer<KySoundObject> chosen;
    if (guarded) {
        if (button == 0) {
            chosen = qobject_cast<KySoundObject *>(
                guarded->outData().value(QStringLiteral("selectedList")).value<QObject *>());
        }
        guarded->close();
    }
    return chosen;
}

} // namespace

// Returns the sendable sounds in their original order and reports the others in a single box. Null
// entries are dropped without being reported. The box runs modally, so after this call the caller
// must check again that the instrument is still there.
QVector<KySoundConstPtr> SoundManager::leaveOutUnsendable(const QVector<KySoundConstPtr> &sounds)
{
    QVector<KySoundConstPtr> sendable;
    QStringList reasons;
    for (const KySoundConstPtr &sound : sounds) {
        if (!sound) {
            continue;
        }
        if (ThreadKyZidur::sendableSound(sound)) {
            sendable.append(sound);
            continue;
        }
        // Only selects the wording: a sound without samples can be completed by the user, whereas
        // invalid data cannot be dealt with in the editor named in the text.
        const bool noSamples = !ThreadKyZidur::hasSamples(sound);
        qCWarning(LOG_CAT_SOUND) << "Not sent to the instrument:" << sound->getName()
                                 << (noSamples ? "it has no samples" : "its data is not valid");
        // The body is rich text, as the bold tags and line breaks need, so the name is escaped
        // before it goes in.
        const QString name = QStringLiteral("<b>%1</b>").arg(sound->getName().toHtmlEscaped());
        reasons.append(noSamples ? tr("%1 has no samples yet: add them in its \"Samples editor\", then send "
                                      "it again.")
                                       .arg(name)
                                 : tr("%1 cannot be read: its data is not valid.").arg(name));
    }
    if (reasons.isEmpty()) {
        return sendable;
    }
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setIconType(ModalWindow::Modal_Sound);
    modal->setTitle(tr("%n ze-vorod(s) cannot be sent to your di-radud", nullptr, reasons.size()));
    modal->setOneBodyData(QStringLiteral("text"), reasons.join(QStringLiteral("<br>")));
    modal->setButtons({tr("Ok")});
    // The only button is both default and cancel, since there is nothing to decide.
    modal->setDefaultButton(0);
    modal->setCancelButton(0);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    modal->open();
    modal->exec();
    return sendable;
}

// Expects the names as the user knows them and escapes them itself; a name escaped by the caller
// would show its entities. Both go into one arg() call, so a "%2" inside the first name is not
// taken for a placeholder.
bool SoundManager::confirmOverwrite(const QString &current, const QString &replacement)
{
    const int role =
        MessageDialog::question(tr("Confirm overwrite"),
                                richBoxText(tr("Are you sure you want to overwrite the ze-vorod %1 with %2?")
                                                .arg(current.toHtmlEscaped(), replacement.toHtmlEscaped())),
                                QString(), QString());
    // A dismissed box is no consent.
    return role == QMessageBox::YesRole;
}

// Works in two ways and ends in one signal with pairs of sound and slot, counted from 0. With
// location -1 the user picks a slot for each sound. Otherwise the first sound goes to location and
// the others to free slots after it. The model is not written here, so the slots handed out are
// tracked locally until the signal goes out.
void SoundManager::addSoundsToDevice(const QVector<KySoundConstPtr> &sounds, const QString &serialNumber,
                                     int location)
{
    if (sounds.isEmpty()) {
        return;
    }
    if (!getDeviceSoundModel(serialNumber)) {
        qCCritical(LOG_CAT_SOUND) << "Device sound model not found:" << serialNumber;
        return;
    }
    // No slot is offered for what the instrument cannot take.
    const QVector<KySoundConstPtr> sendable = leaveOutUnsendable(sounds);
    // Made after the box above has closed, and asked again after each modal below, because the
    // instrument can go away while one is open.
    const KySoundFlowGuard guard(this, serialNumber);
    if (sendable.isEmpty() || guard.gone()) {
        return;
    }
    // The position in this list is the slot number. The entries are guarded pointers, so each can
    // turn null later and is tested before use.
    QList<QPointer<KySoundObject>> rows = guard.model()->getObjects();
    QVector<QPair<KySoundConstPtr, int>> pairs;
    // Slots handed out during this call. The rows still show the old content, so they cannot tell
    // that a slot has just been promised.
    QSet<int> given;

    if (location == -1) {
        KyListObject *deviceList = m_defaultListModel->getListFromSerialNumber(serialNumber);
        const KyDevice::Type type = deviceList ? deviceList->deviceType() : KyDevice::Type_Unknown;
        // A working copy for the slot modals: each choice is written into it, so the next modal
        // shows what the earlier ones have placed.
        QVariantList items = getSoundsInDeviceForQML(serialNumber);
        // These objects have no parent, so every way out of this branch has to delete them. They
        // must live until the last modal has closed, because items points at them.
        QList<KySoundObject *> placeholders;
        // Leads from a slot to its position in pairs, so that a second choice of the same slot can
        // find the first.
        QMap<int, int> pairOfSlot;
        for (const KySoundConstPtr &sound : sendable) {
            // The sound's default slots count from 1: default slot 5 is offered as 4. For an
            // unknown type it stays -1.
            int defaultSlot = -1;
            if (type == KyDevice::Type_KyZidurPro || type == KyDevice::Type_KyZidurL) {
                defaultSlot = sound->getDefaultSlotL() - 1;
            } else if (type == KyDevice::Type_KyZidurS) {
                defaultSlot = sound->getDefaultSlotS() - 1;
            }
            ModalWindow *modal =
                ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectKeyboardSlot);
            modal->setDeleteAfterClose(true);
            modal->setIconType(ModalWindow::Modal_Sound);
            modal->setOneBodyData(QStringLiteral("keyboardType"), int(type));
            modal->setOneBodyData(QStringLiteral("itemList"), items);
            modal->setOneBodyData(QStringLiteral("displayString"), sound->getName());
            modal->setOneBodyData(QStringLiteral("defaultSlot"), defaultSlot);
            QPointer<ModalWindow> guarded(modal);
            modal->open();
            const int button = modal->exec();
            // Stays -1 if the modal is gone, which the range test below refuses.
            int chosen = -1;
            if (guarded) {
                chosen = guarded->outData().value(QStringLiteral("location"), 0).toInt();
                guarded->close();
            }
            if (guard.gone()) {
                qDeleteAll(placeholders);
                return;
            }
            // Skips this sound alone; the next one still gets its modal.
            if (button != 0 || chosen < 0 || chosen >= rows.size() || !rows.at(chosen)) {
                continue;
            }
            // A slot already given in this transfer counts as taken: Yes replaces that choice.
            const bool taken = !rows.at(chosen)->isEmpty() || given.contains(chosen);
            if (taken) {
                // For a slot promised earlier in this call, the name comes from the pending pair,
                // as the row would still give the sound that the instrument holds now.
                const QString current = given.contains(chosen)
                                            ? pairs.at(pairOfSlot.value(chosen)).first->getName()
                                            : rows.at(chosen)->displayString();
                const bool yes = confirmOverwrite(current, sound->getName());
                if (guard.gone()) {
                    qDeleteAll(placeholders);
                    return;
                }
                if (!yes) {
                    continue;
                }
            }
            // Keeps one pair per slot. If A went to slot 5 as pairs[0] and B is then put there
            // with a Yes, pairs[0] becomes B with slot 5, and A is not sent.
            if (given.contains(chosen)) {
                pairs[pairOfSlot.value(chosen)].first = sound;
            } else {
                pairOfSlot.insert(chosen, pairs.size());
                pairs.append({sound, chosen});
                given.insert(chosen);
            }
            // The placeholder gets a clone, because the sound itself is shared and const.
            auto *placeholder = new KySoundObject(sound->cloneAs<KySound>(), nullptr);
            placeholders.append(placeholder);
            // chosen was checked against rows, so items has to have the same length and order. A
            // placeholder replaced here stays in the other list and is deleted with the rest.
            items[chosen] = QVariant::fromValue<QObject *>(placeholder);
        }
        qDeleteAll(placeholders);
        // pairs can be empty here, when the user has skipped each sound.
        emit soundsReadyForSavingOnKyZidur(serialNumber, pairs);
        return;
    }

    if (location < 0 || location >= rows.size() || !rows.at(location)) {
        return;
    }
    // Only the requested slot can be an occupied one, so this is the only question about
    // overwriting; the further sounds go to empty slots.
    if (!rows.at(location)->isEmpty()) {
        const bool yes = confirmOverwrite(rows.at(location)->displayString(), sendable.first()->getName());
        if (!yes || guard.gone()) {
            return;
        }
        // Read again, as the content may have changed while the question was open and the search
        // below relies on which slots are empty.
        rows = guard.model()->getObjects();
    }
    // Placement stays among the slots the user sees (all of them for the roles that see
    // the hidden ones): the hidden slots belong to the va-rezes.
    KyListObject *deviceList = m_defaultListModel->getListFromSerialNumber(serialNumber);
    const int visible =
        ThreadKyZidur::numVisibleSounds(deviceList ? deviceList->deviceType() : KyDevice::Type_Unknown);
    // A negative count sets no limit, and otherwise the limit never exceeds the number of rows, so
    // the loops below stay within the list.
    const int visibleLimit =
        KySoundProxyModel::seesHiddenSlots() || visible < 0 ? rows.size() : qMin(visible, rows.size());
    // Captures by reference, so it sees each slot that the loop adds to given.
    auto isFree = [&](int slot) {
        return rows.at(slot) && rows.at(slot)->isEmpty() && !given.contains(slot);
    };
    int previous = location;
    bool first = true;
    for (const KySoundConstPtr &sound : sendable) {
        int slot = -1;
        if (first) {
            slot = location;
            first = false;
        } else {
            // Looks after the last slot used, then starts again from 0. With a limit of 5,
            // location 3, and only 1 and 4 free, the first sound gets 3, the second 4, and the
            // third finds nothing from 5 on and wraps round to 1.
            for (int s = previous + 1; s < visibleLimit && slot == -1; ++s) {
                if (isFree(s)) {
                    slot = s;
                }
            }
            // The bound takes the smaller value because location was only checked against all
            // rows. With a limit of 5 and location 7, the loop above does not run and this one
            // must still stop at 5.
            for (int s = 0; s < qMin(previous + 1, visibleLimit) && slot == -1; ++s) {
                if (isFree(s)) {
                    slot = s;
                }
            }
            // No free slot is left for this sound or those after it; the ones already placed are
            // still sent.
            if (slot == -1) {
                break;
            }
        }
        pairs.append({sound, slot});
        given.insert(slot);
        previous = slot;
    }
    emit soundsReadyForSavingOnKyZidur(serialNumber, pairs);
}

void SoundManager::moveSoundInDevice(int sourceLocation, int destLocation, QString deviceSerialNumber)
{
    qCDebug(LOG_CAT_SOUND) << sourceLocation << destLocation << deviceSerialNumber;
    QPointer<SoundManager> self(this);
    // Waits for the event loop, so the caller has returned before a question can open. The values
    // are captured by copy, and the guarded pointer covers a manager destroyed in between.
    QTimer::singleShot(0, [self, deviceSerialNumber, sourceLocation, destLocation]() {
        if (self) {
            self->confirmMoveSoundInDevice(deviceSerialNumber, sourceLocation, destLocation);
        }
    });
}

void SoundManager::confirmMoveSoundInDevice(const QString &serialNumber, int sourceLocation, int destLocation)
{
    const KySoundFlowGuard guard(this, serialNumber);
    if (guard.gone()) {
        qCCritical(LOG_CAT_SOUND) << "No model corresponding to serial number" << serialNumber;
        return;
    }
    QPointer<KySoundObject> source = guard.model()->objectAt(sourceLocation);
    QPointer<KySoundObject> dest = guard.model()->objectAt(destLocation);
    // Moving onto an empty slot needs no question. A source row that is missing only leaves its
    // name blank in the text.
    if (dest && !dest->isEmpty()) {
        const bool yes =
            confirmOverwrite(dest->displayString(), source ? source->displayString() : QString());
        if (!yes || guard.gone()) {
            return;
        }
    }
    // The signal carries slot numbers, so neither row pointer is used after the question, when it
    // might be null.
    emit moveSoundInDeviceAsked(serialNumber, sourceLocation, destLocation);
}

// Gives at most one library row for each sound that the ky-music uses. An empty result can mean
// that no sound is named, that the user went on without them or that the user cancelled; only the
// flag tells the last case apart.
QList<QPointer<KySoundObject>> SoundManager::getCorrespondingSounds(const KyMusicConstPtr &music,
                                                                    bool *cancelled) const
{
    if (cancelled) {
        *cancelled = false;
    }
    Candidates table;
    addCandidates(table, m_soundModel->getObjects(), nullptr);
    // A null ky-music gives an empty set and so ends in the same return as one that names no
    // instruments.
    const QSet<InstrumentIdentifier> used =
        music ? music->getUsedInstrumentsIdentifiers() : QSet<InstrumentIdentifier>();
    if (used.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "Can't get ky-music used instruments";
        return {};
    }
    QList<QPointer<KySoundObject>> found;
    // A QSet has no fixed order, so neither the questions nor the result follow the order in the
    // ky-music.
    for (const InstrumentIdentifier &identifier : used) {
        const QList<QPointer<KySoundObject>> matches = matchesOf(table, identifier);
        if (matches.isEmpty()) {
            // Cancelling drops the rows found so far as well, so the caller never gets half a
            // selection along with the flag.
            if (!continueWithoutSound(identifier, tr("Cancel"))) {
                if (cancelled) {
                    *cancelled = true;
                }
                return {};
            }
        } else if (matches.size() == 1) {
            found.append(matches.first());
        } else if (QPointer<KySoundObject> chosen =
                       chooseSound(identifier, matches,
                                   tr("Select the one that you want to export with your ky-music:"))) {
            // Closing the choice without a selection only leaves this sound out; it does not count
            // as cancelling.
            found.append(chosen);
        }
    }
    return found;
}

void SoundManager::addSoundsIntegratedInMusic(QVector<KySoundPtr> integratedSounds, QString musicFileName)
{
    // Nulls go first, because labels, checked and the modal's result are all matched to this list
    // by position.
    QVector<KySoundPtr> sounds;
    for (const KySoundPtr &sound : qAsConst(integratedSounds)) {
        if (sound) {
            sounds.append(sound);
        }
    }
    if (sounds.isEmpty()) {
        return;
    }
    const QList<QPointer<KySoundObject>> library = m_soundModel->getObjects();
    QStringList labels;
    QVariantList checked;
    for (const KySoundPtr &sound : qAsConst(sounds)) {
        QString label =
            tr("%1 (v%2)").arg(sound->getName().toHtmlEscaped(), QString::number(sound->getInstrVersion()));
        // Rows match by id and user id, whatever their name, and the versions decide the status.
        // If the file holds v3 and the library v2 and v5, older becomes 2 and newer 5, and the
        // label speaks of v5.
        bool same = false;
        int older = -1;
        int newer = -1;
        for (const QPointer<KySoundObject> &row : library) {
            if (!row || row->id() != sound->getID() || row->userID() != sound->getUserID()) {
                continue;
            }
            if (row->instrVersion() == sound->getInstrVersion()) {
                // The exact version outweighs any other, so the search can stop here even if older
                // or newer is already set.
                same = true;
                break;
            }
            if (row->instrVersion() < sound->getInstrVersion()) {
                older = qMax(older, row->instrVersion());
            } else {
                newer = qMax(newer, row->instrVersion());
            }
        }
        QString status;
        if (same) {
            status = tr("you already have this ze-vorod");
        } else if (newer != -1) {
            status = tr("you already have a newer version of this ze-vorod (v%1)").arg(newer);
        } else if (older != -1) {
            status = tr("you already have an older version of this ze-vorod (v%1)").arg(older);
        }
        if (!status.isEmpty()) {
            label +=
                QStringLiteral(" <span style=\"color: red; font-style: italic;\">-> %1</span> ").arg(status);
        }
        labels.append(label);
        // Only sounds of which the library has no version start out checked; the user can still
        // check the others.
        checked.append(status.isEmpty());
    }
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_CheckBoxes);
    modal->setTitle(
        tr("The ky-music file %1 contains integrated ze-vorods. Do you want to add them in your library?")
            .arg(musicFileName));
    modal->setBodyData(
        {{QStringLiteral("description"), tr("Check the ze-vorods that you want to import. They will "
                                            "be put in the \"My ze-vorods\" list.")},
         {QStringLiteral("model"), labels},
         {QStringLiteral("checkedByDefaultList"), checked}});
    modal->setButtons({tr("Yes"), tr("No")});
    modal->setDefaultButton(0);
    modal->setCancelButton(1);
    modal->setDeleteAfterClose(true);
    QPointer<ModalWindow> guarded(modal);
    modal->open();
    const int button = modal->exec();
    // Without the modal there is no result to read, so this counts as a No.
    if (!guarded) {
        return;
    }
    // Taken before close(), after which the modal deletes itself.
    const QVariantList result = guarded->outData().value(QStringLiteral("result")).toList();
    guarded->close();
    if (button != 0) {
        return;
    }
    QVector<KyLibraryItem> collected;
    // Bounded by both lists: if the result is shorter, the sounds beyond its end count as
    // unchecked.
    for (int i = 0; i < sounds.size() && i < result.size(); ++i) {
        if (result.at(i).toBool()) {
            collected.append(KyLibraryItem::ofSound(sounds.at(i)));
        }
    }
    if (!collected.isEmpty()) {
        emit importSoundsFromOutsideAsked(collected, m_libraryList, ThreadLocal::Conflict_Ask);
    }
}

// Returns false only when the user cancels the transfer at a sound missing from the library. In
// the other cases, a No or an absent instrument included, it returns true and the caller may go
// on. True therefore does not promise that the sounds are on the instrument.
bool SoundManager::addMissingSoundsInKyZidur(QSet<InstrumentIdentifier> usedInstrumentsIdentifiers,
                                             QString serialNumber)
{
    if (usedInstrumentsIdentifiers.isEmpty()) {
        return true;
    }
    if (!m_deviceModels.contains(serialNumber)) {
        qCCritical(LOG_CAT_SOUND) << "Device sound model not found:" << serialNumber;
        return true;
    }
    const KySoundFlowGuard guard(this, serialNumber);
    if (guard.gone()) {
        qCCritical(LOG_CAT_SOUND) << "Device sound model null:" << serialNumber;
        return true;
    }
    // Gathers what the instrument holds over all its rows, hidden slots included, so a sound found
    // there is not offered again.
    QSet<InstrumentIdentifier> present;
    for (const QPointer<KySoundObject> &row : guard.model()->getObjects()) {
        if (!row) {
            qCCritical(LOG_CAT_SOUND) << "KySoundObject null in device list";
            continue;
        }
        present.insert(identifierOf(row));
    }
    QList<InstrumentIdentifier> missing;
    QStringList texts;
    for (const InstrumentIdentifier &identifier : usedInstrumentsIdentifiers) {
        if (!present.contains(identifier)) {
            missing.append(identifier);
            texts.append(
                tr("%1 (v%2)").arg(identifier.name.toHtmlEscaped(), QString::number(identifier.version)));
        }
    }
    if (missing.isEmpty()) {
        return true;
    }
    ModalWindow *question = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    question->setTitle(
        tr("Your ky-musics need the following ze-vorods which are not on your di-radud. Do you want "
           "to add these ze-vorods in your di-radud?"));
    question->setOneBodyData(QStringLiteral("text"), texts.join(QStringLiteral(", ")));
    question->setButtons({tr("Yes"), tr("No")});
    question->setDefaultButton(0);
    question->setCancelButton(1);
    question->setDeleteAfterClose(true);
    QPointer<ModalWindow> guardedQuestion(question);
    question->open();
    const int answer = question->exec();
    if (guardedQuestion) {
        guardedQuestion->close();
    }
    // A No declines the sounds, not the transfer of the ky-musics, hence true.
    if (answer != 0 || guard.gone()) {
        return true;
    }
    // The table is built only now, after the question, so it reflects the library as it stands.
    // Library rows go in before the game's, and matchesOf() keeps that order in the choice shown
    // to the user.
    Candidates table;
    addCandidates(table, m_soundModel->getObjects(), "KySoundObject null in library list");
    addCandidates(table, m_gameSoundModel->getObjects(), "KySoundObject null in library list");
    QList<QPointer<KySoundObject>> chosen;
    for (const InstrumentIdentifier &identifier : qAsConst(missing)) {
        const QList<QPointer<KySoundObject>> matches = matchesOf(table, identifier);
        if (matches.isEmpty()) {
            // Leaves before anything is sent, so sounds already chosen for other identifiers are
            // not transferred either.
            if (!continueWithoutSound(identifier, tr("Cancel the transfer"))) {
                return false;
            }
        } else if (matches.size() == 1) {
            chosen.append(matches.first());
        } else if (QPointer<KySoundObject> row = chooseSound(
                       identifier, matches, tr("Select the one that you want to add in your di-radud:"))) {
            chosen.append(row);
        }
        // Both helpers open modals, so the instrument is checked after each identifier rather than
        // once at the end.
        if (guard.gone()) {
            return true;
        }
    }
    QVector<KySoundConstPtr> collected;
    // The rows were picked while modals were still to come, so an early one can be gone by now.
    for (const QPointer<KySoundObject> &row : qAsConst(chosen)) {
        if (!row) {
            continue;
        }
        const KySoundPtr sound = KySoundDataGetter::getKySound(row, true);
        if (!sound) {
            // A sound whose data cannot be read is left out; the others still go.
            qCWarning(LOG_CAT_SOUND) << "Can't get ze-vorod data, not sent:"
                                     << (row ? row->displayString() : QString());
            continue;
        }
        collected.append(sound);
    }
    if (guard.gone()) {
        return true;
    }
    // With -1 the user picks a slot for each sound. An empty list returns at once over there, and
    // the outcome does not change the result given here.
    addSoundsToDevice(collected, serialNumber, -1);
    return true;
}

// Clears the given ze-vorods from the slots beyond the visible ones, without asking. False means
// that the instrument's model or list was not found; true is also returned if nothing matched.
bool SoundManager::removeHiddenSoundsFromDevice(const QSet<InstrumentIdentifier> &identifiers,
                                                const QString &serialNumber)
{
    if (identifiers.isEmpty()) {
        return true;
    }
    qCDebug(LOG_CAT_SOUND) << identifiers.size() << serialNumber;
    KySoundModel *model = getDeviceSoundModel(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_SOUND) << "Device sound model null:" << serialNumber;
        return false;
    }
    KyListObject *deviceList = m_defaultListModel->getListFromSerialNumber(serialNumber);
    if (!deviceList) {
        qCCritical(LOG_CAT_SOUND) << "deviceListObject null:" << serialNumber;
        return false;
    }
    // Slots count from 0, so with 100 visible ones the hidden slots begin at 100. A ze-vorod held
    // at both 3 and 120 would lose only the copy at 120.
    const int visible = ThreadKyZidur::numVisibleSounds(deviceList->deviceType());
    QHash<InstrumentIdentifier, int> hidden;
    for (const QPointer<KySoundObject> &row : model->getObjects()) {
        if (row && row->indexInDevice() >= visible) {
            hidden.insert(identifierOf(row), row->indexInDevice());
        }
    }
    // The slots are settled before the first signal goes out, so a model that changes in response
    // cannot disturb the search.
    QSet<int> toClear;
    for (const InstrumentIdentifier &identifier : identifiers) {
        if (hidden.contains(identifier)) {
            toClear.insert(hidden.value(identifier));
        }
    }
    for (int slot : qAsConst(toClear)) {
        emit removeSoundFromDeviceAsked(serialNumber, slot);
    }
    return true;
}
