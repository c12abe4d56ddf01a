/*
 * Reads and writes a Standard MIDI File as a 14-byte header followed by its tracks. Format,
 * division and the track array are children looked up by key, so a missing child shows up as -1 or
 * a null pointer in the getters, and the writers give up on it. Reading checks the header field by
 * field, then takes as many tracks from the same stream as the header announces. Writing encodes
 * the tracks first and puts the header in front.
 */
#include "KyMidiFile.h"

#include "KyLogging.h"
#include "KyNumeric.h"

#include <QIODevice>
#include <QJsonValue>
#include <QtEndian>

const QString KyMidiFile::KeyFormat = QStringLiteral("Format");
const QString KyMidiFile::KeyDivision = QStringLiteral("Division");
const QString KyMidiFile::KeyTracks = QStringLiteral("Tracks");

KyMidiFile::KyMidiFile()
{
    addChild(KeyFormat, new KyNumeric(1, 2, 2, 0));
    addChild(KeyDivision, new KyNumeric(64, 2, 65535, 0));
    addChild(KeyTracks, new KyArray<KyMidiTrack>(-1));
}

QSharedPointer<KyObject> KyMidiFile::clone() const
{
    return QSharedPointer<KyMidiFile>::create(*this);
}

QByteArray KyMidiFile::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyMidiFile::toJson() const
{
    qWarning() << "Unimplemented code.";
    return QJsonValue(QJsonValue::Null);
}

QByteArray KyMidiFile::toMidiBinary() const
{
    const auto tracks = getTracks();
    const int format = getFormat();
    const int division = getDivision();
    // The header stores the track count in 16 bits, so a longer list is refused instead of being
    // cut.
    if (!tracks || format < 0 || division < 0 || tracks->count() > 0xFFFF)
        return QByteArray();
    const QByteArray body = tracks->toMidiBinary();
    // Null marks a failed track encoding; the test is not isEmpty, so an empty but non-null body
    // still gets its header.
    if (body.isNull())
        return QByteArray();
    QByteArray out("MThd");
    // 14 bytes are 4 of "MThd", 4 of length and 3 fields of 2 bytes. The bytes added by the resize
    // are not initialised; the four writes below fill them completely.
    out.resize(14);
    uchar *p = reinterpret_cast<uchar *>(out.data());
    // The length counts the three fields after it, 3 * 2 = 6, and leaves out the first 8 bytes.
    qToBigEndian<quint32>(6, p + 4);
    qToBigEndian<quint16>(static_cast<quint16>(format), p + 8);
    qToBigEndian<quint16>(static_cast<quint16>(tracks->count()), p + 10);
    qToBigEndian<quint16>(static_cast<quint16>(division), p + 12);
    out.append(body);
    return out;
}

int KyMidiFile::size() const
{
    const auto tracks = getTracks();
    if (!tracks)
        return -1;
    const int s = tracks->size();
    // Adds the 14 header bytes, as toMidiBinary writes them, and passes a failure of the tracks on
    // as -1.
    return s < 0 ? -1 : s + 14;
}

int KyMidiFile::getFormat() const
{
    const auto n = getChildAs<KyNumeric>(KeyFormat);
    return n ? n->getNumeric() : -1;
}

bool KyMidiFile::setFormat(unsigned short format)
{
    const auto n = getChildAs<KyNumeric>(KeyFormat);
    return n && n->setNumeric(format);
}

int KyMidiFile::getDivision() const
{
    const auto n = getChildAs<KyNumeric>(KeyDivision);
    return n ? n->getNumeric() : -1;
}

bool KyMidiFile::setDivision(unsigned short division)
{
    const auto n = getChildAs<KyNumeric>(KeyDivision);
    return n && n->setNumeric(division);
}

QSharedPointer<KyArray<KyMidiTrack>> KyMidiFile::getTracks()
{
    return getChildAs<KyArray<KyMidiTrack>>(KeyTracks);
}

QSharedPointer<const KyArray<KyMidiTrack>> KyMidiFile::getTracks() const
{
    return getChildAs<KyArray<KyMidiTrack>>(KeyTracks);
}

