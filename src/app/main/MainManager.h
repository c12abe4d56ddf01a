#pragma once

#include "KyQmlNetworkFilter.h"
#include "Version.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class CommunityManager;
class DeviceManager;
class LoginManager;
class ModalWindow;
class MusicManager;
class ProfileManager;
class SoundManager;
class TranslationHandler;
class WorldManager;
class AbstractUpdateDialog;
class UpdateHandler;
class QNetworkConfigurationManager;
class QQmlEngine;
class QQuickWindow;
class QThread;
class QTimer;

// The process-wide root object: builds the managers, the worker threads and the window,
// and closes everything in order.
class MainManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int qtVersion READ qtVersion CONSTANT)
    Q_PROPERTY(QString operatingSystem READ operatingSystem CONSTANT)
    Q_PROPERTY(QString versionStr READ versionStr WRITE setVersionStr NOTIFY versionStrChanged)
    Q_PROPERTY(bool devMode READ devModeActivated WRITE setDevMode NOTIFY devModeChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY onlineStateChanged)
    Q_PROPERTY(int nbDeviceConnected READ nbDeviceConnected NOTIFY nbDeviceConnectedChanged)
    Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin NOTIFY autoLoginChanged)
    Q_PROPERTY(bool saveLogs READ saveLogs WRITE setSaveLogs NOTIFY saveLogsChanged)
    Q_PROPERTY(bool showScrollBars READ showScrollBars WRITE setShowScrollBars NOTIFY showScrollBarsChanged)
    Q_PROPERTY(KeyboardViewStyle keyboardViewStyle READ keyboardViewStyle WRITE setKeyboardViewStyle NOTIFY
                   keyboardViewStyleChanged)
    Q_PROPERTY(QString logsPath READ logsPath NOTIFY logsPathChanged)
    Q_PROPERTY(KeyboardType keyboardTypeDefaultHandling READ keyboardTypeDefaultHandling WRITE
                   setKeyboardTypeDefaultHandling NOTIFY keyboardTypeDefaultHandlingChanged)

public:
    enum KeyboardViewStyle { Front = 0, Mirror = 1 };
    Q_ENUM(KeyboardViewStyle)
    enum KeyboardType { KeyboardType_None = -1, KeyboardType_KyZidurL = 0, KeyboardType_KyZidurS = 1 };
    Q_ENUM(KeyboardType)
    enum SettingsMenu {
        SettingsMenu_General = 0,
        SettingsMenu_Interface = 1,
        SettingsMenu_Updates = 2,
        SettingsMenu_KySounds = 3,
        SettingsMenu_KyWorld = 4
    };
    Q_ENUM(SettingsMenu)
    enum UserMenu { UserMenu_General = 0 };
    Q_ENUM(UserMenu)
    enum CommunityMenu {
        CommunityMenu_Tutorials = 0,
        CommunityMenu_FileSharing = 1,
        CommunityMenu_Documents = 2,
        CommunityMenu_Links = 3
    };
    Q_ENUM(CommunityMenu)
    enum QmlInstrType { QmlInstrType_Harmonic = 0, QmlInstrType_Percu = 1, QmlInstrType_Sample = 2 };
    Q_ENUM(QmlInstrType)

    static constexpr int kApplicationBuildNumber = 0;
    // How long closing lets cancelled questions unwind before it goes on. The instrument
    // handles and the threads are waited for without limit: giving up on them would end the
    // process in the middle of an instrument write.
    static constexpr int kQuestionsWaitMs = 10000;

    static MainManager *getInstance();

    explicit MainManager(QObject *parent = nullptr);
    ~MainManager() override;

    void init(bool devMode, bool useLocalServer);

    // The window file; tests load a window of their own.
    void setWindowUrl(const QUrl &url) { m_windowUrl = url; }
    QQuickWindow *window() const { return m_window; }

    MusicManager *musicManager() const { return m_musicManager; }
    ProfileManager *profileManager() const { return m_profileManager; }
    LoginManager *loginManager() const { return m_loginManager; }
    DeviceManager *deviceManager() const { return m_deviceManager; }
    SoundManager *soundManager() const { return m_soundManager; }
    CommunityManager *communityManager() const { return m_communityManager; }
    WorldManager *worldManager() const { return m_worldManager; }
    TranslationHandler *translationHandler() const { return m_translationHandler; }
    Version version() const { return m_version; }
    bool devModeActivated() const { return m_devMode; }
    bool useLocalServer() const { return m_useLocalServer; }

    int qtVersion() const { return QT_VERSION; }
    QString operatingSystem() const;
    QString versionStr() const { return m_versionStr; }
    void setVersionStr(const QString &value);
    void setDevMode(bool value);
    bool isOnline() const;
    int nbDeviceConnected() const;
    bool autoLogin() const;
    void setAutoLogin(bool value);
    Q_INVOKABLE void changeAutoLogin(bool value);
    bool saveLogs() const;
    Q_INVOKABLE void setSaveLogs(bool value);
    bool showScrollBars() const;
    void setShowScrollBars(bool value);
    KeyboardViewStyle keyboardViewStyle() const;
    void setKeyboardViewStyle(KeyboardViewStyle value);
    QString logsPath() const;
    KeyboardType keyboardTypeDefaultHandling() const;
    void setKeyboardTypeDefaultHandling(KeyboardType value);

    int currentUserID() const;
    QString getCurrentLoggedInUserName() const { return m_currentLogin; }
    int getCurrentLoggedInUserGUID() const { return m_currentGuid; }

    Q_INVOKABLE void showAboutModal();
    Q_INVOKABLE void restoreSecurityPrompts();
    Q_INVOKABLE void openPath(QString path);
    Q_INVOKABLE void changeCursor(QString cursorImg = QString(), int width = 0, int height = 0, int hotX = -1,
                                  int hotY = -1);

