#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyMidiBasicEvent.h"

#include <QDataStream>

// One "MTrk" chunk: its events in track order.
class KyMidiTrack : public KyContainer
{
public:
    static const QString KeyEvents;

    KyMidiTrack();
    KyMidiTrack(const KyMidiTrack &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Null when any event has no MIDI form: a track is never written short.
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    int size() const override;

    QSharedPointer<KyArray<KyMidiBasicEvent>> getEvents();
    QSharedPointer<const KyArray<KyMidiBasicEvent>> getEvents() const;
    void setEvents(const QSharedPointer<KyArray<KyMidiBasicEvent>> &events);
    bool appendEvent(const QSharedPointer<KyMidiBasicEvent> &event);

    static QSharedPointer<KyMidiTrack> fromMidiBinary(QDataStream &stream);
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiTrack)
