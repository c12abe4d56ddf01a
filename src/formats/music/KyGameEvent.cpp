/*
 * Converts one fixed-size step record between raw bytes and a container of named, range-limited
 * children. The constructor gives each key a child with a starting value. fromBinary checks the
 * length and passes on to fromStruct, which fills a new event from fixed offsets, and
 * toKyMusicBinary writes to the same offsets. The message, actions and exit condition convert
 * their own bytes, while the code here decides where those bytes go. A failed read gives a null
 * pointer and a failed write a null QByteArray, so callers must test the result.
 */
#include "KyGameEvent.h"

#include "KyLogging.h"
#include "KyRecordAccess.h"

const QString KyGameEvent::KeyIntroMessage = QStringLiteral("IntroMessage");
const QString KyGameEvent::KeyWaitForLoopStart = QStringLiteral("WaitForLoopStart");
const QString KyGameEvent::KeyResetAtStart = QStringLiteral("ResetAtStart");
const QString KyGameEvent::KeyNextEvent = QStringLiteral("NextEvent");
const QString KyGameEvent::KeyBackwardEvent = QStringLiteral("BackwardEvent");
const QString KyGameEvent::KeyForwardEvent = QStringLiteral("ForwardEvent");
const QString KyGameEvent::KeyCheckpointEvent = QStringLiteral("CheckpointEvent");
const QString KyGameEvent::KeyFilledEvent = QStringLiteral("FilledEvent");
const QString KyGameEvent::KeyActions = QStringLiteral("Actions");
const QString KyGameEvent::KeyExitCondition = QStringLiteral("ExitCondition");
const QString KyGameEvent::KeyLeds = QStringLiteral("Leds");

namespace {
// Byte positions in the record, shared by the reader and the writer, so a change here moves both
// directions together. Bytes 106 to 191 have no constant: they are not read, and they are written
// as zero.
constexpr int OffWait = 96;
constexpr int OffReset = 97;
constexpr int OffNext = 98;
constexpr int OffBackward = 100;
constexpr int OffForward = 102;
constexpr int OffCheckpoint = 104;
constexpr int OffFilled = 105;
// The count fills bytes 192 to 195, directly before the actions, whose room ends at 452 where the
// exit condition starts: 256 bytes, however many actions are used.
constexpr int OffActionCount = 192;
constexpr int OffActions = 196;
constexpr int OffExit = 452;
constexpr int OffLeds = 460;
} // namespace

KyGameEvent::KyGameEvent()
{
    addChild(KeyIntroMessage, new KyGameEventMessage());
    // The arguments are the starting value, the width in bytes, the maximum and the minimum. The
    // minimum of 0 leaves -1 free to mean "no value" in the writer.
    addChild(KeyWaitForLoopStart, new KyNumeric(255, 1, 255, 0));
    addChild(KeyResetAtStart, new KyBoolean(false));
    addChild(KeyNextEvent, new KyNumeric(65535, 2, 65535, 0));
    // The backward link starts at 0, but next and forward start at 65535, the value
    // KyGameMetadata::fromBinary also gives the last step of an old payload.
    addChild(KeyBackwardEvent, new KyNumeric(0, 2, 65535, 0));
    addChild(KeyForwardEvent, new KyNumeric(65535, 2, 65535, 0));
    addChild(KeyCheckpointEvent, new KyBoolean(false));
    addChild(KeyFilledEvent, new KyBoolean(false));
    addChild(KeyActions, new KyArray<KyArrangementAction>(ARRANGEMENT_MAX_ACTIONS));
    addChild(KeyExitCondition, new KyGameExitCondition());
    // The LED array is filled at once, so that a new event already has a value for each LED. The
    // action array above starts empty and has only an upper limit.
    auto leds = new KyArray<KyNumeric>(ARRANGEMENT_NB_LEDS);
    for (int i = 0; i < ARRANGEMENT_NB_LEDS; ++i)
        leds->append(new KyNumeric(0, 1, 255, 0));
    addChild(KeyLeds, leds);
}

