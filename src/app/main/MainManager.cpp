#include "MainManager.h"

#include "KyLogFiles.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "TranslationHandler.h"

#include "AbstractUpdateDialog.h"
#include "CollisionMap.h"
#include "CommunityManager.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDevice.h"
#include "KyDeviceObject.h"
#include "KyFrameMarks.h"
#include "KyHeap.h"
#include "KyList.h"
#include "KyListObject.h"
#include "KyMusicObject.h"
#include "KyProfile.h"
#include "KyProfileObject.h"
#include "KyRarezivUpdateDialog.h"
#include "KyServerConfig.h"
#include "KySoundEditingTypes.h"
#include "KySoundEnvironment.h"
#include "KySoundProxyModel.h"
#include "KyUpdateContext.h"
#include "KyZidurFirmwareUpdate.h"
#include "ListModel.h"
#include "LoginManager.h"
#include "MemoryMapping.h"
#include "MusicManager.h"
#include "PlaylistProxyModel.h"
#include "ProfileManager.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"
#include "TransferStopHandler.h"
#include "USBDeviceHandler.h"
#include "UpdateHandler.h"
#include "VersionChecker.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#ifdef KY_HAVE_APPKEYBOARD
#include "KeyboardTypes.h"
#endif

#include <QAbstractListModel>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkConfigurationManager>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtQml>

#include <atomic>
#include <memory>

