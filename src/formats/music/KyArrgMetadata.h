/*
 * Models an arrangement's metadata as three numbers and an array of steps, and fixes the binary
 * layout that the reader and the writer share. Conversions signal failure by a null pointer or an
 * empty array, and size() by -1.
 */
#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyGameEvent.h"

// The "ARRG" metadata of an arrangement: exactly 22 steps.
class KyArrgMetadata : public KyContainer
{
public:
    static const QString KeyCurrentEvent;
    static const QString KeyVersion;
    static const QString KeyGameId;
    static const QString KeyEvents;

    static constexpr int HeaderSize = 32;
    static constexpr int EventCount = 22;
    // The only length fromBinary() accepts. Changing HeaderSize or EventCount therefore makes
    // payloads written with the old values unreadable.
    static constexpr int PayloadSize = HeaderSize + EventCount * ARRANGEMENT_EVENT_SIZE;

    KyArrgMetadata();
    KyArrgMetadata(const KyArrgMetadata &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override;

    static QSharedPointer<KyArrgMetadata> fromBinary(const QByteArray &payload, unsigned int version);

    bool setCurrentEvent(const int &value);
    int getCurrentEvent() const;
    bool setVersion(const int &value);
    int getVersion() const;
    bool setGameId(const int &value);
    int getGameId() const;

    QSharedPointer<KyArray<KyGameEvent>> getEvents();
    QSharedPointer<const KyArray<KyGameEvent>> getEvents() const;
    void setEvents(const QSharedPointer<KyArray<KyGameEvent>> &events);
};

KY_DECLARE_DEBUG_OPERATORS(KyArrgMetadata)
