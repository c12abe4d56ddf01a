#pragma once

#include "KyMidiBasicEvent.h"

// A MIDI channel message: message type and channel in the status byte, then one
// or two data bytes.
class KyMidiChannelEvent : public KyMidiBasicEvent
{
public:
    static const QString KeyKey;
    static const QString KeyValue;

    KyMidiChannelEvent(unsigned int time = 0, unsigned char status = 0x80);
    KyMidiChannelEvent(const KyMidiChannelEvent &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toMidiBinary() const override;
    int size() const override;
    bool appendMidiBinary(QByteArray &out) const override;

    int getType() const;
    void setType(unsigned char type);
    int getChannel() const;
    void setChannel(unsigned char channel);
    int getKey() const;
    void setKey(unsigned char key);
    int getValue() const;
    void setValue(unsigned char value);

    // Number of data bytes of a message type, 0 for a type that is no channel message.
    static int dataByteCount(int type);

    static QSharedPointer<KyMidiChannelEvent> fromMidiBinary(QDataStream &stream, unsigned char status);
    static QSharedPointer<KyMidiChannelEvent> fromMidiBinary(QDataStream &stream, unsigned char status,
                                                             unsigned char firstDataByte);

protected:
    void addUnpackedChildren() override;

private:
    void addDataChildren();
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiChannelEvent)
