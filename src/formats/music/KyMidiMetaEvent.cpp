/*
 * Builds, reads and interprets meta events, which consist of a type byte, a variable-length count
 * and that many data bytes. The three parts are children, and length and data are handled by
 * KyMidiPayload so that they change together. The typed setters encode their values into bytes and
 * store them through setType and setData. The matching getters check the type and the data size
 * before they decode, and give -1 when either is wrong. Parsing expects that the status byte has
 * already been consumed.
 */
#include "KyMidiMetaEvent.h"

#include "KyBinaryData.h"
#include "KyLogging.h"
#include "KyMidiPayload.h"
#include "KyMidiVariableLength.h"
#include "KyNumeric.h"

const QString KyMidiMetaEvent::KeyType = QStringLiteral("Type");
const QString KyMidiMetaEvent::KeyLength = QStringLiteral("Length");
const QString KyMidiMetaEvent::KeyData = QStringLiteral("Data");

KyMidiMetaEvent::KyMidiMetaEvent(unsigned int time)
    : KyMidiBasicEvent(time, 0xFF)
{
    addChild(KeyType, new KyNumeric(0, 1, 127, 0));
    addChild(KeyLength, new KyMidiVariableLength(0));
    addChild(KeyData, new KyBinaryData(-1));
}

QSharedPointer<KyObject> KyMidiMetaEvent::clone() const
{
    return QSharedPointer<KyMidiMetaEvent>::create(*this);
}

QByteArray KyMidiMetaEvent::toMidiBinary() const
{
    const QByteArray header = headerMidiBinary();
    const int type = getType();
    const QByteArray payload = KyMidiPayload::midiBinary(*this, KeyLength, KeyData);
    // Each part is checked before joining, so a missing child or failed encoding gives a null
    // array and not half an event.
    if (header.isNull() || type < 0 || payload.isNull())
        return QByteArray();
    return header + static_cast<char>(type) + payload;
}

int KyMidiMetaEvent::getType() const
{
    const auto type = getChildAs<KyNumeric>(KeyType);
    return type ? type->getNumeric() : -1;
}

void KyMidiMetaEvent::setType(unsigned char type)
{
    if (const auto child = getChildAs<KyNumeric>(KeyType))
        child->setNumeric(type);
}

unsigned int KyMidiMetaEvent::getLength() const
{
    return KyMidiPayload::length(*this, KeyLength);
}

// Changes the stored length and resizes the data to go with it, whereas the stream overload sets
// the length alone, ahead of the data that follows.
void KyMidiMetaEvent::setLength(unsigned int length)
{
    KyMidiPayload::setLength(*this, KeyLength, KeyData, length);
}

QByteArray KyMidiMetaEvent::getData() const
{
    return KyMidiPayload::data(*this, KeyData);
}

void KyMidiMetaEvent::setData(const QByteArray &data)
{
    KyMidiPayload::setData(*this, KeyLength, KeyData, data);
}

bool KyMidiMetaEvent::setLength(QDataStream &stream)
{
    return KyMidiPayload::readLength(*this, KeyLength, stream);
}

bool KyMidiMetaEvent::setData(QDataStream &stream)
{
    return KyMidiPayload::readData(*this, KeyLength, KeyData, stream);
}

