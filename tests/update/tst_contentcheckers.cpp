/*
 * Tests the checkers of official ze-vorod and va-reze projects, from reading a project list to
 * handing over a downloaded release. The refusal tests feed bytes straight to parseProjects. The
 * others script a LocalService with a project list, releases or a failure, start checkUpdates, and
 * wait for the checker to fall back to idle before looking at its signals, the service's request
 * log and the notifications FakeViews collected. One service runs for the whole test case and is
 * reset before each test, while the views are built anew. The server address, locale and role are
 * process-wide settings made once in initTestCase, so a test that changes one has to put it back.
 */
#include "../support/KyWait.h"
#include "KyEvent.h"
#include "KyGameEvent.h"
#include "KyGameMetadata.h"
#include "KyGamesUpdateHandler.h"
#include "KyLayer.h"
#include "KyLoop.h"
#include "KyMusicInstrument.h"
#include "KyMusicMetadata.h"
#include "KyRarezivUpdateDialog.h"
#include "KyReplyLimits.h"
#include "KySample.h"
#include "KyServerConfig.h"
#include "KySoundsUpdateHandler.h"
#include "KyTrack.h"
#include "KyUpdateContext.h"
#include "KyZidurFirmwareUpdate.h"
#include "KyZidurUpdateDialog.h"
#include "LibraryTestSupport.h"
#include "LocalService.h"
#include "SoundbankUpdateDialog.h"
#include "ThreadLocal.h"
#include "UpdateHandler.h"
#include "UpdateTestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Builds the smallest sound the tests need: one layer holding one sample of 2048 equal bytes. No
// default slots or factory flags are set here, so a test that finds them on a received sound knows
// they came from the project list.
KySoundPtr makeSound(int id, const QString &name)
{
    KySoundPtr sound = KySoundPtr::create();
    sound->setName(name);
    sound->setCategory(QStringLiteral("drums"));
    sound->setUserID(1);
    sound->setID(id);
    sound->setInstrVersion(2);
    sound->setHasSamplesDownloaded(true);
    auto sample = QSharedPointer<KySample>::create();
    sample->setStartNote(0);
    sample->setUnityNote(40);
    sample->setEndNote(60);
    sample->setData(QByteArray(2048, '\x22'));
    auto layer = QSharedPointer<KyLayer>::create();
    layer->getSampleArray()->append(sample);
    sound->getLayerArray()->append(layer);
    return sound;
}

// Wraps a one-loop music in a game. The track and loop at index 0 are taken as they come with a
// fresh music, not created here. The loop gets two events, at time 0 with control 1 and at time 32
// with control 0. The id and version go into the metadata, which must be attached before
// fromKyMusicAndSounds is called. No sounds are passed in: the releases bring them as files of
// their own.
KyGamePtr makeGame(int gameId, int version, const QString &name)
{
    auto music = KyMusicPtr::create();
    music->setSongName(name);
    auto loop = music->getTracks()->at(0)->getLoops()->at(0);
    loop->setState(1);
    loop->setDurationModifier(1);
    loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
    for (int i = 0; i < 2; ++i) {
        auto event = QSharedPointer<KyEvent>::create();
        event->setTime(i * 32);
        event->setControl(1 - i);
        event->setNote(60);
        event->setValue(100);
        loop->appendEvent(event);
    }
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    auto game = QSharedPointer<KyGameMetadata>::create();
    game->setGameId(gameId);
    game->setVersion(version);
    game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
    metadata->setGameMetadata(game);
    music->setMetadata(metadata);
    return KyGame::fromKyMusicAndSounds(music, {}, {});
}

// One entry of a ze-vorod project list with every attribute the refusal rows tamper with. The
// slots are derived from the id, so id 22 gives L slot 122 and S slot 222, and the two factory
// flags differ, so a checker that mixed up L and S would be caught.
QJsonObject soundProject(int id, const QString &name, const QString &latest)
{
    return QJsonObject{{"type", "kysound_projects"},
                       {"id", id},
                       {"attributes", QJsonObject{{"sound_id", id},
                                                  {"sound_default_slot_L", id + 100},
                                                  {"sound_default_slot_S", id + 200},
                                                  {"is_in_L_factory_sndbk", true},
                                                  {"is_in_S_factory_sndbk", false},
                                                  {"name", name},
                                                  {"sound_type", 1},
                                                  {"sound_category", 2},
                                                  {"latest_version", latest}}}};
}

