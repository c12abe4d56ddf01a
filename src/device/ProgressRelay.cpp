#include "ProgressRelay.h"

#include "Notification.h"
#include "USBDeviceHandler.h"

ProgressRelay::ProgressRelay(USBDeviceHandler *handler, Notification *notification, Bar bar)
{
    if (!handler || !notification)
        return;
    if (bar == Main) {
        m_connections << QObject::connect(handler, &USBDeviceHandler::progressVisiblityChanged, notification,
                                          &Notification::setProgressVisible)
                      << QObject::connect(handler, &USBDeviceHandler::progressMaxValueChanged, notification,
                                          &Notification::setMaxProgressValue)
                      << QObject::connect(handler, &USBDeviceHandler::progressValueChanged, notification,
                                          &Notification::setProgress)
                      << QObject::connect(handler, &USBDeviceHandler::progressTextChanged, notification,
                                          &Notification::setDetails);
    } else {
        m_connections << QObject::connect(handler, &USBDeviceHandler::progressVisiblityChanged, notification,
                                          &Notification::setSecondaryProgressVisible)
                      << QObject::connect(handler, &USBDeviceHandler::progressMaxValueChanged, notification,
                                          &Notification::setSecondaryMaxProgressValue)
                      << QObject::connect(handler, &USBDeviceHandler::progressValueChanged, notification,
                                          &Notification::setSecondaryProgress)
                      << QObject::connect(handler, &USBDeviceHandler::progressTextChanged, notification,
                                          &Notification::setSecondaryProgressDetails);
    }
}

ProgressRelay::~ProgressRelay()
{
    release();
}

void ProgressRelay::release()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}
