#pragma once

#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QVariantList>
#include <QVector>
#include <QWaitCondition>

#include <algorithm>
#include <functional>
#include <memory>

// Reads files chosen or dropped for the library on a thread of their own while the caller, on its
// own thread with its event loop running, takes each file's outcome in the order given: the window
// keeps answering while thousands are read, and handles each file (its questions, its warnings) as
// it comes. The reading must touch nothing of the window (it may log); what needs the user is done
// by the caller from the outcomes. One thread: a read is mostly the allocation of its record, and
// the program's threads share one heap, so readers beside each other would only wait on its lock.
namespace KyFilesReader {

// The files among items dropped or chosen, in their order.
inline QList<QUrl> filesAmong(const QVariantList &items)
{
    QList<QUrl> files;
    for (const QVariant &item : items) {
        if (item.userType() == qMetaTypeId<QUrl>())
            files.append(item.toUrl());
    }
    return files;
}

// How far the reader may get ahead of the caller, in bytes held by outcomes not yet taken.
constexpr qint64 kLeadBytes = qint64(32) << 20;

// The outcomes of a list of files, read one after the other. The reader waits while the outcomes
// read and not yet taken, with the next file counted at its size, would hold more than the lead
// (a file larger than the lead is read alone): a folder of any size and count is read in bounded
// memory, however long the caller takes over each outcome. read runs on the reader's thread; it
// gives a file's outcome and sets how many bytes that outcome holds until it is taken (an item
// already written to disk holds next to none).
template<class Outcome>
class Stream
{
public:
    using Read = std::function<Outcome(const QUrl &, qint64 *held)>;

    Stream(const QList<QUrl> &urls, Read read, qint64 lead = kLeadBytes)
        : m_state(std::make_shared<State>())
        , m_wake(std::make_unique<QObject>())
    {
        m_state->outcomes.resize(urls.size());
        m_state->held.resize(urls.size());
        m_state->lead = lead;
        if (urls.isEmpty())
            return;
        const std::shared_ptr<State> state = m_state;
        const QPointer<QObject> wake(m_wake.get());
        m_reader.reset(QThread::create([state, wake, urls, read] {
            for (int i = 0; i < urls.size(); ++i) {
                const qint64 expected =
                    urls.at(i).isLocalFile() ? QFileInfo(urls.at(i).toLocalFile()).size() : 0;
                {
                    QMutexLocker lock(&state->mutex);
                    while (!state->stop && state->ahead > 0 && state->ahead + expected > state->lead)
                        state->taken.wait(&state->mutex);
                    if (state->stop)
                        return;
                    state->mostAhead = std::max(state->mostAhead, state->ahead + expected);
                }
                qint64 held = 0;
                Outcome outcome = read(urls.at(i), &held);
                {
                    QMutexLocker lock(&state->mutex);
                    state->outcomes[i] = std::move(outcome);
                    state->held[i] = held;
                    state->ahead += held;
                    state->mostAhead = std::max(state->mostAhead, state->ahead);
                    state->made = i + 1;
                }
                // Wakes the caller's wait for this outcome, on the caller's thread.
                QMetaObject::invokeMethod(
                    wake,
                    [state] {
                        if (state->waiting)
                            state->waiting->quit();
                    },
                    Qt::QueuedConnection);
            }
        }));
        m_reader->start();
    }

    // Stops the reader once the file it reads is read; outcomes not taken are dropped.
    ~Stream()
    {
        if (!m_reader)
            return;
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->stop = true;
            m_state->taken.wakeAll();
        }
        m_reader->wait();
    }

    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    int size() const { return m_state->outcomes.size(); }

    // The next file's outcome, waiting for it in a local event loop (the caller's events go on
    // meanwhile, so it re-checks what it holds afterwards); a default outcome past the last file.
    Outcome next()
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->next >= m_state->outcomes.size())
            return Outcome();
        while (m_state->made <= m_state->next) {
            lock.unlock();
            // The reader's wake is posted to this thread, so it arrives inside the loop.
            QEventLoop loop;
            QEventLoop *outer = m_state->waiting;
            m_state->waiting = &loop;
            loop.exec();
            m_state->waiting = outer;
            lock.relock();
        }
        const int i = m_state->next++;
        Outcome outcome = std::move(m_state->outcomes[i]);
        m_state->outcomes[i] = Outcome();
        m_state->ahead -= m_state->held.at(i);
        m_state->taken.wakeAll();
        return outcome;
    }

    // The most bytes the reader was ahead of the caller at once: outcomes read and not taken,
    // with the file it was about to read.
    qint64 mostAhead() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->mostAhead;
    }

private:
    struct State
    {
        QMutex mutex;
        QWaitCondition taken;
        QVector<Outcome> outcomes;
        QVector<qint64> held;
        qint64 lead = 0;
        qint64 ahead = 0;
        qint64 mostAhead = 0;
        int made = 0;
        int next = 0;
        bool stop = false;
        // Only on the caller's thread: the local loop of its wait.
        QEventLoop *waiting = nullptr;
    };

    std::shared_ptr<State> m_state;
    std::unique_ptr<QObject> m_wake;
    std::unique_ptr<QThread> m_reader;
};

} // namespace KyFilesReader
