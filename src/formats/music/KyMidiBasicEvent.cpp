/*
 * Keeps an event's time and status in one of two forms: plain packed fields or child objects. The
 * time and status accessors read or write whichever form is current, while the operations
 * inherited from the container call unpack first, since they work on children. Unpacking goes one
 * way: afterwards the children hold the values and m_packed is out of date.
 */
#include "KyMidiBasicEvent.h"

#include "KyMidiStatus.h"
#include "KyMidiVariableLength.h"

#include <QJsonValue>

#include <typeinfo>

const QString KyMidiBasicEvent::KeyTime = QStringLiteral("Time");
const QString KyMidiBasicEvent::KeyStatus = QStringLiteral("Status");

// Builds the children at once; m_isPacked keeps its default of false.
KyMidiBasicEvent::KyMidiBasicEvent(unsigned int time, unsigned char status)
{
    addChild(KeyTime, new KyMidiVariableLength(time));
    addChild(KeyStatus, new KyMidiStatus(status, false));
}

// Starts packed and may unpack before returning. A virtual call made here doesn't reach a
// subclass, so only the time and status children are added; a subclass must check isPacked() and
// add its own.
KyMidiBasicEvent::KyMidiBasicEvent(unsigned int time, unsigned char status, bool packed)
    : m_isPacked(true)
{
    m_packed.offset = time;
    m_packed.status = status;
    // A status below 128 is corrected (and logged) by its child.
    if (!packed || status < 0x80)
        unpack();
}

void KyMidiBasicEvent::unpack() const
{
    if (!m_isPacked)
        return;
    // Records are used by one thread at a time; unpacking only changes how
    // the same values are held.
    auto *self = const_cast<KyMidiBasicEvent *>(this);
    // Cleared before the children are added, so that a getChild call made meanwhile doesn't unpack
    // a second time.
    self->m_isPacked = false;
    self->addUnpackedChildren();
}

void KyMidiBasicEvent::addUnpackedChildren()
{
    auto time = new KyMidiVariableLength(m_packed.offset);
    // Offset and delta are handed over separately, because the delta is needed by itself when the
    // event is written.
    time->setRelative(m_packed.delta);
    addChild(KeyTime, time);
    addChild(KeyStatus, new KyMidiStatus(m_packed.status, m_packed.runningStatus));
}

KyObjectPtr KyMidiBasicEvent::getChild(const QString &key)
{
    unpack();
    return KyContainer::getChild(key);
}

KyObjectConstPtr KyMidiBasicEvent::getChild(const QString &key) const
{
    unpack();
    return KyContainer::getChild(key);
}

bool KyMidiBasicEvent::parseJson(const QJsonValue &value)
{
    unpack();
    return KyContainer::parseJson(value);
}

QDebug KyMidiBasicEvent::debugPrint(QDebug dbg) const
{
    unpack();
    return KyContainer::debugPrint(dbg);
}

int KyMidiBasicEvent::size() const
{
    unpack();
    return KyContainer::size();
}

bool KyMidiBasicEvent::equals(const KyObject &other) const
{
    const auto *event = dynamic_cast<const KyMidiBasicEvent *>(&other);
    // The cast alone would accept a subclass; typeid asks for exactly the same type. Both sides
    // are then unpacked, as a packed event has no children to compare and would differ from an
    // unpacked one with equal values.
    if (!event || typeid(*this) != typeid(other))
        return false;
    unpack();
    event->unpack();
    return KyContainer::equals(other);
}

QHttpMultiPart *KyMidiBasicEvent::toHttpMultiPart(const QByteArray &boundary) const
{
    unpack();
    return KyContainer::toHttpMultiPart(boundary);
}

bool KyMidiBasicEvent::appendMidiBinary(QByteArray &out) const
{
    const QByteArray bytes = toMidiBinary();
    // Null means there is no MIDI form; it is tested before out is touched.
    if (bytes.isNull())
        return false;
    out.append(bytes);
    return true;
}

QSharedPointer<KyObject> KyMidiBasicEvent::clone() const
{
    return QSharedPointer<KyMidiBasicEvent>::create(*this);
}

QByteArray KyMidiBasicEvent::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QByteArray KyMidiBasicEvent::toMidiBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyMidiBasicEvent::toJson() const
{
    qWarning() << "Unimplemented code.";
    return QJsonValue(QJsonValue::Null);
}

unsigned int KyMidiBasicEvent::getTime() const
{
    // The time is the sum of both parts: offset 3800 and delta 80 give 3880. A missing child gives
    // 0xFFFFFFFF, as the unsigned result has no -1.
    if (m_isPacked)
        return m_packed.offset + m_packed.delta;
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    return time ? time->getAbsolute() : 0xFFFFFFFFu;
}

void KyMidiBasicEvent::setTime(unsigned int value, unsigned int offset)
{
    if (m_isPacked) {
        // In packed form, value is the distance from offset, not a time from the start of the
        // track.
        m_packed.delta = value;
        m_packed.offset = offset;
        return;
    }
    if (const auto time = getChildAs<KyMidiVariableLength>(KeyTime))
        time->setAbsolute(value, offset);
}

bool KyMidiBasicEvent::setTime(QDataStream &stream, unsigned int offset)
{
    if (m_isPacked) {
        // Reads into a temporary, so a failed read leaves the event's time unchanged and a good
        // one doesn't force it to unpack.
        KyMidiVariableLength read(offset);
        if (!read.setAbsolute(stream, offset))
            return false;
        setTime(read.getRelative(), offset);
        return true;
    }
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    return time && time->setAbsolute(stream, offset);
}

int KyMidiBasicEvent::getStatus() const
{
    if (m_isPacked)
        return m_packed.status;
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    return status ? status->getNumeric() : -1;
}

void KyMidiBasicEvent::setStatus(unsigned char status)
{
    // A value below 0x80 is not a status byte. It falls through to the child lookup, which unpacks
    // the event and leaves the value to the child's own check.
    if (m_isPacked && status >= 0x80) {
        m_packed.status = status;
        return;
    }
    if (const auto child = getChildAs<KyMidiStatus>(KeyStatus))
        child->setNumeric(status);
}

bool KyMidiBasicEvent::runningStatus() const
{
    if (m_isPacked)
        return m_packed.runningStatus;
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    return status && status->getRunningStatus();
}

void KyMidiBasicEvent::setRunningStatus(bool runningStatus)
{
    if (m_isPacked) {
        m_packed.runningStatus = runningStatus;
        return;
    }
    if (const auto status = getChildAs<KyMidiStatus>(KeyStatus))
        status->setRunningStatus(runningStatus);
}

QByteArray KyMidiBasicEvent::headerMidiBinary() const
{
    // Asking for the children unpacks the event, so code that wants to stay packed must write
    // these bytes itself.
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    if (!time || !status)
        return QByteArray();
    const QByteArray delta = time->toMidiBinary();
    if (delta.isNull())
        return QByteArray();
    return delta + status->toMidiBinary();
}

int KyMidiBasicEvent::headerSize() const
{
    const auto time = getChildAs<KyMidiVariableLength>(KeyTime);
    const auto status = getChildAs<KyMidiStatus>(KeyStatus);
    // A negative size of the time is turned into -1 for the whole header, so it can't be added to
    // the status size and pass for a length.
    if (!time || !status || time->size() < 0)
        return -1;
    return time->size() + status->size();
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiBasicEvent)
