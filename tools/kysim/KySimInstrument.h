#pragma once

#include "KySimUsbDevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QVector>

#include <atomic>
#include <functional>

// A simulated di-radud: the instrument's side of every exchange, on the simulated bus.
//
// Choices where the instrument's inner working is not given by the host side:
// - A reply is built completely when the request arrives (bulk OUT) and handed out by
//   the next bulk IN. An IN transfer with nothing queued times out at once with
//   libusb's time-out code, without waiting, so tests and benchmarks stay fast.
// - Information registers hold their bytes as given; a read without offset returns the
//   whole register, a read with an offset returns what fits in one IN packet.
// - Connection commands must carry the guard constant; another value, or any request
//   before the connection, is answered by an error report with code 0.
// - Every Set is answered by an acknowledgement (protocol 1) or by the echo of the
//   header (protocol 0).
// - A reboot drops the device from the bus and plugs it again at once, so the host sees
//   a departure and a new arrival with a new id.
class KySimInstrument : public KySimUsbDevice
{
public:
    enum Model { Model_Pro, Model_S, Model_L };

    // One-shot misbehaviours, armed for the n-th request from now (0 = the next one).
    enum Fault {
        Fault_TurnedOff,      // reply 01 00 FF FF
        Fault_ErrorCode,      // error report with the armed code
        Fault_WrongId,        // reply for another id
        Fault_ShortReply,     // the header alone, no payload
        Fault_LengthMismatch, // header announces fewer bytes than sent
        Fault_KyUsbTimeout,   // no reply: the IN transfer times out (-7)
        Fault_Unplug,         // the device leaves the bus while the request is in flight
        Fault_InternalError   // protocol 0: header echo followed by FF FF FF FF
    };

    struct Exchange
    {
        QByteArray request;
        QByteArray reply;
    };

    explicit KySimInstrument(Model model, uchar protocol = 1, ushort inPacketSize = 512,
                             ushort outPacketSize = 512);

    Model model() const { return model_; }
    uchar protocol() const { return protocol_; }

    // Registers, by MESSAGE_INFORMATIONS id.
    void setRegister(int id, const QByteArray &bytes);
    QByteArray registerBytes(int id) const;
    void setFirmware(int major, int minor, int patch);
    void setState(int state);

    void armFault(Fault fault, int afterRequests = 0, int code = 0);
    // Time each exchange takes on the instrument's side.
    void setLatencyUs(int us) { latencyUs_ = us; }
    void setLogging(bool enabled) { logging_ = enabled; }

    // Firmware images received completely (closed by their end message), by update id.
    QMap<int, QByteArray> installedFirmware() const;

    QList<Exchange> log() const;
    void clearLog();
    int requestCount() const { return requests_.load(); }
    bool connected() const;
    int reboots() const { return reboots_.load(); }

    int bulkOut(uint8_t endpoint, const uint8_t *data, int length, int *transferred,
                unsigned timeoutMs) override;
    int bulkIn(uint8_t endpoint, uint8_t *data, int length, int *transferred, unsigned timeoutMs) override;
    void plugged() override;

    static quint32 connectionGuard();

protected:
    struct Request
    {
        bool set = false;
        int category = 0;
        int id = 0;
        QByteArray payload;
    };
    // Builds the reply payload of a request; false gives an error report with `error`.
    virtual bool handle(const Request &request, QByteArray &replyPayload, bool &ack, int &error);

    bool handleInformations(const Request &request, QByteArray &reply, bool &ack, int &error);
    bool handleUpdate(const Request &request, QByteArray &reply, bool &ack, int &error);
    // Writes a piece (4-byte big-endian offset, then data) into `target`, growing it;
    // false for an offset beyond `limit`.
    static bool writePiece(QByteArray &target, const QByteArray &payload, int limit);

    QByteArray frame(const Request &request, int type, const QByteArray &payload) const;

    QMutex stateLock_;
    Model model_;
    uchar protocol_;
    ushort inPacketSize_;
    ushort outPacketSize_;
    QMap<int, QByteArray> registers_;
    bool connected_ = false;
    QMap<int, QByteArray> firmwareInProgress_;
    QMap<int, QByteArray> installedFirmware_;

private:
    struct ArmedFault
    {
        Fault fault;
        int atRequest;
        int code;
    };

    void scheduleReboot();

    QVector<ArmedFault> faults_;
    QList<Exchange> log_;
    QList<QByteArray> pendingReplies_;
    std::atomic<int> requests_{0};
    std::atomic<int> reboots_{0};
    int latencyUs_ = 0;
    bool logging_ = true;
};
