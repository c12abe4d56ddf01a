#pragma once

#include "KyContainer.h"

class KyGameMetadata;
class KyArrgMetadata;

// The metadata block behind a music's events: a "META" root and the game or
// arrangement sub-chunks.
class KyMusicMetadata : public KyContainer
{
public:
    static const QString KeyGameMetadata;
    static const QString KeyArrgMetadata;

    // A new record holds neither kind of metadata. The keys appear only when
    // set: a null child would make the record's JSON form unreadable.
    KyMusicMetadata();
    KyMusicMetadata(const KyMusicMetadata &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override;

    static QSharedPointer<KyMusicMetadata> fromBinary(const QByteArray &block);

    QSharedPointer<KyGameMetadata> getGameMetadata();
    QSharedPointer<const KyGameMetadata> getGameMetadata() const;
    void setGameMetadata(const QSharedPointer<KyGameMetadata> &metadata);
    QSharedPointer<KyArrgMetadata> getArrgMetadata();
    QSharedPointer<const KyArrgMetadata> getArrgMetadata() const;
    void setArrgMetadata(const QSharedPointer<KyArrgMetadata> &metadata);
};

KY_DECLARE_DEBUG_OPERATORS(KyMusicMetadata)
