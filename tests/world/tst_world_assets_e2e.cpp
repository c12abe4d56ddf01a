// The games world's pictures and files as the service sends them, through the real window: the
// real program (main manager, window, the three workers on their threads) against the local test
// web service's drawn world, the va-reze page shown. The service publishes crafted worlds (a
// click-zone picture declaring a huge size, as a PNG and as an SVG named .png; files past their
// bounds; a large answer), the program asks for the world as it does after each login, and the
// page keeps answering with its memory bounded and the rest of the world working: the pointer
// over a world highlights it and a click opens its detailed view. Each refused file is named once
// in the log.
#include "../support/FullDisk.h"
#include "../support/KyMemory.h"
#include "../support/KyWait.h"
#include "../support/LogRecorder.h"
#include "../support/ProgramSession.h"
#include "../support/WindowDriver.h"
#include "../support/WindowFixture.h"
#include "KyHeap.h"
#include "LocalService.h"
#include "MainManager.h"
#include "ThreadWeb.h"
#include "WorldAssetDownloader.h"
#include "WorldManager.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int WaitMs = 60000;
const char *const Password = "secret-pass";
const QString Zones = QStringLiteral("backgrounds/MapClickZones.png");
// The drawn world's "maps" pack, which the va-reze page's general view reads.
const QStringList MapsPack{QStringLiteral("backgrounds/general.svg"),
                           QStringLiteral("backgrounds/detailed.svg"), Zones,
                           QStringLiteral("decorations/boat.svg")};

// The longest the window's thread went without handling its events while the meter lives: a
// timer that should tick every 20 ms.
class StallMeter
{
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = qMax(m_worst, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }
    qint64 worstMs() const { return qMax(m_worst, m_clock.elapsed() - m_last); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// The log lines that name one asset (as the log quotes it) and say it was refused.
QStringList refusalsOf(const LogRecorder &log, const QString &path)
{
    QStringList lines;
    for (const QString &line : log.matching(QtWarningMsg, path)) {
        if (line.contains(QLatin1String("refused")))
            lines << line;
    }
    return lines;
}

} // namespace

class TestWorldAssetsFlow : public QObject, WindowFixture
{
    Q_OBJECT

    WorldManager *world() const { return m_manager->worldManager(); }
    QString assetPath(const QString &path) const { return world()->assetsFolder() + QLatin1Char('/') + path; }

    // Has the program ask for the world data, as it does after each login (the service
    // publishes it, the program fetches it: neither is the user's doing), and waits until its
    // files were fetched.
    bool fetchWorld()
    {
        QSignalSpy assets(world(), &WorldManager::worldAssetsChanged);
        QMetaObject::invokeMethod(ThreadWeb::getInstance(), "requestGetWorldData", Qt::QueuedConnection);
        return assets.wait(WaitMs) || !assets.isEmpty();
    }

    // The user moves the pointer over world 1 ("North") of the general view until it is
    // highlighted (its click zones read), clicks, and is taken to the detailed view; then back.
    bool worldOpens()
    {
        QQuickItem *general = WindowDriver::waitFor(m_window, QStringLiteral("generalView"), WaitMs);
        if (!general)
            return false;
        const QPoint inWorld = general->mapToScene(QPointF(300, 440)).toPoint();
        int wander = 0;
        if (!KyWait::until(
                [&] {
                    QTest::mouseMove(m_window, inWorld + QPoint(wander++ % 5, 0));
                    return general->property("currentValue").toInt() == 1;
                },
                20000)) {
            qWarning("world 1 was never highlighted");
            return false;
        }
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, inWorld);
        QQuickItem *zoomOut = WindowDriver::waitSettledIn(m_window, QStringLiteral("zoomOutButton"), 20000);
        if (!zoomOut || !WindowDriver::shown(WindowDriver::find(m_window, QStringLiteral("detailedView")))) {
            qWarning("the detailed view did not open");
            return false;
        }
        WindowDriver::hoverClick(m_window, zoomOut);
        return KyWait::until([&] { return WindowDriver::shown(general); }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        m_service.control(QStringLiteral("world_scenery"));
        QVERIFY(addAccount(QStringLiteral("alice"), Password) > 0);
        // A user who played the welcome va-reze and saw the video: the page opens without its
        // welcome.
        m_service.control(
            QStringLiteral("world_user"),
            QJsonObject{{"name", "alice"},
                        {"world", QJsonObject{{"finished_games",
                                               QJsonArray{QJsonObject{{"id", 1699}, {"nbStars", 3}}}},
                                              {"unlocked_games", QJsonArray{}}}}});
        QSettings().setValue(QStringLiteral("world/welcomeVideoHasBeenSeen"), true);
        QVERIFY(startProgram(Options().logIn(QStringLiteral("alice"), Password)));
        // As the program's main does once its window is built.
        KyHeap::handBackFreed();
        QTRY_VERIFY_WITH_TIMEOUT(!world()->map().isEmpty() && QFile::exists(assetPath(Zones)), WaitMs);

        QObject *menu = m_window->property("navigationMenu").value<QObject *>();
        QVERIFY(menu);
        auto *button = qobject_cast<QQuickItem *>(menu->property("worldButton").value<QObject *>());
        QVERIFY(KyWait::until(
            [&] {
                if (!m_window->property("worldShown").toBool())
                    WindowDriver::hoverClick(m_window, button);
                return KyWait::until([&] { return m_window->property("worldShown").toBool(); }, 3000);
            },
            WaitMs));
        QVERIFY(worldOpens());
    }