namespace {

MainManager *s_instance = nullptr;

const char *const kSaveLogsKey = "logs/save";
const char *const kAutoLoginKey = "login/autoLogin";
const char *const kLastUserKey = "login/lastUser";
const char *const kShowScrollBarsKey = "ui/showScrollBars";
const char *const kKeyboardViewStyleKey = "ui/keyboardViewStyle";
const char *const kKeyboardTypeKey = "ui/keyboardTypeDefaultHandling";

// Writes the key only when it is missing or differs; true when it wrote.
template<class V>
bool writeSettingIfChanged(const char *key, const V &value)
{
    QSettings settings;
    if (settings.contains(key) && settings.value(key).value<V>() == value) {
        return false;
    }
    settings.setValue(key, value);
    return true;
}

template<class T>
QObject *keepCppOwnership(T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// Runs a call by name on the modal service, the way any caller does.
ModalWindow *newModal(ModalWindow::ModalType type)
{
    ModalWindow *modal = nullptr;
    QMetaObject::invokeMethod(ModalsHandler::getInstance(), "registerNewModal", Qt::DirectConnection,
                              Q_RETURN_ARG(ModalWindow *, modal), Q_ARG(ModalWindow::ModalType, type));
    return modal;
}

// The window's content, hidden for its first frame and shown once that frame is swapped.
void showContentAfterFirstFrame(QQuickWindow *window)
{
    QQuickItem *content = window->contentItem();
    content->setVisible(false);
    const auto shown = std::make_shared<QMetaObject::Connection>();
    *shown = QObject::connect(
        window, &QQuickWindow::frameSwapped, content,
        [content, shown] {
            // A second frame may have been swapped before this ran: its call comes once only.
            if (!QObject::disconnect(*shown))
                return;
            content->setVisible(true);
            // Queued behind whatever came while the window was built and drawn: an update check
            // answered by then has closed its wait, which no frame has drawn.
            ModalsHandler::getInstance()->setConnectedToGUI();
        },
        Qt::QueuedConnection);
}

} // namespace

MainManager *MainManager::getInstance()
{
    if (!s_instance) {
        s_instance = new MainManager();
    }
    return s_instance;
}

MainManager::MainManager(QObject *parent)
    : QObject(parent)
{
    if (!s_instance) {
        s_instance = this;
    }
    m_translationHandler = new TranslationHandler(this);
    m_loginManager = new LoginManager(this);
    m_musicManager = new MusicManager(this);
    m_profileManager = new ProfileManager(this);
    m_deviceManager = new DeviceManager(this);
    m_soundManager = new SoundManager(this);
    KySoundEnvironment &soundEnvironment = KySoundEnvironment::instance();
    soundEnvironment.loggedInUserGuid = [this]() { return m_currentGuid; };
    soundEnvironment.loggedInUserName = [this]() { return m_currentLogin; };
    soundEnvironment.profileRole = [this]() {
        return m_profileManager->getCurrentProfile() ? m_profileManager->getCurrentProfile()->role() : 0;
    };
    soundEnvironment.devMode = [this]() { return m_devMode; };
    soundEnvironment.deviceKnown = [this](const QString &serialNumber) {
        return m_deviceManager->getDeviceListModel()->getDevice(serialNumber) != nullptr;
    };
    soundEnvironment.deviceObject = [this](const QString &serialNumber) {
        return m_deviceManager->getDeviceListModel()->getDevice(serialNumber);
    };
    m_communityManager = new CommunityManager(m_translationHandler, this);
    m_worldManager = new WorldManager(this);
    m_profileManager->setLoginManager(m_loginManager);
    m_worldManager->setTranslationHandler(m_translationHandler);

    WorldUserDataManager *userData = m_worldManager->userDataManager();
    // The account goes first: the emptied user data must not unlock games for it while the
    // database has already left it.
    WorldManager *world = m_worldManager;
    connect(m_loginManager, &LoginManager::loggedOutFromDB, world,
            [world]() { world->setLoggedInAccountId(-1); });
    connect(m_loginManager, &LoginManager::loggedOutFromDB, userData,
            &WorldUserDataManager::handleUserLoggedOutFromDB);
    connect(m_loginManager, &LoginManager::loggedOutFromNetwork, userData,
            &WorldUserDataManager::handleUserLoggedOutFromNetwork);
    connect(userData, &WorldUserDataManager::userDataChanged, m_musicManager->getGameMusicModel(),
            &QSortFilterProxyModel::invalidate);
    connect(userData, &WorldUserDataManager::userDataChanged, m_soundManager->getGameSoundModel(),
            &QSortFilterProxyModel::invalidate);
    connectWorld();
    // Loading a va-reze: the managers it asks, the stored va-rezes it reads, and the device
    // worker that writes it.
    m_worldManager->setLoadServices(m_deviceManager, m_soundManager, m_musicManager);
    // Before removing ze-vorods from an instrument, the sound library asks which of its
    // ky-musics and va-rezes play them.
    m_soundManager->setDeviceMusicsReader(
        [music = QPointer<MusicManager>(m_musicManager)](const QString &serialNumber) {
            QVector<SoundManager::DeviceMusicUse> uses;
            if (!music)
                return uses;
            const QList<QPointer<KyMusicObject>> rows = music->getMusicsInDevice(serialNumber);
            for (const QPointer<KyMusicObject> &row : rows) {
                if (row)
                    uses.append({row->title(), row->usedInstrumentsIdentifiers()});
            }
            return uses;
        });
    // Importing and sending ky-musics: the ze-vorods they carry or need, and va-reze files
    // handed to the games world.
    m_musicManager->setSoundManager(m_soundManager);
    m_musicManager->setGameFileLoader([world = QPointer<WorldManager>(m_worldManager)](
                                          const QUrl &url, const QString &serialNumber, int slot) {
        if (world)
            world->loadGameFromFile(url, serialNumber, slot);
    });
    connect(m_worldManager, &WorldManager::loadGameOnDevice, ThreadKyZidur::getInstance(),
            &ThreadKyZidur::saveGameIntoKyZidur);

    // Message boxes asked from any thread reach the window as this object's signal.
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            &MainManager::showMessageDialog);
}

MainManager::~MainManager()
{
    qDebug();
    stopThreads();
    KySoundEnvironment::instance() = KySoundEnvironment();
    // The window goes before the engine it was built with, the engine before its network filter.
    delete m_window;
    m_window = nullptr;
    delete m_engine;
    m_engine = nullptr;
    if (s_instance == this) {
        s_instance = nullptr;
    }
    QCoreApplication::quit();
}

