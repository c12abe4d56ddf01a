/*
 * Checks the Standard MIDI File classes from the smallest unit upwards: variable-length numbers,
 * single channel and meta events, then tracks and whole files. Writers are compared with exact hex
 * bytes, while readers get small files put together by header() and track(), which can announce a
 * false length. An item without a MIDI form answers with a null array, and that answer has to
 * travel from event to track to file. Times are kept as a distance from an absolute time, so the
 * events of a track are built in order, each from the time of the one before it.
 */
#include "MusicTestSupport.h"

#include "KyMidiChannelEvent.h"
#include "KyMidiFile.h"
#include "KyMidiMetaEvent.h"
#include "KyMidiStatus.h"
#include "KyMidiSysExEvent.h"
#include "KyMidiTrack.h"
#include "KyMidiVariableLength.h"

#include <QBuffer>

namespace {

// The buffer lives only as long as this call, so the file returned has to be fully parsed by then.
// A null result means the bytes were refused.
QSharedPointer<KyMidiFile> readMidi(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return KyMidiFile::fromMidiBinary(&buffer);
}

// Builds the 14-byte header chunk: signature, length 6, then format, track count and time division
// as big-endian 16-bit numbers.
QByteArray header(int format, int tracks)
{
    QByteArray h = QByteArray("MThd") + QByteArray::fromHex("00000006");
    h += char(format >> 8);
    h += char(format & 0xFF);
    h += char(tracks >> 8);
    h += char(tracks & 0xFF);
    // The division 0x0040 is 64 ticks per quarter note, the value a default KyMidiFile writes.
    h += QByteArray::fromHex("0040");
    return h;
}

// Wraps the events in a track chunk. lengthAdjust falsifies the announced length and leaves the
// events alone: four bytes with an adjustment of 20 are announced as 24.
QByteArray track(const QByteArray &events, int lengthAdjust = 0)
{
    const int n = events.size() + lengthAdjust;
    QByteArray t("MTrk");
    t += char((n >> 24) & 0xFF);
    t += char((n >> 16) & 0xFF);
    t += char((n >> 8) & 0xFF);
    t += char(n & 0xFF);
    return t + events;
}

} // namespace

class TestMusicMidi : public QObject
{
    Q_OBJECT

private slots:
    void variableLengthQuantities_data();
    void variableLengthQuantities();
    void fourthByteReadWhole();
    void channelEventBytes();
    void tempo_data();
    void tempo();
    void keySignature_data();
    void keySignature();
    void timeSignatureAndEndOfTrack();
    void fileHeader();
    void trackWithBadEventIsRefused();
    void readerRefusals_data();
    void readerRefusals();
    void readerAcceptsShortForms();
    void roundTrip();
    void trackAccess();
};

void TestMusicMidi::variableLengthQuantities_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("bytes"); // null: no MIDI form
    QTest::newRow("0") << 0u << QByteArray::fromHex("00");
    QTest::newRow("7f") << 0x7Fu << QByteArray::fromHex("7f");
    // First value that needs two bytes. 0x80 splits into the seven-bit groups 1 and 0, and all but
    // the last byte carry the top bit, giving 81 00.
    QTest::newRow("80") << 0x80u << QByteArray::fromHex("8100");
    QTest::newRow("3fff") << 0x3FFFu << QByteArray::fromHex("ff7f");
    QTest::newRow("4000") << 0x4000u << QByteArray::fromHex("818000");
    QTest::newRow("1fffff") << 0x1FFFFFu << QByteArray::fromHex("ffff7f");
    QTest::newRow("200000") << 0x200000u << QByteArray::fromHex("81808000");
    // Four groups of seven bits hold at most 2^28 - 1; the next value has no MIDI form.
    QTest::newRow("fffffff") << 0x0FFFFFFFu << QByteArray::fromHex("ffffff7f");
    QTest::newRow("10000000") << 0x10000000u << QByteArray();
}

