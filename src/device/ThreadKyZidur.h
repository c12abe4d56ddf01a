#pragma once

#include <QObject>
#include <QString>

// The instrument worker: owns the handler of every connected instrument and runs every
// instrument operation on the device thread.
class ThreadKyZidur : public QObject
{
    Q_OBJECT

public:
    static ThreadKyZidur *getInstance();

signals:
    void handlesHaveBeenReleased();
    void errorOccured(QString errorMsg);
    void deviceUnplugged(QString serialNumber);

public slots:
    void doWork();
    // Releases every instrument handle; answers handlesHaveBeenReleased.
    void releaseHandles();

private:
    explicit ThreadKyZidur(QObject *parent = nullptr);
};