void MainManager::init(bool devMode, bool useLocalServer)
{
    m_devMode = devMode;
    m_useLocalServer = useLocalServer;
    // The web and update clients read the server and language from here, on their own threads.
    KyServerConfig::setModes(devMode, useLocalServer);
    KyServerConfig::setLocaleName(m_translationHandler->locale());
    // The keychain answers while the window is built, not after the update check's answer.
    if (autoLogin())
        m_loginManager->prepareAutoLogin();

    ThreadLocal *databaseWorker = ThreadLocal::getInstance();
    // A batch of thousands leaves the heap full of holes where its items were: once what it
    // posted to the window has been handled, their pages go back to the system.
    connect(databaseWorker, &ThreadLocal::importBatchEnded, this,
            [this] { QTimer::singleShot(1000, this, &KyHeap::giveBackFreed); });
    m_databaseThread = new QThread(this);
    m_databaseThread->setObjectName(QStringLiteral("database"));
    ThreadKyZidur *deviceWorker = ThreadKyZidur::getInstance();
    m_deviceThread = new QThread(this);
    m_deviceThread->setObjectName(QStringLiteral("device"));
    ThreadWeb *webWorker = ThreadWeb::getInstance();
    m_webThread = new QThread(this);
    m_webThread->setObjectName(QStringLiteral("web"));

    auto *applicationUpdateDialog = new KyRarezivUpdateDialog(this);
    m_updateDialog = applicationUpdateDialog;
    // The update flows ask the logged-in user's role for their authorisation level.
    // An instrument may be checked before the profile arrives: the default level until then.
    KyUpdateContext::setRoleProvider([this]() {
        const KyProfileObject *profile = m_profileManager->getCurrentProfile();
        return profile ? KyProfile::Role(profile->role()) : KyProfile::Default;
    });
    m_updateHandler = new UpdateHandler(VersionChecker::Project_KyRareziv,
                                        VersionChecker::projectToString(VersionChecker::Project_KyRareziv),
                                        m_updateDialog, this);
    // The application update waits while an instrument runs an operation; the instruments' own
    // firmware flows live in the update library, above the device manager.
    applicationUpdateDialog->setDeviceBusyTest([this]() { return m_deviceManager->oneDeviceIsBusy(); });
    m_deviceManager->setFirmwareCheck([this](KyDeviceObject *device, bool manual) {
        return KyZidurFirmwareUpdate::launchUpdate(this, device, manual);
    });
    m_deviceManager->setAudioFirmwareFlash(
        [this](KyDeviceObject *device) { KyZidurFirmwareUpdate::flashAudioFirmware(this, device); });

    bool ok = false;
    m_version = Version::extractVersionFromStr(QCoreApplication::applicationVersion(), &ok);
    setVersionStr(QCoreApplication::applicationVersion());

    // The workers start before the window is built: the library opens (key derivation, schema
    // check, clean-up) and the instruments are looked for while the QML is created.
    connect(m_databaseThread, &QThread::started, databaseWorker, &ThreadLocal::doWork);
    connect(m_databaseThread, &QThread::finished, databaseWorker, &QObject::deleteLater);
    databaseWorker->moveToThread(m_databaseThread);
    connect(m_deviceThread, &QThread::started, deviceWorker, &ThreadKyZidur::doWork);
    connect(m_deviceThread, &QThread::finished, deviceWorker, &QObject::deleteLater);
    deviceWorker->moveToThread(m_deviceThread);
    connect(m_webThread, &QThread::started, webWorker, &ThreadWeb::doWork);
    connect(m_webThread, &QThread::finished, webWorker, &QObject::deleteLater);
    webWorker->moveToThread(m_webThread);

    connect(deviceWorker, &ThreadKyZidur::errorOccured, this, &MainManager::showErrorDialog);
    // Instrument records and memory maps go up to the web service, and a dissociation the web
    // service scheduled comes back to the device worker.
    if (!webWorker->connectDeviceWorker(deviceWorker))
        qCritical() << "The web worker could not be connected to the device worker";
    connect(databaseWorker, &ThreadLocal::userIdChanged, this, &MainManager::setCurrentLoggedInUser);

    // Whether the library is open, set on the library's thread; the busy dialogue it closes
    // is asked for only after the window is built, on this thread, before any queued call runs.
    const auto databaseReady = std::make_shared<std::atomic_bool>(false);
    connect(
        databaseWorker, &ThreadLocal::initFinished, databaseWorker,
        [databaseReady] { databaseReady->store(true); }, Qt::DirectConnection);
    connect(databaseWorker, &ThreadLocal::initFinished, this, [this] {
        if (m_databaseBusyModal)
            m_databaseBusyModal->close();
    });

    m_databaseThread->start(QThread::InheritPriority);
    m_deviceThread->start(QThread::InheritPriority);
    m_webThread->start(QThread::InheritPriority);

    m_engine = new QQmlEngine(this);
    m_networkFilter = std::make_unique<KyQmlNetworkFilter>(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        [] { return KyServerConfig::baseUrl(); });
    m_engine->setNetworkAccessManagerFactory(m_networkFilter.get());
    connect(m_engine, &QQmlEngine::quit, qApp, &QCoreApplication::quit);
    auto *context = new QQmlContext(m_engine->rootContext(), this);
    context->setContextProperty(QStringLiteral("MainManager"), this);

    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    m_networkConfigurationManager = new QNetworkConfigurationManager(this);
    m_networkConfigurationManager->updateConfigurations();
    connect(m_networkConfigurationManager, &QNetworkConfigurationManager::onlineStateChanged, this,
            &MainManager::onlineStateChanged);
    QT_WARNING_POP
    DeviceListModel *devices = m_deviceManager->getDeviceListModel();
    connect(devices, &QAbstractItemModel::rowsInserted, this, &MainManager::nbDeviceConnectedChanged);
    connect(devices, &QAbstractItemModel::rowsRemoved, this, &MainManager::nbDeviceConnectedChanged);
    connect(devices, &QAbstractItemModel::dataChanged, this, &MainManager::nbDeviceConnectedChanged);

    registerQmlTypes();
    context->setContextProperty(QStringLiteral("tr"), m_translationHandler);
    context->setContextProperty(QStringLiteral("LoginManager"), m_loginManager);
    context->setContextProperty(QStringLiteral("MusicManager"), m_musicManager);
    context->setContextProperty(QStringLiteral("DeviceManager"), m_deviceManager);
    context->setContextProperty(QStringLiteral("CommunityManager"), m_communityManager);
    context->setContextProperty(QStringLiteral("WorldManager"), m_worldManager);
    context->setContextProperty(QStringLiteral("SoundManager"), m_soundManager);
    context->setContextProperty(QStringLiteral("MusicDefaultListModel"),
                                m_musicManager->getDefaultListModel());
    context->setContextProperty(QStringLiteral("MusicListModel"), m_musicManager->getListModel());
    context->setContextProperty(QStringLiteral("MusicModel"), m_musicManager->getLocalMusicModel());
    context->setContextProperty(QStringLiteral("GameMusicModel"), m_musicManager->getGameMusicModel());
    context->setContextProperty(QStringLiteral("SoundDefaultListModel"),
                                m_soundManager->getDefaultListModel());
    context->setContextProperty(QStringLiteral("SoundListModel"), m_soundManager->getListModel());
    context->setContextProperty(QStringLiteral("SoundModel"), m_soundManager->getSoundModel());
    context->setContextProperty(QStringLiteral("GameSoundModel"), m_soundManager->getGameSoundModel());
    context->setContextProperty(QStringLiteral("ProfileManager"), m_profileManager);
    context->setContextProperty(QStringLiteral("DeviceListModel"), devices);
    context->setContextProperty(QStringLiteral("NotificationHandler"), NotificationHandler::getInstance());
    context->setContextProperty(QStringLiteral("CppModalsHandler"), ModalsHandler::getInstance());
    context->setContextProperty(QStringLiteral("MessageDialogAnnouncer"),
                                MessageDialogAnnouncer::getInstance());
    context->setContextProperty(QStringLiteral("MUSIC_SONG_NAME_SIZE"), 32);
    context->setContextProperty(QStringLiteral("SOUND_NAME_SIZE"), 32);
    context->setContextProperty(QStringLiteral("SOUND_NAME_FOR_DEVICE_SIZE"), 12);
    context->setContextProperty(QStringLiteral("NUM_BUTTON_KEYBOARD_L"), 58);
    context->setContextProperty(QStringLiteral("NUM_BUTTON_KEYBOARD_S"), 26);
    context->setContextProperty(QStringLiteral("MAX_REF_NOTE_END_NOTE_INTERVAL"), 43);
    // The name register's size, as the instrument's register table gives it.
    context->setContextProperty(QStringLiteral("KYZIDUR_NAME_SIZE"),
                                int(USBDeviceHandler::eeprom_map[1].size));
    context->setContextProperty(QStringLiteral("APPLICATION_BUILD_NUMBER"), kApplicationBuildNumber);

    // The update check goes out before the window is built: its answer is then waiting when the
    // event loop first runs, instead of behind the window's first frame, which holds this thread
    // until it is drawn.
    connect(m_updateDialog, &AbstractUpdateDialog::updateDone, this, &MainManager::handleUpdateDone);
    checkUpdates(false);

    auto *component = new QQmlComponent(m_engine, m_windowUrl, this);
    if (component->isError()) {
        qCritical() << "Component error" << component->errors();
        deleteLater();
        return;
    }
    QObject *root = component->create(context);
    if (!root) {
        qCritical() << "create failed" << component->errors();
        deleteLater();
        return;
    }
    m_window = qobject_cast<QQuickWindow *>(root);
    if (!m_window) {
        qCritical() << "create failed: the window file's root is not a window";
        delete root;
        deleteLater();
        return;
    }

    // Asked only when the library is still opening once the window is up.
    if (!databaseReady->load()) {
        ModalWindow *busy = newModal(ModalWindow::Modal_Simple);
        busy->setTitle(tr("Please wait while we get everything ready"));
        busy->setBusy(true);
        busy->setOneBodyData(QStringLiteral("text"), tr("Loading local database..."));
        busy->setDeleteAfterClose(true);
        // In front of the update check's question, asked before the window was built.
        busy->popup();
        m_databaseBusyModal = busy;
    }

    // Test runs against the local service see in the log when a question or the logged-in window
    // reaches the screen.
    if (m_useLocalServer)
        new KyFrameMarks(
            m_window, m_loginManager, [this] { return m_currentGuid; }, this);
    // The window's first frame is drawn empty, and its content and first question in the next
    // one: the renderer holds this thread until the first frame is on screen, and what was
    // answered meanwhile (the update check, the login) would wait behind a whole window drawn by
    // a software OpenGL, then be drawn as if still pending.
    showContentAfterFirstFrame(m_window);
    m_window->showMaximized();
    NotificationHandler::getInstance()->setConnectedToGUI();
}

