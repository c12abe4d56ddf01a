/*
 * Keeps the user's game progress in two container children, a map of finished games and a list of
 * unlocked ids, and exchanges it with the web service. fromJsonApi builds a record from the
 * service's JSON, mergeWith combines two records and reports which side was behind, and
 * toHttpMultiPart writes the result as form data. The upload drops milliseconds from best times,
 * and the time comparison used by the merge is built around that loss.
 */
#include "KyWorldUserData.h"

#include "KyNumeric.h"
#include "KyNumericArray.h"
#include "KyTypedValue.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

using FinishedGamesValue = KyTypedValue<KyWorldUserData::FinishedGamesMap>;

// Which of two best times is better: < 0 when a is, > 0 when b is, 0 when neither.
// The web service keeps whole seconds, so a copy that came back from it has lost
// its milliseconds; when either time has none they are compared in whole seconds,
// and a time is never taken as better for digits only the other side could carry.
int compareTimes(const QTime &a, const QTime &b)
{
    // A valid time beats a missing one, and two missing times tie.
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? -1 : (b.isValid() ? 1 : 0);
    int ma = a.msecsSinceStartOfDay();
    int mb = b.msecsSinceStartOfDay();
    // For example, 83.456 s against 83.000 s becomes 83 against 83, a tie. Without this, the
    // rounded copy would look faster after each upload. Times of 83.456 s and 83.912 s both have
    // milliseconds and are compared in full.
    if (ma % 1000 == 0 || mb % 1000 == 0) {
        ma /= 1000;
        mb /= 1000;
    }
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}

// Of two times equal at the precision both carry, the one with milliseconds is
// the one that was measured.
QTime morePrecise(const QTime &a, const QTime &b)
{
    // Continuing that tie, 83.000 s as a and 83.456 s as b gives 83.456 s. In other cases a is
    // kept, so the order of arguments matters.
    if (a.isValid() && b.isValid() && a.msec() == 0 && b.msec() != 0)
        return b;
    return a;
}

} // namespace

KyWorldUserData::KyWorldUserData()
{
    // Registration comes before the map is first wrapped in a variant on the next line.
    FinishedGameData::registerMetaTypes();
    addChild(KeyFinishedGames, new FinishedGamesValue(FinishedGamesMap()));
    addChild(KeyUnlockedGames, new KyNumericArray(-1));
}

QSharedPointer<KyObject> KyWorldUserData::clone() const
{
    return QSharedPointer<KyWorldUserData>::create(*this);
}

KyWorldUserData::FinishedGamesMap KyWorldUserData::getFinishedGames() const
{
    const auto child = getChildAs<KyValue>(KeyFinishedGames);
    // A missing child or one of another type reads as no finished games, so callers cannot tell it
    // from an empty map.
    if (!child || !child->getValue().canConvert<FinishedGamesMap>())
        return FinishedGamesMap();
    return child->getValue().value<FinishedGamesMap>();
}

bool KyWorldUserData::setFinishedGames(const FinishedGamesMap &games)
{
    FinishedGameData::registerMetaTypes();
    const auto child = getChildAs<KyValue>(KeyFinishedGames);
    if (!child)
        return false;
    // The result can be ignored because the child created in the constructor uses KyValue's
    // checkValue, which accepts any value.
    child->setValue(QVariant::fromValue(games));
    return true;
}

QList<int> KyWorldUserData::getUnlockedGames() const
{
    const auto child = getChildAs<KyNumericArray>(KeyUnlockedGames);
    return child ? child->getNumericArray() : QList<int>();
}

bool KyWorldUserData::setUnlockedGames(const QList<int> &games)
{
    const auto child = getChildAs<KyNumericArray>(KeyUnlockedGames);
    return child && child->setNumericArray(games);
}

