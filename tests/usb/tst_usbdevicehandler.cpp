// Framing, exchanges, identification and maintenance commands against the simulated
// instrument, with the ky_usb watch thread running.
#include "KyLogging.h"
#include "KySimulatedInstrument.h"
#include "SimRig.h"
#include "USBCom.h"
#include "ky_usb_shims.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text starts with a space because exchangeFaults_data glues it straight onto the end of a
// finished sentence and appends the support address itself.
QString restartSentence()
{
    return QStringLiteral(
        " Please try to restart your di-radud. If the error persists, contact the support team on ");
}

// fromHex skips characters that are not hex digits, so a literal such as "8209000400 00ffff" may
// hold a space for reading and still gives 8 bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Filled by captureHandler. It lives at file level because a Qt message handler is a plain
// function and cannot capture a local list.
QStringList capturedLog;
// Whatever handler was installed before the capture began. It has to be put back before the test
// ends, or later messages would vanish into capturedLog.
QtMessageHandler previousHandler = nullptr;

// While installed, this replaces normal logging: messages of the exchange category are kept, and
// everything else is dropped rather than passed on to previousHandler.
void captureHandler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // The category arrives as a C string, so it is wrapped in a QByteArray to compare the text and
    // not the pointer.
    if (context.category && QByteArray(context.category) == "usb_transfer.exchange")
        capturedLog.append(message);
}

} // namespace

