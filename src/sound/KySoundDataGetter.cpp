/*
 * Fetches full sound records from the database, a device or a file. Each source is wrapped as a
 * job that returns a record, or null on failure, and the job runs on a thread made for it.
 * waitFor() runs one and returns its record while the caller's events go on being handled;
 * startAndForget() drops the record and lets the thread object delete itself. getKySound() and
 * requestKySound() choose the source from what the row knows, the database before the device.
 */
#include "KySoundDataGetter.h"

#include "KyFilesReader.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KySoundObject.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <functional>

namespace {

// One fetch: its run() does the whole job and leaves the result for the caller.
class KySoundDataGetterThread : public QThread
{
public:
    explicit KySoundDataGetterThread(std::function<KySoundPtr()> job)
        : m_job(std::move(job))
    {}
    // To be read once the thread has ended: run() writes the member without a lock.
    KySoundPtr result() const { return m_result; }

protected:
    void run() override { m_result = m_job(); }

private:
    std::function<KySoundPtr()> m_job;
    KySoundPtr m_result;
};

std::function<KySoundPtr()> fromDatabase(int databaseId, bool isGameSound)
{
    return [databaseId, isGameSound]() {
        KySoundPtr sound;
        // The blocking call holds the calling thread until the worker has run the method. It would
        // deadlock if made from the worker's own thread, and would freeze the interface if made
        // from there, hence the separate thread. If the call cannot be made, `sound` stays null.
        QMetaObject::invokeMethod(ThreadLocal::getInstance(), "requestSoundDetails",
                                  Qt::BlockingQueuedConnection, Q_RETURN_ARG(KySoundPtr, sound),
                                  Q_ARG(int, databaseId), Q_ARG(bool, isGameSound));
        return sound;
    };
}

std::function<KySoundPtr()> fromDevice(int slot, const QString &serialNumber, bool withSamples)
{
    return [slot, serialNumber, withSamples]() {
        KySoundPtr sound;
        // The method is found by name at run time, so the argument types and their order, serial
        // number before slot, must match its declaration; the compiler does not check them.
        QMetaObject::invokeMethod(ThreadKyZidur::getInstance(), "importSoundFromKyZidur",
                                  Qt::BlockingQueuedConnection, Q_RETURN_ARG(KySoundPtr, sound),
                                  Q_ARG(QString, serialNumber), Q_ARG(int, slot), Q_ARG(bool, withSamples));
        return sound;
    };
}

std::function<KySoundPtr()> fromUrl(const QUrl &url)
{
    return [url]() -> KySoundPtr {
        if (!url.isLocalFile()) {
            qCCritical(LOG_CAT_SOUND) << "File not local :" << KyLogPath::of(url);
            return {};
        }
        const QFileInfo info(url.toLocalFile());
        // The comparison is case-sensitive and looks at what follows the last dot: "a.b.kysound"
        // passes, "a.KYSOUND" is refused.
        if (info.suffix() != QLatin1String("kysound")) {
            qCCritical(LOG_CAT_SOUND) << "File not a .kysound :" << info.fileName();
            return {};
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(LOG_CAT_SOUND) << "Failed to open file :" << KyLogPath::of(info.filePath());
            return {};
        }
        return KySound::fromBinary(&file);
    };
}

KySoundPtr waitFor(std::function<KySoundPtr()> job)
{
    auto *thread = new KySoundDataGetterThread(std::move(job));
    QEventLoop loop;
    // Connected before the start, and the loop lives in the caller's thread, so quit() arrives as
    // a queued event. A job that ends before exec() is reached still ends the wait.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start(QThread::InheritPriority);
    loop.exec();
    // finished() is emitted just before the thread ends; wait for the end itself.
    thread->wait();
    // Copied out before the thread object that holds it is deleted.
    const KySoundPtr result = thread->result();
    delete thread;
    return result;
}

void startAndForget(std::function<KySoundPtr()> job)
{
    auto *thread = new KySoundDataGetterThread(std::move(job));
    // The thread object belongs to the thread that created it, whose event loop must run for the
    // deletion to take place.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

} // namespace

KySoundPtr KySoundDataGetter::getKySound(const KySoundObject *sound, bool withSamples)
{
    if (!sound) {
        return {};
    }
    // A record without its samples is enough when they are not asked for; one with them serves
    // both cases.
    if ((sound->hasData() && !withSamples) || sound->hasSamplesDownloaded()) {
        return sound->data();
    }
    const KyModelDisplayData &display = sound->displayData();
    if (display.databaseId() != -1) {
        // What the job needs is copied into it before the wait begins, so a change to the row
        // while events run does not reach the fetch.
        return getKySoundFromDatabase(display.databaseId(), sound->associatedGameId() > 0);
    }
    if (!display.deviceSerialNumber().isEmpty()) {
        return getKySoundFromDevice(display.indexInDevice(), display.deviceSerialNumber(), withSamples);
    }
    return {};
}

KySoundPtr KySoundDataGetter::getKySoundFromDatabase(int databaseId, bool isGameSound)
{
    return waitFor(fromDatabase(databaseId, isGameSound));
}

KySoundPtr KySoundDataGetter::getKySoundFromDevice(int slot, const QString &serialNumber, bool withSamples)
{
    return waitFor(fromDevice(slot, serialNumber, withSamples));
}

KySoundPtr KySoundDataGetter::getKySoundFromUrl(const QUrl &url)
{
    return waitFor(fromUrl(url));
}

std::unique_ptr<KyFilesReader::Stream<KySoundDataGetter::LibraryFile>>
KySoundDataGetter::readFilesForLibrary(const QList<QUrl> &urls,
                                       std::function<KySoundPtr(const KySoundConstPtr &)> ownCopy)
{
    // The reader keeps its own copy of ownCopy, as it goes on after this function has returned.
    return std::make_unique<KyFilesReader::Stream<LibraryFile>>(urls, [ownCopy](const QUrl &url, qint64 *) {
        LibraryFile file;
        // The job is called directly, with no thread of its own, since the reader already works
        // off the caller's thread.
        KySoundPtr sound = fromUrl(url)();
        if (sound && (sound->getUserID() == 1 || sound->getAssociatedGameId() != 0)) {
            // The name is taken before `sound` is replaced by the copy. A sound copied for its
            // game id alone leaves officialCopied empty.
            if (sound->getUserID() == 1)
                file.officialCopied = sound->getName();
            sound = ownCopy(sound);
        }
        // Written at once: the outcome holds next to nothing while it waits for the window.
        file.item = KyLibraryItem::ofSound(sound).writtenAhead();
        return file;
    });
}

void KySoundDataGetter::requestKySound(KySoundObject *sound, bool withSamples)
{
    if (!sound || (sound->hasData() && !withSamples) || sound->hasSamplesDownloaded()) {
        return;
    }
    // Marked before the fetch starts, so the mark is in place however soon the answer comes.
    sound->setIsLoading(true);
    const KyModelDisplayData &display = sound->displayData();
    if (display.databaseId() != -1) {
        requestKySoundFromDatabase(display.databaseId(), sound->associatedGameId() != 0);
    } else if (!display.deviceSerialNumber().isEmpty()) {
        requestKySoundFromDevice(display.indexInDevice(), display.deviceSerialNumber(), withSamples);
    }
}

void KySoundDataGetter::requestKySoundFromDatabase(int databaseId, bool isGameSound)
{
    startAndForget(fromDatabase(databaseId, isGameSound));
}

void KySoundDataGetter::requestKySoundFromDevice(int slot, const QString &serialNumber, bool withSamples)
{
    startAndForget(fromDevice(slot, serialNumber, withSamples));
}
