/*
 * Plays the instrument's end of USB bulk transfers in memory. bulkOut() takes one request, waits
 * out the configured delay, decodes the header, lets handle() or an armed fault decide the answer
 * and queues the finished reply; bulkIn() hands out the oldest queued one. Registers, connection
 * flag, faults, log and replies are guarded by stateLock_, which is not recursive: the handlers
 * run while bulkOut() holds it and so must not call the public accessors, which lock it again. A
 * host has to open the connection first, since handle() refuses other requests until then.
 */
#include "KySimInstrument.h"

#include "KySimBus.h"
#include "UsbMessages.h"

#include <QMutexLocker>
#include <QtEndian>

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#ifndef KY_VENDOR_ID
#define KY_VENDOR_ID 0xFFFE
#endif
#ifndef KY_CONNECTION_GUARD
#define KY_CONNECTION_GUARD 0x00000000u
#endif

namespace {

// The last stretch of an answer's delay spent spinning rather than asleep: more than a sleep's
// usual overshoot on a quiet machine.
constexpr int SpinTailUs = 500;

// Gives the fixed width that handleInformations() cuts or pads a register to. Ids not listed, the
// firmware and soundbank versions among them, count as four bytes, so an id that was never written
// reads as four zero bytes.
int registerSize(int id)
{
    switch (id) {
    case UsbMessages::INFORMATIONS_STATE:
        return 1;
    case UsbMessages::INFORMATIONS_VERSION_API:
        return 2;
    case UsbMessages::INFORMATIONS_SN_M3:
    case UsbMessages::INFORMATIONS_SN:
    case UsbMessages::INFORMATIONS_NAME:
    case UsbMessages::INFORMATIONS_USER:
    case UsbMessages::INFORMATIONS_USERID:
        return 16;
    case UsbMessages::INFORMATIONS_PUBLICKEYVELTO:
    case UsbMessages::INFORMATIONS_PUBLICKEYKYZIDUR:
    case UsbMessages::INFORMATIONS_AUTHKEYLEVEL1:
    case UsbMessages::INFORMATIONS_AUTHKEYLEVEL2:
        return 272;
    default:
        return 4;
    }
}

// Cutting comes first, so the count of zeros to append cannot go below zero when `size` is not
// negative: "abc" at size 5 gets two zeros, and a 20-byte text at size 16 gets none.
QByteArray padded(const QByteArray &text, int size)
{
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

} // namespace

quint32 KySimInstrument::connectionGuard()
{
    return KY_CONNECTION_GUARD;
}

KySimInstrument::KySimInstrument(Model model, uchar protocol, ushort inPacketSize, ushort outPacketSize)
    : KySimUsbDevice(KY_VENDOR_ID, model == Model_Pro ? 5 : 6)
    , model_(model)
    , protocol_(protocol)
    , inPacketSize_(inPacketSize)
    , outPacketSize_(outPacketSize)
{
    serial = model == Model_Pro ? "SIMPRO000001" : (model == Model_S ? "SIMS00000001" : "SIML00000001");
    Configuration c;
    c.value = 1;
    Interface control;
    control.number = 0;
    control.interfaceClass = 1;
    Interface data;
    // The interface announces the same protocol number that frame() and bulkOut() use to choose
    // the header layout, so both must come from the one constructor argument.
    data.number = 2;
    data.protocol = protocol;
    // Bit 0x80 of an endpoint address marks the direction towards the host: requests arrive on
    // 0x02 and replies leave on 0x82.
    data.endpoints = {{0x02, 2, outPacketSize}, {0x82, 2, inPacketSize}};
    c.interfaces = {control, data};
    configurations.push_back(c);

    registers_[UsbMessages::INFORMATIONS_SN] = padded(QByteArray::fromStdString(serial), 16);
    registers_[UsbMessages::INFORMATIONS_NAME] = QByteArray(16, '\0');
    registers_[UsbMessages::INFORMATIONS_USER] = QByteArray(16, '\0');
    registers_[UsbMessages::INFORMATIONS_USERID] = QByteArray(16, '\0');
    registers_[UsbMessages::INFORMATIONS_VERSION_SOUNDBANK] = QByteArray("0012");
    registers_[UsbMessages::INFORMATIONS_STATE] = QByteArray(1, '\0');
    // Minor byte first: 1.0 for the Pro, 2.0 for the others. The explicit length is needed because
    // the literal starts with a zero byte, where a C string would end.
    registers_[UsbMessages::INFORMATIONS_VERSION_API] =
        model == Model_Pro ? QByteArray("\x00\x01", 2) : QByteArray("\x00\x02", 2);
    // suffix type 4: release
    registers_[UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE] = QByteArray("\x00\x00\x04\x00", 4);
    QByteArray m3(16, '\0');
    for (int i = 0; i < 16; ++i)
        m3[i] = char(i + 1);
    registers_[UsbMessages::INFORMATIONS_SN_M3] = m3;
    if (model == Model_Pro)
        setFirmware(5, 1, 0);
    else
        setFirmware(2, 3, 1);
}

void KySimInstrument::setRegister(int id, const QByteArray &bytes)
{
    // Bytes are stored at whatever length they have; handleInformations() brings them to the
    // register's width when the host reads them.
    QMutexLocker locker(&stateLock_);
    registers_[id] = bytes;
}

QByteArray KySimInstrument::registerBytes(int id) const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    // value() returns an empty array for an unknown id and, unlike operator[], adds no entry to
    // the map.
    return registers_.value(id);
}

