#pragma once

// Records and rows for the ky-music library tests, with the music format tests' fixtures.
#undef KY_TEST_DATA_DIR
#define KY_TEST_DATA_DIR KY_MUSIC_FIXTURE_DIR
#include "../formats/music/MusicTestSupport.h"
#include "KyGame.h"
#include "KyModelDisplayData.h"
#include "KyMusic.h"

#include <QFile>

// A music titled `title` at 90 beats a minute whose loops 1.1 (notes 60, 62) and 2.2 (note 64)
// hold notes.
inline KyMusicPtr makeMusic(const QString &title, int gameId = 0)
{
    auto music = KyMusicPtr::create();
    music->setSongName(title);
    music->setTempo(90);
    // Events of kind 1 are notes: note number and velocity.
    fillLoop(*music, 0, 0, {makeEvent(0, 1, 60, 100), makeEvent(48, 1, 62, 90)});
    fillLoop(*music, 1, 1, {makeEvent(10, 1, 64, 80)});
    music->setAssociatedGameId(gameId);
    return music;
}

// A va-reze music: the format tests' game file.
inline KyMusicPtr makeGameMusic()
{
    const KyGamePtr game = KyGame::fromKyGameBinary(fixture(QStringLiteral("game_le.kygame")));
    if (!game)
        return {};
    // Read back as the instrument's music binary: a music carrying the game metadata.
    QVector<KySoundPtr> sounds;
    return KyMusic::fromBinary(game->toKyMusicBinary(), sounds);
}

// Display data as the database worker reports a stored row.
inline KyModelDisplayData storedMusicRow(const QString &name, int databaseId, const QStringList &lists = {},
                                         int gameId = 0, int community = 0)
{
    return KyModelDisplayData(
        false, false, true, name, databaseId, lists,
        {{"size", 12000}, {"isFromCommunity", community}, {"associatedGameId", gameId}});
}

// Display data as the instrument worker reports a slot.
inline KyModelDisplayData musicSlotRow(const QString &serial, int slot, const QString &name = QString(),
                                       bool game = false)
{
    QMap<QString, QVariant> other;
    if (!name.isEmpty())
        other = {{"size", 12000}, {"isKyGame", game}, {"isKyArrg", false}};
    return KyModelDisplayData(false, name.isEmpty(), true, name, slot, serial, other);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
