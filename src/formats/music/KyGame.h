#pragma once

#include "KyMusic.h"

class KyGame;
using KyGamePtr = QSharedPointer<KyGame>;

// A va-reze: a music whose metadata holds game metadata, with the integrated
// and system ze-vorods it brings along. Its one file form is the "KYGM" chunk file.
class KyGame : public KyMusic
{
public:
    KyGame();
    explicit KyGame(const KyMusic &music);
    KyGame(const KyGame &other) = default;

    QSharedPointer<KyObject> clone() const override;

    // Null unless the data are a game: a music without game metadata is refused.
    static KyGamePtr fromKyGameBinary(const QByteArray &data);
    static KyGamePtr fromKyGameBinary(QIODevice *device);
    static KyGamePtr fromKyMusicAndSounds(const KyMusicConstPtr &music,
                                          const QVector<KySoundPtr> &integratedSounds,
                                          const QVector<KySoundPtr> &systemSounds);

    QByteArray toKyGameBinary() const;

    QVector<KySoundPtr> integratedSounds() const { return m_integratedSounds; }
    QVector<KySoundPtr> systemSounds() const { return m_systemSounds; }

private:
    QVector<KySoundPtr> m_integratedSounds;
    QVector<KySoundPtr> m_systemSounds;
};

KY_DECLARE_DEBUG_OPERATORS(KyGame)

Q_DECLARE_METATYPE(KyGamePtr)
