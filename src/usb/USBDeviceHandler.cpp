/*
 * Carries out requests to one connected instrument over USB. Public operations build a payload and
 * call execCommand, which picks the exchange for protocol 0 or 1, passes the outcome to
 * handleTransferError and returns the reply without its header. A null array means failure and an
 * empty one success without data, a distinction callers depend on. init connects first and then
 * fills the cached registers in a fixed order, which toData copies into a device object. Once
 * gone_ is set, execCommand and sendRaw send nothing more, and long transfers report progress
 * through signals.
 */
#include "USBDeviceHandler.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "USBCom.h"
#include "Util.h"
#include "ky_usb.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

#include <cstring>

#ifndef KY_CONNECTION_GUARD
#define KY_CONNECTION_GUARD 0x00000000u
#endif
#ifndef KY_SUPPORT_URL
#define KY_SUPPORT_URL "https://support.invalid"
#endif

// Positions matter: registerSize indexes this table by register id for some registers and by the
// fixed positions 12 and 15 for others, so a new entry in the middle would shift their sizes.
const USBDeviceHandler::eeprom_entry USBDeviceHandler::eeprom_map[17] = {
    {0, 16},      {16, 16},    {32, 16},    {48, 16}, {64, 4}, {72, 4},  {80, 4}, {512, 272}, {832, 272},
    {2048, 2048}, {1152, 272}, {1472, 272}, {88, 4},  {96, 4}, {104, 4}, {68, 4}, {108, 4}};

// Ids without a case give 0. Callers reading such registers pass the length themselves, as
// readState does with 1 and readApiVersion with 2.
ushort USBDeviceHandler::registerSize(UsbMessages::MESSAGE_INFORMATIONS id)
{
    switch (id) {
    case UsbMessages::INFORMATIONS_SN:
    case UsbMessages::INFORMATIONS_NAME:
    case UsbMessages::INFORMATIONS_USER:
    case UsbMessages::INFORMATIONS_USERID:
    case UsbMessages::INFORMATIONS_VERSION_FIRMWARE:
        return eeprom_map[id].size;
    case UsbMessages::INFORMATIONS_VERSION_SOUNDBANK:
        return eeprom_map[12].size;
    case UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE:
        return eeprom_map[15].size;
    default:
        return 0;
    }
}

namespace {

template<typename E>
const char *enumName(int value)
{
    // valueToKey returns null for a value outside the enum, which a reply from the instrument can
    // contain, so a printable placeholder takes its place.
    const char *key = QMetaEnum::fromType<E>().valueToKey(value);
    return key ? key : "?";
}

const char *categoryName(int category)
{
    return enumName<UsbMessages::MESSAGE_CATEGORY>(category);
}

const char *typeName(int type)
{
    return enumName<UsbMessages::MESSAGE_TYPE>(type);
}

// Matches exactly four bytes, the same for both protocols. Callers must test this before judging
// the header, because these bytes do not form a valid reply to any request.
bool isTurnedOffReply(const uchar *bytes, int count)
{
    return count == 4 && bytes[0] == 0x01 && bytes[1] == 0x00 && bytes[2] == 0xFF && bytes[3] == 0xFF;
}

// Only negative values mean unset. A timeout of 0 is passed on as 0.
uint32_t toKyUsbTimeout(int ms)
{
    return ms < 0 ? communication_config::UnsetTimeout : uint32_t(ms);
}

// Eight bytes, both numbers high byte first: the guard, then the flag. connectDevice sends flag 1,
// so its payload ends in 00 00 00 01, and disconnectDevice sends 0.
QByteArray connectionPayload(quint32 flag)
{
    QByteArray payload(8, '\0');
    const quint32 guard = KY_CONNECTION_GUARD;
    for (int i = 0; i < 4; ++i) {
        payload[i] = char((guard >> (24 - 8 * i)) & 0xFF);
        payload[4 + i] = char((flag >> (24 - 8 * i)) & 0xFF);
    }
    return payload;
}

} // namespace

// Stores the connection's parameters without any USB traffic; init must run before the cached
// registers mean anything.
USBDeviceHandler::USBDeviceHandler(KyDevice::Type type, int deviceId, uchar protocol, ushort maxInPacketSize,
                                   ushort maxOutPacketSize, QObject *parent)
    : QObject(parent)
    , type_(type)
    , deviceId_(deviceId)
    , protocol_(protocol)
    , maxInPacketSize_(maxInPacketSize)
    , maxOutPacketSize_(maxOutPacketSize)
{}

USBDeviceHandler::~USBDeviceHandler() = default;

QString USBDeviceHandler::getDisplayName() const
{
    // An instrument without a name is shown by its serial number.
    return name_.isEmpty() ? serialNumber_ : name_;
}

void USBDeviceHandler::settle(int ms)
{
    // Blocks the calling thread for the whole time.
    QThread::msleep(ulong(ms));
}

// Hex dump of one message. The payload of connection messages carries the guard
// constant shared with the firmware, which has no business in a log file.
void USBDeviceHandler::logExchange(const char *direction, const QByteArray &bytes, int length) const
{
    // Leaves before any hex text is built, as this runs twice for every exchange.
    if (!LOG_CAT_USB_EXCHANGE().isDebugEnabled())
        return;
    QByteArray shown = bytes.left(length);
    if (shown.size() > 4 && (uchar(shown[0]) & 0x7F) == UsbMessages::CATEGORY_CONNECTION &&
        (protocol_ == 1 || uchar(shown[1]) == UsbMessages::CATEGORY_CONNECTION))
        shown = shown.left(4).toHex(' ') + " <masked " + QByteArray::number(shown.size() - 4) + " bytes>";
    else
        shown = shown.toHex(' ');
    qCDebug(LOG_CAT_USB_EXCHANGE).noquote() << direction << length << shown;
}

// Measures one operation for the log. Operations can nest, so openTransfers_ counts the open logs:
// the first sees 0 and becomes the outermost, one opened inside it sees 1. Only the outermost
// resets the counters, otherwise an inner operation would wipe the totals of the one around it.
USBDeviceHandler::TransferLog::TransferLog(USBDeviceHandler *handler, const char *what, int slot)
    : m_handler(handler)
    , m_what(what)
    , m_slot(slot)
    , m_outermost(handler->openTransfers_++ == 0)
{
    m_clock.start();
    if (m_outermost)
        handler->exchanged_ = ExchangeCounts();
}

USBDeviceHandler::TransferLog::~TransferLog()
{
    // Must come before the early return, so that inner logs also give back their count and the
    // next operation can become outermost again.
    --m_handler->openTransfers_;
    if (!m_outermost)
        return;
    const ExchangeCounts counts = m_handler->exchanged_;
    // An operation refused before its first exchange leaves no line.
    if (counts.messages == 0)
        return;
    QString line = QString::fromLatin1(m_what);
    if (m_slot >= 0)
        line += QStringLiteral(" (slot %1)").arg(m_slot);
    line += QStringLiteral(": %1 messages, %2 bytes sent, %3 bytes received, %4 ms")
                .arg(counts.messages)
                .arg(counts.sent)
                .arg(counts.received)
                .arg(m_clock.elapsed());
    if (counts.failures)
        line += QStringLiteral(", %1 failed").arg(counts.failures);
    qCDebug(LOG_CAT_USB_TRANSFER).noquote() << line;
}

