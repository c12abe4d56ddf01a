/*
 * Runs the firmware update flow of a fake instrument against a local update service and fake
 * views, then compares the boxes shown, the objects built and the requests sent. A test sets up
 * the instrument and queues the answers to the boxes before it calls the flow, because the boxes
 * are answered while that call runs. A check that starts leaves a dialog and a handler as children
 * of the owner object, where the tests look them up. Its request goes out later, so the tests wait
 * for it to reach the service. The service lives for the whole run, while the views and the owner
 * are built anew for each row.
 */
#include "../support/KyWait.h"
#include "KyServerConfig.h"
#include "KyUpdateContext.h"
#include "KyZidurFirmwareUpdate.h"
#include "KyZidurUpdateDialog.h"
#include "LocalService.h"
#include "UpdateHandler.h"
#include "UpdateTestSupport.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// An instrument row as the instrument list gives it, with the getters the flow reads.
class FakeInstrument : public QObject
{
    Q_OBJECT
public:
    KyDevice::Type type() const { return m_type; }
    QString serialNumber() const { return m_serial; }
    QString name() const { return m_name; }
    // An empty name falls back to the serial number, which is why the boxes expected in
    // launchUpdate_data name the instrument KT2S0001234.
    QString displayName() const { return m_name.isEmpty() ? m_serial : m_name; }
    Version version() const { return m_version; }
    Version apiVersion() const { return m_api; }
    bool isInFlashMeState() const { return m_flashMe; }

    // The defaults describe an instrument that passes the API and version checks without a box, so
    // a test changes just the field it is about.
    KyDevice::Type m_type = KyDevice::Type_KyZidurS;
    QString m_serial = QStringLiteral("KT2S0001234");
    QString m_name;
    Version m_version{2, 3, 1};
    Version m_api{2, 0, 0};
    bool m_flashMe = false;
};

} // namespace

// The firmware check of one instrument and the re-flash of its audio firmware: which box the
// user gets, whether a check goes to the update server and with which query.
class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test calls the _data slot first, then the slot of the same name once per row, with init()
    // and cleanup() around each row.
    void launchUpdate_data();
    void launchUpdate();
    void instrumentGoneDuringBox();
    void flashAudioFirmware_data();
    void flashAudioFirmware();
    void flashAudioFirmwareKeepsAudioImages();
    void namesInBoxes_data();
    void namesInBoxes();

private:
    QList<QJsonObject> checks();

    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<FakeViews> m_views;
    // Parent of the dialog and the handler of a check: findChild() on it tells whether a check was
    // built, and deleting it deletes them.
    std::unique_ptr<QObject> m_owner;
};

void TestFirmwareUpdate::initTestCase()
{
    // This version comes back in launchUpdate() as the compat_version of the query, and the role
    // set below as its auth value.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    m_service = std::make_unique<LocalService>();
    // A failure here makes Qt Test skip the test functions, none of which can work without the
    // service.
    QVERIFY(m_service->isRunning());
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
    KyServerConfig::setLocaleName(QStringLiteral("en_US"));
    KyUpdateContext::setRoleProvider([]() { return KyProfile::Beta; });
}

void TestFirmwareUpdate::init()
{
    // checks().first() must be a request of the current row, and a release left by
    // flashAudioFirmwareKeepsAudioImages() would give later rows something to download.
    m_service->reset();
    m_service->control(QStringLiteral("clear_releases"));
    m_views = std::make_unique<FakeViews>();
    m_owner = std::make_unique<QObject>();
}

void TestFirmwareUpdate::cleanup()
{
    // The owner goes first, so that a dialog or handler still alive is destroyed while the views
    // exist.
    m_owner.reset();
    m_views.reset();
}

// Keeps the version checks among the requests the service recorded, in their order; requests to
// other paths are passed over.
QList<QJsonObject> TestFirmwareUpdate::checks()
{
    QList<QJsonObject> result;
    for (const QJsonValue &value : m_service->requests()) {
        if (value.toObject().value("path").toString() == "api/json/versions")
            result << value.toObject();
    }
    return result;
}

