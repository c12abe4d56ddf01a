#pragma once

#include "Version.h"

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>

// One stored va-reze as the library reports it: its game id, its version (the stored
// number as major) and the path of its stored file.
struct KyGameDisplayData
{
    int gameId = -1;
    Version version;
    QString filePath;
};

Q_DECLARE_METATYPE(KyGameDisplayData)
Q_DECLARE_METATYPE(QList<KyGameDisplayData>)

// Debug output: KyGameDisplayData(<id> <version> "<path>").
inline QDebug operator<<(QDebug dbg, const KyGameDisplayData &game)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "KyGameDisplayData(" << game.gameId << " " << game.version << " " << game.filePath
                  << ")";
    return dbg.space();
}
