#pragma once

#include <QMetaType>
#include <QString>
#include <QTime>

// One va-reze found in a music slot of an instrument.
struct KyGameInfos
{
    int gameId = 0;
    int gameVersion = 0;
    QString name;
    bool finished = false;
    int nbStars = 0;
    QTime bestTime;
    int slot = -1;
};

Q_DECLARE_METATYPE(KyGameInfos)
