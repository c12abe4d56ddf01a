#pragma once

// A va-reze as the load tests hand it over: loops playing given ze-vorods and game metadata with
// star steps at events 10, 20 and 30.
#include "KyGame.h"
#include "KyGameMetadata.h"
#include "KyMusic.h"
#include "KyMusicMetadata.h"

#include <QList>
#include <QString>
#include <QVector>

// Loop i plays the ze-vorod loopIds[i] of `owner`, named "<loopPrefix> <id>" as the instrument
// shows it; `events` empty game events follow the star steps.
inline KyGamePtr makeVaReze(const QString &songName, int gameId, const QList<int> &loopIds, int owner,
                            const QString &loopPrefix, int events, const QVector<KySoundPtr> &integrated = {},
                            const QVector<KySoundPtr> &system = {})
{
    auto music = KyMusicPtr::create();
    music->setSongName(songName);
    const auto tracks = music->getTracks();
    for (int i = 0; i < loopIds.size(); ++i) {
        auto loop = tracks->at(i / 8)->getLoops()->at(i % 8);
        loop->setState(1);
        loop->setDurationModifier(1);
        loop->setID(loopIds.at(i));
        loop->setUserID(owner);
        loop->setInstrVersion(1);
        loop->setNameForDevice(QStringLiteral("%1 %2").arg(loopPrefix).arg(loopIds.at(i)));
        loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
        auto event = QSharedPointer<KyEvent>::create();
        event->setTime(0);
        event->setControl(1);
        event->setNote(60);
        event->setValue(100);
        loop->appendEvent(event);
    }
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    auto game = QSharedPointer<KyGameMetadata>::create();
    game->setGameId(gameId);
    game->setVersion(1);
    game->setFirstStarEvent(10);
    game->setSecondStarEvent(20);
    game->setThirdStarEvent(30);
    for (int i = 0; i < events; ++i)
        game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
    metadata->setGameMetadata(game);
    music->setMetadata(metadata);
    return KyGame::fromKyMusicAndSounds(music, integrated, system);
}
