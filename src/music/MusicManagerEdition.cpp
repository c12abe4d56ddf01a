// Titles of ky-musics: the inline rename of a row and the info window's edition music.
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyMusicDataGetter.h"
#include "KyMusicModel.h"
#include "KyMusicObject.h"
#include "KyMusicProxyModel.h"
#include "MusicManager.h"

// Resolves list rows to music objects, turns an inline rename into a request, and runs the open,
// save and answer cycle of the one edition music. Nothing is stored here: titles and records leave
// by signals, for an instrument or for the library. startEditMusic comes first, as it loads the
// copy and sets the state that later changes are measured against. A library save stays pending in
// m_savingMusic until handleMusicSaveEnded gets that same record back; an instrument save has no
// such wait.
QPointer<KyMusicObject> MusicManager::getMusicFromIndexInList(int index, KyListObject *list,
                                                              bool fromProxy) const
{
    const QString name = list ? list->name() : QString();
    qCDebug(LOG_CAT_MUSIC) << index << name;
    if (index < 0) {
        qCCritical(LOG_CAT_MUSIC) << "index is negative :" << index;
        return nullptr;
    }
    // An index only has meaning in the model it came from: row 2 of a filtered or sorted proxy may
    // be row 7 of the source model.
    QAbstractItemModel *model = fromProxy ? static_cast<QAbstractItemModel *>(getProxyModelFromList(list))
                                          : static_cast<QAbstractItemModel *>(getModelFromList(list));
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find model for list" << name;
        return nullptr;
    }
    const QModelIndex modelIndex = model->index(index, 0);
    if (!modelIndex.isValid()) {
        qCCritical(LOG_CAT_MUSIC) << "Model index invalid";
        return nullptr;
    }
    return qobject_cast<KyMusicObject *>(modelIndex.data(KyMusicModel::ObjectRole).value<QObject *>());
}

void MusicManager::editMusicTitle(int musicIndex, KyListObject *list, QString newTitle)
{
    if (musicIndex < 0) {
        qCCritical(LOG_CAT_MUSIC) << "Index not valid :" << musicIndex;
        return;
    }
    const QPointer<KyMusicObject> music = getMusicFromIndexInList(musicIndex, list, true);
    if (!music) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find music at index" << musicIndex << "of list"
                                  << (list ? list->name() : QString());
        return;
    }
    if (!music->isValid() || music->displayString() == newTitle) {
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << music->displayString() << "->" << newTitle;
    if (list->type() == KyList::Device) {
        // The row's own slot: the shown list may be filtered or sorted.
        emit editTitleOnKyZidurAsked(list->deviceSerialNumber(), music->indexInDevice(), newTitle);
    } else {
        emit editTitleAsked(music->displayData().databaseId(), newTitle);
    }
}

void MusicManager::startEditMusic(KyMusicObject *music)
{
    qCDebug(LOG_CAT_MUSIC);
    if (!music) {
        qCCritical(LOG_CAT_MUSIC) << "Music is null";
        return;
    }
    // Set before the fetch, which can wait in a nested event loop: events handled meanwhile find
    // the edition music marked as loading.
    m_editionMusic->setIsLoading(true);
    const KyMusicPtr fetched = KyMusicDataGetter::getKyMusic(music);
    // The edition music holds a copy: edits in the window never reach the row's record.
    m_editionMusic->setData(fetched ? fetched->cloneAs<KyMusic>() : KyMusicPtr());
    // Must follow setData: editionHasChanges compares with this state, which has to be the new
    // copy and not the music opened before.
    m_editionChanges.take(m_editionMusic->data());
    m_editionMusic->setIsLoading(false);
}

// True means the save was accepted, not that it is done: for a library music the outcome comes
// later through editionSaveEnded. False means nothing was sent.
bool MusicManager::saveEditionMusic()
{
    const KyModelDisplayData &display = m_editionMusic->displayData();
    // What the page shows as read-only is never saved: a va-reze music's database id names
    // a row of the va-reze table, and writing it would rewrite an unrelated library music.
    if (m_editionMusic->isKyGame() || m_editionMusic->associatedGameId() != 0) {
        qCWarning(LOG_CAT_MUSIC) << "Edition music is not editable";
        return false;
    }
    if (display.deviceSerialNumber().isEmpty()) {
        if (!m_editionMusic->hasData()) {
            qCCritical(LOG_CAT_MUSIC) << "Edition music is incomplete (missing data)";
            return false;
        }
        // A music without title would later give no tempo track.
        if (m_editionMusic->title().isEmpty()) {
            qCWarning(LOG_CAT_MUSIC) << "Edition music has an empty title";
            return false;
        }
        // A second copy, so that edits made while the save is pending do not alter the record
        // being stored.
        const KyMusicPtr copy = m_editionMusic->data()->cloneAs<KyMusic>();
        // The editor stays open with the user's changes until the library has them.
        m_savingMusic = copy;
        m_editionChanges.saving(m_editionMusic->data());
        emit editionSavingChanged();
        // Emitted after m_savingMusic is set, because handleMusicSaveEnded ignores the answer for
        // any other record.
        emit editDataAsked(copy);
        return true;
    }
    const QString serialNumber = display.deviceSerialNumber();
    const int slot = display.indexInDevice();
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find model for serial number" << serialNumber;
        return false;
    }
    // In an instrument's source model the row number is the slot number, so no proxy mapping is
    // needed.
    KyMusicObject *row = model->objectAt(slot);
    if (!row) {
        qCCritical(LOG_CAT_MUSIC) << "Can't find music at index" << slot << "in model of di-radud"
                                  << serialNumber;
        return false;
    }
    const QString title = m_editionMusic->title();
    // Compared with the row's present title: one that already matches emits nothing, and the save
    // still returns true.
    if (!title.isEmpty() && title != row->displayString()) {
        emit editTitleOnKyZidurAsked(serialNumber, slot, title);
    }
    m_editionChanges.take(m_editionMusic->data());
    return true;
}

void MusicManager::handleMusicSaveEnded(const KyMusicConstPtr &music, bool stored, const QString &cause)
{
    // If a second save starts before the first is answered, m_savingMusic holds the second record:
    // the first answer is dropped here and the second one ends the wait.
    if (!music || music != m_savingMusic)
        return;
    m_savingMusic.reset();
    m_editionChanges.saveEnded(stored);
    emit editionSavingChanged();
    if (stored) {
        emit editionSaveEnded(true, QString());
        return;
    }
    qCWarning(LOG_CAT_MUSIC) << "The edition music was not stored:" << cause;
    const QString kept = tr("Your changes are still open in the editor.");
    // A cause of "disk full" reads "The ky-music could not be saved: disk full." followed by the
    // kept sentence; an empty cause drops the colon part.
    emit editionSaveEnded(false, cause.isEmpty()
                                     ? tr("The ky-music could not be saved.") + QLatin1Char(' ') + kept
                                     : tr("The ky-music could not be saved: %1.").arg(cause) +
                                           QLatin1Char(' ') + kept);
}

bool MusicManager::editionHasChanges() const
{
    return m_editionChanges.changed(m_editionMusic->data());
}

// The title is escaped because the text is HTML. It fills the sentence first and the sentence then
// fills the paragraph, so a title containing "%1" is shown as typed.
int MusicManager::askAboutEditionChanges()
{
    return KyEditionChanges::askBeforeClosing(
        QStringLiteral("<p>%1</p>")
            .arg(tr("The ky-music %1 has changes that are not saved. Do you want to save them before "
                    "di-zorurev closes?")
                     .arg(m_editionMusic->title().toHtmlEscaped())));
}
