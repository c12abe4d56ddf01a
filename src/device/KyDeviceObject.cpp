#include "KyDeviceObject.h"

KyDeviceObject::KyDeviceObject(const KyDevicePtr &device, QObject *parent)
    : KyAbstractModelObject<KyDevice>(device, parent)
{
    updateDisplayData();
}

QString KyDeviceObject::serialNumber() const
{
    return data() ? data()->getSerialNumber() : QString();
}

QString KyDeviceObject::name() const
{
    return data() ? data()->getName() : QString();
}

int KyDeviceObject::ownerId() const
{
    return data() ? data()->getOwnerId() : -1;
}

void KyDeviceObject::updateDisplayData()
{
    // A row without a name shows the list's "no name" text, hence the Name and not the display name.
    setDisplayData(KyModelDisplayData(!data(), false, true, name(), {}));
}
