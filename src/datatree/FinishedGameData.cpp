/*
 * Gives finished game results their comparison, their debug text and their registration with Qt's
 * meta-type system. The registration runs when the QCoreApplication is constructed, so the types
 * are known by name before the event loop delivers queued signals.
 */
#include "FinishedGameData.h"

#include "KyWorldUserData.h"

#include <QCoreApplication>

bool operator==(const FinishedGameData &left, const FinishedGameData &right)
{
    return left.nbStars == right.nbStars && left.bestTime == right.bestTime;
}

bool operator!=(const FinishedGameData &left, const FinishedGameData &right)
{
    return !(left == right);
}

QDebug operator<<(QDebug dbg, const FinishedGameData &data)
{
    dbg.nospace() << "FinishedGameData(nbStars=" << data.nbStars << ", bestTime=" << data.bestTime << ")";
    dbg.space();
    return dbg;
}

void FinishedGameData::registerMetaTypes()
{
    // The static makes the lambda run once, however often and from whichever thread this is
    // called.
    static const bool registered = [] {
        qRegisterMetaType<FinishedGameData>("FinishedGameData");
        QMetaType::registerEqualsComparator<FinishedGameData>();
        // One map type is registered under two spellings, because Qt looks up a queued argument by
        // the type name as written in the signal.
        qRegisterMetaType<KyWorldUserData::FinishedGamesMap>("QMap<int, FinishedGameData>");
        qRegisterMetaType<KyWorldUserData::FinishedGamesMap>("KyWorldUserData::FinishedGamesMap");
        QMetaType::registerEqualsComparator<KyWorldUserData::FinishedGamesMap>();
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {
void registerFinishedGameMetaTypes()
{
    FinishedGameData::registerMetaTypes();
    qRegisterMetaType<KyWorldUserDataPtr>("KyWorldUserDataPtr");
    qRegisterMetaType<KyWorldUserDataConstPtr>("KyWorldUserDataConstPtr");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerFinishedGameMetaTypes)
