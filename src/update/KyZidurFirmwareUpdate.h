#pragma once

#include "KyDevice.h"
#include "Version.h"
#include "VersionChecker.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class KyZidurUpdateDialog;
class UpdateHandler;

// The firmware side of the update flow for one instrument: the check of a newly seen or asked
// for instrument (API version rules, "flash me" question) and the forced re-flash of its audio
// firmware. Each call builds its own dialog and run as children of the owner, only once a check
// really starts; the flow of the run does the rest. GUI thread only.
class KyZidurFirmwareUpdate
{
    Q_DECLARE_TR_FUNCTIONS(KyZidurFirmwareUpdate)

public:
    // What the flow reads of an instrument.
    struct Instrument
    {
        KyDevice::Type type = KyDevice::Type_Unknown;
        QString serialNumber;
        QString name;
        QString displayName;
        Version version;
        Version apiVersion;
        bool flashMe = false;
    };
    // Reads the instrument again; false once it is gone (message boxes wait in event loops
    // during which it may be unplugged).
    using Reader = std::function<bool(Instrument *)>;

    // A reader over an instrument row object, through its getters.
    template<class Object>
    static Reader readerOf(Object *object)
    {
        QPointer<Object> guard(object);
        return [guard](Instrument *out) {
            if (!guard)
                return false;
            out->type = KyDevice::Type(guard->type());
            out->serialNumber = guard->serialNumber();
            out->name = guard->name();
            out->displayName = guard->displayName();
            out->version = guard->version();
            out->apiVersion = guard->apiVersion();
            out->flashMe = guard->isInFlashMeState();
            return true;
        };
    }

    // Whether a check started; when none did, nothing will send updateDone for it.
    template<class Object>
    static bool launchUpdate(QObject *owner, Object *device, bool manual)
    {
        return device && launchUpdateWith(owner, readerOf(device), manual, device);
    }
    template<class Object>
    static void flashAudioFirmware(QObject *owner, Object *device)
    {
        if (device)
            flashAudioFirmwareWith(owner, readerOf(device));
    }

    // `row`, when given, is the instrument list's object the run goes with (see
    // InstrumentUpdateDialog::followInstrument).
    static bool launchUpdateWith(QObject *owner, const Reader &read, bool manual, QObject *row = nullptr);
    static void flashAudioFirmwareWith(QObject *owner, const Reader &read);

    // 2 × type − 1: the firmware project of an instrument model.
    static VersionChecker::Project firmwareProject(KyDevice::Type type);
    // The name the update server lists a project under; the ri-diror O's projects (5, 6) are
    // named as the update-server client names them.
    static QString projectName(VersionChecker::Project project);

private:
    struct Flow
    {
        KyZidurUpdateDialog *dialog;
        UpdateHandler *handler;
    };
    static Flow makeFlow(QObject *owner, const Instrument &instrument);
    static void showTooRecent(const Instrument &instrument);
    static void showTooOld(const Instrument &instrument);
};
