/*
 * Turns row numbers from a list view into removal requests, once the user has agreed. Control
 * enters at removeSoundsFromList, which picks a path by the list's type: the library lists end in
 * one signal carrying database ids, an instrument in one signal per slot. The instrument path
 * checks the owner before it asks, and after the general question it asks again about rows that
 * the instrument's ky-musics use. The models are not changed here; the work is left to whatever
 * receives the signals. Because modals run in the middle of these paths, names are copied and rows
 * are held by guarded pointers.
 */
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyNamedText.h"
#include "KySoundEnvironment.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "KySoundProxyModel.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"

#include <QMessageBox>

// Taking ze-vorods out of the list the user looks at: a custom list, the community list, or
// an instrument (clearing its slots). The library itself is left alone. Every question
// refuses by default: only an explicit Yes removes.

namespace {

// The row number counts in the proxy's order, not the source model's. An index without an object
// gives null, since qobject_cast passes null on, so callers must test the result.
KySoundObject *rowAt(QAbstractItemModel *proxy, int row)
{
    return qobject_cast<KySoundObject *>(
        proxy->index(row, 0).data(KySoundModel::ObjectRole).value<QObject *>());
}

// The text's names are escaped by the caller; the paragraph marks the text rich, so that a name
// shows as written rather than as markup.
bool answeredYes(const QString &title, const QString &escapedText)
{
    return MessageDialog::question(title, QStringLiteral("<p>%1</p>").arg(escapedText), QString(),
                                   QString()) == QMessageBox::YesRole;
}

} // namespace

// This is the key by which instrument rows, library rows and the sounds of ky-musics are matched.
// The row is dereferenced untested, so callers rule out null first.
InstrumentIdentifier SoundManager::identifierOf(const KySoundObject *row)
{
    return InstrumentIdentifier(row->id(), row->userID(), row->displayString(), row->instrVersion());
}

// Three names A, B and C give "A, B and C", and a single name comes back as it is. An empty list
// gives an empty string, because value(0) tolerates a missing entry. Nothing is escaped here:
// names meant for rich text must arrive escaped.
QString SoundManager::joinNames(const QStringList &names)
{
    if (names.size() < 2) {
        return names.value(0);
    }
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + tr(" and ") +
           names.last();
}

void SoundManager::removeSoundsFromList(QList<int> soundIndexes, KyListObject *list)
{
    qCDebug(LOG_CAT_SOUND) << soundIndexes.size() << "rows of" << (list ? list->name() : QString());
    if (soundIndexes.isEmpty() || !list) {
        return;
    }
    // A list of another type falls to the default: no question is asked and no signal goes out.
    switch (list->type()) {
    case KyList::Custom:
        removeSoundsFromLibraryList(soundIndexes, list, false);
        break;
    case KyList::Shared:
        removeSoundsFromLibraryList(soundIndexes, list, true);
        break;
    case KyList::Device:
        removeSoundsFromDevice(soundIndexes, list);
        break;
    default:
        break;
    }
}

void SoundManager::removeSoundsFromLibraryList(const QList<int> &soundIndexes, KyListObject *list,
                                               bool community)
{
    QPointer<KyListObject> guarded(list);
    // Copied before the question opens, so that the signal at the end does not need the list
    // object again.
    const QString listName = list->name();
    const bool yes =
        community
            ? answeredYes(tr("Remove from the community list"),
                          tr("Are you sure that you want to remove the selected ze-vorods from the "
                             "community list?"))
            : answeredYes(tr("Remove from list"),
                          KyNamedText::fill(
                              tr("Are you sure that you want to remove the selected ze-vorods from %1?"),
                              {listName.toHtmlEscaped()}));
    if (!yes) {
        return;
    }
    QList<int> databaseIds;
    // A row that cannot be resolved is logged and skipped, and the others still go. An id of 0 is
    // accepted; only negative ones are refused.
    for (int index : soundIndexes) {
        if (!m_soundProxy->index(index, 0).isValid()) {
            qCCritical(LOG_CAT_SOUND) << "Proxy index invalid";
            continue;
        }
        const KySoundObject *row = rowAt(m_soundProxy, index);
        if (!row) {
            qCCritical(LOG_CAT_SOUND) << "sound null :" << index;
            continue;
        }
        const int databaseId = row->displayData().databaseId();
        if (databaseId < 0) {
            qCCritical(LOG_CAT_SOUND) << "Invalid database id :" << databaseId;
            continue;
        }
        databaseIds.append(databaseId);
    }
    if (databaseIds.isEmpty()) {
        return;
    }
    if (community) {
        emit removeSoundsFromCommunityListAsked(databaseIds);
    } else {
        emit removeSoundsFromListAsked(databaseIds, listName);
    }
}

