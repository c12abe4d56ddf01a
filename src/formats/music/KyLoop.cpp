/*
 * Converts one loop between its fixed-size binary record, its child objects and a MIDI track.
 * fromKyMusicBinary builds the children from a record and a separate event array; toKyMusicBinary
 * writes the record back with the number of events but not the events themselves. toKyMidiTrack
 * turns the events into channel messages with running times, and toMidiOneLoopBinary puts that
 * track behind a tempo track in a MIDI file. Loops without an instrument of their own point at one
 * default object, so getChild and parseJson call ownInstrument before that object could be
 * changed.
 */
#include "KyLoop.h"

#include "InstrMapping.h"
#include "KyInstrumentInfo.h"
#include "KyLogging.h"
#include "KyMidiChannelEvent.h"
#include "KyMidiFile.h"
#include "KyMidiMetaEvent.h"
#include "KyMidiTrack.h"
#include "KyMidiVariableLength.h"
#include "KyPreset.h"
#include "KyRecordAccess.h"

const QString KyLoop::KeyState = QStringLiteral("State");
const QString KyLoop::KeyDurationModifier = QStringLiteral("DurationModifier");
const QString KyLoop::KeyScoreDisplay = QStringLiteral("ScoreDisplay");
const QString KyLoop::KeyMidiOutChannel = QStringLiteral("MidiOutChannel");
const QString KyLoop::KeyInstrument = QStringLiteral("Instrument");
const QString KyLoop::KeyEvents = QStringLiteral("Events");
const QString KyLoop::KeyNameForDevice = QStringLiteral("NameForDevice");
const QString KyLoop::KeyUserID = QStringLiteral("UserID");
const QString KyLoop::KeyID = QStringLiteral("ID");
const QString KyLoop::KeyInstrVersion = QStringLiteral("InstrVersion");

namespace {
// Offsets count from the start of the record. The four header values sit at bytes 0 to 3; bytes 4
// to 7 are not read here and are written as zero.
constexpr int OffInstrument = 8;
constexpr int OffNumSample = 368;

// The default instrument shown by every loop without one of its own, and its bytes. Nothing
// changes it: a loop copies it before handing it out for change.
struct SharedInstrument
{
    QSharedPointer<KyMusicInstrument> instrument;
    QByteArray bytes;
};

const SharedInstrument &sharedInstrument()
{
    // A local static is built on the first call, and C++ runs its initializer once even when
    // several threads arrive together. The bytes are made along with the instrument, so they match
    // it only as long as nobody changes the instrument.
    static const SharedInstrument shared = [] {
        SharedInstrument made;
        made.instrument = QSharedPointer<KyMusicInstrument>::create();
        made.bytes = made.instrument->toKyMusicBinary();
        return made;
    }();
    return shared;
}

bool isShared(const KyObjectConstPtr &object)
{
    // Compares addresses, not contents: a loop's own copy with equal values is not shared, and a
    // null pointer gives false.
    return object && object.data() == sharedInstrument().instrument.data();
}
} // namespace

KyLoop::KyLoop()
    : KyLoop(true)
{}

// With false, a null pointer is passed for the instrument, so the caller must set one before using
// the loop: toKyMusicBinary and toKyMidiTrack both give up without it.
KyLoop::KyLoop(bool withInstrument)
{
    addChild(KeyState, QSharedPointer<KyNumeric>::create(0, 1, 6, 0));
    addChild(KeyDurationModifier, QSharedPointer<KyNumeric>::create(0, 1, 127, 0));
    addChild(KeyScoreDisplay, QSharedPointer<KyNumeric>::create(0, 1, 6, 0));
    addChild(KeyMidiOutChannel, QSharedPointer<KyNumeric>::create(0, 1, 15, 0));
    addChild(KeyInstrument,
             withInstrument ? sharedInstrument().instrument : QSharedPointer<KyMusicInstrument>());
    addChild(KeyEvents, QSharedPointer<KyArray<KyEvent>>::create(RECORD_SAMPLEBUFFERSIZE));
}

