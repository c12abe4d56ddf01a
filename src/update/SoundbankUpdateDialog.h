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

protected:
    // Before the question: what the installation erases, counted on the instrument.
    bool prepareQuestion(const std::function<void()> &ask) override;

private:
    // Of the user's own on the instrument: its ze-vorods that are not official and the presets
    // changed on the official ones; -1 while unknown.
    int m_ownSounds = -1;
    int m_changedPresets = -1;
};
