#include "KyEvent.h"

#include "KyLogging.h"
#include "KyMidiChannelEvent.h"
#include "KyRecordAccess.h"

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

// Builds the children with their values directly: a full music holds tens of
// thousands of events, and this saves six look-ups per event on every read.
KyEvent::KyEvent(const Values &v)
{
    addChild(KeyTime, new KyNumeric(v.time));
    addChild(KeyControl, new KyNumeric(v.control, 1, ControlMax, 0, 0));
    addChild(KeyCanal, new KyNumeric(v.canal, 1, 255, 0, 0));
    addChild(KeyKeyboard, new KyNumeric(v.keyboard, 1, KeyboardMax, 0, 0));
    addChild(KeyNote, new KyNumeric(v.note, 1, 127, 0, 64));
    addChild(KeyValue, new KyNumeric(v.value, 1, 127, 0, 64));
}

QSharedPointer<KyObject> KyEvent::clone() const
{
    return QSharedPointer<KyEvent>::create(*this);
}

QSharedPointer<KyEvent> KyEvent::fromKyMusicBinary(const music_sample &s)
{
    const Values v{KyBytes::i32(s.data), s.data[4],        s.data[5],
                   s.data[6] & 0x80,     s.data[6] & 0x7F, s.data[7] & 0x7F};
    // Keyboard, Note and Value are masked into range; only Control can be
    // corrected, and its child logs the correction itself.
    auto event = QSharedPointer<KyEvent>(new KyEvent(v));
    if (v.control > ControlMax)
        qCWarning(LOG_CAT_KY_OBJECT) << "KyEvent::fromKyMusicBinary():\n"
                                     << "an attribute was not properly set";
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
    if (time == -1 || control == -1 || canal == -1 || keyboard == -1 || note == -1 || value == -1)
        return false;
    KyBytes::setU32(out, static_cast<quint32>(time));
    out[4] = static_cast<quint8>(control);
    out[5] = static_cast<quint8>(canal);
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
    return KyRecordAccess::setNumeric(*this, KeyTime, value);
}
bool KyEvent::setControl(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyControl, value);
}
bool KyEvent::setCanal(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyCanal, value);
}
bool KyEvent::setKeyboard(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyKeyboard, value);
}
bool KyEvent::setNote(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyNote, value);
}
bool KyEvent::setValue(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyValue, value);
}
int KyEvent::getTime() const
{
    return KyRecordAccess::numeric(*this, KeyTime);
}
int KyEvent::getControl() const
{
    return KyRecordAccess::numeric(*this, KeyControl);
}
int KyEvent::getCanal() const
{
    return KyRecordAccess::numeric(*this, KeyCanal);
}
int KyEvent::getKeyboard() const
{
    return KyRecordAccess::numeric(*this, KeyKeyboard);
}
int KyEvent::getNote() const
{
    return KyRecordAccess::numeric(*this, KeyNote);
}
int KyEvent::getValue() const
{
    return KyRecordAccess::numeric(*this, KeyValue);
}

QSharedPointer<KyMidiChannelEvent> KyEvent::toKyMidiChannelEvent(unsigned int previousTime,
                                                                 unsigned char previousType, int octave,
                                                                 int transpose) const
{
    auto message = QSharedPointer<KyMidiChannelEvent>::create(0, 0x80);
    const int time = getTime();
    if (time == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid time:" << time;
        return {};
    }
    message->setTime(static_cast<unsigned int>(time) - previousTime, previousTime);
    const int control = getControl();
    if (control == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid control:" << control;
        return {};
    }
    const int type = (control + 8) & 0xFF;
    message->setRunningStatus(type == previousType);
    message->setType(static_cast<unsigned char>(type));
    const int note = getNote();
    if (note == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyEvent::toKyMidiChannelEvent():\n"
                                      << "invalid note:" << note;
        return {};
    }
    int key = note;
    if (type == 8 || type == 9) {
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
