/*
 * Converts a track between its "MTrk" chunk and an array of events kept under one child key.
 * Reading walks the stream event by event, carrying the absolute time, the running status and the
 * number of bytes accounted for from one event to the next. Writing appends each event to one
 * buffer and fills in the chunk length at the end. Both directions give up on the first bad event
 * and return null instead of a partial track.
 */
#include "KyMidiTrack.h"

#include "KyLogging.h"
#include "KyMidiChannelEvent.h"
#include "KyMidiMetaEvent.h"
#include "KyMidiSysExEvent.h"
#include "KyMidiVariableLength.h"

#include <QJsonValue>
#include <QtEndian>

const QString KyMidiTrack::KeyEvents = QStringLiteral("Events");

KyMidiTrack::KyMidiTrack()
{
    addChild(KeyEvents, new KyArray<KyMidiBasicEvent>(-1));
}

QSharedPointer<KyObject> KyMidiTrack::clone() const
{
    return QSharedPointer<KyMidiTrack>::create(*this);
}

QByteArray KyMidiTrack::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyMidiTrack::toJson() const
{
    qWarning() << "Unimplemented code.";
    return QJsonValue(QJsonValue::Null);
}

QByteArray KyMidiTrack::toMidiBinary() const
{
    const auto events = getEvents();
    if (!events)
        return QByteArray();
    QByteArray out("MTrk");
    // Leaves four bytes after the magic for the chunk length, which is not known until the events
    // are written.
    out.resize(8);
    out.reserve(8 + 4 * events->count());
    const auto &list = events->elements();
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i) || !list.at(i)->appendMidiBinary(out)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::toMidiBinary():\n"
                                          << "event" << i << "could not be written, the track is refused";
            return QByteArray();
        }
    }
    // The announced length leaves out the eight header bytes: a buffer of 20 bytes stores 12, in
    // big-endian order at offset 4.
    qToBigEndian<quint32>(static_cast<quint32>(out.size() - 8), reinterpret_cast<uchar *>(out.data()) + 4);
    return out;
}

int KyMidiTrack::size() const
{
    const auto events = getEvents();
    if (!events)
        return -1;
    const int s = events->size();
    // The 8 covers the magic and the length field; a negative size from the events stays an error
    // instead of turning into a small positive number.
    return s < 0 ? -1 : s + 8;
}

QSharedPointer<KyArray<KyMidiBasicEvent>> KyMidiTrack::getEvents()
{
    return getChildAs<KyArray<KyMidiBasicEvent>>(KeyEvents);
}

QSharedPointer<const KyArray<KyMidiBasicEvent>> KyMidiTrack::getEvents() const
{
    return getChildAs<KyArray<KyMidiBasicEvent>>(KeyEvents);
}

void KyMidiTrack::setEvents(const QSharedPointer<KyArray<KyMidiBasicEvent>> &events)
{
    addChild(KeyEvents, events);
}

bool KyMidiTrack::appendEvent(const QSharedPointer<KyMidiBasicEvent> &event)
{
    const auto events = getEvents();
    return events && events->append(event);
}

QSharedPointer<KyMidiTrack> KyMidiTrack::fromMidiBinary(QDataStream &stream)
{
    char magic[4] = {};
    if (stream.readRawData(magic, 4) != 4 || qstrncmp(magic, "MTrk", 4) != 0) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                      << "the processed chunk is not a track";
        return {};
    }
    auto track = QSharedPointer<KyMidiTrack>::create();
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                      << "the track header is truncated";
        return {};
    }
    // The loop below reads an event before it tests the length, so an empty chunk has to leave
    // here.
    if (length == 0)
        return track;

    const auto events = track->getEvents();
    bool endOfTrack = false;
    quint8 runningStatus = 0;
    quint32 time = 0;
    quint64 consumed = 0;
    while (true) {
        KyMidiVariableLength delta(0);
        if (!delta.setAbsolute(stream, 0)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                          << "the track ends before its announced length";
            return {};
        }
        // Times add up from event to event: after an event at 480, a delta of 96 gives 576.
        const quint32 newTime = time + delta.getRelative();
        quint8 s = 0;
        stream >> s;
        if (stream.status() != QDataStream::Ok) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                          << "the track ends before its announced length";
            return {};
        }
        QSharedPointer<KyMidiBasicEvent> event;
        // A byte below 0x80 is already the first data byte of an event that reuses the last
        // channel status, so it is passed along with that status.
        if (s < 0x80) {
            event = KyMidiChannelEvent::fromMidiBinary(stream, runningStatus, s);
        } else if (s <= 0xEF) {
            event = KyMidiChannelEvent::fromMidiBinary(stream, s);
            runningStatus = s;
        } else if (s == 0xF0 || s == 0xF7) {
            event = KyMidiSysExEvent::fromMidiBinary(stream, s);
            // System-exclusive and meta events end the running status, so a following data byte
            // cannot pick up an older channel status.
            runningStatus = 0;
        } else if (s == 0xFF) {
            event = KyMidiMetaEvent::fromMidiBinary(stream, &endOfTrack);
            runningStatus = 0;
        } else {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                          << "invalid status byte encountered" << s;
            return {};
        }
        if (!event) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                          << "problem encountered during event generation";
            return {};
        }
        // Passes the delta and the time it counts from, such as 96 and 480. This comes before
        // size(), so that the event is measured with its final time.
        event->setTime(newTime - time, time);
        const int eventSize = event->size();
        if (eventSize < 0 || !events->append(event)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                          << "problem encountered during event generation";
            return {};
        }
        consumed += static_cast<quint64>(eventSize);
        time = newTime;
        // An end-of-track event stops the loop even if the announced length is not reached yet.
        if (endOfTrack || consumed >= length)
            break;
    }
    // The last event may reach past the announced length; the track is then refused.
    if (consumed > length) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiTrack::fromMidiBinary():\n"
                                      << "total track size too big" << length << consumed;
        return {};
    }
    return track;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiTrack)
