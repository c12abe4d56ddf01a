/*
 * Builds, reads and writes an event whose length and data are held as two children next to those
 * of the basic event. The accessors pass this event and the child keys on to KyMidiPayload, which
 * does the work on the values and on the stream. When an event is read, its status byte has
 * already been taken from the stream by the caller.
 */
#include "KyMidiSysExEvent.h"

#include "KyBinaryData.h"
#include "KyMidiPayload.h"
#include "KyMidiVariableLength.h"

const QString KyMidiSysExEvent::KeyLength = QStringLiteral("Length");
const QString KyMidiSysExEvent::KeyData = QStringLiteral("Data");

KyMidiSysExEvent::KyMidiSysExEvent(unsigned int time, unsigned char status)
    : KyMidiBasicEvent(time, status)
{
    addChild(KeyLength, new KyMidiVariableLength(0));
    addChild(KeyData, new KyBinaryData(-1));
}

QSharedPointer<KyObject> KyMidiSysExEvent::clone() const
{
    return QSharedPointer<KyMidiSysExEvent>::create(*this);
}

QByteArray KyMidiSysExEvent::toMidiBinary() const
{
    const QByteArray header = headerMidiBinary();
    const QByteArray payload = KyMidiPayload::midiBinary(*this, KeyLength, KeyData);
    // One null part makes the whole result null; joining them anyway would give a partial event
    // that looks complete.
    if (header.isNull() || payload.isNull())
        return QByteArray();
    return header + payload;
}

unsigned int KyMidiSysExEvent::getLength() const
{
    return KyMidiPayload::length(*this, KeyLength);
}

void KyMidiSysExEvent::setLength(unsigned int length)
{
    KyMidiPayload::setLength(*this, KeyLength, KeyData, length);
}

QByteArray KyMidiSysExEvent::getData() const
{
    return KyMidiPayload::data(*this, KeyData);
}

void KyMidiSysExEvent::setData(const QByteArray &data)
{
    KyMidiPayload::setData(*this, KeyLength, KeyData, data);
}

bool KyMidiSysExEvent::setLength(QDataStream &stream)
{
    return KyMidiPayload::readLength(*this, KeyLength, stream);
}

bool KyMidiSysExEvent::setData(QDataStream &stream)
{
    return KyMidiPayload::readData(*this, KeyLength, KeyData, stream);
}

QSharedPointer<KyMidiSysExEvent> KyMidiSysExEvent::fromMidiBinary(QDataStream &stream, unsigned char status)
{
    auto event = QSharedPointer<KyMidiSysExEvent>::create(0, 0xF0);
    event->setStatus(status);
    // The length has to be read first, since the data step takes its byte count from the stored
    // length. A failed length also skips the data step.
    if (!event->setLength(stream) || !event->setData(stream))
        return {};
    return event;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiSysExEvent)