// The va-reze counterpart of soundProject, with its own resource type and three attributes. Both
// put the id in the resource and again in the attributes.
QJsonObject gameProject(int id, const QString &name, const QString &latest)
{
    return QJsonObject{
        {"type", "kygame_projects"},
        {"id", id},
        {"attributes", QJsonObject{{"game_id", id}, {"name", name}, {"latest_version", latest}}}};
}

// Puts the entries under the top-level "data" key, the place where a JSON:API document carries its
// resources.
QByteArray document(const QJsonArray &data)
{
    return QJsonDocument(QJsonObject{{"data", data}}).toJson();
}

} // namespace

// The official ze-vorod and va-reze checkers: their reading of the project list, their walk over
// it against the local test service, and what they hand over.
class TestContentCheckers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots by itself: initTestCase once, init and cleanup around each
    // test and each of its data rows, and a slot ending in _data to fill the table of the test it
    // is named after.
    void initTestCase();
    void init();
    void cleanup();
    void soundRefusals_data();
    void soundRefusals();
    void gameRefusals_data();
    void gameRefusals();
    void soundsOnlySecondOutdated();
    void gamesProgressAndStorage();
    void gameReleasesDropped_data();
    void gameReleasesDropped();
    void projectsFailures_data();
    void projectsFailures();
    void oneWalkAtATime();
    void unreachableServiceToldOnce();

private:
    QString writeFile(const QString &name, const QByteArray &data);
    QJsonObject release(const QString &project, const QString &version, const QJsonArray &files);
    int requestCount(const QString &path);
    QString lastNotificationDetails() const;

    // Started in initTestCase and shared by the tests, so what one test scripts has to be undone
    // by init before the next.
    std::unique_ptr<LocalService> m_service;
    // Lives from init to cleanup, so the notifications counted in a test or data row are its own.
    std::unique_ptr<FakeViews> m_views;
    // Holds the files that releases point to and is removed along with this object. Data rows
    // reuse names such as s.kysound, and the later write replaces the earlier file.
    QTemporaryDir m_dir;
};

// Sets what the checkers read from global state. The locale and the role come back in the query
// checked by soundsOnlySecondOutdated, as lang=fr_FR and auth=earlyaccess. The base URL can be set
// only after the service is up, and a failed check here keeps Qt Test from running the tests.
void TestContentCheckers::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    m_service = std::make_unique<LocalService>();
    QVERIFY(m_service->isRunning());
    KyServerConfig::setModes(false, true);
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
    KyServerConfig::setLocaleName(QStringLiteral("fr_FR"));
    KyUpdateContext::setRoleProvider([]() { return KyProfile::EarlyAccess; });
}

// Releases are cleared by a command of their own after the reset, so a release registered by one
// test cannot be offered in another. The views come last and record from here on.
void TestContentCheckers::init()
{
    m_service->reset();
    m_service->control("clear_releases");
    m_views = std::make_unique<FakeViews>();
}

// Destroying the views closes the modals still open. They belong to a singleton that outlives the
// test and would otherwise show up in the next one.
void TestContentCheckers::cleanup()
{
    m_views.reset();
}

// Returns the full path, or an empty string when the file cannot be opened or takes fewer bytes
// than given. The QFile is closed on return, which flushes it, so the content is on disk before
// the path reaches the service.
QString TestContentCheckers::writeFile(const QString &name, const QByteArray &data)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return file.fileName();
}

// Registers a release under a project name, which must equal the name in the project list for the
// two to belong together. The changelog is derived from that name, "news of organ" for organ, so a
// test can recognise it in what the checker hands over.
QJsonObject TestContentCheckers::release(const QString &project, const QString &version,
                                         const QJsonArray &files)
{
    return m_service
        ->control("release", QJsonObject{{"project", project},
                                         {"version", version},
                                         {"changelog", "news of " + project},
                                         {"files", files}})
        .toObject();
}

// Counts logged requests whose path matches exactly, written without a leading slash. The log
// keeps the query apart, so calls that differ only in their query count together.
int TestContentCheckers::requestCount(const QString &path)
{
    int count = 0;
    for (const QJsonValue &value : m_service->requests())
        count += value.toObject().value("path").toString() == path ? 1 : 0;
    return count;
}

// Searches from the newest back, because a notification may have been deleted since it was
// recorded and its QPointer is then null. Gives an empty string when none is left.
QString TestContentCheckers::lastNotificationDetails() const
{
    for (int i = m_views->notifications.size() - 1; i >= 0; --i) {
        if (m_views->notifications.at(i))
            return m_views->notifications.at(i)->getDetails();
    }
    return QString();
}