void MainManager::registerQmlTypes()
{
    const char *uri = "CppClasses";
    qmlRegisterUncreatableType<MainManager>(uri, 1, 0, "MainManagerType",
                                            QStringLiteral("MainManagerType can't be instanciated"));
    qRegisterMetaType<MainManager::KeyboardViewStyle>("MainManager::KeyboardViewStyle");
    qRegisterMetaType<MainManager::KeyboardType>("MainManager::KeyboardType");
    qRegisterMetaType<MainManager::SettingsMenu>("MainManager::SettingsMenu");
    qRegisterMetaType<MainManager::UserMenu>("MainManager::UserMenu");
    qRegisterMetaType<MainManager::CommunityMenu>("MainManager::CommunityMenu");
    qRegisterMetaType<MainManager::QmlInstrType>("MainManager::QmlInstrType");

    qmlRegisterSingletonType<ThreadLocal>(uri, 1, 0, "ThreadLocal", [](QQmlEngine *, QJSEngine *) {
        return keepCppOwnership(ThreadLocal::getInstance());
    });
    qmlRegisterSingletonType<ThreadKyZidur>(uri, 1, 0, "ThreadKyZidur", [](QQmlEngine *, QJSEngine *) {
        return keepCppOwnership(ThreadKyZidur::getInstance());
    });
    qmlRegisterSingletonType<ThreadWeb>(uri, 1, 0, "ThreadWeb", [](QQmlEngine *, QJSEngine *) {
        return keepCppOwnership(ThreadWeb::getInstance());
    });

    qmlRegisterUncreatableType<WorldUserDataManager>(
        uri, 1, 0, "WorldUserDataManager", QStringLiteral("WorldUserDataManager can't be instanciated"));
    qmlRegisterUncreatableType<PlaylistProxyModel>(
        uri, 1, 0, "PlaylistProxyModel", QStringLiteral("PlaylistProxyModel can't be instanciated"));
    qmlRegisterUncreatableMetaObject(KyList::staticMetaObject, uri, 1, 0, "KyList",
                                     QStringLiteral("KyList can't be instanciated"));
    qmlRegisterUncreatableMetaObject(KyDevice::staticMetaObject, uri, 1, 0, "KyDevice",
                                     QStringLiteral("KyDevice can't be instanciated"));
    qmlRegisterUncreatableType<KyListObject>(uri, 1, 0, "KyListObject",
                                             QStringLiteral("KyListObject can't be instanciated"));
    qmlRegisterUncreatableMetaObject(KyProfile::staticMetaObject, uri, 1, 0, "KyProfile",
                                     QStringLiteral("KyProfile can't be instanciated"));
    qmlRegisterUncreatableType<KyProfileObject>(uri, 1, 0, "KyProfileObject",
                                                QStringLiteral("KyProfileObject can't be instanciated"));
    qmlRegisterUncreatableType<Notification>(uri, 1, 0, "Notification",
                                             QStringLiteral("Notification can't be instanciated"));
    qmlRegisterUncreatableType<ModalWindow>(uri, 1, 0, "ModalWindow",
                                            QStringLiteral("ModalWindow can't be instanciated"));
#ifdef KY_HAVE_APPKEYBOARD
    registerKeyboardTypes();
#endif
    qmlRegisterType<MemoryMapping>(uri, 1, 0, "MemoryMapping");
    // The va-reze map's click zones.
    qmlRegisterType<CollisionMap>(uri, 1, 0, "CollisionMap");
    registerSoundEditingTypes();
    qmlRegisterUncreatableType<KyDeviceObject>(uri, 1, 0, "KyDeviceObject",
                                               QStringLiteral("KyDeviceObject can't be instanciated"));

    for (QObject *object : {static_cast<QObject *>(this), static_cast<QObject *>(m_translationHandler),
                            static_cast<QObject *>(NotificationHandler::getInstance()),
                            static_cast<QObject *>(ModalsHandler::getInstance()),
                            static_cast<QObject *>(MessageDialogAnnouncer::getInstance())}) {
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    }
}

