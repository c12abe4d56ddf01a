/*
 * Feeds each appended block to two queues, one drained by a thread that writes to the attached
 * file, the other by a thread that hashes. A failed write is remembered until the next attach,
 * while hashing goes on regardless. The file and the hasher have no lock of their own, so attach
 * and hexResult first wait for both queues to run dry.
 */
#include "KyDownloadSink.h"

#include "KyLogging.h"

#include <QFile>

KyDownloadSink::Lane::Lane(std::function<bool(const QByteArray &)> work)
    : m_work(std::move(work))
    , m_thread(&Lane::run, this)
{}

// Blocks still queued are worked off before the join returns, since run leaves only once its queue
// is empty.
KyDownloadSink::Lane::~Lane()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void KyDownloadSink::Lane::push(const QByteArray &block)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(block);
    }
    m_wake.notify_one();
}

bool KyDownloadSink::Lane::sync()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue isn't enough: the last block is taken out before it is worked on, and m_busy
    // covers that time.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    return !m_failed;
}

bool KyDownloadSink::Lane::failed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

void KyDownloadSink::Lane::resetFailure()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed = false;
}

void KyDownloadSink::Lane::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping with nothing left
        const QByteArray block = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // After a failure the remaining blocks are taken out unworked, so sync still returns and
        // nothing lands behind a gap.
        const bool skip = m_failed;
        // Unlocked during the work, so push needn't wait for the disk.
        lock.unlock();
        const bool ok = skip || m_work(block);
        lock.lock();
        if (!ok)
            m_failed = true;
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

KyDownloadSink::KyDownloadSink()
    : m_writer([this](const QByteArray &block) {
        if (!m_file)
            return true;
        if (m_file->write(block) == block.size())
            return true;
        qCCritical(LOG_CAT_FILE_DOWNLOAD) << "Can't write to" << m_file->fileName() << m_file->errorString();
        return false;
    })
    , m_hashing([this](const QByteArray &block) {
        m_hasher.addData(block);
        return true;
    })
{}

KyDownloadSink::~KyDownloadSink()
{
    sync();
}

void KyDownloadSink::attach(QFile *file, const QByteArray &hashedSoFar)
{
    sync();
    m_file = file;
    m_writer.resetFailure();
    m_hasher.reset();
    m_hasher.addData(hashedSoFar);
}

void KyDownloadSink::append(const QByteArray &block)
{
    m_writer.push(block);
    m_hashing.push(block);
}

bool KyDownloadSink::sync()
{
    const bool written = m_writer.sync();
    m_hashing.sync();
    return written;
}

bool KyDownloadSink::failed() const
{
    // Doesn't wait, so blocks still queued may yet fail.
    return m_writer.failed();
}

QString KyDownloadSink::hexResult()
{
    sync();
    return m_hasher.hexResult();
}
