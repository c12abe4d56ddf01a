#include "KyPrefaultThread.h"

#include "KyLogging.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
// Linux 5.14 and later; older C libraries lack the name, older kernels refuse the value.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace {
#ifdef Q_OS_LINUX
uintptr_t pageSize()
{
    static const uintptr_t size = uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

// Faults in the pages holding [begin, end) for writing, without changing a byte: 0 or the error.
int populate(uintptr_t begin, uintptr_t end)
{
    if (madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE) == 0)
        return 0;
    return errno;
}
#endif
} // namespace

KyPrefaultThread::~KyPrefaultThread()
{
    stop();
}

bool KyPrefaultThread::start(char *data, qint64 size, qint64 ahead)
{
    stop();
#ifdef Q_OS_LINUX
    if (!data || size <= 0 || ahead <= 0)
        return false;
    m_data = reinterpret_cast<uintptr_t>(data);
    m_begin = m_data & ~(pageSize() - 1);
    m_end = m_data + uintptr_t(size);
    m_ahead = ahead;
    m_claimed = 0;
    m_stepBegin = m_stepEnd = 0;
    m_stopping = false;
    // Asked once here, on the first page, which the writer needs first anyway (it holds bytes of
    // the buffer, so it is mapped): a kernel without it then costs no thread.
    const int error = populate(m_begin, std::min(m_end, m_begin + pageSize()));
    if (error != 0) {
        qCDebug(LOG_CAT_UPDATE) << "Pages are not brought in ahead of the writer:" << qt_error_string(error);
        return false;
    }
    m_thread = std::thread(&KyPrefaultThread::run, this);
    return true;
#else
    Q_UNUSED(data)
    Q_UNUSED(size)
    Q_UNUSED(ahead)
    qCDebug(LOG_CAT_UPDATE) << "Pages are not brought in ahead of the writer on this system";
    return false;
#endif
}

void KyPrefaultThread::aboutToWrite(qint64 end)
{
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Claimed first, so that the thread's next step starts beyond these bytes; only the step it
    // is on may still hold some of them.
    m_claimed = std::max(m_claimed, end);
    m_claimMoved.notify_one();
    const uintptr_t to = m_data + uintptr_t(end);
    m_stepDone.wait(lock, [&]() { return m_stepEnd == 0 || m_stepBegin >= to; });
}

void KyPrefaultThread::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_claimMoved.notify_one();
    m_thread.join();
}

void KyPrefaultThread::run()
{
#ifdef Q_OS_LINUX
    const uintptr_t page = pageSize();
    uintptr_t next = std::min(m_end, m_begin + page);
    for (;;) {
        uintptr_t begin = 0;
        uintptr_t end = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_stepBegin = m_stepEnd = 0;
            m_stepDone.notify_one();
            for (;;) {
                if (m_stopping)
                    return;
                // Whole pages beyond the claim only: the writer may be writing up to it.
                const uintptr_t claim = m_data + uintptr_t(m_claimed);
                begin = (std::max(next, claim) + page - 1) & ~(page - 1);
                end = std::min({m_end, claim + uintptr_t(m_ahead), begin + uintptr_t(Step)});
                if (begin >= m_end)
                    return;
                if (begin < end)
                    break;
                m_claimMoved.wait(lock);
            }
            m_stepBegin = begin;
            m_stepEnd = end;
        }
        const int error = populate(begin, end);
        if (error != 0) {
            qCDebug(LOG_CAT_UPDATE) << "Bringing pages in ahead of the writer stopped:"
                                    << qt_error_string(error);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stepBegin = m_stepEnd = 0;
            m_stepDone.notify_one();
            return;
        }
        // Every byte read here lies in [begin, end): within the buffer, beyond the claim.
        for (uintptr_t at = begin; at < end; at += page)
            (void)*reinterpret_cast<const volatile unsigned char *>(at);
        next = end;
    }
#endif
}