// Uses the defaulted copy constructor. The class adds no data members of its own, so KyContainer
// decides how the children are copied.
QSharedPointer<KyObject> KyGameEvent::clone() const
{
    return QSharedPointer<KyGameEvent>::create(*this);
}

QSharedPointer<KyGameEvent> KyGameEvent::fromBinary(const QByteArray &data)
{
    // Only too little data is refused. Bytes after the first record are ignored, so a caller may
    // pass a longer buffer.
    if (data.size() < ARRANGEMENT_EVENT_SIZE) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyGameEvent::fromBinary():\n"
                                      << "data too short:" << data.size();
        return {};
    }
    return fromStruct(KyBytes::load<s_arrangement_event>(data.constData()));
}

// Nested records are parsed first and any failure there drops the whole event; the plain fields
// come last, and a refused value among them is only logged.
QSharedPointer<KyGameEvent> KyGameEvent::fromStruct(const s_arrangement_event &s)
{
    auto event = QSharedPointer<KyGameEvent>::create();
    const auto message = KyGameEventMessage::fromStruct(KyBytes::load<s_arrangement_msg>(s.data));
    if (!message) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameEvent: intro message corrupted";
        return {};
    }
    event->setIntroMessage(message);

    // Read as unsigned, so a count such as 0xFFFFFFFF is caught by the limit. As a signed number
    // it would be -1 and pass the test.
    const quint32 count = KyBytes::u32(s.data + OffActionCount);
    if (count > static_cast<quint32>(ARRANGEMENT_MAX_ACTIONS)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameEvent: nb actions too large -> got" << count
                                      << ", max is" << ARRANGEMENT_MAX_ACTIONS;
        return {};
    }
    auto actions = QSharedPointer<KyArray<KyArrangementAction>>::create(ARRANGEMENT_MAX_ACTIONS);
    // Only the first count slots are parsed. Whatever lies in the later slots is not kept, and the
    // writer leaves zeros there.
    for (quint32 i = 0; i < count; ++i) {
        const auto action = KyArrangementAction::fromStruct(
            KyBytes::load<s_arrangement_event_action>(s.data + OffActions + ARRANGEMENT_ACTION_SIZE * i));
        if (!action) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameEvent: action" << i << "corrupted";
            return {};
        }
        if (!actions->append(action)) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Can't parse KyGameEvent: the action" << i << "could not be appended";
            return {};
        }
    }
    event->setActions(actions);

    const auto exit =
        KyGameExitCondition::fromStruct(KyBytes::load<s_arrangement_exit_condition>(s.data + OffExit));
    if (!exit) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameEvent: exit condition corrupted";
        return {};
    }
    event->setExitCondition(exit);

    auto leds = QSharedPointer<KyArray<KyNumeric>>::create(ARRANGEMENT_NB_LEDS);
    for (int i = 0; i < ARRANGEMENT_NB_LEDS; ++i) {
        auto led = QSharedPointer<KyNumeric>::create(0, 1, 255, 0);
        led->setNumeric(s.data[OffLeds + i]);
        if (!leds->append(led)) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Can't parse KyGameEvent: the led" << i << "could not be appended";
            return {};
        }
    }
    event->setLeds(leds);

    // The setter call stands to the left of "&& ok" in the lines below, so each one still runs
    // after an earlier one has failed.
    bool ok = event->setWaitForLoopStart(s.data[OffWait]);
    // Only the byte value 1 counts as true for the three flags. A byte of 2 reads as false and
    // would be written back as 0.
    ok = event->setResetAtStart(s.data[OffReset] == 1) && ok;
    ok = event->setNextEvent(KyBytes::u16(s.data + OffNext)) && ok;
    ok = event->setBackwardEvent(KyBytes::u16(s.data + OffBackward)) && ok;
    ok = event->setForwardEvent(KyBytes::u16(s.data + OffForward)) && ok;
    ok = event->setCheckpointEvent(s.data[OffCheckpoint] == 1) && ok;
    ok = event->setFilledEvent(s.data[OffFilled] == 1) && ok;
    // The event is still returned after a refused field, so a non-null result does not prove that
    // each value was taken over.
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyGameEvent::fromStruct():\n"
                                          << "An attribute was not properly set";
    return event;
}

