#pragma once

// Waiting in a test for a condition that other threads, timers, the service or the window bring
// about. QTest::qWaitFor sleeps 10 ms whenever the event queue is empty, events that come during
// that sleep included: each step of a chain of queued answers (an instrument read slot by slot,
// downloads four at a time, a reply then the next request) waits out the rest of a sleep. Here
// the events are handled as they come, and the condition is looked at as often as qWaitFor does.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace KyWait {

// How many times a flow's watch has ended the waits under way: a wait started before the count
// changed returns false at once (the flow failed beyond its own checks, a dialog nobody answered
// say), so that the test function ends at its check instead of waiting out every limit.
inline int &interruptions()
{
    static int count = 0;
    return count;
}

inline void interrupt()
{
    ++interruptions();
}

// True once `predicate` holds, false when `timeoutMs` passed first. As with QTest::qWaitFor, no
// event is handled when it already holds, and objects deleted later are deleted meanwhile.
template<typename Predicate>
bool until(Predicate predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    const int interrupted = interruptions();
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    bool look = false;
    QTimer next;
    next.setSingleShot(true);
    next.setTimerType(Qt::PreciseTimer);
    QObject::connect(&next, &QTimer::timeout, [&look] { look = true; });
    do {
        look = false;
        next.start(int(qBound<qint64>(0, deadline.remainingTime(), 10)));
        // Not a nested event loop: one would return at once once the application is quitting.
        while (!look)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate())
            return true;
        if (interruptions() != interrupted)
            return false;
    } while (!deadline.hasExpired());
    return predicate();
}

} // namespace KyWait
