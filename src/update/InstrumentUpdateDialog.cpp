#include "InstrumentUpdateDialog.h"

#include "KyLogging.h"

InstrumentUpdateDialog::InstrumentUpdateDialog(QObject *parent)
    : AbstractUpdateDialog(parent)
{
    qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
}

void InstrumentUpdateDialog::setKyZidurInfo(const QString &serialNumber, const QString &name,
                                            const Version &version)
{
    m_serialNumber = serialNumber;
    m_name = name;
    m_version = version;
    emit infoChanged();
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