// An apiMajor of -1 stands for an API version that can't be read. A box is written as title, text
// and a last part, joined by " | "; the query joins its three fields with a bare "|".
void TestFirmwareUpdate::launchUpdate_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("apiMajor");
    QTest::addColumn<Version>("firmware");
    QTest::addColumn<bool>("flashMe");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QString>("box");
    // The query sent: project, version, forced (automatic launch); empty when none is sent.
    QTest::addColumn<QString>("query");

    const QString tooRecent =
        "di-radud's version too recent | This di-radud's (KT2S0001234) version is too "
        "recent for the current version of di-zorurev. | Please update your di-zorurev to "
        "be able to interact with this di-radud.";
    const QString tooOld =
        "di-radud's version too old | This di-radud's (KT2S0001234) version is too old for "
        "the current version of di-zorurev. | Please update your di-radud to be able to "
        "interact with it.";
    const QString flashMeBox =
        "di-radud asking for a new firmware | The di-radud KT2S0001234 is asking for a new "
        "firmware. Do you agree? | If your di-radud was not up-to-date, it will be updated "
        "to the latest version.";
    // The serial number is sent without its letter prefix: KT2S0001234 gives 0001234 here, and
    // KTP00001234 gives 00001234 in the next row.
    QTest::newRow("S, supported API, plugged") << 2 << 2 << Version(2, 3, 1) << false << false << true << ""
                                               << "di-ridev I|2.3.1|0001234";
    QTest::newRow("Pro, supported API") << 1 << 1 << Version(5, 1, 0) << false << false << true << ""
                                        << "di-radud|5.1.0|00001234";
    QTest::newRow("S, API 3: too recent")
        << 2 << 3 << Version(2, 3, 1) << false << false << true << tooRecent << "";
    QTest::newRow("S, API 3, manual: too recent")
        << 2 << 3 << Version(2, 3, 1) << false << true << true << tooRecent << "";
    // An API that is too old doesn't stop an automatic launch: the box comes first and the check
    // follows. A manual launch goes straight to the check, as the next row shows. An API that is
    // too recent stops both.
    QTest::newRow("S, API 1, plugged: too old, then the check")
        << 2 << 1 << Version(2, 3, 1) << false << false << true << tooOld << "di-ridev I|2.3.1|0001234";
    QTest::newRow("S, API 1, Check update: no box")
        << 2 << 1 << Version(2, 3, 1) << false << true << true << ""
        << "di-ridev I|2.3.1|0001234";
    QTest::newRow("unknown type") << 0 << 1 << Version(2, 3, 1) << false << false << true << ""
                                  << "";
    // An unreadable API version ends the launch without a box, while an unreadable firmware
    // version shows an error.
    QTest::newRow("invalid API version") << 2 << -1 << Version(2, 3, 1) << false << false << true << ""
                                         << "";
    // The text ends with a separator because the last part of this box is empty, and joining the
    // three parts keeps that empty part.
    QTest::newRow("invalid firmware version")
        << 2 << 2 << Version() << false << false << true << "Internal error | Can't read firmware version | "
        << "";
    QTest::newRow("flash me, Yes") << 2 << 2 << Version(2, 3, 1) << true << false << true << flashMeBox
                                   << "di-ridev I|2.3.1|0001234";
    QTest::newRow("flash me, No") << 2 << 2 << Version(2, 3, 1) << true << false << false << flashMeBox << "";
}