// Starts from a zeroed record and overwrites the known fields in place. Each replace() swaps in as
// many bytes as it removes, which keeps the later offsets valid.
QByteArray KyGameEvent::toKyMusicBinary() const
{
    QByteArray out(ARRANGEMENT_EVENT_SIZE, '\0');
    const auto message = getIntroMessage();
    const QByteArray messageBytes = message ? message->toKyMusicBinary() : QByteArray();
    // The size test also covers a missing message, since that gives an empty array.
    if (messageBytes.size() != ARRANGEMENT_MSG_SIZE)
        return QByteArray();
    out.replace(0, ARRANGEMENT_MSG_SIZE, messageBytes);

    const int wait = getWaitForLoopStart();
    const int next = getNextEvent();
    const int forward = getForwardEvent();
    const int backward = getBackwardEvent();
    // -1 is the getters' sign for an unavailable value. It must be stopped here, because the cast
    // to two bytes would turn it into 65535, which is a valid link.
    if (wait == -1 || next == -1 || forward == -1 || backward == -1)
        return QByteArray();
    out[OffWait] = static_cast<char>(wait & 0xFF);
    out[OffReset] = getResetAtStart() ? 1 : 0;
    KyBytes::setU16(KyBytes::at(out, OffNext), static_cast<quint32>(next));
    KyBytes::setU16(KyBytes::at(out, OffForward), static_cast<quint32>(forward));
    KyBytes::setU16(KyBytes::at(out, OffBackward), static_cast<quint32>(backward));
    out[OffCheckpoint] = getCheckpointEvent() ? 1 : 0;
    out[OffFilled] = getFilledEvent() ? 1 : 0;

    const auto actions = getActions();
    if (!actions || actions->count() > ARRANGEMENT_MAX_ACTIONS)
        return QByteArray();
    const QByteArray actionBytes = actions->toKyMusicBinary();
    // isNull() separates a failed conversion from an event without actions, whose bytes are empty
    // but must not be null. The size test makes sure that the count written next agrees with the
    // bytes.
    if (actionBytes.isNull() || actionBytes.size() != ARRANGEMENT_ACTION_SIZE * actions->count())
        return QByteArray();
    KyBytes::setU32(KyBytes::at(out, OffActionCount), static_cast<quint32>(actions->count()));
    out.replace(OffActions, actionBytes.size(), actionBytes);

    const auto exit = getExitCondition();
    const QByteArray exitBytes = exit ? exit->toKyMusicBinary() : QByteArray();
    if (exitBytes.size() != ARRANGEMENT_EXIT_CONDITION_SIZE)
        return QByteArray();
    out.replace(OffExit, ARRANGEMENT_EXIT_CONDITION_SIZE, exitBytes);

    const auto leds = getLeds();
    const QByteArray ledBytes = leds ? leds->toKyMusicBinary() : QByteArray();
    if (ledBytes.isNull())
        return QByteArray();
    // Capped so that extra LED values cannot lengthen the record. With fewer values than LEDs, the
    // remaining bytes stay zero.
    const int ledCount = qMin(ledBytes.size(), ARRANGEMENT_NB_LEDS);
    out.replace(OffLeds, ledCount, ledBytes.left(ledCount));
    return out;
}

