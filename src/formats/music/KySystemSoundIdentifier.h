#pragma once

#include "KyContainer.h"
#include "KyMusicStructs.h"

// ID and user ID of a system ze-vorod that a game needs on the instrument.
class KySystemSoundIdentifier : public KyContainer
{
public:
    static const QString KeyID;
    static const QString KeyUserID;

    KySystemSoundIdentifier();
    KySystemSoundIdentifier(const KySystemSoundIdentifier &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override { return KYGAME_SOUND_SIZE; }

    static QSharedPointer<KySystemSoundIdentifier> fromBinary(const s_kygame_sound &s);

    bool setID(const int &value);
    int getID() const;
    bool setUserID(const int &value);
    int getUserID() const;
};

KY_DECLARE_DEBUG_OPERATORS(KySystemSoundIdentifier)
