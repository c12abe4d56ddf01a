#pragma once

#include <QDebug>
#include <QMetaType>
#include <QTime>

// The result of one finished game: stars won and best time (null: no time).
struct FinishedGameData
{
    int nbStars = 0;
    QTime bestTime;

    // What one game can give: every star count read from outside (the web service, the
    // database, an instrument, the map) is held to this range before anything adds it up.
    static constexpr int MaxStars = 3;
    static int heldStars(int stars) { return stars < 0 ? 0 : (stars > MaxStars ? MaxStars : stars); }

    // Registers the type and its map under their names, with equality comparators.
    static void registerMetaTypes();
};

bool operator==(const FinishedGameData &left, const FinishedGameData &right);
bool operator!=(const FinishedGameData &left, const FinishedGameData &right);
QDebug operator<<(QDebug dbg, const FinishedGameData &data);

Q_DECLARE_METATYPE(FinishedGameData)