void MainManager::close()
{
    if (m_closing) {
        qDebug() << "Already closing";
        return;
    }
    if (m_closeQuestion) {
        qDebug() << "Already asking";
        return;
    }
    // Asked again when the window is closed while the close waits for the downloads: the user
    // may want to quit now after all, or not to quit.
    if (TransferStopHandler::transferRunning() || TransferStopHandler::downloadRunning()) {
        m_closeQuestion = TransferStopHandler::ask(
            TransferStopHandler::Purpose_Quit, this, [this](TransferStopHandler::Answer answer) {
                m_closeQuestion.clear();
                if (answer == TransferStopHandler::Answer_Stay) {
                    // Not closing, a close that was waiting for the downloads included.
                    stopWaitingForDownloads();
                    return;
                }
                if (answer == TransferStopHandler::Answer_CancelTransfer) {
                    ThreadKyZidur::getInstance()->cancelWrites();
                    // Stopped where they are, silently: no failure shows, nothing is installed,
                    // and what arrived is taken up at the next start.
                    TransferStopHandler::stopDownloads();
                }
                if (TransferStopHandler::downloadRunning()) {
                    if (!m_closeWaitModal)
                        closeAfterDownloads();
                    return;
                }
                stopWaitingForDownloads();
                // The release of the handles is queued behind the writes: it answers once they
                // have ended (or, cancelled, once the item being written is finished).
                closeNow();
            });
        return;
    }
    stopWaitingForDownloads();
    closeNow();
}

