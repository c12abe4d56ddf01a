// The instrument pages end to end, as a new user meets them: the real program (main manager,
// window, the three workers on their threads) against a simulated di-radud on the simulated bus
// and the local test web service. The user logs in through the real login dialogue; keys, clicks
// and native message boxes go through the real window. Each step is saved as a PNG in the folder
// given by KY_SCREENSHOT_DIR.
#include "../network/LocalService.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "LoginManager.h"
#include "KyServerConfig.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "MainManager.h"
#include "MemoryMapping.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadKyZidur.h"
#include "UsbMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>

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
        QVERIFY(image.save(QStringLiteral("%1/device-%2-%3.png")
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

    // Clicks "Yes" in the native message box as soon as it shows; returns its text.
    QString answerMessageBox(QMessageBox::StandardButton button)
    {
        QMessageBox *box = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    for (QWidget *widget : QApplication::topLevelWidgets()) {
                        if ((box = qobject_cast<QMessageBox *>(widget)) && box->isVisible())
                            return true;
                    }
                    return false;
                },
                WaitMs))
            return QString();
        const QString text = box->text();
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 5000))
            return QString();
        return text;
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

    static void collect(QQuickItem *root, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> *found)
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
                return key.isEmpty() || candidate->objectName() == key || candidate->property("text").toString() == key;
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
        connect(ThreadKyZidur::getInstance(), &ThreadKyZidur::checkSoundbankUpdate, ThreadKyZidur::getInstance(),
                &ThreadKyZidur::handleSoundbankUpdateDone);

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

    void associateANewInstrument()
    {
        m_free = instrument("SIMS0001");
        KySimBus::instance().plug(m_free);
        QVERIFY(waitTitle("A new di-radud has been detected.\nDo you want to associate it with your account?"));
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
        QVERIFY(ModalsHandler::getInstance()->openedModals().first()->bodyData().value("text").toString().contains(
            "The velto community"));
        shot("association-group-offer");
        QVERIFY(clickButton("Join the Group"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QCOMPARE(m_browser.urls, QList<QUrl>{QUrl(DeviceManager::communityGroupUrl())});

        KyDeviceObject *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = list()->getDevice("SIMS0001")) && row->name() == "Kiki", WaitMs);
        QCOMPARE(row->owner(), QString("alice"));
        QCOMPARE(row->ownerId(), m_aliceId);
        QQuickItem *shownRow = nullptr;
        QTRY_VERIFY((shownRow = find("deviceRow")) && shownRow->property("text").toString() == "Kiki");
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
        QVERIFY(typeInto("nameField", "Lulu"));
        QVERIFY(clickButton("renameButton"));
        QTRY_COMPARE_WITH_TIMEOUT(list()->getDevice("SIMS0001")->name(), QString("Lulu"), WaitMs);
        QVERIFY(m_free->hasSound(0));
        shot("renamed");
    }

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
