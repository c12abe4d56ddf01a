#pragma once

#include "AbstractUpdateDialog.h"

#include <functional>

// The application's own update: writes the downloaded installer into a fresh private folder,
// hands it to the system's opener and quits. Waits while an instrument operation runs.
class KyRarezivUpdateDialog : public AbstractUpdateDialog
{
    Q_OBJECT

public:
    explicit KyRarezivUpdateDialog(QObject *parent = nullptr);

    QString checkTitle() const override;
    QString updateAvailableTitle() const override;
    QString updateAvailableBody(bool patchChange) const override;
    QString validateUpdateButtonText() const override;
    QString upToDateTitle() const override;
    ModalWindow::ModalIconType iconType() const override;
    Notification::Category notifType() const override;

    // "di-zorurev_" + version + the package suffix of this system.
    static QString installerFileName(const Version &version);
    // The same for a package format (VersionChecker::linuxUpdateFileFormat: 1 ".deb", 2 ".rpm").
    // The version comes from the update server: only letters, digits and ". _ + -" of it are
    // kept, and MaxVersionChars of them, so that the name is always a plain file name.
    static QString installerFileName(const Version &version, int format);
    static constexpr int MaxVersionChars = 64;

    // Whether an instrument operation runs now; the shell gives the instrument list's test.
    void setDeviceBusyTest(std::function<bool()> test) { m_deviceBusy = std::move(test); }
    // What ends the program once the installer is open; the application's quit by default.
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }

public slots:
    void launchUpdate(QList<VersionChecker::UpdateFile> files, Version version) override;

private:
    bool waitForIdleInstruments();
    void failInstallation(const QString &reason, bool automatic);

    std::function<bool()> m_deviceBusy;
    std::function<void()> m_quit;
};
