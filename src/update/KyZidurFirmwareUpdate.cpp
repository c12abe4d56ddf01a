/*
 * Decides whether a firmware check may start for one instrument and starts it through a dialog and
 * an update handler built as a pair. Both entry points work on a snapshot taken through the
 * reader, refuse unsupported models and API versions, and read again after a message box that lets
 * them go on. The ordinary check passes the installed version, while the audio re-flash passes
 * version 0, forces the run and limits it to two file types.
 */
#include "KyZidurFirmwareUpdate.h"

#include "KyLibraryText.h"
#include "KyLogging.h"
#include "KyUpdateContext.h"
#include "KyZidurUpdateDialog.h"
#include "MessageDialog.h"
#include "ThreadKyZidur.h"
#include "UpdateHandler.h"

#include <QMessageBox>

VersionChecker::Project KyZidurFirmwareUpdate::firmwareProject(KyDevice::Type type)
{
    // Firmware projects get the odd numbers: type 1 gives 1, type 3 gives 5. Type 0 would give -1,
    // so both callers check the model range before they reach this.
    return VersionChecker::Project(2 * int(type) - 1);
}

QString KyZidurFirmwareUpdate::projectName(VersionChecker::Project project)
{
    return VersionChecker::projectToString(project);
}

KyZidurFirmwareUpdate::Flow KyZidurFirmwareUpdate::makeFlow(QObject *owner, const Instrument &instrument)
{
    auto *dialog = new KyZidurUpdateDialog(owner);
    const VersionChecker::Project project = firmwareProject(instrument.type);
    // The handler's constructor initialises the dialog and connects the two in both directions, so
    // the dialog has to exist first.
    auto *handler = new UpdateHandler(project, projectName(project), dialog, owner);
    // deleteLater only posts the deletion, so the dialog is still alive while the other receivers
    // of dialogClosed run. Closing the dialog ends the handler too.
    QObject::connect(dialog, &AbstractUpdateDialog::dialogClosed, dialog, &QObject::deleteLater,
                     Qt::DirectConnection);
    QObject::connect(dialog, &AbstractUpdateDialog::dialogClosed, handler, &QObject::deleteLater);
    dialog->setKyZidurInfo(instrument.serialNumber, instrument.name, instrument.version);
    return {dialog, handler};
}

void KyZidurFirmwareUpdate::showTooRecent(const Instrument &instrument)
{
    qCDebug(LOG_CAT_UPDATE) << "di-radud api version too recent";
    MessageDialog::information(
        tr("di-radud's version too recent"),
        KyLibraryText::markup(
            tr("This di-radud's (%1) version is too recent for the current version of di-zorurev."),
            {instrument.displayName}),
        tr("Please update your di-zorurev to be able to interact with this di-radud."), QString());
}

void KyZidurFirmwareUpdate::showTooOld(const Instrument &instrument)
{
    qCDebug(LOG_CAT_UPDATE) << "di-radud api version too old";
    MessageDialog::information(
        tr("di-radud's version too old"),
        KyLibraryText::markup(
            tr("This di-radud's (%1) version is too old for the current version of di-zorurev."),
            {instrument.displayName}),
        tr("Please update your di-radud to be able to interact with it."), QString());
}

