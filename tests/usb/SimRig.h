/*
 * Wires instrument, bus and checker together: the constructor installs the bus and records the
 * checker's signals, start() plugs the instrument, and detect() waits for an arrival that
 * makeHandler() turns into a handler. That handler's signals collect in errors and turnedOff,
 * which tests read directly.
 */
#pragma once

// A simulated instrument on the simulated bus, detected by the real checker with the
// ky_usb watch thread running, and a handler built from what the checker reported.
#include "../support/KyWait.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KyZidurProHandler.h"
#include "KyZidurSHandler.h"
#include "USBDeviceChecker.h"

#include <QObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The one-second pauses the instrument needs are skipped in tests.
template<typename Base>
class FastHandler : public Base
{
public:
    using Base::Base;
    // Keeps the requested pauses in milliseconds, in call order, so a test can check them without
    // waiting.
    QList<int> pauses;

protected:
    void settle(int ms) override { pauses.append(ms); }
};

struct Arrival
{
    int id = -1;
    ushort product = 0;
    uchar protocol = 0;
    ushort in = 0;
    ushort out = 0;
};

class SimRig : public QObject
{
    Q_OBJECT
public:
    explicit SimRig(KySimInstrument::Model model, uchar protocol = 1, ushort in = 512, ushort out = 512)
    {
        // Qt can queue a signal argument between threads only when its type is registered.
        qRegisterMetaType<ky_usb_device_id>("ky_usb_device_id");
        KySimBus::instance().install(true);
        instrument = std::make_shared<KySimInstrument>(model, protocol, in, out);
        connect(&checker, &USBDeviceChecker::newDeviceDetected, this,
                [this](ky_usb_device_id id, ushort product, uchar proto, ushort i, ushort o) {
                    arrivals.append(Arrival{id, product, proto, i, o});
                });
        connect(&checker, &USBDeviceChecker::deviceUnplugged, this,
                [this](ky_usb_device_id id) { departures.append(id); });
    }
    ~SimRig() override
    {
        // The handler goes before the checker stops, and the bus is uninstalled last because the
        // others work on top of it.
        handler.reset();
        checker.deinit();
        KySimBus::instance().uninstall();
    }

    bool start()
    {
        KySimBus::instance().plug(instrument);
        return detect();
    }

    // Detects what the bus presents, e.g. the instrument KySimulatedInstrument plugged.
    bool detect()
    {
        checker.init();
        // Arrivals are not cleared first, so an earlier one satisfies the wait at once; the last
        // entry is the one used.
        if (!KyWait::until([this] { return !arrivals.isEmpty(); }, 5000))
            return false;
        makeHandler(arrivals.last());
        return true;
    }

    void makeHandler(const Arrival &a)
    {
        // Every product id other than the Pro one gets the S handler.
        if (a.product == KyZidurProHandler::ProductId)
            handler.reset(new FastHandler<KyZidurProHandler>(a.id, a.protocol, a.in, a.out));
        else
            handler.reset(new FastHandler<KyZidurSHandler>(a.id, a.protocol, a.in, a.out));
        // The records start afresh with each handler, so a replaced one leaves nothing behind.
        errors.clear();
        turnedOff = 0;
        connect(handler.get(), &USBDeviceHandler::errorOccured, this,
                [this](QString text) { errors.append(text); });
        connect(handler.get(), &USBDeviceHandler::deviceTurnedOffDetected, this, [this] { ++turnedOff; });
    }

    USBDeviceChecker checker;
    std::shared_ptr<KySimInstrument> instrument;
    std::unique_ptr<KyZidurHandler> handler;
    QList<Arrival> arrivals;
    QList<int> departures;
    QStringList errors;
    int turnedOff = 0;
};
