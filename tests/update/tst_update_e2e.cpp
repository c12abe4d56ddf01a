#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyInstallerOpener.h"
#include "KyListObject.h"
#include "KyMusic.h"
#include "KyMusicModel.h"
#include "KyRarezivUpdateDialog.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundModel.h"
#include "KyZidurFirmwareUpdate.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "MusicManager.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "SoundManager.h"
#include "SoundbankUpdateDialog.h"
#include "UsbMessages.h"
#include "VersionChecker.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// How long a step may take before the test calls it hung. The steps end on conditions; on a busy
// machine an instrument read under the sanitizers alone can take tens of seconds.
static constexpr int HangMs = 240000;

// The application's update as a user meets it at start: the real program's window against the
// local test service offering a newer release with a warning, driven by clicks on the window.
class TestUpdateEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void applicationUpdateAtStart();
    void instrumentFirmwareAfterLogin();
    void soundbankInstallationRereadsLists();
    void cleanupTestCase();

private:
    bool typeInto(const QString &field, const QString &text);
    bool click(const QString &text);
    bool waitForModal(const QString &title, int timeoutMs = HangMs);
    void screenshot(const QString &name);
    QByteArray publish(QJsonObject release, const QString &fileName, const QString &type, int size,
                       quint32 seed, int partSize = 0, QJsonObject *answer = nullptr,
                       const QByteArray &head = QByteArray());

    std::unique_ptr<LibraryTestSupport> m_library;
    std::unique_ptr<LocalService> m_service;
    std::shared_ptr<KySimInstrument> m_instrument;
    QTemporaryDir m_files;
    WindowDriver::Screenshots m_shots{QStringLiteral("update")};
};

void TestUpdateEndToEnd::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    m_library = std::make_unique<LibraryTestSupport>(LibraryTestSupport::Passphrase);
    m_service = std::make_unique<LocalService>();
    QVERIFY(m_service->isRunning());
    qputenv("KY_LOCAL_SERVICE_URL", m_service->baseUrl().toString().toUtf8());
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
}

bool TestUpdateEndToEnd::typeInto(const QString &field, const QString &text)
{
    QQuickWindow *window = MainManager::getInstance()->window();
    QQuickItem *item = nullptr;
    // The field takes keys once its dialog has faded in (the modal layer is enabled only then)
    // and it has the focus; a user whose keys went nowhere clicks the field and types again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!KyWait::until(
                [&]() {
                    item = WindowDriver::findFirst(window->contentItem(),
                                                   [&](QQuickItem *i) { return i->objectName() == field; });
                    return item != nullptr && item->isEnabled();
                },
                HangMs))
            return false;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        if (!KyWait::until([&]() { return item->hasActiveFocus(); }, 2000))
            continue;
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        if (item->property("text").toString() == text)
            return true;
    }
    return false;
}

bool TestUpdateEndToEnd::click(const QString &text)
{
    QQuickWindow *window = MainManager::getInstance()->window();
    const auto isButton = [&](QQuickItem *i) { return WindowDriver::isDialogButton(i, text); };
    // Clicked once the modal layer has faded in and takes input.
    QQuickItem *button = WindowDriver::waitSettled(
        [&]() { return WindowDriver::findFirst(window->contentItem(), isButton); }, HangMs);
    if (!button)
        return false;
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

bool TestUpdateEndToEnd::waitForModal(const QString &title, int timeoutMs)
{
    return ProgramSession::waitForModal(title, timeoutMs);
}

void TestUpdateEndToEnd::screenshot(const QString &name)
{
    QVERIFY(m_shots.take(MainManager::getInstance()->window(), name));
}

// Publishes `release` (its project, version, changelog...) with one file of `type`: `size` bytes,
// random but the same on every run for a `seed`, sent in parts of `partSize` when given. Returns
// the file's bytes, empty when it could not be written; `answer` takes the service's answer. The
// file begins with `head` when given.
QByteArray TestUpdateEndToEnd::publish(QJsonObject release, const QString &fileName, const QString &type,
                                       int size, quint32 seed, int partSize, QJsonObject *answer,
                                       const QByteArray &head)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    bytes.replace(0, head.size(), head);
    const QString path = m_files.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return {};
    QJsonObject entry{{"path", path}, {"type", type}};
    if (partSize > 0)
        entry.insert("part_size", partSize);
    release.insert("files", QJsonArray{entry});
    const QJsonObject published = m_service->control(QStringLiteral("release"), release).toObject();
    if (answer)
        *answer = published;
    return bytes;
}