void KyWorldUserData::mergeWith(const KyWorldUserDataConstPtr &other, bool &otherOutdated, bool &thisChanged)
{
    if (!other)
        return;
    // Both sides are read in full before anything is written back at the end.
    const FinishedGamesMap mine = getFinishedGames();
    const FinishedGamesMap theirs = other->getFinishedGames();
    FinishedGamesMap merged;
    for (auto it = mine.constBegin(); it != mine.constEnd(); ++it) {
        const auto found = theirs.constFind(it.key());
        if (found == theirs.constEnd()) {
            merged.insert(it.key(), it.value());
            otherOutdated = true;
            continue;
        }
        const FinishedGameData &a = it.value();
        const FinishedGameData &b = found.value();
        const int timeOrder = compareTimes(a.bestTime, b.bestTime);
        FinishedGameData result;
        // Stars and time are merged separately: 3 stars in 80 s here and 2 stars in 70 s there
        // become 3 stars in 70 s, and both flags are raised.
        result.nbStars = qMax(a.nbStars, b.nbStars);
        if (timeOrder < 0)
            result.bestTime = a.bestTime;
        else if (timeOrder > 0)
            result.bestTime = b.bestTime;
        else
            result.bestTime = morePrecise(a.bestTime, b.bestTime);
        // A tie in time does not count, so having milliseconds that the other copy lacks never
        // marks it outdated.
        if (a.nbStars > b.nbStars || timeOrder < 0)
            otherOutdated = true;
        // The last test catches a tie where the other side supplied the milliseconds; neither
        // earlier test sees that change.
        if (b.nbStars > a.nbStars || timeOrder > 0 || result != a)
            thisChanged = true;
        merged.insert(it.key(), result);
    }
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it) {
        if (!mine.contains(it.key())) {
            merged.insert(it.key(), it.value());
            thisChanged = true;
        }
    }

    const QList<int> myUnlockedList = getUnlockedGames();
    const QList<int> theirUnlockedList = other->getUnlockedGames();
    const QSet<int> myUnlocked(myUnlockedList.begin(), myUnlockedList.end());
    // Sets make the comparison independent of order and duplicates. With 1, 2 here and 2, 3 there,
    // neither contains the other, so both flags are raised.
    const QSet<int> theirUnlocked(theirUnlockedList.begin(), theirUnlockedList.end());
    if (!theirUnlocked.contains(myUnlocked))
        otherOutdated = true;
    if (!myUnlocked.contains(theirUnlocked))
        thisChanged = true;
    // Keep this record's order, then the other's new ids: stable for the reader.
    QList<int> united;
    // Filters repeats within a list as well as between the two, so 1, 2 and 2, 3 give 1, 2, 3.
    QSet<int> seen;
    for (const QList<int> *list : {&myUnlockedList, &theirUnlockedList}) {
        for (int id : *list) {
            if (!seen.contains(id)) {
                seen.insert(id);
                united.append(id);
            }
        }
    }

    setFinishedGames(merged);
    setUnlockedGames(united);
}

KyWorldUserDataPtr KyWorldUserData::fromJsonApi(const QJsonValue &value)
{
    if (!value.isObject())
        return KyWorldUserDataPtr();
    const QJsonObject object = value.toObject();
    auto record = KyWorldUserDataPtr::create();

    const auto finishedIt = object.constFind(QLatin1String("finished_games"));
    // An absent list is allowed and leaves the record's default, while one that is present but not
    // an array rejects the whole record.
    if (finishedIt != object.constEnd()) {
        if (!finishedIt->isArray())
            return KyWorldUserDataPtr();
        FinishedGamesMap games;
        const QJsonArray array = finishedIt->toArray();
        for (const QJsonValue &element : array) {
            // A bare number is taken as a finished game's id, with one star and no best time.
            // Elements that are neither numbers nor objects are skipped, and a repeated id keeps
            // its last entry.
            if (element.isDouble()) {
                games.insert(element.toInt(), FinishedGameData{1, QTime()});
            } else if (element.isObject()) {
                const QJsonObject game = element.toObject();
                FinishedGameData data;
                data.nbStars = FinishedGameData::heldStars(game.value(QLatin1String("nbStars")).toInt());
                // A missing or unreadable time gives an invalid QTime, which compareTimes treats
                // as no time at all.
                data.bestTime =
                    QTime::fromString(game.value(QLatin1String("bestTime")).toString(), Qt::TextDate);
                games.insert(game.value(QLatin1String("id")).toInt(), data);
            }
        }
        record->setFinishedGames(games);
    }

    const auto unlockedIt = object.constFind(QLatin1String("unlocked_games"));
    if (unlockedIt != object.constEnd()) {
        if (!unlockedIt->isArray())
            return KyWorldUserDataPtr();
        QList<int> ids;
        const QJsonArray array = unlockedIt->toArray();
        for (const QJsonValue &element : array)
            ids.append(element.toInt());
        record->setUnlockedGames(ids);
    }
    return record;
}

QHttpMultiPart *KyWorldUserData::toHttpMultiPart(const QByteArray &boundary) const
{
    // Created without a parent, so the caller must delete it or give it one.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(boundary);

    QJsonArray finished;
    const FinishedGamesMap games = getFinishedGames();
    for (auto it = games.constBegin(); it != games.constEnd(); ++it) {
        const QTime &time = it.value().bestTime;
        // The format has whole seconds only: 83.456 s is sent as 00:01:23.
        finished.append(QJsonObject{{QStringLiteral("bestTime"),
                                     time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString()},
                                    {QStringLiteral("id"), it.key()},
                                    {QStringLiteral("nbStars"), it.value().nbStars}});
    }
    QJsonArray unlocked;
    const QList<int> ids = getUnlockedGames();
    for (int id : ids)
        unlocked.append(id);

    // Both parts are sent even when their lists are empty, as empty JSON arrays.
    multiPart->append(kyFormDataPart(QStringLiteral("finished_games"),
                                     QJsonDocument(finished).toJson(QJsonDocument::Indented)));
    multiPart->append(kyFormDataPart(QStringLiteral("unlocked_games"),
                                     QJsonDocument(unlocked).toJson(QJsonDocument::Indented)));
    return multiPart;
}

KY_DEFINE_DEBUG_OPERATORS(KyWorldUserData)