void TestMusicMidi::variableLengthQuantities()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, bytes);
    // The 5 is the absolute time counted from, so the absolute time checked below is 5 plus the
    // value.
    KyMidiVariableLength vlq(5);
    vlq.setRelative(value);
    QCOMPARE(vlq.toMidiBinary(), bytes);
    // QCOMPARE takes a null and an empty array as equal, so being null needs a check of its own.
    QCOMPARE(vlq.toMidiBinary().isNull(), bytes.isNull());
    QCOMPARE(vlq.size(), bytes.isNull() ? -1 : bytes.size());
    QCOMPARE(vlq.getAbsolute(), 5u + value);
    if (bytes.isNull())
        return;
    QDataStream stream(bytes);
    KyMidiVariableLength read(0);
    // Reads from another starting time, 9, to show that it is added to the value and not stored in
    // the bytes.
    QVERIFY(read.setAbsolute(stream, 9));
    QCOMPARE(read.getRelative(), value);
    QCOMPARE(read.getAbsolute(), 9u + value);
    QVERIFY(stream.atEnd());
}

void TestMusicMidi::fourthByteReadWhole()
{
    QDataStream stream(QByteArray::fromHex("ffffffff00"));
    KyMidiVariableLength vlq(0);
    QVERIFY(vlq.setAbsolute(stream, 0));
    // The first three bytes give 0x1FFFFF, which shifted by seven is 0x0FFFFF80. The fourth is
    // added with its top bit, 0xFF and not 0x7F, making 0x1000007F. Reading then stops, and the
    // fifth byte stays in the stream.
    QCOMPARE(vlq.getRelative(), 0x0FFFFFFFu + 128);
    QCOMPARE(stream.device()->pos(), qint64(4));
    QDataStream truncated(QByteArray::fromHex("ff"));
    // The top bit of ff announces another byte that is not there, so the read must report failure.
    QVERIFY(!vlq.setAbsolute(truncated, 0));
}

void TestMusicMidi::channelEventBytes()
{
    KyMidiChannelEvent noteOn(0, 0x90);
    // A distance of 0x81 ticks from time 0 needs two bytes, 81 01.
    noteOn.setTime(0x81, 0);
    noteOn.setKey(60);
    noteOn.setValue(100);
    QCOMPARE(hex(noteOn.toMidiBinary()), QStringLiteral("81 01 90 3c 64"));
    // Running status leaves out the status byte, so the event shrinks from five bytes to four, and
    // size() has to follow.
    noteOn.setRunningStatus(true);
    QCOMPARE(hex(noteOn.toMidiBinary()), QStringLiteral("81 01 3c 64"));
    QCOMPARE(noteOn.size(), 4);

    KyMidiChannelEvent program(0, 0xC3);
    // A program change has a single data byte, taken from the value; the key is not written.
    program.setValue(5);
    QCOMPARE(hex(program.toMidiBinary()), QStringLiteral("00 c3 05"));
    QCOMPARE(program.size(), 3);

    KyMidiChannelEvent bend(0, 0xE0);
    bend.setChannel(2);
    bend.setKey(0x11);
    bend.setValue(0x22);
    QCOMPARE(hex(bend.toMidiBinary()), QStringLiteral("00 e2 11 22"));
    // The type is the high half of the status byte. Changing it keeps channel 2, so e2 becomes b2.
    bend.setType(0xB);
    QCOMPARE(bend.getStatus(), 0xB2);

    LogCapture log;
    // Status bytes from 0xF0 up carry no channel, so this class refuses to write them and gives -1
    // as the size.
    KyMidiChannelEvent system(0, 0xF0);
    QVERIFY(system.toMidiBinary().isNull());
    QCOMPARE(system.size(), -1);
    QVERIFY(log.contains("Invalid channel status"));
    KyMidiStatus low(5, false);
    // A status byte has its top bit set, so 5 is raised to the lowest possible one, 128.
    QCOMPARE(low.getNumeric(), 128);
}