void TestUpdateEndToEnd::applicationUpdateAtStart()
{
    // A newer release with a warning, its installer in three parts.
    QJsonObject release;
    const QByteArray installer = publish(
        QJsonObject{{"project", "di-zorurev"},
                    {"version", "2.9.0"},
                    {"changelog", "Faster transfers to the di-radud.\nNew ze-vorod editor."},
                    {"warning", QJsonObject{{"title", "Read this first"},
                                            {"text", "Your library is converted on the first start."}}}},
        QStringLiteral("installer.deb"), QStringLiteral("SoftwareUpdater"), 300000, 7, 100000, &release);
    QVERIFY(!installer.isEmpty());
    const int fileId = release.value("update_files").toArray().at(0).toObject().value("id").toInt();
    // The second part arrives slowly, so the progress can be seen, and its connection is then
    // dropped (the downloader resumes it); the third arrives corrupted once. Each misbehaviour is
    // bound to the first request of its own part by the exact range asked, so a resumed request
    // never takes one meant for another part, however the transfers are timed.
    const QString partPath = QStringLiteral("api/file/filepart/%1").arg(fileId);
    m_service->behave(QJsonObject{{"path", partPath},
                                  {"method", "GET"},
                                  {"range", "bytes=100000-199999"},
                                  {"action", "stall"},
                                  {"before_headers", false},
                                  {"after", 50000},
                                  {"seconds", 2}});
    m_service->behave(QJsonObject{
        {"path", partPath}, {"method", "GET"}, {"range", "bytes=200000-299999"}, {"action", "corrupt"}});

    QStringList opened;
    KyInstallerOpener::setOpener([&opened](const QString &installerPath) {
        opened << installerPath;
        return true;
    });

    MainManager *manager = MainManager::getInstance();
    manager->init(false, true);
    QVERIFY(manager->window());
    auto *dialog = manager->findChild<KyRarezivUpdateDialog *>();
    QVERIFY(dialog);
    int quits = 0;
    dialog->setQuitFunction([&quits]() { ++quits; });

    QVERIFY(waitForModal(QStringLiteral("A new update is available for di-zorurev")));
    screenshot(QStringLiteral("offer"));
    QVERIFY(click(QStringLiteral("Yes")));

    QVERIFY(waitForModal(QStringLiteral("Warning!")));
    screenshot(QStringLiteral("warning"));
    QVERIFY(click(QStringLiteral("Continue update")));

    // The progress while the second part is held back by the service.
    QVERIFY(KyWait::until(
        [&]() {
            const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
            return !opened.isEmpty() && opened.first()->title() == QLatin1String("Downloading update data") &&
                   opened.first()->progress() > 0;
        },
        20000));
    screenshot(QStringLiteral("download"));

    QVERIFY(waitForModal(QStringLiteral("An error occured during update")));
    screenshot(QStringLiteral("failed"));
    QCOMPARE(ModalsHandler::getInstance()->openedModals().first()->bodyData().value("text").toString(),
             QString("Update failed: file corrupted!"));

    // "Retry": the download runs again, the installer is handed to the system's opener and the
    // program is told to quit (recorded here: the test process goes on).
    QVERIFY(click(QStringLiteral("Retry")));
    QVERIFY(KyWait::until([&]() { return quits > 0; }, HangMs));
    QCOMPARE(quits, 1);
    QVERIFY(KyWait::until([]() { return ModalsHandler::getInstance()->openedModals().isEmpty(); }, 5000));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QFileInfo(opened.first()).fileName(), QString("di-zorurev_2.9.0.deb"));
    QFile written(opened.first());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == installer);
    QDir(QFileInfo(opened.first()).absolutePath()).removeRecursively();
    KyInstallerOpener::setOpener({});
}

