// Official ze-vorod updates as a user meets them: the real program's window against the local
// test service, a newer official version published between two sessions, then a simulated
// ri-diror O holding the older version plugged in and its update accepted by a click.
#include "../support/KyWait.h"
#include "../support/ProgramSession.h"
#include "../support/SimInstruments.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KySoundDataGetter.h"
#include "KySoundModel.h"
#include "KySoundObject.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "SoundManager.h"
#include "UsbMessages.h"

#include "../formats/sound/SoundFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Takes one sound through publishing, download, writing to a simulated instrument and updating,
// and checks the outcome in the models, on the page and on the instrument. publish() puts a
// version on the test service, logIn() leads the program to fetch it, and libraryRow() tells which
// version the library then holds. Version 3 has to be on the instrument before it is unplugged and
// version 4 published, otherwise there is no older copy to update. Results arrive asynchronously,
// so the test polls with KyWait::until before a later step relies on them.
const QString Serial = QStringLiteral("SNL0000070");
// The same number serves as the sound's own ID, the project's id and its sound_id, and
// libraryRow() finds the row by it, so they have to stay equal.
constexpr int SoundId = 70;

} // namespace

using namespace WindowDriver;

// QObject has to stay the first base, as moc requires.
class TestSoundUpdatesEndToEnd : public QObject, WindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase first and cleanupTestCase last, whatever happens to the test
    // between them.
    void initTestCase();
    void officialUpdateThenInstrument();
    void cleanupTestCase();

private:
    bool typeInto(const QString &field, const QString &text);
    bool clickButton(const QString &text);
    void screenshot(const QString &name);
    void publish(int version);
    void logIn();
    // Null while the library has no such row. Callers ask again at each use, since an update or a
    // new login may replace the object.
    KySoundObject *libraryRow() const;

    SoundFixtures m_fixtures;
    std::unique_ptr<LibraryTestSupport> m_library;
    // The service is given the paths of files in this folder, not their bytes, so the folder has
    // to outlive the downloads; as a member it lasts for the whole run.
    QTemporaryDir m_files;
    QString m_shots;
};

void TestSoundUpdatesEndToEnd::initTestCase()
{
    QVERIFY(m_fixtures.generate());
    // Reading two full instruments slot by slot: the transfer traces would dominate the run.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    m_library = std::make_unique<LibraryTestSupport>(LibraryTestSupport::Passphrase);
    QVERIFY(m_service.isRunning());
    m_shots = QStringLiteral(KY_BINARY_DIR "/screenshots/sound");
    QDir().mkpath(m_shots);
    // Each instrument's checks run as in the program, with the service.
    QVERIFY(startProgram(Options().soundbankCheck().deleteAtEnd()));
}

// Returns true only if the field ends up reading exactly the given text, so a lost key press shows
// here and not as a refused login.
bool TestSoundUpdatesEndToEnd::typeInto(const QString &field, const QString &text)
{
    QQuickWindow *window = MainManager::getInstance()->window();
    const auto named = [&](QQuickItem *i) { return i->objectName() == field; };
    QQuickItem *item = waitSettled([&]() { return findFirst(window->contentItem(), named); });
    if (!clickOn(window, item))
        return false;
    // Select all and erase first: logIn() runs twice, and text left in the field would otherwise
    // be joined to the new text.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    // Each character is sent as one Latin-1 key, so the text must stay within that set; the
    // comparison at the end fails for anything else.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    return item->property("text").toString() == text;
}

bool TestSoundUpdatesEndToEnd::clickButton(const QString &text)
{
    QQuickWindow *window = MainManager::getInstance()->window();
    const auto button = [&](QQuickItem *i) { return isDialogButton(i, text); };
    return clickOn(window, waitSettled([&]() { return findFirst(window->contentItem(), button); }));
}

