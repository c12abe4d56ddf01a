#pragma once

#include "InstrumentUpdateDialog.h"

// The soundbank update of one instrument; the one dialog that offers to force an update of an
// instrument that is up to date.
class SoundbankUpdateDialog : public InstrumentUpdateDialog
{
    Q_OBJECT

public:
    explicit SoundbankUpdateDialog(QObject *parent = nullptr);

    QString checkTitle() const override;
    QString updateAvailableTitle() const override;
    QString updateAvailableBody(bool patchChange) const override;
    QString upToDateTitle() const override;
    ModalWindow::ModalIconType iconType() const override;
    Notification::Category notifType() const override;
    bool forceUpdateEnabled() const override;
};