signals:
    void closing();
    // A message box to show; its answers go back to MessageDialogAnnouncer by boxId.
    void showMessageDialog(int boxId, int icon, QString title, QString text, QString info, QString details,
                           int buttons);
    void versionStrChanged();
    void devModeChanged();
    void onlineStateChanged();
    void nbDeviceConnectedChanged();
    void autoLoginChanged();
    void saveLogsChanged(bool saveLogs);
    void logsPathChanged(QString logsPath);
    void showScrollBarsChanged(bool showScrollBars);
    void keyboardViewStyleChanged(MainManager::KeyboardViewStyle keyboardViewStyle);
    void keyboardTypeDefaultHandlingChanged(MainManager::KeyboardType keyboardTypeDefaultHandling);

public slots:
    void showErrorDialog(QString errorMsg);
    void checkUpdates(bool manual = false);
    void close();

private slots:
    void handleUpdateDone();
    void setCurrentLoggedInUser(int guid, QString login);

private:
    void registerQmlTypes();
    void closeNow();
    // Closes once the update downloads have ended, under a busy dialogue with a way out.
    void closeAfterDownloads();
    // Gives up waiting for the downloads to close: the dialogue goes, the downloads go on.
    void stopWaitingForDownloads();
    // The way out of that wait: the downloads stop, their files kept, and the program closes.
    void quitNow();
    void finishClose(int attempt);
    void stopThreads();

    bool m_devMode = false;
    bool m_useLocalServer = false;
    QThread *m_databaseThread = nullptr;
    QThread *m_deviceThread = nullptr;
    QThread *m_webThread = nullptr;
    TranslationHandler *m_translationHandler = nullptr;
    Version m_version;
    AbstractUpdateDialog *m_updateDialog = nullptr;
    UpdateHandler *m_updateHandler = nullptr;
    LoginManager *m_loginManager = nullptr;
    MusicManager *m_musicManager = nullptr;
    ProfileManager *m_profileManager = nullptr;
    DeviceManager *m_deviceManager = nullptr;
    SoundManager *m_soundManager = nullptr;
    CommunityManager *m_communityManager = nullptr;
    WorldManager *m_worldManager = nullptr;
    int m_currentGuid = 0;
    QString m_currentLogin;
    QString m_versionStr;
    QNetworkConfigurationManager *m_networkConfigurationManager = nullptr;
    // Outlives the engine, which asks it for its network access.
    std::unique_ptr<KyQmlNetworkFilter> m_networkFilter;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // The "Loading local database..." dialogue while the library opens, when it was needed.
    QPointer<ModalWindow> m_databaseBusyModal;
    QUrl m_windowUrl{QStringLiteral("qrc:/MainWindow.qml")};
    bool m_closing = false;
    QPointer<ModalWindow> m_closingModal;
    // The question asked when the window closes during an instrument transfer or an update
    // download, while it is open.
    QPointer<ModalWindow> m_closeQuestion;
    // The close that waits for the update downloads to end, while it waits, and what watches
    // for their end.
    QPointer<ModalWindow> m_closeWaitModal;
    QPointer<QTimer> m_closeWait;

    // ---- The games world's workers and look-ups (MainManagerWorld.cpp)
    void connectWorld();
};
