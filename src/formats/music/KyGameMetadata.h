/*
 * Declares a keyed container for the game part of a music: integer values plus two lists, one of
 * system sounds and one of game events. fromBinary builds an object from a payload and its
 * version, and toKyMusicBinary gives bytes for the way back.
 */
#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyGameEvent.h"
#include "KySystemSoundIdentifier.h"

// The "GAME" metadata that makes a music a va-reze: progress, star steps,
// identity, system sounds and the game's steps.
class KyGameMetadata : public KyContainer
{
public:
    static const QString KeyGrade;
    static const QString KeyFirstStarEvent;
    static const QString KeySecondStarEvent;
    static const QString KeyThirdStarEvent;
    static const QString KeyVersion;
    static const QString KeyGameId;
    static const QString KeySounds;
    static const QString KeyEvents;

    static constexpr int HeaderSize = 76;
    static constexpr int MaxSounds = 5;

    KyGameMetadata();
    // The class declares no data members of its own, so copying the container base copies all that
    // an object holds.
    KyGameMetadata(const KyGameMetadata &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override;

    // The version comes as an argument beside the payload, just as KyMetadataChunk holds version
    // and data apart.
    static QSharedPointer<KyGameMetadata> fromBinary(const QByteArray &payload, unsigned int version);

    bool getIsFinished() const;
    int getNbStars() const;

    bool setGrade(const int &value);
    int getGrade() const;
    bool setFirstStarEvent(const int &value);
    int getFirstStarEvent() const;
    bool setSecondStarEvent(const int &value);
    int getSecondStarEvent() const;
    bool setThirdStarEvent(const int &value);
    int getThirdStarEvent() const;
    bool setVersion(const int &value);
    int getVersion() const;
    bool setGameId(const int &value);
    int getGameId() const;

    // A list to be changed in place must be asked for through a non-const object; a const one
    // gives a const list.
    QSharedPointer<KyArray<KySystemSoundIdentifier>> getSounds();
    QSharedPointer<const KyArray<KySystemSoundIdentifier>> getSounds() const;
    void setSounds(const QSharedPointer<KyArray<KySystemSoundIdentifier>> &sounds);
    QSharedPointer<KyArray<KyGameEvent>> getEvents();
    QSharedPointer<const KyArray<KyGameEvent>> getEvents() const;
    void setEvents(const QSharedPointer<KyArray<KyGameEvent>> &events);
};

KY_DECLARE_DEBUG_OPERATORS(KyGameMetadata)