// Each row gives a body, the start of the critical message logged for it, and the details the user
// is told. Faults in the content of the list share one general text, while an error document
// passes on the server's own title and detail.
void TestContentCheckers::soundRefusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("details");
    const QString unexpected =
        "The server returned an unexpected response. Please verify your internet connexion.";
    // Spoils the second of two projects: the changes overwrite or add attributes of Piano, then
    // one may be removed. Bass in front stays correct, so an empty result shows that one bad entry
    // refuses the whole list instead of being skipped.
    auto withAttributes = [](const QJsonObject &change, const QString &remove = QString()) {
        QJsonObject resource = soundProject(3, "Piano", "1.2");
        QJsonObject attributes = resource.value("attributes").toObject();
        for (auto it = change.constBegin(); it != change.constEnd(); ++it)
            attributes.insert(it.key(), it.value());
        if (!remove.isEmpty())
            attributes.remove(remove);
        // QJsonObject hands out copies, so the changed attributes have to be put back or the
        // resource would stay as it was.
        resource.insert("attributes", attributes);
        return document({soundProject(1, "Bass", "1.0"), resource});
    };
    QTest::newRow("not JSON") << QByteArray("{oops") << "error parsing json:" << unexpected;
    QTest::newRow("no JSON:API document")
        << QByteArray("[1,2]") << "unable to parse json result:" << unexpected;
    // Well-formed JSON:API, but with "errors" in place of "data". The details are built from the
    // first error: title "Service Unavailable" and detail "Maintenance" become "Server error:
    // Service Unavailable: Maintenance".
    QTest::newRow("error document")
        << QJsonDocument(QJsonObject{{"errors", QJsonArray{QJsonObject{{"id", 1},
                                                                       {"status", 503},
                                                                       {"code", "down"},
                                                                       {"title", "Service Unavailable"},
                                                                       {"detail", "Maintenance"}}}}})
               .toJson()
        << "result:"
        << "Server error: Service Unavailable: Maintenance";
    QTest::newRow("another type") << document(
                                         {soundProject(1, "Bass", "1.0"), gameProject(2, "Quest", "1.0")})
                                  << "resource type incorrect (should be 'kysound_projects'):" << unexpected;
    QTest::newRow("name missing") << withAttributes({}, "name") << "attribute 'name' missing:" << unexpected;
    QTest::newRow("slot S missing") << withAttributes({}, "sound_default_slot_S")
                                    << "attribute 'sound_default_slot_S' not a number:" << unexpected;
    QTest::newRow("sound id as text")
        << withAttributes({{"sound_id", "3"}}) << "attribute 'sound_id' not a number:" << unexpected;
    // The number 1 does not pass for true: the flag has to be a JSON boolean.
    QTest::newRow("factory flag as number")
        << withAttributes({{"is_in_S_factory_sndbk", 1}})
        << "attribute 'is_in_S_factory_sndbk' not a boolean:" << unexpected;
    // Three numbers and a suffix are a known form, but rc1 is not an accepted suffix, whereas
    // gameRefusals reads 1.2.3-beta4.
    QTest::newRow("version suffix outside the set")
        << withAttributes({{"latest_version", "1.2.3-rc1"}})
        << "attribute 'latest_version' format incorrect:" << unexpected;
}

void TestContentCheckers::soundRefusals()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, log);
    QFETCH(QString, details);
    KySoundsUpdateHandler checker;
    // The expected message must be announced before the parse that logs it, and Qt Test fails the
    // test if it never arrives. The text is escaped because it contains parentheses, and anchored
    // so that it must open the message.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^" + QRegularExpression::escape(log)));
    // A bad version is logged twice, once by the version parser and once for the attribute, so
    // these rows need a second expectation.
    if (log.contains("format incorrect"))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Version string format incorrect.*"));
    QVERIFY(checker.parseProjects(body).isEmpty());
    // Exactly one notification per refusal. A mismatch ends the test here, before first() is
    // called on a list that may be empty.
    QCOMPARE(m_views->notifications.size(), 1);
    Notification *notification = m_views->notifications.first();
    QCOMPARE(notification->getText(), QString("ze-vorod update check failed"));
    QCOMPARE(notification->getDetails(), details);
    QCOMPARE(notification->category(), Notification::Sound);
    QCOMPARE(notification->type(), Notification::Error);
    QVERIFY(notification->getOpened());
}