void TestFirmwareUpdate::launchUpdate()
{
    QFETCH(int, type);
    QFETCH(int, apiMajor);
    QFETCH(Version, firmware);
    QFETCH(bool, flashMe);
    QFETCH(bool, manual);
    QFETCH(bool, answerYes);
    QFETCH(QString, box);
    QFETCH(QString, query);

    FakeInstrument instrument;
    instrument.m_type = KyDevice::Type(type);
    instrument.m_serial = type == 1 ? QStringLiteral("KTP00001234") : QStringLiteral("KT2S0001234");
    instrument.m_api = apiMajor < 0 ? Version() : Version(apiMajor, 0, 0);
    instrument.m_version = firmware;
    instrument.m_flashMe = flashMe;
    // Rows that show no box leave this answer unused; it goes away with the views in cleanup().
    m_views->answers << answerYes;

    // Whether a check started tells the device manager to send updateDone itself.
    QCOMPARE(KyZidurFirmwareUpdate::launchUpdate(m_owner.get(), &instrument, manual), !query.isEmpty());
    // Looked at before any event is handled: the service's answer can be waiting already, and the
    // check then ends at the first turn of the loop.
    auto *dialog = m_owner->findChild<KyZidurUpdateDialog *>();
    auto *handler = m_owner->findChild<UpdateHandler *>();
    std::unique_ptr<QSignalSpy> done;
    // The dialog deletes itself after an automatic check, so the wait at the end watches this
    // guard, which turns null, and not the raw pointer.
    QPointer<KyZidurUpdateDialog> guard(dialog);
    if (query.isEmpty()) {
        // Nothing is built when no check starts.
        QVERIFY(!dialog);
        QVERIFY(!handler);
    } else {
        QVERIFY(dialog);
        QVERIFY(handler);
        QCOMPARE(dialog->isManualUpdateMode(), manual);
        QCOMPARE(handler->projectName(), query.section('|', 0, 0));
        // Connected before events are handled, or an updateDone sent at the first turn of the loop
        // would be missed.
        done = std::make_unique<QSignalSpy>(dialog, &AbstractUpdateDialog::updateDone);
    }
    // From here on the dialog and the handler may be gone; the code below uses just the guard and
    // the spy.
    QCoreApplication::processEvents();
    const QStringList expectedBoxes =
        box.isEmpty() ? QStringList{} : QStringList{box.replace("KT2S0001234", instrument.displayName())};
    // Rebuilds each box with its middle part taken from shownTexts, so that the comparison covers
    // the text as shown. Both lists must have one entry per box, in the same order.
    QStringList shownBoxes = m_views->boxes;
    for (int i = 0; i < shownBoxes.size(); ++i)
        shownBoxes[i] = QStringList{shownBoxes.at(i).section(" | ", 0, 0), m_views->shownTexts.at(i),
                                    shownBoxes.at(i).section(" | ", 2)}
                            .join(" | ");
    QCOMPARE(shownBoxes, expectedBoxes);

    if (query.isEmpty()) {
        // Gives a request sent by mistake time to reach the service before its absence is checked.
        QTest::qWait(100);
        QVERIFY(checks().isEmpty());
        return;
    }
    // The launch returns before the request has arrived, and first() below needs a list that isn't
    // empty.
    QVERIFY(KyWait::until([this]() { return !checks().isEmpty(); }, 5000));
    const QUrlQuery sent(checks().first().value("query").toString());
    QCOMPARE(sent.queryItemValue("project"), query.section('|', 0, 0));
    QCOMPARE(sent.queryItemValue("version"), query.section('|', 1, 1));
    QCOMPARE(sent.queryItemValue("serial_number"), query.section('|', 2, 2));
    QCOMPARE(sent.queryItemValue("compat_project"), QString("di-zorurev"));
    QCOMPARE(sent.queryItemValue("compat_version"), QString("2.8.0"));
    QCOMPARE(sent.queryItemValue("auth"), QString("beta"));
    // A normal check sends 0 here; the forced re-flash in flashAudioFirmware() sends 1.
    QCOMPARE(sent.queryItemValue("ignoreMilestones"), QString("0"));

    // Nothing newer on the server: an automatic check ends with updateDone for this instrument,
    // then the pair goes away.
    if (!manual) {
        QVERIFY(KyWait::until([&]() { return !guard; }, 5000));
        if (!flashMe) {
            // The spy keeps the recorded arguments after the dialog is deleted, so they can still
            // be read here.
            QCOMPARE(done->count(), 1);
            QCOMPARE(done->at(0).at(0).toString(), instrument.serialNumber());
        }
    }
}