// Stores patch, minor, then the major as 16 bits with the low byte first. Version 300.2.1 becomes
// 01 02 2C 01, as 300 is 0x012C.
void KySimInstrument::setFirmware(int major, int minor, int patch)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(patch);
    bytes[1] = char(minor);
    bytes[2] = char(major & 0xFF);
    bytes[3] = char(major >> 8);
    setRegister(UsbMessages::INFORMATIONS_VERSION_FIRMWARE, bytes);
}

void KySimInstrument::setApiVersion(int major, int minor)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(minor);
    bytes[1] = char(major);
    setRegister(UsbMessages::INFORMATIONS_VERSION_API, bytes);
}

// Nothing changes yet: handleUpdate() copies these numbers to the firmware register when the end
// message of an application image arrives. A negative major means that no version was given.
void KySimInstrument::setFirmwareAfterFlash(int major, int minor, int patch)
{
    QMutexLocker locker(&stateLock_);
    flashedVersion_[0] = major;
    flashedVersion_[1] = minor;
    flashedVersion_[2] = patch;
}

void KySimInstrument::setState(int state)
{
    setRegister(UsbMessages::INFORMATIONS_STATE, QByteArray(1, char(state)));
}

void KySimInstrument::armFault(Fault fault, int afterRequests, int code)
{
    QMutexLocker locker(&stateLock_);
    // The fault is bound to an absolute request index. With 10 requests counted so far and
    // `afterRequests` 2, it strikes index 12, the third request from now.
    faults_.append(ArmedFault{fault, requests_.load() + afterRequests, code});
}

QList<KySimInstrument::Exchange> KySimInstrument::log() const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return log_;
}

void KySimInstrument::clearLog()
{
    QMutexLocker locker(&stateLock_);
    log_.clear();
}

bool KySimInstrument::connected() const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return connected_;
}

// A new arrival starts unconnected and without replies left from before, so the host must open the
// connection again. Registers, slots and armed faults stay as they were.
void KySimInstrument::plugged()
{
    KySimUsbDevice::plugged();
    QMutexLocker locker(&stateLock_);
    connected_ = false;
    pendingReplies_.clear();
}