void MainManager::closeAfterDownloads()
{
    ModalWindow *wait = newModal(ModalWindow::Modal_Simple);
    wait->setTitle(tr("Closing di-zorurev, please wait"));
    wait->setOneBodyData(QStringLiteral("text"), tr("Waiting for the download to end..."));
    wait->setBusy(true);
    // A download may never end (a server that sends next to nothing): a way out, which stops it
    // as "Cancel the download and quit" does, what arrived kept for the next start.
    wait->setButtons({tr("Quit now")});
    wait->setDefaultButton(-1);
    wait->setDeleteAfterClose(true);
    connect(wait, &ModalWindow::buttonClicked, this, &MainManager::quitNow);
    wait->popup();
    m_closeWaitModal = wait;
    // A finished download goes on as it would have: an application installer opens and ends the
    // program itself; an instrument install it starts is asked about again as any transfer.
    m_closeWait = TransferStopHandler::afterDownloads(this, [this]() {
        stopWaitingForDownloads();
        close();
    });
}

void MainManager::stopWaitingForDownloads()
{
    if (m_closeWait) {
        m_closeWait->stop();
        m_closeWait->deleteLater();
    }
    m_closeWait.clear();
    if (m_closeWaitModal)
        m_closeWaitModal->close();
    m_closeWaitModal.clear();
}

void MainManager::quitNow()
{
    qDebug() << "Quitting without waiting for the downloads";
    TransferStopHandler::stopDownloads();
    stopWaitingForDownloads();
    closeNow();
}

void MainManager::closeNow()
{
    if (m_closing)
        return;
    m_closing = true;
    qDebug();

    ModalWindow *modal = newModal(ModalWindow::Modal_Simple);
    modal->setTitle(tr("Closing di-zorurev, please wait"));
    modal->setOneBodyData(QStringLiteral("text"), tr("Closing USB connections..."));
    modal->setBusy(true);
    // Over whatever is shown, an update's download window among them.
    modal->popup();
    m_closingModal = modal;

    // Workers waiting for an answer would never see releaseHandles nor their thread's end.
    ModalsHandler::getInstance()->cancelPendingExecs();
    NotificationHandler::getInstance()->cancelPendingExecs();
    MessageDialogAnnouncer::getInstance()->cancelPending();
    // The questions' loops may sit below this call on the stack (the window's close arrives
    // while one runs): they can only end once it has returned, so the rest follows later.
    QTimer::singleShot(0, this, [this]() { finishClose(0); });
}