// Counts an exchange whether it worked or not; execCommand adds the failures separately. Negative
// byte counts are taken as 0 so that they cannot lower the totals.
void USBDeviceHandler::countExchange(int sent, int received)
{
    ++exchanged_.messages;
    exchanged_.sent += qMax(0, sent);
    exchanged_.received += qMax(0, received);
}

// Sends one request and receives its answer. The size of reply on entry is the number of bytes
// expected, including the 4 header bytes; on success, and on an error message from the instrument,
// it holds the answer, header included, cut to that size. The outcome is only returned: reporting
// it to the user is left to handleTransferError.
USBDeviceHandler::USBTransferError USBDeviceHandler::transferProtocol1(uchar set, uchar category, uchar id,
                                                                       const QByteArray &payload,
                                                                       QByteArray &reply, uchar messageType,
                                                                       int timeout)
{
    QByteArray message =
        USBCom::formatGeneralHeader(1, set, category, id, messageType, ushort(payload.size() & 0x0FFF));
    message.append(payload);
    const int sendLength = message.size();
    // An answer is received into a single IN packet, which is why longer reads are split by the
    // callers. The minimum of 4 leaves room for a header even when the packet size is 0.
    QByteArray buffer(qMax(maxInPacketSize_, 4), '\0');

    // A timeout of -1 selects the handler's separate receive and send settings; any other value is
    // used for both directions.
    const int receiveMs = timeout == -1 ? receiveTimeout_ : timeout;
    const int sendMs = timeout == -1 ? sendTimeout_ : timeout;

    logExchange("sending", message, sendLength);
    qCDebug(LOG_CAT_USB_EXCHANGE).nospace()
        << "    (Set=" << set << ", Cat=" << categoryName(category) << ", ID=" << id
        << ", Message type=" << typeName(messageType) << ", Payload=" << payload.size() << ")";
    communication_config config(-1, -1, 255, 255, toKyUsbTimeout(receiveMs), toKyUsbTimeout(sendMs));
    int sent = 0;
    int received = 0;
    lastKyUsbResult_ =
        ky_usb_sendAndReceive(deviceId_, reinterpret_cast<uint8_t *>(message.data()), sendLength, &sent,
                              reinterpret_cast<uint8_t *>(buffer.data()), buffer.size(), &received, config);
    countExchange(sent, received);
    qCDebug(LOG_CAT_USB_EXCHANGE) << "sent:" << sent << ", received:" << received;
    logExchange("receiving", buffer, received);

    const uchar *bytes = reinterpret_cast<const uchar *>(buffer.constData());
    // Checked first, so that a departure is not also logged as a short write or a short answer.
    if (ky_usb_is_device_gone(lastKyUsbResult_))
        return USB_TRANSFER_KY_USB_ERROR;
    if (sent < sendLength) {
        qCCritical(LOG_CAT_USB_TRANSFER) << "Transfert (write) short read error:" << sent << sendLength;
        return USB_TRANSFER_KY_USB_ERROR;
    }
    if (received <= 3) {
        qCCritical(LOG_CAT_USB_TRANSFER) << "Transfert (read) error: message too small:" << received;
        return USB_TRANSFER_KY_USB_ERROR;
    }
    // Has to precede the header checks: read as a header, 01 00 FF FF announces a payload of
    // 0xFFF, or 4095 bytes, and the 4 bytes received would be taken for corruption.
    if (isTurnedOffReply(bytes, received)) {
        qCDebug(LOG_CAT_USB_TRANSFER) << "Device is turned off";
        turnedOff_ = true;
        return USB_TRANSFER_DEVICE_TURNED_OFF;
    }
    const uchar rSet = bytes[0] >> 7;
    const uchar rCategory = bytes[0] & 0x7F;
    const uchar rId = bytes[1];
    const uchar rType = bytes[2] >> 4;
    const int rLength = ((bytes[2] & 0x0F) << 8) | bytes[3];
    qCDebug(LOG_CAT_USB_EXCHANGE).nospace()
        << "    (Set=" << rSet << ", Cat=" << categoryName(rCategory) << ", ID=" << rId
        << ", Message type=" << typeName(rType) << ", Payload=" << rLength << ")";
    // The header's length excludes the header itself: an announced payload of 16 must arrive as
    // exactly 20 bytes.
    if (received != rLength + 4) {
        qCCritical(LOG_CAT_USB_TRANSFER).nospace()
            << "Transfert (read) error: data size (" << received
            << ") doesn't correspond to payload length in header (" << rLength << ")";
        return USB_TRANSFER_CORRUPTION_ERROR;
    }
    // The request's values are reduced the way formatGeneralHeader packs them, set to one bit and
    // category to seven, since the answer can only echo what was sent.
    if (rId != id || rSet != (set ? 1 : 0) || rCategory != (category & 0x7F)) {
        qCCritical(LOG_CAT_USB_TRANSFER).nospace()
            << "Read packet not corresponding to sent packet: w(Set=" << set << ", Cat=" << category
            << ", ID=" << id << "),r(Set=" << rSet << ", Cat=" << rCategory << ", ID=" << rId << ")";
        return USB_TRANSFER_WRONG_ANSWER;
    }
    // The code is read from what arrived, before the reply is cut to the expected size.
    qint32 errorCode = UsbMessages::UNKNOW_ERROR;
    // The code is the first four payload bytes, low byte first. An error message under 8 bytes has
    // no room for it and keeps the unknown-error code.
    if (rType == UsbMessages::MSG_TYPE_ERROR && received >= 8) {
        std::memcpy(&errorCode, bytes + 4, 4);
        errorCode = qFromLittleEndian(errorCode);
    }
    const int expected = reply.size();
    // The reply keeps the receive buffer itself: nothing is copied per exchange.
    buffer.truncate(qMin(expected, received));
    reply = buffer;
    // A request for 16 bytes expects 20 with the header, so a data message of 12 fails here. One
    // longer than expected has already been cut and is accepted.
    if (rType == UsbMessages::MSG_TYPE_DATA) {
        if (received < expected) {
            qCCritical(LOG_CAT_USB_TRANSFER) << "Transfert (read) short read error :" << received << expected;
            return USB_TRANSFER_KY_USB_ERROR;
        }
        return USB_TRANSFER_NO_ERROR;
    }
    if (rType == UsbMessages::MSG_TYPE_ERROR) {
        lastDeviceError_ = errorCode;
        qCCritical(LOG_CAT_USB_TRANSFER) << "Device returned error message:" << lastDeviceError_;
        return USB_TRANSFER_ERROR_MESSAGE;
    }
    // What remains is neither data nor an error, so it is taken as an acknowledgement. That
    // completes a write, but a read that gets one has no data to return.
    if (set)
        return USB_TRANSFER_NO_ERROR;
    qCCritical(LOG_CAT_USB_TRANSFER) << "Ack received after a Get";
    return USB_TRANSFER_INTERNAL_ERROR;
}

