#pragma once

#include "AbstractUpdateDialog.h"

// What the firmware and the soundbank dialogs of one instrument share: the instrument they serve
// and the hand-over of the downloaded files to the instrument worker.
class InstrumentUpdateDialog : public AbstractUpdateDialog
{
    Q_OBJECT
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY infoChanged)
    Q_PROPERTY(QString name READ name NOTIFY infoChanged)

public:
    explicit InstrumentUpdateDialog(QObject *parent = nullptr);

    void setKyZidurInfo(const QString &serialNumber, const QString &name, const Version &version);
    // The run goes with its instrument once the instrument list's `row` goes unplugged or is
    // deleted (a row with a pluggedChanged(bool) signal).
    void followInstrument(QObject *row);
    QString serialNumber() const { return m_serialNumber; }
    QString name() const { return m_name; }
    Version version() const { return m_version; }
    // The name, or the serial number for an instrument without one.
    QString displayName() const;

    QString getInfo() const override;

signals:
    void updateReadyToInstall(QString serialNumber, QList<VersionChecker::UpdateFile> files);
    void infoChanged();

public slots:
    void launchUpdate(QList<VersionChecker::UpdateFile> files, Version version) override;

protected:
    void clean() override;

private slots:
    void withdrawUnlessPlugged(bool plugged);

private:
    QString m_serialNumber;
    QString m_name;
    Version m_version;
};