// The instrument is deleted while the box asking for a firmware is open. The launch must then
// report that no check started, build no dialog and send nothing.
void TestFirmwareUpdate::instrumentGoneDuringBox()
{
    // On the heap, since deleteLater() will delete it.
    auto *instrument = new FakeInstrument;
    instrument->m_flashMe = true;
    // The instrument is also the context of the connection, which therefore ends with it and can't
    // fire in later tests on the shared announcer.
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, instrument,
            [instrument]() { instrument->deleteLater(); });
    QVERIFY(!KyZidurFirmwareUpdate::launchUpdate(m_owner.get(), instrument, false));
    QCOMPARE(m_views->boxes.size(), 1);
    QVERIFY(!m_owner->findChild<KyZidurUpdateDialog *>());
    QTest::qWait(100);
    QVERIFY(checks().isEmpty());
}

// The confirmation comes first in each row; the API and the firmware version are looked at only
// after a Yes. Unlike launchUpdate(), an unreadable API shows an error here, and an API that is
// too old stops the flow.
void TestFirmwareUpdate::flashAudioFirmware_data()
{
    QTest::addColumn<int>("apiMajor");
    QTest::addColumn<Version>("firmware");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("boxTitles");
    QTest::addColumn<bool>("checks");
    QTest::newRow("confirmed") << 2 << Version(2, 3, 1) << true
                               << QStringList{"Confirm force flash audio firmware"} << true;
    QTest::newRow("declined") << 2 << Version(2, 3, 1) << false
                              << QStringList{"Confirm force flash audio firmware"} << false;
    QTest::newRow("API unreadable") << -1 << Version(2, 3, 1) << true
                                    << QStringList{"Confirm force flash audio firmware", "Internal error"}
                                    << false;
    QTest::newRow("too recent") << 3 << Version(2, 3, 1) << true
                                << QStringList{"Confirm force flash audio firmware",
                                               "di-radud's version too recent"}
                                << false;
    QTest::newRow("too old: no check")
        << 1 << Version(2, 3, 1) << true
        << QStringList{"Confirm force flash audio firmware", "di-radud's version too old"} << false;
    QTest::newRow("firmware unreadable")
        << 2 << Version() << true << QStringList{"Confirm force flash audio firmware", "Internal error"}
        << false;
}

void TestFirmwareUpdate::flashAudioFirmware()
{
    QFETCH(int, apiMajor);
    QFETCH(Version, firmware);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, boxTitles);
    // This local hides the member function of the same name, hence the this->checks() calls below.
    QFETCH(bool, checks);
    FakeInstrument instrument;
    instrument.m_api = apiMajor < 0 ? Version() : Version(apiMajor, 0, 0);
    instrument.m_version = firmware;
    m_views->answers << answerYes;
    KyZidurFirmwareUpdate::flashAudioFirmware(m_owner.get(), &instrument);
    QStringList titles;
    for (const QString &box : qAsConst(m_views->boxes))
        titles << box.section(" | ", 0, 0);
    QCOMPARE(titles, boxTitles);
    QCOMPARE(bool(m_owner->findChild<UpdateHandler *>()), checks);
    if (!checks)
        return;
    QVERIFY(KyWait::until([this]() { return !this->checks().isEmpty(); }, 5000));
    const QUrlQuery sent(this->checks().first().value("query").toString());
    // The instrument holds 2.3.1, yet 0.0.0 is sent, so a release equal to the installed version
    // still counts as newer.
    QCOMPARE(sent.queryItemValue("version"), QString("0.0.0"));
    QCOMPARE(sent.queryItemValue("ignoreMilestones"), QString("1"));
}

