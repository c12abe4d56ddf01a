#include "../support/KyWait.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "LocalService.h"
#include "LogRecorder.h"
#include "PlaylistProxyModel.h"
#include "RequestHandler.h"
#include "WorldAssetDownloader.h"
#include "WorldManager.h"
#include "WorldUserDataManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString kMaps = QStringLiteral("backgrounds/general.svg");
const QString kDetailed = QStringLiteral("backgrounds/detailed.svg");
const QString kZones = QStringLiteral("backgrounds/MapClickZones.png");
const QString kBorder1 = QStringLiteral("borders/1.svg");
const QString kBorder2 = QStringLiteral("borders/2.svg");
const QString kStyle = QStringLiteral("illustrations/11.svg");

QJsonObject pack(const QString &id, int version, const QStringList &assets)
{
    return QJsonObject{{"id", id}, {"version", version}, {"assets", QJsonArray::fromStringList(assets)}};
}

QJsonObject document(const QJsonArray &packs, int format = 4)
{
    QJsonObject map{{"format", format}, {"assetPacks", packs}};
    map.insert("games", QJsonArray{QJsonObject{{"id", 1}, {"gamesId", QJsonArray{11}}, {"styleId", 10}}});
    map.insert("playlist", QJsonArray{QJsonObject{{"id", 5}, {"gameName", QJsonObject{{"en_US", "One"}}}}});
    return QJsonObject{{"map", map}};
}

} // namespace

class TestWorldManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settingsHome.isValid());
        qputenv("XDG_CONFIG_HOME", m_settingsHome.path().toUtf8());
        QVERIFY(m_service.isRunning());
        KyServerConfig::setModes(false, true);
        KyServerConfig::setLocalBaseUrl(m_service.baseUrl());
    }

    void init()
    {
        m_service.reset();
        // The service's own world files, whatever an earlier case crafted.
        m_service.control(QStringLiteral("world_default"));
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void downloads()
    {
        QNetworkAccessManager network;
        WorldAssetDownloader downloader(&network, m_dir->filePath("data/assets"));
        QSignalSpy done(&downloader, &WorldAssetDownloader::allDownloadsFinished);
        QVERIFY(QDir().mkpath(m_dir->filePath("data/assets/borders")));
        QFile old(asset(kBorder2));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        m_service.behave({{"path", "storage/world_data/assets/" + kZones},
                          {"action", "redirect"},
                          {"location", m_service.url("storage/world_data/assets/" + kMaps).toString()}});
        m_service.behave(
            {{"path", "storage/world_data/assets/" + kBorder2}, {"action", "status"}, {"status", 404}});
        m_service.behave(
            {{"path", "storage/world_data/assets/" + kDetailed}, {"action", "delay"}, {"seconds", 1}});
        // A reply of another user of the shared manager, ending while ours are pending.
        QNetworkReply *foreign = network.get(QNetworkRequest(m_service.url("api/tutorials")));
        downloader.execute({kMaps, kZones, kBorder2, kDetailed, kMaps, "../escape.svg", "/etc/passwd",
                            "a\\b.svg", "C:/x.svg", "", "backgrounds/../../x.svg"});
        QVERIFY(done.wait(20000));
        QTest::qWait(300);
        QCOMPARE(done.count(), 1);
        QVERIFY(foreign->isFinished());
        foreign->deleteLater();
        QVERIFY(QFile::exists(asset(kMaps)));
        QVERIFY(QFile::exists(asset(kDetailed)));
        QVERIFY(!QFile::exists(asset(kZones))); // redirected: nothing saved, nothing followed
        QFile kept(asset(kBorder2));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        QStringList paths = fetched();
        paths.sort();
        QCOMPARE(paths, QStringList({kZones, kDetailed, kMaps, kMaps, kBorder2}));
        QVERIFY(!QFile::exists(m_dir->filePath("data/escape.svg")));

        // Nothing given: no request, no end signal, no folder.
        QTemporaryDir other;
        WorldAssetDownloader idle(&network, other.filePath("assets"));
        QSignalSpy idleDone(&idle, &WorldAssetDownloader::allDownloadsFinished);
        idle.execute({});
        QVERIFY(!QDir(other.filePath("assets")).exists());
        QCOMPARE(idleDone.count(), 0);
    }

    // A document naming a hundred thousand files: a few downloads at a time, never more than the
    // bound per document, and one log line for the batch that failed. The files are asked of an
    // empty local folder, which answers "not found" at once, where a server would take minutes.
    void manyAssetsPooledAndBounded()
    {
        QTemporaryDir empty;
        KyServerConfig::setLocalBaseUrl(QUrl::fromLocalFile(empty.path() + QLatin1Char('/')));
        const auto restore = qScopeGuard([this] { KyServerConfig::setLocalBaseUrl(m_service.baseUrl()); });
        QStringList paths;
        const int count = 100000;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("illustrations/%1.jpg").arg(i);

        QNetworkAccessManager network;
        WorldAssetDownloader downloader(&network, m_dir->filePath("data/assets"));
        QSignalSpy done(&downloader, &WorldAssetDownloader::allDownloadsFinished);
        int answers = 0;
        int mostInFlight = 0;
        const auto countInFlight = [&] {
            if (mostInFlight > WorldAssetDownloader::MaxInFlight)
                return;
            const QList<QNetworkReply *> replies = network.findChildren<QNetworkReply *>();
            mostInFlight = qMax(
                mostInFlight, int(std::count_if(replies.begin(), replies.end(),
                                                [](QNetworkReply *reply) { return !reply->isFinished(); })));
        };
        connect(&network, &QNetworkAccessManager::finished, this, [&] {
            ++answers;
            countInFlight();
        });
        LogRecorder log;
        downloader.execute(paths);
        countInFlight();
        // The spy's own event loop: a poll would sleep between the batches' answers.
        QVERIFY(!done.isEmpty() || done.wait(120000));
        QCOMPARE(done.count(), 1);
        QVERIFY2(mostInFlight <= WorldAssetDownloader::MaxInFlight,
                 qPrintable(QString::number(mostInFlight)));
        QCOMPARE(answers, WorldAssetDownloader::MaxAssetsPerAnswer);
        QVERIFY(downloader.succeeded().isEmpty());
        const QStringList dropped =
            log.matching(QtWarningMsg, QStringLiteral("the %1 beyond the first %2 are not fetched")
                                           .arg(count - WorldAssetDownloader::MaxAssetsPerAnswer)
                                           .arg(WorldAssetDownloader::MaxAssetsPerAnswer));
        QCOMPARE(dropped.size(), 1);
        const QStringList failed = log.matching(QtCriticalMsg, QString());
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith(QStringLiteral("%1 of %1 asset downloads failed")
                                               .arg(WorldAssetDownloader::MaxAssetsPerAnswer)),
                 qPrintable(failed.first()));
    }

    void boundedAssetAnswers_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("past the size cap") << true;
        QTest::newRow("past the time limit") << false;
    }

    // An asset answer past its kind's bound is refused, one that never comes ends as a failure of
    // its batch, with nothing written; the batch's other asset is saved and the batch still ends. Each bound
    // has a batch of its own: a flood read beside it would hold a small answer past a short time
    // limit on a busy machine.
    void boundedAssetAnswers()
    {
        QFETCH(bool, tooLarge);
        if (tooLarge) {
            m_service.behave({{"path", "storage/world_data/assets/" + kMaps},
                              {"action", "flood"},
                              {"bytes", double(WorldAssetDownloader::MaxPictureBytes) + 1},
                              {"announce", true}});
        } else {
            m_service.behave(
                {{"path", "storage/world_data/assets/" + kMaps}, {"action", "hold"}, {"seconds", 600}});
            KyReplyLimits::setTimeLimitMs(3000);
        }
        const auto restore = qScopeGuard([] { KyReplyLimits::setTimeLimitMs(0); });
        QNetworkAccessManager network;
        WorldAssetDownloader downloader(&network, m_dir->filePath("data/assets"));
        QSignalSpy done(&downloader, &WorldAssetDownloader::allDownloadsFinished);
        LogRecorder log;
        downloader.execute({kMaps, kBorder1});
        QVERIFY(KyWait::until([&] { return !done.isEmpty(); }, 60000));
        QCOMPARE(downloader.succeeded(), QSet<QString>{kBorder1});
        QVERIFY(!QFile::exists(asset(kMaps)));
        const QStringList failed = log.matching(QtCriticalMsg, QStringLiteral("asset downloads failed"));
        if (tooLarge) {
            // Past its kind's bound the file is refused, and named.
            QVERIFY(failed.isEmpty());
            const QStringList refused = refusals(log, kMaps);
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused.first().contains("larger than 8"), qPrintable(refused.first()));
            return;
        }
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().startsWith("1 of 2 asset downloads failed"), qPrintable(failed.first()));
        QVERIFY2(failed.first().endsWith("no answer in time"), qPrintable(failed.first()));
    }

    // Pictures that are not what their names say, or larger than the map can use, are not
    // written (the old file stays), and each is named once; the others are written.
    void refusedPictures()
    {
        m_service.control(
            "world_asset",
            QJsonObject{{"path", kZones},
                        {"png", QJsonObject{{"width", 16384}, {"height", 16384}, {"fill", "zero"}}}});
        m_service.control("world_asset",
                          QJsonObject{{"path", kStyle},
                                      {"png", QJsonObject{{"width", 8}, {"height", 8}, {"fill", "zero"}}}});
        QVERIFY(QDir().mkpath(m_dir->filePath("data/assets/backgrounds")));
        QFile old(asset(kZones));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QNetworkAccessManager network;
        WorldAssetDownloader downloader(&network, m_dir->filePath("data/assets"));
        QSignalSpy done(&downloader, &WorldAssetDownloader::allDownloadsFinished);
        LogRecorder log;
        downloader.execute({kZones, kStyle, kBorder1});
        QVERIFY(done.wait(60000));
        QCOMPARE(downloader.succeeded(), QSet<QString>{kBorder1});
        QVERIFY(!QFile::exists(asset(kStyle)));
        QFile kept(asset(kZones));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        QCOMPARE(refusals(log, kZones).size(), 1);
        QVERIFY2(refusals(log, kZones).first().contains("declares 16384 x 16384 pixels, over 4096 x 4096"),
                 qPrintable(refusals(log, kZones).first()));
        QCOMPARE(refusals(log, kStyle).size(), 1);
        QVERIFY2(refusals(log, kStyle).first().contains("not an SVG picture"),
                 qPrintable(refusals(log, kStyle).first()));
        QVERIFY(log.matching(QtCriticalMsg, QStringLiteral("asset downloads failed")).isEmpty());
    }

    // A disk that would be left with less room than the library needs: nothing written, each
    // file that came named once, and what was still to come not asked for.
    void noRoomOnDisk()
    {
        WorldAssetDownloader::setFreeSpaceProbe(
            [](const QString &) { return WorldAssetDownloader::KeptFreeBytes + 100; });
        const auto restore = qScopeGuard([] { WorldAssetDownloader::setFreeSpaceProbe({}); });
        QNetworkAccessManager network;
        WorldAssetDownloader downloader(&network, m_dir->filePath("data/assets"));
        QSignalSpy done(&downloader, &WorldAssetDownloader::allDownloadsFinished);
        LogRecorder log;
        const QStringList paths{kMaps, kDetailed, kZones, kBorder1, kBorder2, kStyle};
        downloader.execute(paths);
        QVERIFY(done.wait(60000));
        QVERIFY(downloader.succeeded().isEmpty());
        const QStringList asked = fetched();
        QCOMPARE(asked.size(), WorldAssetDownloader::MaxInFlight);
        for (const QString &path : paths) {
            QVERIFY(!QFile::exists(asset(path)));
            QCOMPARE(refusals(log, path).size(), asked.contains(path) ? 1 : 0);
            if (asked.contains(path))
                QVERIFY2(refusals(log, path).first().contains("no room on the disk"),
                         qPrintable(refusals(log, path).first()));
        }
        const QStringList dropped = log.matching(QtWarningMsg, QStringLiteral("assets not fetched"));
        QCOMPARE(dropped.size(), 1);
        QVERIFY2(
            dropped.first().startsWith(QString::number(paths.size() - WorldAssetDownloader::MaxInFlight)),
            qPrintable(dropped.first()));
    }

    void hostileUrlsEncoded()
    {
        QCOMPARE(WorldAssetDownloader::cleanAssetPath("a//b/./c.svg"), QString());
        QCOMPARE(WorldAssetDownloader::cleanAssetPath("a//b/c.svg"), QStringLiteral("a/b/c.svg"));
        const QUrl url = WorldAssetDownloader::assetUrl(QUrl("http://127.0.0.1:1/"), "a b/c?d#e.svg");
        QCOMPARE(url.toEncoded(),
                 QByteArray("http://127.0.0.1:1/storage/world_data/assets/a%20b/c%3Fd%23e.svg"));
    }

    // A write cut short by the file size limit keeps the old asset and is not a success.
    void failingWriteKeepsOld()
    {
        QNetworkAccessManager network;
        WorldAssetDownloader downloader(&network, m_dir->filePath("data/assets"));
        QVERIFY(QDir().mkpath(m_dir->filePath("data/assets/backgrounds")));
        QFile old(asset(kZones));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QSignalSpy done(&downloader, &WorldAssetDownloader::allDownloadsFinished);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        downloader.execute({kZones});
        const bool ended = done.wait(20000);
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(ended);
        QFile kept(asset(kZones));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        QVERIFY(downloader.succeeded().isEmpty());
        QCOMPARE(QDir(m_dir->filePath("data/assets/backgrounds")).entryList(QDir::Files).size(), 1);
    }

    void assetDiff()
    {
        QNetworkAccessManager network;
        WorldManager manager(nullptr, m_dir->path(), &network);
        QSignalSpy mapChanged(&manager, &WorldManager::worldMapChanged);
        const QJsonArray v1{pack("maps", 1, {kMaps, kDetailed, kZones}),
                            pack("borders", 1, {kBorder1, kBorder2}), pack("zero", 0, {kStyle})};
        // First document: every file, a pack of version 0 only for missing files (all here).
        QVERIFY(accept(manager, document(v1), true));
        QCOMPARE(fetched().size(), 6);
        QCOMPARE(mapChanged.count(), 1);
        // The same document with everything present: nothing fetched, the map still accepted.
        QVERIFY(accept(manager, document(v1), false));
        QCOMPARE(fetched(), QStringList());
        QCOMPARE(mapChanged.count(), 2);
        // One file gone: only that one.
        QVERIFY(QFile::remove(asset(kBorder1)));
        QVERIFY(accept(manager, document(v1), true));
        QCOMPARE(fetched(), QStringList{kBorder1});
        // A bumped pack: all of its files again.
        const QJsonArray bumped{pack("maps", 1, {kMaps, kDetailed, kZones}),
                                pack("borders", 2, {kBorder1, kBorder2})};
        QVERIFY(accept(manager, document(bumped), true));
        QStringList paths = fetched();
        paths.sort();
        QCOMPARE(paths, QStringList({kBorder1, kBorder2}));
        QVERIFY(QFile::exists(asset(kStyle))); // dropped pack: its files stay
        // A failed fetch: the pack's new version is not taken as had, so the next document
        // fetches it whole again.
        const QJsonArray maps2{pack("maps", 2, {kMaps, kDetailed, kZones}),
                               pack("borders", 2, {kBorder1, kBorder2})};
        m_service.behave(
            {{"path", "storage/world_data/assets/" + kZones}, {"action", "status"}, {"status", 500}});
        QVERIFY(accept(manager, document(maps2), true));
        QCOMPARE(fetched().size(), 3);
        QCOMPARE(manager.fetchedPacks().value("maps"), 1);
        QVERIFY(accept(manager, document(maps2), true));
        QCOMPARE(fetched().size(), 3);
        QCOMPARE(manager.fetchedPacks().value("maps"), 2);
        // Server paths that leave the assets folder are never asked for.
        QJsonArray hostile = maps2;
        hostile.append(pack("evil", 1, {"../../world", "/tmp/x", "..\\x"}));
        QVERIFY(accept(manager, document(hostile), false));
        QCOMPARE(fetched(), QStringList());
    }

    void rejectedDocuments_data()
    {
        QTest::addColumn<QJsonObject>("doc");
        QTest::newRow("empty") << QJsonObject();
        QTest::newRow("format 3") << document({}, 3);
        QTest::newRow("format 5") << document({}, 5);
        QTest::newRow("no map") << QJsonObject{{"other", 1}};
    }
    void rejectedDocuments()
    {
        QFETCH(QJsonObject, doc);
        QNetworkAccessManager network;
        WorldManager manager(nullptr, m_dir->path(), &network);
        QVERIFY(accept(manager, document({pack("maps", 1, {kMaps})}), true));
        fetched();
        QSignalSpy mapChanged(&manager, &WorldManager::worldMapChanged);
        manager.handleWorldDataReceivedFromWeb(doc);
        QCOMPARE(mapChanged.count(), 0);
        QCOMPARE(manager.map().value("format").toInt(), 4);
        QTest::qWait(100);
        QCOMPARE(fetched(), QStringList());
    }

    void worldFile()
    {
        QNetworkAccessManager network;
        {
            WorldManager none(nullptr, m_dir->path(), &network);
            QVERIFY(none.map().isEmpty());
            QCOMPARE(none.playlistModel()->rows(), 0);
            QVERIFY(accept(none, document({pack("maps", 1, {kMaps})}), true));
            QCOMPARE(none.playlistModel()->rows(), 1);
        }
        // Restart: the map comes back from the file.
        {
            WorldManager again(nullptr, m_dir->path(), &network);
            QCOMPARE(again.map().value("format").toInt(), 4);
            QCOMPARE(again.playlistModel()->rows(), 1);
            QCOMPARE(again.getGameFromId(1).toJsonObject().value("styleId").toInt(), 10);
        }
        // Unwritable: the old map and file stay, the downloads still run.
        {
            WorldManager manager(nullptr, m_dir->path(), &network);
            const QString world = m_dir->filePath("data/world");
            QFile::remove(world);
            QVERIFY(QDir().mkpath(world + "/blocked")); // a folder where the file goes
            QSignalSpy mapChanged(&manager, &WorldManager::worldMapChanged);
            QFile::remove(asset(kMaps));
            QVERIFY(
                accept(manager, document({pack("maps", 1, {kMaps}), pack("more", 1, {kDetailed})}), true));
            QCOMPARE(mapChanged.count(), 0);
            QCOMPARE(manager.map().value("assetPacks").toArray().size(), 1);
            QVERIFY(QFile::exists(asset(kMaps)));
            QVERIFY(QDir(world).removeRecursively());
        }
        // Corrupt: an empty map, no crash.
        {
            QFile corrupt(m_dir->filePath("data/world"));
            QVERIFY(corrupt.open(QIODevice::WriteOnly) && corrupt.write("qbjs garbage") > 0);
            corrupt.close();
            WorldManager manager(nullptr, m_dir->path(), &network);
            QVERIFY(manager.map().isEmpty());
        }
    }

    // The map file and the assets where they cannot be written: the data folder made read-only
    // (it binds only a user without the right to override permissions: as root, CTest runs this
    // case again as an unprivileged user) and a full disk (a file-size limit, whose writes fail
    // with EFBIG). The old map, its file and the assets stay, no pack counts as fetched, and the
    // next document once writable again is taken whole.
    void unwritable_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("full disk") << false;
    }
    void unwritable()
    {
        QFETCH(bool, readOnly);
        QNetworkAccessManager network;
        WorldManager manager(nullptr, m_dir->path(), &network);
        QVERIFY(accept(manager, document({pack("maps", 1, {kMaps})}), true));
        fetched();
        const auto contents = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString worldFile = m_dir->filePath("data/world");
        const QByteArray oldWorld = contents(worldFile);
        const QByteArray oldAsset = contents(asset(kMaps));
        QVERIFY(!oldWorld.isEmpty() && oldAsset.size() > 16);
        // A mark in the old asset, within the file-size limit below.
        QFile mark(asset(kMaps));
        QVERIFY(mark.open(QIODevice::WriteOnly) && mark.write("old") == 3);
        mark.close();
        QSignalSpy mapChanged(&manager, &WorldManager::worldMapChanged);

        const QStringList folders{m_dir->filePath("data"), m_dir->filePath("data/assets"),
                                  m_dir->filePath("data/assets/backgrounds")};
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto makeWritable = [&] {
            for (const QString &folder : folders)
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
            setrlimit(RLIMIT_FSIZE, &saved);
        };
        auto writable = qScopeGuard(makeWritable);
        if (readOnly) {
            for (const QString &folder : folders)
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(m_dir->filePath("data/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("this user writes into read-only folders (root): ctest runs this case again as "
                      "the unprivileged user nobody (tst_worldmanager_unprivileged)");
            }
        } else {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 16;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // The pack bumped and a new one: every file asked for, none kept.
        QVERIFY(accept(manager, document({pack("maps", 2, {kMaps}), pack("more", 1, {kDetailed})}), true));
        makeWritable();
        writable.dismiss();
        QCOMPARE(mapChanged.count(), 0);
        QCOMPARE(manager.map().value("assetPacks").toArray().size(), 1);
        QCOMPARE(contents(worldFile), oldWorld);
        QCOMPARE(contents(asset(kMaps)), QByteArray("old"));
        QVERIFY(!QFile::exists(asset(kDetailed)));
        QCOMPARE(manager.fetchedPacks().value("maps"), 1);
        QVERIFY(!manager.fetchedPacks().contains("more"));
        // Nothing half-written is left beside the files.
        QCOMPARE(QDir(m_dir->filePath("data")).entryList(QDir::Files), QStringList{"world"});
        QCOMPARE(QDir(m_dir->filePath("data/assets/backgrounds")).entryList(QDir::Files),
                 QStringList{"general.svg"});

        // Writable again: the same document is taken, its files fetched whole.
        QVERIFY(accept(manager, document({pack("maps", 2, {kMaps}), pack("more", 1, {kDetailed})}), true));
        QCOMPARE(mapChanged.count(), 1);
        QCOMPARE(manager.map().value("assetPacks").toArray().size(), 2);
        QCOMPARE(contents(asset(kMaps)), oldAsset);
        QVERIFY(QFile::exists(asset(kDetailed)));
        QCOMPARE(manager.fetchedPacks().value("maps"), 2);
        QCOMPARE(manager.fetchedPacks().value("more"), 1);
    }

    // A profile that arrives for another account than the logged-in one is not merged.
    // "world/devModeActivated" outlives the account that set it: it reads as off, and cannot be
    // switched, unless the current profile may use it.
    void devModeRight()
    {
        bool allowed = true;
        WorldManager world(nullptr, m_dir->path());
        world.setDevModeRightLookup([&allowed] { return allowed; });
        QSignalSpy changed(&world, &WorldManager::kyWorldDevModeActivatedChanged);
        world.setKyWorldDevModeActivated(true);
        QVERIFY(world.kyWorldDevModeActivated());

        allowed = false; // a later account without the right
        world.handleDevModeRightChanged();
        QVERIFY(!world.kyWorldDevModeActivated());
        QCOMPARE(changed.last().at(0).toBool(), false);
        world.setKyWorldDevModeActivated(true);
        world.setKyWorldDevModeActivated(false);
        QVERIFY(!world.kyWorldDevModeActivated());
        QCOMPARE(QSettings().value("world/devModeActivated").toBool(), true); // left as it was

        WorldManager unset(nullptr, m_dir->path());
        QVERIFY(!unset.kyWorldDevModeActivated());

        allowed = true;
        world.handleDevModeRightChanged();
        QVERIFY(world.kyWorldDevModeActivated());
        QCOMPARE(changed.last().at(0).toBool(), true);
        world.setKyWorldDevModeActivated(false);
        QVERIFY(!world.kyWorldDevModeActivated());
    }

    void profileOfAnotherAccount()
    {
        QNetworkAccessManager network;
        WorldManager manager(nullptr, m_dir->path(), &network);
        auto progress = KyWorldUserDataPtr::create();
        progress->setUnlockedGames({3});
        auto profile = KyProfilePtr::create();
        profile->setGUID(8);
        profile->setWorldUserData(progress);
        manager.setLoggedInAccountId(9);
        manager.handleProfileReceivedFromWeb(profile);
        QVERIFY(!manager.userDataManager()->isUnlocked(3));
        manager.setLoggedInAccountId(8);
        manager.handleProfileReceivedFromWeb(profile);
        QVERIFY(manager.userDataManager()->isUnlocked(3));
    }

    // A world data request that failed is asked again after each delay in turn, then only when
    // the page shows; the page asks at once, but never while a request is under way. The data
    // arriving ends it, and a later failure starts the delays over; a logout ends it too. The
    // ends of other requests change nothing.
    void worldDataAskedAgain()
    {
        QNetworkAccessManager network;
        WorldManager manager(nullptr, m_dir->path(), &network);
        manager.setWorldRetryDelays({50, 100});
        manager.setLoggedInAccountId(5);
        QSignalSpy asked(&manager, &WorldManager::worldDataAsked);
        const int world = RequestHandler::RequestType_GetWorldData;

        manager.retryWorldLoad();
        manager.handleWebOperationFailed(RequestHandler::RequestType_GetTutorials);
        manager.handleWebOperationFinished(RequestHandler::RequestType_GetProfile, false);
        QVERIFY(!manager.worldLoadFailed());
        QCOMPARE(asked.count(), 0);

        manager.handleWebOperationFailed(world);
        QVERIFY(manager.worldLoadFailed());
        QVERIFY(asked.wait(5000));
        manager.retryWorldLoad();
        QCOMPARE(asked.count(), 1);
        manager.handleWebOperationFinished(world, false);
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 2);
        // The delays spent: nothing more until the page shows.
        manager.handleWebOperationFailed(world);
        QVERIFY(!asked.wait(500));
        QCOMPARE(asked.count(), 2);
        manager.retryWorldLoad();
        QCOMPARE(asked.count(), 3);

        QVERIFY(accept(manager, document({}), false));
        manager.handleWebOperationFinished(world, true);
        QVERIFY(!manager.worldLoadFailed());
        manager.retryWorldLoad();
        QCOMPARE(asked.count(), 3);
        manager.handleWebOperationFailed(world);
        QVERIFY(asked.wait(5000));
        QCOMPARE(asked.count(), 4);

        manager.handleWebOperationFailed(world);
        manager.setLoggedInAccountId(-1);
        QVERIFY(!manager.worldLoadFailed());
        QVERIFY(!asked.wait(500));
        manager.retryWorldLoad();
        QCOMPARE(asked.count(), 4);
    }