void TestUpdateEndToEnd::instrumentFirmwareAfterLogin()
{
    // The application is now up to date on the server.
    m_service->control(QStringLiteral("clear_releases"), QJsonObject{{"project", "di-zorurev"}});
    // The account, and a di-ridev I of its own with an older firmware plugged in before login.
    const int userId = m_service->addUser(QStringLiteral("dora"), QStringLiteral("first pass"),
                                          QStringLiteral("dora@studio.online"));
    QVERIFY(userId > 0);
    KySimBus::instance().install(true);
    m_instrument = std::make_shared<KySimInstrument>(KySimInstrument::Model_S, 1, 512, 512);
    const std::shared_ptr<KySimInstrument> &instrument = m_instrument;
    instrument->setLogging(false);
    instrument->setRegister(UsbMessages::INFORMATIONS_USERID, padded(QByteArray::number(userId), 16));
    instrument->setRegister(UsbMessages::INFORMATIONS_USER, padded("dora", 16));
    instrument->setApiVersion(2, 0);
    instrument->setFirmware(2, 3, 1);
    instrument->setFirmwareAfterFlash(2, 3, 2);

    // Its firmware release: one application image in parts.
    const QString project =
        KyZidurFirmwareUpdate::projectName(KyZidurFirmwareUpdate::firmwareProject(KyDevice::Type_KyZidurS));
    const QByteArray image = publish(
        QJsonObject{
            {"project", project}, {"version", "2.3.2"}, {"changelog", "Steadier pads.\nQuicker start."}},
        QStringLiteral("firmware.bin"), QStringLiteral("Firmware"), 50000, 11, 20000);
    QVERIFY(!image.isEmpty());
    KySimBus::instance().plug(instrument);

    // Log in as a user of an existing account would.
    MainManager *manager = MainManager::getInstance();
    manager->loginManager()->askLogin();
    QVERIFY(waitForModal(QStringLiteral("Login to di-zorurev")));
    QVERIFY(typeInto(QStringLiteral("loginField"), QStringLiteral("dora")));
    QVERIFY(typeInto(QStringLiteral("passwordField"), QStringLiteral("first pass")));
    screenshot(QStringLiteral("login"));
    QVERIFY(click(QStringLiteral("Ok")));
    QVERIFY(KyWait::until([&]() { return manager->loginManager()->isUserLoggedIn(); }, 20000));

    // The instrument is seen, checked and offered its newer firmware: a patch release comes as a
    // notification, which names the unnamed instrument by its serial number; its "Yes" brings
    // the question, under the same title.
    const QString offer =
        QStringLiteral("A new update is available for %1").arg(QString::fromStdString(instrument->serial));
    QQuickWindow *window = manager->window();
    Notification *notification = nullptr;
    QVERIFY(KyWait::until(
        [&]() {
            const QList<Notification *> all =
                NotificationHandler::getInstance()->findChildren<Notification *>();
            for (Notification *n : all)
                if (n->getOpened() && n->getText().startsWith("A new update is available for"))
                    notification = n;
            return notification != nullptr;
        },
        HangMs));
    QCOMPARE(notification->getText(), offer);
    // Its "Yes" in the notification's box.
    QQuickItem *yes = nullptr;
    QVERIFY(KyWait::until(
        [&]() {
            yes = WindowDriver::findLast(window, [&](QQuickItem *i) {
                if (i->property("text").toString() != QLatin1String("Yes") || !WindowDriver::shown(i))
                    return false;
                for (QQuickItem *a = i; a; a = a->parentItem())
                    if (a->property("cppObj").value<QObject *>() == notification)
                        return true;
                return false;
            });
            return yes != nullptr;
        },
        10000));
    screenshot(QStringLiteral("firmware-notification"));
    // The va-reze check of the login can put its own modal over the window for a moment: a click
    // it took is given again while the notification still shows, as a user would.
    QPointer<QQuickItem> yesButton = yes;
    bool offered = false;
    for (int attempt = 0; attempt < 3 && !offered; ++attempt) {
        if (yesButton && WindowDriver::shown(yesButton))
            QVERIFY(WindowDriver::clickOn(window, yesButton));
        offered = waitForModal(offer, 20000);
    }
    QVERIFY(offered);
    screenshot(QStringLiteral("firmware-offer"));
    QVERIFY(click(QStringLiteral("Yes")));

    // Downloaded, verified, handed to the device worker: the instrument receives the image and
    // restarts with the new version.
    QVERIFY(KyWait::until([&]() { return !instrument->installedFirmware().isEmpty(); }, HangMs));
    screenshot(QStringLiteral("firmware-installing"));
    QCOMPARE(instrument->installedFirmware().value(UsbMessages::UPDATE_APPLICATIONCODE), image);
    QVERIFY(KyWait::until([&]() { return instrument->reboots() > 0; }, HangMs));
    // Seen again with 2.3.2, it is checked once more and found up to date: no offer stays up.
    QVERIFY(KyWait::until([]() { return ModalsHandler::getInstance()->openedModals().isEmpty(); }, HangMs));
    screenshot(QStringLiteral("after-restart"));
}