// Protocol 1 packs the set flag with a 7-bit category, then an 8-bit id, then the type in four
// bits above a 12-bit length: 508 payload bytes (0x1FC) give a low nibble of 1 and a last byte of
// FC. Protocol 0 has a 16-bit id and no room for type or length, so `type` is ignored there.
QByteArray KySimInstrument::frame(const Request &request, int type, const QByteArray &payload) const
{
    QByteArray out(4, '\0');
    if (protocol_ == 1) {
        out[0] = char(((request.set ? 1 : 0) << 7) | (request.category & 0x7F));
        out[1] = char(request.id);
        out[2] = char((type << 4) | ((payload.size() >> 8) & 0x0F));
        out[3] = char(payload.size() & 0xFF);
    } else {
        out[0] = char(request.set ? 1 : 0);
        out[1] = char(request.category);
        out[2] = char((request.id >> 8) & 0xFF);
        out[3] = char(request.id & 0xFF);
    }
    return out + payload;
}

int KySimInstrument::bulkOut(uint8_t, const uint8_t *data, int length, int *transferred, unsigned timeoutMs)
{
    {
        // mutex_ is released before the delay starts, so it stays free for other threads while
        // this one waits.
        std::lock_guard<std::mutex> guard(mutex_);
        if (gone_)
            return LIBUSB_ERROR_NO_DEVICE;
    }
    const int latencyUs = latencyUs_.load();
    if (latencyUs > 0) {
        // A sleep overshoots by tens of microseconds, so the wait sleeps to shortly before the
        // deadline and spins the rest: exchanges of tens of milliseconds keep a core free, and
        // short ones their precision. It runs on the instrument's own thread (answerDelayUs),
        // never on the host's.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(latencyUs);
        const auto spinFrom = deadline - std::chrono::microseconds(SpinTailUs);
        // With a delay of 2000 us the thread sleeps until 1500 us and spins for the last 500. A
        // delay of 500 us or less is spun from start to end.
        if (std::chrono::steady_clock::now() < spinFrom)
            std::this_thread::sleep_until(spinFrom);
        while (std::chrono::steady_clock::now() < deadline) {
        }
    }
    const QByteArray message(reinterpret_cast<const char *>(data), length);
    // fetch_add returns the count before this request, so the first request has index 0 and
    // matches a fault armed with `afterRequests` 0. Messages too short to decode are counted too.
    const int index = requests_.fetch_add(1);

    bool unplug = false;
    bool reboot = false;
    bool store = false;
    QByteArray reply;
    {
        QMutexLocker locker(&stateLock_);
        // An index of -1 stands for no fault, as request indices start at 0. A matching fault is
        // removed from the list, which makes it strike once.
        ArmedFault fault{Fault_TurnedOff, -1, 0};
        for (int i = 0; i < faults_.size(); ++i) {
            if (faults_[i].atRequest == index) {
                fault = faults_.takeAt(i);
                break;
            }
        }
        Request request;
        if (length >= 4) {
            const uchar *b = data;
            if (protocol_ == 1) {
                request.set = (b[0] >> 7) != 0;
                request.category = b[0] & 0x7F;
                request.id = b[1];
                request.payload = message.mid(4);
            } else {
                request.set = b[0] != 0;
                request.category = b[1];
                request.id = (b[2] << 8) | b[3];
                request.payload = message.mid(4);
            }
        }
        // Recognised ahead of handle() and its connection check, so a reboot is obeyed even when
        // no connection is open.
        reboot = request.set && request.category == UsbMessages::CATEGORY_UPDATE &&
                 request.id == UsbMessages::UPDATE_REBOOT;

        if (fault.atRequest == index) {
            switch (fault.fault) {
            case Fault_TurnedOff:
                reply = QByteArray("\x01\x00\xFF\xFF", 4);
                break;
            case Fault_ErrorCode: {
                QByteArray code(4, '\0');
                qToLittleEndian<qint32>(fault.code, code.data());
                reply = frame(request, UsbMessages::MSG_TYPE_ERROR, code);
                break;
            }
            case Fault_WrongId: {
                Request other = request;
                // The mask wraps id 255 to 0, which still differs from the id that was asked for.
                other.id = (request.id + 1) & 0xFF;
                reply = frame(other, UsbMessages::MSG_TYPE_DATA, QByteArray());
                break;
            }
            case Fault_ShortReply:
                reply = frame(request, UsbMessages::MSG_TYPE_DATA, QByteArray());
                break;
            case Fault_LengthMismatch: {
                reply = frame(request, UsbMessages::MSG_TYPE_DATA, QByteArray(12, '\0'));
                // Under protocol 1 this keeps the type nibble but rewrites the length, so the
                // header announces 10 bytes while 12 follow.
                reply[2] = char(reply[2] & 0xF0);
                reply[3] = char(10);
                break;
            }
            case Fault_KyUsbTimeout:
                break;
            case Fault_Unplug:
                unplug = true;
                break;
            case Fault_InternalError:
                reply = frame(request, UsbMessages::MSG_TYPE_DATA, QByteArray(4, char(0xFF)));
                break;
            }
            // A fault takes the place of handle(), so the request does not alter registers or
            // slots, and a reboot command hit by one is not carried out.
            reboot = false;
        } else if (reboot) {
            // A raw command: nothing is answered.
        } else if (length < 4) {
            reply.clear();
        } else {
            QByteArray payload;
            bool ack = false;
            int error = 0;
            if (!handle(request, payload, ack, error)) {
                // Protocol 0 has no type field to mark an error with, so a refusal is shown by
                // four FF bytes after the echoed header and the code itself is lost.
                QByteArray code(4, '\0');
                qToLittleEndian<qint32>(error, code.data());
                reply = protocol_ == 1 ? frame(request, UsbMessages::MSG_TYPE_ERROR, code)
                                       : frame(request, 0, QByteArray(4, char(0xFF)));
            } else if (ack) {
                // A protocol 1 acknowledgement drops any payload the handler filled in; protocol 0
                // sends it, which is how firmware pieces get echoed.
                reply = protocol_ == 1 ? frame(request, UsbMessages::MSG_TYPE_ACK, QByteArray())
                                       : frame(request, 0, payload);
            } else {
                reply = frame(request, UsbMessages::MSG_TYPE_DATA, payload);
            }
        }
        if (request.set && request.category != UsbMessages::CATEGORY_CONNECTION)
            memoryChanged_ = true;
        // A write goes on in many pieces without a question in between: the memory is
        // kept once the host asks something again, lets go of the instrument or reboots it.
        const bool closing = request.set && request.category == UsbMessages::CATEGORY_CONNECTION &&
                             request.id == 0 && !connected_;
        // handle() has already run here, so connected_ shows the outcome of this very request and
        // a successful opening does not count as closing.
        store = length >= 4 && (!request.set || closing || reboot);
        if (logging_)
            log_.append(Exchange{message, reply, timeoutMs});
        if (!reply.isEmpty())
            pendingReplies_.append(reply);
    }
    // Runs after stateLock_ is released, because storeLock_ must not be taken under it, and before
    // the reboot, so the memory is kept before the device leaves the bus.
    if (store)
        storeMemoryIfChanged();
    if (unplug) {
        // shared_from_this() requires that a shared_ptr owns the instrument.
        KySimBus::instance().unplug(shared_from_this());
        return LIBUSB_ERROR_NO_DEVICE;
    }
    *transferred = length;
    if (reboot)
        scheduleReboot();
    return 0;
}

