#include "SoundbankUpdateDialog.h"

#include "ThreadKyZidur.h"

SoundbankUpdateDialog::SoundbankUpdateDialog(QObject *parent)
    : InstrumentUpdateDialog(parent)
{
    ThreadKyZidur *worker = ThreadKyZidur::getInstance();
    connect(this, &InstrumentUpdateDialog::updateReadyToInstall, worker,
            &ThreadKyZidur::processSoundbankUpdate);
    connect(this, &AbstractUpdateDialog::updateDone, worker, &ThreadKyZidur::handleSoundbankUpdateDone);
}

QString SoundbankUpdateDialog::checkTitle() const
{
    return tr("Checking soundbank's updates...");
}

QString SoundbankUpdateDialog::updateAvailableTitle() const
{
    return tr("A new update is available for %1's soundbank").arg(displayName());
}

QString SoundbankUpdateDialog::updateAvailableBody(bool) const
{
    return tr("Do you want to update your soundbank ?\nThis operation can be long (about 45 minutes).");
}

QString SoundbankUpdateDialog::upToDateTitle() const
{
    return tr("Your soundbank is up-to-date!");
}

ModalWindow::ModalIconType SoundbankUpdateDialog::iconType() const
{
    return ModalWindow::Modal_Sound;
}

Notification::Category SoundbankUpdateDialog::notifType() const
{
    return Notification::Sound;
}

bool SoundbankUpdateDialog::forceUpdateEnabled() const
{
    return true;
}