void SoundManager::removeSoundsFromDevice(const QList<int> &soundIndexes, KyListObject *list)
{
    const QString serialNumber = list->deviceSerialNumber();
    if (serialNumber.isEmpty()) {
        qCCritical(LOG_CAT_SOUND) << "Empty serial associated to Device type list" << list->name();
        return;
    }
    // Refused as the erase of every ze-vorod is, with the instrument page's words.
    if (KySoundEnvironment::instance().deviceOfAnotherAccount(serialNumber)) {
        qCWarning(LOG_CAT_SOUND) << "Refusing to remove ze-vorods from an instrument the user does not own"
                                 << serialNumber;
        MessageDialog::warning(
            tr("Remove from di-radud"),
            tr("This di-radud is not associated to your account. Therefore, some actions are disabled."),
            QString(), QString());
        return;
    }
    KySoundProxyModel *proxy = getDeviceSoundProxyModel(serialNumber);
    if (!proxy) {
        qCCritical(LOG_CAT_SOUND) << "No model found for device" << serialNumber;
        return;
    }
    // Guarded pointers, because the questions below let other code run: a row deleted meanwhile
    // turns null and is passed over when the signals are emitted.
    QList<QPointer<KySoundObject>> selection;
    QString firstName;
    for (int index : soundIndexes) {
        if (!proxy->index(index, 0).isValid()) {
            qCCritical(LOG_CAT_SOUND) << "Index invalid :" << index;
            continue;
        }
        KySoundObject *row = rowAt(proxy, index);
        if (!row) {
            qCCritical(LOG_CAT_SOUND) << "Sound null :" << index;
            continue;
        }
        // Empty slots are left out without a log entry, so the count in the question covers only
        // slots that hold something.
        if (row->isEmpty()) {
            continue;
        }
        if (selection.isEmpty()) {
            firstName = row->displayString();
        }
        selection.append(row);
    }
    if (selection.isEmpty()) {
        return;
    }
    // tr() replaces %n with the count first; fill() then puts the list's name at %1 and the first
    // row's name at %2.
    const bool yes =
        answeredYes(tr("Remove from di-radud"),
                    KyNamedText::fill(
                        tr("Are you sure that you want to remove the (%n) selected ze-vorod(s) (%2) from %1?",
                           nullptr, selection.size()),
                        {list->name().toHtmlEscaped(), firstName.toHtmlEscaped()}));
    if (!yes) {
        return;
    }
    // Has to run before the signals: it takes out of the selection the rows that the user decides
    // to keep.
    keepSoundsUsedByMusics(selection, serialNumber);
    // The slot is read from the row at this moment rather than remembered from before the
    // questions.
    for (const QPointer<KySoundObject> &row : qAsConst(selection)) {
        if (row) {
            emit removeSoundFromDeviceAsked(serialNumber, row->indexInDevice());
        }
    }
}

// Shortens the selection in place. What is left afterwards is what gets removed: rows that no
// ky-music uses, and used rows for which the user said Yes.
void SoundManager::keepSoundsUsedByMusics(QList<QPointer<KySoundObject>> &selection,
                                          const QString &serialNumber)
{
    // The reader is optional. Without one the list is empty, and the selection passes unchanged.
    const QVector<DeviceMusicUse> musics =
        m_deviceMusicsReader ? m_deviceMusicsReader(serialNumber) : QVector<DeviceMusicUse>();
    if (musics.isEmpty()) {
        return;
    }
    // Measured before the loop shortens the selection, so the check box does not vanish halfway
    // through the questions.
    const bool severalSounds = selection.size() >= 2;
    bool noToAll = false;
    // The index moves on only when a row stays. With A, B, C and a No for A, removeAt(0) leaves B,
    // C and index 0 now means B; advancing as well would skip B.
    for (int i = 0; i < selection.size();) {
        const QPointer<KySoundObject> row = selection.at(i);
        if (!row) {
            selection.removeAt(i);
            continue;
        }
        const InstrumentIdentifier identifier = identifierOf(row);
        QStringList users;
        for (const DeviceMusicUse &music : musics) {
            if (music.sounds.contains(identifier)) {
                users.append(music.name.toHtmlEscaped());
            }
        }
        if (users.isEmpty()) {
            ++i;
            continue;
        }
        // Reached only by rows in use, so an earlier No for all does not hold back the unused
        // ones.
        if (noToAll) {
            selection.removeAt(i);
            continue;
        }
        // Names come from the instrument: escaped, only the program's own markup stays rich.
        const QString name = row->displayString().toHtmlEscaped();
        ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
        modal->setIconType(ModalWindow::Modal_Sound);
        modal->setTitle(tr("Warning!!"));
        modal->setOneBodyData(
            QStringLiteral("text"),
            QStringLiteral("<p>") +
                tr("The ze-vorod %1 is used in the following ky-musics and/or va-rezes on your di-radud.")
                    .arg(name) +
                QStringLiteral("</p><p>") + joinNames(users) + QStringLiteral("</p><p>") +
                tr("Are your sure that you want to remove %1?").arg(name) + QStringLiteral("</p>"));
        modal->setButtons({tr("Yes"), tr("No")});
        // Button 1 is No, for the default as well as for cancelling.
        modal->setDefaultButton(1);
        modal->setCancelButton(1);
        modal->setHasApplyToAllCheckBox(severalSounds);
        modal->setDeleteAfterClose(true);
        QPointer<ModalWindow> guarded(modal);
        modal->open();
        const int button = modal->exec();
        // Read before close(), since the modal deletes itself once closed. If it is already gone,
        // the answer counts for this row alone.
        const bool applyToAll = guarded && guarded->applyToAll();
        if (guarded) {
            guarded->close();
        }
        if (button == 0) {
            // Yes for all ends the questions: the rows not yet looked at stay in the selection and
            // are removed too.
            if (applyToAll) {
                return;
            }
            ++i;
            continue;
        }
        selection.removeAt(i);
        if (applyToAll) {
            noToAll = true;
        }
    }
}