// Counterpart of transferProtocol1 for headers without length and type. The answer is recognised
// by its size and by the header it echoes. As there, the size of reply on entry is the expected
// size with header.
USBDeviceHandler::USBTransferError USBDeviceHandler::transferProtocol0(uchar set, uchar category, ushort id,
                                                                       const QByteArray &payload,
                                                                       QByteArray &reply, int timeout)
{
    QByteArray message = USBCom::formatGeneralHeader(0, set, category, uchar(id & 0xFF), 0, 0);
    message.append(payload);
    const int sendLength = message.size();
    const int expected = reply.size();
    // An internal error is reported in 8 bytes, so the buffer has room for that even when a bare
    // 4-byte header is expected. It also keeps the reads of bytes 4 to 7 in allFF inside the
    // buffer.
    const int receiveLength = qMax(expected, 8);
    reply.resize(receiveLength);

    const int receiveMs = timeout == -1 ? receiveTimeout_ : timeout;
    const int sendMs = timeout == -1 ? sendTimeout_ : timeout;
    communication_config config(-1, -1, 255, 255, toKyUsbTimeout(receiveMs), toKyUsbTimeout(sendMs));
    logExchange("sending", message, sendLength);
    int sent = 0;
    int received = 0;
    lastKyUsbResult_ =
        ky_usb_sendAndReceive(deviceId_, reinterpret_cast<uint8_t *>(message.data()), sendLength, &sent,
                              reinterpret_cast<uint8_t *>(reply.data()), receiveLength, &received, config);
    countExchange(sent, received);
    logExchange("receiving", reply, received);
    const uchar *bytes = reinterpret_cast<const uchar *>(reply.constData());
    const uchar idHigh = uchar(id >> 8);
    const uchar idLow = uchar(id & 0xFF);
    auto echoesHeader = [&] {
        return bytes[0] == (set ? 1 : 0) && bytes[1] == category && bytes[2] == idHigh && bytes[3] == idLow;
    };
    auto allFF = [&] { return bytes[4] == 0xFF && bytes[5] == 0xFF && bytes[6] == 0xFF && bytes[7] == 0xFF; };

    // Any non-zero result ends the exchange here, whereas protocol 1 goes on to look at the byte
    // counts unless the device is gone.
    if (lastKyUsbResult_ != 0) {
        qCDebug(LOG_CAT_USB_TRANSFER) << "Transfert USB error";
        return USB_TRANSFER_KY_USB_ERROR;
    }
    // A size different from the buffer's is not an error by itself. For a write expecting 4 bytes
    // the buffer has 8, so a normal 4-byte answer enters this block, matches none of the cases and
    // goes on to the header check.
    if (sent != sendLength || received != receiveLength) {
        if (sent < sendLength) {
            qCDebug(LOG_CAT_USB_TRANSFER) << "Transfert (write) short read error :" << sent << sendLength;
            return USB_TRANSFER_KY_USB_ERROR;
        }
        if (received == 8 && echoesHeader() && allFF()) {
            qCDebug(LOG_CAT_USB_TRANSFER) << "Transfert (read) internal error";
            return USB_TRANSFER_INTERNAL_ERROR;
        }
        if (isTurnedOffReply(bytes, received)) {
            qCDebug(LOG_CAT_USB_TRANSFER) << "Device is turned off";
            turnedOff_ = true;
            return USB_TRANSFER_DEVICE_TURNED_OFF;
        }
        if (received < expected) {
            qCDebug(LOG_CAT_USB_TRANSFER) << "Transfert (read) short read error :" << received << expected;
            return USB_TRANSFER_KY_USB_ERROR;
        }
    }
    if (received < 4 || !echoesHeader()) {
        qCDebug(LOG_CAT_USB_TRANSFER).noquote()
            << "Read packet not corresponding to sent packet: w" << message.left(4).toHex(' ') << "r"
            << reply.left(qMin(received, 4)).toHex(' ');
        return USB_TRANSFER_WRONG_ANSWER;
    }
    // The same test as above is needed again, because an 8-byte answer that exactly fills an
    // 8-byte buffer skips the previous block.
    if (received == 8 && allFF()) {
        qCDebug(LOG_CAT_USB_TRANSFER) << "Transfert (read) internal error";
        return USB_TRANSFER_INTERNAL_ERROR;
    }
    // Drops the unused end of the buffer. The result may still be longer than expected, up to 8
    // bytes, which is why readInfo cuts protocol 0 replies to the wanted size.
    reply.resize(received);
    return USB_TRANSFER_NO_ERROR;
}

// Runs one command and returns its payload. Null means that it failed, in which case
// handleTransferError has dealt with any transfer outcome; a non-null empty array means success
// without data. expectedSize counts payload bytes only, and a timeout of -1 selects the configured
// ones.
QByteArray USBDeviceHandler::execCommand(uchar set, uchar category, uchar id, const QByteArray &payload,
                                         int expectedSize, int timeout)
{
    // Lets the remaining requests of a running job fail at once and silently after an unplug.
    if (gone_)
        return QByteArray();
    // The four extra bytes are for the header, which the transfer functions count and which is
    // removed again below.
    QByteArray reply(expectedSize + 4, '\0');
    USBTransferError outcome;
    if (protocol_ == 1) {
        outcome = transferProtocol1(set, category, id, payload, reply, UsbMessages::MSG_TYPE_DATA, timeout);
    } else if (protocol_ == 0) {
        outcome = transferProtocol0(set, category, id, payload, reply, timeout);
    } else {
        qCCritical(LOG_CAT_USB) << "Protocol not supported:" << protocol_;
        return QByteArray();
    }
    if (handleTransferError(outcome)) {
        ++exchanged_.failures;
        return QByteArray();
    }
    // Non-null on purpose: callers test isNull, so a default-constructed array here would turn
    // each successful write into a failure.
    if (reply.size() <= 4)
        return QByteArray("");
    // In place: the reply is no longer shared once the transfer has returned.
    reply.remove(0, 4);
    return reply;
}

