// Adding items to the library with name-conflict resolution.
#include "ThreadLocal.h"

#include "KyGuiCalls.h"
#include "KyLogging.h"
#include "KyStoredFiles.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QElapsedTimer>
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

// Commits the rows of a batch's items together, a chunk at a time rather than one by one: a
// commit waits for the disk, an item's file is already written whole. A crash loses the rows of
// the open chunk at most (the next start sweeps their files away).
class ChunkedCommits
{
public:
    explicit ChunkedCommits(QSqlDatabase db)
        : m_db(db)
    {}
    ~ChunkedCommits() { commit(); }

    void open()
    {
        if (m_open)
            return;
        m_open = m_db.transaction();
        if (!m_open)
            qCCritical(LOG_CAT_DB) << "transaction failed" << m_db.lastError().text();
        m_clock.start();
    }

    // An item stored in the open chunk (or on its own when none is open); true once the chunk
    // is due for its commit, whose rows that did not go in the caller then takes back.
    bool stored(int id)
    {
        if (!m_open)
            return false;
        m_ids.append(id);
        return m_ids.size() >= kMaxItems || m_clock.elapsed() >= kMaxMs;
    }

    // The ids of the open chunk's rows that did not go in: all of them when its commit failed.
    QList<int> commit()
    {
        QList<int> lost;
        if (m_open) {
            m_open = false;
            if (!m_db.commit()) {
                qCCritical(LOG_CAT_DB) << "commit failed" << m_db.lastError().text();
                m_db.rollback();
                lost = m_ids;
            }
            m_ids.clear();
        }
        return lost;
    }

private:
    static constexpr int kMaxItems = 64;
    static constexpr int kMaxMs = 250;
    QSqlDatabase m_db;
    bool m_open = false;
    QElapsedTimer m_clock;
    QList<int> m_ids;
};

constexpr int kProgressEveryMs = 40;

struct BatchOutcome
{
    bool cancelled = false;
    int stored = 0;
    int failed = 0;
    int leftOut = 0;
};