// The base copy is also given the address of the default instrument, the object that loops are
// meant to hold in common.
KyLoop::KyLoop(const KyLoop &other)
    : KyContainer(other, sharedInstrument().instrument.data())
{}

void KyLoop::ownInstrument()
{
    // The base getChild is called by name because the one of this class calls ownInstrument for
    // this key and would recurse without end. Once the loop has its own instrument, further calls
    // change nothing.
    if (isShared(KyContainer::getChild(KeyInstrument)))
        addChild(KeyInstrument, sharedInstrument().instrument->clone());
}

QSharedPointer<KyObject> KyLoop::clone() const
{
    return QSharedPointer<KyLoop>::create(*this);
}

KyObjectPtr KyLoop::getChild(const QString &key)
{
    // The device name is a child of the instrument, not of the loop, so the lookup is passed on.
    // Through a non-const loop even this read asks for a changeable instrument and so makes the
    // loop's own copy.
    if (key == KeyNameForDevice) {
        const auto instrument = getInstrument();
        return instrument ? instrument->getChild(key) : KyObjectPtr();
    }
    if (key == KeyInstrument)
        ownInstrument();
    return KyContainer::getChild(key);
}

KyObjectConstPtr KyLoop::getChild(const QString &key) const
{
    if (key == KeyNameForDevice) {
        const auto instrument = getInstrument();
        return instrument ? instrument->getChild(key) : KyObjectConstPtr();
    }
    // Reading through a const loop leaves the default instrument shared. Code that only reads
    // should hold the loop as const, or each loop it visits gets a copy.
    return KyContainer::getChild(key);
}

QSharedPointer<KyLoop> KyLoop::fromKyMusicBinary(const music_loop &l, const music_sample *events)
{
    // A first byte of 0 marks an empty loop: the rest of the record, its event count included, is
    // ignored and events is not touched.
    if (l.data[0] == 0)
        return QSharedPointer<KyLoop>::create();
    auto loop = QSharedPointer<KyLoop>(new KyLoop(false));
    const auto instrument =
        KyMusicInstrument::fromKyMusicBinary(KyBytes::load<music_instr>(l.data + OffInstrument));
    if (!instrument) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyLoop::fromKyMusicBinary():\n"
                                      << "failed to generate KyLoop\n"
                                      << "the KyMusicInstrument was not properly generated";
        return {};
    }
    loop->setInstrument(instrument);
    bool ok = loop->setState(l.data[0]);
    // The setter stands before && so that it runs even after an earlier one has failed; with the
    // operands swapped, one bad value would leave the following ones unset. A refused value is
    // only logged, and the loop is still returned.
    ok = loop->setDurationModifier(l.data[1]) && ok;
    ok = loop->setScoreDisplay(l.data[2]) && ok;
    ok = loop->setMidiOutChannel(l.data[3]) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyLoop::fromKyMusicBinary():\n"
                                          << "an attribute was not properly set";

    // The count is a 16-bit field, so at most 65535 events are reserved and read. Nothing here can
    // check it against the length of the event array.
    const int count = KyBytes::u16(l.data + OffNumSample);
    auto array = QSharedPointer<KyArray<KyEvent>>::create(RECORD_SAMPLEBUFFERSIZE);
    array->reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto event = KyEvent::fromKyMusicBinary(events[i]);
        if (!event) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyLoop::fromKyMusicBinary():\n"
                                          << "failed to generate KyLoop\n"
                                          << "a KyEvent was not properly generated";
            return {};
        }
        // An event that the array refuses fails the whole read: the caller gets either all count
        // events or null, never a shortened loop.
        if (!array->append(event)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyLoop::fromKyMusicBinary():\n"
                                          << "failed to generate KyLoop\n"
                                          << "a KyEvent was not properly appended";
            return {};
        }
    }
    loop->setEvents(array);
    return loop;
}