// Turns an outcome into the message shown to the user, reading the details from lastKyUsbResult_
// or lastDeviceError_. It must therefore run before another exchange overwrites them. Codes are
// shown without sign and with at least four digits, so -7 becomes E0007.
QString USBDeviceHandler::transferErrorText(USBTransferError error) const
{
    // The instrument's error code is any 32-bit value it sends: the lowest has no positive int.
    auto code = [](qint64 value) { return QStringLiteral("%1").arg(qAbs(value), 4, 10, QLatin1Char('0')); };
    QString text;
    switch (error) {
    case USB_TRANSFER_NO_ERROR:
    case USB_TRANSFER_DEVICE_TURNED_OFF:
        return QString();
    case USB_TRANSFER_KY_USB_ERROR:
        text = tr("USB communication error (E%1).").arg(code(lastKyUsbResult_));
        break;
    case USB_TRANSFER_CORRUPTION_ERROR:
        text = tr("USB communication error (packet corrupted).");
        break;
    case USB_TRANSFER_INTERNAL_ERROR:
        text = tr("di-radud internal error.");
        break;
    case USB_TRANSFER_WRONG_ANSWER:
        text = tr("Unexpected data received from di-radud.");
        break;
    case USB_TRANSFER_ERROR_MESSAGE:
        // The two storage limits return their own text directly, because the advice to restart
        // added at the end would not help there.
        if (lastDeviceError_ == UsbMessages::ALLOC_FAIL)
            return tr("The di-radud doesn't have enough memory to store this ze-vorod. Try removing some "
                      "ze-vorods.");
        if (lastDeviceError_ == UsbMessages::MAP_FAIL)
            return tr("You can't have more than 32 ze-vorods of type Percussion and/or Sample.");
        if (lastDeviceError_ == UsbMessages::UNKNOW_ERROR)
            text = tr("The di-radud returned an unknown error.");
        else
            text =
                tr("The di-radud returned an error that is not handled by this version of di-zorurev (E%1).")
                    .arg(code(lastDeviceError_));
        break;
    default:
        text = tr("Error %1.").arg(int(error));
        break;
    }
    return tr("%1 Please try to restart your di-radud. If the error persists, contact the support team on ")
               .arg(text) +
           QStringLiteral(KY_SUPPORT_URL) + QLatin1Char('.');
}

// Returns true when there was an error and, unless the device had already left, signals it.
// Callers use the result as "stop here".
bool USBDeviceHandler::handleTransferError(USBTransferError error)
{
    if (error == USB_TRANSFER_NO_ERROR)
        return false;
    if (error == USB_TRANSFER_KY_USB_ERROR && ky_usb_is_device_gone(lastKyUsbResult_)) {
        // Unplugged in the middle of a job: the request that met the departure is reported,
        // the job's remaining requests are not even sent.
        if (gone_)
            return true;
        qCDebug(LOG_CAT_USB) << "Device left during a transfer" << serialNumber_;
        gone_ = true;
    }
    // Being turned off has a signal of its own and is not presented as an error.
    if (error == USB_TRANSFER_DEVICE_TURNED_OFF) {
        emit deviceTurnedOffDetected();
        return true;
    }
    emit errorOccured(transferErrorText(error));
    return true;
}

// Connects and reads the registers in an order the reads depend on. A step that fails ends the
// sequence with its own code after an attempt to disconnect; only a turned-off instrument returns
// at once, as no connection was made.
int USBDeviceHandler::init()
{
    TransferLog log(this, "Connecting and reading the registers");
    if (!connectDevice()) {
        if (turnedOff_)
            return USB_DEVICE_TURNED_OFF;
        qCCritical(LOG_CAT_USB) << "Device connection error";
        disconnectDevice(false);
        return USB_DEVICE_CONNECTION_ERROR;
    }
    qCDebug(LOG_CAT_USB) << "Device connected";
    auto fail = [this](const char *log, int code) {
        qCCritical(LOG_CAT_USB) << log;
        // Passing false keeps a failing disconnect from raising a second error on top of the one
        // being returned.
        disconnectDevice(false);
        return code;
    };
    if (!readSerialNumber())
        return fail("Error getting serial", USB_DEVICE_SN_GETTING_ERROR);
    // The register was read but holds no text, which gets a code different from a failed read.
    if (serialNumber_.isEmpty()) {
        qCWarning(LOG_CAT_USB) << "Serial number empty";
        disconnectDevice(false);
        return USB_DEVICE_SN_EMPTY_ERROR;
    }
    qCDebug(LOG_CAT_USB) << "Serial number:" << serialNumber_;
    // The state comes before the version because a model's readVersionSuffix may depend on it, as
    // the S handler's does. readState fetches the version number it needs by itself.
    if (!readState())
        return fail("Error getting state", USB_DEVICE_STATE_GETTING_ERROR);
    qCDebug(LOG_CAT_USB) << "State:" << enumName<UsbMessages::MESSAGE_STATE>(state_);
    if (!readVersion())
        return fail("Error getting version", USB_DEVICE_VERSION_GETTING_ERROR);
    qCDebug(LOG_CAT_USB) << "Firmware version:" << firmwareVersion_;
    if (!readName())
        return fail("Error getting name", USB_DEVICE_NAME_GETTING_ERROR);
    qCDebug(LOG_CAT_USB) << "Name:" << name_;
    if (!readOwnerGUID())
        return fail("Error getting owner guid", USB_DEVICE_OWNER_GUID_GETTING_ERROR);
    qCDebug(LOG_CAT_USB) << "Owner id:" << ownerGUID_;
    if (!readOwner())
        return fail("Error getting owner", USB_DEVICE_OWNER_GETTING_ERROR);
    // The owner's login name may be an e-mail address: the log gives the owner's id above.
    qCDebug(LOG_CAT_USB) << "Owner name:" << (owner_.isEmpty() ? "none" : "set");
    // Comes last because it needs both the firmware version and the state; it would read them
    // again if they were unknown.
    if (!readApiVersion())
        return fail("Error getting api version", USB_DEVICE_API_VERSION_GETTING_ERROR);
    qCDebug(LOG_CAT_USB) << "API version:" << apiVersion_;
    return USB_DEVICE_NO_ERROR;
}

// Calling this on a connected handler only logs a warning and succeeds. connected_ follows the
// answer, so a null reply leaves it false.
bool USBDeviceHandler::connectDevice()
{
    qCDebug(LOG_CAT_USB) << "Connecting device" << deviceId_;
    if (connected_) {
        qCWarning(LOG_CAT_USB) << "Device already connected";
        return true;
    }
    if (protocol_ > 1)
        return false;
    const QByteArray reply = execCommand(1, UsbMessages::CATEGORY_CONNECTION, 0, connectionPayload(1), 0);
    connected_ = !reply.isNull();
    return connected_;
}

// Returns true when the handler ends up disconnected, including when it already was. It calls the
// transfer functions directly instead of execCommand, so that report can decide whether a failure
// is signalled, and so that the request is attempted even when gone_ is set.
bool USBDeviceHandler::disconnectDevice(bool report)
{
    if (!connected_) {
        qCWarning(LOG_CAT_USB) << "Device already disconnected";
        return true;
    }
    if (protocol_ > 1)
        return false;
    // Room for the header alone, as no payload is expected back.
    QByteArray reply(4, '\0');
    USBTransferError outcome;
    if (protocol_ == 1)
        outcome = transferProtocol1(1, UsbMessages::CATEGORY_CONNECTION, 0, connectionPayload(0), reply,
                                    UsbMessages::MSG_TYPE_DATA, DisconnectTimeoutMs);
    else
        outcome = transferProtocol0(1, UsbMessages::CATEGORY_CONNECTION, 0, connectionPayload(0), reply, -1);
    if (report)
        handleTransferError(outcome);
    // A failed request leaves connected_ true, so the result is false and a later call tries
    // again.
    if (outcome == USB_TRANSFER_NO_ERROR)
        connected_ = false;
    // Waits a second after every attempt, successful or not, before the caller can go on.
    settle(1000);
    return !connected_;
}

