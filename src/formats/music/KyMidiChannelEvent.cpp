#include "KyMidiChannelEvent.h"

#include "KyLogging.h"
#include "KyNumeric.h"

const QString KyMidiChannelEvent::KeyKey = QStringLiteral("Key");
const QString KyMidiChannelEvent::KeyValue = QStringLiteral("Value");

KyMidiChannelEvent::KyMidiChannelEvent(unsigned int time, unsigned char status)
    : KyMidiBasicEvent(time, status)
{
    addChild(KeyKey, new KyNumeric(0, 1, 127, 0));
    addChild(KeyValue, new KyNumeric(0, 1, 127, 0));
}

QSharedPointer<KyObject> KyMidiChannelEvent::clone() const
{
    return QSharedPointer<KyMidiChannelEvent>::create(*this);
}

int KyMidiChannelEvent::dataByteCount(int type)
{
    switch (type) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE:
        return 2;
    case 0xC:
    case 0xD:
        return 1;
    default:
        return 0;
    }
}

QByteArray KyMidiChannelEvent::toMidiBinary() const
{
    const int type = getType();
    const int count = dataByteCount(type);
    if (count == 0) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Invalid channel status" << getStatus();
        return QByteArray();
    }
    const int key = getKey();
    const int value = getValue();
    QByteArray out = headerMidiBinary();
    if (out.isNull() || key < 0 || value < 0)
        return QByteArray();
    if (count == 2)
        out.append(static_cast<char>(key));
    out.append(static_cast<char>(value));
    return out;
}

int KyMidiChannelEvent::size() const
{
    const int count = dataByteCount(getType());
    const int header = headerSize();
    if (count == 0 || header < 0 || !getChildAs<KyNumeric>(KeyKey) || !getChildAs<KyNumeric>(KeyValue))
        return -1;
    return header + count;
}

int KyMidiChannelEvent::getType() const
{
    const int status = getStatus();
    return status < 0 ? -1 : (status >> 4);
}

void KyMidiChannelEvent::setType(unsigned char type)
{
    const int channel = getChannel();
    if (channel < 0)
        return;
    setStatus(static_cast<unsigned char>(((type << 4) | channel) & 0xFF));
}

int KyMidiChannelEvent::getChannel() const
{
    const int status = getStatus();
    return status < 0 ? -1 : (status & 0x0F);
}

void KyMidiChannelEvent::setChannel(unsigned char channel)
{
    const int status = getStatus();
    if (status < 0)
        return;
    setStatus(static_cast<unsigned char>((status & 0xF0) | (channel & 0x0F)));
}

int KyMidiChannelEvent::getKey() const
{
    const auto key = getChildAs<KyNumeric>(KeyKey);
    return key ? key->getNumeric() : -1;
}

void KyMidiChannelEvent::setKey(unsigned char key)
{
    if (const auto child = getChildAs<KyNumeric>(KeyKey))
        child->setNumeric(key);
}

int KyMidiChannelEvent::getValue() const
{
    const auto value = getChildAs<KyNumeric>(KeyValue);
    return value ? value->getNumeric() : -1;
}

void KyMidiChannelEvent::setValue(unsigned char value)
{
    if (const auto child = getChildAs<KyNumeric>(KeyValue))
        child->setNumeric(value);
}

QSharedPointer<KyMidiChannelEvent> KyMidiChannelEvent::fromMidiBinary(QDataStream &stream,
                                                                      unsigned char status)
{
    quint8 first = 0;
    stream >> first;
    if (stream.status() != QDataStream::Ok)
        return {};
    auto event = fromMidiBinary(stream, status, first);
    if (event)
        event->setRunningStatus(false);
    return event;
}

QSharedPointer<KyMidiChannelEvent>
KyMidiChannelEvent::fromMidiBinary(QDataStream &stream, unsigned char status, unsigned char firstDataByte)
{
    auto event = QSharedPointer<KyMidiChannelEvent>::create(0, 0x80);
    const int count = dataByteCount(status >> 4);
    if (count == 0) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Invalid channel status" << status;
        return {};
    }
    if (count == 2) {
        event->setKey(firstDataByte);
        quint8 value = 0;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            return {};
        event->setValue(value);
    } else {
        event->setValue(firstDataByte);
    }
    event->setStatus(status);
    event->setRunningStatus(true);
    return event;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiChannelEvent)
