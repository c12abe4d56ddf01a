/*
 * Converts game metadata between a payload and a keyed container: a fixed 76-byte header with
 * grade, star steps, ids and sounds, followed by one 492-byte record for each event. fromBinary
 * first brings old payloads up to the present form, then checks the length, and only then parses
 * sounds, events and header values. toKyMusicBinary writes the present form only. The star methods
 * compare the stored grade with the three star steps. Failures are reported by a null pointer, a
 * null QByteArray or a size of -1.
 */
#include "KyGameMetadata.h"

#include "KyLogging.h"
#include "KyRecordAccess.h"

const QString KyGameMetadata::KeyGrade = QStringLiteral("Grade");
const QString KyGameMetadata::KeyFirstStarEvent = QStringLiteral("FirstStarEvent");
const QString KyGameMetadata::KeySecondStarEvent = QStringLiteral("SecondStarEvent");
const QString KyGameMetadata::KeyThirdStarEvent = QStringLiteral("ThirdStarEvent");
const QString KyGameMetadata::KeyVersion = QStringLiteral("Version");
const QString KyGameMetadata::KeyGameId = QStringLiteral("GameId");
const QString KyGameMetadata::KeySounds = QStringLiteral("Sounds");
const QString KyGameMetadata::KeyEvents = QStringLiteral("Events");

namespace {
// Positions in the header, used for both reading and writing. The grade sits at 0 and needs no
// constant. Bytes 8, 9 and 24 to 35 are not read and are written as zero.
constexpr int OffCount = 4;
constexpr int OffFirst = 10;
constexpr int OffSecond = 12;
constexpr int OffThird = 14;
constexpr int OffVersion = 16;
constexpr int OffGameId = 20;
constexpr int OffSounds = 36;
} // namespace

KyGameMetadata::KyGameMetadata()
{
    addChild(KeyGrade, new KyNumeric(0));
    // With a grade of 0 and star steps of 65535, a new object has no stars and is not finished.
    addChild(KeyFirstStarEvent, new KyNumeric(65535, 2, 65535, 0));
    addChild(KeySecondStarEvent, new KyNumeric(65535, 2, 65535, 0));
    addChild(KeyThirdStarEvent, new KyNumeric(65535, 2, 65535, 0));
    addChild(KeyVersion, new KyNumeric(0));
    addChild(KeyGameId, new KyNumeric(0));
    // The sound list has a fixed length, so it is filled with default identifiers. The event list
    // starts empty, and its -1 stands where the sound list has its limit.
    auto sounds = new KyArray<KySystemSoundIdentifier>(MaxSounds);
    for (int i = 0; i < MaxSounds; ++i)
        sounds->append(new KySystemSoundIdentifier());
    addChild(KeySounds, sounds);
    addChild(KeyEvents, new KyArray<KyGameEvent>(-1));
}

QSharedPointer<KyObject> KyGameMetadata::clone() const
{
    return QSharedPointer<KyGameMetadata>::create(*this);
}