// Reads a register whole, splitting it when it has more than 32 bytes. If any piece fails the
// result is null and the pieces already read are dropped, so callers never see a partial register.
QByteArray USBDeviceHandler::readInfo(UsbMessages::MESSAGE_INFORMATIONS id, ushort size)
{
    qCDebug(LOG_CAT_USB) << "Reading" << enumName<UsbMessages::MESSAGE_INFORMATIONS>(id) << size;
    auto pieceFailed = [&](uint offset) {
        qCCritical(LOG_CAT_USB) << "Error getting info with id"
                                << enumName<UsbMessages::MESSAGE_INFORMATIONS>(id) << "at" << offset << "/"
                                << size;
        return QByteArray();
    };
    if (protocol_ == 1) {
        // Short registers are asked for without an offset, in a single request with an empty
        // payload.
        if (size <= 32) {
            const QByteArray reply =
                execCommand(0, UsbMessages::CATEGORY_INFORMATIONS, uchar(id), QByteArray(), size);
            return reply.isNull() ? pieceFailed(0) : reply;
        }
        // With 512-byte packets a piece is 504 bytes. A register of 2048 bytes then takes five
        // requests: four of 504, which make 2016, and a last one of 32.
        const int piece = maxInPacketSize_ - 8;
        if (piece <= 0)
            return pieceFailed(0);
        QByteArray result;
        for (ushort offset = 0; offset < size; offset = ushort(offset + piece)) {
            const int want = qMin(piece, size - offset);
            const QByteArray reply = execCommand(0, UsbMessages::CATEGORY_INFORMATIONS, uchar(id),
                                                 USBCom::formatOffset(offset), want);
            if (reply.isNull())
                return pieceFailed(offset);
            result.append(reply.left(want));
            // Stops before the 16-bit offset wraps round and reading starts again near 0. Nothing
            // is lost, because size cannot exceed 65535 either.
            if (int(offset) + piece > 0xFFFF)
                break;
        }
        return result;
    }
    if (protocol_ == 0) {
        if (size <= 32) {
            // Protocol 0 sends a two-byte offset even for a short register, where it is 0.
            const QByteArray reply =
                execCommand(0, UsbMessages::CATEGORY_INFORMATIONS, uchar(id), QByteArray(2, '\0'), size);
            return reply.isNull() ? pieceFailed(0) : reply.left(size);
        }
        QByteArray result;
        // Requests are for a full 32 bytes, and the last reply is cut to what is left. A register
        // of 272 bytes takes nine requests, the ninth contributing 16.
        for (uint offset = 0; offset < size; offset += 32) {
            QByteArray payload(2, '\0');
            payload[0] = char((offset >> 8) & 0xFF);
            payload[1] = char(offset & 0xFF);
            const QByteArray reply =
                execCommand(0, UsbMessages::CATEGORY_INFORMATIONS, uchar(id), payload, 32);
            if (reply.isNull())
                return pieceFailed(offset);
            result.append(reply.left(int(qMin<uint>(32, size - offset))));
        }
        return result;
    }
    return QByteArray();
}

// Sends the data in one command, without splitting, so it has to fit in a single message.
bool USBDeviceHandler::writeInfo(UsbMessages::MESSAGE_INFORMATIONS id, const QByteArray &data)
{
    qCDebug(LOG_CAT_USB) << "Writing" << enumName<UsbMessages::MESSAGE_INFORMATIONS>(id) << data.toHex(' ');
    if (protocol_ > 1)
        return false;
    if (execCommand(1, UsbMessages::CATEGORY_INFORMATIONS, uchar(id), data, 0).isNull()) {
        qCCritical(LOG_CAT_USB) << "device info setting failed";
        return false;
    }
    return true;
}

