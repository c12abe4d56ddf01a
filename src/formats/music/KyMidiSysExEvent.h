/*
 * Declares the system-exclusive event, which adds a length child and a data child to the basic
 * event and offers plain and stream setters for both.
 */
#pragma once

#include "KyMidiBasicEvent.h"

// A system-exclusive event (status 0xF0 or 0xF7): a length and data bytes.
class KyMidiSysExEvent : public KyMidiBasicEvent
{
public:
    static const QString KeyLength;
    static const QString KeyData;

    KyMidiSysExEvent(unsigned int time = 0, unsigned char status = 0xF0);
    KyMidiSysExEvent(const KyMidiSysExEvent &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toMidiBinary() const override;

    unsigned int getLength() const;
    void setLength(unsigned int length);
    QByteArray getData() const;
    void setData(const QByteArray &data);
    // Returns false on failure. Call it before the stream form of setData(), which needs the
    // stored length.
    bool setLength(QDataStream &stream);
    bool setData(QDataStream &stream);

    static QSharedPointer<KyMidiSysExEvent> fromMidiBinary(QDataStream &stream, unsigned char status);
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiSysExEvent)
