#pragma once

#include <QList>
#include <QMetaObject>

#include <functional>
#include <memory>

class Notification;
class USBDeviceHandler;

// Forwards a handler's four progress signals to a notification (main or second bar) for the
// length of one handler call; the connections go when the relay is released or destroyed.
// From another thread than the notification's, what the handler reports is held and handed to
// the notification at most once a frame, by a timer of the notification's thread that runs
// while the relay lasts: a list read reports every slot, and one queued call per report woke
// the GUI thread hundreds of times a second for more than the bar can show. The last state
// always arrives: on release, and before any call the worker makes on the same notification
// (DeviceNotification), so the order of what the notification shows is kept.
class ProgressRelay
{
public:
    enum Bar { Main, Secondary };

    ProgressRelay(USBDeviceHandler *handler, Notification *notification, Bar bar = Main);
    ~ProgressRelay();
    ProgressRelay(const ProgressRelay &) = delete;
    ProgressRelay &operator=(const ProgressRelay &) = delete;

    void release();

    // Hands what the relays of the calling thread hold for `notification` to it now, ahead of
    // a call made on it.
    static void flushFor(const Notification *notification);

    // How often held progress reaches the notification: once a frame.
    static constexpr int IntervalMs = 16;

private:
    struct Held;
    void hold(const std::function<void(Held &)> &change);

    std::shared_ptr<Held> m_held;
    QList<QMetaObject::Connection> m_connections;
};
