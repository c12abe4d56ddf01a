#pragma once

#include <QList>
#include <QMetaObject>

class Notification;
class USBDeviceHandler;

// Forwards a handler's four progress signals to a notification (main or second bar)
// for the length of one handler call; the connections go when the relay is released
// or destroyed. The signals cross to the GUI thread queued while the worker is blocked.
class ProgressRelay
{
public:
    enum Bar { Main, Secondary };

    ProgressRelay(USBDeviceHandler *handler, Notification *notification, Bar bar = Main);
    ~ProgressRelay();
    ProgressRelay(const ProgressRelay &) = delete;
    ProgressRelay &operator=(const ProgressRelay &) = delete;

    void release();

private:
    QList<QMetaObject::Connection> m_connections;
};
