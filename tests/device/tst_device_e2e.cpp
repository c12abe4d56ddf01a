// The instrument pages end to end, as a new user meets them: the real program (main manager,
// window, the three workers on their threads) against a simulated di-radud on the simulated bus
// and the local test web service. The user logs in through the real login dialogue; keys, clicks
// and native message boxes go through the real window. Each step is saved as a PNG in the folder
// given by KY_SCREENSHOT_DIR.
//
// Built twice, to keep each run short: the first flow associates a new instrument, looks at its
// memory map and renames it; the second (KY_DEVICE_E2E_MAINTENANCE) erases an instrument of the
// account after two confirmations, dissociates it (a wrong, then the right password), unplugs it
// and dissociates another of the account's instruments remotely.
#include "../network/LocalService.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "MemoryMapping.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadKyZidur.h"
#include "UsbMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef KY_DEVICE_E2E_MAINTENANCE
#define KY_SHOT_PREFIX "device-maintenance"
#else
#define KY_SHOT_PREFIX "device"
#endif

namespace {

constexpr int WaitMs = 30000;
const char *const Password = "secret-pass";

QByteArray padded(const QByteArray &text, int size)
{
    QByteArray bytes = text.left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// A small sound image as the instrument holds it: header block and 10 sample bytes.
QByteArray occupiedSlot()
{
    QByteArray image(1920 + 10, '\0');
    std::memcpy(image.data(), "INST", 4);
    qToLittleEndian<quint32>(quint32(image.size()), image.data() + 4);
    qToLittleEndian<quint32>(10u, image.data() + 32 + 48);
    std::memcpy(image.data() + 32, "Piano", 5);
    std::memcpy(image.data() + 32 + 1236, "Piano", 5);
    return image;
}

std::shared_ptr<KySimInstrument> instrument(const QByteArray &serial, int ownerId = 0,
                                            const QByteArray &owner = QByteArray())
{
    auto sim = std::make_shared<KySimInstrument>(KySimInstrument::Model_S, 1, 512, 512);
    sim->setLogging(false);
    sim->serial = serial.toStdString();
    sim->setRegister(UsbMessages::INFORMATIONS_SN, padded(serial, 16));
    if (ownerId) {
        sim->setRegister(UsbMessages::INFORMATIONS_USERID, padded(QByteArray::number(ownerId), 16));
        sim->setRegister(UsbMessages::INFORMATIONS_USER, padded(owner, 16));
        sim->setRegister(UsbMessages::INFORMATIONS_NAME, padded("Mine", 16));
    }
    sim->setSound(0, occupiedSlot());
    return sim;
}

QStringList titles()
{
    QStringList list;
    for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
        list << modal->title();
    return list;
}

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestDeviceFlow : public QObject
{
    Q_OBJECT

    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;
    UrlRecorder m_browser;
    int m_aliceId = 0;
    int m_shot = 0;
    std::shared_ptr<KySimInstrument> m_free;
    std::shared_ptr<KySimInstrument> m_owned;

    DeviceListModel *list() const { return m_manager->deviceManager()->getDeviceListModel(); }
    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(name); }

    void shot(const QString &name)
    {
        const QByteArray dir = qgetenv("KY_SCREENSHOT_DIR");
        QTest::qWait(300); // the modal views fade in
        if (dir.isEmpty())
            return;
        const QImage image = m_window->grabWindow();
        QVERIFY(image.save(QStringLiteral("%1/" KY_SHOT_PREFIX "-%2-%3.png")
                               .arg(QString::fromLocal8Bit(dir))
                               .arg(++m_shot, 2, 10, QLatin1Char('0'))
                               .arg(name)));
    }

    void key(Qt::Key k)
    {
        QTest::keyClick(m_window, k);
        QCoreApplication::processEvents();
    }

    void typeText(const QString &text)
    {
        for (const QChar ch : text)
            QTest::keyClick(m_window, ch.toLatin1());
    }

    void clickItem(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The native message boxes a click opens are answered by a timer: the click that opens them
    // only returns once they are answered (the asking side waits in a local event loop), so
    // the test cannot answer them from its own next line. Each box is saved as a PNG, then
    // answered with `button`; returns the titles and texts seen, in order.
    class BoxAnswerer
    {
    public:
        BoxAnswerer(TestDeviceFlow *test, QMessageBox::StandardButton button)
        {
            QObject::connect(&m_timer, &QTimer::timeout, [this, test, button] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    auto *box = qobject_cast<QMessageBox *>(widget);
                    if (!box || !box->isVisible() || m_answered.contains(box) || !box->button(button))
                        continue;
                    m_answered << box;
                    seen << box->windowTitle() + QLatin1Char('|') + box->text();
                    test->saveImage(box->grab().toImage(), QStringLiteral("box"));
                    QTest::mouseClick(box->button(button), Qt::LeftButton);
                }
            });
            m_timer.start(150);
        }
        QStringList seen;

    private:
        QTimer m_timer;
        QList<QPointer<QMessageBox>> m_answered;
    };