// Covers what differs from the sounds: the resource type and the id attribute. The faulty entry
// comes third in the first row, so the two good ones before it must be dropped too.
void TestContentCheckers::gameRefusals_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("log");
    const QJsonObject noName{{"type", "kygame_projects"},
                             {"id", 3},
                             {"attributes", QJsonObject{{"game_id", 3}, {"latest_version", "1.0"}}}};
    QTest::newRow("third lacks its name")
        << document({gameProject(1, "A", "1.0"), gameProject(2, "B", "1.0"), noName})
        << "attribute 'name' missing:";
    QTest::newRow("a sound project") << document({soundProject(1, "Bass", "1.0")})
                                     << "resource type incorrect (should be 'kygame_projects'):";
    QTest::newRow("game id as text")
        << document({QJsonObject{
               {"type", "kygame_projects"},
               {"id", 4},
               {"attributes", QJsonObject{{"game_id", "4"}, {"name", "A"}, {"latest_version", "1.0"}}}}})
        << "attribute 'game_id' not a number:";
    // A suffix needs all three numbers before it: 1.2 alone and 1.2.3-beta4 are read further down,
    // 1.2-beta1 is not.
    QTest::newRow("1.2-beta1") << document({gameProject(1, "A", "1.2-beta1")})
                               << "attribute 'latest_version' format incorrect:";
    QTest::newRow("a letter first") << document({gameProject(1, "A", "v1.2.3")})
                                    << "attribute 'latest_version' format incorrect:";
}

void TestContentCheckers::gameRefusals()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, log);
    KyGamesUpdateHandler checker;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^" + QRegularExpression::escape(log)));
    if (log.contains("format incorrect"))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Version string format incorrect.*"));
    QVERIFY(checker.parseProjects(body).isEmpty());
    QCOMPARE(m_views->notifications.size(), 1);
    QCOMPARE(m_views->notifications.first()->getText(), QString("va-reze update check failed"));
    QCOMPARE(m_views->notifications.first()->category(), Notification::World);
    QCOMPARE(m_views->notifications.first()->getDetails(),
             QString("The server returned an unexpected response. Please verify your internet connexion."));
    // Accepted forms.
    const QList<KyGameProjectInfo> read =
        checker.parseProjects(document({gameProject(1, "A", "1.2"), gameProject(2, "B", "1.2.3-beta4")}));
    // Read with the checker that has just refused a list, so a refusal must leave nothing behind
    // that spoils the next parse. A missing third number counts as zero, which makes 1.2 equal to
    // Version(1, 2, 0).
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).latestVersion, Version(1, 2, 0));
    QCOMPARE(read.at(1).latestVersion, Version(1, 2, 3, "beta4"));
}

