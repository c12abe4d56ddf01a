#pragma once

#include "FinishedGameData.h"
#include "KyContainer.h"

#include <QJsonValue>
#include <QMap>

class KyWorldUserData;
using KyWorldUserDataPtr = QSharedPointer<KyWorldUserData>;
using KyWorldUserDataConstPtr = QSharedPointer<const KyWorldUserData>;

// The user's progress on the games map: finished games (id -> stars and best
// time) and unlocked game ids. One copy lives on the web service, one locally;
// mergeWith reconciles them.
class KyWorldUserData : public KyContainer
{
public:
    using FinishedGamesMap = QMap<int, FinishedGameData>;

    static inline const QString KeyFinishedGames = QStringLiteral("FinishedGames");
    static inline const QString KeyUnlockedGames = QStringLiteral("UnlockedGames");

    KyWorldUserData();

    QSharedPointer<KyObject> clone() const override;
    QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const override;

    // The progress in the web service's form, or null when it is malformed.
    static KyWorldUserDataPtr fromJsonApi(const QJsonValue &value);

    // Merges other into this record. The flags are only raised: otherOutdated when
    // other lacks something this record has, thisChanged when this record gained
    // something from other.
    void mergeWith(const KyWorldUserDataConstPtr &other, bool &otherOutdated, bool &thisChanged);

    FinishedGamesMap getFinishedGames() const;
    bool setFinishedGames(const FinishedGamesMap &games);
    QList<int> getUnlockedGames() const;
    bool setUnlockedGames(const QList<int> &games);
};

Q_DECLARE_METATYPE(KyWorldUserData::FinishedGamesMap)

KY_DECLARE_DEBUG_OPERATORS(KyWorldUserData)

Q_DECLARE_METATYPE(KyWorldUserDataPtr)
Q_DECLARE_METATYPE(KyWorldUserDataConstPtr)
