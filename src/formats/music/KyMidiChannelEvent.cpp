/*
 * Holds a MIDI channel message in one of two forms, packed bytes in m_packed or child objects
 * under KeyKey and KeyValue, and reads, edits and writes it. The getters, setters and writers ask
 * isPacked() or go through getStatus(), so callers need not know which form is in use. Parsing
 * ends in the three-argument fromMidiBinary, which fills an event through its own setters.
 * dataByteCount decides how many data bytes a status takes, and both reading and writing depend on
 * it. Failure comes back as -1, false, a null array or a null pointer.
 */
#include "KyMidiChannelEvent.h"

#include "KyLogging.h"
#include "KyMidiVariableLength.h"
#include "KyNumeric.h"

const QString KyMidiChannelEvent::KeyKey = QStringLiteral("Key");
const QString KyMidiChannelEvent::KeyValue = QStringLiteral("Value");

KyMidiChannelEvent::KyMidiChannelEvent(unsigned int time, unsigned char status)
    : KyMidiBasicEvent(time, status, true)
{
    // The base unpacked during its construction: the data children are ours to add.
    if (!isPacked())
        addDataChildren();
}

// Seeds the children from m_packed, so the key and value set while packed carry over; m_packed
// must still hold them when this runs.
void KyMidiChannelEvent::addDataChildren()
{
    addChild(KeyKey, new KyNumeric(m_packed.key, 1, 127, 0, 0));
    addChild(KeyValue, new KyNumeric(m_packed.value, 1, 127, 0, 0));
}

// Adds key and value after the base's own children. A virtual call made while the base is being
// constructed cannot reach this override, which is why the constructor calls addDataChildren
// itself.
void KyMidiChannelEvent::addUnpackedChildren()
{
    KyMidiBasicEvent::addUnpackedChildren();
    addDataChildren();
}

namespace {
// Writes the event's bytes into out (at least 7 bytes); returns the count, or
// -1 when the status holds no channel message or the delta has no MIDI form.
int packedBytes(quint32 delta, quint8 status, bool runningStatus, quint8 key, quint8 value, char *out)
{
    // The high four bits are the message type: 0x93 gives 9, which takes two data bytes.
    const int count = KyMidiChannelEvent::dataByteCount(status >> 4);
    const int deltaSize = KyMidiVariableLength::encodedSize(delta);
    if (count == 0 || deltaSize < 0)
        return -1;
    int n = 0;
    // Writes the delta in groups of seven bits, highest first, with the top bit set on each byte
    // but the last. A delta of 200 takes two bytes: 200 >> 7 is 1, written as 0x81, then 200 &
    // 0x7F is 72, written as 0x48.
    for (int i = deltaSize - 1; i >= 0; --i) {
        char byte = static_cast<char>((delta >> (7 * i)) & 0x7F);
        if (i > 0)
            byte = static_cast<char>(byte | 0x80);
        out[n++] = byte;
    }
    // Under running status the byte is left out, and a reader reuses the status of the event
    // before.
    if (!runningStatus)
        out[n++] = static_cast<char>(status);
    // A message with one data byte carries it in value, so key is skipped; fromMidiBinary stores
    // such a byte the same way.
    if (count == 2)
        out[n++] = static_cast<char>(key);
    out[n++] = static_cast<char>(value);
    return n;
}
} // namespace

bool KyMidiChannelEvent::appendMidiBinary(QByteArray &out) const
{
    if (!isPacked())
        return KyMidiBasicEvent::appendMidiBinary(out);
    char bytes[8];
    const int n = packedBytes(m_packed.delta, m_packed.status, m_packed.runningStatus, m_packed.key,
                              m_packed.value, bytes);
    // out has not been touched yet, so a packed event that cannot be encoded leaves the caller's
    // buffer as it was.
    if (n < 0) {
        if (dataByteCount(m_packed.status >> 4) == 0)
            qCCritical(LOG_CAT_KY_OBJECT) << "Invalid channel status" << m_packed.status;
        return false;
    }
    out.append(bytes, n);
    return true;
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
    // Also catches the -1 that getType gives when there is no status.
    default:
        return 0;
    }
}

QByteArray KyMidiChannelEvent::toMidiBinary() const
{
    if (isPacked()) {
        QByteArray out;
        return appendMidiBinary(out) ? out : QByteArray();
    }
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

// Must agree with the bytes written. A packed note with delta 0 takes 1 + 1 + 2 = 4 bytes, or 3
// under running status.
int KyMidiChannelEvent::size() const
{
    if (isPacked()) {
        const int count = dataByteCount(m_packed.status >> 4);
        const int deltaSize = KyMidiVariableLength::encodedSize(m_packed.delta);
        if (count == 0 || deltaSize < 0)
            return -1;
        return deltaSize + (m_packed.runningStatus ? 0 : 1) + count;
    }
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
    // Type 9 on channel 3 gives 0x93; the mask drops bits of a type above 15.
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
    // A channel above 15 is cut to its low four bits, so it cannot spill into the type.
    setStatus(static_cast<unsigned char>((status & 0xF0) | (channel & 0x0F)));
}

int KyMidiChannelEvent::getKey() const
{
    if (isPacked())
        return m_packed.key;
    const auto key = getChildAs<KyNumeric>(KeyKey);
    return key ? key->getNumeric() : -1;
}

void KyMidiChannelEvent::setKey(unsigned char key)
{
    // A key above 127 would look like a status byte in the stream, so it is kept out of m_packed
    // and left to the child's setNumeric.
    if (isPacked() && key <= 127) {
        m_packed.key = key;
        return;
    }
    if (const auto child = getChildAs<KyNumeric>(KeyKey))
        child->setNumeric(key);
}

int KyMidiChannelEvent::getValue() const
{
    if (isPacked())
        return m_packed.value;
    const auto value = getChildAs<KyNumeric>(KeyValue);
    return value ? value->getNumeric() : -1;
}

void KyMidiChannelEvent::setValue(unsigned char value)
{
    if (isPacked() && value <= 127) {
        m_packed.value = value;
        return;
    }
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
    // The overload called here marks the event as running status, but in this case the status byte
    // was present in the stream.
    if (event)
        event->setRunningStatus(false);
    return event;
}

// Takes the first data byte from the caller, since under running status the byte read in place of
// a status is already data. The delta is not read here: the event starts at time 0.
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