// Walks three projects of which one is behind: 21 is held at 2 and listed at 2.0, 22 is held at 2
// and listed at 3.0, 23 is held at 1 and listed at 1.0. Only 22 may lead to a release lookup and
// an updateReady.
void TestContentCheckers::soundsOnlySecondOutdated()
{
    KySoundPtr sound = makeSound(22, "Organ");
    const QByteArray bytes = sound->toBinary(true);
    // Makes sure the bytes can be read back before they are served, so a missing update later is
    // not the fault of the test data.
    QVERIFY(KySound::fromBinary(bytes));
    const QString soundPath = writeFile("organ.kysound", bytes);
    const QString notes = writeFile("notes.txt", "not a sound");
    // The sound file comes second: the checker takes it by its type, not its place.
    release("organ", "3.0.0",
            {QJsonObject{{"path", notes}, {"type", "KygameMusicFile"}},
             QJsonObject{{"path", soundPath}, {"type", "KysoundFile"}, {"part_size", 1000}}});
    m_service->control(
        "projects",
        QJsonObject{{"project_type", "kysound"},
                    {"document", QJsonObject{{"data", QJsonArray{soundProject(21, "bass", "2.0"),
                                                                 soundProject(22, "organ", "3.0"),
                                                                 soundProject(23, "drums", "1.0")}}}}});
    KySoundsUpdateHandler checker;
    QList<int> states;
    // Connected before checkUpdates, which changes the state before it returns. The expected 1, 2,
    // 0 is checking, updating and idle, each entered once.
    connect(&checker, &KyContentUpdateChecker::stateChanged, this,
            [&states](KyContentUpdateChecker::State state) { states << int(state); });
    QSignalSpy received(&checker, &KySoundsUpdateHandler::kySoundProjectsReceived);
    QSignalSpy ready(&checker, &KySoundsUpdateHandler::updateReady);
    checker.checkUpdates({{21, Version(2)}, {22, Version(2)}, {23, Version(1)}});
    QVERIFY(KyWait::until([&]() { return checker.state() == KyContentUpdateChecker::State_Idle; }, 20000));
    QCOMPARE(states, (QList<int>{1, 2, 0}));
    QCOMPARE(received.count(), 1);
    QCOMPARE(checker.projects().size(), 3);
    // One release lookup for three projects: those already current cost no request beyond the
    // list.
    QCOMPARE(requestCount("api/json/versions"), 1);
    QCOMPARE(ready.count(), 1);
    const KySoundPtr got = ready.at(0).at(0).value<KySoundPtr>();
    QVERIFY(got);
    QCOMPARE(got->getID(), 22);
    // The sound file carries no slots, so 122 and 222, which are 22 + 100 and 22 + 200, show that
    // the checker copied them from the project list onto the downloaded sound. The factory flags
    // below are checked for the same reason.
    QCOMPARE(got->getDefaultSlotL(), 122);
    QCOMPARE(got->getDefaultSlotS(), 222);
    QVERIFY(got->getIsInLFactorySndbk());
    QVERIFY(!got->getIsInSFactorySndbk());
    QVERIFY(ready.at(0).at(1).toString().contains("news of organ"));
    // The request as the service saw it.
    for (const QJsonValue &value : m_service->requests()) {
        const QJsonObject request = value.toObject();
        if (request.value("path").toString() != "api/projects")
            continue;
        // Compared as one string, so the order of the parameters counts as well as their values.
        QCOMPARE(request.value("query").toString(),
                 QString("lang=fr_FR&auth=earlyaccess&project_type=kysound"));
        QCOMPARE(LocalService::header(request, "Accept"), QString("application/json"));
        QVERIFY(!LocalService::hasHeader(request, "Authorization"));
    }
}

// Follows a va-reze through to the local library: the checker reports progress and hands over the
// game, and the database then announces the stored data. Here 502 is behind, held at 3 and listed
// at 4.0.
void TestContentCheckers::gamesProgressAndStorage()
{
    LibraryTestSupport library;
    ThreadLocal *database = ThreadLocal::getInstance();
    // The library must be running before the check, since the updated game is stored through this
    // database.
    QVERIFY(library.startAsMe(database));

    KyGamePtr game = makeGame(502, 4, "Desert");
    const QString gamePath = writeFile("desert.kygame", game->toKyGameBinary());
    QVERIFY(KyGame::fromKyGameBinary(game->toKyGameBinary()));
    const QString soundPath = writeFile("camel.kysound", makeSound(31, "Camel")->toBinary(true));
    release("desert", "4.0.0",
            {QJsonObject{{"path", gamePath}, {"type", "KygameFile"}, {"part_size", 4096}},
             QJsonObject{{"path", soundPath}, {"type", "KygameSoundFile"}}});
    m_service->control(
        "projects",
        QJsonObject{{"project_type", "kygame"},
                    {"document", QJsonObject{{"data", QJsonArray{gameProject(501, "river", "2.0"),
                                                                 gameProject(502, "desert", "4.0"),
                                                                 gameProject(503, "sky", "1.0")}}}}});
    KyGamesUpdateHandler checker;
    // With three projects the steps are whole percentages rounded down: 33 after one of three, 66
    // after two, 100 after the last. The value -1 stands for phases without a measurable progress.
    QList<int> progress;
    connect(&checker, &KyGamesUpdateHandler::updateProgressValueChanged, this,
            [&progress](int value) { progress << value; });
    QSignalSpy ready(&checker, &KyGamesUpdateHandler::updateReady);
    QSignalSpy stored(database, &ThreadLocal::localWorldDataReady);
    KyGameDisplayData river{501, Version(2), QString()};
    KyGameDisplayData desert{502, Version(3), QString()};
    KyGameDisplayData sky{503, Version(1), QString()};
    checker.checkUpdates({river, desert, sky});
    QVERIFY(KyWait::until([&]() { return checker.state() == KyContentUpdateChecker::State_Idle; }, 20000));
    // Checking, updating (-1 when the list arrives), then each project taken up, then idle.
    QCOMPARE(progress, (QList<int>{-1, -1, 0, 33, 66, 100, -1}));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(2).value<QList<KySoundPtr>>().size(), 1);
    // Storing has a wait of its own because the checker may be idle before the database has
    // answered.
    QVERIFY(KyWait::until([&]() { return !stored.isEmpty(); }, 10000));
    const QList<KyGameDisplayData> games = stored.last().at(0).value<QList<KyGameDisplayData>>();
    // The versions given to checkUpdates are only compared, not stored, so the library holds the
    // one game that was downloaded.
    QCOMPARE(games.size(), 1);
    QCOMPARE(games.first().gameId, 502);
    QCOMPARE(games.first().version, Version(4));
    QVERIFY(QFile::exists(games.first().filePath));
}