QByteArray KyLoop::toKyMusicBinary() const
{
    QByteArray out(MUSIC_LOOP_SIZE, '\0');
    const auto instrument = getInstrument();
    if (!instrument)
        return QByteArray();
    // A loop that shows the default instrument reuses the bytes made once in sharedInstrument
    // instead of writing the same object again.
    const QByteArray instrumentBytes =
        isShared(instrument) ? sharedInstrument().bytes : instrument->toKyMusicBinary();
    // The length must match exactly: replace() with a longer or shorter array would resize out and
    // move the event count away from its offset.
    if (instrumentBytes.size() != MUSIC_INSTR_SIZE)
        return QByteArray();
    out.replace(OffInstrument, MUSIC_INSTR_SIZE, instrumentBytes);
    const int values[4] = {getState(), getDurationModifier(), getScoreDisplay(), getMidiOutChannel()};
    for (int i = 0; i < 4; ++i) {
        // A getter gives -1 when it has no value. Masked with 0xFF it would be written as 255 and
        // look like real data, so the whole record is given up instead.
        if (values[i] == -1)
            return QByteArray();
        out[i] = static_cast<char>(values[i] & 0xFF);
    }
    const int count = countEvents();
    if (count == -1)
        return QByteArray();
    KyBytes::setU16(KyBytes::at(out, OffNumSample), static_cast<quint32>(count));
    return out;
}

bool KyLoop::parseJson(const QJsonValue &value)
{
    // Parsing may write into the children already present, so the loop must have its own
    // instrument first; otherwise one loop's JSON would show up in every loop that uses the
    // default.
    ownInstrument();
    return KyContainer::parseJson(value);
}

int KyLoop::countEvents() const
{
    const auto events = getEvents();
    // A missing list gives -1 and an empty one 0; eventsSize and toKyMusicBinary rely on the
    // difference.
    return events ? events->count() : -1;
}

int KyLoop::eventsSize() const
{
    const int count = countEvents();
    // Bytes the events take outside the record, which size() does not include. The -1 is passed on
    // as it is, since multiplying it would give some other negative number.
    return count == -1 ? -1 : MUSIC_SAMPLE_SIZE * count;
}

bool KyLoop::setState(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyState, value);
}
bool KyLoop::setDurationModifier(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyDurationModifier, value);
}
bool KyLoop::setScoreDisplay(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyScoreDisplay, value);
}
bool KyLoop::setMidiOutChannel(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyMidiOutChannel, value);
}
int KyLoop::getState() const
{
    return KyRecordAccess::numeric(*this, KeyState);
}
int KyLoop::getDurationModifier() const
{
    return KyRecordAccess::numeric(*this, KeyDurationModifier);
}
int KyLoop::getScoreDisplay() const
{
    return KyRecordAccess::numeric(*this, KeyScoreDisplay);
}
int KyLoop::getMidiOutChannel() const
{
    return KyRecordAccess::numeric(*this, KeyMidiOutChannel);
}

QSharedPointer<KyMusicInstrument> KyLoop::getInstrument()
{
    return getChildAs<KyMusicInstrument>(KeyInstrument);
}
QSharedPointer<const KyMusicInstrument> KyLoop::getInstrument() const
{
    return getChildAs<KyMusicInstrument>(KeyInstrument);
}
void KyLoop::setInstrument(const QSharedPointer<KyMusicInstrument> &instrument)
{
    addChild(KeyInstrument, instrument);
}
QSharedPointer<KyArray<KyEvent>> KyLoop::getEvents()
{
    return getChildAs<KyArray<KyEvent>>(KeyEvents);
}
QSharedPointer<const KyArray<KyEvent>> KyLoop::getEvents() const
{
    return getChildAs<KyArray<KyEvent>>(KeyEvents);
}
void KyLoop::setEvents(const QSharedPointer<KyArray<KyEvent>> &events)
{
    addChild(KeyEvents, events);
}
bool KyLoop::appendEvent(const QSharedPointer<KyEvent> &event)
{
    const auto events = getEvents();
    // False means either that there is no event list or that the list refused the event.
    return events && events->append(event);
}