    void saveImage(const QImage &image, const QString &name)
    {
        const QByteArray dir = qgetenv("KY_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        image.save(QStringLiteral("%1/" KY_SHOT_PREFIX "-%2-%3.png")
                       .arg(QString::fromLocal8Bit(dir))
                       .arg(++m_shot, 2, 10, QLatin1Char('0'))
                       .arg(name));
    }

    // The row of the list that shows `name`.
    QQuickItem *listRow(const QString &name) const
    {
        QList<QQuickItem *> found;
        collect(
            m_window->contentItem(),
            [&](QQuickItem *candidate) {
                return candidate->objectName() == QLatin1String("deviceRow") &&
                       candidate->property("text").toString() == name;
            },
            &found);
        return found.value(0);
    }

    // Scrolls the page that holds `target` until it is inside the window, as a user would.
    void reveal(QQuickItem *target)
    {
        QVERIFY(target);
        for (QQuickItem *i = target->parentItem(); i; i = i->parentItem()) {
            if (!QByteArray(i->metaObject()->className()).startsWith("QQuickFlickable"))
                continue;
            const qreal top =
                target->mapToItem(i->property("contentItem").value<QQuickItem *>(), QPointF()).y();
            const qreal contentY = i->property("contentY").toReal();
            if (top < contentY || top + target->height() > contentY + i->height())
                i->setProperty("contentY", qMax<qreal>(0, top - i->height() / 2));
            QTest::qWait(100);
            return;
        }
    }

    void showAdvanced()
    {
        QQuickItem *page = item("devicePage");
        if (!page->property("advanced").toBool())
            clickItem(item("advancedToggle"));
        QTRY_VERIFY(page->property("advanced").toBool());
    }

