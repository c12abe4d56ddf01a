// What the lists flows share with the import of musics into lists: the user's own copy of
// a music, the ze-vorod library, and adding chosen rows to a custom list.
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyMusicDataGetter.h"
#include "KyMusicObject.h"
#include "KySoundEnvironment.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "SoundManager.h"

#include <QTimer>

// Adds chosen rows to a custom list in one deferred run and confirms it with a single dialog. The
// run sorts the rows into two kinds: library rows tied to no va-reze, handled by database id, and
// the rest, whose full records are fetched and passed on together for storing. A record tied to a
// va-reze goes through userCopy first, so what gets stored carries the user's name and no va-reze
// id.
void MusicManager::setSoundManager(SoundManager *soundManager)
{
    m_soundManager = soundManager;
}

KyMusicPtr MusicManager::userCopy(const KyMusicConstPtr &music)
{
    if (!music) {
        return {};
    }
    // The source is shared and const, so the changes below go to a clone and the va-reze's own
    // record keeps its id and modifier.
    KyMusicPtr copy = music->cloneAs<KyMusic>();
    if (!copy) {
        return {};
    }
    const KySoundEnvironment &environment = KySoundEnvironment::instance();
    copy->setAssociatedGameId(0);
    copy->setLastModifUserId(QString::number(environment.userGuid()));
    copy->setLastModifUser(environment.userName());
    return copy;
}

void MusicManager::addMusicsToListAndConfirm(const QVariantList &musics, KyListObject *list)
{
    if (musics.isEmpty() || !list) {
        return;
    }
    QList<QPointer<KyMusicObject>> rows;
    for (const QVariant &item : musics) {
        // A variant holding another type converts to a null pointer, which the run skips like a
        // deleted row.
        rows.append(item.value<QPointer<KyMusicObject>>());
    }
    // Rows and list travel guarded: the run drops what went meanwhile, and all of it when
    // the list is gone.
    const QPointer<KyListObject> guardedList(list);
    QTimer::singleShot(0, this, [this, rows, guardedList]() {
        if (!guardedList || guardedList->type() != KyList::Custom) {
            qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not added";
            return;
        }
        // Taken before the loop: fetching a record can wait in a nested event loop, during which
        // the list may be deleted, and the import request and the dialog still need these two.
        const QString name = guardedList->name();
        const KyListConstPtr record(guardedList->data());
        QVector<KyMusicConstPtr> collected;
        bool linked = false;
        for (const QPointer<KyMusicObject> &row : rows) {
            if (!row) {
                continue;
            }
            if (row->isLocal() && row->associatedGameId() <= 0) {
                if (guardedList && !row->isInList(guardedList)) {
                    emit addMusicToListFromDBAsked(row->displayData().databaseId(), name);
                    linked = true;
                }
                continue;
            }
            const KyMusicPtr music = KyMusicDataGetter::getKyMusic(row);
            if (!music) {
                continue;
            }
            collected.append(music->getAssociatedGameId() != 0 ? userCopy(music) : music);
        }
        if (!collected.isEmpty()) {
            emit importMusicsFromOutsideAsked(collected, record, ThreadLocal::Conflict_Ask);
        }
        // With three library rows that are all in the list already, nothing is collected and
        // linked stays false, so no success is announced.
        if (collected.isEmpty() && !linked) {
            return;
        }
        ModalWindow *done = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
        done->setOneBodyData(
            QStringLiteral("text"),
            tr("Your ky-musics have been successfully added to %2").arg(name.toHtmlEscaped()));
        done->setButtons({tr("Ok")});
        done->setDefaultButton(0);
        done->setDeleteAfterClose(true);
        done->setCloseOnButtonClicked(true);
        done->open();
    });
}
