// The instrument pages end to end, as a new user meets them: the real program (main manager,
// window, the three workers on their threads) against a simulated di-radud on the simulated bus
// and the local test web service. The user logs in through the real login dialogue; keys, clicks
// and native message boxes go through the real window. Each step is saved as a PNG in the folder
// given by KY_SCREENSHOT_DIR.
//
// Built twice, to keep each run short: the first flow associates a new instrument, looks at its
// memory map, renames it and has the association of another account's instrument refused; the second
// (KY_DEVICE_E2E_MAINTENANCE) erases an instrument of the account after two confirmations, dissociates it (a
// wrong, then the right password), unplugs it and dissociates another of the account's instruments remotely.
#include "../network/LocalService.h"
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/UrlRecorder.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KySimBus.h"
#include "MainManager.h"
#include "MemoryMapping.h"
#include "ModalsHandler.h"
#include "ThreadKyZidur.h"
#include "UsbMessages.h"

#include <QDesktopServices>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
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

std::shared_ptr<KySimInstrument> instrument(const QByteArray &serial, int ownerId = 0,
                                            const QByteArray &owner = QByteArray())
{
    auto sim = simInstrument(KySimInstrument::Model_S, serial, ownerId, owner,
                             ownerId ? QByteArray("Mine") : QByteArray());
    sim->setSound(0, slotSoundImage());
    return sim;
}

} // namespace

using namespace WindowDriver;
using ProgramSession::titles;
using ProgramSession::waitTitle;

class TestDeviceFlow : public QObject, WindowFixture
{
    Q_OBJECT

    UrlRecorder m_browser;
    int m_aliceId = 0;
    Screenshots m_shots{QStringLiteral(KY_SHOT_PREFIX)};
    std::shared_ptr<KySimInstrument> m_free;
    std::shared_ptr<KySimInstrument> m_owned;

