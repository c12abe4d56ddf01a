/*
 * Builds sounds, display rows and files on disk with known values, so tests can set up a library
 * without a database or an instrument. makeSound gives a full sound object, while storedRow and
 * slotRow give only the display data for one, through different KyModelDisplayData constructors.
 * Matching name, id, userId and version across them makes them describe the same sound.
 */
#pragma once

// Records and rows for the sound library tests, built from the format tests' generated
// ze-vorod files.
#include "../formats/sound/SoundFixtures.h"
#include "KyModelDisplayData.h"
#include "KySound.h"

#include <QFile>
#include <QVariantMap>

inline KySoundPtr makeSound(const SoundFixtures &fixtures, const QString &name, int id, int userId,
                            int version = 1)
{
    const KySoundPtr sound = KySound::fromBinary(fixtures.load(QStringLiteral("sound_layout1")));
    // A null pointer tells the caller that the fixture did not parse. Sounds made here share the
    // same content and differ only in the fields set below.
    if (!sound)
        return {};
    sound->setName(name);
    sound->setID(id);
    sound->setUserID(userId);
    sound->setInstrVersion(version);
    return sound;
}

// Display data as the database worker reports a stored row.
inline KyModelDisplayData storedRow(const QString &name, int databaseId, int id, int userId, int version = 1,
                                    const QStringList &lists = {}, int gameId = 0, int community = 0)
{
    QMap<QString, QVariant> other{{"instrType", 0},
                                  {"category", "bass"},
                                  {"userID", userId},
                                  {"id", id},
                                  {"defaultSlotL", 0},
                                  {"defaultSlotS", 0},
                                  {"isInLFactorySndbk", 0},
                                  {"isInSFactorySndbk", 0},
                                  {"isFromCommunity", community},
                                  {"associatedGameId", gameId},
                                  {"instrVersion", version},
                                  {"size", 5000}};
    return KyModelDisplayData(false, false, true, name, databaseId, lists, other);
}

// Display data as the instrument worker reports a slot.
inline KyModelDisplayData slotRow(const QString &serial, int slot, const QString &name = QString(),
                                  int id = -1, int userId = -1, int version = -1)
{
    QMap<QString, QVariant> other;
    if (!name.isEmpty())
        other = {{"size", 5000},     {"instrType", 0}, {"category", "bass"},
                 {"userID", userId}, {"id", id},       {"instrVersion", version}};
    return KyModelDisplayData(false, name.isEmpty(), true, name.isEmpty() ? QStringLiteral("empty") : name,
                              slot, serial, other);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Replaces an existing file. The size comparison turns a short write, or the -1 of a failed
    // one, into false; empty bytes succeed as 0 == 0.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