// An empty title is logged but still stored. The text is written as Latin-1, so characters outside
// that set are lost.
void KyMidiMetaEvent::setTitle(const QString &title)
{
    if (title.isEmpty())
        qCWarning(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::setTitle():\n"
                                     << "the title given is empty";
    setType(TypeTitle);
    setData(title.toLatin1());
}

void KyMidiMetaEvent::setInstrumentName(const QString &name)
{
    if (name.isEmpty())
        qCWarning(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::setInstrumentName():\n"
                                     << "the instrument name given is empty";
    setType(TypeInstrumentName);
    setData(name.toLatin1());
}

bool KyMidiMetaEvent::setTempo(unsigned char bpm)
{
    if (bpm == 0) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::setTempo():\n"
                                      << "a tempo of 0 bpm has no midi value and was refused";
        return false;
    }
    // The value has three bytes, at most 16,777,215. 4 bpm gives 15,000,000 and fits; 3 bpm gives
    // 20,000,000 and does not.
    if (bpm < 4)
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::setTempo():\n"
                                      << "bpm value is too small and will result"
                                      << "in an incorrect midi tempo value";
    // MIDI stores microseconds per quarter note, not beats per minute. 120 bpm gives 60,000,000 /
    // 120 = 500,000, which is 0x07A120 and is stored as 07 A1 20, highest byte first.
    const quint32 microseconds = 60000000u / bpm;
    QByteArray data(3, '\0');
    data[0] = static_cast<char>((microseconds >> 16) & 0xFF);
    data[1] = static_cast<char>((microseconds >> 8) & 0xFF);
    data[2] = static_cast<char>(microseconds & 0xFF);
    setType(TypeTempo);
    setData(data);
    return true;
}

// The denominator is given as a power of two: 6/8 is passed as numerator 6 and power 3. A zero is
// logged, but the event is written all the same.
void KyMidiMetaEvent::setTimeSignature(unsigned char numerator, unsigned char denominatorPower,
                                       unsigned char clocksPerClick, unsigned char thirtySecondsPerQuarter)
{
    if (numerator == 0 || denominatorPower == 0 || clocksPerClick == 0 || thirtySecondsPerQuarter == 0)
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::setTimeSignature():\n"
                                      << "a parameter is 0, this will result in an"
                                      << "incorrect midi time signature value";
    QByteArray data(4, '\0');
    data[0] = static_cast<char>(numerator);
    data[1] = static_cast<char>(denominatorPower);
    data[2] = static_cast<char>(clocksPerClick);
    data[3] = static_cast<char>(thirtySecondsPerQuarter);
    setType(TypeTimeSignature);
    setData(data);
}

void KyMidiMetaEvent::setKeySignature(unsigned char tonality, bool minor)
{
    // Tonality counts the tonic in semitones from 1 = C; the circle of fifths
    // is reached by multiplying by 7 (mod 12), which the two steps below do.
    const int b = (static_cast<int>(tonality) + 3 * (minor ? 1 : 0) - 1) % 12;
    // Multiplying by 7 adds 6 for odd b and nothing for even b, modulo 12; subtracting 6 comes to
    // the same. G major has tonality 8, so b is 7 and c is 1, one sharp. F major has tonality 6,
    // so b is 5 and c is -1, one flat.
    const int c = (b - 6 * (b % 2)) % 12;
    int sf = c;
    // Brings 8 and 10 into the flats: B flat major has tonality 11, so c is 10 and sf is -2, two
    // flats.
    if (c >= 8)
        sf = c - 12;
    else if (c < -7)
        sf = c + 12;
    QByteArray data(2, '\0');
    // Flats are negative and stored as a signed byte, so -2 becomes 0xFE; getTonality reads it
    // back as qint8.
    data[0] = static_cast<char>(static_cast<qint8>(sf));
    data[1] = static_cast<char>(minor ? 1 : 0);
    setType(TypeKeySignature);
    setData(data);
}

// Changes the type alone; length and data stay as they are.
void KyMidiMetaEvent::setEndOfTrack()
{
    setType(TypeEndOfTrack);
}

int KyMidiMetaEvent::getTempo() const
{
    if (getType() != TypeTempo) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getTempo():\n"
                                      << "this event does not have tempo meta type";
        return -1;
    }
    const QByteArray data = getData();
    if (data.size() != 3) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getTempo():\n"
                                      << "incorrect data";
        return -1;
    }
    // Each byte goes through quint8 first, because a signed char such as 0xA1 would otherwise
    // extend its sign over the higher bits.
    const quint32 microseconds =
        (quint32(quint8(data[0])) << 16) | (quint32(quint8(data[1])) << 8) | quint8(data[2]);
    // Keeps the division below from dividing by zero.
    if (microseconds == 0) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getTempo():\n"
                                      << "incorrect data";
        return -1;
    }
    // The division drops the remainder: 500,000 gives 120, but 500,001 gives 119.
    return static_cast<int>(60000000u / microseconds);
}

// Reverses setKeySignature, with a result in 0..11. One sharp in major gives 1 + 6 + 13 = 20, and
// 20 % 12 = 8, which is G. B comes back as 0, which setKeySignature treats like 12.
int KyMidiMetaEvent::getTonality() const
{
    if (getType() != TypeKeySignature) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getTonality():\n"
                                      << "this event does not have key signature meta type";
        return -1;
    }
    const QByteArray data = getData();
    if (data.size() != 2) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getTonality():\n"
                                      << "incorrect data";
        return -1;
    }
    const int sf = static_cast<qint8>(data[0]);
    const int mi = static_cast<quint8>(data[1]);
    // Five flats in minor (B flat minor, tonality 11) comes to -1 before the
    // wrap: the remainder is brought back into 0..11.
    return ((sf + 6 * (sf % 2) - 3 * mi + 13) % 12 + 12) % 12;
}

// Gives the second data byte, which setKeySignature writes as 1 for minor and 0 for major.
int KyMidiMetaEvent::getScale() const
{
    if (getType() != TypeKeySignature) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getScale():\n"
                                      << "this event does not have key signature meta type";
        return -1;
    }
    const QByteArray data = getData();
    if (data.size() != 2) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMidiMetaEvent::getScale():\n"
                                      << "incorrect data";
        return -1;
    }
    return static_cast<qint8>(data[1]);
}

QSharedPointer<KyMidiMetaEvent> KyMidiMetaEvent::fromMidiBinary(QDataStream &stream, bool *endOfTrack)
{
    auto event = QSharedPointer<KyMidiMetaEvent>::create(0);
    quint8 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        return {};
    event->setType(type);
    // The length must be read before the data, since setData takes its byte count from the length
    // child.
    if (!event->setLength(stream) || !event->setData(stream))
        return {};
    // Set only after a complete read, so on failure the caller's flag keeps its earlier value. The
    // pointer may be null.
    if (endOfTrack)
        *endOfTrack = (type == TypeEndOfTrack);
    return event;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiMetaEvent)