void TestMusicMidi::tempo_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<QByteArray>("data");
    // The event stores microseconds per quarter note: 60000000 / 120 = 500000, which is 07 a1 20.
    QTest::newRow("120") << 120 << QByteArray::fromHex("07a120");
    QTest::newRow("40") << 40 << QByteArray::fromHex("16e360");
    // 60000000 / 208 is 288461.5 and is cut to 288461, or 04 66 cd. Dividing back must still give
    // 208.
    QTest::newRow("208") << 208 << QByteArray::fromHex("0466cd");
}

void TestMusicMidi::tempo()
{
    QFETCH(int, bpm);
    QFETCH(QByteArray, data);
    KyMidiMetaEvent event(0);
    QVERIFY(event.setTempo(static_cast<unsigned char>(bpm)));
    QCOMPARE(event.getData(), data);
    QCOMPARE(event.getTempo(), bpm);
    QCOMPARE(hex(event.toMidiBinary()), QStringLiteral("00 ff 51 03 ") + hex(data));

    // A tempo of 0 cannot be expressed: refused, the event unchanged.
    LogCapture log;
    QVERIFY(!event.setTempo(0));
    QCOMPARE(event.getData(), data);
    KyMidiMetaEvent zero(0);
    zero.setType(KyMidiMetaEvent::TypeTempo);
    // A period of zero has no tempo and would be a division by zero, so the getter answers -1.
    zero.setData(QByteArray(3, '\0'));
    QCOMPARE(zero.getTempo(), -1);
    // Tempo data is three bytes long; with two the getter answers -1 as well.
    zero.setData(QByteArray(2, '\1'));
    QCOMPARE(zero.getTempo(), -1);
    QVERIFY(log.contains("incorrect data"));
}

void TestMusicMidi::keySignature_data()
{
    QTest::addColumn<int>("tonality");
    QTest::addColumn<bool>("minor");
    QTest::addColumn<int>("sharps");
    // Positive numbers are sharps and negative ones flats. Tonality 1 with none is C major, and
    // the numbers go up by semitones to 12, B major with five sharps.
    const int major[12] = {5, 0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2}; // tonality 0 (= 12) to 11
    // A minor key has the signature of the major key three semitones above: minor[0] is 2, as is
    // major[3].
    const int minor[12] = {2, -3, 4, -1, 6, 1, -4, 3, -2, 5, 0, -5};
    for (int t = 0; t < 12; ++t) {
        QTest::addRow("tonality %d major", t) << t << false << major[t];
        QTest::addRow("tonality %d minor", t) << t << true << minor[t];
    }
    QTest::newRow("tonality 12 major") << 12 << false << 5;
}

void TestMusicMidi::keySignature()
{
    QFETCH(int, tonality);
    QFETCH(bool, minor);
    QFETCH(int, sharps);
    KyMidiMetaEvent event(0);
    event.setKeySignature(static_cast<unsigned char>(tonality), minor);
    QCOMPARE(event.getType(), 0x59);
    // The count is a signed byte, so five flats are stored as 0xFB and must be read back through
    // qint8.
    QCOMPARE(int(static_cast<qint8>(event.getData().at(0))), sharps);
    QCOMPARE(int(event.getData().at(1)), minor ? 1 : 0);
    // 12 and 0 name the same tonality, and the getter answers with 0 for both.
    QCOMPARE(event.getTonality(), tonality % 12);
    QCOMPARE(event.getScale(), minor ? 1 : 0);
}

