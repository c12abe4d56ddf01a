// Imports numbered ze-vorods into the library of the current XDG folders, one at a
// time, printing "stored <id>" once each is in. The crash test kills it at random.
// With the one argument "second" it starts as a second instance would: it tries the
// instance lock ("refused" or "acquired"), then runs the library's start-up anyway
// ("started" or "failed").
#include "KyInstanceLock.h"
#include "KySqlCipherDriver.h"
#include "ThreadLocal.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>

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
