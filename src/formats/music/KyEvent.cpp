/*
 * Holds one music event in two forms: six packed integers, or child values built from them on
 * demand. fromKyMusicBinary() and the constructors start packed, and unpack() switches to children
 * once and for good. The accessors consult m_isPacked to find the current values, while the
 * generic container operations unpack first and then defer to KyContainer. toStruct() writes the
 * event back to its 8 bytes, and toKyMidiChannelEvent() turns it into a MIDI message relative to
 * the event before it.
 */
#include "KyEvent.h"

#include "KyLogging.h"
#include "KyMidiChannelEvent.h"
#include "KyRecordAccess.h"

#include <climits>
#include <cstring>
#include <typeinfo>

const QString KyEvent::KeyTime = QStringLiteral("Time");
const QString KyEvent::KeyControl = QStringLiteral("Control");
const QString KyEvent::KeyCanal = QStringLiteral("Canal");
const QString KyEvent::KeyKeyboard = QStringLiteral("Keyboard");
const QString KyEvent::KeyNote = QStringLiteral("Note");
const QString KyEvent::KeyValue = QStringLiteral("Value");

namespace {
constexpr int ControlMax = 6;
constexpr int KeyboardMax = 128;
} // namespace

KyEvent::KyEvent()
    : KyEvent(Values{0, 0, 0, 0, 64, 64})
{}

KyEvent::KyEvent(const Values &v)
    : m_packed(v)
{}

void KyEvent::unpack() const
{
    if (!m_isPacked)
        return;
    // Records are used by one thread at a time; unpacking only changes how
    // the same values are held.
    auto *self = const_cast<KyEvent *>(this);
    // Cleared first, so that a call from addChild() back into this event would not start unpacking
    // again. From here on m_packed is out of date and must not be read, except to seed the
    // children below.
    self->m_isPacked = false;
    self->addChild(KeyTime, new KyNumeric(m_packed.time));
    self->addChild(KeyControl, new KyNumeric(m_packed.control, 1, ControlMax, 0, 0));
    self->addChild(KeyCanal, new KyNumeric(m_packed.canal, 1, 255, 0, 0));
    self->addChild(KeyKeyboard, new KyNumeric(m_packed.keyboard, 1, KeyboardMax, 0, 0));
    self->addChild(KeyNote, new KyNumeric(m_packed.note, 1, 127, 0, 64));
    self->addChild(KeyValue, new KyNumeric(m_packed.value, 1, 127, 0, 64));
}

int KyEvent::packedOr(int Values::*field, const QString &key) const
{
    // The member pointer and the key must name the same field, since which one is used depends
    // only on the current form.
    return m_isPacked ? m_packed.*field : KyRecordAccess::numeric(*this, key);
}

bool KyEvent::setPackedOr(int Values::*field, const QString &key, int value, int min, int max)
{
    // A value in range keeps the event packed, so ordinary edits build no children. The limits
    // passed by the setters must match those given to the children in unpack(), or the same value
    // would be treated differently in the two forms.
    if (m_isPacked && value >= min && value <= max) {
        m_packed.*field = value;
        return true;
    }
    return KyRecordAccess::setNumeric(*this, key, value);
}

KyObjectPtr KyEvent::getChild(const QString &key)
{
    // The base class knows only children, so it would find none in a packed event. Another
    // container operation that reads children needs the same override.
    unpack();
    return KyContainer::getChild(key);
}

KyObjectConstPtr KyEvent::getChild(const QString &key) const
{
    unpack();
    return KyContainer::getChild(key);
}

QJsonValue KyEvent::toJson() const
{
    unpack();
    return KyContainer::toJson();
}

bool KyEvent::parseJson(const QJsonValue &value)
{
    unpack();
    return KyContainer::parseJson(value);
}

QDebug KyEvent::debugPrint(QDebug dbg) const
{
    unpack();
    return KyContainer::debugPrint(dbg);
}

bool KyEvent::equals(const KyObject &other) const
{
    const auto *event = dynamic_cast<const KyEvent *>(&other);
    // The cast alone would accept a subclass; typeid requires both objects to have exactly the
    // same class.
    if (!event || typeid(*this) != typeid(other))
        return false;
    // Values is six ints with no padding between them, so comparing bytes compares the fields. A
    // padded or non-integer member would break this.
    if (m_isPacked && event->m_isPacked)
        return std::memcmp(&m_packed, &event->m_packed, sizeof(Values)) == 0;
    // If either event already has children, both are brought to that form, as a packed event has
    // nothing for the base comparison to look at.
    unpack();
    event->unpack();
    return KyContainer::equals(other);
}

QHttpMultiPart *KyEvent::toHttpMultiPart(const QByteArray &boundary) const
{
    unpack();
    return KyContainer::toHttpMultiPart(boundary);
}

QSharedPointer<KyObject> KyEvent::clone() const
{
    // The copy keeps the form of the source, so cloning a packed event builds no children.
    return QSharedPointer<KyEvent>::create(*this);
}

QSharedPointer<KyEvent> KyEvent::fromKyMusicBinary(const music_sample &s)
{
    // Byte 6 carries two fields: the top bit is Keyboard, 0 or 128, and the low seven bits are
    // Note. 0xBC gives Keyboard 128 and Note 60.
    const Values v{KyBytes::i32(s.data), s.data[4],        s.data[5],
                   s.data[6] & 0x80,     s.data[6] & 0x7F, s.data[7] & 0x7F};
    // Keyboard, Note and Value are masked into range; only Control can be
    // corrected, and its child logs the correction itself.
    auto event = QSharedPointer<KyEvent>(new KyEvent(v));
    if (v.control > ControlMax) {
        // The child corrects the value and logs it: build the children now.
        event->unpack();
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyEvent::fromKyMusicBinary():\n"
                                          << "an attribute was not properly set";
    }
    return event;
}

