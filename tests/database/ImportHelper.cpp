// Imports numbered ze-vorods into the library of the current XDG folders, one at a
// time, printing "stored <id>" once each is in. The crash test kills it at random.
// With the one argument "second" it starts as a second instance would: it tries the
// instance lock ("refused" or "acquired"), then runs the library's start-up anyway
// ("started" or "failed").
// With "edit sound|music|game <id>" it edits that stored item as the editor (or, for a
// va-reze, an update) saves it: it prints "ready" once the library is open, waits for a line on
// its input, prints "editing" and saves the item under a new name, a ze-vorod with a sample
// more, a va-reze in its next version. Its row update waits as long as another connection
// holds the library, so that the test can kill it there.
#include "KyGameMetadata.h"
#include "KyInstanceLock.h"
#include "KyLayer.h"
#include "KyMusicMetadata.h"
#include "KySample.h"
#include "KySqlCipherDriver.h"
#include "ThreadLocal.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>

namespace {

int editStored(ThreadLocal &worker, const QString &kind, int id)
{
    QSqlQuery query(worker.database());
    // A write of another connection is waited for, not failed.
    query.exec(QStringLiteral("PRAGMA busy_timeout = 600000"));
    query.finish();
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 6;
    std::printf("editing\n");
    std::fflush(stdout);
    if (kind == QLatin1String("sound")) {
        const KySoundPtr sound = worker.getSoundFromDBById(id);
        if (!sound)
            return 7;
        sound->setName(QStringLiteral("After"));
        auto sample = QSharedPointer<KySample>::create();
        sample->setStartNote(0);
        sample->setUnityNote(40);
        sample->setEndNote(60);
        sample->setData(QByteArray(4096, '\x22'));
        auto layer = QSharedPointer<KyLayer>::create();
        layer->getSampleArray()->append(sample);
        sound->getLayerArray()->append(layer);
        worker.editSoundData(sound);
    } else if (kind == QLatin1String("game")) {
        QFile file(worker.getGameFilePath(id));
        const KyGamePtr game = file.open(QIODevice::ReadOnly) ? KyGame::fromKyGameBinary(&file) : KyGamePtr();
        if (!game)
            return 7;
        game->setSongName(QStringLiteral("After"));
        const QSharedPointer<KyGameMetadata> metadata = game->getMetadata()->getGameMetadata();
        metadata->setVersion(metadata->getVersion() + 1);
        worker.updateGameFile(game, KyMusicPtr(), {});
    } else {
        const KyMusicPtr music = worker.getMusicFromDBById(id);
        if (!music)
            return 7;
        music->setSongName(QStringLiteral("After"));
        worker.editMusicData(music);
    }
    std::printf("edited\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("second")) {
        KyInstanceLock lock;
        std::printf(lock.tryAcquire() ? "acquired\n" : "refused\n");
        ThreadLocal worker;
        bool started = false;
        QObject::connect(&worker, &ThreadLocal::initFinished, [&started] { started = true; });
        worker.doWork();
        std::printf(started ? "started\n" : "failed\n");
        return 0;
    }
    if (args.size() == 4 && args.at(1) == QLatin1String("edit")) {
        ThreadLocal worker;
        bool ready = false;
        QObject::connect(&worker, &ThreadLocal::initFinished, [&ready] { ready = true; });
        worker.doWork();
        if (!ready || !worker.setCurrentUserID(QStringLiteral("me")))
            return 3;
        return editStored(worker, args.at(2), args.at(3).toInt());
    }
    if (args.size() != 3)
        return 2;
    const int first = args.at(1).toInt();
    const int count = args.at(2).toInt();

    ThreadLocal worker;
    bool ready = false;
    QObject::connect(&worker, &ThreadLocal::initFinished, [&ready] { ready = true; });
    worker.doWork();
    if (!ready)
        return 3;
    QSqlQuery query(worker.database());
    query.exec(QStringLiteral("INSERT OR IGNORE INTO UserAccount VALUES (5, 'me', 'h')"));
    query.finish();
    if (!worker.setCurrentUserID(QStringLiteral("me")))
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);

    for (int i = first; i < first + count; ++i) {
        KySoundPtr sound = KySoundPtr::create();
        sound->setName(QStringLiteral("Crash %1").arg(i));
        sound->setCategory(QStringLiteral("strings"));
        sound->setUserID(500);
        sound->setHasSamplesDownloaded(true);
        const int id = worker.insertSoundToDB(sound);
        if (id < 0)
            return 5;
        std::printf("stored %d\n", id);
        std::fflush(stdout);
    }
    return 0;
}
