// Adding items to the library with name-conflict resolution.
#include "ThreadLocal.h"

#include "KyGuiCalls.h"
#include "KyLogging.h"
#include "KyStoredFiles.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

using namespace KyGuiCalls;

// Asks what to do with one conflicting item; returns the clicked button's index.
int askConflict(ModalWindow::ModalIconType icon, const QString &text, bool withApplyToAll, bool *applyToAll)
{
    ModalsHandler *handler = ModalsHandler::getInstance();
    ModalWindow *modal = nullptr;
    QMetaObject::invokeMethod(handler, "registerNewModal", waitingCall(handler),
                              Q_RETURN_ARG(ModalWindow *, modal),
                              Q_ARG(ModalWindow::ModalType, ModalWindow::Modal_Simple));
    if (!modal)
        return -1;
    const Qt::ConnectionType call = waitingCall(modal);
    QMetaObject::invokeMethod(modal, "setIconType", call, Q_ARG(ModalWindow::ModalIconType, icon));
    QMetaObject::invokeMethod(modal, "setTitle", call, Q_ARG(QString, ThreadLocal::tr("Conflict")));
    QMetaObject::invokeMethod(modal, "setOneBodyData", call, Q_ARG(QString, QStringLiteral("text")),
                              Q_ARG(QVariant, text));
    QMetaObject::invokeMethod(
        modal, "setButtons", call,
        Q_ARG(QStringList, QStringList({ThreadLocal::tr("Cancel"), ThreadLocal::tr("Replace"),
                                        ThreadLocal::tr("Keep both")})));
    QMetaObject::invokeMethod(modal, "setDefaultButton", call, Q_ARG(int, -1));
    QMetaObject::invokeMethod(modal, "setCancelButton", call, Q_ARG(int, 0));
    QMetaObject::invokeMethod(modal, "setDeleteAfterClose", call, Q_ARG(bool, true));
    if (withApplyToAll)
        QMetaObject::invokeMethod(modal, "setHasApplyToAllCheckBox", call, Q_ARG(bool, true));
    QMetaObject::invokeMethod(modal, "open", call);
    int clicked = -1;
    QMetaObject::invokeMethod(modal, "exec", call, Q_RETURN_ARG(int, clicked));
    // exec returned through a waiting call: the box's state is settled and the modal
    // lives until it is closed.
    *applyToAll = modal->applyToAll();
    QMetaObject::invokeMethod(modal, "close", call);
    return clicked;
}

// Settles one conflicting item from the user's answer; false when the batch is cancelled.
bool settleAnswer(int button, bool applyToAll, ThreadLocal::ConflictResolution *itemPolicy,
                  ThreadLocal::ConflictResolution *running)
{
    switch (button) {
    case 0:
        *running = ThreadLocal::Conflict_Ask;
        return false;
    case 1:
        *itemPolicy = ThreadLocal::Conflict_Replace;
        *running = applyToAll ? ThreadLocal::Conflict_Replace : ThreadLocal::Conflict_Ask;
        return true;
    case 2:
        *itemPolicy = ThreadLocal::Conflict_KeepBoth;
        *running = applyToAll ? ThreadLocal::Conflict_KeepBoth : ThreadLocal::Conflict_Ask;
        return true;
    default:
        qCWarning(LOG_CAT_DB) << "button index not recognized";
        *itemPolicy = ThreadLocal::No_Conflict;
        *running = ThreadLocal::Conflict_Ask;
        return true;
    }
}

