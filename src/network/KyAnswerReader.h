#pragma once

#include "KyReplyLimits.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <functional>
#include <utility>

// Reads a server's answer away from the thread that asked for it (the window's, for the update
// checks), so that no answer, however large within its bound, holds up the window; the result
// comes back on the asking thread. The memory a large answer took while it was read is given
// back to the system then, rather than kept by the allocator for the rest of the run.
class KyAnswerReader
{
public:
    // Runs `read` over `body` on a worker thread, then `then` with its result on the thread of
    // `context`, while `context` lives.
    template<typename Result>
    static void read(QObject *context, QByteArray body, std::function<Result(const QByteArray &)> read,
                     std::function<void(Result)> then)
    {
        auto *watcher = new QFutureWatcher<Result>(context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then] {
            watcher->deleteLater();
            then(watcher->result());
        });
        watcher->setFuture(QtConcurrent::run([body = std::move(body), read]() mutable {
            const bool large = body.size() >= KyReplyLimits::LargeAnswerBytes;
            Result result = read(body);
            // Whatever the reading made of it is freed by now; the answer itself goes here too,
            // the asker having handed it over.
            body = QByteArray();
            if (large)
                KyReplyLimits::releaseFreedMemory();
            return result;
        }));
    }
};