void KyMidiFile::setTracks(const QSharedPointer<KyArray<KyMidiTrack>> &tracks)
{
    addChild(KeyTracks, tracks);
}

bool KyMidiFile::appendTrack(const QSharedPointer<KyMidiTrack> &track)
{
    const auto tracks = getTracks();
    return tracks && tracks->append(track);
}

// Returns false if some track was refused, though the others may have been added.
bool KyMidiFile::appendTracks(const QVector<QSharedPointer<KyMidiTrack>> &list)
{
    const auto tracks = getTracks();
    if (!tracks)
        return false;
    bool ok = true;
    // append stands before ok in the condition, so the tracks after a refused one are still tried.
    for (const auto &track : list)
        ok = tracks->append(track) && ok;
    return ok;
}

// Returns a null pointer for a missing array, an index outside 0 to count - 1, an empty slot or an
// element of another type, and logs which of these it was.
QSharedPointer<KyMidiTrack> KyMidiFile::getTrackAt(int index)
{
    const auto tracks = getTracks();
    if (!tracks) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiFile::getTrackAt():\n"
                                      << "couldn't retrieve track\n"
                                      << "track array is NULL";
        return {};
    }
    if (index < 0 || index >= tracks->count()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiFile::getTrackAt():\n"
                                      << "couldn't retrieve track\n"
                                      << "index" << index << "out of range";
        return {};
    }
    const QSharedPointer<KyObject> element = tracks->at(index);
    if (!element) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiFile::getTrackAt():\n"
                                      << "couldn't retrieve track at:" << index << "\n"
                                      << "track object is NULL";
        return {};
    }
    const auto track = element.dynamicCast<KyMidiTrack>();
    if (!track)
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiFile::getTrackAt():\n"
                                      << "object at:" << index << "is not a KyMidiTrack";
    return track;
}

// Reads from the device's current position, so the device must already be open for reading.
QSharedPointer<KyMidiFile> KyMidiFile::fromMidiBinary(QIODevice *device)
{
    if (!device)
        return {};
    QDataStream stream(device);
    return fromMidiBinary(stream);
}

// The numbers are read in the stream's byte order. MIDI is big-endian, which is QDataStream's
// default, so a caller must not have changed it.
QSharedPointer<KyMidiFile> KyMidiFile::fromMidiBinary(QDataStream &stream)
{
    char magic[4] = {};
    quint32 headerLength = 0;
    const int got = stream.readRawData(magic, 4);
    stream >> headerLength;
    // Data too short for the first 8 bytes fails here as well: either got is below 4 or the stream
    // status is no longer Ok.
    if (got != 4 || stream.status() != QDataStream::Ok || qstrncmp(magic, "MThd", 4) != 0 ||
        headerLength != 6) {
        qCCritical(LOG_CAT_KY_OBJECT) << "The selected file is not a Standard MIDI File";
        return {};
    }
    quint16 format = 0;
    stream >> format;
    if (format >= 2) {
        qCCritical(LOG_CAT_KY_OBJECT) << "The software cannot read MIDI format" << format;
        return {};
    }
    auto file = QSharedPointer<KyMidiFile>::create();
    quint16 trackCount = 0;
    quint16 division = 0;
    stream >> trackCount >> division;
    // Covers the read of format too, because a QDataStream keeps its error status until it is
    // reset.
    if (stream.status() != QDataStream::Ok) {
        qCCritical(LOG_CAT_KY_OBJECT) << "The selected file is not a Standard MIDI File";
        return {};
    }
    const bool formatOk = file->setFormat(format);
    const bool divisionOk = file->setDivision(division);
    if (!formatOk || !divisionOk) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Invalid MIDI header parameters";
        return {};
    }
    // The count comes from the header, so bytes after the last announced track stay unread in the
    // stream.
    for (int i = 0; i < trackCount; ++i) {
        // A track that cannot be read fails the file: the track list holds only tracks.
        const auto track = KyMidiTrack::fromMidiBinary(stream);
        if (!track) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiFile::fromMidiBinary():\n"
                                          << "track" << i << "could not be read";
            return {};
        }
        file->appendTrack(track);
    }
    return file;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiFile)