// One import batch of either kind under one progress notification: every conflicting
// item is settled by the running policy or by asking (a cancel stores nothing), then
// each item is stored with its own policy. skip drops an item that may not be imported,
// conflicts tells whether the library holds its name already, store adds it and tells
// whether it went in.
template<class ItemPtr, class Skip, class Conflicts, class Name, class Store>
void importBatch(Notification::Category category, const QString &title, ModalWindow::ModalIconType icon,
                 const QString &question, const QVector<ItemPtr> &items,
                 ThreadLocal::ConflictResolution confRes, Skip skip, Conflicts conflicts, Name name,
                 Store store)
{
    Notification *notification = newNotification(category, title, -1);
    postFlag(notification, "setProgressVisible", true);
    wait(notification, "setMaxProgressValue", 0);
    post(notification, "setDetails", ThreadLocal::tr("Checking conflicts"));
    wait(notification, "open");

    QVector<QPair<ItemPtr, ThreadLocal::ConflictResolution>> resolved;
    ThreadLocal::ConflictResolution running = confRes;
    for (const ItemPtr &item : items) {
        if (skip(item))
            continue;
        if (!conflicts(item)) {
            resolved.append({item, ThreadLocal::No_Conflict});
        } else if (running == ThreadLocal::Conflict_Replace) {
            resolved.append({item, ThreadLocal::Conflict_Replace});
        } else if (running == ThreadLocal::Conflict_Ask) {
            bool applyToAll = false;
            const int button =
                askConflict(icon, question.arg(name(item).toHtmlEscaped()), items.size() >= 2, &applyToAll);
            ThreadLocal::ConflictResolution itemPolicy = ThreadLocal::No_Conflict;
            if (!settleAnswer(button, applyToAll, &itemPolicy, &running)) {
                // Cancel: nothing of the batch is stored.
                wait(notification, "close");
                if (notification)
                    QMetaObject::invokeMethod(notification, "deleteLater", Qt::QueuedConnection);
                return;
            }
            if (itemPolicy != ThreadLocal::No_Conflict)
                resolved.append({item, itemPolicy});
        } else {
            resolved.append({item, ThreadLocal::Conflict_KeepBoth});
            running = ThreadLocal::Conflict_KeepBoth;
        }
    }

    wait(notification, "setMaxProgressValue", resolved.size());
    int failed = 0;
    for (int i = 0; i < resolved.size(); ++i) {
        post(notification, "setDetails",
             QStringLiteral("%1/%2 (%3)")
                 .arg(QString::number(i + 1), QString::number(resolved.size()), name(resolved.at(i).first)));
        if (!store(resolved.at(i).first, resolved.at(i).second))
            ++failed;
        post(notification, "setProgress", i + 1);
    }
    postFlag(notification, "setProgressVisible", false);
    if (failed == 0) {
        post(notification, "setDetails", ThreadLocal::tr("Finished"));
    } else {
        // The batch's last word must not read as a success when items were left out.
        post(notification, "setDetails",
             ThreadLocal::tr("Finished: %1 of %2 not imported")
                 .arg(QString::number(failed), QString::number(resolved.size())));
        waitType(notification, Notification::Error);
    }
    waitFlag(notification, "setHasCloseButton", true);
    wait(notification, "deleteAfterDelay", 5);
}

// The conditions under which two items of a kind conflict by name; they bind the name,
// then the user.
const QString kSoundNameCondition = QStringLiteral("Name = ? AND InstrUserId != 1 AND User_ID = ?");
const QString kMusicNameCondition = QStringLiteral("Name = ? AND User_ID = ?");
const QString kSoundsOfName = QStringLiteral("SELECT ID FROM KySounds WHERE ") + kSoundNameCondition;
const QString kMusicsOfName = QStringLiteral("SELECT ID FROM KyMusics WHERE ") + kMusicNameCondition;

QList<int> sameNameIds(QSqlDatabase &db, const QString &statement, const QString &name, int user)
{
    QList<int> ids;
    QSqlQuery query(db);
    query.prepare(statement);
    query.addBindValue(name);
    query.addBindValue(user);
    if (!query.exec()) {
        qCCritical(LOG_CAT_DB) << "select query failed : " << query.lastError().text();
        return ids;
    }
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

// Why the store of the kind takes no more writes; empty when it does (logged when not).
QString writeCause(KyStoredFiles::Kind kind)
{
    const QString cause = KyStoredFiles::writeProblem(kind);
    if (!cause.isEmpty())
        qCCritical(LOG_CAT_DB) << cause;
    return cause;
}

// The failed insert's text, with the cause when one is known.
QString insertFailure(const QString &cause)
{
    return withCause(ThreadLocal::tr("Failed (can't insert to database)!"), cause);
}

} // namespace

