#pragma once

#include "KyAbstractModelObject.h"
#include "KyDevice.h"

// The interface row of one instrument, over its shared record (null until one is known).
class KyDeviceObject : public KyAbstractModelObject<KyDevice>
{
    Q_OBJECT
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY displayDataChanged)
    Q_PROPERTY(QString name READ name NOTIFY displayDataChanged)
    Q_PROPERTY(int ownerId READ ownerId NOTIFY displayDataChanged)

public:
    KyDeviceObject(const KyDevicePtr &device, QObject *parent);

    QString serialNumber() const;
    QString name() const;
    // The owner's account id, 0 when nobody owns it; -1 without a record.
    int ownerId() const;

public slots:
    void updateDisplayData() override;
};