void TestUpdateEndToEnd::soundbankInstallationRereadsLists()
{
    // A newer soundbank for the di-ridev I (the instrument reports 12), its version in its header.
    const QString project = VersionChecker::projectToString(VersionChecker::Project_KyZidurSSoundbank);
    const QByteArray image =
        publish(QJsonObject{{"project", project}, {"version", "13.0.0"}, {"changelog", "Brighter pianos."}},
                QStringLiteral("soundbank.bin"), QStringLiteral("Soundbank"), 40000, 13, 0, nullptr,
                KySimInstrument::soundbankImage(13, 8));
    QVERIFY(!image.isEmpty());

    // The instrument, holding two ky-musics, is plugged in again: seen anew, its firmware up to
    // date, it is offered the soundbank.
    MainManager *manager = MainManager::getInstance();
    const QString serial =
        QString::fromLatin1(m_instrument->registerBytes(UsbMessages::INFORMATIONS_SN)).remove(QChar('\0'));
    QVERIFY(!serial.isEmpty());
    // Unplugged at the first moment it is not busy, as a user who sees it idle would: the reading
    // after its restart may still have steps to go, which stop at once and let it go.
    QVERIFY(KyWait::until([&]() { return ProgramSession::instrumentReady(serial); }, HangMs));
    KySimBus::instance().unplug(m_instrument);
    QVERIFY(KyWait::until([&]() { return !manager->musicManager()->getKyZidurMusicModel(serial); }, HangMs));
    const QStringList titles{"Morning loop", "Night drive"};
    for (int i = 0; i < titles.size(); ++i) {
        KyMusic music;
        music.setSongName(titles.at(i));
        music.setTempo(100);
        m_instrument->setMusic(2 * i + 1, music.toKyMusicBinary());
    }
    KySimBus::instance().plug(m_instrument);
    QVERIFY(KyWait::until(
        [&]() {
            const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
            return !opened.isEmpty() && opened.first()->title().startsWith("A new update is available for") &&
                   opened.first()->title().contains("soundbank");
        },
        HangMs));
    screenshot(QStringLiteral("soundbank-offer"));
    QVERIFY(click(QStringLiteral("Yes")));
    QVERIFY(KyWait::until([&]() { return m_instrument->soundbank() == image; }, HangMs));

    // Afterwards the instrument's lists are read again: the ky-musics by their names, the slots
    // the soundbank emptied as empty and counted as such.
    auto *musics = qobject_cast<KyMusicModel *>(manager->musicManager()->getKyZidurMusicModel(serial));
    QVERIFY(musics);
    QVERIFY(KyWait::until(
        [&]() {
            return musics->objectAt(1) && musics->objectAt(1)->displayString() == titles.at(0) &&
                   musics->objectAt(3) && musics->objectAt(3)->displayString() == titles.at(1);
        },
        HangMs));
    QVERIFY(musics->objectAt(0)->isEmpty());
    auto *sounds = qobject_cast<KySoundModel *>(manager->soundManager()->getDeviceSoundModel(serial));
    QVERIFY(sounds);
    QVERIFY(KyWait::until([&]() { return sounds->objectAt(0) && sounds->objectAt(0)->isEmpty(); }, HangMs));
    QVERIFY(KyWait::until([&]() { return sounds->rows() == 0; }, HangMs));
    screenshot(QStringLiteral("after-soundbank"));

    // Plugged in again, the instrument reports the soundbank it now holds: checked as 13, it is
    // up to date and offered nothing. The installation's own run ends first: a check of its that
    // reached the service after the reset would count as one of the instrument plugged in again.
    const auto soundbankDialogs = [&]() {
        return manager->soundManager()->findChildren<SoundbankUpdateDialog *>().size();
    };
    QVERIFY(KyWait::until(
        [&]() { return ProgramSession::instrumentReady(serial) && soundbankDialogs() == 0; }, HangMs));
    m_service->reset();
    KySimBus::instance().unplug(m_instrument);
    QVERIFY(KyWait::until([&]() { return !manager->soundManager()->getDeviceSoundModel(serial); }, HangMs));
    KySimBus::instance().plug(m_instrument);
    const QString asked = QStringLiteral("project=") + QString::fromLatin1(QUrl::toPercentEncoding(project));
    const auto soundbankChecks = [&]() {
        QStringList versions;
        for (const QJsonValue &request : m_service->requests()) {
            const QString query = request.toObject().value("query").toString();
            if (request.toObject().value("path").toString().contains("versions") && query.contains(asked))
                versions << QUrlQuery(query).queryItemValue(QStringLiteral("version"));
        }
        return versions;
    };
    QVERIFY(KyWait::until([&]() { return !soundbankChecks().isEmpty(); }, HangMs));
    QVERIFY(KyWait::until([&]() { return soundbankDialogs() == 0; }, HangMs));
    QVERIFY2(soundbankChecks() == QStringList{"13.0.0"},
             qPrintable(soundbankChecks().join(QStringLiteral(", "))));
    const QList<ModalWindow *> shown = ModalsHandler::getInstance()->openedModals();
    for (ModalWindow *modal : shown)
        QVERIFY2(!modal->title().contains("soundbank"), qPrintable(modal->title()));
    screenshot(QStringLiteral("soundbank-up-to-date"));
}

void TestUpdateEndToEnd::cleanupTestCase()
{
    ProgramSession::closeProgram();
    m_service.reset();
}

QTEST_MAIN(TestUpdateEndToEnd)
#include "tst_update_e2e.moc"