    void init()
    {
        m_service.reset();
        m_service.control(QStringLiteral("world_scenery"));
    }

    // A world answer of 14 MB (its map the drawn one with 3,000 more games, beside it 120,000
    // entries the program does not read): once the window's thread has taken the map and freed
    // the rest, the process is larger only by what it holds of the new map.
    void largeWorldAnswerGivenBack()
    {
        // The map the program holds, with more games (what the program builds of them stays),
        // and beside it data it does not read (which it frees).
        QJsonObject map = world()->map();
        QJsonArray games = map.value(QStringLiteral("games")).toArray();
        for (int i = 0; i < 3000; ++i)
            games.append(QJsonObject{{"id", 5000 + i}, {"gamesId", QJsonArray{50000 + i}}, {"styleId", 5000 + i},
                                     {"maxStars", 3}, {"dependsOn", QJsonArray{}}, {"available", true}});
        map.insert(QStringLiteral("games"), games);
        QJsonArray notes;
        for (int i = 0; i < 120000; ++i)
            notes.append(QJsonObject{{"n", i}, {"text", QString(80, QLatin1Char(char('a' + i % 26)))}});
        m_service.control(QStringLiteral("world"), QJsonObject{{"map", map}, {"notes", notes}});
        map = QJsonObject();
        games = QJsonArray();
        notes = QJsonArray();
        QTest::qWait(2000);
        KyHeap::giveBackFreed();
        const double before = KyMemory::residentMb();
        const double heapBefore = KyMemory::heapInUseMb();

        QSignalSpy mapChanged(world(), &WorldManager::worldMapChanged);
        QMetaObject::invokeMethod(ThreadWeb::getInstance(), "requestGetWorldData", Qt::QueuedConnection);
        QVERIFY(mapChanged.wait(WaitMs) || !mapChanged.isEmpty());
        // The memory goes back a moment after the map is taken.
        QTest::qWait(3000);
        const double growth = KyMemory::residentMb() - before;
        const double heapGrowth = KyMemory::heapInUseMb() - heapBefore;
        qInfo("after the world answer: resident size %+.1f MB, heap in use %+.1f MB", growth, heapGrowth);
        if (KyMemory::underSanitizer())
            QSKIP("the sanitizer's allocator keeps what it freed in quarantine");
        // What the program holds of the new map stays; what it freed does not.
        QVERIFY2(growth - heapGrowth < 10,
                 qPrintable(QStringLiteral("%1 MB freed but kept").arg(growth - heapGrowth)));
    }

    // A click-zone picture the general view cannot use: refused before anything decodes it and
    // named in the log, while the window keeps answering and the memory stays bounded; the click
    // zones the map had keep working.
    void clickZonePictureRefused_data()
    {
        QTest::addColumn<QJsonObject>("picture");
        QTest::newRow("PNG declaring 16384 x 16384")
            << QJsonObject{{"png", QJsonObject{{"width", 16384}, {"height", 16384}, {"fill", "zero"}}}};
        QTest::newRow("SVG of that size named .png") << QJsonObject{
            {"text", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16384\" height=\"16384\">"
                     "<rect width=\"16384\" height=\"16384\" fill=\"#010000\"/></svg>"}};
    }
    void clickZonePictureRefused()
    {
        QFETCH(QJsonObject, picture);
        picture.insert(QStringLiteral("path"), Zones);
        m_service.control(QStringLiteral("world_asset"), picture);
        m_service.control(QStringLiteral("world_bump"), QJsonObject{{"id", "maps"}});
        LogRecorder log;
        KyMemory::resetPeak();
        const double before = KyMemory::residentMb();
        {
            StallMeter stalls;
            QVERIFY(fetchWorld());
            // A reading on the window's thread would have held it by now.
            QTest::qWait(1500);
            qInfo("the window's longest wait for its events: %lld ms", stalls.worstMs());
            QVERIFY2(stalls.worstMs() < 3000,
                     qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(stalls.worstMs())));
        }
        const double peak = KyMemory::peakResidentMb() - before;
        qInfo("resident size at its peak: %+.1f MB", peak);
        QVERIFY2(peak < 300, qPrintable(QStringLiteral("%1 MB more at the peak").arg(peak)));
        QTRY_COMPARE_WITH_TIMEOUT(refusalsOf(log, QStringLiteral("MapClickZones.png")).size(), 1, 10000);
        QVERIFY(worldOpens());
        QCOMPARE(refusalsOf(log, QStringLiteral("MapClickZones.png")).size(), 1);
    }

