// The ways into the ky-music lists: ".kymusic" files (bare or bundles carrying ze-vorods)
// chosen, dropped or downloaded, ".kygame" files handed to the games world, and the one
// deferred routine every drop of musics or files on a list ends in.
#include "KyFileDialog.h"
#include "KyFilesReader.h"
#include "KyLibraryText.h"
#include "KyListObject.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyMusicDataGetter.h"
#include "KyMusicObject.h"
#include "KyProfile.h"
#include "KySoundEnvironment.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "NotificationHandler.h"
#include "SoundManager.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

const QString LastImportDirKey = QStringLiteral("music/lastImportDir");

// The suffix is what follows the last dot: "song.v2.kymusic" gives "kymusic", while "song.KYMUSIC"
// gives "KYMUSIC", which matches neither test in importMusicsFromFiles.
QString suffixOf(const QUrl &url)
{
    // Case-sensitive on purpose: only the lower-case suffixes the program writes are read.
    return QFileInfo(url.toLocalFile()).suffix();
}

// Test and Dev profiles, or developer mode, may load va-reze files by hand.
bool mayLoadGameFiles()
{
    const KySoundEnvironment &environment = KySoundEnvironment::instance();
    // The comparison leans on the order of the KyProfile values: a role ranked above Temp passes.
    // A value added to or moved within that enum can change who may load these files.
    return environment.developerMode() || environment.role() > KyProfile::Temp;
}

void showMusicError(const QString &text)
{
    if (Notification *note =
            NotificationHandler::getInstance()->registerNewNotification(Notification::Music, text, 5)) {
        note->setType(Notification::Error);
        note->setDeleteAfterClosed(true);
        note->open();
    }
}

} // namespace

void MusicManager::setSoundManager(SoundManager *soundManager)
{
    m_soundManager = soundManager;
}

// The loader is called with the file's URL, the serial number of the target instrument and the
// slot, which is -1 when the import named none. Until one is set, importMusicsFromFiles logs a
// game file and drops it.
void MusicManager::setGameFileLoader(GameFileLoader loader)
{
    m_gameFileLoader = std::move(loader);
}