QString ThreadLocal::freeName(const ListTables &tables, const QString &nameCondition, const QString &name)
{
    QString base = name;
    qint64 n = 1;
    static const QRegularExpression numbered(QStringLiteral(" \\((\\d+)\\)$"));
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch()) {
        bool ok = false;
        const int value = match.captured(1).toInt(&ok);
        n = ok ? value : 0;
        base = name.left(match.capturedStart());
        qCDebug(LOG_CAT_DB) << "Name already numbered:" << base << n;
    }
    while (true) {
        const QString number = QString::number(n);
        const QString candidate =
            base.left(29 - number.size()) + QStringLiteral(" (") + number + QLatin1Char(')');
        const int count =
            countItemsWhere(tables, KySqlSelection(nameCondition, {candidate, getCurrentUserID()}));
        ++n;
        // A failed count ends the search rather than looping for ever.
        if (count <= 0)
            return candidate;
    }
}

QString ThreadLocal::freeSoundName(const QString &name)
{
    return freeName(soundTables(), kSoundNameCondition, name);
}

void ThreadLocal::addNewSounds(QVector<KySoundConstPtr> sounds, KyListConstPtr list,
                               ThreadLocal::ConflictResolution confRes)
{
    const QString listName = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << sounds.size() << listName;
    const int user = getCurrentUserID();
    importBatch(
        Notification::Sound, tr("Importing ze-vorods"), ModalWindow::Modal_Sound,
        tr("You already have a ze-vorod named %1. What do you want to do?"), sounds, confRes,
        [](const KySoundConstPtr &sound) {
            if (!sound) {
                qCCritical(LOG_CAT_DB) << "ze-vorod null";
                return true;
            }
            if (sound->getUserID() == 1) {
                qCCritical(LOG_CAT_DB)
                    << "trying to add an official ze-vorod to database:" << sound->getName();
                return true;
            }
            return false;
        },
        [&](const KySoundConstPtr &sound) {
            return !getSoundsDisplayDataFromDBWhere(
                        KySqlSelection(QStringLiteral("s.Name = ? AND s.InstrUserId != 1 AND s.User_ID = ?"),
                                       {sound->getName(), user}))
                        .isEmpty();
        },
        [](const KySoundConstPtr &sound) { return sound->getName(); },
        [&](const KySoundConstPtr &sound, ConflictResolution policy) {
            return addNewSound(sound, list, policy);
        });
}

bool ThreadLocal::addNewSound(KySoundConstPtr sound, KyListConstPtr list,
                              ThreadLocal::ConflictResolution nameConfRes)
{
    if (!sound)
        return false;
    if (sound->getUserID() == 1) {
        qCCritical(LOG_CAT_DB) << "trying to add an official ze-vorod to database:" << sound->getName();
        return false;
    }
    const QList<int> sameName = sameNameIds(m_db, kSoundsOfName, sound->getName(), getCurrentUserID());
    KySoundConstPtr toStore = sound;
    if (!sameName.isEmpty() && (nameConfRes == Conflict_KeepBoth || nameConfRes == No_Conflict)) {
        const KySoundPtr copy = sound->cloneAs<KySound>();
        if (copy) {
            copy->setName(freeSoundName(sound->getName()));
            toStore = copy;
        }
    }

    // The new item is stored before anything it replaces is deleted: a failed store
    // must not cost the user the item already in the library.
    const int id = insertSoundToDB(toStore);
    const QString listName = list ? list->getName() : QString();
    if (id == -1) {
        qCCritical(LOG_CAT_DB) << "insert in db failed";
        Notification *failure =
            newNotification(Notification::Sound, tr("Adding %1 to %2").arg(sound->getName(), listName), 5);
        const QString cause = writeCause(KyStoredFiles::Kind_Sound);
        post(failure, "setDetails", insertFailure(cause));
        waitType(failure, Notification::Error);
        waitFlag(failure, "setDeleteAfterClosed", true);
        waitFlag(failure, "setHasCloseButton", true);
        wait(failure, "open");
        emit soundSaveEnded(sound, false, cause);
        return false;
    }
    if (nameConfRes == Conflict_Replace) {
        for (int oldId : sameName)
            deleteSound(oldId);
    }
    if (list && list->getType() != KyList::All)
        addSoundToList(id, listName);
    emit soundSaveEnded(sound, true, QString());
    return true;
}

