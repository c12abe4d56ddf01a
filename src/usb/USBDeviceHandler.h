#pragma once

#include "KyDevice.h"
#include "UsbMessages.h"
#include "Version.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QSaveFile;

typedef int ky_usb_device_id;

// The application's object for one plugged instrument: message framing, connection,
// information registers, maintenance commands and the user-facing transfer errors.
// Lives on the device thread.
class USBDeviceHandler : public QObject
{
    Q_OBJECT
public:
    enum USBTransferError {
        USB_TRANSFER_NO_ERROR = 0,
        USB_TRANSFER_DEVICE_TURNED_OFF = 1,
        USB_TRANSFER_KY_USB_ERROR = 2,
        USB_TRANSFER_CORRUPTION_ERROR = 3,
        USB_TRANSFER_INTERNAL_ERROR = 4,
        USB_TRANSFER_WRONG_ANSWER = 5,
        USB_TRANSFER_ERROR_MESSAGE = 6
    };
    Q_ENUM(USBTransferError)

    enum USBDeviceError {
        USB_DEVICE_NO_ERROR = 0,
        USB_DEVICE_TURNED_OFF = 1,
        USB_DEVICE_CONNECTION_ERROR = 2,
        USB_DEVICE_SN_GETTING_ERROR = 3,
        USB_DEVICE_SN_EMPTY_ERROR = 4,
        USB_DEVICE_VERSION_GETTING_ERROR = 5,
        USB_DEVICE_SB_VERSION_GETTING_ERROR = 6,
        USB_DEVICE_NAME_GETTING_ERROR = 7,
        USB_DEVICE_OWNER_GUID_GETTING_ERROR = 8,
        USB_DEVICE_OWNER_GETTING_ERROR = 9,
        USB_DEVICE_STATE_GETTING_ERROR = 10,
        USB_DEVICE_BAD_DESCRIPTOR_ERROR = 11,
        USB_DEVICE_API_VERSION_GETTING_ERROR = 12
    };
    Q_ENUM(USBDeviceError)

    struct eeprom_entry
    {
        quint16 address;
        quint16 size;
    };
    static const eeprom_entry eeprom_map[17];
    // Size of a register from the table; 0 for a register the table does not hold.
    static ushort registerSize(UsbMessages::MESSAGE_INFORMATIONS id);

    // No area of any model is larger than this; a bigger announced length is refused.
    static constexpr quint32 MaxDumpBytes = 64u * 1024u * 1024u;

    // Timeout of the disconnect exchange, which the instrument answers slowly.
    static constexpr int DisconnectTimeoutMs = 20000;

    USBDeviceHandler(KyDevice::Type type, int deviceId, uchar protocol, ushort maxInPacketSize,
                     ushort maxOutPacketSize, QObject *parent = nullptr);
    ~USBDeviceHandler() override;

    virtual int init();
    virtual bool dumpDiagnostic(const QString &folder);
    virtual KyDevicePtr toData() const;
    virtual bool canReturnState(const Version &firmware) const = 0;
    virtual bool canReturnApiVersion() const = 0;
    virtual Version readVersionNumber() = 0;
    virtual QString readVersionSuffix(const Version &number) = 0;
    virtual QByteArray versionToBinary(const Version &version) = 0;

    KyDevice::Type type() const { return type_; }
    ky_usb_device_id getDeviceId() const { return deviceId_; }
    uchar protocol() const { return protocol_; }
    void setProtocol(uchar protocol) { protocol_ = protocol; }
    int maxInPacketSize() const { return maxInPacketSize_; }
    void setMaxInPacketSize(int size) { maxInPacketSize_ = size; }
    int maxOutPacketSize() const { return maxOutPacketSize_; }
    void setMaxOutPacketSize(int size) { maxOutPacketSize_ = size; }
    int sendTimeout() const { return sendTimeout_; }
    void setSendTimeout(int ms) { sendTimeout_ = ms; }
    int receiveTimeout() const { return receiveTimeout_; }
    void setReceiveTimeout(int ms) { receiveTimeout_ = ms; }
    Version getApiVersion() const { return apiVersion_; }
    QString getSerialNumber() const { return serialNumber_; }
    QString getName() const { return name_; }
    int getOwnerGUID() const { return ownerGUID_; }
    QString getOwner() const { return owner_; }
    Version getVersion() const { return firmwareVersion_; }
    bool getConnected() const { return connected_; }
    bool getTurnedOff() const { return turnedOff_; }
    // The device left the bus during a transfer: that failure was reported, nothing more is
    // sent to it, and the requests refused afterwards are not reported again.
    bool isGone() const { return gone_; }
    int getState() const { return state_; }
    int lastKyUsbResult() const { return lastKyUsbResult_; }
    int lastDeviceError() const { return lastDeviceError_; }
    QString getDisplayName() const;