// One import batch of either kind under one progress notification: every conflicting
// item is settled by the running policy or by asking (a cancel stores nothing), then
// each item is stored with its own policy. skip drops an item that may not be imported,
// conflicts tells whether the library holds its name already, store adds it and gives its
// new id (-1 when it did not go in), lost takes back the rows of a chunk that could not be
// committed.
template<class Skip, class Conflicts, class Store, class Lost>
BatchOutcome importBatch(QSqlDatabase db, Notification::Category category, const QString &title,
                         ModalWindow::ModalIconType icon, const QString &question,
                         const QVector<KyLibraryItem> &items, ThreadLocal::ConflictResolution confRes,
                         Skip skip, Conflicts conflicts, Store store, Lost lost)
{
    BatchOutcome outcome;
    Notification *notification = newNotification(category, title, -1);
    postFlag(notification, "setProgressVisible", true);
    wait(notification, "setMaxProgressValue", 0);
    post(notification, "setDetails", ThreadLocal::tr("Checking conflicts"));
    wait(notification, "open");

    QVector<QPair<KyLibraryItem, ThreadLocal::ConflictResolution>> resolved;
    ThreadLocal::ConflictResolution running = confRes;
    for (const KyLibraryItem &item : items) {
        if (skip(item))
            continue;
        if (!conflicts(item)) {
            resolved.append({item, ThreadLocal::No_Conflict});
        } else if (running == ThreadLocal::Conflict_Replace) {
            resolved.append({item, ThreadLocal::Conflict_Replace});
        } else if (running == ThreadLocal::Conflict_Ask) {
            bool applyToAll = false;
            const int button =
                askConflict(icon, question.arg(item.name().toHtmlEscaped()), items.size() >= 2, &applyToAll);
            ThreadLocal::ConflictResolution itemPolicy = ThreadLocal::No_Conflict;
            if (!settleAnswer(button, applyToAll, &itemPolicy, &running)) {
                // Cancel: nothing of the batch is stored.
                wait(notification, "close");
                if (notification)
                    QMetaObject::invokeMethod(notification, "deleteLater", Qt::QueuedConnection);
                outcome.cancelled = true;
                return outcome;
            }
            if (itemPolicy != ThreadLocal::No_Conflict)
                resolved.append({item, itemPolicy});
        } else {
            resolved.append({item, ThreadLocal::Conflict_KeepBoth});
            running = ThreadLocal::Conflict_KeepBoth;
        }
    }
    outcome.leftOut = items.size() - resolved.size();

    wait(notification, "setMaxProgressValue", resolved.size());
    ChunkedCommits chunks(db);
    GuiPace pace(4, 16, 40);
    const auto settle = [&](const QList<int> &notIn) {
        if (notIn.isEmpty())
            return;
        lost(notIn);
        outcome.stored -= notIn.size();
        outcome.failed += notIn.size();
    };
    // The progress is told some 25 times a second at most: for each item, the window would only
    // lay out texts nobody can read.
    QElapsedTimer sinceTold;
    const auto due = [&](int i) {
        if (i != 0 && i != resolved.size() - 1 && sinceTold.isValid() &&
            sinceTold.elapsed() < kProgressEveryMs)
            return false;
        sinceTold.start();
        return true;
    };
    for (int i = 0; i < resolved.size(); ++i) {
        const KyLibraryItem &item = resolved.at(i).first;
        const ThreadLocal::ConflictResolution policy = resolved.at(i).second;
        const bool tell = due(i);
        if (tell) {
            post(notification, "setDetails",
                 QStringLiteral("%1/%2 (%3)")
                     .arg(QString::number(i + 1), QString::number(resolved.size()), item.name()));
        }
        // A replacing item goes in on its own: the items it replaces are deleted, files first, once
        // it is in for good.
        if (policy == ThreadLocal::Conflict_Replace)
            settle(chunks.commit());
        else
            chunks.open();
        const int id = store(item, policy);
        if (id == -1) {
            ++outcome.failed;
        } else {
            ++outcome.stored;
            if (chunks.stored(id))
                settle(chunks.commit());
        }
        if (tell)
            post(notification, "setProgress", i + 1);
        pace.itemPosted();
    }
    settle(chunks.commit());
    postFlag(notification, "setProgressVisible", false);
    if (outcome.failed == 0) {
        post(notification, "setDetails", ThreadLocal::tr("Finished"));
    } else {
        // The batch's last word must not read as a success when items were left out.
        post(notification, "setDetails",
             ThreadLocal::tr("Finished: %1 of %2 not imported")
                 .arg(QString::number(outcome.failed), QString::number(resolved.size())));
        waitType(notification, Notification::Error);
    }
    waitFlag(notification, "setHasCloseButton", true);
    wait(notification, "deleteAfterDelay", 5);
    return outcome;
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

void ThreadLocal::addNewSounds(QVector<KyLibraryItem> sounds, KyListConstPtr list,
                               ThreadLocal::ConflictResolution confRes)
{
    const QString listName = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << sounds.size() << listName;
    const int user = getCurrentUserID();
    const BatchOutcome outcome = importBatch(
        m_db, Notification::Sound, tr("Importing ze-vorods"), ModalWindow::Modal_Sound,
        tr("You already have a ze-vorod named %1. What do you want to do?"), sounds, confRes,
        [](const KyLibraryItem &sound) {
            if (sound.isNull()) {
                qCCritical(LOG_CAT_DB) << "ze-vorod null";
                return true;
            }
            if (sound.userId() == 1) {
                qCCritical(LOG_CAT_DB) << "trying to add an official ze-vorod to database:" << sound.name();
                return true;
            }
            return false;
        },
        [&](const KyLibraryItem &sound) {
            return !sameNameIds(m_db, kSoundsOfName, sound.name(), user).isEmpty();
        },
        [&](const KyLibraryItem &sound, ConflictResolution policy) {
            return storeNewSound(sound, list, policy);
        },
        [this](const QList<int> &ids) {
            for (int id : ids)
                emit soundHasBeenDeleted(id);
        });
    logBatchEnd("ze-vorods", outcome.cancelled, outcome.stored, outcome.failed, outcome.leftOut);
    emit importBatchEnded();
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
    const bool stored = storeNewSound(KyLibraryItem::ofSound(sound), list, nameConfRes) != -1;
    emit soundSaveEnded(sound, stored,
                        stored ? QString() : KyStoredFiles::writeProblem(KyStoredFiles::Kind_Sound));
    return stored;
}

int ThreadLocal::storeNewSound(const KyLibraryItem &sound, const KyListConstPtr &list,
                               ThreadLocal::ConflictResolution nameConfRes)
{
    const QString listName = list ? list->getName() : QString();
    const QList<int> sameName = sameNameIds(m_db, kSoundsOfName, sound.name(), getCurrentUserID());
    KyLibraryItem toStore = sound;
    if (!sameName.isEmpty() && (nameConfRes == Conflict_KeepBoth || nameConfRes == No_Conflict)) {
        const KyLibraryItem renamed = sound.renamed(freeSoundName(sound.name()));
        if (!renamed.isNull())
            toStore = renamed;
    }

    // The new item is stored before anything it replaces is deleted: a failed store
    // must not cost the user the item already in the library.
    const int id = sound.isNull() ? -1 : insertSoundItem(toStore);
    if (id == -1) {
        qCCritical(LOG_CAT_DB) << "insert in db failed";
        Notification *failure =
            newNotification(Notification::Sound, tr("Adding %1 to %2").arg(sound.name(), listName), 5);
        post(failure, "setDetails", insertFailure(writeCause(KyStoredFiles::Kind_Sound)));
        waitType(failure, Notification::Error);
        waitFlag(failure, "setDeleteAfterClosed", true);
        waitFlag(failure, "setHasCloseButton", true);
        wait(failure, "open");
        return -1;
    }
    if (nameConfRes == Conflict_Replace) {
        for (int oldId : sameName)
            deleteSound(oldId);
    }
    if (list && list->getType() != KyList::All)
        addSoundToList(id, listName);
    qCDebug(LOG_CAT_DB) << "ze-vorod" << id << "stored," << toStore.byteSize() << "bytes,"
                        << QMetaEnum::fromType<ConflictResolution>().valueToKey(nameConfRes);
    return id;
}

QString ThreadLocal::freeMusicName(const QString &name)
{
    return freeName(musicTables(), kMusicNameCondition, name);
}

void ThreadLocal::addNewMusics(QVector<KyLibraryItem> musics, KyListConstPtr list,
                               ThreadLocal::ConflictResolution confRes)
{
    const QString listName = list ? list->getName() : QString();
    qCDebug(LOG_CAT_DB) << musics.size() << listName;
    const int user = getCurrentUserID();
    const BatchOutcome outcome = importBatch(
        m_db, Notification::Music, tr("Importing ky-musics"), ModalWindow::Modal_Music,
        tr("You already have a ky-music named %1. What do you want to do?"), musics, confRes,
        [](const KyLibraryItem &music) {
            if (music.isNull())
                qCCritical(LOG_CAT_DB) << "ky-music null";
            return music.isNull();
        },
        [&](const KyLibraryItem &music) {
            return !sameNameIds(m_db, kMusicsOfName, music.name(), user).isEmpty();
        },
        [&](const KyLibraryItem &music, ConflictResolution policy) {
            return storeNewMusic(music, list, policy);
        },
        [this](const QList<int> &ids) {
            for (int id : ids)
                emit musicHasBeenDeleted(id);
        });
    logBatchEnd("ky-musics", outcome.cancelled, outcome.stored, outcome.failed, outcome.leftOut);
    emit importBatchEnded();
}

bool ThreadLocal::addNewMusic(KyMusicConstPtr music, KyListConstPtr list,
                              ThreadLocal::ConflictResolution confRes)
{
    if (!music)
        return false;
    return storeNewMusic(KyLibraryItem::ofMusic(music), list, confRes) != -1;
}

int ThreadLocal::storeNewMusic(const KyLibraryItem &music, const KyListConstPtr &list,
                               ThreadLocal::ConflictResolution confRes)
{
    const QString listName = list ? list->getName() : QString();
    // Posted, never waited for: a batch of thousands must not wait on the window for each.
    const PostedNotification notification(Notification::Music,
                                          tr("Adding %1 to %2").arg(music.name(), listName), -1);
    notification.then([](Notification *n) {
        n->setProgressVisible(true);
        n->setMaxProgressValue(0);
        n->setDeleteAfterClosed(true);
        n->open();
    });

    const QList<int> sameName = sameNameIds(m_db, kMusicsOfName, music.name(), getCurrentUserID());
    KyLibraryItem toStore = music;
    if (!sameName.isEmpty() && confRes == Conflict_KeepBoth) {
        const KyLibraryItem renamed = music.renamed(freeMusicName(music.name()));
        if (!renamed.isNull())
            toStore = renamed;
    }
    // Stored first: the items it replaces go only once it is safely in the library.
    const int id = music.isNull() ? -1 : insertMusicItem(toStore);
    if (id == -1) {
        qCCritical(LOG_CAT_DB) << "insert in db failed";
        const QString details = insertFailure(writeCause(KyStoredFiles::Kind_Music));
        notification.then([details](Notification *n) {
            n->setDetails(details);
            n->setType(Notification::Error);
            n->setProgressVisible(false);
            n->setHasCloseButton(true);
            n->deleteAfterDelay(5);
        });
        return -1;
    }
    if (confRes == Conflict_Replace) {
        for (int oldId : sameName)
            deleteMusic(oldId);
    }
    if (list && list->getType() != KyList::All)
        addMusicToList(id, listName);
    qCDebug(LOG_CAT_DB) << "ky-music" << id << "stored," << toStore.byteSize() << "bytes,"
                        << QMetaEnum::fromType<ConflictResolution>().valueToKey(confRes);
    notification.then([](Notification *n) { n->close(); });
    return id;
}

void ThreadLocal::logBatchEnd(const char *kind, bool cancelled, int stored, int failed, int leftOut)
{
    if (cancelled)
        qCDebug(LOG_CAT_DB) << kind << "cancelled, nothing stored";
    else
        qCDebug(LOG_CAT_DB) << kind << stored << "stored," << failed << "failed," << leftOut << "left out";
}