    // The account's other instrument, associated earlier from another computer: written through
    // the web service's own API with the account's token.
    bool associateElsewhere(const QByteArray &serial, const QByteArray &name)
    {
        const QString token = m_service.tokenFor("alice", Password);
        QNetworkAccessManager network;
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const QList<QPair<QByteArray, QByteArray>> fields = {{"serial_number", serial},
                                                             {"user", QByteArray::number(m_aliceId)},
                                                             {"name", name},
                                                             {"version", "1.2.0"}};
        for (const auto &field : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(QString::fromLatin1(field.first)));
            part.setBody(field.second);
            form->append(part);
        }
        QNetworkRequest request(m_service.url("api/setKyZidur"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = network.post(request, form);
        form->setParent(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        const bool ok = finished.wait(10000) && reply->error() == QNetworkReply::NoError;
        delete reply;
        return ok;
    }

    // The requests the service received on `path`.
    QList<QJsonObject> requestsTo(const QString &path)
    {
        QList<QJsonObject> found;
        const QJsonArray all = m_service.requests();
        for (const QJsonValue &value : all) {
            if (value.toObject().value("path").toString() == path)
                found << value.toObject();
        }
        return found;
    }

    // Shown on screen: every ancestor visible and opaque, a size of its own.
    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() <= 0.0)
                return false;
        }
        return item->width() > 0 && item->height() > 0;
    }

    static void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &match,
                        QList<QQuickItem *> *found)
    {
        for (QQuickItem *child : root->childItems()) {
            if (match(child) && shown(child))
                found->append(child);
            collect(child, match, found);
        }
    }

    // The last shown item (dialogs lie on top, along the visual tree) whose text or objectName
    // is `key`, or of the class `className` when key is empty.
    QQuickItem *find(const QString &key, const char *className = nullptr) const
    {
        QList<QQuickItem *> found;
        collect(
            m_window->contentItem(),
            [&](QQuickItem *candidate) {
                if (className && !QByteArray(candidate->metaObject()->className()).startsWith(className))
                    return false;
                return key.isEmpty() || candidate->objectName() == key ||
                       candidate->property("text").toString() == key;
            },
            &found);
        return found.isEmpty() ? nullptr : found.last();
    }

    // Clicks the shown item that reads `text` (or is named so) once the dialog has faded in.
    bool clickButton(const QString &text)
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = find(text)) != nullptr && found->isEnabled(); }, 10000))
            return false;
        QTest::qWait(400);
        clickItem(found);
        QTest::qWait(50);
        return true;
    }

    // Clicks a page button until `opened` holds, as a user clicks again when nothing happened:
    // the page disables its buttons for a moment whenever the instrument is being read.
    bool clickUntil(const QString &name, const std::function<bool()> &opened)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!clickButton(name))
                return false;
            if (QTest::qWaitFor(opened, 3000))
                return true;
        }
        return false;
    }

    // Types into a shown text field (by name, or the top dialog's field), replacing its text.
    bool typeInto(const QString &field, const QString &text)
    {
        QQuickItem *found = nullptr;
        if (!QTest::qWaitFor([&] { return (found = find(field, field.isEmpty() ? "TextField" : nullptr)); },
                             10000))
            return false;
        clickItem(found);
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        typeText(text);
        return true;
    }

    // The dialog's title shows, and the dialog has faded in.
    bool waitTitle(const QString &title)
    {
        const bool ok = QTest::qWaitFor([&] { return titles().value(0) == title; }, WaitMs);
        QTest::qWait(600);
        return ok;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        qputenv("KY_LOCAL_SERVICE_URL", m_service.baseUrl().toString().toUtf8());
        m_aliceId = m_service.addUser("alice", Password, "alice@example.org");
        QVERIFY(m_aliceId > 0);
        QDesktopServices::setUrlHandler("https", &m_browser, "open");
        KySimBus::instance().install(true);
        // An instrument of the account, associated earlier on another computer, not plugged here.
        QVERIFY(associateElsewhere("SIMR0009", "Studio"));

        m_manager = MainManager::getInstance();
        m_manager->init(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
        m_window = m_manager->window();
        QVERIFY(m_window);
        m_window->resize(1400, 1000);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // The soundbank check belongs to the sound library; here it ends at once.
        connect(ThreadKyZidur::getInstance(), &ThreadKyZidur::checkSoundbankUpdate,
                ThreadKyZidur::getInstance(), &ThreadKyZidur::handleSoundbankUpdateDone);

        // A new user with an account on the web service: the welcome, then the login dialogue.
        QVERIFY(waitTitle("Welcome to di-zorurev!"));
        QVERIFY(clickButton("I already have an account"));
        QVERIFY(waitTitle("Login to di-zorurev"));
        QVERIFY(typeInto("loginField", "alice"));
        QVERIFY(typeInto("passwordField", Password));
        shot("login");
        QVERIFY(clickButton("Ok"));
        LoginManager *login = m_manager->loginManager();
        QTRY_VERIFY_WITH_TIMEOUT(login->isUserLoggedIn() && login->isLoggedInToNetwork(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);

        // The di-radud page.
        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        clickItem(menu->property("deviceButton").value<QQuickItem *>());
        QTRY_VERIFY(item("devicePage")->isVisible());
        shot("logged-in");
    }

#ifndef KY_DEVICE_E2E_MAINTENANCE
    void associateANewInstrument()
    {
        m_free = instrument("SIMS0001");
        KySimBus::instance().plug(m_free);
        QVERIFY(
            waitTitle("A new di-radud has been detected.\nDo you want to associate it with your account?"));
        shot("association-question");
        QVERIFY(clickButton("Continue"));
        QVERIFY(waitTitle("Please give a name to your di-radud:"));
        QVERIFY(typeInto(QString(), "Kiki"));
        shot("association-name");
        QVERIFY(clickButton("Continue"));
        QVERIFY(waitTitle("Thank you!"));
        shot("association-summary");
        QVERIFY(clickButton("Done"));
        QVERIFY(waitTitle("Register succeeded!"));
        shot("association-result");
        QVERIFY(clickButton("Ok"));
        QVERIFY(waitTitle(""));
        QVERIFY(ModalsHandler::getInstance()
                    ->openedModals()
                    .first()
                    ->bodyData()
                    .value("text")
                    .toString()
                    .contains("The velto community"));
        shot("association-group-offer");
        QVERIFY(clickButton("Join the Group"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QCOMPARE(m_browser.urls, QList<QUrl>{QUrl(DeviceManager::communityGroupUrl())});

        KyDeviceObject *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = list()->getDevice("SIMS0001")) && row->name() == "Kiki", WaitMs);
        QCOMPARE(row->owner(), QString("alice"));
        QCOMPARE(row->ownerId(), m_aliceId);
        QQuickItem *shownRow = nullptr;
        QTRY_VERIFY(shownRow = listRow("Kiki"));
        QVERIFY(!shownRow->property("italic").toBool());
        clickItem(shownRow);
        shot("named-row");
    }

    void advancedSettingsAndMemoryMap()
    {
        KyDeviceObject *row = list()->getDevice("SIMS0001");
        QTRY_VERIFY_WITH_TIMEOUT(!row->memoryMapping().isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(row->connected() && !row->busy(), WaitMs);
        clickItem(item("advancedToggle"));
        auto *mapping = qobject_cast<MemoryMapping *>(item("memoryMapping"));
        QTRY_VERIFY(mapping && mapping->isVisible() && mapping->height() > 0);
        QVERIFY(mapping->totalUsedSpace() > 0);
        const QPointF inside = mapping->mapToScene(QPointF(3, mapping->height() / 2));
        QTest::mouseMove(m_window, inside.toPoint());
        // The hover text does not follow a synthesized move reliably under Xvfb: only shown here.
        QTest::qWait(300);
        shot("memory-map-hover");
    }

    void rename()
    {
        KyDeviceObject *device = list()->getDevice("SIMS0001");
        // While the instrument is read after its association the field shows its name again and
        // the button is disabled for a moment: the user types and clicks once more.
        for (int attempt = 0; attempt < 5 && device->name() != "Lulu"; ++attempt) {
            QTRY_VERIFY_WITH_TIMEOUT(device->connected() && !device->busy(), WaitMs);
            QVERIFY(typeInto("nameField", "Lulu"));
            if (clickButton("renameButton"))
                (void)QTest::qWaitFor([device] { return device->name() == "Lulu"; }, 5000);
        }
        QCOMPARE(device->name(), QString("Lulu"));
        QVERIFY(m_free->hasSound(0));
        shot("renamed");
    }

#endif

#ifdef KY_DEVICE_E2E_MAINTENANCE
    void plugOwnInstrument()
    {
        // The account's instrument, already associated, plugged in: listed under its name at once.
        m_owned = instrument("SIMS0002", m_aliceId, "alice");
        KySimBus::instance().plug(m_owned);
        KyDeviceObject *device = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((device = list()->getDevice("SIMS0002")) && device->connected(), WaitMs);
        QCOMPARE(device->name(), QString("Mine"));
        QCOMPARE(device->ownerId(), m_aliceId);
        QQuickItem *shownRow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shownRow = listRow("Mine"), WaitMs);
        QVERIFY(!shownRow->property("italic").toBool());
        clickItem(shownRow);
        QTRY_VERIFY_WITH_TIMEOUT(!list()->getDevice("SIMS0002")->memoryMapping().isEmpty(), WaitMs);
    }

    void eraseWithTwoYes()
    {
        KyDeviceObject *device = list()->getDevice("SIMS0002");
        QTRY_VERIFY_WITH_TIMEOUT(device->connected() && !device->busy(), WaitMs);
        QVERIFY(m_owned->hasSound(0));
        showAdvanced();
        QQuickItem *erase = item("eraseMemoryButton");
        reveal(erase);
        shot("erase-button");
        const int rebootsBefore = m_owned->reboots();
        BoxAnswerer answerer(this, QMessageBox::Yes);
        QVERIFY(clickUntil("eraseMemoryButton", [&] { return !answerer.seen.isEmpty(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!m_owned->hasSound(0), WaitMs);
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(
            answerer.seen.at(0),
            QString(
                "Confirm reset di-radud|Are you sure that you want to erase the internal memory of Mine?"));
        QVERIFY(answerer.seen.at(1).startsWith(
            "Confirm again erasing internal memory|This will corrupt your soundbank."));
        // The instrument restarts and is seen again, its name and owner kept.
        QTRY_VERIFY_WITH_TIMEOUT(m_owned->reboots() > rebootsBefore, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            (device = list()->getDevice("SIMS0002")) && device->connected() && !device->busy(), WaitMs);
        QCOMPARE(device->name(), QString("Mine"));
        QCOMPARE(device->ownerId(), m_aliceId);
        shot("erased");
    }

    void dissociateWithWrongThenRightPassword()
    {
        QQuickItem *shownRow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shownRow = listRow("Mine"), WaitMs);
        clickItem(shownRow);
        KyDeviceObject *device = list()->getDevice("SIMS0002");
        QTRY_VERIFY_WITH_TIMEOUT(device->connected() && !device->busy(), WaitMs);
        showAdvanced();
        QQuickItem *dissociate = nullptr;
        QTRY_VERIFY((dissociate = item("dissociateButton")) && shown(dissociate));
        QCOMPARE(dissociate->property("text").toString(), QString("Dissociate from my account"));
        reveal(dissociate);
        QVERIFY(clickUntil("dissociateButton",
                           [] { return titles().value(0) == "Please enter your password:"; }));
        QVERIFY(waitTitle("Please enter your password:"));
        QVERIFY(typeInto(QString(), "not-the-password"));
        QVERIFY(clickButton("Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(find("Password incorrect"), WaitMs);
        shot("dissociation-wrong-password");
        QCOMPARE(titles().value(0), QString("Please enter your password:"));
        QCOMPARE(list()->getDevice("SIMS0002")->ownerId(), m_aliceId);
        QVERIFY(typeInto(QString(), Password));
        QVERIFY(clickButton("Ok"));
        QVERIFY(waitTitle("Unregister succeeded!"));
        shot("dissociation-result");
        QVERIFY(clickButton("Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        // Freed on the instrument, in the list and on the web service.
        QTRY_VERIFY_WITH_TIMEOUT(
            list()->getDevice("SIMS0002") && list()->getDevice("SIMS0002")->ownerId() == 0, WaitMs);
        QCOMPARE(m_owned->registerBytes(UsbMessages::INFORMATIONS_USERID), padded("0", 16));
        QTRY_VERIFY_WITH_TIMEOUT(find("not associated"), WaitMs);
        shot("dissociated");
    }

    void unplug()
    {
        KySimBus::instance().unplug(m_owned);
        // An unplugged instrument of no account leaves the list; the account's own stays.
        QTRY_VERIFY_WITH_TIMEOUT(!list()->getDevice("SIMS0002"), WaitMs);
        QTRY_VERIFY(!listRow("Mine"));
        QVERIFY(listRow("Studio"));
        shot("unplugged");
    }

    void remoteDissociation()
    {
        QQuickItem *studio = listRow("Studio");
        QVERIFY(studio);
        QVERIFY(studio->property("italic").toBool());
        clickItem(studio);
        KyDeviceObject *device = list()->getDevice("SIMR0009");
        QVERIFY(device && !device->plugged());
        QCOMPARE(device->ownerId(), m_aliceId);
        showAdvanced();
        QTRY_VERIFY(find("This di-radud is not plugged to your computer."));
        QQuickItem *dissociate = nullptr;
        QTRY_VERIFY((dissociate = item("dissociateButton")) && shown(dissociate) && dissociate->isEnabled());
        QCOMPARE(dissociate->property("text").toString(), QString("Dissociate from my account (remotely)"));
        reveal(dissociate);
        shot("account-instrument");
        QVERIFY(clickUntil("dissociateButton",
                           [] { return titles().value(0) == "Please enter your password:"; }));
        QVERIFY(waitTitle("Please enter your password:"));
        QVERIFY(typeInto(QString(), Password));
        QVERIFY(clickButton("Ok"));
        QVERIFY(waitTitle("Unregister succeeded!"));
        shot("remote-dissociation-result");
        QVERIFY(clickButton("Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        const QList<QJsonObject> sent = requestsTo("api/setDissociationScheduled");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(LocalService::field(sent.first(), "serial_number"), QString("SIMR0009"));
        QCOMPARE(LocalService::field(sent.first(), "value"), QString("true"));
        QTRY_VERIFY_WITH_TIMEOUT(find("dissocScheduledNote"), WaitMs);
        shot("remote-dissociation-scheduled");
    }

#endif

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("https");
        if (m_manager) {
            m_manager->close();
            QTest::qWait(500);
        }
        KySimBus::instance().uninstall();
    }
};

int main(int argc, char *argv[])
{
    // A clean machine of its own: settings, library and logs go to a temporary home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("di-zorurev");
    QCoreApplication::setApplicationVersion("2.8.0");
    QCoreApplication::setOrganizationName("velto");
    TestDeviceFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_device_e2e.moc"