// Publishes a release with four images, at the version the instrument already has, and expects the
// forced re-flash to hand over just the two audio ones.
void TestFirmwareUpdate::flashAudioFirmwareKeepsAudioImages()
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char *name : {"dsp", "firmware", "external", "keyboard"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file is filled with the first letter of its name, so the data received tells which
        // file it came from: 'd' for dsp. The file closes at the end of each turn, which puts its
        // content on disk before the release is published.
        file.write(QByteArray(1000, name[0]));
        paths << file.fileName();
    }
    // The Dsp image has 1000 bytes and a part_size of 400, so it doesn't fit in one part; the
    // comparison below shows that it arrives whole.
    m_service->control(
        "release",
        QJsonObject{
            {"project", "di-ridev I"},
            {"version", "2.3.1"},
            {"files", QJsonArray{QJsonObject{{"path", paths.at(0)}, {"type", "Dsp"}, {"part_size", 400}},
                                 QJsonObject{{"path", paths.at(1)}, {"type", "Firmware"}},
                                 QJsonObject{{"path", paths.at(2)}, {"type", "FlashExternalDsp"}},
                                 QJsonObject{{"path", paths.at(3)}, {"type", "Keyboard"}}}}});
    FakeInstrument instrument;
    KyZidurFirmwareUpdate::flashAudioFirmware(m_owner.get(), &instrument);
    auto *dialog = m_owner->findChild<KyZidurUpdateDialog *>();
    QVERIFY(dialog);
    // The dialog exists only after the call above, and the wait below runs the event loop in which
    // the download proceeds.
    QSignalSpy ready(dialog, &InstrumentUpdateDialog::updateReadyToInstall);
    QVERIFY(ready.wait(10000));
    const auto files = ready.at(0).at(1).value<QList<VersionChecker::UpdateFile>>();
    // Firmware and Keyboard are left out, and the other two keep the order of the release.
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).type, VersionChecker::Dsp);
    QCOMPARE(files.at(0).data, QByteArray(1000, 'd'));
    QCOMPARE(files.at(1).type, VersionChecker::FlashExternalDsp);
    QCOMPARE(ready.at(0).at(0).toString(), instrument.serialNumber());
}

// An instrument's name comes from the instrument: every box that names it shows it as written.
void TestFirmwareUpdate::namesInBoxes_data()
{
    // Names that a rich text label would change: tags would vanish, the picture would be loaded,
    // and "&amp;" would show as "&".
    QTest::addColumn<QString>("name");
    QTest::newRow("bold") << "<b>X</b>";
    QTest::newRow("remote picture") << "<img src=\"http://127.0.0.1:9/x\">";
    QTest::newRow("entity and open tag") << "a &amp; b <i>";
}

void TestFirmwareUpdate::namesInBoxes()
{
    QFETCH(QString, name);
    FakeInstrument instrument;
    instrument.m_name = name;
    // Asking for a firmware, then too recent, too old, and the forced audio re-flash.
    instrument.m_flashMe = true;
    // Answered No, so the flow ends at this box and adds no other text.
    m_views->answers << false;
    KyZidurFirmwareUpdate::launchUpdate(m_owner.get(), &instrument, false);
    instrument.m_flashMe = false;
    instrument.m_api = Version(3, 0, 0);
    KyZidurFirmwareUpdate::launchUpdate(m_owner.get(), &instrument, false);
    instrument.m_api = Version(1, 0, 0);
    m_views->answers << false;
    KyZidurFirmwareUpdate::launchUpdate(m_owner.get(), &instrument, false);
    m_views->answers << false;
    // The API is still 1 here. A Yes would bring up the "too old" box as well, and the count below
    // would be five.
    KyZidurFirmwareUpdate::flashAudioFirmware(m_owner.get(), &instrument);
    QCoreApplication::processEvents();
    // One text for each of the four calls; a missing box would otherwise go unnoticed in the loop.
    QCOMPARE(m_views->shownTexts.size(), 4);
    for (const QString &text : qAsConst(m_views->shownTexts))
        QVERIFY2(text.contains(name), qPrintable(text));
    // The forced re-flash keeps its line break.
    QVERIFY2(m_views->shownTexts.last().contains(QRegularExpression("up-to-date!!![\\n\\x{2028}]Are")),
             qPrintable(m_views->shownTexts.last()));
}

// The classes with Q_OBJECT are declared in this .cpp, so the moc output has to be included after
// them.
QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"
