/*
 * Ties the instrument update dialog to the worker for firmware and supplies its texts, icon and
 * notification category. A downloaded update goes to the worker through updateReadyToInstall, and
 * updateDone tells it that the run has ended.
 */
#include "KyZidurUpdateDialog.h"

#include "ThreadKyZidur.h"

KyZidurUpdateDialog::KyZidurUpdateDialog(QObject *parent)
    : InstrumentUpdateDialog(parent)
{
    ThreadKyZidur *worker = ThreadKyZidur::getInstance();
    connect(this, &InstrumentUpdateDialog::updateReadyToInstall, worker, &ThreadKyZidur::processUpdate);
    connect(this, &AbstractUpdateDialog::updateDone, worker, &ThreadKyZidur::handleUpdateDone);
}

QString KyZidurUpdateDialog::checkTitle() const
{
    return tr("Checking firmware update...");
}

QString KyZidurUpdateDialog::updateAvailableTitle() const
{
    return tr("A new update is available for %1").arg(displayName());
}

// The patch flag is ignored: a patch release gets the same question as a larger one.
QString KyZidurUpdateDialog::updateAvailableBody(bool) const
{
    return tr("Do you want to update your di-radud?");
}

QString KyZidurUpdateDialog::upToDateTitle() const
{
    return tr("Your di-radud %1 is up-to-date!").arg(displayName());
}

ModalWindow::ModalIconType KyZidurUpdateDialog::iconType() const
{
    return ModalWindow::Modal_KyZidur;
}

Notification::Category KyZidurUpdateDialog::notifType() const
{
    return Notification::KyZidur;
}