bool KyZidurFirmwareUpdate::launchUpdateWith(QObject *owner, const Reader &read, bool manual, QObject *row)
{
    Instrument instrument;
    if (!read(&instrument) || !instrument.apiVersion.isValid())
        return false;
    const int supported = ThreadKyZidur::currentlySupportedApiMajor(instrument.type);
    // Has to come before the comparison below: with -1, an API major of 2 would look too recent
    // and the user would be told to update the application for a device it does not handle.
    if (supported == -1) {
        qCDebug(LOG_CAT_UPDATE) << "This type of device is not handled:" << instrument.type;
        return false;
    }
    // Only a newer instrument is refused. With 3 supported, major 4 stops here, while major 2 goes
    // on, since the firmware update is what brings it up to date.
    if (supported < instrument.apiVersion.major) {
        showTooRecent(instrument);
        return false;
    }
    if (instrument.type < KyDevice::Type_KyZidurPro || instrument.type > KyDevice::Type_KyZidurL) {
        qCDebug(LOG_CAT_UPDATE) << "This type of device is not handled:" << instrument.type;
        return false;
    }
    // The notice does not end the check. The second read replaces the whole snapshot, so the
    // version and flashMe used below are those of the instrument after the box was closed.
    if (!manual && instrument.apiVersion.major < supported) {
        showTooOld(instrument);
        if (!read(&instrument))
            return false;
    }
    // Nothing is built before a check can really start: an abandoned dialog would hold the
    // instrument back without ever telling the worker.
    if (!instrument.version.isValid()) {
        qCCritical(LOG_CAT_UPDATE) << "Can't extract firmware version";
        MessageDialog::critical(tr("Internal error"), tr("Can't read firmware version"), QString(),
                                QString());
        return false;
    }
    bool forced = false;
    if (instrument.flashMe) {
        const int answer = MessageDialog::question(
            tr("di-radud asking for a new firmware"),
            KyLibraryText::markup(tr("The di-radud %1 is asking for a new firmware. Do you agree?"),
                                  {instrument.displayName}),
            tr("If your di-radud was not up-to-date, it will be updated to the latest version."), QString());
        // Any other answer than yes ends the call without even the ordinary check.
        if (answer != QMessageBox::YesRole || !read(&instrument))
            return false;
        forced = true;
    }
    const Flow flow = makeFlow(owner, instrument);
    flow.dialog->followInstrument(row);
    // Must precede checkUpdate, which emits startChecking to the dialog before it does anything
    // else with the run.
    if (manual)
        flow.dialog->activateManualUpdateMode();
    // forced fills both autoLaunch and forceUpdate, so an instrument that asked for firmware gets
    // the download even if the check finds nothing newer. The empty list leaves the handler to
    // take the file types of the project.
    flow.handler->checkUpdate(instrument.version, KyUpdateContext::authorization(),
                              VersionChecker::Project_KyRareziv, KyUpdateContext::applicationVersion(),
                              instrument.serialNumber, forced, forced, {}, false);
    return true;
}

// The question comes before the checks, so that they all judge the snapshot read after the answer,
// which is also the one the flow uses.
void KyZidurFirmwareUpdate::flashAudioFirmwareWith(QObject *owner, const Reader &read)
{
    Instrument instrument;
    if (!read(&instrument))
        return;
    const int answer = MessageDialog::question(
        tr("Confirm force flash audio firmware"),
        KyLibraryText::markup(tr("WARNING: Your di-radud has to be up-to-date!!!\nAre "
                                 "you sure that you want to force flash the audio "
                                 "firmware of %1?"),
                              {instrument.displayName})
            .replace(QLatin1Char('\n'), QLatin1String("<br/>")),
        tr("Do not do this if you are not sure of what you are doing..."), QString());
    if (answer != QMessageBox::YesRole || !read(&instrument))
        return;
    if (!instrument.apiVersion.isValid()) {
        qCCritical(LOG_CAT_UPDATE) << "Can't extract api version";
        MessageDialog::critical(tr("Internal error"), tr("Can't read api version"), QString(), QString());
        return;
    }
    const int supported = ThreadKyZidur::currentlySupportedApiMajor(instrument.type);
    if (supported == -1) {
        qCDebug(LOG_CAT_UPDATE) << "This type of device is not handled:" << instrument.type;
        return;
    }
    if (supported < instrument.apiVersion.major) {
        showTooRecent(instrument);
        return;
    }
    // Stricter than the ordinary check: only equal majors go on. The run below fetches no main
    // firmware file, so it could not bring an older instrument up to date.
    if (instrument.apiVersion.major < supported) {
        showTooOld(instrument);
        return;
    }
    // The check below does not use this version, but makeFlow hands it to the dialog.
    if (!instrument.version.isValid()) {
        qCCritical(LOG_CAT_UPDATE) << "Can't extract firmware version";
        MessageDialog::critical(tr("Internal error"), tr("Can't read firmware version"), QString(),
                                QString());
        return;
    }
    if (instrument.type < KyDevice::Type_KyZidurPro || instrument.type > KyDevice::Type_KyZidurL) {
        qCDebug(LOG_CAT_UPDATE) << "This type of device is not handled:" << instrument.type;
        return;
    }
    const Flow flow = makeFlow(owner, instrument);
    // The two listed types replace the project's own list, so askUpdate drops the release's
    // Firmware and Keyboard files. The force flag starts the download whatever the version
    // comparison gives.
    flow.handler->checkUpdate(Version(0), KyUpdateContext::authorization(), VersionChecker::Project_KyRareziv,
                              KyUpdateContext::applicationVersion(), instrument.serialNumber, true, true,
                              {VersionChecker::Dsp, VersionChecker::FlashExternalDsp}, true);
}
