#pragma once

#include "KySimUsbDevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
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
// - Music slots hold their bytes as written; the name register is the song name inside
//   those bytes (a music's header), so a written music and a renamed one read as one.
//   An empty slot reads as an empty song of
//   10728 bytes, version 4. The version register of a written music is its file version
//   (bytes 0-3 of the image, little-endian), the size register its byte count.
// - Sound slots are kept by the instrument's own slot numbers (those of the slot header)
//   and hold the image as written (header, instrument block, layer table and IP, SP,
//   samples) and the mapping as written. Parts are served from it: HEADER from image
//   byte 0, M3, PRESET and ORIGINAL_PRESET from byte 32, IP from 1920, SP and SAMPLE
//   after it, by the sizes of the instrument information. Names come from the
//   instrument block (32 characters at 1236) and the information (12 at 0).
// - Memory: each sound takes ceil(sample bytes / block) blocks, at least one. The Pro
//   map has two reserved blocks (0xAA) then the sounds in slot order, then free 0xFF
//   blocks; the S map lists one record per sound in slot order, a free record for the
//   rest and the end marker. A sound that does not fit is refused with ALLOC_FAIL; a
//   33rd percussion or sample sound with MAP_FAIL.
// - A soundbank flash replaces the soundbank image and empties every sound slot. The soundbank
//   version register then reports the version in the new image's header ("KYSB" and four ASCII
//   digits, see soundbankImage); an image without one (the erased placeholders) reads 0000.
// - Dumpable areas (soundbank header, M3 infos) announce their length big-endian; the
//   soundbank announces its size little-endian.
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
        unsigned timeoutMs; // of the OUT transfer: 0 is no limit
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
    // The API version register (two bytes: minor, then major).
    void setApiVersion(int major, int minor);
    // The version the instrument reports once a complete application image is installed; it
    // then also leaves its "flash me" state. Without one, the version stays as it was.
    void setFirmwareAfterFlash(int major, int minor, int patch);

    void armFault(Fault fault, int afterRequests = 0, int code = 0);
    // Time each exchange takes on the instrument's side.
    void setLatencyUs(int us) { latencyUs_ = us; }
    int answerDelayUs() const override { return latencyUs_.load(); }
    void setLogging(bool enabled) { logging_ = enabled; }

    // Content, for tests and benchmarks to prepare and inspect.
    struct SoundSlot
    {
        QByteArray image;
        QByteArray mapping;
        QByteArray originalPresets;
    };
    void setMusic(int slot, const QByteArray &bytes, const QString &name = QString(), int version = 4);
    QByteArray music(int slot) const;
    // The slot keeps `image`'s presets as its original presets, as a ze-vorod just written does;
    // `originalPresets`, when given, are those it came with before its presets were changed.
    void setSound(int deviceSlot, const QByteArray &image, const QByteArray &mapping = QByteArray(),
                  const QByteArray &originalPresets = QByteArray());
    bool hasSound(int deviceSlot) const;
    SoundSlot sound(int deviceSlot) const;
    QByteArray soundbank() const;
    void setSoundbank(const QByteArray &bytes);
    // A soundbank image of `size` bytes (8 at least) whose header carries `version`, in the
    // layout this instrument reads: "KYSB", then the version as four ASCII decimal digits.
    static QByteArray soundbankImage(int version, int size);
    QByteArray keyboardMapping(int side) const;
    QByteArray memoryMap() const;
    void setArea(int updateId, const QByteArray &bytes);
    int blockSize() const { return model_ == Model_Pro ? 131072 : 262144; }
    int mapSize() const { return model_ == Model_Pro ? 2048 : 8192; }
    int numMusicSlots() const { return model_ == Model_Pro ? 58 : 69; }
    int numSoundSlots() const { return model_ == Model_Pro ? 116 : 511; }
    int numKeys() const { return model_ == Model_Pro ? 58 : 26; }

    // The instrument's memory as a real one keeps it switched off: registers (owner, name,
    // versions), music and sound slots, soundbank, keyboard mappings and dumpable areas.
    // An image of another model, or one cut short, is refused and changes nothing.
    QByteArray memoryImage() const;
    bool restoreMemory(const QByteArray &image);
    // Keeps the memory in a file between starts: reads it back now when it exists, then
    // writes it again once the host has changed something, at the host's next question,
    // when it closes the connection or before a reboot, and at storeMemory().
    // False when an existing file cannot be read back (the memory stays as it was).
    bool keepMemoryIn(const QString &path);
    bool storeMemory();
    bool storeMemoryIfChanged();
    QString memoryFile() const;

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
    bool handleMusic(const Request &request, QByteArray &reply, bool &ack, int &error);
    bool handleInstruments(const Request &request, QByteArray &reply, bool &ack, int &error);
    bool commitSound(int deviceSlot, int &error);
    // Where a part of a sound lies: in which array, from where, how long.
    const QByteArray *soundPart(const SoundSlot &slot, int id, int &base, int &length) const;
    QByteArray memoryMapLocked() const;
    QByteArray serveRange(const QByteArray &area, const QByteArray &payload, int prefix, int base = 0,
                          int length = -1) const;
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
    struct MusicSlot
    {
        QByteArray bytes;
        QByteArray name = QByteArray(32, '\0');
        bool nameGiven = false;
        int version = 4;
        QMap<int, QByteArray> users;
    };
    static constexpr int MusicSongNameOffset = 164;
    static bool hasSongName(const MusicSlot &m);
    static QByteArray songName(const MusicSlot &m);
    static void setSongName(MusicSlot &m, const QByteArray &name);
    QMap<int, MusicSlot> musics_;
    QMap<int, QByteArray> pendingMusic_;
    QMap<int, SoundSlot> sounds_;
    QMap<int, QByteArray> pendingImage_;
    QMap<int, QByteArray> pendingMapping_;
    QByteArray soundbank_;
    QByteArray pendingSoundbank_;
    bool soundbankOpen_ = false;
    QByteArray keyboards_[2];
    QMap<int, QByteArray> areas_;
    QMap<int, QByteArray> firmwareInProgress_;
    QMap<int, QByteArray> installedFirmware_;
    int flashedVersion_[3] = {-1, -1, -1};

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
    std::atomic<int> latencyUs_{0};
    bool logging_ = true;
    QString memoryFile_;
    bool memoryChanged_ = false;
    // Serialises file writes; never taken while stateLock_ is held.
    QMutex storeLock_;
};