bool KyEvent::toStruct(quint8 *out) const
{
    const int time = getTime();
    const int control = getControl();
    const int canal = getCanal();
    const int keyboard = getKeyboard();
    const int note = getNote();
    const int value = getValue();
    // Checked before the first write, so out is untouched when the result is false. Otherwise out
    // must have room for 8 bytes.
    if (time == -1 || control == -1 || canal == -1 || keyboard == -1 || note == -1 || value == -1)
        return false;
    KyBytes::setU32(out, static_cast<quint32>(time));
    out[4] = static_cast<quint8>(control);
    out[5] = static_cast<quint8>(canal);
    // Puts the two fields back into one byte: 128 + 60 = 188, or 0xBC.
    out[6] = static_cast<quint8>((keyboard + note) & 0xFF);
    out[7] = static_cast<quint8>(value & 0x7F);
    return true;
}

QByteArray KyEvent::toKyMusicBinary() const
{
    QByteArray out(MUSIC_SAMPLE_SIZE, '\0');
    if (!toStruct(KyBytes::at(out, 0)))
        return QByteArray();
    return out;
}

bool KyEvent::setTime(const int &value)
{
    // The limits span every int, so a packed time is stored without a range check.
    return setPackedOr(&Values::time, KeyTime, value, INT_MIN, INT_MAX);
}
bool KyEvent::setControl(const int &value)
{
    return setPackedOr(&Values::control, KeyControl, value, 0, ControlMax);
}
bool KyEvent::setCanal(const int &value)
{
    return setPackedOr(&Values::canal, KeyCanal, value, 0, 255);
}
bool KyEvent::setKeyboard(const int &value)
{
    return setPackedOr(&Values::keyboard, KeyKeyboard, value, 0, KeyboardMax);
}
bool KyEvent::setNote(const int &value)
{
    return setPackedOr(&Values::note, KeyNote, value, 0, 127);
}
bool KyEvent::setValue(const int &value)
{
    return setPackedOr(&Values::value, KeyValue, value, 0, 127);
}
int KyEvent::getTime() const
{
    return packedOr(&Values::time, KeyTime);
}
int KyEvent::getControl() const
{
    return packedOr(&Values::control, KeyControl);
}
int KyEvent::getCanal() const
{
    return packedOr(&Values::canal, KeyCanal);
}
int KyEvent::getKeyboard() const
{
    return packedOr(&Values::keyboard, KeyKeyboard);
}
int KyEvent::getNote() const
{
    return packedOr(&Values::note, KeyNote);
}
int KyEvent::getValue() const
{
    return packedOr(&Values::value, KeyValue);
}

QSharedPointer<KyMidiChannelEvent> KyEvent::toKyMidiChannelEvent(unsigned int previousTime,
                                                                 unsigned char previousType, int octave,
                                                                 int transpose) const
{
    // The 0 and 0x80 are only starting values; time and type are replaced below.
    auto message = QSharedPointer<KyMidiChannelEvent>::create(0, 0x80);
    const int time = getTime();
    if (time == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid time:" << time;
        return {};
    }
    // The message carries the distance from the previous event. The subtraction is unsigned, so
    // events have to be converted in ascending time order: a time of 480 after 360 gives 120, but
    // the reverse would wrap to a huge number.
    message->setTime(static_cast<unsigned int>(time) - previousTime, previousTime);
    const int control = getControl();
    if (control == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid control:" << control;
        return {};
    }
    // Maps Control 0 to 6 onto the MIDI message types 8 to 14: 0 becomes note off, 1 note on and 6
    // pitch bend.
    const int type = (control + 8) & 0xFF;
    // previousType has to be in the same 8 to 14 form, not a full status byte, for this comparison
    // to work.
    message->setRunningStatus(type == previousType);
    message->setType(static_cast<unsigned char>(type));
    const int note = getNote();
    if (note == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid note:" << note;
        return {};
    }
    int key = note;
    // Only note off and note on are transposed, both by the same sum, so a release still matches
    // its press. For the other types the byte is not a pitch and passes unchanged.
    if (type == 8 || type == 9) {
        // transpose is stored 12 too high, so 12 means no shift; the surplus comes off when key is
        // set. Note 60 with transpose 12 and octave 1 gives h = 84 and key 72. Note 120 with the
        // same settings gives 144 and is refused.
        const int h = note + transpose + 12 * octave;
        // Keys outside 0..127 cannot be written: the note is left out rather
        // than clamped onto a key the player never pressed.
        if (h >= 140 || h < 12) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                          << "invalid harmonic key:" << h - 12 << "\n"
                                          << "(instrument preset octave =" << octave << "\n"
                                          << "transpose =" << transpose - 12 << ")";
            return {};
        }
        key = h - 12;
    }
    message->setKey(static_cast<unsigned char>(key));
    const int value = getValue();
    if (value == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid value:" << value;
        return {};
    }
    message->setValue(static_cast<unsigned char>(value));
    return message;
}

KY_DEFINE_DEBUG_OPERATORS(KyEvent)