// Runs inside the host's OUT transfer, which still reports success. `self` keeps the instrument
// alive between leaving the bus and joining it again.
void KySimInstrument::scheduleReboot()
{
    ++reboots_;
    auto self = shared_from_this();
    KySimBus::instance().unplug(self);
    KySimBus::instance().plug(self);
}

// Ignores endpoint and time limit: with nothing queued it reports a time-out at once.
int KySimInstrument::bulkIn(uint8_t, uint8_t *data, int length, int *transferred, unsigned)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (gone_)
            return LIBUSB_ERROR_NO_DEVICE;
    }
    *transferred = 0;
    QByteArray reply;
    {
        QMutexLocker locker(&stateLock_);
        if (pendingReplies_.isEmpty())
            return LIBUSB_ERROR_TIMEOUT;
        reply = pendingReplies_.takeFirst();
    }
    const int n = qMin(length, reply.size());
    std::memcpy(data, reply.constData(), size_t(n));
    *transferred = n;
    // The reply has already left the queue, so whatever did not fit is gone: 512 bytes read into a
    // 64-byte buffer deliver 64 and an overflow error.
    return reply.size() > length ? LIBUSB_ERROR_OVERFLOW : 0;
}

// Expects stateLock_ to be held. The connection command is looked at before the connected_ check,
// as nothing could open the connection otherwise.
bool KySimInstrument::handle(const Request &request, QByteArray &reply, bool &ack, int &error)
{
    if (request.category == UsbMessages::CATEGORY_CONNECTION && request.id == 0 && request.set) {
        // The payload is two big-endian words, the guard and the wanted state: 1 opens and any
        // other value closes. A refused command leaves connected_ as it was.
        if (request.payload.size() != 8 ||
            qFromBigEndian<quint32>(request.payload.constData()) != connectionGuard()) {
            error = UsbMessages::UNKNOW_ERROR;
            return false;
        }
        connected_ = qFromBigEndian<quint32>(request.payload.constData() + 4) == 1;
        ack = true;
        return true;
    }
    if (!connected_) {
        error = UsbMessages::UNKNOW_ERROR;
        return false;
    }
    if (request.category == UsbMessages::CATEGORY_INFORMATIONS)
        return handleInformations(request, reply, ack, error);
    if (request.category == UsbMessages::CATEGORY_UPDATE)
        return handleUpdate(request, reply, ack, error);
    if (request.category == UsbMessages::CATEGORY_MUSIC)
        return handleMusic(request, reply, ack, error);
    if (request.category == UsbMessages::CATEGORY_INSTRUMENTS)
        return handleInstruments(request, reply, ack, error);
    error = UsbMessages::UNKNOW_ERROR;
    return false;
}