void MainManager::finishClose(int attempt)
{
    constexpr int kRetryMs = 10;
    const bool questionsLeft = ModalsHandler::getInstance()->hasRunningExec() ||
                               NotificationHandler::getInstance()->hasRunningExec() ||
                               MessageDialogAnnouncer::getInstance()->hasPending();
    if (questionsLeft) {
        if (attempt * kRetryMs < kQuestionsWaitMs) {
            QTimer::singleShot(kRetryMs, this, [this, attempt]() { finishClose(attempt + 1); });
            return;
        }
        qCritical() << "Questions still waiting for an answer; closing anyway";
    }

    QEventLoop loop;
    ThreadKyZidur *deviceWorker = ThreadKyZidur::getInstance();
    connect(this, &MainManager::closing, deviceWorker, &ThreadKyZidur::releaseHandles);
    connect(deviceWorker, &ThreadKyZidur::handlesHaveBeenReleased, &loop, &QEventLoop::quit);
    emit closing();
    if (m_deviceThread && m_deviceThread->isRunning()) {
        loop.exec();
    }

    if (m_closingModal) {
        m_closingModal->setOneBodyData(QStringLiteral("text"), tr("Ending processes..."));
    }
    stopThreads();
    QCoreApplication::quit();
}

void MainManager::stopThreads()
{
    if (!m_databaseThread || !m_deviceThread || !m_webThread) {
        return;
    }
    // One after the other, so the web and device workers are gone before the database
    // they may still write to. Each is waited for without limit, in a local loop: a worker
    // may still hand a notification to this thread on its way out, and waits for it.
    for (QThread *thread : {m_webThread, m_deviceThread, m_databaseThread}) {
        QEventLoop loop;
        connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        thread->quit();
        if (thread->isRunning())
            loop.exec();
        thread->wait();
    }
}

QString MainManager::operatingSystem() const
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("MAC");
#elif defined(Q_OS_WIN)
    return QStringLiteral("WINDOWS");
#else
    return QStringLiteral("LINUX");
#endif
}

void MainManager::setVersionStr(const QString &value)
{
    if (m_versionStr != value) {
        m_versionStr = value;
        emit versionStrChanged();
    }
}

void MainManager::setDevMode(bool value)
{
    if (m_devMode != value) {
        m_devMode = value;
        emit devModeChanged();
    }
}

bool MainManager::isOnline() const
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return m_networkConfigurationManager && m_networkConfigurationManager->isOnline();
    QT_WARNING_POP
}

int MainManager::nbDeviceConnected() const
{
    return m_deviceManager->getDeviceListModel()->nbPluggedDevices();
}

bool MainManager::autoLogin() const
{
    return QSettings().value(kAutoLoginKey, false).toBool();
}

void MainManager::setAutoLogin(bool value)
{
    qDebug() << (value ? "true" : "false");
    QSettings().setValue(kAutoLoginKey, value);
}

void MainManager::changeAutoLogin(bool value)
{
    setAutoLogin(value);
    emit autoLoginChanged();
}

bool MainManager::saveLogs() const
{
    return QSettings().value(kSaveLogsKey, false).toBool();
}

void MainManager::setSaveLogs(bool value)
{
    if (writeSettingIfChanged(kSaveLogsKey, value)) {
        emit saveLogsChanged(value);
    }
}

bool MainManager::showScrollBars() const
{
    return QSettings().value(kShowScrollBarsKey, false).toBool();
}

void MainManager::setShowScrollBars(bool value)
{
    if (writeSettingIfChanged(kShowScrollBarsKey, value)) {
        emit showScrollBarsChanged(value);
    }
}

MainManager::KeyboardViewStyle MainManager::keyboardViewStyle() const
{
    return KeyboardViewStyle(QSettings().value(kKeyboardViewStyleKey, 0).toInt());
}

void MainManager::setKeyboardViewStyle(KeyboardViewStyle value)
{
    if (writeSettingIfChanged(kKeyboardViewStyleKey, int(value))) {
        emit keyboardViewStyleChanged(value);
    }
}

