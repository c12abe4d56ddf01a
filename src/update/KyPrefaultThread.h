#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Brings in the pages of a buffer, ready for writing, on a thread of its own and at most a set
// distance ahead of the buffer's writer. Where the first write to a fresh page is dear (a virtual
// machine pays the hypervisor for each one), a large buffer filled piece by piece then costs its
// writer little more than the copy.
//
// The kernel faults the pages in for writing, leaving their contents as they are; on a virtual
// machine with shadow page tables the first access from user space still pays the hypervisor, so
// the thread then reads one byte of each page too. It reads only bytes the writer has not been
// given yet: before writing, the writer claims its bytes (aboutToWrite), waiting meanwhile for the
// thread to leave them, and the thread never goes back below a claim. The two never touch the
// same bytes at the same time.
//
// The thread keeps near the writer so that a size announced by someone else never turns into
// that much memory in use.
class KyPrefaultThread
{
public:
    KyPrefaultThread() = default;
    ~KyPrefaultThread();
    KyPrefaultThread(const KyPrefaultThread &) = delete;
    KyPrefaultThread &operator=(const KyPrefaultThread &) = delete;

    // Starts on the `size` bytes at `data`, none of them claimed yet, running at most `ahead`
    // bytes beyond the writer's claim; a thread still running on another buffer is stopped first.
    // False, with a debug line, where the kernel cannot fault pages in for writing: the writer
    // then faults them in itself, as without.
    bool start(char *data, qint64 size, qint64 ahead = DefaultAhead);
    // The writer is about to write the buffer's bytes up to `end`: returns once the thread has
    // left them, after which it never reads them. Writing without this claim is a data race.
    void aboutToWrite(qint64 end);
    // Stops the thread and waits for it: once it returns nothing touches the buffer, which may
    // then be freed or moved. Does nothing when no thread was started.
    void stop();
    // From a successful start until stop: the buffer must stay where it is.
    bool isRunning() const { return m_thread.joinable(); }

    static constexpr qint64 DefaultAhead = 16 * 1024 * 1024;
    // What the thread takes at a time: small, since a writer that catches up waits for it.
    static constexpr qint64 Step = 256 * 1024;

private:
    void run();

    std::mutex m_mutex;
    // The thread waits here for the claim to move; the writer, for the thread to leave its bytes.
    std::condition_variable m_claimMoved;
    std::condition_variable m_stepDone;
    // The buffer's first byte, the start of its first page, and its end.
    uintptr_t m_data = 0;
    uintptr_t m_begin = 0;
    uintptr_t m_end = 0;
    qint64 m_ahead = 0;
    // The writer's claim, from the buffer's first byte.
    qint64 m_claimed = 0;
    // The bytes the thread is on, [m_stepBegin, m_stepEnd); empty between steps.
    uintptr_t m_stepBegin = 0;
    uintptr_t m_stepEnd = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
