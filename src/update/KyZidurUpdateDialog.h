#pragma once

#include "InstrumentUpdateDialog.h"

// The firmware update of one instrument; the instrument worker installs what it downloads.
class KyZidurUpdateDialog : public InstrumentUpdateDialog
{
    Q_OBJECT

public:
    explicit KyZidurUpdateDialog(QObject *parent = nullptr);

    QString checkTitle() const override;
    QString updateAvailableTitle() const override;
    QString updateAvailableBody(bool patchChange) const override;
    QString upToDateTitle() const override;
    ModalWindow::ModalIconType iconType() const override;
    Notification::Category notifType() const override;
};