// This and the other value setters look the child up by key and return false when the value could
// not be set.
bool KyGameEvent::setWaitForLoopStart(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyWaitForLoopStart, value);
}
int KyGameEvent::getWaitForLoopStart() const
{
    return KyRecordAccess::numeric(*this, KeyWaitForLoopStart);
}
bool KyGameEvent::setNextEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyNextEvent, value);
}
int KyGameEvent::getNextEvent() const
{
    return KyRecordAccess::numeric(*this, KeyNextEvent);
}
bool KyGameEvent::setBackwardEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyBackwardEvent, value);
}
int KyGameEvent::getBackwardEvent() const
{
    return KyRecordAccess::numeric(*this, KeyBackwardEvent);
}
bool KyGameEvent::setForwardEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyForwardEvent, value);
}
int KyGameEvent::getForwardEvent() const
{
    return KyRecordAccess::numeric(*this, KeyForwardEvent);
}
bool KyGameEvent::setResetAtStart(const bool &value)
{
    return KyRecordAccess::setBoolean(*this, KeyResetAtStart, value);
}
// A bool has no spare value like -1, so toKyMusicBinary cannot notice from the three flag getters
// that a child is missing.
bool KyGameEvent::getResetAtStart() const
{
    return KyRecordAccess::boolean(*this, KeyResetAtStart);
}
bool KyGameEvent::setCheckpointEvent(const bool &value)
{
    return KyRecordAccess::setBoolean(*this, KeyCheckpointEvent, value);
}
bool KyGameEvent::getCheckpointEvent() const
{
    return KyRecordAccess::boolean(*this, KeyCheckpointEvent);
}
bool KyGameEvent::setFilledEvent(const bool &value)
{
    return KyRecordAccess::setBoolean(*this, KeyFilledEvent, value);
}
bool KyGameEvent::getFilledEvent() const
{
    return KyRecordAccess::boolean(*this, KeyFilledEvent);
}

// The non-const overload gives access to the child for editing, and the const one below gives a
// read-only view of it. The same pairing is used for the actions, exit condition and LEDs.
QSharedPointer<KyGameEventMessage> KyGameEvent::getIntroMessage()
{
    return getChildAs<KyGameEventMessage>(KeyIntroMessage);
}
QSharedPointer<const KyGameEventMessage> KyGameEvent::getIntroMessage() const
{
    return getChildAs<KyGameEventMessage>(KeyIntroMessage);
}
// Uses the key that the constructor has already filled. Nothing is checked here: an unsuitable
// message only shows when toKyMusicBinary tests its size.
void KyGameEvent::setIntroMessage(const QSharedPointer<KyGameEventMessage> &message)
{
    addChild(KeyIntroMessage, message);
}
QSharedPointer<KyArray<KyArrangementAction>> KyGameEvent::getActions()
{
    return getChildAs<KyArray<KyArrangementAction>>(KeyActions);
}
QSharedPointer<const KyArray<KyArrangementAction>> KyGameEvent::getActions() const
{
    return getChildAs<KyArray<KyArrangementAction>>(KeyActions);
}
void KyGameEvent::setActions(const QSharedPointer<KyArray<KyArrangementAction>> &actions)
{
    addChild(KeyActions, actions);
}
QSharedPointer<KyGameExitCondition> KyGameEvent::getExitCondition()
{
    return getChildAs<KyGameExitCondition>(KeyExitCondition);
}
QSharedPointer<const KyGameExitCondition> KyGameEvent::getExitCondition() const
{
    return getChildAs<KyGameExitCondition>(KeyExitCondition);
}
void KyGameEvent::setExitCondition(const QSharedPointer<KyGameExitCondition> &condition)
{
    addChild(KeyExitCondition, condition);
}
QSharedPointer<KyArray<KyNumeric>> KyGameEvent::getLeds()
{
    return getChildAs<KyArray<KyNumeric>>(KeyLeds);
}
QSharedPointer<const KyArray<KyNumeric>> KyGameEvent::getLeds() const
{
    return getChildAs<KyArray<KyNumeric>>(KeyLeds);
}
// The length is not checked against ARRANGEMENT_NB_LEDS. The writer cuts or zero-fills the bytes
// instead.
void KyGameEvent::setLeds(const QSharedPointer<KyArray<KyNumeric>> &leds)
{
    addChild(KeyLeds, leds);
}

KY_DEFINE_DEBUG_OPERATORS(KyGameEvent)