// These fields belong to the instrument, so their accessors are generated around getInstrument and
// the loop stores no value for them.
KY_FORWARDED_FIELD_IMPL(KyLoop, getInstrument, QString, NameForDevice, QString())
KY_FORWARDED_FIELD_IMPL(KyLoop, getInstrument, int, UserID, -1)
KY_FORWARDED_FIELD_IMPL(KyLoop, getInstrument, int, ID, -1)
KY_FORWARDED_FIELD_IMPL(KyLoop, getInstrument, int, InstrVersion, -1)

QSharedPointer<KyMidiTrack> KyLoop::toKyMidiTrack(int referenceLoopDuration, int channel, int transpose,
                                                  int trackIndex, int loopIndex) const
{
    const char *method = "KyLoop::toKyMidiTrack():\n";
    const int state = getState();
    // An empty loop is an ordinary case and logs a warning only, while the missing parts below are
    // logged as critical. Both give null.
    if (state == 0) {
        qCWarning(LOG_CAT_KY_OBJECT) << method << "empty";
        return {};
    }
    const int durationModifier = getDurationModifier();
    if (durationModifier == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "incorrect duration modifier";
        return {};
    }
    const auto instrument = getInstrument();
    if (!instrument) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "KyMusicInstrument is NULL";
        return {};
    }
    const auto info = instrument->getInstrumentInfo();
    if (!info) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "KyInstrumentInfo is NULL";
        return {};
    }
    const auto preset = instrument->getPreset();
    if (!preset) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "KyPreset is NULL";
        return {};
    }
    const int instrType = static_cast<int>(info->getInstrType());
    if (instrType == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "invalid instrument type:" << instrType;
        return {};
    }
    // Only harmonic instruments use the preset's octave; for other types it stays 0 and an unset
    // octave does no harm. The preset itself must exist for every type.
    int octave = 0;
    if (instrType == InstrMapping::INSTR_HARMONIC) {
        octave = preset->getOctave();
        if (octave == -1) {
            qCCritical(LOG_CAT_KY_OBJECT) << method << "invalid instrument preset octave:" << octave;
            return {};
        }
    }
    // The modifier says how many reference durations the loop lasts: a modifier of 2 and a
    // reference of 1920 give 3840. If either is 0 the length is 0, and no event can then be
    // carried into a next pass.
    const quint32 loopLength =
        static_cast<quint32>(durationModifier & 0xFF) * static_cast<quint32>(referenceLoopDuration);

    auto midiEvents = QSharedPointer<KyArray<KyMidiBasicEvent>>::create(-1);
    const QString name = instrument->getNameForDevice();
    if (!name.isEmpty()) {
        // Indexes count from 0 but are shown from 1: track 0, loop 2 and the name Bass give
        // "1-3_Bass". All three values go into one arg() call, so a % sequence inside the name is
        // not replaced in turn.
        const QString text = QStringLiteral("%1-%2_%3")
                                 .arg(QString::number(trackIndex + 1), QString::number(loopIndex + 1), name);
        auto title = QSharedPointer<KyMidiMetaEvent>::create(0);
        title->setTitle(text);
        midiEvents->append(title);
        auto instrumentName = QSharedPointer<KyMidiMetaEvent>::create(0);
        instrumentName->setInstrumentName(text);
        midiEvents->append(instrumentName);
    }
    // 0xC0 is a program change and 0xB0 a control change. Both stand at time 0, ahead of the
    // loop's own events.
    auto program = QSharedPointer<KyMidiChannelEvent>::create(0, 0xC0);
    program->setChannel(static_cast<unsigned char>(channel));
    midiEvents->append(program);
    auto control = QSharedPointer<KyMidiChannelEvent>::create(0, 0xB0);
    control->setChannel(static_cast<unsigned char>(channel));
    midiEvents->append(control);

    const auto events = getEvents();
    if (!events) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "KyEvent list is NULL";
        return {};
    }
    // The extra place is for the end-of-track event.
    midiEvents->reserve(midiEvents->count() + events->count() + 1);
    quint32 lastTime = 0;
    // 0xB is the type of the control change just added. It must follow the last event placed
    // before the loop's own, because the first conversion is given it as the preceding type.
    unsigned char lastType = 0xB;
    const auto &list = events->elements();
    for (int k = 0; k < list.size(); ++k) {
        const auto &event = list.at(k);
        if (!event) {
            qCCritical(LOG_CAT_KY_OBJECT) << method << "KyEvent" << k << "is NULL";
            return {};
        }
        const quint32 t = static_cast<quint32>(event->getTime());
        QSharedPointer<KyMidiChannelEvent> message;
        // Events normally come in rising time order. The test for a wrapped one adds in 64 bits,
        // so that a long loop plus t can't overflow and look smaller than lastTime.
        if (t >= lastTime) {
            message = event->toKyMidiChannelEvent(lastTime, lastType, octave, transpose);
        } else if (static_cast<quint64>(loopLength) + t >= lastTime) {
            // The event belongs to the next pass of the loop: it sounds one loop
            // length later.
            message = event->toKyMidiChannelEvent(0, lastType, octave, transpose);
            // With a length of 3840, a previous time of 3800 and t = 40, the delta is 3840 - 3800
            // + 40 = 80 and the event lands at 3880. When lastTime is already past the loop
            // length, the unsigned subtraction wraps below zero and adding t brings it back: 100 -
            // 110 + 20 = 10.
            if (message)
                message->setTime(loopLength - lastTime + t, lastTime);
        } else {
            // An event from a later pass (or any wrap of a loop without length)
            // would need a negative delta: it is left out, never written early.
            qCWarning(LOG_CAT_KY_OBJECT)
                << method << "KyEvent" << k << "lies before the event written before it"
                << "(time" << t << ", previous" << lastTime << ")";
        }
        if (message && message->getTime() - lastTime > KyMidiVariableLength::MaxValue) {
            // A delta of more than 28 bits has no MIDI form.
            qCWarning(LOG_CAT_KY_OBJECT)
                << method << "KyEvent" << k << "lies too far after the event before it";
            message.reset();
        }
        // Events left out above and failed conversions both end here. lastTime and lastType stay
        // as they were, so the next delta is counted from the last event really written.
        if (!message) {
            qCWarning(LOG_CAT_KY_OBJECT) << method << "KyEvent" << k << "was not"
                                         << "properly converted to midi";
            continue;
        }
        // The conversion isn't told the channel, so it is set on the finished message.
        message->setChannel(static_cast<unsigned char>(channel));
        midiEvents->append(message);
        // After a wrap this time lies past the loop length, so the events that follow usually take
        // the wrapped branch too.
        lastTime = message->getTime();
        lastType = static_cast<unsigned char>(message->getType());
    }
    // The end is placed at the last written event, not at loopLength, so the track is not padded
    // to the full loop.
    auto end = QSharedPointer<KyMidiMetaEvent>::create(lastTime);
    end->setEndOfTrack();
    midiEvents->append(end);

    auto track = QSharedPointer<KyMidiTrack>::create();
    track->setEvents(midiEvents);
    return track;
}

QByteArray KyLoop::toMidiOneLoopBinary(const QSharedPointer<KyMidiTrack> &tempoTrack,
                                       int referenceLoopDuration, int transpose, int trackIndex,
                                       int loopIndex) const
{
    if (!tempoTrack) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyLoop::toMidiOneLoopBinary():\n"
                                      << "tempo track error";
        return QByteArray();
    }
    // The loop is exported on channel 0, whatever track it comes from.
    const auto loopTrack = toKyMidiTrack(referenceLoopDuration, 0, transpose, trackIndex, loopIndex);
    if (!loopTrack) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyLoop::toMidiOneLoopBinary():\n"
                                      << "the loop gives no midi track";
        return QByteArray();
    }
    KyMidiFile file;
    // The tempo track goes first, where MIDI readers expect the tempo map of a file with several
    // tracks.
    file.appendTrack(tempoTrack);
    file.appendTrack(loopTrack);
    return file.toMidiBinary();
}

KY_DEFINE_DEBUG_OPERATORS(KyLoop)