// A QVERIFY that fails here marks the test as failed but returns only from this helper; the caller
// carries on.
void TestSoundUpdatesEndToEnd::screenshot(const QString &name)
{
    const QImage image = MainManager::getInstance()->window()->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The official ze-vorod's release and its project entry (default slot 1 on both keyboards).
void TestSoundUpdatesEndToEnd::publish(int version)
{
    // Both versions start from the same fixture and differ only in the instrument version, so the
    // update is told apart by that number alone.
    const KySoundPtr sound = KySound::fromBinary(m_fixtures.load(QStringLiteral("sound_layout1")));
    QVERIFY(sound);
    sound->setName(QStringLiteral("Velvet Organ"));
    sound->setID(SoundId);
    sound->setUserID(1);
    sound->setInstrVersion(version);
    // One file per version: publishing 4 writes organ_v4.kysound and leaves organ_v3.kysound as it
    // was.
    const QString path = m_files.filePath(QStringLiteral("organ_v%1.kysound").arg(version));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = sound->toBinary(true);
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    // Closing flushes the bytes to disk before the service is told the path.
    file.close();
    m_service.control("clear_releases", QJsonObject{{"project", "velvet-organ"}});
    // The integer version becomes text in two forms: 3 gives "3.0.0" for the release here and
    // "3.0" for latest_version in the project below.
    m_service.control(
        "release", QJsonObject{{"project", "velvet-organ"},
                               {"version", QStringLiteral("%1.0.0").arg(version)},
                               {"changelog", QStringLiteral("Warmer drawbars (v%1).").arg(version)},
                               {"files", QJsonArray{QJsonObject{{"path", path}, {"type", "KysoundFile"}}}}});
    const QJsonObject project{
        {"type", "kysound_projects"},
        {"id", SoundId},
        {"attributes", QJsonObject{{"sound_id", SoundId},
                                   {"sound_default_slot_L", 1},
                                   {"sound_default_slot_S", 1},
                                   {"is_in_L_factory_sndbk", true},
                                   {"is_in_S_factory_sndbk", true},
                                   {"name", "velvet-organ"},
                                   {"sound_type", 1},
                                   {"sound_category", 2},
                                   {"latest_version", QStringLiteral("%1.0").arg(version)}}}};
    m_service.control("projects", QJsonObject{{"project_type", "kysound"},
                                              {"document", QJsonObject{{"data", QJsonArray{project}}}}});
}

// Waits for the login dialogue itself, so it can follow either the welcome button or a logOut()
// directly. It returns once the user is logged in; the library may still be updating then.
void TestSoundUpdatesEndToEnd::logIn()
{
    MainManager *manager = MainManager::getInstance();
    QVERIFY(ProgramSession::waitForModal(
        [](const QString &t) { return t == QStringLiteral("Login to di-zorurev"); }));
    QVERIFY(typeInto(QStringLiteral("loginField"), QStringLiteral("nadia")));
    QVERIFY(typeInto(QStringLiteral("passwordField"), QStringLiteral("organ pass")));
    QVERIFY(clickButton(QStringLiteral("Ok")));
    QVERIFY(KyWait::until([&]() { return manager->loginManager()->isUserLoggedIn(); }, 20000));
}

KySoundObject *TestSoundUpdatesEndToEnd::libraryRow() const
{
    for (const QPointer<KySoundObject> &row :
         MainManager::getInstance()->soundManager()->getAllSoundsInLibrary())
        if (row && row->id() == SoundId && row->isOfficial())
            return row;
    return nullptr;
}

void TestSoundUpdatesEndToEnd::officialUpdateThenInstrument()
{
    MainManager *manager = MainManager::getInstance();
    SoundManager *sounds = manager->soundManager();
    // The account has to exist before the instrument is made, because the instrument is given this
    // user's id.
    const int userId = m_service.addUser(QStringLiteral("nadia"), QStringLiteral("organ pass"),
                                         QStringLiteral("nadia@studio.online"));
    QVERIFY(userId > 0);
    auto instrument = simInstrument(KySimInstrument::Model_L, Serial.toLatin1(), userId, "nadia");

    // First session: version 3 is published and stored, and the L receives it in slot 0.
    publish(3);
    QVERIFY(ProgramSession::waitForModal(
        [](const QString &t) { return t == QStringLiteral("Welcome to di-zorurev!"); }));
    QVERIFY(clickButton(QStringLiteral("I already have an account")));
    logIn();
    QVERIFY(KyWait::until([&]() { return libraryRow() && libraryRow()->instrVersion() == 3; }, 30000));
    KySimBus::instance().plug(instrument);
    // Slot 0 must have been read from the instrument before anything is written to it. The model
    // is looked up at each poll, as it is null while the instrument is unplugged.
    QVERIFY(KyWait::until(
        [&]() {
            KySoundModel *model = sounds->getDeviceSoundModel(Serial);
            return model && model->rowCount() > 0 && model->objectAt(0) && model->objectAt(0)->isOnDevice();
        },
        60000));
    const KySoundPtr v3 = KySoundDataGetter::getKySound(libraryRow(), true);
    QVERIFY(v3);
    sounds->addSoundsToDevice({v3}, Serial, 0);
    QVERIFY(KyWait::until(
        [&]() {
            KySoundModel *model = sounds->getDeviceSoundModel(Serial);
            return model && model->objectAt(0) && model->objectAt(0)->instrVersion() == 3;
        },
        60000));
    KySimBus::instance().unplug(instrument);
    // The device's model has to be gone before version 4 is published, so that the next login
    // updates the library alone and the instrument keeps version 3.
    QVERIFY(KyWait::until([&]() { return !sounds->getDeviceSoundModel(Serial); }, 30000));

    // Version 4 is published; at the next login the library copy is replaced without a question.
    publish(4);
    manager->loginManager()->logOut();
    logIn();
    QVERIFY(KyWait::until([&]() { return libraryRow() && libraryRow()->instrVersion() == 4; }, 30000));
    QVERIFY(libraryRow()->isUpdated());
    QVERIFY(sounds->nbSoundUpdates() >= 1);
    // The page behind the login dialogue shows once the dialogue has faded out.
    QQuickWindow *window = manager->window();
    QVERIFY(clickOn(window, waitSettled([&]() {
                        return findFirst(window->contentItem(), [](QQuickItem *i) {
                            return i->property("menuName").toString() == QStringLiteral("ze-vorod");
                        });
                    })));
    QVERIFY(KyWait::until(
        [&]() {
            return findFirst(window->contentItem(), [](QQuickItem *i) {
                       return i->property("text").toString() == QStringLiteral("updated") && i->isVisible();
                   }) != nullptr;
        },
        10000));
    screenshot(QStringLiteral("updates-1-library-updated"));

    // The L still holds version 3: plugged in, it offers the update; "Yes" writes version 4.
    // The question runs its own event loop, so it is answered from a timer, as a user answers
    // whatever the window shows.
    bool offered = false;
    // Copied while the question is open, because the dialogue is gone by the time the text is
    // compared.
    QString status;
    // Declared after the variables its handler captures by reference, so a failing QVERIFY that
    // leaves the function destroys the timer before them.
    QTimer answer;
    answer.setInterval(200);
    connect(&answer, &QTimer::timeout, this, [&]() {
        ModalsHandler *modals = ModalsHandler::getInstance();
        const QList<ModalWindow *> opened = modals->openedModals();
        // The empty check comes before first(), which needs an element. Other dialogues, and one
        // already fading out, are left for a later tick.
        if (offered || opened.isEmpty() || modals->isClosing(opened.first()) ||
            !opened.first()->title().startsWith(QStringLiteral("A newer version of this ze-vorod")))
            return;
        // Set before the waits and the click, so later ticks return at once and "Yes" is clicked a
        // single time.
        offered = true;
        status = opened.first()->footerData().value("status").toString();
        ProgramSession::modalLayerSettled(true);
        screenshot(QStringLiteral("updates-2-instrument-question"));
        clickButton(QStringLiteral("Yes"));
    });
    // Started before plugging in, since the question's own event loop would otherwise hold the
    // test with nothing to answer it.
    answer.start();
    KySimBus::instance().plug(instrument);
    QVERIFY(KyWait::until([&]() { return offered; }, 120000));
    QCOMPARE(status, QStringLiteral("Version on di-radud: 3.\nAvailable version: 4."));
    // The click only starts the transfer. The row must read version 4 and no longer be updatable,
    // which shows that the offer was settled too.
    QVERIFY(KyWait::until(
        [&]() {
            KySoundModel *model = sounds->getDeviceSoundModel(Serial);
            return model && model->objectAt(0) && model->objectAt(0)->instrVersion() == 4 &&
                   !model->objectAt(0)->isUpdatable();
        },
        60000));
    // Reads slot 0 back through the device getter, so the check doesn't rest on the model's row
    // alone.
    const KySoundPtr onInstrument = KySoundDataGetter::getKySoundFromDevice(0, Serial, false);
    QVERIFY(onInstrument);
    QCOMPARE(onInstrument->getInstrVersion(), 4);
    answer.stop();
    screenshot(QStringLiteral("updates-3-instrument-updated"));
    KySimBus::instance().unplug(instrument);
}

void TestSoundUpdatesEndToEnd::cleanupTestCase()
{
    endProgram();
}

QTEST_MAIN(TestSoundUpdatesEndToEnd)
#include "tst_soundlibrary_updates_e2e.moc"