void TestMusicMidi::timeSignatureAndEndOfTrack()
{
    KyMidiMetaEvent signature(0);
    // The second number is a power of two: 4 and 2 mean 4/4. The 24 appears as hex 18 in the
    // bytes.
    signature.setTimeSignature(4, 2, 24, 8);
    QCOMPARE(hex(signature.toMidiBinary()), QStringLiteral("00 ff 58 04 04 02 18 08"));
    KyMidiMetaEvent end(0);
    end.setEndOfTrack();
    QCOMPARE(hex(end.toMidiBinary()), QStringLiteral("00 ff 2f 00"));
    LogCapture log;
    // Asking an event of another type for its tempo gives -1 and a message, not a number made from
    // its data.
    QCOMPARE(end.getTempo(), -1);
    QVERIFY(log.contains("this event does not have tempo meta type"));
}

void TestMusicMidi::fileHeader()
{
    KyMidiFile file;
    // A new file has format 1 and no tracks, and is already writable as a bare header.
    QCOMPARE(hex(file.toMidiBinary()), hex(header(1, 0)));
    QCOMPARE(file.size(), 14);
    auto t = QSharedPointer<KyMidiTrack>::create();
    auto end = QSharedPointer<KyMidiMetaEvent>::create(0);
    end->setEndOfTrack();
    t->appendEvent(end);
    file.appendTrack(t);
    // The track adds eight bytes of signature and length and four of event to the 14 of the
    // header, hence 26.
    QCOMPARE(hex(file.toMidiBinary()), hex(header(1, 1) + track(QByteArray::fromHex("00ff2f00"))));
    QCOMPARE(file.size(), 26);
}

void TestMusicMidi::trackWithBadEventIsRefused()
{
    // One event without a MIDI form must fail the track, never write it empty.
    KyMidiFile file;
    auto t = QSharedPointer<KyMidiTrack>::create();
    // A valid event comes first, so the refusal has to discard bytes already produced.
    t->appendEvent(QSharedPointer<KyMidiChannelEvent>::create(0, 0x90));
    t->appendEvent(QSharedPointer<KyMidiChannelEvent>::create(0, 0xF1));
    file.appendTrack(t);
    LogCapture log;
    QVERIFY(t->toMidiBinary().isNull());
    QVERIFY(file.toMidiBinary().isNull());
    QVERIFY(log.contains("the track is refused"));
}

void TestMusicMidi::readerRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray end = QByteArray::fromHex("00ff2f00");
    QByteArray seven = header(1, 0);
    // Byte 7 is the low byte of the header length, which this reader accepts only as 6.
    seven[7] = 7;
    QTest::newRow("header length 7") << seven << "The selected file is not a Standard MIDI File";
    QTest::newRow("format 2") << header(2, 0) << "The software cannot read MIDI format 2";
    // After the zero time a data byte stands where a status is due. It could use running status,
    // but no event has set one yet.
    QTest::newRow("bare data byte first") << header(1, 1) + track(QByteArray::fromHex("0040") + end)
                                          << "problem encountered during event generation";
    QTest::newRow("status f8") << header(1, 1) + track(QByteArray::fromHex("00f8") + end)
                               << "invalid status byte encountered";
    QTest::newRow("chunk that is no track")
        << header(1, 1) + QByteArray("MThx") + QByteArray(4, '\0') << "the processed chunk is not a track";
    // The text event announces 268435455 bytes. The reader has to compare that with what is left
    // before taking the data.
    QTest::newRow("meta length of 2^28 - 1")
        << header(1, 1) + track(QByteArray::fromHex("00ff01ffffff7f") + end)
        << "runs past the end of the data";
    // The length 85 00 is 5 x 128 = 640, with a single byte behind it.
    QTest::newRow("sysex length past the data")
        << header(1, 1) + track(QByteArray::fromHex("00f0850001")) << "runs past the end of the data";
    QTest::newRow("track cut short") << header(1, 1) + track(QByteArray::fromHex("00903c"), 10)
                                     << "problem encountered during event generation";
    // The track announces 8 - 3 = 5 bytes. The note takes four of them, and the end event brings
    // the total to eight.
    QTest::newRow("events past the track length")
        << header(1, 1) + track(QByteArray::fromHex("00903c40") + end, -3) << "total track size too big";
    // The one track is valid, so the failure comes from looking for the second.
    QTest::newRow("fewer tracks than announced") << header(1, 2) + track(end) << "could not be read";
}

