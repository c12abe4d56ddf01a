#pragma once

// A library list of the window as a user works with it: its rows as a large library gives them,
// the rows it shows, the wheel turned over it, and the time from a gesture to the first frame that
// shows what the gesture did. Used by the window tests and the benchmarks of large lists. Builds on
// WindowDriver.
#include "KyModelDisplayData.h"
#include "KyWait.h"
#include "WindowDriver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace ListGestures {

// `count` rows of the library as the database worker reads them: stored items named "<prefix> N",
// N from 1 to `count` out of the rows' order, so that the list sorted by name is not in row order.
inline QList<KyModelDisplayData> libraryRows(const QString &prefix, int count)
{
    QList<KyModelDisplayData> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        KyModelDisplayData::OtherData other;
        other.set(KyModelDisplayData::OtherData::Size, 4096);
        other.set(KyModelDisplayData::OtherData::IsFromCommunity, 0);
        other.set(KyModelDisplayData::OtherData::AssociatedGameId, 0);
        // 7919 is a prime: for a count it does not divide, every name comes once.
        rows << KyModelDisplayData(false, false, true,
                                   QStringLiteral("%1 %2").arg(prefix).arg((i * 7919) % count + 1),
                                   100000 + i, QStringList(), other);
    }
    return rows;
}

// The list's row item of `row`, or nullptr while the list has not made it.
inline QQuickItem *rowItem(QQuickItem *view, int row)
{
    QQuickItem *item = nullptr;
    if (!view ||
        !QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row)))
        return nullptr;
    return item;
}

// Whether the row item lies wholly within the list's visible height.
inline bool wholeInView(QQuickItem *view, QQuickItem *item)
{
    if (!view || !item || !item->isVisible())
        return false;
    const QRectF bounds = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return rect.top() >= bounds.top() && rect.bottom() <= bounds.bottom();
}

inline bool rowInView(QQuickItem *view, int row)
{
    return wholeInView(view, rowItem(view, row));
}

// The rows the list shows whole, as numbers, in order.
inline QList<int> rowsInView(QQuickItem *view)
{
    QList<int> rows;
    const int count = view ? view->property("count").toInt() : 0;
    const qreal y = view ? view->property("contentY").toReal() : 0;
    int first = -1;
    if (view)
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, first), Q_ARG(qreal, 1),
                                  Q_ARG(qreal, y + 1));
    for (int row = qMax(0, first); row < count; ++row) {
        QQuickItem *item = rowItem(view, row);
        if (!item || item->mapRectToScene(QRectF(0, 0, 1, 1)).top() >
                         view->mapRectToScene(QRectF(0, 0, 1, view->height())).bottom())
            break;
        if (wholeInView(view, item))
            rows << row;
    }
    return rows;
}

// The mouse wheel spun hard over the list, a free-spinning wheel's thousands of notches a turn,
// until `reached` holds: a way to either end of a long list that leaves the selection as it is (a
// turn passes rows in the middle by). False when it did not within `timeoutMs`. `down` turns it
// towards the end of the list.
inline bool wheelUntil(QQuickWindow *window, QQuickItem *view, bool down,
                       const std::function<bool()> &reached, int timeoutMs = 30000)
{
    const QPoint at = WindowDriver::centreOf(view);
    QElapsedTimer clock;
    clock.start();
    while (!reached()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        const QPoint angle(0, (down ? -120 : 120) * 5000);
        QWheelEvent wheel(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
        (void)KyWait::until(reached, 20);
    }
    // The list draws the rows it turned to, and what it makes besides them, while the hand moves
    // to the row it will click.
    QTest::qWait(300);
    return true;
}

// Counts the frames the window puts on screen, from whichever thread draws them.
class FrameCounter
{
public:
    explicit FrameCounter(QQuickWindow *window)
        : m_count(std::make_shared<std::atomic<int>>(0))
    {
        auto count = m_count;
        m_connection = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [count] { ++*count; }, Qt::DirectConnection);
    }
    ~FrameCounter() { QObject::disconnect(m_connection); }
    FrameCounter(const FrameCounter &) = delete;
    FrameCounter &operator=(const FrameCounter &) = delete;

    int frames() const { return *m_count; }

private:
    std::shared_ptr<std::atomic<int>> m_count;
    QMetaObject::Connection m_connection;
};

// Makes `gesture`, then waits until `shown` holds and the window has put a frame on screen after
// that: the milliseconds from the gesture to that frame, or -1 when it did not come within
// `timeoutMs`.
inline double msToFrameShowing(QQuickWindow *window, const std::function<void()> &gesture,
                               const std::function<bool()> &shown, int timeoutMs)
{
    FrameCounter counter(window);
    QElapsedTimer clock;
    clock.start();
    gesture();
    if (!KyWait::until(shown, timeoutMs))
        return -1;
    // The frame that shows it is asked for again: one drawn while `shown` was looked at has no
    // successor otherwise.
    const int framesBefore = counter.frames();
    window->update();
    if (!KyWait::until([&] { return counter.frames() > framesBefore; },
                       int(qMax<qint64>(1, timeoutMs - clock.elapsed()))))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace ListGestures