// Cuts the register at its first zero byte. A text that fills the register has no zero byte and is
// returned whole. The flag, not an empty result, tells whether the read worked.
QByteArray USBDeviceHandler::readTextRegister(UsbMessages::MESSAGE_INFORMATIONS id, bool *ok)
{
    const QByteArray bytes = readInfo(id, registerSize(id));
    *ok = !bytes.isNull();
    if (!*ok)
        return QByteArray();
    const int end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

bool USBDeviceHandler::readTextRegisterInto(UsbMessages::MESSAGE_INFORMATIONS id, QString &target)
{
    bool ok = false;
    const QByteArray text = readTextRegister(id, &ok);
    // A failed read clears the cached value to null instead of leaving the previous one in place.
    target = ok ? QString::fromLatin1(text) : QString();
    // Read but empty is an empty text, not a missing one.
    if (ok && target.isNull())
        target = QLatin1String("");
    return ok;
}

bool USBDeviceHandler::readSerialNumber()
{
    return readTextRegisterInto(UsbMessages::INFORMATIONS_SN, serialNumber_);
}

bool USBDeviceHandler::readName()
{
    return readTextRegisterInto(UsbMessages::INFORMATIONS_NAME, name_);
}

bool USBDeviceHandler::readOwner()
{
    return readTextRegisterInto(UsbMessages::INFORMATIONS_USER, owner_);
}

// The id is stored as decimal text. An empty register means no owner and gives 0. Text that is not
// a number is logged and also gives 0, and the call still returns true, so init goes on; only a
// failed read returns false.
bool USBDeviceHandler::readOwnerGUID()
{
    bool ok = false;
    const QByteArray text = readTextRegister(UsbMessages::INFORMATIONS_USERID, &ok);
    if (!ok) {
        ownerGUID_ = 0;
        return false;
    }
    if (text.isEmpty()) {
        ownerGUID_ = 0;
        return true;
    }
    bool converted = false;
    const int value = QString::fromLatin1(text).toInt(&converted);
    if (!converted) {
        qCCritical(LOG_CAT_USB) << "Error converting owner guid to int :" << text;
        ownerGUID_ = 0;
    } else {
        ownerGUID_ = value;
    }
    return true;
}

// NUM_STATE marks a state that could not be read, which readApiVersion checks for.
bool USBDeviceHandler::readState()
{
    const Version version = readVersionNumber();
    if (!version.isValid()) {
        qCCritical(LOG_CAT_USB) << "Version format incorrect";
        state_ = UsbMessages::NUM_STATE;
        return false;
    }
    // Firmware that cannot report its state is taken to be in the normal one, without sending a
    // request.
    if (!canReturnState(version)) {
        state_ = UsbMessages::STATE_NORMAL;
        return true;
    }
    const QByteArray bytes = readInfo(UsbMessages::INFORMATIONS_STATE, 1);
    if (bytes.size() != 1) {
        state_ = UsbMessages::NUM_STATE;
        return false;
    }
    // The value is stored even when it is not one of the two accepted states; the return value is
    // what tells init to stop.
    state_ = qint8(bytes[0]);
    return state_ == UsbMessages::STATE_NORMAL || state_ == UsbMessages::STATE_FLASH_ME;
}

// Joins the number and the suffix, which come from separate overridable reads. The cached version
// is replaced only as a whole: if either part fails it is reset, so a number without its suffix is
// not kept.
bool USBDeviceHandler::readVersion()
{
    const Version number = readVersionNumber();
    if (!number.isValid()) {
        firmwareVersion_ = Version();
        return false;
    }
    const QString suffix = readVersionSuffix(number);
    // Null is a failed read. An empty suffix is accepted and means that the version has none.
    if (suffix.isNull()) {
        firmwareVersion_ = Version();
        return false;
    }
    firmwareVersion_ = Version(number.major, number.minor, number.patch, suffix);
    return true;
}

// Reads the firmware version and the state again if they are still unknown, since
// canReturnApiVersion is only asked once both are there.
bool USBDeviceHandler::readApiVersion()
{
    if (!firmwareVersion_.isValid()) {
        if (!readVersion())
            qCCritical(LOG_CAT_USB) << "Error getting version";
        if (!firmwareVersion_.isValid()) {
            qCCritical(LOG_CAT_USB) << "Version format incorrect";
            apiVersion_ = Version();
            return false;
        }
    }
    if (state_ == UsbMessages::NUM_STATE) {
        if (!readState())
            qCCritical(LOG_CAT_USB) << "Error getting state";
        if (state_ == UsbMessages::NUM_STATE) {
            qCCritical(LOG_CAT_USB) << "State format incorrect";
            apiVersion_ = Version();
            return false;
        }
    }
    if (!canReturnApiVersion()) {
        // 0.0.0 stands for firmware that cannot be asked, as opposed to the default-constructed
        // Version left by a failed read.
        apiVersion_ = Version(0, 0, 0);
        return true;
    }
    const QByteArray bytes = readInfo(UsbMessages::INFORMATIONS_VERSION_API, 2);
    if (bytes.size() != 2) {
        apiVersion_ = Version();
        return false;
    }
    // The minor number comes first in the register: bytes 03 01 give 1.3.0.
    apiVersion_ = Version(qint8(bytes[1]), qint8(bytes[0]), 0);
    return true;
}

// Produces exactly size bytes, so that the write covers the whole register and leaves no end of a
// longer old text behind. With size 16, a text of 4 characters gets 12 zero bytes, and one of 20
// is cut to 16 with no zero at the end, which readTextRegister copes with.
QByteArray USBDeviceHandler::paddedLatin1(const QString &text, int size) const
{
    QByteArray bytes = text.toLatin1().left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

bool USBDeviceHandler::writeName(const QString &name)
{
    const bool ok = writeInfo(UsbMessages::INFORMATIONS_NAME,
                              paddedLatin1(name, registerSize(UsbMessages::INFORMATIONS_NAME)));
    // The cached name changes only after the instrument has accepted the write, so a failure
    // leaves the old one; the owner and its id are handled alike.
    if (ok)
        name_ = name;
    return ok;
}

bool USBDeviceHandler::writeOwner(const QString &owner)
{
    const bool ok = writeInfo(UsbMessages::INFORMATIONS_USER,
                              paddedLatin1(owner, registerSize(UsbMessages::INFORMATIONS_USER)));
    if (ok)
        owner_ = owner;
    return ok;
}

bool USBDeviceHandler::writeOwnerGUID(int id)
{
    // Written as decimal digits, the form readOwnerGUID converts back.
    const bool ok =
        writeInfo(UsbMessages::INFORMATIONS_USERID,
                  paddedLatin1(QString::number(id), registerSize(UsbMessages::INFORMATIONS_USERID)));
    if (ok)
        ownerGUID_ = id;
    return ok;
}

// Sends an update command without waiting for an answer. True therefore means only that the
// message went out, not that the instrument carried it out. These messages are not included in the
// counts of TransferLog.
bool USBDeviceHandler::sendRaw(uchar id, const QByteArray &payload, const char *failureLog)
{
    if (gone_)
        return false;
    QByteArray message = USBCom::formatGeneralHeader(protocol_, 1, UsbMessages::CATEGORY_UPDATE, id,
                                                     UsbMessages::MSG_TYPE_DATA, ushort(payload.size()));
    message.append(payload);
    logExchange("sending", message, message.size());
    int sent = 0;
    lastKyUsbResult_ = ky_usb_sendTo(deviceId_, reinterpret_cast<uint8_t *>(message.data()), message.size(),
                                     &sent, communication_config::UnsetTimeout, 255, -1, -1, true);
    USBTransferError error = USB_TRANSFER_NO_ERROR;
    if (lastKyUsbResult_ != 0) {
        qCDebug(LOG_CAT_USB) << failureLog;
        error = USB_TRANSFER_KY_USB_ERROR;
    }
    return !handleTransferError(error);
}

// Protocol 0 sends the command and returns at once, while protocol 1 waits up to 10 seconds for
// the acknowledgement. Only with protocol 1 does true mean that the instrument answered.
bool USBDeviceHandler::eraseMemory()
{
    qCDebug(LOG_CAT_USB) << "Erase memory";
    if (protocol_ > 1)
        return false;
    const QByteArray payload(4, char(0xFF));
    if (protocol_ == 0)
        return sendRaw(UsbMessages::UPDATE_RESETMEMORY, payload, "Erase memory USB error");
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_RESETMEMORY, payload, 0, 10000)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "Erase memory USB error";
        return false;
    }
    return true;
}

// Follows the same two paths as eraseMemory: no answer is awaited with protocol 0, and with
// protocol 1 the acknowledgement has 10 seconds.
bool USBDeviceHandler::resetFactorySettings()
{
    qCDebug(LOG_CAT_USB) << "Reset factory settings";
    if (protocol_ > 1)
        return false;
    const QByteArray payload(4, char(0xFF));
    if (protocol_ == 0)
        return sendRaw(UsbMessages::UPDATE_RESET_FACTORY_SETTINGS, payload,
                       "Reset Factory Settings USB error");
    if (execCommand(1, UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_RESET_FACTORY_SETTINGS, payload, 0,
                    10000)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "Reset Factory Settings USB error";
        return false;
    }
    return true;
}

// Goes through execCommand for both protocols, so an answer is awaited in either case, with 10
// seconds instead of the configured timeout.
bool USBDeviceHandler::erase_all_preset()
{
    qCDebug(LOG_CAT_USB) << "Erase all presets";
    if (execCommand(1, UsbMessages::CATEGORY_INSTRUMENTS, UsbMessages::INSTRUMENT_ERASE_ALL_PRESET,
                    QByteArray(4, '\0'), 0, 10000)
            .isNull()) {
        qCCritical(LOG_CAT_USB) << "Erase preset error";
        return false;
    }
    return true;
}

// Sends 00 00 FF FF, where rebootSpecial puts its option in the last byte and leaves the others 0.
// No reply is awaited, so true only means that the request was sent.
bool USBDeviceHandler::reboot()
{
    qCDebug(LOG_CAT_USB) << "Reboot";
    if (protocol_ > 1)
        return false;
    QByteArray payload(4, '\0');
    payload[2] = char(0xFF);
    payload[3] = char(0xFF);
    return sendRaw(UsbMessages::UPDATE_REBOOT, payload, "Reboot USB error");
}