// Each row breaks one thing about a release of project 600: the game inside carries id 999, one of
// its sounds is unreadable, or the game file is absent.
void TestContentCheckers::gameReleasesDropped_data()
{
    QTest::addColumn<int>("fileGameId");
    QTest::addColumn<bool>("badSound");
    QTest::addColumn<bool>("withGame");
    QTest::newRow("game id of another project") << 999 << false << true;
    QTest::newRow("a sound that does not read") << 600 << true << true;
    QTest::newRow("no game file") << 600 << false << false;
}

void TestContentCheckers::gameReleasesDropped()
{
    QFETCH(int, fileGameId);
    QFETCH(bool, badSound);
    QFETCH(bool, withGame);
    QJsonArray files;
    if (withGame)
        files << QJsonObject{{"path", writeFile("g.kygame", makeGame(fileGameId, 2, "G")->toKyGameBinary())},
                             {"type", "KygameFile"}};
    // A readable sound goes along in every row. In the second row the garbage file comes on top of
    // it, so one bad sound is enough to drop a release whose game is fine.
    files << QJsonObject{{"path", writeFile("s.kysound", makeSound(5, "S")->toBinary(true))},
                         {"type", "KygameSoundFile"}};
    if (badSound)
        files << QJsonObject{{"path", writeFile("bad.kysound", "garbage")}, {"type", "KygameSoundFile"}};
    release("game600", "2.0.0", files);
    m_service->control(
        "projects",
        QJsonObject{{"project_type", "kygame"},
                    {"document", QJsonObject{{"data", QJsonArray{gameProject(600, "game600", "2.0"),
                                                                 gameProject(601, "other", "0.0")}}}}});
    KyGamesUpdateHandler checker;
    QSignalSpy ready(&checker, &KyGamesUpdateHandler::updateReady);
    // No game is held locally, and 600 is looked up all the same, so an unknown game counts as
    // outdated. Project 601 at version 0.0 is not, which is why one lookup is expected below.
    checker.checkUpdates({});
    QVERIFY(KyWait::until([&]() { return checker.state() == KyContentUpdateChecker::State_Idle; }, 20000));
    QCOMPARE(ready.count(), 0);
    QCOMPARE(requestCount("api/json/versions"), 1);
}

// Pairs a scripted behaviour of the service with the details shown to the user. A JSON:API error
// is told in its own words, an empty body by status and reason, and any other body by a general
// text without the status.
void TestContentCheckers::projectsFailures_data()
{
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::addColumn<QString>("details");
    QTest::newRow("JSON:API error, 404")
        << QJsonObject{{"action", "status"},
                       {"status", 404},
                       {"body", QJsonObject{{"errors", QJsonArray{QJsonObject{{"id", 1},
                                                                              {"status", 404},
                                                                              {"code", "missing"},
                                                                              {"title", "Not Found"},
                                                                              {"detail", "No such list"}}}}}}}
        << "Version check failed: Not Found: No such list";
    QTest::newRow("empty body, 500 with its reason")
        << QJsonObject{{"action", "status"}, {"status", 500}, {"body", ""}, {"reason", "Broken"}}
        << "Problem with network (500: Broken). Verify your connection. If the problem remains, please "
           "contact "
           "support.";
    QTest::newRow("rate limited, empty body")
        << QJsonObject{{"action", "status"}, {"status", 429}, {"body", ""}, {"reason", "Too Many Requests"}}
        << "Problem with network (429: Too Many Requests). Verify your connection. If the problem remains, "
           "please "
           "contact support.";
    QTest::newRow("non-JSON body") << QJsonObject{{"action", "status"}, {"status", 502}, {"body", "<html/>"}}
                                   << "The server returned an unexpected result. Please try again. If the "
                                      "problem remains, please contact "
                                      "support.";
    QTest::newRow("JSON that is no error document")
        << QJsonObject{{"action", "status"}, {"status", 400}, {"body", QJsonObject{{"data", QJsonArray{}}}}}
        << "The server returned an unexpected result. Please try again. If the problem remains, please "
           "contact "
           "support.";
    QTest::newRow("dropped connection")
        << QJsonObject{{"action", "drop"}, {"times", 5}}
        << "Problem with network (Connection closed). Verify your connection. If "
           "the problem remains, please contact support.";
    // Bound as a list of projects: far below the bound of any answer.
    const qint64 cap = KyReplyLimits::maxBytes(KyReplyLimits::Answer_ProjectList);
    // Asks for one byte more than the cap, the smallest answer that must be refused. The expected
    // text is taken from KyReplyLimits, so the row follows if the cap changes.
    QTest::newRow("answer over the size cap")
        << QJsonObject{{"action", "flood"}, {"bytes", double(cap) + 1}, {"announce", true}}
        << KyReplyLimits::failureText(KyReplyLimits::Breach_TooLarge, cap);
    // The service stays silent for 3 seconds while the test sets a timeout of 500 ms, so the
    // checker has to give up by itself well before an answer could come.
    QTest::newRow("silent server") << QJsonObject{{"action", "stall"}, {"seconds", 3}}
                                   << "Problem with network (the server did not answer in time). Verify your "
                                      "connection. If the problem remains, please contact support.";
}