// Gives a detached copy that belongs to the current user and to no game: game id 0 is what the
// other methods read as "not from a game". The source is const and keeps its own id and author. A
// null music or a failed clone gives null, so callers test the result before they use it.
KyMusicPtr MusicManager::userCopy(const KyMusicConstPtr &music)
{
    if (!music) {
        return {};
    }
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

void MusicManager::importMusics(KyListObject *list)
{
    // The file dialog waits for the user, and the list may be destroyed meanwhile. The guard turns
    // null in that case, and the chosen files are then dropped with a log entry instead of
    // reaching a dead pointer.
    QPointer<KyListObject> guarded(list);
    const QList<QUrl> urls =
        KyFileDialog::openFiles(tr("Import ky-music"), LastImportDirKey, tr("Music (*.kymusic)"));
    if (urls.isEmpty()) {
        return;
    }
    if (!guarded) {
        qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not imported";
        return;
    }
    // -1 stands for "no slot named": for an instrument it makes addMusicsToDevice ask for a slot
    // for each music.
    importMusicsFromFiles(urls, guarded, -1);
}

void MusicManager::importMusicsFromFiles(QList<QUrl> urls, KyListObject *list, int location)
{
    // The count, not the names: a user may bring thousands at once.
    qCDebug(LOG_CAT_MUSIC) << urls.size() << "files, slot" << location;
    const bool gamesAllowed = mayLoadGameFiles();
    QVariantList musicFiles;
    QList<QUrl> gameFiles;
    for (const QUrl &url : qAsConst(urls)) {
        // A URL that is not a local file gets an empty suffix and so falls into the rejected
        // branch, even if its address ends in ".kymusic".
        const QString suffix = url.isLocalFile() ? suffixOf(url) : QString();
        if (suffix == QLatin1String("kymusic")) {
            musicFiles.append(url);
        } else if (suffix == QLatin1String("kygame") && gamesAllowed) {
            gameFiles.append(url);
        } else {
            qCCritical(LOG_CAT_MUSIC) << "File not a .kymusic :" << QFileInfo(url.toLocalFile()).fileName();
        }
    }
    if (!musicFiles.isEmpty()) {
        // Games given with musics are left out without a word: the musics are what was meant.
        addMusicsToList(musicFiles, list, location);
        return;
    }
    if (gameFiles.isEmpty()) {
        showMusicError(tr("These files are not ky-music files."));
        return;
    }
    if (gameFiles.size() > 1) {
        return;
    }
    // A null list is refused together with the wrong list types, so the lines below can use the
    // list without testing it again.
    if (!list || list->type() != KyList::Device) {
        showMusicError(tr("You can't add a va-reze to anything else than a di-radud."));
        return;
    }
    if (list->deviceType() == KyDevice::Type_KyZidurPro) {
        ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
        modal->setTitle(tr("This device is not compatible"));
        // The body is rich text and the name is the user's own: escaped.
        modal->setOneBodyData(
            QStringLiteral("text"),
            KyLibraryText::markup(tr("Sorry, but the di-radud %1 is not compatible with the va-reze."),
                                  {list->name()}));
        modal->setButtons({tr("Ok")});
        modal->setDefaultButton(0);
        modal->setDeleteAfterClose(true);
        modal->setCloseOnButtonClicked(true);
        modal->open();
        return;
    }
    if (!m_gameFileLoader) {
        qCCritical(LOG_CAT_MUSIC) << "No games world to load the va-reze";
        return;
    }
    m_gameFileLoader(gameFiles.first(), list->deviceSerialNumber(), location);
}

void MusicManager::addMusicsToList(QVariantList musics, KyListObject *list, int location)
{
    scheduleMusicsForList(musics, list, location, false);
}

// No slot is named, so an instrument's list leads to the slot questions. The confirmation itself
// is shown for the library and custom lists alone, because the run for an instrument ends before
// reaching it.
void MusicManager::addMusicsToListAndConfirm(const QVariantList &musics, KyListObject *list)
{
    scheduleMusicsForList(musics, list, -1, true);
}

// Does the checks at once but leaves the work to the next turn of the event loop, so the caller
// returns before a dialog opens or a file is read. Whatever must survive until then is copied or
// guarded here. The items keep their order, and their number does not change.
void MusicManager::scheduleMusicsForList(const QVariantList &musics, KyListObject *list, int location,
                                         bool confirm)
{
    if (musics.isEmpty()) {
        qCWarning(LOG_CAT_MUSIC) << "No musics";
        return;
    }
    if (!list) {
        qCCritical(LOG_CAT_MUSIC) << "List null";
        return;
    }
    qCDebug(LOG_CAT_MUSIC) << musics.size() << list->name();
    QVariantList items;
    for (const QVariant &item : musics) {
        // Rows already guarded pass as they are. A raw object pointer could dangle before the
        // deferred run starts, so it is wrapped. An object of another class becomes a null guard,
        // which processMusicsForList skips like a row that has gone. URLs and unknown values pass
        // unchanged and are sorted out there.
        if (item.userType() == qMetaTypeId<QPointer<KyMusicObject>>()) {
            items.append(item);
        } else if (item.canConvert<QObject *>() && item.userType() != qMetaTypeId<QUrl>()) {
            items.append(QVariant::fromValue(
                QPointer<KyMusicObject>(qobject_cast<KyMusicObject *>(item.value<QObject *>()))));
        } else {
            items.append(item);
        }
    }
    // The list travels guarded too: an instrument unplugged meanwhile takes its list along,
    // and the run is then dropped.
    QPointer<KyListObject> guardedList(list);
    // With this as the context object, the call is dropped if the manager is destroyed first, so
    // the captured this is not used after its end.
    QTimer::singleShot(0, this, [this, items, guardedList, location, confirm]() {
        processMusicsForList(items, guardedList, location, confirm);
    });
}

// Turns each item into a record for an instrument, a packed item for the library, or a link to a
// music already stored, then hands each kind over in one go after the loop, except links, which
// are emitted as they are met. An item that cannot be used is skipped and the rest go on, but a
// list that disappears ends the whole run.
void MusicManager::processMusicsForList(QVariantList musics, QPointer<KyListObject> list, int location,
                                        bool confirm)
{
    if (!list) {
        qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not added";
        return;
    }
    // Type, name, record and serial number are read once, up front. The loop below waits on reads
    // and questions, during which the list object may go, and these copies stay valid without it.
    const KyList::Type type = list->type();
    const QString targetName = list->name();
    const KyListConstPtr target = list->data();
    const QString serialNumber = type == KyList::Device ? list->deviceSerialNumber() : QString();
    const bool toLibraryOrCustom = type == KyList::All || type == KyList::Custom;
    const bool accepting = toLibraryOrCustom || type == KyList::Device;
    // Musics for an instrument go as records; those for the library are packed as soon as they are
    // read, since a read record takes some sixty times its file's size and thousands may come.
    QVector<KyMusicConstPtr> forDevice;
    QVector<KyLibraryItem> forLibrary;
    // Files for the library are read off the window's thread, which keeps answering and takes each
    // as it comes; each is written into the store as soon as it is read, so a folder of any size
    // passes in bounded memory.
    const auto read = KyMusicDataGetter::readFilesForLibrary(
        toLibraryOrCustom ? KyFilesReader::filesAmong(musics) : QList<QUrl>());
    int linked = 0;
    for (const QVariant &item : qAsConst(musics)) {
        KyMusicPtr music;
        if (item.userType() == qMetaTypeId<QPointer<KyMusicObject>>()) {
            const QPointer<KyMusicObject> row = item.value<QPointer<KyMusicObject>>();
            if (!row) {
                continue;
            }
            const int databaseId = row->displayData().databaseId();
            // A database id other than -1 marks a music already stored. An instrument needs its
            // full record; a game's music becomes the user's own copy; an ordinary one is only
            // linked, and only to a custom list that lacks it. Dropping an ordinary stored music
            // on the library therefore does nothing.
            if (databaseId != -1) {
                if (type == KyList::Device) {
                    music = KyMusicDataGetter::getKyMusic(row);
                } else if (row->associatedGameId() > 0) {
                    music = KyMusicDataGetter::getKyMusic(row);
                    if (toLibraryOrCustom) {
                        music = userCopy(music);
                    }
                } else if (type == KyList::Custom && !row->isInList(list)) {
                    // Nothing is fetched or copied for a link, so it is counted apart: the
                    // confirmation must also appear when links were the sole result.
                    emit addMusicToListFromDBAsked(databaseId, targetName);
                    ++linked;
                    continue;
                } else {
                    continue;
                }
            } else if (row->isOnDevice()) {
                if (!accepting) {
                    continue;
                }
                music = KyMusicDataGetter::getKyMusic(row);
                // A music taken from an instrument keeps its game id when it goes to another
                // instrument. For the library or a custom list that tie is cut by userCopy.
                if (music && music->getAssociatedGameId() != 0 && toLibraryOrCustom) {
                    music = userCopy(music);
                }
            } else {
                // A row that is neither stored nor on an instrument has only the record it
                // carries, so without data there is nothing to fetch.
                if (!accepting || !row->hasData()) {
                    continue;
                }
                music = row->data();
            }
        } else if (item.userType() == qMetaTypeId<QUrl>() && toLibraryOrCustom) {
            const KyMusicDataGetter::LibraryFile file = read->next();
            if (!list) {
                qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not added";
                return;
            }
            KyMusicDataGetter::warnOf(file);
            if (!file.item.isNull() && list && m_soundManager) {
                // The sounds a file carries are handed over before its music, which leaves with
                // the signal after the loop. A file that gave no item brings no sounds either.
                m_soundManager->addSoundsIntegratedInMusic(file.sounds,
                                                           QFileInfo(item.toUrl().toLocalFile()).fileName());
            }
            // Tested a second time because taking in the sounds may wait as well as the read.
            if (!list) {
                qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not added";
                return;
            }
            if (!file.item.isNull()) {
                forLibrary.append(file.item);
            }
            // The file is packed already, so it must not reach the common part below, where music
            // is still null.
            continue;
        } else if (item.userType() == qMetaTypeId<QUrl>()) {
            const QUrl url = item.toUrl();
            QVector<KySoundPtr> integratedSounds;
            // A file for an instrument is parsed into a full record here, one at a time, since
            // addMusicsToDevice needs records for names and used sounds.
            music = KyMusicDataGetter::getKyMusicFromUrl(url, integratedSounds);
            if (music && list && m_soundManager) {
                m_soundManager->addSoundsIntegratedInMusic(integratedSounds,
                                                           QFileInfo(url.toLocalFile()).fileName());
            }
        } else {
            qCWarning(LOG_CAT_MUSIC) << "Unknown format:" << item;
            continue;
        }
        // Each fetch and question waits: a list gone meanwhile ends the run.
        if (!list) {
            qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not added";
            return;
        }
        if (!music) {
            continue;
        }
        if (type == KyList::Device) {
            forDevice.append(music);
        } else if (toLibraryOrCustom) {
            const KyLibraryItem item = KyLibraryItem::ofMusic(music);
            // Packing can fail even for a valid record; a null item is left out so that the batch
            // holds usable items only.
            if (!item.isNull()) {
                forLibrary.append(item);
            }
        }
    }
    if (!list) {
        qCWarning(LOG_CAT_MUSIC) << "Target list gone, ky-musics not added";
        return;
    }
    if (type == KyList::Device) {
        if (!forDevice.isEmpty()) {
            // The serial number read at the start identifies the instrument from here on, as
            // addMusicsToDevice looks up its own models and does not need the list object.
            addMusicsToDevice(forDevice, serialNumber, location);
        }
        return;
    }
    if (!toLibraryOrCustom) {
        return;
    }
    if (!forLibrary.isEmpty()) {
        emit importMusicsFromOutsideAsked(forLibrary, target, ThreadLocal::Conflict_Ask);
    }
    // The user is told only if something happened: three rows that are all in the custom list
    // already leave linked at 0 and forLibrary empty, so no window opens.
    if (!confirm || (forLibrary.isEmpty() && linked == 0)) {
        return;
    }
    // Told once the run knows it linked or handed over something for storing.
    ModalWindow *done = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    done->setOneBodyData(
        QStringLiteral("text"),
        tr("Your ky-musics have been successfully added to %2").arg(targetName.toHtmlEscaped()));
    done->setButtons({tr("Ok")});
    done->setDefaultButton(0);
    done->setDeleteAfterClose(true);
    done->setCloseOnButtonClicked(true);
    done->open();
}

// Reads one file straight away, without the deferred run, and offers it to the library. With
// deleteFileAfterwards the file is removed once it has been parsed, whether or not that worked,
// and also when its suffix is wrong. Each early return leaves without a signal.
void MusicManager::addMusicToLibraryFromPath(QString musicPath, bool deleteFileAfterwards,
                                             bool isFromCommunity)
{
    qCDebug(LOG_CAT_MUSIC) << KyLogPath::of(musicPath);
    if (musicPath.isEmpty()) {
        qCCritical(LOG_CAT_MUSIC) << "File path empty";
        return;
    }
    if (!QFile::exists(musicPath)) {
        qCCritical(LOG_CAT_MUSIC) << "File not found:" << KyLogPath::of(musicPath);
        return;
    }
    const QFileInfo info(musicPath);
    if (info.suffix() != QLatin1String("kymusic")) {
        qCCritical(LOG_CAT_MUSIC) << "File not a .kymusic:" << info.fileName();
        if (deleteFileAfterwards) {
            QFile::remove(musicPath);
        }
        return;
    }
    QVector<KySoundPtr> integratedSounds;
    const KyMusicPtr music =
        KyMusicDataGetter::getKyMusicFromUrl(QUrl::fromLocalFile(musicPath), integratedSounds);
    // The removal must follow the parsing, which needs the file, and comes before the null test so
    // that an unreadable file is cleared away too.
    if (deleteFileAfterwards) {
        QFile::remove(musicPath);
    }
    if (!music) {
        qCCritical(LOG_CAT_MUSIC) << "Error when parsing ky-music file:" << info.fileName();
        return;
    }
    // The community mark is set on the sounds before the sound manager receives them, and on the
    // music before it is packed, so both are handed on with the mark in place.
    for (const KySoundPtr &sound : qAsConst(integratedSounds)) {
        if (sound) {
            sound->setIsFromCommunity(isFromCommunity);
        }
    }
    music->setIsFromCommunity(isFromCommunity);
    if (m_soundManager) {
        m_soundManager->addSoundsIntegratedInMusic(integratedSounds, info.fileName());
    }
    emit importMusicsFromOutsideAsked({KyLibraryItem::ofMusic(music)}, m_libraryList,
                                      ThreadLocal::Conflict_Ask);
}