// The version argument selects the upgrades for old payloads. It is separate from the Version
// field inside the header, which is just stored.
QSharedPointer<KyGameMetadata> KyGameMetadata::fromBinary(const QByteArray &source, unsigned int version)
{
    // A copy of its own, so the star steps can be rewritten without changing the caller's data.
    QByteArray payload = source;
    // This runs before the full length check, so it needs its own test that bytes 10 to 15 exist.
    // A star step of 5 is copied to all three places: grade 4 then gives no star and grade 5 gives
    // three.
    if (version <= 2 && payload.size() >= OffThird + 2) {
        // Old payloads keep a single star step at offset 12.
        const quint16 star = KyBytes::u16(KyBytes::at(payload, OffSecond));
        KyBytes::setU16(KyBytes::at(payload, OffFirst), star);
        KyBytes::setU16(KyBytes::at(payload, OffThird), star);
    }
    // The count is checked against the length in 64 bits: 76 + 492 x N wraps
    // in 32 bits for large N and would let a short payload through.
    const quint64 count = payload.size() >= HeaderSize ? KyBytes::u32(KyBytes::at(payload, OffCount)) : 0;
    const quint64 expected = HeaderSize + static_cast<quint64>(ARRANGEMENT_EVENT_SIZE) * count;
    // The length must match exactly, so trailing bytes are refused too. Two events need 76 + 2 x
    // 492 = 1060 bytes.
    if (payload.size() < HeaderSize || expected != static_cast<quint64>(payload.size())) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameMetadata: data size incorrect -> expected"
                                      << expected << ", got" << payload.size();
        return {};
    }
    auto metadata = QSharedPointer<KyGameMetadata>::create();
    auto sounds = QSharedPointer<KyArray<KySystemSoundIdentifier>>::create(MaxSounds);
    for (int i = 0; i < MaxSounds; ++i) {
        const auto sound = KySystemSoundIdentifier::fromBinary(
            KyBytes::load<s_kygame_sound>(KyBytes::at(payload, OffSounds + KYGAME_SOUND_SIZE * i)));
        if (!sound) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameMetadata: sound" << i << "corrupted";
            return {};
        }
        if (!sounds->append(sound)) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Can't parse KyGameMetadata: the sound" << i << "could not be appended";
            return {};
        }
    }
    metadata->setSounds(sounds);

    auto events = QSharedPointer<KyArray<KyGameEvent>>::create(-1);
    // The count fits an int here, because the check above tied it to payload.size().
    const int n = static_cast<int>(count);
    events->reserve(n);
    for (int i = 0; i < n; ++i) {
        const auto event = KyGameEvent::fromStruct(KyBytes::load<s_arrangement_event>(
            KyBytes::at(payload, HeaderSize + ARRANGEMENT_EVENT_SIZE * i)));
        if (!event) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyGameMetadata: event" << i << "corrupted";
            return {};
        }
        // Must come after fromStruct, since it replaces what was read from the record. 255 is also
        // the value a new event starts with.
        if (version <= 1)
            event->setWaitForLoopStart(255);
        // Old steps simply follow each other, so the links are rebuilt from the index. With three
        // events, next and forward become 1, 2, 65535 and backward becomes 0, 0, 1.
        if (version <= 2) {
            const int next = (i == n - 1) ? 0xFFFF : i + 1;
            event->setNextEvent(next);
            event->setBackwardEvent(i == 0 ? 0 : i - 1);
            event->setForwardEvent(next);
        }
        if (!events->append(event)) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Can't parse KyGameMetadata: the event" << i << "could not be appended";
            return {};
        }
    }
    metadata->setEvents(events);

    // Taken from the changed copy, not from source, so that the star steps of old payloads are the
    // upgraded ones.
    const quint8 *p = KyBytes::at(payload, 0);
    bool ok = metadata->setGrade(KyBytes::i32(p));
    ok = metadata->setFirstStarEvent(KyBytes::u16(p + OffFirst)) && ok;
    ok = metadata->setSecondStarEvent(KyBytes::u16(p + OffSecond)) && ok;
    ok = metadata->setThirdStarEvent(KyBytes::u16(p + OffThird)) && ok;
    ok = metadata->setVersion(KyBytes::i32(p + OffVersion)) && ok;
    ok = metadata->setGameId(KyBytes::i32(p + OffGameId)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyGameMetadata::fromBinary():\n"
                                          << "An attribute was not properly set";
    return metadata;
}

// The result must be read back with a version above 2. With a lower one, fromBinary would replace
// the stored links and star steps.
QByteArray KyGameMetadata::toKyMusicBinary() const
{
    QByteArray out(HeaderSize, '\0');
    // The order matters: the numbered writes below pick the values by index.
    const int values[6] = {getGrade(),          getFirstStarEvent(), getSecondStarEvent(),
                           getThirdStarEvent(), getVersion(),        getGameId()};
    for (int v : values)
        if (v == -1)
            return QByteArray();
    // Valid only while out is not resized. The count further down therefore fetches its address
    // again instead of using p.
    quint8 *p = KyBytes::at(out, 0);
    KyBytes::setU32(p, static_cast<quint32>(values[0]));
    KyBytes::setU16(p + OffFirst, static_cast<quint32>(values[1]));
    KyBytes::setU16(p + OffSecond, static_cast<quint32>(values[2]));
    KyBytes::setU16(p + OffThird, static_cast<quint32>(values[3]));
    KyBytes::setU32(p + OffVersion, static_cast<quint32>(values[4]));
    KyBytes::setU32(p + OffGameId, static_cast<quint32>(values[5]));

    const auto sounds = getSounds();
    if (!sounds || sounds->size() == -1)
        return QByteArray();
    const QByteArray soundBytes = sounds->toKyMusicBinary();
    if (soundBytes.isNull())
        return QByteArray();
    // Cut to the room of MaxSounds identifiers, so a longer list cannot shift the events that
    // follow the header.
    const int soundCount = qMin(soundBytes.size(), KYGAME_SOUND_SIZE * MaxSounds);
    out.replace(OffSounds, soundCount, soundBytes.left(soundCount));

    const auto events = getEvents();
    if (!events) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't get events";
        return QByteArray();
    }
    KyBytes::setU32(KyBytes::at(out, OffCount), static_cast<quint32>(events->count()));
    out.reserve(HeaderSize + ARRANGEMENT_EVENT_SIZE * events->count());
    for (const auto &event : events->elements()) {
        const QByteArray bytes = event ? event->toKyMusicBinary() : QByteArray();
        // One bad or null event cancels the whole result. Otherwise the count in the header would
        // promise more records than follow.
        if (bytes.size() != ARRANGEMENT_EVENT_SIZE)
            return QByteArray();
        out.append(bytes);
    }
    return out;
}