void TestContentCheckers::projectsFailures()
{
    QFETCH(QJsonObject, behaviour);
    QFETCH(QString, details);
    // The rows leave out the path because it is the same for each. It must be added before behave
    // is called, and that before the check starts.
    behaviour.insert("path", "api/projects");
    m_service->behave(behaviour);
    KySoundsUpdateHandler checker;
    checker.setProjectsTimeout(500);
    QSignalSpy received(&checker, &KySoundsUpdateHandler::kySoundProjectsReceived);
    checker.checkUpdates({});
    // The state must change within checkUpdates itself. Otherwise the wait below, like those in
    // the other tests, would end at once on the idle state the checker started from.
    QCOMPARE(checker.state(), KyContentUpdateChecker::State_Checking);
    QVERIFY(KyWait::until([&]() { return checker.state() == KyContentUpdateChecker::State_Idle; }, 10000));
    QCOMPARE(received.count(), 0);
    QCOMPARE(lastNotificationDetails(), details);
}

// Requests made during a walk are neither run alongside it nor queued one by one: the newest
// replaces the one waiting and runs once the walk has ended.
void TestContentCheckers::oneWalkAtATime()
{
    release("late", "2.0.0",
            {QJsonObject{{"path", writeFile("late.kysound", makeSound(41, "Late")->toBinary(true))},
                         {"type", "KysoundFile"}}});
    m_service->control(
        "projects",
        QJsonObject{{"project_type", "kysound"},
                    {"document", QJsonObject{{"data", QJsonArray{soundProject(41, "late", "2.0")}}}}});
    KySoundsUpdateHandler checker;
    QSignalSpy received(&checker, &KySoundsUpdateHandler::kySoundProjectsReceived);
    QSignalSpy ready(&checker, &KySoundsUpdateHandler::updateReady);
    checker.checkUpdates({{41, Version(1)}});
    QVERIFY(
        KyWait::until([&]() { return checker.state() == KyContentUpdateChecker::State_Updating; }, 10000));
    // Two requests during the walk: only the newest runs, after it.
    checker.checkUpdates({{41, Version(1)}});
    // Replaces the request just before it. With version 2 the sound is current against the listed
    // 2.0; had the request with version 1 run instead, a second release lookup would follow and
    // the last count below would be 2.
    checker.checkUpdates({{41, Version(2)}});
    QCOMPARE(checker.state(), KyContentUpdateChecker::State_Updating);
    // Both conditions are needed: idle alone could be seen between the two walks, and the second
    // list alone arrives while its walk is still going on.
    QVERIFY(KyWait::until(
        [&]() { return received.count() == 2 && checker.state() == KyContentUpdateChecker::State_Idle; },
        20000));
    // Leaves time for a third walk to show itself, so that the counts below prove there was none.
    QTest::qWait(200);
    QCOMPARE(received.count(), 2);
    QCOMPARE(requestCount("api/projects"), 2);
    // The first walk updated the sound; the second, with the newest versions, found it current.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(requestCount("api/json/versions"), 1);
}