    DeviceListModel *list() const { return m_manager->deviceManager()->getDeviceListModel(); }
    QQuickItem *item(const char *name) const { return m_window->findChild<QQuickItem *>(name); }

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name, 300)); }

    void key(Qt::Key k)
    {
        QTest::keyClick(m_window, k);
        QCoreApplication::processEvents();
    }

    // The row of the list that shows `name`.
    QQuickItem *listRow(const QString &name) const
    {
        return findAll(m_window,
                       [&](QQuickItem *candidate) {
                           return candidate->objectName() == QLatin1String("deviceRow") &&
                                  candidate->property("text").toString() == name;
                       })
            .value(0);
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
        // A click the busy window has not taken yet (a loaded machine) is given again, once the
        // earlier one has had its time: the toggle is clicked only while the part stays closed.
        const auto advanced = [page] { return page->property("advanced").toBool(); };
        for (int attempt = 0; attempt < 5 && !advanced(); ++attempt) {
            QVERIFY(clickOn(m_window, item("advancedToggle")));
            (void)KyWait::until(advanced, 3000);
        }
        QVERIFY(advanced());
    }

    // An instrument associated earlier from another computer (with alice's account unless told):
    // written through the web service's own API with the account's token.
    bool associateElsewhere(const QByteArray &serial, const QByteArray &name, const QString &user = "alice",
                            const QString &password = Password, int userId = 0)
    {
        const QString token = m_service.tokenFor(user, password);
        QNetworkAccessManager network;
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const QList<QPair<QByteArray, QByteArray>> fields = {
            {"serial_number", serial},
            {"user", QByteArray::number(userId ? userId : m_aliceId)},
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

    // Clicks a page button until `opened` holds, as a user clicks again when nothing happened:
    // the page disables its buttons for a moment whenever the instrument is being read.
    bool clickUntil(const QString &name, const std::function<bool()> &opened)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!clickText(m_window, name))
                return false;
            if (KyWait::until(opened, 3000))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount("alice", Password);
        QVERIFY(m_aliceId > 0);
        m_browser.handle({QStringLiteral("https")});
        // An instrument of the account, associated earlier on another computer, not plugged here.
        QVERIFY(associateElsewhere("SIMR0009", "Studio"));

        // A new user with an account on the web service: the welcome, then the login dialogue.
        QVERIFY(startProgram(Options().logIn("alice", Password, [this] { shot("login"); }).timeout(WaitMs)));

        // The di-radud page.
        QVERIFY(ProgramSession::openPageShown(m_window, "deviceButton"));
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
        QVERIFY(clickText(m_window, "Continue"));
        QVERIFY(waitTitle("Please give a name to your di-radud:"));
        QVERIFY(typeInto(m_window, QString(), "Kiki"));
        shot("association-name");
        QVERIFY(clickText(m_window, "Continue"));
        QVERIFY(waitTitle("Thank you!"));
        shot("association-summary");
        QVERIFY(clickText(m_window, "Done"));
        QVERIFY(waitTitle("Register succeeded!"));
        shot("association-result");
        QVERIFY(clickText(m_window, "Ok"));
        QVERIFY(waitTitle(""));
        QVERIFY(ModalsHandler::getInstance()
                    ->openedModals()
                    .first()
                    ->bodyData()
                    .value("text")
                    .toString()
                    .contains("The velto community"));
        shot("association-group-offer");
        QVERIFY(clickText(m_window, "Join the Group"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QCOMPARE(m_browser.urls(), QList<QUrl>{QUrl(DeviceManager::communityGroupUrl())});

        KyDeviceObject *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = list()->getDevice("SIMS0001")) && row->name() == "Kiki", WaitMs);
        QCOMPARE(row->owner(), QString("alice"));
        QCOMPARE(row->ownerId(), m_aliceId);
        QQuickItem *shownRow = nullptr;
        QTRY_VERIFY(shownRow = listRow("Kiki"));
        QVERIFY(!shownRow->property("italic").toBool());
        QVERIFY(clickOn(m_window, shownRow));
        shot("named-row");
    }

    void advancedSettingsAndMemoryMap()
    {
        KyDeviceObject *row = list()->getDevice("SIMS0001");
        QTRY_VERIFY_WITH_TIMEOUT(!row->memoryMapping().isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(row->connected() && !row->busy(), WaitMs);
        QVERIFY(clickOn(m_window, item("advancedToggle")));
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
        QTRY_VERIFY_WITH_TIMEOUT(device->connected() && !device->busy(), WaitMs);
        QQuickItem *field = typeInto(m_window, "nameField", "Lu");
        QVERIFY(field);
        // The instrument is read again while the user goes on typing: the field keeps what they
        // typed and keeps taking their keys.
        bool typedDuringRead = false;
        const QMetaObject::Connection typing =
            connect(device, &KyDeviceObject::busyChanged, this, [&](bool busy) {
                if (!busy || typedDuringRead)
                    return;
                typedDuringRead = true;
                typeText(m_window, "lu");
            });
        QMetaObject::invokeMethod(ThreadKyZidur::getInstance(), "importSoundsDisplayDataFromKyZidur",
                                  Qt::QueuedConnection, Q_ARG(QString, device->serialNumber()));
        QTRY_VERIFY_WITH_TIMEOUT(typedDuringRead, WaitMs);
        disconnect(typing);
        QCOMPARE(field->property("text").toString(), QString("Lulu"));
        QTRY_VERIFY_WITH_TIMEOUT(!device->busy(), WaitMs);
        QCOMPARE(field->property("text").toString(), QString("Lulu"));
        shot("name-typed-during-read");
        QVERIFY(clickText(m_window, "renameButton"));
        QTRY_COMPARE_WITH_TIMEOUT(device->name(), QString("Lulu"), WaitMs);
        QTRY_COMPARE(field->property("text").toString(), QString("Lulu"));
        QVERIFY(m_free->hasSound(0));
        shot("renamed");

        // Typed, then abandoned with Escape: the field shows the instrument's name again.
        QVERIFY(typeInto(m_window, "nameField", "Zed"));
        QCOMPARE(field->property("text").toString(), QString("Zed"));
        key(Qt::Key_Escape);
        QCOMPARE(field->property("text").toString(), QString("Lulu"));
        QCOMPARE(device->name(), QString("Lulu"));
    }

    // Another account's instrument, which lost its owner data (a repaired instrument, say) but
    // which the web service still holds for that account: the service's refusal shows, and
    // nothing is associated, neither on the instrument nor here nor on the service.
    void associationRefusedByTheService()
    {
        const int bobId = m_service.addUser("bob", "bob-pass", "bob@example.org");
        QVERIFY(bobId > 0);
        QVERIFY(associateElsewhere("SIMS0003", "Bobby", "bob", "bob-pass", bobId));
        auto theirs = instrument("SIMS0003");
        const QByteArray ownerBefore = theirs->registerBytes(UsbMessages::INFORMATIONS_USERID);
        const LogRecorder log;
        const int reportsBefore = requestsTo("api/setKyZidur").size();
        KySimBus::instance().plug(theirs);
        QVERIFY(
            waitTitle("A new di-radud has been detected.\nDo you want to associate it with your account?"));
        QVERIFY(clickText(m_window, "Continue"));
        QVERIFY(waitTitle("Please give a name to your di-radud:"));
        QVERIFY(typeInto(m_window, QString(), "Taken"));
        QVERIFY(clickText(m_window, "Continue"));
        QVERIFY(waitTitle("Thank you!"));
        QVERIFY(clickText(m_window, "Done"));
        QVERIFY(waitTitle("Register failed!"));
        QCOMPARE(ModalsHandler::getInstance()->openedModals().first()->bodyData().value("text").toString(),
                 QString("Forbidden: This instrument belongs to another account."));
        shot("association-refused");
        QVERIFY(clickText(m_window, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        // A refusal is no fault of the program: each refused report of the instrument (at its
        // detection, then the association's) is logged once, as a warning naming the
        // instrument and the service's reason.
        const QString reason = QStringLiteral("This instrument belongs to another account.");
        const QStringList faults = log.matching(QtCriticalMsg, reason) +
                                   log.matching(QtCriticalMsg, QStringLiteral("updateDeviceInfos"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        int reports = 0;
        for (const QJsonObject &sent : requestsTo("api/setKyZidur").mid(reportsBefore)) {
            for (const QJsonValue &part : sent.value("parts").toArray()) {
                const QJsonObject field = part.toObject();
                if (field.value("name").toString() == "serial_number" &&
                    field.value("value").toString() == "SIMS0003")
                    ++reports;
            }
        }
        QVERIFY(reports >= 1);
        const QStringList refusal = log.matching(QtWarningMsg, reason);
        QVERIFY2(refusal.size() == reports, qPrintable(refusal.join(QLatin1Char('\n'))));
        for (const QString &line : refusal)
            QVERIFY2(line.contains(QStringLiteral("SIMS0003")), qPrintable(line));

        QCOMPARE(theirs->registerBytes(UsbMessages::INFORMATIONS_USERID), ownerBefore);
        KyDeviceObject *row = list()->getDevice("SIMS0003");
        QVERIFY(row);
        QCOMPARE(row->ownerId(), 0);
        // The service still gives the instrument to bob.
        const QString bobToken = m_service.tokenFor("bob", "bob-pass");
        QNetworkAccessManager network;
        QNetworkRequest request(m_service.url("api/getProfile"));
        request.setRawHeader("Authorization", "Bearer " + bobToken.toUtf8());
        QNetworkReply *reply = network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(reply->readAll().contains("\"serial_number\": \"SIMS0003\""));
        delete reply;
        KySimBus::instance().unplug(theirs);
        QTRY_VERIFY_WITH_TIMEOUT(!list()->getDevice("SIMS0003"), WaitMs);
    }

    // The window closed while an instrument that is not the user's is plugged (its association
    // declined): it has no list in the libraries, which is as it should be, so the close logs
    // nothing critical, and no warning about that instrument.
    void closingWithAnInstrumentNotTheUsers()
    {
        auto other = instrument("SIMS0004");
        KySimBus::instance().plug(other);
        QVERIFY(
            waitTitle("A new di-radud has been detected.\nDo you want to associate it with your account?"));
        QVERIFY(clickText(m_window, "Cancel"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::instrumentReady("SIMS0004"), WaitMs);
        QCOMPARE(list()->getDevice("SIMS0004")->ownerId(), 0);
        shot("instrument-not-the-users");
        const LogRecorder log;
        QVERIFY(QMetaObject::invokeMethod(m_window, "close"));
        QVERIFY(ProgramSession::workersEnded(m_manager));
        // What the workers sent on their way out is handled too.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QStringList faults = log.matching(QtCriticalMsg, QString());
        for (const QString &line : log.matching(QtWarningMsg, QString()))
            if (line.contains(QStringLiteral("SIMS0004")) || line.contains(QStringLiteral("List not found")))
                faults << line;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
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
        QVERIFY(clickOn(m_window, shownRow));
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
        BoxAnswerer answerer(QMessageBox::Yes, [this](QMessageBox *box) {
            (void)m_shots.save(box->grab().toImage(), QStringLiteral("box"));
        });
        QVERIFY(clickUntil("eraseMemoryButton", [&] { return !answerer.seen.isEmpty(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!m_owned->hasSound(0), WaitMs);
        QCOMPARE(answerer.seen.size(), 2);
        // The instrument's name reaches the box escaped inside a paragraph, never as markup of its own.
        QCOMPARE(
            answerer.seen.at(0),
            QString("Confirm reset di-radud|<p>Are you sure that you want to erase the internal memory of "
                    "Mine?</p>"));
        QVERIFY(QString(answerer.seen.at(1))
                    .remove(QStringLiteral("<p>"))
                    .startsWith("Confirm again erasing internal memory|This will corrupt your soundbank."));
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
        QVERIFY(clickOn(m_window, shownRow));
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
        QVERIFY(typeInto(m_window, QString(), "not-the-password"));
        QVERIFY(clickText(m_window, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, "Password incorrect"), WaitMs);
        shot("dissociation-wrong-password");
        QCOMPARE(titles().value(0), QString("Please enter your password:"));
        QCOMPARE(list()->getDevice("SIMS0002")->ownerId(), m_aliceId);
        QVERIFY(typeInto(m_window, QString(), Password));
        QVERIFY(clickText(m_window, "Ok"));
        QVERIFY(waitTitle("Unregister succeeded!"));
        shot("dissociation-result");
        QVERIFY(clickText(m_window, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        // Freed on the instrument, in the list and on the web service.
        QTRY_VERIFY_WITH_TIMEOUT(
            list()->getDevice("SIMS0002") && list()->getDevice("SIMS0002")->ownerId() == 0, WaitMs);
        QCOMPARE(m_owned->registerBytes(UsbMessages::INFORMATIONS_USERID), padded("0", 16));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, "not associated"), WaitMs);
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
        QVERIFY(clickOn(m_window, studio));
        KyDeviceObject *device = list()->getDevice("SIMR0009");
        QVERIFY(device && !device->plugged());
        QCOMPARE(device->ownerId(), m_aliceId);
        showAdvanced();
        QTRY_VERIFY(find(m_window, "This di-radud is not plugged to your computer."));
        QQuickItem *dissociate = nullptr;
        QTRY_VERIFY((dissociate = item("dissociateButton")) && shown(dissociate) && dissociate->isEnabled());
        QCOMPARE(dissociate->property("text").toString(), QString("Dissociate from my account (remotely)"));
        reveal(dissociate);
        shot("account-instrument");
        QVERIFY(clickUntil("dissociateButton",
                           [] { return titles().value(0) == "Please enter your password:"; }));
        QVERIFY(waitTitle("Please enter your password:"));
        QVERIFY(typeInto(m_window, QString(), Password));
        QVERIFY(clickText(m_window, "Ok"));
        QVERIFY(waitTitle("Unregister succeeded!"));
        shot("remote-dissociation-result");
        QVERIFY(clickText(m_window, "Ok"));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        const QList<QJsonObject> sent = requestsTo("api/setDissociationScheduled");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(LocalService::field(sent.first(), "serial_number"), QString("SIMR0009"));
        QCOMPARE(LocalService::field(sent.first(), "value"), QString("true"));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_window, "dissocScheduledNote"), WaitMs);
        shot("remote-dissociation-scheduled");
    }

#endif

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("https");
        endProgram();
    }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestDeviceFlow>(argc, argv);
}

#include "tst_device_e2e.moc"
