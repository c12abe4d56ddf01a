#include "InstrumentUpdateDialog.h"

#include "KyLogging.h"
#include "ThreadKyZidur.h"

InstrumentUpdateDialog::InstrumentUpdateDialog(QObject *parent)
    : AbstractUpdateDialog(parent)
{
    qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
    // An instrument unplugged before its files are handed over takes its run with it: an offer
    // still up would be answered for a connection that is gone, beside the offer its next plug
    // brings.
    connect(ThreadKyZidur::getInstance(), &ThreadKyZidur::deviceUnplugged, this,
            [this](const QString &serialNumber) {
                if (!m_serialNumber.isEmpty() && serialNumber == m_serialNumber)
                    withdraw();
            });
}

void InstrumentUpdateDialog::setKyZidurInfo(const QString &serialNumber, const QString &name,
                                            const Version &version)
{
    m_serialNumber = serialNumber;
    m_name = name;
    m_version = version;
    emit infoChanged();
}

void InstrumentUpdateDialog::followInstrument(QObject *row)
{
    // The worker's notice of an unplug reaches only the dialogs that exist when it is sent: a
    // check the worker asked for just before its instrument went starts after that notice. The
    // list's row learns of the unplug after the check has started, and ends the run then.
    // A row that already went unplugged takes the run with it at once.
    if (!row)
        return;
    if (row->metaObject()->indexOfSignal("pluggedChanged(bool)") >= 0)
        connect(row, SIGNAL(pluggedChanged(bool)), this, SLOT(withdrawUnlessPlugged(bool)));
    connect(row, &QObject::destroyed, this, &InstrumentUpdateDialog::withdraw);
    const QVariant plugged = row->property("plugged");
    if (plugged.isValid() && !plugged.toBool())
        withdraw();
}

void InstrumentUpdateDialog::withdrawUnlessPlugged(bool plugged)
{
    if (!plugged)
        withdraw();
}

QString InstrumentUpdateDialog::displayName() const
{
    return m_name.isEmpty() ? m_serialNumber : m_name;
}

QString InstrumentUpdateDialog::getInfo() const
{
    return m_serialNumber;
}

void InstrumentUpdateDialog::launchUpdate(QList<VersionChecker::UpdateFile> files, Version version)
{
    if (isWithdrawn())
        return;
    qCDebug(LOG_CAT_UPDATE) << "hand over" << files.size() << "files of" << version << "for"
                            << m_serialNumber;
    emit updateReadyToInstall(m_serialNumber, files);
    closeDialog();
}

void InstrumentUpdateDialog::clean()
{
    m_serialNumber.clear();
    m_name.clear();
    emit infoChanged();
}