// A start with the web service out of reach, an instrument plugged: the checks of the program, of
// the instrument's firmware and soundbank, of the official ze-vorods and of the va-rezes all fail
// of that one cause, which is told once. Once a check reaches the service again, the next failure
// to reach it is told anew.
void TestContentCheckers::unreachableServiceToldOnce()
{
    // Lists the notifications that still exist and are open, as the user would find them, instead
    // of every one ever registered.
    const auto told = [this]() {
        QStringList shown;
        for (const QPointer<Notification> &note : qAsConst(m_views->notifications)) {
            if (note && note->getOpened())
                shown << note->getText() + QStringLiteral(": ") + note->getDetails();
        }
        return shown;
    };
    const auto ran = [](KyContentUpdateChecker &checker) {
        return KyWait::until([&]() { return checker.state() == KyContentUpdateChecker::State_Idle; }, 30000);
    };
    KySoundsUpdateHandler sounds;
    KyGamesUpdateHandler games;
    // The service answered before it stopped.
    sounds.checkUpdates({});
    QVERIFY(ran(sounds));
    QCOMPARE(told(), QStringList());
    // A second service is started only to learn an address and then stopped, so connections there
    // are refused. The shared service keeps running for the recovery further down.
    auto stopped = std::make_unique<LocalService>();
    QVERIFY(stopped->isRunning());
    const QUrl gone = stopped->baseUrl();
    stopped.reset();
    KyServerConfig::setLocalBaseUrl(gone);

    // Parent of the dialogs, handlers and spies, which are deleted with it when the test ends, on
    // a failed check too.
    QObject owner;
    const auto check = [&owner](AbstractUpdateDialog *dialog, VersionChecker::Project project,
                                const Version &version) {
        auto *handler = new UpdateHandler(project, VersionChecker::projectToString(project), dialog, &owner);
        // The spy must be in place before the check starts, so that an updateDone sent at once is
        // counted as well.
        auto *spy = new QSignalSpy(dialog, &AbstractUpdateDialog::updateDone);
        spy->setParent(&owner);
        handler->checkUpdate(version, VersionChecker::Authorization_All);
        return spy;
    };
    auto *firmware = new KyZidurUpdateDialog(&owner);
    firmware->setKyZidurInfo("SIMU0001", "Mine", Version(1, 0, 0));
    auto *soundbank = new SoundbankUpdateDialog(&owner);
    soundbank->setKyZidurInfo("SIMU0001", "Mine", Version(1));
    // The elements of a braced list are evaluated in order, so the three checks start one after
    // the other here and run together with the two content checks below.
    const QList<QSignalSpy *> done{
        check(new KyRarezivUpdateDialog(&owner), VersionChecker::Project_KyRareziv, Version(2, 8, 0)),
        check(firmware, KyZidurFirmwareUpdate::firmwareProject(KyDevice::Type_KyZidurS), Version(1, 0, 0)),
        check(soundbank, VersionChecker::Project(KyDevice::Type_KyZidurS * 2), Version(1))};
    sounds.checkUpdates({});
    games.checkUpdates({});
    // Each dialog must report exactly one updateDone, which means that a check is brought to its
    // end even when the service cannot be reached.
    QVERIFY(KyWait::until(
        [&]() {
            return std::all_of(done.begin(), done.end(), [](QSignalSpy *spy) { return spy->count() == 1; });
        },
        30000));
    QVERIFY(ran(sounds));
    QVERIFY(ran(games));
    // Five checks failed by now, three through dialogs and two through content checkers, yet one
    // notification is open. The shared cause is therefore remembered across the different kinds of
    // check.
    QCOMPARE(told().size(), 1);
    QVERIFY2(told().first().contains("Connection refused"), qPrintable(told().first()));

    // Reached again, then out of reach again.
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
    // One successful check is enough to forget the outage, even though the next failure comes from
    // the other checker. The first notification is still open, so the new one brings the count to
    // 2.
    sounds.checkUpdates({});
    QVERIFY(ran(sounds));
    KyServerConfig::setLocalBaseUrl(gone);
    games.checkUpdates({});
    QVERIFY(ran(games));
    QCOMPARE(told().size(), 2);
    // The address is process-wide, so a test running after this one would otherwise talk to the
    // stopped service.
    KyServerConfig::setLocalBaseUrl(m_service->baseUrl());
}

// Supplies main with an application object, whose event loop the timers and network replies depend
// on. The moc include after it is needed because a class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(TestContentCheckers)
#include "tst_contentcheckers.moc"
