// ra-razir progress of each account: two compact JSON documents, "FinishedGames" and
// "UnlockedGames", read, merged and replaced.
#include "ThreadLocal.h"

#include "KyLogging.h"
#include "KyScopedTransaction.h"
#include "KySqlExec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using KySql::execWith;
using KySql::logFailure;

namespace {

// These texts are the values of the Type column and so part of the stored data. Changing one would
// make existing progress invisible to the readers.
const QString kFinished = QStringLiteral("FinishedGames");
const QString kUnlocked = QStringLiteral("UnlockedGames");

// Accepts two forms of entry. A bare number such as 7 becomes game 7 with one star and no time; an
// object carries its own stars and time. Other kinds of value are skipped, and when an id occurs
// twice the later entry wins.
QMap<int, FinishedGameData> finishedFromArray(const QJsonArray &array)
{
    QMap<int, FinishedGameData> games;
    for (const QJsonValue &value : array) {
        if (value.isDouble()) {
            games.insert(value.toInt(), FinishedGameData{1, QTime()});
        } else if (value.isObject()) {
            const QJsonObject object = value.toObject();
            FinishedGameData data;
            data.nbStars = FinishedGameData::heldStars(object.value(QStringLiteral("nbStars")).toInt());
            data.bestTime =
                QTime::fromString(object.value(QStringLiteral("bestTime")).toString(), Qt::TextDate);
            games.insert(object.value(QStringLiteral("id")).toInt(), data);
        }
    }
    return games;
}

// Writes the object form only, so bare numbers are converted the next time progress is saved. Game
// 5 with two stars in a minute and a half becomes {"bestTime":"00:01:30","id":5,"nbStars":2}.
// Milliseconds are not kept.
QByteArray finishedToJson(const QMap<int, FinishedGameData> &games)
{
    QJsonArray array;
    for (auto it = games.cbegin(); it != games.cend(); ++it) {
        // Keys come out sorted: "bestTime", "id", "nbStars".
        QJsonObject object;
        object.insert(QStringLiteral("bestTime"),
                      it->bestTime.isValid() ? it->bestTime.toString(QStringLiteral("HH:mm:ss")) : QString());
        object.insert(QStringLiteral("id"), it.key());
        object.insert(QStringLiteral("nbStars"), it->nbStars);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Takes numbers only and keeps their order and duplicates; handleUnlockedGames removes the
// duplicates when it merges.
QList<int> unlockedFromArray(const QJsonArray &array)
{
    QList<int> games;
    for (const QJsonValue &value : array) {
        if (value.isDouble())
            games.append(value.toInt());
    }
    return games;
}

QByteArray unlockedToJson(const QList<int> &games)
{
    QJsonArray array;
    for (int id : games)
        array.append(id);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// Reads one progress document of the current user. False means the query failed. True with rowId
// -1 means there is no row yet, and true with a row id but an empty array can mean an empty or an
// unreadable document. The last case is told apart by unreadable, which is assigned only then, so
// callers pass in an empty one.
bool ThreadLocal::readProgress(const QString &type, QJsonArray *array, qint64 *rowId, QByteArray *unreadable)
{
    *array = QJsonArray();
    *rowId = -1;
    QSqlQuery query(m_db);
    // Should there be several rows of the same type, the one with the lowest rowid is used each
    // time, so reads and updates agree on the row.
    if (!execWith(
            query,
            QStringLiteral("SELECT rowid, Data FROM KyWorldUserData WHERE User_ID = ? AND Type = ? ORDER BY "
                           "rowid LIMIT 1"),
            {getCurrentUserID(), type})) {
        logFailure(query);
        return false;
    }
    if (!query.next())
        return true;
    *rowId = query.value(0).toLongLong();
    const QVariant data = query.value(1);
    // The column may come back as a blob or as text, depending on how it was stored. Both end up
    // as UTF-8 bytes for the parser.
    const QByteArray bytes =
        data.type() == QVariant::ByteArray ? data.toByteArray() : data.toString().toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        *array = document.array();
    } else if (!bytes.trimmed().isEmpty()) {
        qCWarning(LOG_CAT_DB) << "Unreadable progress document" << type << ":" << error.errorString();
        if (unreadable)
            *unreadable = bytes;
    }
    return true;
}

// Replaces the document in row rowId, or inserts a new one when rowId is -1. Callers pass on the
// values they got from readProgress for the same type.
bool ThreadLocal::writeProgress(const QString &type, const QByteArray &json, qint64 rowId,
                                const QByteArray &unreadable)
{
    QSqlQuery query(m_db);
    if (rowId != -1 && !unreadable.isEmpty()) {
        // Kept under a type of its own, out of the readers' way, for whoever can mend it.
        if (!execWith(query, QStringLiteral("UPDATE KyWorldUserData SET Type = ? WHERE rowid = ?"),
                      {type + QStringLiteral(".unreadable"), rowId})) {
            logFailure(query);
            return false;
        }
        // From here on the old row counts as absent, so the new document is inserted beside it.
        // Had the old row kept its type, readProgress would go on finding it first.
        rowId = -1;
    }
    const bool ok =
        rowId == -1
            ? execWith(query,
                       QStringLiteral("INSERT INTO KyWorldUserData (User_ID, Type, Data) VALUES (?, ?, ?)"),
                       {getCurrentUserID(), type, json})
            : execWith(query, QStringLiteral("UPDATE KyWorldUserData SET Data = ? WHERE rowid = ?"),
                       {json, rowId});
    if (!ok)
        logFailure(query);
    return ok;
}

// Returns an empty map both when nothing is finished and when the query fails. An unreadable
// document also reads as empty but is left untouched, since only the saving methods set it aside.
QMap<int, FinishedGameData> ThreadLocal::getUserFinishedGamesFromDB()
{
    QJsonArray array;
    qint64 rowId = -1;
    if (!readProgress(kFinished, &array, &rowId, nullptr))
        return QMap<int, FinishedGameData>();
    // A first read creates the row with an empty array. The result does not depend on whether that
    // write succeeds.
    if (rowId == -1)
        writeProgress(kFinished, QByteArrayLiteral("[]"), -1, QByteArray());
    return finishedFromArray(array);
}

QList<int> ThreadLocal::getUserUnlockedGamesFromDB()
{
    QJsonArray array;
    qint64 rowId = -1;
    if (!readProgress(kUnlocked, &array, &rowId, nullptr))
        return QList<int>();
    if (rowId == -1)
        writeProgress(kUnlocked, QByteArrayLiteral("[]"), -1, QByteArray());
    return unlockedFromArray(array);
}

// Combines the two documents as stored. It can write too, because each getter creates its row if
// there is none.
KyWorldUserDataPtr ThreadLocal::getWorldUserDataFromDB()
{
    const KyWorldUserDataPtr data = KyWorldUserDataPtr::create();
    data->setFinishedGames(getUserFinishedGamesFromDB());
    data->setUnlockedGames(getUserUnlockedGamesFromDB());
    return data;
}

// Merges new results into the stored ones inside a transaction, so that reading and writing belong
// together. Stored games missing from the new map stay as they are.
void ThreadLocal::handleFinishedGames(QMap<int, FinishedGameData> newFinishedGames)
{
    qCDebug(LOG_CAT_DB) << newFinishedGames;
    KyScopedTransaction transaction(m_db);
    QJsonArray array;
    qint64 rowId = -1;
    QByteArray unreadable;
    if (!transaction.isActive() || !readProgress(kFinished, &array, &rowId, &unreadable))
        return;
    QMap<int, FinishedGameData> merged = newFinishedGames;
    if (rowId != -1) {
        merged = finishedFromArray(array);
        for (auto it = newFinishedGames.cbegin(); it != newFinishedGames.cend(); ++it) {
            // A game not stored yet starts from -1 stars and no time, so the new values win. Stars
            // and time are judged separately: stored 3 stars in 00:02:00 and new 2 stars in
            // 00:01:30 give 3 stars in 00:01:30.
            const FinishedGameData stored = merged.value(it.key(), FinishedGameData{-1, QTime()});
            FinishedGameData result;
            result.nbStars = std::max(stored.nbStars, it->nbStars);
            // Times are compared only when both are valid; otherwise whichever valid one exists is
            // kept, so a result without a time does not erase a record.
            if (stored.bestTime.isValid() && it->bestTime.isValid())
                result.bestTime = std::min(stored.bestTime, it->bestTime);
            else if (stored.bestTime.isValid())
                result.bestTime = stored.bestTime;
            else
                result.bestTime = it->bestTime;
            merged.insert(it.key(), result);
        }
    }
    if (!writeProgress(kFinished, finishedToJson(merged), rowId, unreadable) || !transaction.commit())
        return;
    // Sent only after the commit, and with the data read back from the database, so listeners get
    // what was stored and not just the new part.
    emit localWorldUserDataChanged(getWorldUserDataFromDB());
}

void ThreadLocal::handleUnlockedGames(QList<int> newUnlockedGames)
{
    qCDebug(LOG_CAT_DB) << newUnlockedGames;
    KyScopedTransaction transaction(m_db);
    QJsonArray array;
    qint64 rowId = -1;
    QByteArray unreadable;
    if (!transaction.isActive() || !readProgress(kUnlocked, &array, &rowId, &unreadable))
        return;
    QList<int> merged = newUnlockedGames;
    if (rowId != -1) {
        merged = unlockedFromArray(array) + newUnlockedGames;
        // std::unique drops only neighbouring duplicates, so the sort has to come first. Stored 1,
        // 4 and new 4, 2 become 1, 2, 4, 4 and then 1, 2, 4.
        std::sort(merged.begin(), merged.end());
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    }
    if (!writeProgress(kUnlocked, unlockedToJson(merged), rowId, unreadable) || !transaction.commit())
        return;
    emit localWorldUserDataChanged(getWorldUserDataFromDB());
}

// Replaces both documents with the given data instead of merging, so games missing from userData
// are gone afterwards. Both writes share one transaction, and the signal follows only if
// everything succeeded.
void ThreadLocal::saveWorldUserData(KyWorldUserDataPtr userData)
{
    qCDebug(LOG_CAT_DB) << getCurrentUserID();
    if (!userData)
        return;
    KyScopedTransaction transaction(m_db);
    QJsonArray array;
    qint64 finishedRow = -1;
    qint64 unlockedRow = -1;
    QByteArray finishedUnreadable;
    QByteArray unlockedUnreadable;
    // The arrays themselves are not used, which is why one variable serves both reads. What
    // matters are the row ids and any unreadable bytes, which writeProgress needs to update or set
    // aside the right row.
    if (!transaction.isActive() || !readProgress(kFinished, &array, &finishedRow, &finishedUnreadable) ||
        !readProgress(kUnlocked, &array, &unlockedRow, &unlockedUnreadable))
        return;
    if (!writeProgress(kFinished, finishedToJson(userData->getFinishedGames()), finishedRow,
                       finishedUnreadable) ||
        !writeProgress(kUnlocked, unlockedToJson(userData->getUnlockedGames()), unlockedRow,
                       unlockedUnreadable) ||
        !transaction.commit())
        return;
    emit localWorldUserDataChanged(getWorldUserDataFromDB());
}