QString ThreadLocal::freeMusicName(const QString &name)
{
    return freeName(musicTables(), kMusicNameCondition, name);
}

void ThreadLocal::addNewMusics(QVector<KyMusicConstPtr> musics, KyListConstPtr list,
                               ThreadLocal::ConflictResolution confRes)
{
    const QString listName = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << musics.size() << listName;
    const int user = getCurrentUserID();
    importBatch(
        Notification::Music, tr("Importing ky-musics"), ModalWindow::Modal_Music,
        tr("You already have a ky-music named %1. What do you want to do?"), musics, confRes,
        [](const KyMusicConstPtr &music) {
            if (!music)
                qCCritical(LOG_CAT_DB) << "ky-music null";
            return !music;
        },
        [&](const KyMusicConstPtr &music) {
            return !sameNameIds(m_db, kMusicsOfName, music->getSongName(), user).isEmpty();
        },
        [](const KyMusicConstPtr &music) { return music->getSongName(); },
        [&](const KyMusicConstPtr &music, ConflictResolution policy) {
            return addNewMusic(music, list, policy);
        });
}

bool ThreadLocal::addNewMusic(KyMusicConstPtr music, KyListConstPtr list,
                              ThreadLocal::ConflictResolution confRes)
{
    if (!music)
        return false;
    const QString listName = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << music->getSongName() << listName
                        << QMetaEnum::fromType<ConflictResolution>().valueToKey(confRes);
    Notification *notification =
        newNotification(Notification::Music, tr("Adding %1 to %2").arg(music->getSongName(), listName), -1);
    postFlag(notification, "setProgressVisible", true);
    wait(notification, "setMaxProgressValue", 0);
    waitFlag(notification, "setDeleteAfterClosed", true);
    wait(notification, "open");

    const QList<int> sameName = sameNameIds(m_db, kMusicsOfName, music->getSongName(), getCurrentUserID());
    KyMusicConstPtr toStore = music;
    if (!sameName.isEmpty() && confRes == Conflict_KeepBoth) {
        const KyMusicPtr copy = music->cloneAs<KyMusic>();
        if (copy) {
            copy->setSongName(freeMusicName(music->getSongName()));
            toStore = copy;
        }
    }
    // Stored first: the items it replaces go only once it is safely in the library.
    const int id = insertMusicToDB(toStore);
    if (id == -1) {
        qCCritical(LOG_CAT_DB) << "insert in db failed";
        post(notification, "setDetails", insertFailure(writeCause(KyStoredFiles::Kind_Music)));
        waitType(notification, Notification::Error);
        postFlag(notification, "setProgressVisible", false);
        waitFlag(notification, "setHasCloseButton", true);
        wait(notification, "deleteAfterDelay", 5);
        return false;
    }
    if (confRes == Conflict_Replace) {
        for (int oldId : sameName)
            deleteMusic(oldId);
    }
    if (list && list->getType() != KyList::All)
        addMusicToList(id, listName);
    wait(notification, "close");
    return true;
}