bool USBDeviceHandler::rebootSpecial(UsbMessages::BOOT_OPTION option)
{
    qCDebug(LOG_CAT_USB) << "Reboot special" << enumName<UsbMessages::BOOT_OPTION>(option);
    if (protocol_ > 1)
        return false;
    QByteArray payload(4, '\0');
    payload[3] = char(option);
    return sendRaw(UsbMessages::UPDATE_REBOOT, payload, "Reboot USB error");
}

// Sends each image in the order of the list, the first of the pair being the command id that
// selects its target. A piece that fails stops the whole installation without the final reboot.
// The images are followed by an ending message each, and the reboot is requested once, after the
// last of them.
bool USBDeviceHandler::installUpdates(const QList<QPair<unsigned char, QByteArray>> &files)
{
    TransferLog log(this, "Installing the firmware");
    qint64 total = 0;
    for (const auto &file : files)
        total += file.second.size();
    qCDebug(LOG_CAT_USB) << "Installing" << files.size() << "files";
    qCDebug(LOG_CAT_USB) << "Total size" << total;
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(100);
    qint64 sentBytes = 0;
    int lastProgress = 0;
    auto advance = [&](int count) {
        sentBytes += count;
        // Percentage over all files together: 50 of 200 bytes give 25. When the images are all
        // empty the total is 0, and the test avoids dividing by it.
        const int progress = total > 0 ? int(float(sentBytes) * 100.0f / float(total)) : 100;
        // Signals only a changed percentage, since many pieces fall within the same one.
        if (progress != lastProgress) {
            lastProgress = progress;
            emit progressValueChanged(progress);
        }
    };
    auto failed = [&] {
        qCCritical(LOG_CAT_USB) << "Update failed";
        emit progressTextChanged(tr("Update failed!"));
        emit progressVisiblityChanged(false);
        return false;
    };

    for (const auto &file : files) {
        const uchar id = file.first;
        const QByteArray &image = file.second;
        if (id == UsbMessages::UPDATE_FLASHKEYBOARD)
            emit progressTextChanged(tr("Updating keyboards..."));
        else if (id == UsbMessages::UPDATE_FLASHDSP)
            emit progressTextChanged(tr("Updating dsp..."));
        else if (id == UsbMessages::UPDATE_EXTDSP)
            emit progressTextChanged(tr("Updating external dsp..."));
        else
            emit progressTextChanged(tr("Updating firmware..."));

        if (protocol_ == 1) {
            // The header and the offset take 4 bytes each, so a full piece makes the message
            // exactly one OUT packet: 504 image bytes in a packet of 512.
            const int piece = maxOutPacketSize_ - 8;
            if (piece <= 0 && !image.isEmpty())
                return failed();
            for (int offset = 0; offset < image.size(); offset += piece) {
                const QByteArray chunk = image.mid(offset, piece);
                const QByteArray payload = USBCom::formatOffset(uint(offset)) + chunk;
                if (execCommand(1, UsbMessages::CATEGORY_UPDATE, id, payload, 0).isNull())
                    return failed();
                advance(chunk.size());
            }
            // Ends the file: FF FF FF FF stands where the pieces carry their offset. It gets 10
            // seconds instead of the configured timeout.
            execCommand(1, UsbMessages::CATEGORY_UPDATE, id, QByteArray(4, char(0xFF)), 0, 10000);
            settle(1000);
        } else if (protocol_ == 0) {
            // Protocol 0 uses pieces of 32 bytes whatever the packet size. The instrument sends
            // offset and data back, 36 bytes for a full piece, and they must match what was sent
            // before the next piece goes out.
            for (int offset = 0; offset < image.size(); offset += 32) {
                const QByteArray chunk = image.mid(offset, 32);
                const QByteArray payload = USBCom::formatOffset(uint(offset)) + chunk;
                const QByteArray reply =
                    execCommand(1, UsbMessages::CATEGORY_UPDATE, id, payload, payload.size());
                if (reply.isNull() || reply.size() < payload.size() || !reply.startsWith(payload))
                    return failed();
                advance(chunk.size());
            }
            // Padded with 32 zero bytes to the 36 of a full piece.
            execCommand(1, UsbMessages::CATEGORY_UPDATE, id, QByteArray(4, char(0xFF)) + QByteArray(32, '\0'),
                        0);
            settle(1000);
        }
    }
    emit progressMaxValueChanged(0);
    emit progressTextChanged(tr("Rebooting..."));
    reboot();
    emit progressVisiblityChanged(false);
    emit progressTextChanged(tr("Update succeeded!"));
    return true;
}

// Builds a new object from the cached values without asking the instrument, so it is only as
// recent as the last reads and writes. Plugged is set to true because a handler stands for a
// device on the bus.
KyDevicePtr USBDeviceHandler::toData() const
{
    KyDevicePtr device(new KyDevice(type_));
    device->setSerialNumber(serialNumber_);
    device->setName(name_);
    device->setOwner(owner_);
    device->setOwnerId(ownerGUID_);
    device->setApiVersion(apiVersion_);
    device->setVersion(firmwareVersion_);
    device->setPlugged(true);
    device->setConnected(connected_);
    device->setBusy(false);
    device->setIsInFlashMeState(state_ == UsbMessages::STATE_FLASH_ME);
    return device;
}

// Wording for one kind of dump. The plain pointers go to the log and are given as string literals,
// so they outlive the call; doneText is translated and shown to the user.
struct USBDeviceHandler::DumpTexts
{
    const char *tooOld;
    const char *sizing;
    const char *sizingFailed;
    const char *sizingDone;
    const char *dumping;
    const char *failedAt;
    const char *done;
    QString doneText;
};

// The prefix is placed before the offset in each request, which lets a command take arguments of
// its own; it may be empty.
bool USBDeviceHandler::dumpUniversal(UsbMessages::MESSAGE_CATEGORY category, uchar id,
                                     const QByteArray &prefix, const QString &path)
{
    return dumpWithTexts(
        category, id, prefix, path,
        DumpTexts{"Protocol version too old to handle universal dump:", "Getting data size before dumping",
                  "Getting data size before dumping failed", "Getting data size before dumping successful (",
                  "Data dumping", "Data dump failed at address", "Data dump successful...",
                  tr("Data dump succeeded!")});
}

bool USBDeviceHandler::dumpDspFirmware(const QString &path)
{
    return dumpWithTexts(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_FLASHDSP, QByteArray(), path,
                         DumpTexts{"Protocol version too old to handle Dsp firmware dump:",
                                   "Getting Dsp firmware size before dumping",
                                   "Getting Dsp firmware size before dumping failed",
                                   "Getting Dsp firmware size before dumping successful (",
                                   "Dsp firmware dumping", "Dsp firmware dump failed at address",
                                   "Dsp firmware dump successful...", tr("Dsp firmware dump succeeded!")});
}

