#pragma once

#include "KySimInstrument.h"

#include <QString>

#include <memory>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

// Puts a simulated instrument behind the real libusb: a umockdev test bed carries its
// sysfs entry and descriptors, and an ioctl handler answers libusb's usbdevfs calls
// (URBs submitted and reaped) with the simulated instrument. The process must run
// with libumockdev-preload (see tst_kyusb_umockdev's main).
class UmockdevInstrument
{
public:
    explicit UmockdevInstrument(std::shared_ptr<KySimInstrument> instrument);
    ~UmockdevInstrument();
    UmockdevInstrument(const UmockdevInstrument &) = delete;
    UmockdevInstrument &operator=(const UmockdevInstrument &) = delete;

    bool isValid() const { return valid_; }
    // Sends the departure uevent and removes the device from the test bed.
    void unplug();

    static bool preloaded();

private:
    std::shared_ptr<KySimInstrument> instrument_;
    UMockdevTestbed *testbed_ = nullptr;
    UMockdevIoctlBase *handler_ = nullptr;
    QString sysPath_;
    bool valid_ = false;
};
