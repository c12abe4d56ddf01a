/*
 * Reads and writes the step list of an arrangement: a 32-byte header followed by 22 fixed-size
 * steps. fromBinary() parses the steps into a fresh array, installs it, then fills the three
 * header fields; toKyMusicBinary() lays everything out at the same offsets. Both directions give
 * up as a whole when a step fails, with a null pointer on reading and an empty array on writing.
 */
#include "KyArrgMetadata.h"

#include "KyLogging.h"
#include "KyRecordAccess.h"

const QString KyArrgMetadata::KeyCurrentEvent = QStringLiteral("CurrentEvent");
const QString KyArrgMetadata::KeyVersion = QStringLiteral("Version");
const QString KyArrgMetadata::KeyGameId = QStringLiteral("GameId");
const QString KyArrgMetadata::KeyEvents = QStringLiteral("Events");

KyArrgMetadata::KyArrgMetadata()
{
    addChild(KeyCurrentEvent, new KyNumeric(0));
    addChild(KeyVersion, new KyNumeric(0));
    addChild(KeyGameId, new KyNumeric(0));
    addChild(KeyEvents, new KyArray<KyGameEvent>(-1));
}

QSharedPointer<KyObject> KyArrgMetadata::clone() const
{
    return QSharedPointer<KyArrgMetadata>::create(*this);
}

QSharedPointer<KyArrgMetadata> KyArrgMetadata::fromBinary(const QByteArray &payload, unsigned int version)
{
    // The argument plays no part in parsing; the Version child is filled from bytes 8 to 11 of the
    // payload.
    Q_UNUSED(version)
    if (payload.size() != PayloadSize) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyArrgMetadata: data size incorrect -> expected"
                                      << PayloadSize << ", got" << payload.size();
        return {};
    }
    auto metadata = QSharedPointer<KyArrgMetadata>::create();
    auto events = QSharedPointer<KyArray<KyGameEvent>>::create(-1);
    for (int i = 0; i < EventCount; ++i) {
        // Steps lie back to back after the header, so step 2 starts at 32 + 2 *
        // ARRANGEMENT_EVENT_SIZE. The exact size check above keeps the last one, step 21, inside
        // the payload.
        const auto event = KyGameEvent::fromStruct(KyBytes::load<s_arrangement_event>(
            KyBytes::at(payload, HeaderSize + ARRANGEMENT_EVENT_SIZE * i)));
        if (!event) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Can't parse KyArrgMetadata: event" << i << "corrupted";
            return {};
        }
        if (!events->append(event)) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "Can't parse KyArrgMetadata: the event" << i << "could not be appended";
            return {};
        }
    }
    metadata->setEvents(events);
    // The first word, where toKyMusicBinary() puts the step count, is not read: the size check
    // already fixes the count at 22.
    const quint8 *p = KyBytes::at(payload, 0);
    bool ok = metadata->setCurrentEvent(KyBytes::i32(p + 4));
    // The setter comes before && so that it runs even if the previous one failed. A refused field
    // is logged and does not reject the metadata.
    ok = metadata->setVersion(KyBytes::i32(p + 8)) && ok;
    ok = metadata->setGameId(KyBytes::i32(p + 12)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyArrgMetadata::fromBinary():\n"
                                          << "An attribute was not properly set";
    return metadata;
}

QByteArray KyArrgMetadata::toKyMusicBinary() const
{
    const int current = getCurrentEvent();
    const int version = getVersion();
    const int gameId = getGameId();
    // A getter's -1 counts as a failure, so no header is built from a field that could not be
    // read.
    if (current == -1 || version == -1 || gameId == -1)
        return QByteArray();
    // The zero fill provides bytes 16 to 31 of the header, which nothing below sets.
    QByteArray out(HeaderSize, '\0');
    quint8 *p = KyBytes::at(out, 0);
    KyBytes::setU32(p, EventCount);
    KyBytes::setU32(p + 4, static_cast<quint32>(current));
    KyBytes::setU32(p + 8, static_cast<quint32>(version));
    KyBytes::setU32(p + 12, static_cast<quint32>(gameId));
    const auto events = getEvents();
    if (!events) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't get events";
        return QByteArray();
    }
    for (const auto &event : events->elements()) {
        const QByteArray bytes = event ? event->toKyMusicBinary() : QByteArray();
        // Readers find each step by a fixed stride, so a step of another length would shift all
        // those after it. A null step becomes an empty array and fails here too.
        if (bytes.size() != ARRANGEMENT_EVENT_SIZE)
            return QByteArray();
        out.append(bytes);
    }
    return out;
}

int KyArrgMetadata::size() const
{
    const auto events = getEvents();
    if (!events) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Can't get events";
        return -1;
    }
    const int s = events->size();
    // The -1 of a failed array size is passed on unchanged; adding the header would turn it into
    // 31, a plausible length.
    return s == -1 ? -1 : HeaderSize + s;
}

bool KyArrgMetadata::setCurrentEvent(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyCurrentEvent, value);
}
int KyArrgMetadata::getCurrentEvent() const
{
    return KyRecordAccess::numeric(*this, KeyCurrentEvent);
}
bool KyArrgMetadata::setVersion(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyVersion, value);
}
int KyArrgMetadata::getVersion() const
{
    return KyRecordAccess::numeric(*this, KeyVersion);
}
bool KyArrgMetadata::setGameId(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyGameId, value);
}
int KyArrgMetadata::getGameId() const
{
    return KyRecordAccess::numeric(*this, KeyGameId);
}
QSharedPointer<KyArray<KyGameEvent>> KyArrgMetadata::getEvents()
{
    return getChildAs<KyArray<KyGameEvent>>(KeyEvents);
}
QSharedPointer<const KyArray<KyGameEvent>> KyArrgMetadata::getEvents() const
{
    return getChildAs<KyArray<KyGameEvent>>(KeyEvents);
}
void KyArrgMetadata::setEvents(const QSharedPointer<KyArray<KyGameEvent>> &events)
{
    addChild(KeyEvents, events);
}

KY_DEFINE_DEBUG_OPERATORS(KyArrgMetadata)
