// The instrument's replies are outside input: every reply of an exchange comes from
// the fuzz data, and the handler's identification, slot reads, memory map and dumps
// must neither crash nor read past what arrived nor allocate without bound.
//
// Input: byte 0 picks the model (bit 0: S, else Pro) and the protocol (bit 1), byte 1
// the operations (one bit each); then replies, each a little-endian 16-bit length
// followed by that many bytes. When the replies run out, transfers time out.
#include "KySimBus.h"
#include "KySimUsbDevice.h"
#include "KyZidurProHandler.h"
#include "KyZidurSHandler.h"
#include "ky_usb.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <libusb.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Accepts whatever is written to it and serves reads from a queue filled by load(). What the
// handler sends therefore has no influence on the next reply: only the order of the reads counts.
class ReplyDevice : public KySimUsbDevice
{
public:
    ReplyDevice()
        : KySimUsbDevice(KY_VENDOR_ID, 6)
    {
        Configuration c;
        Interface i;
        i.number = 2;
        i.protocol = 1;
        // Bit 7 of 0x82 marks the device-to-host direction. Setup passes the same two addresses to
        // communication_config, so they must change together.
        i.endpoints = {{0x02, 2, 512}, {0x82, 2, 512}};
        c.interfaces.push_back(i);
        configurations.push_back(c);
    }

    // Replaces the queue of the previous input and rewinds it, under the lock bulkIn takes to read
    // it.
    void load(const uint8_t *data, size_t size)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        replies.clear();
        size_t pos = 0;
        // A single byte left at the end cannot hold a length and is dropped.
        while (pos + 2 <= size) {
            const size_t length = size_t(data[pos]) | (size_t(data[pos + 1]) << 8);
            pos += 2;
            // The announced length is cut to what is left: the bytes 03 00 41 42 announce 3 bytes
            // and give a reply of 2.
            const size_t n = std::min(length, size - pos);
            replies.emplace_back(data + pos, data + pos + n);
            pos += n;
        }
        next = 0;
    }

    int bulkOut(uint8_t, const uint8_t *, int length, int *transferred, unsigned) override
    {
        *transferred = length;
        return 0;
    }

    // Each call uses up one whole reply, even when it does not fit: a 600-byte reply to a 512-byte
    // read delivers 512 bytes with the overflow error, and the other 88 are gone. An empty reply
    // is a successful read of 0 bytes.
    int bulkIn(uint8_t, uint8_t *data, int length, int *transferred, unsigned) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        *transferred = 0;
        if (next >= replies.size())
            return LIBUSB_ERROR_TIMEOUT;
        const std::vector<uint8_t> &reply = replies[next++];
        const int n = std::min<int>(length, int(reply.size()));
        if (n > 0)
            std::memcpy(data, reply.data(), size_t(n));
        *transferred = n;
        return int(reply.size()) > length ? LIBUSB_ERROR_OVERFLOW : 0;
    }

private:
    std::vector<std::vector<uint8_t>> replies;
    size_t next = 0;
};

// Inherits the constructors of either handler and empties its settle().
template<typename Base>
class NoPause : public Base
{
public:
    using Base::Base;

protected:
    void settle(int) override {}
};

struct Setup
{
    Setup()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        KySimBus::instance().install(true);
        device = std::make_shared<ReplyDevice>();
        KySimBus::instance().plug(device);
        ky_usb_register_config(device_infos(KY_VENDOR_ID), true,
                               communication_config(1, 2, 0x82, 0x02, 5000, 5000));
        // Registered before ky_usb_init so that the arrival of the device plugged above is not
        // missed.
        ky_usb_register_event([](int id, UsbEventType, void *self) { static_cast<Setup *>(self)->id = id; },
                              USB_EVENT_ARRIVED, device_infos(KY_VENDOR_ID), this);
        ky_usb_init(1000);
        // The id starts at -1 and no input runs until the callback has stored another; it is
        // atomic because the callback may run on another thread.
        while (id < 0)
            QThread::msleep(1);
    }

    std::shared_ptr<ReplyDevice> device;
    std::atomic<int> id{-1};
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built at the first input and kept: later inputs only reload the replies and make a new
    // handler.
    static Setup setup;
    if (size < 2)
        return 0;
    const bool s = data[0] & 1;
    // Bit 1 set means protocol 0, so a first byte of 3 gives the S model with protocol 0.
    const uchar protocol = (data[0] & 2) ? 0 : 1;
    const uint8_t operations = data[1];
    setup.device->load(data + 2, size - 2);
    std::unique_ptr<KyZidurHandler> handler;
    if (s)
        handler.reset(new NoPause<KyZidurSHandler>(setup.id, protocol, 512, 512));
    else
        handler.reset(new NoPause<KyZidurProHandler>(setup.id, protocol, 512, 512));
    handler->init();
    bool error = false;
    // The operations run in this fixed order on one queue, so a reply read by one is gone for the
    // next. The value 5 runs the memory mapping, then the sound header.
    if (operations & 1)
        handler->readSoundsMemoryMapping();
    if (operations & 2)
        handler->readSound(3);
    if (operations & 4)
        handler->readSoundHeader(3);
    if (operations & 8)
        handler->readMusic(1, error);
    if (operations & 16)
        handler->readMusicDisplayData(1);
    if (operations & 32)
        handler->readSoundDisplayData(3);
    if (operations & 64)
        handler->dumpHeader(setup.dir.filePath(QStringLiteral("h.bin")));
    if (operations & 128)
        handler->dumpSoundbank(setup.dir.filePath(QStringLiteral("sb.bin")));
    return 0;
}
