#pragma once

#include "USBDeviceHandler.h"
#include "ky_usb_types.h"

#include <QObject>

// Turns ky_usb's device events into Qt signals for the device worker. The signals are
// emitted on the ky_usb watch thread.
class USBDeviceChecker : public QObject
{
    Q_OBJECT
public:
    // Packets smaller than this make every ranged read and write crawl or stall.
    static constexpr ushort MinPacketSize = 64;
    // No bulk endpoint has larger packets (SuperSpeed); a larger size is a false
    // descriptor, and pieces sized from it could never come back in one reply.
    static constexpr ushort MaxPacketSize = 1024;

    explicit USBDeviceChecker(QObject *parent = nullptr);
    ~USBDeviceChecker() override;

    void init();
    void deinit();

    static void hotplug_callback(int deviceId, UsbEventType event, void *checker);

signals:
    void newDeviceDetected(ky_usb_device_id deviceID, ushort productId, uchar protocol,
                           ushort maxInPacketSize, ushort maxOutPacketSize);
    void deviceUnplugged(ky_usb_device_id deviceID);

private:
    void deviceArrived(int deviceId);

    bool detecting_ = false;
};