QString MainManager::logsPath() const
{
    return KyLogFiles::logsFolder();
}

MainManager::KeyboardType MainManager::keyboardTypeDefaultHandling() const
{
    return KeyboardType(QSettings().value(kKeyboardTypeKey, 0).toInt());
}

void MainManager::setKeyboardTypeDefaultHandling(KeyboardType value)
{
    if (writeSettingIfChanged(kKeyboardTypeKey, int(value))) {
        emit keyboardTypeDefaultHandlingChanged(value);
    }
}

int MainManager::currentUserID() const
{
    return ThreadLocal::getInstance()->getCurrentUserID();
}

void MainManager::showErrorDialog(QString errorMsg)
{
    MessageDialog::critical(tr("ERROR"), errorMsg, QString(), QString());
}

void MainManager::checkUpdates(bool manual)
{
    qDebug() << (manual ? "true" : "false");
    if (!m_updateHandler) {
        return;
    }
    if (manual) {
        m_updateDialog->activateManualUpdateMode();
    }
    const VersionChecker::AuthorizationLevel auth =
        m_devMode
            ? VersionChecker::Authorization_Dev
            : VersionChecker::roleToAuth(KyProfile::Role(m_profileManager->getCurrentProfile()->role()));
    m_updateHandler->checkUpdate(m_version, auth, VersionChecker::Project_None, Version(), QString(), false,
                                 false, {}, false);
}

void MainManager::handleUpdateDone()
{
    qDebug();
    if (m_loginManager->isLoggedInToNetwork()) {
        return;
    }
    const QVariant lastUser = QSettings().value(kLastUserKey);
    if (!lastUser.isValid() || lastUser.isNull()) {
        ModalWindow *welcome = newModal(ModalWindow::Modal_Simple);
        welcome->setTitle(tr("Welcome to di-zorurev!"));
        welcome->setBodyData(
            {{QStringLiteral("text"), tr("This software is the link between your velto devices "
                                         "and the ky-community.\n\nFirst, please create your "
                                         "account.")},
             {QStringLiteral("textAlign"), QStringLiteral("left")}});
        welcome->setButtons({tr("Create your account"), tr("I already have an account")});
        welcome->setDefaultButton(-1);
        welcome->setCloseOnButtonClicked(true);
        welcome->setDeleteAfterClose(true);
        LoginManager *login = m_loginManager;
        connect(welcome, &ModalWindow::buttonClicked, welcome, [login](int button) {
            if (button == 0) {
                login->askRegister();
            } else if (button == 1) {
                login->askLogin();
            }
        });
        welcome->open();
        return;
    }
    if (autoLogin()) {
        m_loginManager->autoLogin();
    } else {
        m_loginManager->askLogin();
    }
}

void MainManager::setCurrentLoggedInUser(int guid, QString login)
{
    // The login name may be an e-mail address: the log names the account by its id.
    qDebug() << "account" << guid;
    m_currentGuid = guid;
    m_currentLogin = login;
}

void MainManager::showAboutModal()
{
    ModalWindow *modal = newModal(ModalWindow::Modal_Simple);
    modal->setTitle(tr("About di-zorurev"));
    modal->setIconType(ModalWindow::Modal_KyRareziv);
    modal->setOneBodyData(QStringLiteral("text"),
                          tr("di-zorurev is made by velto for the di-radud instruments, version %1, build %2")
                              .arg(m_versionStr.toHtmlEscaped(), QString::number(kApplicationBuildNumber)));
    modal->setButtons({tr("OK")});
    modal->setDefaultButton(0);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    modal->open();
}

void MainManager::restoreSecurityPrompts()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("dontShow"));
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        settings.setValue(key, false);
    }
    settings.endGroup();

    ModalWindow *modal = newModal(ModalWindow::Modal_Simple);
    modal->setTitle(tr("All security prompts have been restored."));
    modal->setButtons({tr("Ok")});
    modal->setDefaultButton(0);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    modal->open();
}

void MainManager::openPath(QString path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainManager::changeCursor(QString cursorImg, int width, int height, int hotX, int hotY)
{
    if (cursorImg.isEmpty()) {
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
        }
        return;
    }
    if (QGuiApplication::overrideCursor()) {
        return;
    }
    const QPixmap pixmap =
        QPixmap(cursorImg).scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QGuiApplication::setOverrideCursor(QCursor(pixmap, hotX, hotY));
}