void TestMusicMidi::readerRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    LogCapture log;
    QVERIFY(!readMidi(bytes));
    QVERIFY2(log.contains(message), qPrintable(log.all()));
}

void TestMusicMidi::readerAcceptsShortForms()
{
    // A track of length zero is accepted without an end-of-track event.
    const auto empty = readMidi(header(0, 1) + track(QByteArray()));
    QVERIFY(empty);
    QCOMPARE(empty->getFormat(), 0);
    QCOMPARE(empty->getTrackAt(0)->getEvents()->count(), 0);
    // The end of track may come before the announced length.
    const auto early = readMidi(header(1, 1) + track(QByteArray::fromHex("00ff2f00"), 20));
    // Here 24 bytes are announced and four are present. The end-of-track event stops the reading
    // before the missing ones are asked for.
    QVERIFY(early);
    QCOMPARE(early->getTrackAt(0)->getEvents()->count(), 1);
}

void TestMusicMidi::roundTrip()
{
    KyMidiFile file;
    auto t = QSharedPointer<KyMidiTrack>::create();
    auto title = QSharedPointer<KyMidiMetaEvent>::create(0);
    title->setTitle(QStringLiteral("Round"));
    t->appendEvent(title);
    auto sysex = QSharedPointer<KyMidiSysExEvent>::create(0, 0xF0);
    // The closing f7 belongs to the data handed over.
    sysex->setData(QByteArray::fromHex("7e7f0901f7"));
    t->appendEvent(sysex);
    unsigned int time = 0;
    for (int i = 0; i < 200; ++i) {
        auto note = QSharedPointer<KyMidiChannelEvent>::create(0, 0x91);
        // The distance grows by 37 from note to note and passes 127 at the fifth, so times of one
        // and of two bytes are both written.
        note->setTime(static_cast<unsigned int>(i * 37), time);
        note->setKey(static_cast<unsigned char>(i % 128));
        note->setValue(static_cast<unsigned char>(i % 2 ? 0 : 64));
        // The first note has to write its status, because the meta and system exclusive events
        // before it leave none to reuse. The notes after it share 0x91 and can leave it out.
        note->setRunningStatus(i > 0);
        time = note->getTime();
        t->appendEvent(note);
    }
    // Starts from the absolute time of the last note, so the end of the track does not lie before
    // it.
    auto end = QSharedPointer<KyMidiMetaEvent>::create(time);
    end->setEndOfTrack();
    t->appendEvent(end);
    file.appendTrack(t);
    const QByteArray bytes = file.toMidiBinary();
    QVERIFY(!bytes.isNull());
    QCOMPARE(file.size(), bytes.size());
    const auto back = readMidi(bytes);
    QVERIFY(back);
    KY_COMPARE_BYTES(back->toMidiBinary(), bytes);
    // The title, the system exclusive event, 200 notes and the end of track.
    QCOMPARE(back->getTrackAt(0)->getEvents()->count(), 203);
}

void TestMusicMidi::trackAccess()
{
    KyMidiFile file;
    file.appendTracks({QSharedPointer<KyMidiTrack>::create(), QSharedPointer<KyMidiTrack>::create()});
    LogCapture log;
    QVERIFY(file.getTrackAt(1));
    // Two tracks have the indexes 0 and 1. Beyond either end the answer is a null pointer.
    QVERIFY(!file.getTrackAt(2));
    QVERIFY(log.contains("out of range"));
    QVERIFY(!file.getTrackAt(-1));
}

QTEST_GUILESS_MAIN(TestMusicMidi)
#include "tst_music_midi.moc"
