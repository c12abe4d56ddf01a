// The product's real path: ky_usb over libusb-1.0, not the simulated bus, with the
// simulated instrument behind umockdev's usbdevfs emulation. Detection, identification,
// a sound written and read back, and the departure all go through libusb.
#include "KyZidurSHandler.h"
#include "USBDeviceChecker.h"
#include "UmockdevInstrument.h"
#include "ky_usb_shims.h"

#include <QtEndian>
#include <QtTest>

#include <cstdlib>
#include <unistd.h>

namespace {

// Gives a handler class an empty settle(), so its waits cost the test no time. The inherited
// constructors let it be built exactly like the base.
template<typename Base>
class NoPause : public Base
{
public:
    using Base::Base;

protected:
    void settle(int) override {}
};

} // namespace

class TestKyUsbUmockdev : public QObject
{
    Q_OBJECT

private slots:
    void realLibusbAgainstTheSimulatedInstrument()
    {
        // Checked before the checker starts: without the preload, libusb would look at the
        // machine's own USB bus.
        if (!UmockdevInstrument::preloaded())
            QSKIP("umockdev preload not active");
        // A queued signal can carry this type only if it is registered under the name the
        // signature uses.
        qRegisterMetaType<ky_usb_device_id>("ky_usb_device_id");
        QCOMPARE(ky_usb_get_backend(), ky_usb_libusb_backend());
        auto instrument = std::make_shared<KySimInstrument>(KySimInstrument::Model_S);
        UmockdevInstrument bed(instrument);
        QVERIFY(bed.isValid());

        USBDeviceChecker checker;
        QList<int> ids;
        QList<int> departures;
        ushort product = 0, in = 0, out = 0;
        connect(&checker, &USBDeviceChecker::newDeviceDetected, this,
                [&](ky_usb_device_id id, ushort p, uchar, ushort i, ushort o) {
                    ids.append(id);
                    product = p;
                    in = i;
                    out = o;
                });
        connect(&checker, &USBDeviceChecker::deviceUnplugged, this,
                [&](ky_usb_device_id id) { departures.append(id); });
        checker.init();
        // QTRY_COMPARE runs the event loop until the arrival has been counted once, or fails at
        // its timeout.
        QTRY_COMPARE(ids.size(), 1);
        QCOMPARE(int(product), 6);
        QCOMPARE(int(in), 512);
        QCOMPARE(int(out), 512);

        NoPause<KyZidurSHandler> handler(ids[0], 1, in, out);
        QStringList errors;
        connect(&handler, &USBDeviceHandler::errorOccured, this, [&](QString e) { errors.append(e); });
        QCOMPARE(handler.init(), 0);
        QCOMPARE(handler.getSerialNumber(), QStringLiteral("SIMS00000001"));
        QCOMPARE(handler.getVersion().toString(), QStringLiteral("2.3.1"));

        QByteArray image(1920 + 3000, '\0');
        std::memcpy(image.data(), "INST", 4);
        qToLittleEndian<quint32>(quint32(image.size()), image.data() + 4);
        qToLittleEndian<quint32>(3000u, image.data() + 32 + 48);
        // Each sample is the low byte of its own offset, starting at 1920 % 256 = 128, so a piece
        // displaced by anything but a multiple of 256 bytes shows up in the comparison below.
        for (int i = 1920; i < image.size(); ++i)
            image[i] = char(i);
        QVERIFY(handler.writeSound(image, QByteArray(), QByteArray(), 4));
        // Starts as true, so the check after the read proves that the call itself cleared it.
        bool error = true;
        QCOMPARE(handler.readSoundSamples(4, 3000, -1, -1, &error), image.mid(1920));
        QVERIFY(!error);
        QCOMPARE(handler.readSoundsMemoryMapping().size(), 2);
        QVERIFY(errors.isEmpty());

        bed.unplug();
        QTRY_COMPARE(departures, QList<int>{ids[0]});
        checker.deinit();
    }
};

// libusb must meet umockdev's preload from the first call: run again under it.
int main(int argc, char **argv)
{
    // The variable stops an endless loop: if the wrapper ran but its preload is still not active,
    // the second pass goes on to the test, which skips.
    if (!UmockdevInstrument::preloaded() && !qEnvironmentVariableIsSet("KY_UMOCKDEV_REEXEC")) {
        setenv("KY_UMOCKDEV_REEXEC", "1", 1);
        // The sanitizer runtime cannot be first in a preloaded process.
        QByteArray asan = qgetenv("ASAN_OPTIONS");
        if (!asan.isEmpty())
            asan.append(':');
        asan.append("verify_asan_link_order=0");
        setenv("ASAN_OPTIONS", asan.constData(), 1);
        QVector<char *> args;
        // By convention the first argument is the wrapper's own name; the program and its
        // arguments follow, and execvp needs the closing null.
        args.append(const_cast<char *>("umockdev-wrapper"));
        for (int i = 0; i < argc; ++i)
            args.append(argv[i]);
        args.append(nullptr);
        // On success this call does not return: the process becomes the wrapper, which starts
        // main() again.
        execvp("umockdev-wrapper", args.data());
        // not installed: the test skips
    }
    QCoreApplication app(argc, argv);
    TestKyUsbUmockdev test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kyusb_umockdev.moc"
