#pragma once

// A library of years put into the running program for a flow's set-up, without importing it
// first: the items' rows and their stored files written on the database thread in one
// transaction, then the library sent to the pages as a login sends it. A flow that drives a
// gesture on thousands of rows starts from there in a second, whatever an import costs. Builds
// on KyLibraryFiles.
#include "KyLibraryFiles.h"
#include "KyStoredFiles.h"
#include "ThreadLocal.h"

#include <QDir>
#include <QMetaObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace LibrarySeed {

// The title of the `number`th seeded item: "<prefix> 0001" and on.
inline QString title(const QString &prefix, int number)
{
    return QStringLiteral("%1 %2").arg(prefix).arg(number, 4, 10, QLatin1Char('0'));
}

// Runs `work` with the worker on the database thread and waits for it.
template<typename Work>
void onDatabaseThread(Work work)
{
    ThreadLocal *worker = ThreadLocal::getInstance();
    QMetaObject::invokeMethod(
        worker, [worker, &work] { work(worker); }, Qt::BlockingQueuedConnection);
}

// Stores `count` ky-musics (or ze-vorods) titled title(prefix, 1) and on straight into the current
// user's library of `worker`, on the worker's thread, each with a stored file of its own; every
// `communityEvery`th comes from the community (none when 0). Their ids in order, none when one
// could not be stored.
inline QList<int> store(ThreadLocal *worker, bool musics, const QString &prefix, int count, int communityEvery = 0)
{
    QSqlDatabase db = worker->database();
    const int user = worker->getCurrentUserID();
    const KyStoredFiles::Kind kind = musics ? KyStoredFiles::Kind_Music : KyStoredFiles::Kind_Sound;
    const QString folder = KyStoredFiles::folder(kind);
    if (user <= 0 || !QDir().mkpath(folder) || !db.transaction())
        return {};
    QList<int> ids;
    QSqlQuery insert(db);
    insert.prepare(
        musics ? QStringLiteral("INSERT INTO KyMusics (Name, Size, IsFromCommunity, FilePath, User_ID, "
                                "FirstInsertDate, LastUpdateDate) VALUES (?, ?, ?, ?, ?, datetime('now'), "
                                "datetime('now'))")
               : QStringLiteral("INSERT INTO KySounds (Name, Size, InstrType, Category, InstrUserId, InstrId, "
                                "IsFromCommunity, Version, FilePath, User_ID, FirstInsertDate, LastUpdateDate) "
                                "VALUES (?, ?, 0, 'strings', ?, ?, ?, 4, ?, ?, datetime('now'), datetime('now'))"));
    for (int i = 1; i <= count; ++i) {
        const QString name = title(prefix, i);
        const int id = 800000 + i;
        const QByteArray bytes =
            musics ? KyLibraryFiles::musicBytes(name, i) : KyLibraryFiles::soundBytes(name, user, id, 64);
        const QString path = QStringLiteral("%1/seed-%2-%3").arg(folder, prefix).arg(i);
        const bool community = communityEvery > 0 && i % communityEvery == 0;
        QVariantList values{name, bytes.size()};
        if (!musics)
            values << user << id;
        values << (community ? 1 : 0) << path << user;
        for (const QVariant &value : qAsConst(values))
            insert.addBindValue(value);
        if (!KyLibraryFiles::write(path, bytes) || !insert.exec()) {
            db.rollback();
            return {};
        }
        ids << insert.lastInsertId().toInt();
    }
    insert.finish();
    if (!db.commit())
        return {};
    return ids;
}

// Adds the items of store() to the library of the running program's worker, then sends the pages
// the whole library afresh, as a login does. False when an item could not be stored.
inline bool add(bool musics, const QString &prefix, int count, int communityEvery = 0)
{
    bool stored = false;
    onDatabaseThread([&](ThreadLocal *worker) {
        if (store(worker, musics, prefix, count, communityEvery).size() != count)
            return;
        const int user = worker->getCurrentUserID();
        if (musics) {
            emit worker->localMusicsReady(
                worker->getMusicsDisplayDataFromDBWhere(
                    KySqlSelection(QStringLiteral("KyMusics.User_ID = ?"), {user})),
                worker->getMusicListsFromDBWhere(
                    KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {user})));
        } else {
            emit worker->localSoundsReady(
                worker->getSoundsDisplayDataFromDBWhere(KySqlSelection(QStringLiteral("s.User_ID = ?"), {user})),
                worker->getSoundListsFromDBWhere(
                    KySqlSelection(QStringLiteral("User_ID = ? ORDER BY Position"), {user})));
        }
        stored = true;
    });
    return stored;
}

// The first column of the first row of a statement on the library, as an int; -1 when it fails.
inline int count(const QString &statement, const QVariantList &values = {})
{
    int result = -1;
    onDatabaseThread([&](ThreadLocal *worker) {
        QSqlQuery query(worker->database());
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec() && query.next())
            result = query.value(0).toInt();
    });
    return result;
}

} // namespace LibrarySeed