// The header is counted in full whatever the sound list holds, so only the events make the size
// vary.
int KyGameMetadata::size() const
{
    const auto events = getEvents();
    if (!events) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't get events";
        return -1;
    }
    const int s = events->size();
    return s == -1 ? -1 : HeaderSize + s;
}

// The first star step is enough to finish; the other two only add stars.
bool KyGameMetadata::getIsFinished() const
{
    return getGrade() >= getFirstStarEvent();
}

int KyGameMetadata::getNbStars() const
{
    const int grade = getGrade();
    // Tested from the highest star down, so the first match is the answer. With steps 3, 5 and 8,
    // a grade of 6 fails the test for 8, passes the one for 5 and gives 2.
    if (grade >= getThirdStarEvent())
        return 3;
    if (grade >= getSecondStarEvent())
        return 2;
    if (grade >= getFirstStarEvent())
        return 1;
    return 0;
}

// The value setters return false on failure, which fromBinary collects into one log entry.
bool KyGameMetadata::setGrade(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyGrade, value);
}
int KyGameMetadata::getGrade() const
{
    return KyRecordAccess::numeric(*this, KeyGrade);
}
bool KyGameMetadata::setFirstStarEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyFirstStarEvent, value);
}
int KyGameMetadata::getFirstStarEvent() const
{
    return KyRecordAccess::numeric(*this, KeyFirstStarEvent);
}
bool KyGameMetadata::setSecondStarEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeySecondStarEvent, value);
}
int KyGameMetadata::getSecondStarEvent() const
{
    return KyRecordAccess::numeric(*this, KeySecondStarEvent);
}
bool KyGameMetadata::setThirdStarEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyThirdStarEvent, value);
}
int KyGameMetadata::getThirdStarEvent() const
{
    return KyRecordAccess::numeric(*this, KeyThirdStarEvent);
}
bool KyGameMetadata::setVersion(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyVersion, value);
}
int KyGameMetadata::getVersion() const
{
    return KyRecordAccess::numeric(*this, KeyVersion);
}
bool KyGameMetadata::setGameId(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyGameId, value);
}
int KyGameMetadata::getGameId() const
{
    return KyRecordAccess::numeric(*this, KeyGameId);
}

QSharedPointer<KyArray<KySystemSoundIdentifier>> KyGameMetadata::getSounds()
{
    return getChildAs<KyArray<KySystemSoundIdentifier>>(KeySounds);
}
QSharedPointer<const KyArray<KySystemSoundIdentifier>> KyGameMetadata::getSounds() const
{
    return getChildAs<KyArray<KySystemSoundIdentifier>>(KeySounds);
}
// The list is not checked here. Its length is dealt with in toKyMusicBinary.
void KyGameMetadata::setSounds(const QSharedPointer<KyArray<KySystemSoundIdentifier>> &sounds)
{
    addChild(KeySounds, sounds);
}
QSharedPointer<KyArray<KyGameEvent>> KyGameMetadata::getEvents()
{
    return getChildAs<KyArray<KyGameEvent>>(KeyEvents);
}
QSharedPointer<const KyArray<KyGameEvent>> KyGameMetadata::getEvents() const
{
    return getChildAs<KyArray<KyGameEvent>>(KeyEvents);
}
// The header has no separate count to update, as the writer takes it from this list.
void KyGameMetadata::setEvents(const QSharedPointer<KyArray<KyGameEvent>> &events)
{
    addChild(KeyEvents, events);
}

KY_DEFINE_DEBUG_OPERATORS(KyGameMetadata)