// Qt Test runs each private slot as a test, and runs a slot with a matching _data slot once for
// each row. Tests that need an instrument build their own SimRig, so registers, armed faults, logs
// and connection state do not carry over. Arrivals and departures come from the watch thread,
// which is why they are awaited with QTRY_COMPARE instead of being compared at once.
class TestUsbDeviceHandler : public QObject
{
    Q_OBJECT

private slots:
    void headers_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("expected");
        // In protocol 1 the first byte joins the set flag (0x80) with the category, then come the
        // id and a two-byte length, high byte first. Category 11 with set gives 0x8b, id 25 gives
        // 0x19, and length 0xABC gives 0a bc.
        QTest::newRow("p1 get") << 1 << 0 << 1 << 0 << 0 << hex("01000000");
        QTest::newRow("p1 set 16") << 1 << 1 << 1 << 1 << 16 << hex("81010010");
        QTest::newRow("p1 12-bit length") << 1 << 1 << 11 << 25 << 0xABC << hex("8b190abc");
        // Protocol 0 spends a whole byte on the set flag and one on the category, and puts the id
        // in the last byte. The lengths 2 and 4 of these rows do not show up in the header at all.
        QTest::newRow("p0 get") << 0 << 0 << 1 << 0 << 2 << hex("00010000");
        QTest::newRow("p0 set") << 0 << 1 << 2 << 9 << 4 << hex("01020009");
        // A protocol without a defined layout yields an empty header; execCommand's side of this
        // is covered by unsupportedProtocolSendsNothing.
        QTest::newRow("p2 undefined") << 2 << 1 << 2 << 9 << 4 << QByteArray();
    }
    void headers()
    {
        QFETCH(int, protocol);
        QFETCH(int, set);
        QFETCH(int, category);
        QFETCH(int, id);
        QFETCH(int, length);
        QFETCH(QByteArray, expected);
        QCOMPARE(
            USBCom::formatGeneralHeader(protocol, uchar(set), uchar(category), uchar(id), 0, ushort(length)),
            expected);
        // Offsets go out with the most significant byte first. These two checks do not depend on
        // the row and simply repeat with each one.
        QCOMPARE(USBCom::formatOffset(0x01020304), hex("01020304"));
        // The NAND form is one byte followed by three 16-bit values, 7 bytes in all, each value
        // again high byte first.
        QCOMPARE(USBCom::formatNandOffset(1, 0x0203, 0x0405, 0x0607), hex("01020304050607"));
    }

    void requestsOnTheWire()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        // Connecting sends a request of its own, so the log is emptied to make the read entry 0
        // and the write entry 1.
        rig.instrument->clearLog();
        QVERIFY(!rig.handler->readInfo(UsbMessages::INFORMATIONS_SN, 16).isNull());
        QVERIFY(rig.handler->writeInfo(UsbMessages::INFORMATIONS_NAME, QByteArray(16, 'x')));
        const auto log = rig.instrument->log();
        QCOMPARE(log.size(), 2);
        // A read announces length 0 in its header even though 16 bytes are expected back; the
        // length field counts only the data that follows the header in the same request.
        QCOMPARE(log[0].request, hex("01000000"));
        QCOMPARE(log[1].request, hex("81010010") + QByteArray(16, 'x'));
    }

    // Each misbehaviour of the instrument ends in the message the user is shown.
    void exchangeFaults_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("fault");
        // The error number the instrument reports. It matters for the Fault_ErrorCode rows, and
        // the other rows leave it at 0.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("turnedOff");
        const QString again = restartSentence() + QStringLiteral("https://support.invalid.");
        // A null message means that no error may be reported: an instrument that is turned off is
        // signalled through turnedOff instead of an error text.
        QTest::newRow("turned off") << 1 << int(KySimInstrument::Fault_TurnedOff) << 0 << QString() << true;
        QTest::newRow("p0 turned off")
            << 0 << int(KySimInstrument::Fault_TurnedOff) << 0 << QString() << true;
        QTest::newRow("memory full") << 1 << int(KySimInstrument::Fault_ErrorCode) << 1
                                     << "The di-radud doesn't have enough memory to store this ze-vorod. Try "
                                        "removing some ze-vorods."
                                     << false;
        QTest::newRow("too many percussions")
            << 1 << int(KySimInstrument::Fault_ErrorCode) << 2
            << "You can't have more than 32 ze-vorods of type Percussion and/or Sample." << false;
        QTest::newRow("unknown error") << 1 << int(KySimInstrument::Fault_ErrorCode) << 0
                                       << "The di-radud returned an unknown error." + again << false;
        // A code without a sentence of its own is shown padded to four digits, so 99 becomes
        // E0099.
        QTest::newRow("unhandled error")
            << 1 << int(KySimInstrument::Fault_ErrorCode) << 99
            << "The di-radud returned an error that is not handled by this version of di-zorurev (E0099)." +
                   again
            << false;
        QTest::newRow("wrong id") << 1 << int(KySimInstrument::Fault_WrongId) << 0
                                  << "Unexpected data received from di-radud." + again << false;
        // A reply that is too short and one whose length disagrees with its header, in the next
        // row, are told apart: the first gives E0000, the second "packet corrupted".
        QTest::newRow("short reply") << 1 << int(KySimInstrument::Fault_ShortReply) << 0
                                     << "USB communication error (E0000)." + again << false;
        QTest::newRow("length mismatch") << 1 << int(KySimInstrument::Fault_LengthMismatch) << 0
                                         << "USB communication error (packet corrupted)." + again << false;
        QTest::newRow("time-out") << 1 << int(KySimInstrument::Fault_KyUsbTimeout) << 0
                                  << "USB communication error (E0007)." + again << false;
        QTest::newRow("p0 internal") << 0 << int(KySimInstrument::Fault_InternalError) << 0
                                     << "di-radud internal error." + again << false;
        QTest::newRow("p0 time-out") << 0 << int(KySimInstrument::Fault_KyUsbTimeout) << 0
                                     << "USB communication error (E0007)." + again << false;
    }
    void exchangeFaults()
    {
        QFETCH(int, protocol);
        QFETCH(int, fault);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, turnedOff);
        SimRig rig(KySimInstrument::Model_S, uchar(protocol));
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        // The fault is armed after connecting, and its second argument counts requests from this
        // point on, so 0 hits the readInfo below and not the connection.
        rig.instrument->armFault(KySimInstrument::Fault(fault), 0, code);
        QVERIFY(rig.handler->readInfo(UsbMessages::INFORMATIONS_SN, 16).isNull());
        // The rig counts the notifications while the handler keeps a flag. Both are checked, so a
        // missing or doubled signal is noticed even when the flag is right.
        QCOMPARE(rig.turnedOff, turnedOff ? 1 : 0);
        QCOMPARE(rig.handler->getTurnedOff(), turnedOff);
        // Comparing whole lists also proves that a failed exchange reports its error exactly once.
        QCOMPARE(rig.errors, message.isNull() ? QStringList() : QStringList{message});
        // the next exchange works again
        QVERIFY(!rig.handler->readInfo(UsbMessages::INFORMATIONS_SN, 16).isNull());
    }

    void replyEdgeCases()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        // An acknowledged Set with nothing expected is an empty, not a null, result.
        const QByteArray ack = rig.handler->execCommand(
            1, UsbMessages::CATEGORY_INFORMATIONS, UsbMessages::INFORMATIONS_NAME, QByteArray(16, 'a'), 0);
        // Null is how execCommand says that it failed, so a successful command without reply data
        // must return something that is empty but not null. QCOMPARE treats the two as equal,
        // hence the separate isNull and isEmpty checks.
        QVERIFY(!ack.isNull());
        QVERIFY(ack.isEmpty());
        // A data reply longer than expected is cut to the expected size.
        QCOMPARE(rig.handler->execCommand(0, UsbMessages::CATEGORY_INFORMATIONS, UsbMessages::INFORMATIONS_SN,
                                          QByteArray(), 4),
                 QByteArray("SIMS"));
        // An error report without its code is an unknown error, never a read past the reply.
        rig.instrument->armFault(KySimInstrument::Fault_ErrorCode, 0, 1);
        QVERIFY(rig.handler
                    ->execCommand(0, UsbMessages::CATEGORY_INFORMATIONS, UsbMessages::INFORMATIONS_STATE,
                                  QByteArray(), 1)
                    .isNull());
        // The number armed above stays readable through lastDeviceError after the call has
        // returned null, and the same number selects the sentence that is reported.
        QCOMPARE(rig.handler->lastDeviceError(), 1);
        QVERIFY(rig.errors.last().startsWith("The di-radud doesn't have enough memory"));
    }

    void unsupportedProtocolSendsNothing()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        // The protocol is changed after detection, on a handler that already exists, so the
        // refusal has to come from the commands themselves.
        rig.handler->setProtocol(2);
        QVERIFY(rig.handler->execCommand(0, 1, 0, QByteArray(), 16).isNull());
        QVERIFY(!rig.handler->connectDevice());
        QVERIFY(!rig.handler->reboot());
        QVERIFY(rig.errors.isEmpty());
        // The count runs from the creation of the instrument, so it also shows that detection
        // alone sends no request.
        QCOMPARE(rig.instrument->requestCount(), 0);
    }

    void identification_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("api");
        QTest::addColumn<int>("requests");
        // S: connect, sn, fw, state, fw, suffix, name, owner id, owner, api, soundbank
        QTest::newRow("S 2.1.0-beta3")
            << int(KySimInstrument::Model_S) << 1 << hex("00010200") << hex("03000200") << "2.1.0-beta3"
            << "2.0.0" << 11;
        // Suffix type 4 marks a release and adds nothing to the version text, but the register is
        // still read, so the request count stays at 11.
        QTest::newRow("S release") << int(KySimInstrument::Model_S) << 1 << hex("01030200") << hex("00000400")
                                   << "2.3.1"
                                   << "2.0.0" << 11;
        // 1.9.0: state read, no suffix, no API
        QTest::newRow("S 1.9.0") << int(KySimInstrument::Model_S) << 1 << hex("00090100") << QByteArray()
                                 << "1.9.0"
                                 << "0.0.0" << 9;
        // One request fewer than for 1.9.0, because the state register is not read for this
        // version.
        QTest::newRow("S 1.0.5 no state")
            << int(KySimInstrument::Model_S) << 1 << hex("05000100") << QByteArray() << "1.0.5"
            << "0.0.0" << 8;
        // Pro: no state register, API from 5.0.0
        QTest::newRow("Pro 5.3.0") << int(KySimInstrument::Model_Pro) << 1 << hex("00030500") << QByteArray()
                                   << "5.3.0"
                                   << "1.0.0" << 9;
        // One request fewer than for 5.3.0, because the API version is not asked for and stays at
        // 0.0.0.
        QTest::newRow("Pro 4.9.0") << int(KySimInstrument::Model_Pro) << 1 << hex("00090400") << QByteArray()
                                   << "4.9.0"
                                   << "0.0.0" << 8;
        // Here the first two bytes form a single minor number, low byte first: 05 01 is 0x0105, or
        // 261, and the patch is 0. Read the way the other rows are, the same bytes would give
        // 1.1.5.
        QTest::newRow("Pro 1.261.0") << int(KySimInstrument::Model_Pro) << 1 << hex("05010100")
                                     << QByteArray() << "1.261.0"
                                     << "0.0.0" << 8;
        QTest::newRow("Pro protocol 0")
            << int(KySimInstrument::Model_Pro) << 0 << hex("00030500") << QByteArray() << "5.3.0"
            << "1.0.0" << 9;
    }
    void identification()
    {
        QFETCH(int, model);
        QFETCH(int, protocol);
        QFETCH(QByteArray, firmware);
        QFETCH(QByteArray, suffix);
        QFETCH(QString, version);
        QFETCH(QString, api);
        QFETCH(int, requests);
        // The braces are needed: with parentheses this line would declare a function taking
        // parameters called model and protocol, not create a rig.
        SimRig rig{KySimInstrument::Model(model), uchar(protocol)};
        rig.instrument->setRegister(UsbMessages::INFORMATIONS_VERSION_FIRMWARE, firmware);
        // Without a suffix in the row the register keeps the simulator's own content.
        if (!suffix.isEmpty())
            rig.instrument->setRegister(UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE, suffix);
        // A name made only of zero bytes has to read as empty, and the display name then falls
        // back to the serial number, as checked below.
        rig.instrument->setRegister(UsbMessages::INFORMATIONS_NAME, QByteArray(16, '\0'));
        rig.instrument->setRegister(UsbMessages::INFORMATIONS_USERID, QByteArray("4242"));
        rig.instrument->setRegister(UsbMessages::INFORMATIONS_USER, QByteArray("Ada"));
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), int(USBDeviceHandler::USB_DEVICE_NO_ERROR));
        // An exact count catches both a register read too often and one skipped for the wrong
        // model or version.
        QCOMPARE(rig.instrument->requestCount(), requests);
        QVERIFY(rig.handler->getConnected());
        QVERIFY(rig.instrument->connected());
        QCOMPARE(rig.handler->getVersion().toString(), version);
        QCOMPARE(rig.handler->getApiVersion().toString(), api);
        QCOMPARE(rig.handler->getSoundbankVersion().toString(), QStringLiteral("12.0.0"));
        QCOMPARE(rig.handler->getOwnerGUID(), 4242);
        QCOMPARE(rig.handler->getOwner(), QStringLiteral("Ada"));
        QCOMPARE(rig.handler->getName(), QString(""));
        QCOMPARE(rig.handler->getDisplayName(), rig.handler->getSerialNumber());
        QVERIFY(rig.errors.isEmpty());
        // The version must convert back to the same four bytes. The suffix is not part of them, so
        // 2.1.0-beta3 gives 00 01 02 00 again, and 1.261.0 has to split into 05 01 01 00.
        QCOMPARE(rig.handler->versionToBinary(rig.handler->getVersion()), firmware);
    }

    // init stops at the first failing step with its code and leaves the instrument
    // disconnected; a soundbank register that cannot be read is no failure.
    void initFailures_data()
    {
        // Index of the request that fails, in the order listed in identification_data: 0 is the
        // connection, 10 the soundbank version. A change to the order of init's requests shifts
        // these rows.
        QTest::addColumn<int>("failingRequest");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("expected");
        const int error = KySimInstrument::Fault_ErrorCode;
        QTest::newRow("turned off") << 0 << int(KySimInstrument::Fault_TurnedOff) << 1;
        QTest::newRow("connection") << 0 << error << 2;
        QTest::newRow("serial") << 1 << error << 3;
        // The firmware version is read twice. The first read serves to decide about the state
        // register, so its failure counts as a state error (10), while the second read fails with
        // 5.
        QTest::newRow("version for state") << 2 << error << 10;
        QTest::newRow("state") << 3 << error << 10;
        QTest::newRow("version") << 4 << error << 5;
        QTest::newRow("suffix") << 5 << error << 5;
        QTest::newRow("name") << 6 << error << 7;
        QTest::newRow("owner id") << 7 << error << 8;
        QTest::newRow("owner") << 8 << error << 9;
        QTest::newRow("api") << 9 << error << 12;
        QTest::newRow("soundbank") << 10 << error << 0;
    }
    void initFailures()
    {
        QFETCH(int, failingRequest);
        QFETCH(int, fault);
        QFETCH(int, expected);
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        // Armed before init, so the connection request is number 0.
        rig.instrument->armFault(KySimInstrument::Fault(fault), failingRequest);
        QCOMPARE(rig.handler->init(), expected);
        if (expected == 0) {
            QCOMPARE(rig.handler->getSoundbankVersion().toString(), QStringLiteral("0.0.0"));
            // In this row init succeeded and the instrument stays connected, so the check below
            // would not hold.
            return;
        }
        QVERIFY(!rig.instrument->connected());
        if (expected == 1) {
            QCOMPARE(rig.instrument->requestCount(), 1); // nothing more is sent
            QCOMPARE(rig.turnedOff, 1);
        }
    }

    void initRegisterContents_data()
    {
        QTest::addColumn<int>("reg");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        // A serial that can be read but is empty gives 4, distinct from the 3 of a failed read.
        QTest::newRow("empty serial") << int(UsbMessages::INFORMATIONS_SN) << QByteArray(16, '\0') << 4;
        // An unknown state value ends with the same code as a state that cannot be read.
        QTest::newRow("state 2") << int(UsbMessages::INFORMATIONS_STATE) << hex("02") << 10;
        QTest::newRow("suffix type 6")
            << int(UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE) << hex("00000600") << 5;
        // Text that is not a number in the owner id or the soundbank version does not stop init;
        // the value falls back to zero.
        QTest::newRow("owner id not a number")
            << int(UsbMessages::INFORMATIONS_USERID) << QByteArray("abc") << 0;
        QTest::newRow("soundbank not decimal")
            << int(UsbMessages::INFORMATIONS_VERSION_SOUNDBANK) << QByteArray("12ab") << 0;
    }
    void initRegisterContents()
    {
        QFETCH(int, reg);
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        SimRig rig(KySimInstrument::Model_S);
        rig.instrument->setRegister(reg, bytes);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), expected);
        if (expected == 0) {
            // The two rows that expect 0 share this check: each spoils one of the two registers,
            // and at least one of the two values must then be zero.
            QCOMPARE(rig.handler->getOwnerGUID() == 0 ||
                         rig.handler->getSoundbankVersion() == Version(0, 0, 0),
                     true);
        }
    }

    void flashMeStateReadsNoSuffixNorApi()
    {
        SimRig rig(KySimInstrument::Model_S);
        rig.instrument->setState(UsbMessages::STATE_FLASH_ME);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        QCOMPARE(rig.handler->getState(), int(UsbMessages::STATE_FLASH_ME));
        QCOMPARE(rig.handler->getApiVersion().toString(), QStringLiteral("0.0.0"));
        // Byte 1 of a protocol 1 request is the id. The category is not looked at, so a request
        // with either id in any category would fail the test.
        for (const auto &exchange : rig.instrument->log()) {
            QVERIFY(exchange.request.at(1) != char(UsbMessages::INFORMATIONS_VERSION_FIRMWARE_TYPE));
            QVERIFY(exchange.request.at(1) != char(UsbMessages::INFORMATIONS_VERSION_API));
        }
    }

    // An early S firmware with small packets is sent to reboot; the instrument leaves
    // and comes back under a new id.
    void smallPacketsRebootOldFirmware()
    {
        SimRig rig(KySimInstrument::Model_S, 1, 64, 64);
        rig.instrument->setFirmware(0, 9, 0);
        QVERIFY(rig.start());
        // Taken before init, because the reboot adds a second arrival and last() would then mean
        // the new device.
        const int firstId = rig.arrivals.last().id;
        QCOMPARE(rig.handler->init(), int(USBDeviceHandler::USB_DEVICE_BAD_DESCRIPTOR_ERROR));
        // The reboot is the last thing sent, with no disconnect after it: set flag and category 2,
        // id 9, length 4, then the four data bytes.
        QCOMPARE(rig.instrument->log().last().request, hex("8209000400 00ffff"));
        QTRY_COMPARE(rig.departures, QList<int>{firstId});
        QTRY_COMPARE(rig.arrivals.size(), 2);
        QVERIFY(rig.arrivals.last().id > firstId);
    }

    // Each direction is judged separately. Sizes from 64 to 1024 are passed on as they are, while
    // 8, 16 and 4096 are reported as 0, and the device is still announced.
    void packetSizesAtDetection_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<int>("reportedIn");
        QTest::addColumn<int>("reportedOut");
        QTest::newRow("full speed") << 64 << 64 << 64 << 64;
        QTest::newRow("high speed") << 512 << 512 << 512 << 512;
        QTest::newRow("tiny in") << 8 << 512 << 0 << 512;
        QTest::newRow("tiny out") << 512 << 16 << 512 << 0;
        QTest::newRow("super speed") << 1024 << 1024 << 1024 << 1024;
        QTest::newRow("impossible in") << 4096 << 512 << 0 << 512;
    }
    void packetSizesAtDetection()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(int, reportedIn);
        QFETCH(int, reportedOut);
        SimRig rig(KySimInstrument::Model_Pro, 1, ushort(in), ushort(out));
        QVERIFY(rig.start());
        QCOMPARE(rig.arrivals.size(), 1);
        QCOMPARE(int(rig.arrivals[0].product), 5);
        QCOMPARE(int(rig.arrivals[0].protocol), 1);
        QCOMPARE(int(rig.arrivals[0].in), reportedIn);
        QCOMPARE(int(rig.arrivals[0].out), reportedOut);
    }

    void detectionRestarts()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        rig.checker.init(); // the logged-in user became known again
        // Nothing signals that an event did not happen, so the watch thread gets 50 ms in which a
        // wrong second arrival could show up.
        QTest::qWait(50);
        QCOMPARE(rig.arrivals.size(), 1);
        rig.checker.deinit();
        rig.checker.init();
        // After a full stop and start the device that is still plugged in is announced again,
        // under a higher id.
        QTRY_COMPARE(rig.arrivals.size(), 2);
        QVERIFY(rig.arrivals[1].id > rig.arrivals[0].id);
        // another vendor's device is never reported
        KySimBus::instance().plug(std::make_shared<KySimUsbDevice>(0x0001, 5));
        QTest::qWait(50);
        QCOMPARE(rig.arrivals.size(), 2);
    }

    void rangedReadsAndUnplugInTheMiddle()
    {
        SimRig rig(KySimInstrument::Model_S, 1, 64, 64);
        QByteArray key(272, '\0');
        // The values wrap after 255, but since pieces start 56 bytes apart, no two begin with the
        // same value, and a piece put in the wrong place would show.
        for (int i = 0; i < key.size(); ++i)
            key[i] = char(i);
        rig.instrument->setRegister(UsbMessages::INFORMATIONS_PUBLICKEYVELTO, key);
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        rig.instrument->clearLog();
        QCOMPARE(rig.handler->readInfo(UsbMessages::INFORMATIONS_PUBLICKEYVELTO, 272), key);
        const auto log = rig.instrument->log();
        QCOMPARE(log.size(), 5);
        // With 64-byte packets each piece holds 56 bytes, 8 less than the packet. Four full pieces
        // cover 224 bytes and the fifth brings the remaining 48 of the 272.
        const QList<int> offsets{0, 56, 112, 168, 224};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(log[i].request.mid(4), USBCom::formatOffset(uint(offsets[i])));

        const int id = rig.arrivals.last().id;
        // The device leaves at the third request from here, when two pieces have already arrived.
        // The read must still return null and not the part it has.
        rig.instrument->armFault(KySimInstrument::Fault_Unplug, 2);
        QVERIFY(rig.handler->readInfo(UsbMessages::INFORMATIONS_PUBLICKEYVELTO, 272).isNull());
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY(rig.errors[0].startsWith("USB communication error (E0004)."));
        QTRY_COMPARE(rig.departures, QList<int>{id});
        // Gone, the handler sends nothing more and reports its refusals no more.
        const int requests = rig.instrument->requestCount();
        QVERIFY(rig.handler->readInfo(UsbMessages::INFORMATIONS_SN, 16).isNull());
        QCOMPARE(rig.errors.size(), 1);
        QCOMPARE(rig.instrument->requestCount(), requests);
    }

    void writesAndDisconnect()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QCOMPARE(rig.handler->init(), 0);
        const QString longName = QStringLiteral("Twenty characters!!!");
        QVERIFY(rig.handler->writeName(longName));
        QCOMPARE(rig.handler->getName(), longName);
        // The register holds 16 bytes, so the 20-character name is cut to "Twenty character"
        // there, while the handler goes on returning the full text.
        QCOMPARE(rig.instrument->registerBytes(UsbMessages::INFORMATIONS_NAME), longName.toLatin1().left(16));
        QVERIFY(rig.handler->writeOwnerGUID(77));
        // The number is stored as decimal text, "77", filled up with zero bytes to 16.
        QCOMPARE(rig.instrument->registerBytes(UsbMessages::INFORMATIONS_USERID),
                 QByteArray("77").leftJustified(16, '\0'));
        QVERIFY(rig.handler->connectDevice()); // already connected: nothing sent
        const int before = rig.instrument->requestCount();
        QVERIFY(rig.handler->connectDevice());
        QCOMPARE(rig.instrument->requestCount(), before);
        QVERIFY(rig.handler->disconnectDevice(true));
        QVERIFY(!rig.instrument->connected());
        // The cast is not checked at run time, so it relies on the rig building exactly this type
        // for the S model. FastHandler records the pauses asked for.
        auto *fast = static_cast<FastHandler<KyZidurSHandler> *>(rig.handler.get());
        // One entry for the whole test so far: init and the writes asked for no pause, and only
        // the real disconnect does.
        QCOMPARE(fast->pauses, QList<int>{1000});
        QVERIFY(rig.handler->disconnectDevice(true)); // already disconnected
        QCOMPARE(fast->pauses.size(), 1);
    }

    // The connection command carries the firmware's guard constant: it never reaches a log.
    void connectionPayloadIsMaskedInLogs()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        // The accessor hands out a const reference, but setEnabled changes the category, so the
        // const has to be cast away. The change is global and is undone below.
        auto &category = const_cast<QLoggingCategory &>(LOG_CAT_USB_EXCHANGE());
        const bool wasEnabled = category.isDebugEnabled();
        category.setEnabled(QtDebugMsg, true);
        capturedLog.clear();
        previousHandler = qInstallMessageHandler(captureHandler);
        // The result is checked only after handler and category are restored. A failing QVERIFY
        // leaves the function at once and would otherwise keep the capture in place for the
        // following tests.
        const bool connected = rig.handler->connectDevice();
        rig.handler->readInfo(UsbMessages::INFORMATIONS_SN, 16);
        qInstallMessageHandler(previousHandler);
        category.setEnabled(QtDebugMsg, wasEnabled);
        QVERIFY(connected);
        QVERIFY(!capturedLog.filter(QStringLiteral("sending")).isEmpty());
        const QString sending = capturedLog.filter(QStringLiteral("sending")).first();
        QVERIFY2(sending.contains(QStringLiteral("<masked 8 bytes>")), qPrintable(sending));
        // 12 is the size of the whole request, a 4-byte header and 8 bytes of data. The header 80
        // 00 00 08 stays readable; only the data is masked.
        QVERIFY(sending.startsWith(QStringLiteral("sending 12 80 00 00 08")));
        // The read sent after the connection is logged in full, so the masking does not spread to
        // other commands.
        QVERIFY(capturedLog.filter(QStringLiteral("sending")).last().contains(QStringLiteral("01 00 00 00")));
    }

    // The stand-in a development build presents when the variable names a model.
    void simulatedInstrumentFromEnvironment()
    {
        // Qt has to know the type by name before it can carry it in a signal queued from one
        // thread to another.
        qRegisterMetaType<ky_usb_device_id>("ky_usb_device_id");
        QVERIFY(!KySimulatedInstrument::installFromEnvironment()); // unset: the real bus stays
        QCOMPARE(ky_usb_get_backend(), ky_usb_libusb_backend());
        qputenv(KySimulatedInstrument::EnvironmentVariable, "l");
        QVERIFY(KySimulatedInstrument::installFromEnvironment());
        // The variable is needed only during the install and is cleared at once, so nothing later
        // in this process picks it up.
        qunsetenv(KySimulatedInstrument::EnvironmentVariable);
        USBDeviceChecker checker;
        QList<int> products;
        // With this as context the lambda runs in the test's thread, so the watch thread does not
        // touch products directly.
        connect(&checker, &USBDeviceChecker::newDeviceDetected, this,
                [&](ky_usb_device_id, ushort product, uchar, ushort, ushort) { products.append(product); });
        checker.init();
        QTRY_COMPARE(products, QList<int>{6});
        checker.deinit();
        // The checker is stopped first, so its watch thread no longer uses the simulated backend
        // when the real one returns.
        KySimulatedInstrument::uninstall();
        QCOMPARE(ky_usb_get_backend(), ky_usb_libusb_backend());
        // An unknown model name is refused.
        QVERIFY(!KySimulatedInstrument::install("x"));
    }

    void rawCommands_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("bytes");
        // Both protocols carry the same reboot data, 00 00 ff ff. Only the header differs:
        // protocol 1 states the length 4, protocol 0 does not.
        QTest::newRow("p1 reboot") << 1 << 0 << hex("8209000400 00ffff");
        QTest::newRow("p0 reboot") << 0 << 0 << hex("0102000900 00ffff");
        QTest::newRow("p1 bootloader") << 1 << 1 << hex("8209000400000002");
        QTest::newRow("p0 erase memory") << 0 << 2 << hex("01020002ffffffff");
        QTest::newRow("p0 reset factory") << 0 << 3 << hex("0102001effffffff");
    }
    void rawCommands()
    {
        QFETCH(int, protocol);
        QFETCH(int, command);
        QFETCH(QByteArray, bytes);
        SimRig rig(KySimInstrument::Model_S, uchar(protocol));
        QVERIFY(rig.start());
        bool ok = false;
        switch (command) {
        case 0:
            ok = rig.handler->reboot();
            break;
        case 1:
            ok = rig.handler->rebootSpecial(UsbMessages::STAY_STUCK_IN_BOOTLOADER);
            break;
        case 2:
            ok = rig.handler->eraseMemory();
            break;
        case 3:
            ok = rig.handler->resetFactorySettings();
            break;
        }
        QVERIFY(ok);
        // The rig is never connected here, and the command is nevertheless the first request:
        // these commands do not open a connection of their own.
        QCOMPARE(rig.instrument->log().first().request, bytes);
    }

    // Protocol 0 pieces are 32 bytes and must come back echoed.
    void firmwareInstallationProtocol0()
    {
        SimRig rig(KySimInstrument::Model_Pro, 0);
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        rig.instrument->clearLog();
        const QByteArray image(70, 'f');
        QVERIFY(rig.handler->installUpdates({qMakePair(uchar(UsbMessages::UPDATE_APPLICATIONCODE), image)}));
        const auto log = rig.instrument->log();
        // 70 bytes make pieces of 32, 32 and 6. The closing write and one request after it bring
        // the total to 5.
        QCOMPARE(log.size(), 5);
        // Without the 4-byte header a piece is its 4-byte offset and 32 bytes of data. The last
        // one is 4 + 6 = 10, so it is not padded.
        QCOMPARE(log[0].request.size() - 4, 36);
        QCOMPARE(log[1].request.mid(4, 4), USBCom::formatOffset(32));
        QCOMPARE(log[2].request.size() - 4, 10);
        // The end is marked by an offset of all ones, here followed by 32 zero bytes; in protocol
        // 1 the marker stands alone.
        QCOMPARE(log[3].request.mid(4), QByteArray(4, char(0xFF)) + QByteArray(32, '\0'));
        QCOMPARE(rig.instrument->installedFirmware().value(UsbMessages::UPDATE_APPLICATIONCODE), image);
    }

    void flashUniversal()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        QTemporaryDir dir;
        QFile file(dir.filePath("table.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray table(1000, '\0');
        for (int i = 0; i < table.size(); ++i)
            table[i] = char(i);
        file.write(table);
        // Closing writes out the buffered data; flashUniversal opens the file by its name and has
        // to find all 1000 bytes.
        file.close();
        QList<int> values;
        connect(rig.handler.get(), &USBDeviceHandler::progressValueChanged, this,
                [&](int v) { values.append(v); });
        rig.instrument->clearLog();
        QVERIFY(rig.handler->flashUniversal(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_SET_M3INFOS,
                                            QByteArray(), file.fileName()));
        const auto log = rig.instrument->log();
        // Two pieces, 504 and 496 bytes, and the end marker. No reboot follows, unlike after
        // installUpdates.
        QCOMPARE(log.size(), 3);
        QCOMPARE(log[0].request.size(), 4 + 4 + 504);
        QCOMPARE(log[1].request.mid(4, 4), USBCom::formatOffset(504));
        QCOMPARE(log[1].request.size(), 4 + 4 + 496);
        QCOMPARE(log[2].request.mid(4), QByteArray(4, char(0xFF)));
        // Percentages are rounded down: 504 of 1000 is 50.4 and shows as 50.
        QCOMPARE(values, (QList<int>{50, 100}));
        QVERIFY(!rig.handler->flashUniversal(UsbMessages::CATEGORY_UPDATE, UsbMessages::UPDATE_SET_M3INFOS,
                                             QByteArray(), dir.filePath("missing.bin")));
    }

    void firmwareInstallation()
    {
        SimRig rig(KySimInstrument::Model_S);
        QVERIFY(rig.start());
        QVERIFY(rig.handler->connectDevice());
        rig.instrument->clearLog();
        QList<int> progress;
        QStringList texts;
        connect(rig.handler.get(), &USBDeviceHandler::progressValueChanged, this,
                [&](int value) { progress.append(value); });
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](QString text) { texts.append(text); });
        QByteArray image(1200, '\0');
        // The pattern repeats every 256 bytes, and 504 is not a multiple of that, so the pieces
        // differ and a swapped one would be seen in the installed image.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7);
        QVERIFY(rig.handler->installUpdates({qMakePair(uchar(UsbMessages::UPDATE_APPLICATIONCODE), image)}));
        // Progress follows the bytes sent: 504 of 1200 is 42, 1008 is 84, and the last 192 bytes
        // complete it.
        QCOMPARE(progress, (QList<int>{42, 84, 100}));
        QCOMPARE(texts, (QStringList{"Updating firmware...", "Rebooting...", "Update succeeded!"}));
        const auto log = rig.instrument->log();
        // Three pieces, the end marker and the reboot, in that order; the marker has to come
        // before the reboot.
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0].request.size(), 4 + 4 + 504);
        QCOMPARE(log[1].request.mid(4, 4), USBCom::formatOffset(504));
        QCOMPARE(log[2].request.mid(4), USBCom::formatOffset(1008) + image.mid(1008));
        QCOMPARE(log[3].request, hex("82010004ffffffff"));
        QCOMPARE(rig.instrument->installedFirmware().value(UsbMessages::UPDATE_APPLICATIONCODE), image);
        QCOMPARE(log[4].request, hex("8209000400 00ffff"));

        // A refused piece stops the installation without a reboot.
        QTRY_COMPARE(rig.arrivals.size(), 2);
        // The reboot brought the instrument back under a new id, so the old handler no longer fits
        // and one is made for the latest arrival.
        rig.makeHandler(rig.arrivals.last());
        QVERIFY(rig.handler->connectDevice());
        texts.clear();
        // Signal connections belong to the handler object, so the new handler has to be connected
        // again.
        connect(rig.handler.get(), &USBDeviceHandler::progressTextChanged, this,
                [&](QString text) { texts.append(text); });
        // Armed after connecting and counted from 0, so the first piece is accepted and the second
        // refused.
        rig.instrument->armFault(KySimInstrument::Fault_ErrorCode, 1, 99);
        QVERIFY(!rig.handler->installUpdates({qMakePair(uchar(UsbMessages::UPDATE_FLASHDSP), image)}));
        QCOMPARE(texts, (QStringList{"Updating dsp...", "Update failed!"}));
        // The one reboot is that of the successful installation above.
        QCOMPARE(rig.instrument->reboots(), 1);
    }
};

// Runs the tests with a QCoreApplication: the event loop that queued signals need is there, but no
// display is required.
QTEST_GUILESS_MAIN(TestUsbDeviceHandler)
#include "tst_usbdevicehandler.moc"