    // A world naming a picture past its kind's bound, and more pictures than a world may hold: the
    // first is refused, the others are written up to the world's bound, the rest refused; each is
    // named once in the log at most, and the rest of the world works.
    void assetsBounded()
    {
        // 36 pictures of 7.7 MB each (277 MB in all), and one of 9.2 MB.
        QStringList many;
        for (int i = 0; i < 36; ++i)
            many << QStringLiteral("extra/%1.png").arg(i);
        const QString large = QStringLiteral("extra/large.png");
        m_service.control(
            QStringLiteral("world_asset"),
            QJsonObject{{"paths", QJsonArray::fromStringList(many)},
                        {"png", QJsonObject{{"width", 1600}, {"height", 1600}, {"fill", "noise"}}}});
        m_service.control(
            QStringLiteral("world_asset"),
            QJsonObject{{"path", large},
                        {"png", QJsonObject{{"width", 1750}, {"height", 1750}, {"fill", "noise"}}}});
        QJsonObject map = world()->map();
        QJsonArray packs = map.value(QStringLiteral("assetPacks")).toArray();
        packs.append(QJsonObject{{"id", "extra"},
                                 {"version", 1},
                                 {"assets", QJsonArray::fromStringList(QStringList{large} + many)}});
        map.insert(QStringLiteral("assetPacks"), packs);
        m_service.control(QStringLiteral("world"), QJsonObject{{"map", map}});
        LogRecorder log;
        QVERIFY(fetchWorld());

        QVERIFY(!QFile::exists(assetPath(large)));
        QCOMPARE(refusalsOf(log, QLatin1Char('"') + large + QLatin1Char('"')).size(), 1);
        qint64 total = 0;
        for (QDirIterator files(world()->assetsFolder(), QDir::Files, QDirIterator::Subdirectories);
             files.hasNext();) {
            files.next();
            total += files.fileInfo().size();
        }
        QVERIFY2(total <= WorldAssetDownloader::MaxWorldBytes, qPrintable(QString::number(total)));
        int written = 0;
        for (const QString &path : qAsConst(many)) {
            written += QFile::exists(assetPath(path)) ? 1 : 0;
            QVERIFY(refusalsOf(log, QLatin1Char('"') + path + QLatin1Char('"')).size() <= 1);
        }
        QVERIFY2(written > 30 && written < many.size(), qPrintable(QString::number(written)));
        // Past the bound, what is left is not even asked for: one line says how many.
        QVERIFY(log.matching(QtWarningMsg, QStringLiteral("assets not fetched")).size() <= 1);
        QVERIFY(worldOpens());
    }

    // The disk without room while the files arrive: each file that cannot be written is named
    // once, the files of the earlier world stay, and the world works.
    void diskWithoutRoom()
    {
        // The map's pictures in a new version of their pack.
        QJsonObject map = world()->map();
        QJsonArray packs = map.value(QStringLiteral("assetPacks")).toArray();
        for (int i = 0; i < packs.size(); ++i) {
            QJsonObject pack = packs.at(i).toObject();
            if (pack.value(QStringLiteral("id")).toString() == QLatin1String("maps"))
                pack.insert(QStringLiteral("version"),
                            world()->fetchedPacks().value(QStringLiteral("maps")) + 1);
            packs.replace(i, pack);
        }
        map.insert(QStringLiteral("assetPacks"), packs);
        m_service.control(QStringLiteral("world"), QJsonObject{{"map", map}});
        for (const QString &path : MapsPack)
            m_service.behave(QJsonObject{{"path", "storage/world_data/assets/" + path},
                                         {"action", "hold"},
                                         {"gate", "assets"},
                                         {"times", 1}});
        QSignalSpy mapChanged(world(), &WorldManager::worldMapChanged);
        QSignalSpy assets(world(), &WorldManager::worldAssetsChanged);
        QMetaObject::invokeMethod(ThreadWeb::getInstance(), "requestGetWorldData", Qt::QueuedConnection);
        // The map is taken and written first; its files are held at the service meanwhile.
        QVERIFY(mapChanged.wait(WaitMs) || !mapChanged.isEmpty());
        QTest::qWait(500);
        // What the files of the earlier world hold: one within the disk's room is written again.
        QHash<QString, qint64> sizes;
        for (const QString &path : MapsPack)
            sizes.insert(path, QFileInfo(assetPath(path)).size());
        LogRecorder log;
        {
            FullDisk full;
            QVERIFY(full.ok());
            m_service.control(QStringLiteral("open_gate"), QJsonObject{{"gate", "assets"}});
            QVERIFY(assets.wait(WaitMs) || !assets.isEmpty());
        }
        for (const QString &path : MapsPack) {
            const int expected = sizes.value(path) > 512 ? 1 : 0;
            QVERIFY2(refusalsOf(log, QLatin1Char('"') + path + QLatin1Char('"')).size() == expected,
                     qPrintable(path));
        }
        QVERIFY(worldOpens());
    }

    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    // The heap as the program's main sets it up, before any thread exists.
    KyHeap::takeLargePagesForStart();
    return ProgramSession::runFlow<TestWorldAssetsFlow>(argc, argv, ProgramSession::WebEngineAsRoot);
}

#include "tst_world_assets_e2e.moc"