private:
    // The asset paths requested since the last reset.
    QStringList fetched()
    {
        QStringList paths;
        for (const QJsonValue &request : m_service.requests()) {
            const QString path = request.toObject().value("path").toString();
            if (path.startsWith("storage/world_data/assets/"))
                paths << path.mid(int(strlen("storage/world_data/assets/")));
        }
        m_service.reset();
        return paths;
    }

    // Hands the document over and waits for its downloads when any were asked.
    bool accept(WorldManager &manager, const QJsonObject &doc, bool expectDownloads)
    {
        QSignalSpy assets(&manager, &WorldManager::worldAssetsChanged);
        manager.handleWorldDataReceivedFromWeb(doc);
        if (expectDownloads)
            return assets.wait(20000) && assets.count() == 1;
        QTest::qWait(200);
        return assets.isEmpty();
    }

    QString asset(const QString &path) const { return m_dir->filePath("data/assets/" + path); }

    // The log lines that say the asset, as the log quotes it, was refused.
    static QStringList refusals(const LogRecorder &log, const QString &path)
    {
        return log.matching(QtWarningMsg, QStringLiteral("Asset \"%1\" refused").arg(path));
    }

    QTemporaryDir m_settingsHome;
    LocalService m_service;
    QScopedPointer<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestWorldManager)
#include "tst_worldmanager.moc"
