// An association made while the web service cannot be reached, through the real window against
// the local test service and a simulated di-radud, once in English and once in French
// (KY_TEST_LOCALE). The service goes down after the login; a new instrument is associated and
// named "Atelier": the dialogue says the account will be told when the service answers, not that
// it already is, and the instrument's own texts elide in French ("d'Atelier"). Once the service is
// back the record goes to it without a new start, and the memory map that waited for it is
// accepted. Then "Check update" on the instrument answers that it is up-to-date without an empty
// box for a change log. Screenshots in the folder KY_SCREENSHOT_DIR names.
#include "../network/LocalService.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/UrlRecorder.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "DeviceListModel.h"
#include "DeviceManager.h"
#include "KyDeviceObject.h"
#include "KyNamedText.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "RequestHandler.h"
#include "ThreadWeb.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "offline-pass";
const QString Serial = QStringLiteral("SIMOFF000001");
const QString Name = QStringLiteral("Atelier");

QString locale()
{
    return qEnvironmentVariable("KY_TEST_LOCALE", QStringLiteral("en_US"));
}

QString shown(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

using namespace WindowDriver;
using ProgramSession::titles;
using ProgramSession::waitTitle;

class TestDeviceOffline : public QObject, WindowFixture
{
    Q_OBJECT

    Screenshots m_shots{QStringLiteral("device-offline-") + locale()};
    UrlRecorder m_browser;
    int m_aliceId = 0;
    std::shared_ptr<KySimInstrument> m_sim;
    QStringList m_notes;
    // The memory maps the service accepted, as the web worker reports them.
    int m_mappingsAccepted = 0;

    void shot(const QString &name) { QVERIFY(m_shots.take(m_window, name, 300)); }
    QString topText() const
    {
        const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
        return opened.isEmpty() ? QString()
                                : opened.first()->bodyData().value(QStringLiteral("text")).toString();
    }
    // The requests the service received on `path`, in order.
    QList<QJsonObject> requestsTo(const QString &path)
    {
        QList<QJsonObject> found;
        for (const QJsonValue &request : m_service.requests()) {
            if (request.toObject().value(QStringLiteral("path")).toString() == path)
                found << request.toObject();
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        m_aliceId = addAccount(QStringLiteral("alice"), Password);
        QVERIFY(m_aliceId > 0);
        m_browser.handle({QStringLiteral("https")});
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [this](Notification *note) { m_notes << note->property("text").toString(); });
        connect(ThreadWeb::getInstance(), &ThreadWeb::operationFinished, this,
                [this](int type, bool success) {
                    if (type == RequestHandler::RequestType_SetKyZidurMemoryMapping && success)
                        ++m_mappingsAccepted;
                });
        QVERIFY(startProgram(
            Options().language(locale()).logIn(QStringLiteral("alice"), Password).timeout(WaitMs)));
        QVERIFY(ProgramSession::openPageShown(m_window, "deviceButton", WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    void associationWhileTheServiceIsDown()
    {
        m_service.stop();
        m_sim = simInstrument(KySimInstrument::Model_S, Serial.toLatin1());
        m_sim->setSound(0, slotSoundImage());
        plugInstrument(m_sim);
        QVERIFY(waitTitle(
            shown("RegisterDeviceHandler",
                  "A new di-radud has been detected.\nDo you want to associate it with your account?"),
            WaitMs));
        QVERIFY(clickText(m_window, shown("RegisterDeviceHandler", "Continue")));
        QVERIFY(waitTitle(shown("RegisterDeviceHandler", "Please give a name to your di-radud:")));
        QVERIFY(typeInto(m_window, QString(), Name));
        QVERIFY(clickText(m_window, shown("RegisterDeviceHandler", "Continue")));
        QVERIFY(waitTitle(shown("RegisterDeviceHandler", "Thank you!")));
        QVERIFY(clickText(m_window, shown("RegisterDeviceHandler", "Done")));

        // Written into the instrument, and said as it is: the account will know once the service
        // answers.
        QVERIFY(waitTitle(shown("RegisterDeviceHandler", "Register succeeded!"), WaitMs));
        const QString said = topText();
        shot("associated-unheard");
        QVERIFY(clickText(m_window, shown("RegisterDeviceHandler", "Ok")));
        QVERIFY(waitTitle(QString()));
        QVERIFY(clickText(m_window, shown("RegisterDeviceHandler", "Cancel")));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
        QCOMPARE(said, KyNamedText::fill(shown("RegisterDeviceHandler",
                                               "You have associated the device %1 (%2). It "
                                               "will be told to your account when the service "
                                               "answers."),
                                         {Name, Serial}));
    }

    // The instrument's texts carry its new name, elided in French.
    void instrumentTextsElided()
    {
        QVERIFY(ProgramSession::instrumentsAtRest({Serial}, WaitMs));
        const QString reading = locale() == QLatin1String("fr_FR")
                                    ? QStringLiteral("Lecture des ky-musics d'Atelier")
                                    : QStringLiteral("Reading ky-musics from Atelier");
        QVERIFY2(m_notes.contains(reading), qPrintable(m_notes.join('\n')));
    }

    // The service back: the record and then the memory map go to it, without a new start.
    void sentOnceTheServiceAnswers()
    {
        QVERIFY(m_service.start());
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(QStringLiteral("api/setKyZidur")).isEmpty(), WaitMs);
        const QJsonObject record = requestsTo(QStringLiteral("api/setKyZidur")).first();
        QCOMPARE(LocalService::field(record, QStringLiteral("serial_number")), Serial);
        QCOMPARE(LocalService::field(record, QStringLiteral("user")), QString::number(m_aliceId));
        QTRY_VERIFY_WITH_TIMEOUT(m_mappingsAccepted >= 1, WaitMs);
        // The map went after the record the service had to know first.
        const QJsonArray all = m_service.requests();
        int recordAt = -1;
        int mappingAt = -1;
        for (int i = 0; i < all.size(); ++i) {
            const QString path = all.at(i).toObject().value(QStringLiteral("path")).toString();
            if (path == QLatin1String("api/setKyZidur") && recordAt < 0)
                recordAt = i;
            if (path == QLatin1String("api/setKyZidurMemoryMapping") && mappingAt < 0)
                mappingAt = i;
        }
        QVERIFY(recordAt >= 0 && mappingAt > recordAt);
        // The account lists the instrument.
        KyDeviceObject *row = m_manager->deviceManager()->getDeviceListModel()->getDevice(Serial);
        QVERIFY(row);
        QCOMPARE(row->ownerId(), m_aliceId);
    }

    // "Check update" answers that the instrument is up-to-date, with no empty change-log box.
    void upToDateWithoutAnEmptyBox()
    {
        QTRY_VERIFY_WITH_TIMEOUT(ProgramSession::instrumentReady(Serial), WaitMs);
        QVERIFY(hoverClick(m_window,
                           waitSettled([this] { return find(m_window, "checkUpdateButton"); }, WaitMs)));
        const QString upToDate =
            KyNamedText::fill(shown("KyZidurUpdateDialog", "Your di-radud %1 is up-to-date!"), {Name});
        QVERIFY(waitTitle(upToDate, WaitMs));
        shot("up-to-date");
        QQuickItem *logs = find(m_window, QStringLiteral("updateLogs"));
        QVERIFY2(!logs || !logs->isVisible(), "an empty change-log box under the answer");
        QVERIFY(clickText(m_window, shown("AbstractUpdateDialog", "Ok")));
        QTRY_VERIFY_WITH_TIMEOUT(titles().isEmpty(), WaitMs);
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestDeviceOffline>(argc, argv, ProgramSession::QuietExchanges);
}

#include "tst_device_offline_e2e.moc"