    bool connectDevice();
    bool disconnectDevice(bool report);
    bool readSerialNumber();
    bool readState();
    bool readVersion();
    bool readName();
    bool readOwnerGUID();
    bool readOwner();
    bool readApiVersion();
    QByteArray readInfo(UsbMessages::MESSAGE_INFORMATIONS id, ushort size);
    bool writeInfo(UsbMessages::MESSAGE_INFORMATIONS id, const QByteArray &data);
    bool writeName(const QString &name);
    bool writeOwner(const QString &owner);
    bool writeOwnerGUID(int id);

    QByteArray execCommand(uchar set, uchar category, uchar id, const QByteArray &payload, int expectedSize,
                           int timeout = -1);
    USBTransferError transferProtocol0(uchar set, uchar category, ushort id, const QByteArray &payload,
                                       QByteArray &reply, int timeout);
    USBTransferError transferProtocol1(uchar set, uchar category, uchar id, const QByteArray &payload,
                                       QByteArray &reply, uchar messageType, int timeout);
    bool handleTransferError(USBTransferError error);

    bool eraseMemory();
    bool resetFactorySettings();
    bool erase_all_preset();
    bool reboot();
    bool rebootSpecial(UsbMessages::BOOT_OPTION option);
    bool installUpdates(const QList<QPair<unsigned char, QByteArray>> &files);

    bool dumpUniversal(UsbMessages::MESSAGE_CATEGORY category, uchar id, const QByteArray &prefix,
                       const QString &path);
    bool flashUniversal(UsbMessages::MESSAGE_CATEGORY category, uchar id, const QByteArray &prefix,
                        const QString &path);
    bool dumpDspFirmware(const QString &path);

    // The user text for an error outcome, without emitting it.
    QString transferErrorText(USBTransferError error) const;

    // A transfer of many messages (the content listed, a ze-vorod read or sent, a dump) told in
    // one debug line when it ends: what it was, how many messages it took, the bytes each way, its
    // time and whether one failed. Transfers opened inside another are told with it. Each message
    // is logged apart in "usb_transfer.exchange", off unless a developer asks for it.
    class TransferLog
    {
    public:
        // `slot` is told when not negative.
        TransferLog(USBDeviceHandler *handler, const char *what, int slot = -1);
        ~TransferLog();
        TransferLog(const TransferLog &) = delete;
        TransferLog &operator=(const TransferLog &) = delete;

    private:
        USBDeviceHandler *m_handler;
        const char *m_what;
        int m_slot;
        bool m_outermost;
        QElapsedTimer m_clock;
    };

signals:
    void errorOccured(QString errorMsg);
    void deviceTurnedOffDetected();
    void progressVisiblityChanged(bool visible);
    void progressMaxValueChanged(int maxValue);
    void progressTextChanged(QString progressText);
    void progressValueChanged(int progressValue);

protected:
    // Pause after commands the instrument needs time to digest; tests shorten it.
    virtual void settle(int ms);
    // Opens a dump's target file and shows the per-mille progress bar; false, logged, when
    // the file can't be opened. The target keeps its earlier content until finishDump.
    bool startDump(QSaveFile &file, const QString &path);
    // Puts the whole dump in place of the target; false, logged, when that fails, the
    // target then left as it was.
    bool finishDump(QSaveFile &file);

private:
    struct DumpTexts;
    bool dumpWithTexts(UsbMessages::MESSAGE_CATEGORY category, uchar id, const QByteArray &prefix,
                       const QString &path, const DumpTexts &texts);
    QByteArray readTextRegister(UsbMessages::MESSAGE_INFORMATIONS id, bool *ok);
    // A text register read into `target`: null on failure, never null on success.
    bool readTextRegisterInto(UsbMessages::MESSAGE_INFORMATIONS id, QString &target);
    bool sendRaw(uchar id, const QByteArray &payload, const char *failureLog);
    QByteArray paddedLatin1(const QString &text, int size) const;
    void logExchange(const char *direction, const QByteArray &bytes, int length) const;

    KyDevice::Type type_;
    ky_usb_device_id deviceId_;
    uchar protocol_;
    int maxInPacketSize_;
    int maxOutPacketSize_;
    int receiveTimeout_ = -1;
    int sendTimeout_ = -1;
    Version apiVersion_;
    QString serialNumber_;
    QString name_;
    QString owner_;
    int ownerGUID_ = -1;
    Version firmwareVersion_;
    bool connected_ = false;
    bool turnedOff_ = false;
    bool gone_ = false;
    int state_ = UsbMessages::NUM_STATE;
    int lastKyUsbResult_ = 0;
    int lastDeviceError_ = 0;
    // What the open transfers have exchanged so far (TransferLog).
    struct ExchangeCounts
    {
        int messages = 0;
        int failures = 0;
        qint64 sent = 0;
        qint64 received = 0;
    };
    ExchangeCounts exchanged_;
    int openTransfers_ = 0;
    void countExchange(int sent, int received);
};