bool KySimInstrument::handleInformations(const Request &request, QByteArray &reply, bool &ack, int &error)
{
    if (request.set) {
        registers_[request.id] = padded(request.payload, registerSize(request.id));
        ack = true;
        return true;
    }
    // Registers have a fixed size: shorter contents read as zero-padded.
    const QByteArray value = padded(registers_.value(request.id), registerSize(request.id));
    if (protocol_ == 1) {
        if (request.payload.size() == 4) {
            const quint32 offset = qFromBigEndian<quint32>(request.payload.constData());
            // Four bytes of the packet go to the header: with 64-byte packets, a 272-byte register
            // comes in pieces of at most 60 bytes.
            reply = value.mid(int(offset), inPacketSize_ - 4);
        } else {
            reply = value;
        }
        return true;
    }
    // Protocol 0: a 2-byte offset; registers above 32 bytes go in 32-byte pieces.
    if (value.size() <= 32) {
        reply = value;
    } else {
        const int offset =
            request.payload.size() >= 2 ? qFromBigEndian<quint16>(request.payload.constData()) : 0;
        // Each piece is filled up to 32 bytes: for a 272-byte register, offset 256 yields the last
        // 16 bytes and 16 zeros.
        reply = padded(value.mid(offset, 32), 32);
    }
    (void)error;
    return true;
}

QMap<int, QByteArray> KySimInstrument::installedFirmware() const
{
    QMutexLocker locker(const_cast<QMutex *>(&stateLock_));
    return installedFirmware_;
}