// Opens the file before showing the progress, so a failure here leaves no progress display to
// hide. From then on the caller must hide it on every way out.
bool USBDeviceHandler::startDump(QSaveFile &file, const QString &path)
{
    if (!file.open(QIODevice::WriteOnly)) {
        qCCritical(LOG_CAT_USB) << "Can't open temp file:" << KyLogPath::of(path);
        return false;
    }
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(1000);
    return true;
}

bool USBDeviceHandler::finishDump(QSaveFile &file)
{
    if (Util::commitWhole(file))
        return true;
    qCCritical(LOG_CAT_USB) << "Can't write dump file:" << KyLogPath::of(file.fileName())
                            << file.errorString();
    return false;
}

// Asks for the length of the area, then reads it piece by piece into a QSaveFile. The file at path
// is replaced only by the commit at the end, so each early return leaves an existing one as it
// was.
bool USBDeviceHandler::dumpWithTexts(UsbMessages::MESSAGE_CATEGORY category, uchar id,
                                     const QByteArray &prefix, const QString &path, const DumpTexts &texts)
{
    TransferLog log(this, texts.dumping);
    if (protocol_ == 0) {
        qCWarning(LOG_CAT_USB) << texts.tooOld << protocol_;
        return false;
    }
    QSaveFile file(path);
    if (!startDump(file, path))
        return false;
    qCDebug(LOG_CAT_USB) << texts.sizing;
    emit progressTextChanged(tr("Initializing..."));
    // FF FF FF FF in place of an offset asks for the length instead of data.
    const QByteArray sizeReply = execCommand(0, category, id, prefix + QByteArray(4, char(0xFF)), 4, 0);
    if (sizeReply.size() != 4) {
        qCCritical(LOG_CAT_USB) << texts.sizingFailed;
        emit progressTextChanged(tr("Init failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    // High byte first: 00 01 00 00 is 65536 bytes.
    const quint32 length = qFromBigEndian<quint32>(sizeReply.constData());
    qCDebug(LOG_CAT_USB).nospace() << texts.sizingDone << Util::sizeToString(length) << ")";
    qCDebug(LOG_CAT_USB) << texts.dumping;
    // The length comes from the instrument: an area larger than any memory it has is
    // refused rather than read into an endless file.
    if (length > MaxDumpBytes) {
        qCCritical(LOG_CAT_USB) << texts.sizingFailed << "announced length" << length << "too large";
        emit progressTextChanged(tr("Init failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    const QString total = Util::sizeToString(length);
    QString shown = Util::sizeToString(0);
    emit progressTextChanged(tr("Dumping (%1/%2)...").arg(shown, total));
    // Only the reply's 4-byte header has to be left out, as replies carry no offset: packets of
    // 512 bytes give pieces of 508.
    const int piece = maxInPacketSize_ - 4;
    int lastValue = 0;
    for (quint32 offset = 0; offset < length; offset += quint32(piece)) {
        const int value = int(double(offset) / double(length) * 1000.0);
        if (value != lastValue) {
            lastValue = value;
            emit progressValueChanged(value);
        }
        const QString now = Util::sizeToString(offset);
        // The text is sent again only when the formatted size reads differently, not for each
        // piece.
        if (now != shown) {
            shown = now;
            emit progressTextChanged(tr("Dumping (%1/%2)...").arg(shown, total));
        }
        // The last piece is shortened to the end of the area: a length of 1000 is read as 508 and
        // then 492.
        const int want = int(qMin<quint32>(quint32(piece), length - offset));
        const QByteArray reply = execCommand(0, category, id, prefix + USBCom::formatOffset(offset), want);
        // A short reply and a short write both end the dump, since a gap would shift all data
        // after it.
        if (reply.size() < want || file.write(reply.left(want)) != want) {
            qCCritical(LOG_CAT_USB) << texts.failedAt << offset;
            emit progressTextChanged(tr("Dump failed!"));
            emit progressVisiblityChanged(false);
            return false;
        }
    }
    // Success is announced only once the file has been committed.
    if (!finishDump(file)) {
        qCCritical(LOG_CAT_USB) << texts.failedAt << length;
        emit progressTextChanged(tr("Dump failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    qCDebug(LOG_CAT_USB) << texts.done;
    emit progressTextChanged(texts.doneText);
    emit progressVisiblityChanged(false);
    return true;
}

// Sends a file in pieces, each with the prefix and its offset, and closes with an ending message.
// Pieces are acknowledged one by one, and the first failure stops the transfer without that ending
// message.
bool USBDeviceHandler::flashUniversal(UsbMessages::MESSAGE_CATEGORY category, uchar id,
                                      const QByteArray &prefix, const QString &path)
{
    TransferLog log(this, "Flashing");
    qCDebug(LOG_CAT_USB) << "Flashing" << KyLogPath::of(path);
    emit progressVisiblityChanged(true);
    emit progressMaxValueChanged(100);
    emit progressTextChanged(tr("Flashing data..."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_USB) << "Can't open file:" << KyLogPath::of(path);
        emit progressVisiblityChanged(false);
        return false;
    }
    // The prefix also has to fit in the packet beside the 4 bytes of header and 4 of offset: with
    // 512-byte packets and a 2-byte prefix, 502 bytes of the file remain.
    const int piece = maxOutPacketSize_ - 8 - prefix.size();
    const qint64 size = file.size();
    // An empty file is let through whatever the packet size; the loop does not run and only the
    // ending message is sent.
    if (piece <= 0 && size > 0) {
        qCCritical(LOG_CAT_USB) << "Data flash failed at address" << 0;
        emit progressTextChanged(tr("Flash failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    quint32 offset = 0;
    int lastValue = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(piece);
        if (chunk.isEmpty())
            break;
        if (execCommand(1, category, id, prefix + USBCom::formatOffset(offset) + chunk, 0).isNull()) {
            qCCritical(LOG_CAT_USB) << "Data flash failed at address" << offset;
            emit progressTextChanged(tr("Flash failed!"));
            emit progressVisiblityChanged(false);
            return false;
        }
        // Advances by the bytes actually read, so a short read does not leave a hole in the
        // offsets.
        offset += quint32(chunk.size());
        const int value = int(float(offset) * 100.0f / float(size));
        if (value != lastValue) {
            lastValue = value;
            emit progressValueChanged(value);
        }
    }
    // The ending message has to be acknowledged as well, otherwise the flash counts as failed even
    // though the pieces arrived.
    if (execCommand(1, category, id, prefix + QByteArray(4, char(0xFF)), 0).isNull()) {
        qCCritical(LOG_CAT_USB) << "Data flash failed at ending message";
        emit progressTextChanged(tr("Flash failed!"));
        emit progressVisiblityChanged(false);
        return false;
    }
    emit progressVisiblityChanged(false);
    emit progressTextChanged(tr("Flash succeeded!"));
    return true;
}

// The folder must already exist, as it is not created here. Models with more to save override this
// and call it first, as the S handler does.
bool USBDeviceHandler::dumpDiagnostic(const QString &folder)
{
    if (!QDir(folder).exists())
        return false;
    const QString path = folder + QStringLiteral("/sndbkhdr.bin");
    return dumpUniversal(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_GET_HEADER_SNDBK, QByteArray(),
                         path);
}
