#pragma once

#include "KySha256.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QFile;

// Writes received blocks to a file and hashes them, each on a thread of its own, so that the
// thread receiving them only queues them. The file and the hash may be touched by their owner
// only after sync(), which waits until every queued block is written and hashed.
class KyDownloadSink
{
public:
    KyDownloadSink();
    ~KyDownloadSink();
    KyDownloadSink(const KyDownloadSink &) = delete;
    KyDownloadSink &operator=(const KyDownloadSink &) = delete;

    // Starts writing to `file` (open and positioned, or null for none) with the hash reset to
    // that of `hashedSoFar`.
    void attach(QFile *file, const QByteArray &hashedSoFar);
    void append(const QByteArray &block);
    // Waits for the queued blocks; false when a write failed since attach().
    bool sync();
    bool failed() const;
    QString hexResult();

private:
    // One queue with its own thread.
    class Lane
    {
    public:
        explicit Lane(std::function<bool(const QByteArray &)> work);
        ~Lane();
        void push(const QByteArray &block);
        bool sync();
        bool failed() const;
        void resetFailure();

    private:
        void run();
        std::function<bool(const QByteArray &)> m_work;
        mutable std::mutex m_mutex;
        std::condition_variable m_wake;
        std::condition_variable m_idle;
        std::deque<QByteArray> m_queue;
        bool m_busy = false;
        bool m_stop = false;
        bool m_failed = false;
        std::thread m_thread;
    };

    QFile *m_file = nullptr;
    KySha256 m_hasher;
    Lane m_writer;
    Lane m_hashing;
};
