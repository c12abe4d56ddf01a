#pragma once

#include <QDebug>
#include <QMetaType>
#include <QTime>

// The result of one finished game: stars won and best time (null: no time).
struct FinishedGameData
{
    int nbStars = 0;
    QTime bestTime;

    // Registers the type and its map under their names, with equality comparators.
    static void registerMetaTypes();
};

bool operator==(const FinishedGameData &left, const FinishedGameData &right);
bool operator!=(const FinishedGameData &left, const FinishedGameData &right);
QDebug operator<<(QDebug dbg, const FinishedGameData &data);

Q_DECLARE_METATYPE(FinishedGameData)
