/*
 * Fetches ky-music records from the database, from a device or from a .kymusic file. Each source
 * is wrapped as a job that returns a Fetched; waitFor() runs the job on a new thread and spins a
 * local event loop until it ends, while startAndForget() runs it and drops the result. The
 * database and device jobs only make a blocking call into a worker object, whereas the file job
 * reads and checks the file itself. Refusals travel back as text, so that the caller can raise the
 * box on its own thread.
 */
#include "KyMusicDataGetter.h"

#include "KyFilesReader.h"
#include "KyLibraryText.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyMusicObject.h"
#include "KySound.h"
#include "MessageDialog.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <functional>

namespace {

constexpr int SupportedFormatVersion = 4;

// What a job leaves behind. As constructed it means nothing fetched and nothing to say; a
// warningTitle that is not empty is what makes showWarning() raise a box.
struct Fetched
{
    KyMusicPtr music;
    QVector<KySoundPtr> sounds;
    // A file that cannot be taken: the warning box the caller shows, on its own thread.
    QString warningTitle;
    QString warningText;
    QString warningInformativeText;
};

// One fetch: its run() does the whole job and leaves the result for the caller.
class KyMusicDataGetterThread : public QThread
{
public:
    explicit KyMusicDataGetterThread(std::function<Fetched()> job)
        : m_job(std::move(job))
    {}
    // To be called only after wait(): run() writes the result on the other thread, without a lock.
    Fetched result() const { return m_result; }

protected:
    void run() override { m_result = m_job(); }

private:
    std::function<Fetched()> m_job;
    Fetched m_result;
};

Fetched refusal(const QString &title, const QString &text, const QString &informativeText)
{
    Fetched refused;
    refused.warningTitle = title;
    refused.warningText = text;
    refused.warningInformativeText = informativeText;
    return refused;
}

// The blocking call halts the thread that runs the job until the worker has answered, hence a
// thread of its own: run directly on the interface thread the job would freeze it, and on the
// worker's own thread it would deadlock. The music stays null if the call cannot be made.
std::function<Fetched()> fromDatabase(int databaseId, bool isGameMusic)
{
    return [databaseId, isGameMusic]() {
        Fetched fetched;
        QMetaObject::invokeMethod(ThreadLocal::getInstance(), "requestMusicDetails",
                                  Qt::BlockingQueuedConnection, Q_RETURN_ARG(KyMusicPtr, fetched.music),
                                  Q_ARG(int, databaseId), Q_ARG(bool, isGameMusic));
        return fetched;
    };
}

std::function<Fetched()> fromDevice(int slot, const QString &serialNumber)
{
    return [slot, serialNumber]() {
        Fetched fetched;
        // The method is found at run time by its name and argument types, so a changed signature
        // shows only when this runs. The serial number goes before the slot here, the reverse of
        // this function's own parameters.
        QMetaObject::invokeMethod(ThreadKyZidur::getInstance(), "importMusicFromKyZidur",
                                  Qt::BlockingQueuedConnection, Q_RETURN_ARG(KyMusicPtr, fetched.music),
                                  Q_ARG(QString, serialNumber), Q_ARG(int, slot));
        return fetched;
    };
}

// A URL that is not local, has another suffix or cannot be opened gives an empty result and a log
// line alone. Content that cannot be read, or of another format version, gives a refusal with its
// warning texts.
std::function<Fetched()> fromUrl(const QUrl &url)
{
    return [url]() -> Fetched {
        if (!url.isLocalFile()) {
            qCCritical(LOG_CAT_MUSIC) << "File not local :" << KyLogPath::of(url);
            return {};
        }
        const QFileInfo info(url.toLocalFile());
        const QString fileName = info.fileName();
        // suffix() is the part after the last dot, compared with case: song.v2.kymusic passes,
        // song.KYMUSIC does not.
        if (info.suffix() != QLatin1String("kymusic")) {
            qCCritical(LOG_CAT_MUSIC) << "File not a .kymusic :" << fileName;
            return {};
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(LOG_CAT_MUSIC) << "Failed to open file :" << KyLogPath::of(info.filePath());
            return {};
        }
        Fetched fetched;
        fetched.music = KyMusic::fromBinary(&file, fetched.sounds);
        // The file name comes from outside: it reaches the box as text, never as markup.
        if (!fetched.music) {
            return refusal(KyLibraryText::plain(QCoreApplication::translate("KyMusicDataGetter",
                                                                            "Impossible to import file %1")
                                                    .arg(fileName)),
                           KyLibraryText::markup(
                               QCoreApplication::translate("KyMusicDataGetter",
                                                           "An error occured during the file's import (%1)."),
                               {fileName}),
                           QCoreApplication::translate("KyMusicDataGetter", "The file may be corrupted."));
        }
        // Only the exact version passes: with 4 supported, both 3 and 5 are refused. The refusal
        // starts from a fresh Fetched, so the music and sounds just read are dropped.
        if (fetched.music->getFileVersion() != SupportedFormatVersion) {
            return refusal(
                QCoreApplication::translate("KyMusicDataGetter", "ky-music not compatible"),
                QCoreApplication::translate(
                    "KyMusicDataGetter",
                    "The ky-music you try to import is not compatible with this version of di-zorurev."),
                KyLibraryText::markup(
                    QCoreApplication::translate("KyMusicDataGetter", "%1 version: %2, supported version: %3"),
                    {fileName, QString::number(fetched.music->getFileVersion()),
                     QString::number(SupportedFormatVersion)}));
        }
        return fetched;
    };
}

Fetched waitFor(std::function<Fetched()> job)
{
    auto *thread = new KyMusicDataGetterThread(std::move(job));
    QEventLoop loop;
    // Connected before start(), or a short job could finish unnoticed and leave the loop waiting
    // for good. The loop belongs to this thread, so the quit is queued and still delivered if the
    // job ends before exec().
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start(QThread::InheritPriority);
    loop.exec();
    // finished() is emitted just before the thread ends; wait for the end itself.
    thread->wait();
    const Fetched result = thread->result();
    delete thread;
    return result;
}

void showWarning(const QString &title, const QString &text, const QString &informativeText)
{
    if (!title.isEmpty()) {
        MessageDialog::warning(title, text, informativeText, QString());
    }
}

// The thread object deletes itself once finished, which needs an event loop in the calling thread.
// The Fetched goes with it, so this suits only jobs whose worker tells the rows by itself.
void startAndForget(std::function<Fetched()> job)
{
    auto *thread = new KyMusicDataGetterThread(std::move(job));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

} // namespace

// Takes the nearest source first: the record already held, then the database, then the device. A
// databaseId of -1 means no database row; when both places are known, the database is used. Null
// comes back when there is nowhere to look.
KyMusicPtr KyMusicDataGetter::getKyMusic(const KyMusicObject *music)
{
    if (!music) {
        return {};
    }
    if (music->hasData()) {
        return music->data();
    }
    const KyModelDisplayData &display = music->displayData();
    if (display.databaseId() != -1) {
        return getKyMusicFromDatabase(display.databaseId(), music->associatedGameId() > 0);
    }
    if (!display.deviceSerialNumber().isEmpty()) {
        return getKyMusicFromDevice(display.indexInDevice(), display.deviceSerialNumber());
    }
    return {};
}

KyMusicPtr KyMusicDataGetter::getKyMusicFromDatabase(int databaseId, bool isGameMusic)
{
    return waitFor(fromDatabase(databaseId, isGameMusic)).music;
}

KyMusicPtr KyMusicDataGetter::getKyMusicFromDevice(int slot, const QString &serialNumber)
{
    return waitFor(fromDevice(slot, serialNumber)).music;
}

KyMusicPtr KyMusicDataGetter::getKyMusicFromUrl(const QUrl &url, QVector<KySoundPtr> &integratedSounds)
{
    const Fetched fetched = waitFor(fromUrl(url));
    // Assigned on failure too, so a refused file leaves the caller with an empty vector and not
    // with the sounds of an earlier call.
    integratedSounds = fetched.sounds;
    // The box is raised here, on the caller's thread, once the reading thread has ended.
    showWarning(fetched.warningTitle, fetched.warningText, fetched.warningInformativeText);
    return fetched.music;
}

std::unique_ptr<KyFilesReader::Stream<KyMusicDataGetter::LibraryFile>>
KyMusicDataGetter::readFilesForLibrary(const QList<QUrl> &urls)
{
    return std::make_unique<KyFilesReader::Stream<LibraryFile>>(urls, [](const QUrl &url, qint64 *held) {
        // The job runs in place, without a thread or a wait of its own, as the stream already
        // calls this away from the caller's thread.
        Fetched fetched = fromUrl(url)();
        LibraryFile file;
        file.item = KyLibraryItem::ofMusic(fetched.music).writtenAhead();
        file.sounds = std::move(fetched.sounds);
        // The records of a bundle's ze-vorods take about the file's size, their samples.
        if (!file.sounds.isEmpty())
            *held = QFileInfo(url.toLocalFile()).size();
        file.warningTitle = fetched.warningTitle;
        file.warningText = fetched.warningText;
        file.warningInformativeText = fetched.warningInformativeText;
        return file;
    });
}

void KyMusicDataGetter::warnOf(const LibraryFile &file)
{
    showWarning(file.warningTitle, file.warningText, file.warningInformativeText);
}

void KyMusicDataGetter::requestKyMusic(KyMusicObject *music)
{
    if (!music || music->hasData()) {
        return;
    }
    // Raised before the fetch starts; KyMusicModel::editMusicData() lowers it when the record
    // reaches the row.
    music->setIsLoading(true);
    const KyModelDisplayData &display = music->displayData();
    if (display.databaseId() != -1) {
        requestKyMusicFromDatabase(display.databaseId(), music->associatedGameId() > 0);
    } else if (!display.deviceSerialNumber().isEmpty()) {
        requestKyMusicFromDevice(display.indexInDevice(), display.deviceSerialNumber());
    }
}

void KyMusicDataGetter::requestKyMusicFromDatabase(int databaseId, bool isGameMusic)
{
    startAndForget(fromDatabase(databaseId, isGameMusic));
}

void KyMusicDataGetter::requestKyMusicFromDevice(int slot, const QString &serialNumber)
{
    startAndForget(fromDevice(slot, serialNumber));
}
