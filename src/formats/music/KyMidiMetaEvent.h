/*
 * Describes a meta event as three keyed children on top of the basic event, with typed setters and
 * getters for common types. A typed setter replaces type and data together, except setEndOfTrack,
 * which sets the type alone.
 */
#pragma once

#include "KyMidiBasicEvent.h"

// A MIDI meta event (status 0xFF): a type, a length and data bytes.
class KyMidiMetaEvent : public KyMidiBasicEvent
{
public:
    static const QString KeyType;
    static const QString KeyLength;
    static const QString KeyData;

    static constexpr int TypeTitle = 0x03;
    static constexpr int TypeInstrumentName = 0x04;
    static constexpr int TypeEndOfTrack = 0x2F;
    static constexpr int TypeTempo = 0x51;
    static constexpr int TypeTimeSignature = 0x58;
    static constexpr int TypeKeySignature = 0x59;

    explicit KyMidiMetaEvent(unsigned int time = 0);
    KyMidiMetaEvent(const KyMidiMetaEvent &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toMidiBinary() const override;

    int getType() const;
    void setType(unsigned char type);
    unsigned int getLength() const;
    void setLength(unsigned int length);
    QByteArray getData() const;
    void setData(const QByteArray &data);
    // The stream overloads read one part each from the current position, length first and data
    // second, and return false on failure.
    bool setLength(QDataStream &stream);
    bool setData(QDataStream &stream);

    void setTitle(const QString &title);
    void setInstrumentName(const QString &name);
    // A tempo of 0 beats per minute has no MIDI form: refused, event unchanged.
    bool setTempo(unsigned char bpm);
    void setTimeSignature(unsigned char numerator, unsigned char denominatorPower,
                          unsigned char clocksPerClick, unsigned char thirtySecondsPerQuarter);
    // tonality counts semitones from 1 for C, so A is 10.
    void setKeySignature(unsigned char tonality, bool minor);
    void setEndOfTrack();

    // These three give -1 if the event has another type or its data has the wrong size.
    int getTempo() const;
    int getTonality() const;
    int getScale() const;

    // Expects the stream just after the 0xFF status byte. endOfTrack may be null, and is written
    // only on success.
    static QSharedPointer<KyMidiMetaEvent> fromMidiBinary(QDataStream &stream, bool *endOfTrack);
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiMetaEvent)
