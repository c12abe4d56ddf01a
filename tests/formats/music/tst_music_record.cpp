/*
 * Checks the fixed-layout binary record of a music and the records inside it: events, loops,
 * tracks, song information, presets, and game or arrangement metadata. Helpers patch little-endian
 * numbers into valid images, so a test can spoil one field and expect a given log text, correction
 * or refusal. A value out of range in a field is corrected and logged, whereas sizes, counts and
 * offsets that do not agree mostly refuse the whole read. Upgrades from versions 1 to 3 are
 * compared with stored images. The last part covers JSON, copying and the default instrument shown
 * by blank loops.
 */
#include "MusicTestSupport.h"

#include "KyArrgMetadata.h"
#include "KyGameEvent.h"
#include "KyGameMetadata.h"
#include "KyInstrumentInfo.h"
#include "KyMetadataChunk.h"
#include "KyMixer.h"
#include "KyMusicMetadata.h"
#include "KyMusicMigration.h"
#include "KyPreset.h"
#include "KySongInfo.h"

#include <QLoggingCategory>

#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

// Taking ints and casting them lets callers write bytes such as 0xC0, which would be a narrowing
// conversion in a list of char.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Overwrites two bytes in place and does not grow the array, so `at + 2` must lie within it.
// putU32 needs four bytes in the same way.
void putU16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, reinterpret_cast<uchar *>(b.data()) + at);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar *>(b.data()) + at);
}

quint32 u32At(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData()) + at);
}

quint16 u16At(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(b.constData()) + at);
}

// Loops start after four bytes of the track's own and follow one another without gaps.
int loopOffset(int track, int loop)
{
    return MUSIC_TRACKS_OFFSET + MUSIC_TRACK_SIZE * track + 4 + MUSIC_LOOP_SIZE * loop;
}

// Reads a music without sounds; the list that fromBinary fills is dropped.
KyMusicPtr readBare(const QByteArray &data)
{
    QVector<KySoundPtr> sounds;
    return KyMusic::fromBinary(data, sounds);
}

// A default music's bytes with one non-empty loop over an event area of `events` events.
QByteArray musicWithWindow(int events, quint32 address, quint16 count)
{
    KyMusic music;
    QByteArray data = music.toKyMusicBinary();
    data.append(QByteArray(MUSIC_SAMPLE_SIZE * events, '\0'));
    for (int k = 0; k < events; ++k)
        data[MUSIC_SONG_SIZE + MUSIC_SAMPLE_SIZE * k] = static_cast<char>(k + 1); // time = index + 1
    // Three places have to agree for a read to succeed: the event total at 206, and in the loop
    // the byte address at 364 and the count at 368. The state byte must be non-zero too, or the
    // window is not looked at.
    putU16(data, 206, static_cast<quint16>(events));
    const int loop = loopOffset(0, 0);
    data[loop] = 1;
    putU32(data, loop + 364, address);
    putU16(data, loop + 368, count);
    return data;
}

// The events are default ones, so the payload is 76 + 492 x count bytes long.
QSharedPointer<KyGameMetadata> gameWithEvents(int count)
{
    auto game = QSharedPointer<KyGameMetadata>::create();
    for (int i = 0; i < count; ++i)
        game->getEvents()->append(QSharedPointer<KyGameEvent>::create());
    return game;
}

// Builds a metadata block by hand: a 12-byte root of signature, version and size, then the
// sub-chunks with headers of the same shape. sizeAdjust falsifies the root size alone. A signature
// must have at least four bytes, since four are copied.
QByteArray metaBlock(const QList<QPair<QByteArray, QByteArray>> &chunks, int sizeAdjust = 0)
{
    QByteArray body;
    for (const auto &chunk : chunks) {
        QByteArray header(12, '\0');
        std::memcpy(header.data(), chunk.first.constData(), 4);
        // Arrangements are at version 1 and games at version 3, the version whose payload is read
        // without an upgrade.
        putU32(header, 4, chunk.first == "ARRG" ? 1 : 3);
        putU32(header, 8, static_cast<quint32>(chunk.second.size()));
        body += header + chunk.second;
    }
    QByteArray root(12, '\0');
    std::memcpy(root.data(), "META", 4);
    putU32(root, 4, 1);
    putU32(root, 8, static_cast<quint32>(body.size() + sizeAdjust));
    return root + body;
}

// A song as users keep them: every loop in use when `allLoops`, else one, each with a sound of its
// own, a preset set away from its defaults, its effects and a few notes.
QByteArray songInUse(bool allLoops)
{
    KyMusic music;
    music.setSongName(QStringLiteral("Round trip"));
    music.setTempo(97);
    music.setDirectionGyroR(1);
    for (int t = 0; t < MUSIC_NB_TRACKS; ++t) {
        for (int l = 0; l < MUSIC_NB_LOOPS; ++l) {
            // Numbers the loops through the whole song and feeds most fields below, so a loop read
            // from the wrong place shows. With four loops to a track, the one kept when allLoops
            // is false is 9, loop 1 of track 2.
            const int n = t * MUSIC_NB_LOOPS + l;
            if (!allLoops && n != 9)
                continue;
            const auto loop = music.getTracks()->at(t)->getLoops()->at(l);
            // Gives 1 to 3 and never 0, because a loop of state 0 counts as empty and its events
            // would not be read.
            loop->setState(1 + n % 3);
            loop->setDurationModifier(1 + n % 5);
            loop->setMidiOutChannel(n % 16);
            const auto info = loop->getInstrument()->getInstrumentInfo();
            info->setCategory(QStringLiteral("bass"));
            info->setNameForDevice(QStringLiteral("Sound %1").arg(n));
            info->setUserID(4000 + n);
            info->setID(70 + n);
            info->setInstrVersion(3);
            const auto preset = loop->getInstrument()->getPreset();
            preset->setName(QStringLiteral("Preset %1").arg(n));
            preset->setVolume(40 + n);
            preset->setOctave(n % 5);
            preset->setDirectionSliderL(1);
            preset->setDirectionGyroY(1);
            // The two bytes differ, so a swapped byte order would show.
            preset->setActiveGyroP(0x1234 + n);
            preset->setDisplayLed(true);
            preset->setMultinoteAct(true);
            preset->setAdsrRelease(50 + n);
            preset->setReverbOnOff(true);
            for (int i = 0; i < KyPreset::LedCount; i += 3)
                preset->getLedArray()->at(i)->setNumeric(i * 7 + n);
            // A negative number checks that the sign survives the single byte.
            preset->getMultinote()->at(2)->setNumeric(-12);
            preset->getMixer()->setSendToChorus(33);
            preset->getDistortion()->setDrive(n % 100);
            preset->getChorusArray()->at(1)->setFeedback(n % 100);
            for (int i = 0; i < 4; ++i) {
                auto event = QSharedPointer<KyEvent>::create();
                event->setTime(i * 24 + n);
                event->setControl(1);
                event->setNote(40 + i + n % 20);
                event->setValue(90 - i);
                loop->appendEvent(event);
            }
        }
    }
    return music.toKyMusicBinary();
}

// Offset in a music image of byte `at` of the preset of loop `loop` of track `track`.
int presetByte(int track, int loop, int at)
{
    // The preset follows the eight leading bytes of the loop and the instrument information.
    return loopOffset(track, loop) + 8 + info_instr::Size + at;
}

// The lines a read writes, with their category and level.
class CategoryLog
{
public:
    // Takes over the global message handler until destruction, so it must be created before the
    // read it observes, and nested captures must end in reverse order.
    CategoryLog() { m_previous = qInstallMessageHandler(&CategoryLog::handler); }
    ~CategoryLog() { qInstallMessageHandler(m_previous); }
    QStringList lines(const char *category, QtMsgType type) const
    {
        QStringList found;
        for (const Line &line : qAsConst(s_lines)) {
            if (line.category == category && line.type == type)
                found << line.text;
        }
        return found;
    }
    int count() const { return s_lines.size(); }

private:
    struct Line
    {
        QByteArray category;
        QtMsgType type;
        QString text;
    };
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // The category is copied into a byte array, as the context is only lent for the duration
        // of the call.
        s_lines.append({QByteArray(context.category), type, text});
    }
    // Static because a message handler is a plain function pointer and has no instance to write
    // to; instances therefore share this list.
    static inline QList<Line> s_lines;
    QtMessageHandler m_previous;
};

} // namespace

class TestMusicRecord : public QObject
{
    Q_OBJECT

private slots:
    void eventBytes_data();
    void eventBytes();
    void eventWriterRefusesMissingValue();
    void defaultMusicBinary();
    void loopWindows_data();
    void loopWindows();
    void eventsLaidOutContiguously();
    void bareDataSizes_data();
    void bareDataSizes();
    void correctedHeaderValuesWarn();
    void readWriteRoundTrip_data();
    void readWriteRoundTrip();
    void eventCountsBeyondSixteenBits();
    void upgradeFixtures_data();
    void upgradeFixtures();
    void upgradeRefusals_data();
    void upgradeRefusals();
    void newerVersionKeepsItsNumber();
    void metadataBlocks_data();
    void metadataBlocks();
    void metadataWriterLayout();
    void gameMetadataPayloads();
    void gameMetadataUpgrade();
    void gameMetadataSizeIn64Bits();
    void gameEventBytes();
    void arrangementPayloadSize();
    void musicWithGameRoundTrip();
    void jsonRoundTrip();
    void usedIdentifiers();
    void songInfoBlock();
    void trackLoopAndSnapshotRecords();
    void blankLoopsKeepTheirDefault_data();
    void blankLoopsKeepTheirDefault();
};

void TestMusicRecord::eventBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QList<int>>("values"); // time, control, canal, keyboard, note, value
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("warns");
    // The top bit of byte 6 is the keyboard flag and the other seven are the note: 0x85 gives 128
    // and 5. Byte 7 loses its top bit without a warning, so 0xC0 is read as 64 and written as
    // 0x40.
    QTest::newRow("keyboard flag and note share byte 6")
        << bytesOf({0x10, 0, 0, 0, 1, 2, 0x85, 0xC0}) << QList<int>{16, 1, 2, 128, 5, 64}
        << bytesOf({0x10, 0, 0, 0, 1, 2, 0x85, 0x40}) << false;
    // Control is limited to 6: a stored 9 is read as 6 with a warning, and 6 is what gets written.
    QTest::newRow("control above 6 is corrected")
        << bytesOf({0, 0, 0, 0, 9, 0, 0x40, 0x40}) << QList<int>{0, 6, 0, 0, 64, 64}
        << bytesOf({0, 0, 0, 0, 6, 0, 0x40, 0x40}) << true;
    // The time is a signed 32-bit number, so 00 00 00 80 is the lowest one.
    QTest::newRow("full byte 6") << bytesOf({0, 0, 0, 0x80, 3, 255, 0xFF, 0x7F})
                                 << QList<int>{INT_MIN, 3, 255, 128, 127, 127}
                                 << bytesOf({0, 0, 0, 0x80, 3, 255, 0xFF, 0x7F}) << false;
}

void TestMusicRecord::eventBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QList<int>, values);
    QFETCH(QByteArray, written);
    QFETCH(bool, warns);
    LogCapture log;
    const auto event = KyEvent::fromKyMusicBinary(KyBytes::load<music_sample>(stored.constData()));
    QVERIFY(event);
    QCOMPARE((QList<int>{event->getTime(), event->getControl(), event->getCanal(), event->getKeyboard(),
                         event->getNote(), event->getValue()}),
             values);
    QCOMPARE(log.contains("an attribute was not properly set"), warns);
    QCOMPARE(hex(event->toKyMusicBinary()), hex(written));
    // Packed or not, the event answers through its children and their checks.
    const auto copy = event->cloneAs<KyEvent>();
    QVERIFY(copy->equals(*event));
    QCOMPARE(copy->getChildAs<KyNumeric>(KyEvent::KeyNote)->getNumeric(), values.at(4));
    QCOMPARE(copy->toJson().toObject().keys().size(), 6);
    QVERIFY(copy->equals(*event));
    // A setter given a value out of range returns false and still stores the nearest allowed one,
    // here 127.
    QVERIFY(!copy->setValue(200));
    QCOMPARE(copy->getValue(), 127);
    QVERIFY(event->setNote(3));
    QCOMPARE(event->getNote(), 3);
    QVERIFY(!copy->equals(*event));
    // A default event is not all zeros: its note and its value are both 64.
    QCOMPARE(hex(KyEvent().toKyMusicBinary()), hex(bytesOf({0, 0, 0, 0, 0, 0, 0x40, 0x40})));
}

void TestMusicRecord::eventWriterRefusesMissingValue()
{
    // A time stamp of -1 reads back as the getters' "missing" answer.
    const auto event = KyEvent::fromKyMusicBinary(
        KyBytes::load<music_sample>(bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}).constData()));
    QCOMPARE(event->getTime(), -1);
    // The writer cannot tell a real -1 from a missing child, so it refuses the event and gives a
    // null array.
    QVERIFY(event->toKyMusicBinary().isNull());
}

void TestMusicRecord::defaultMusicBinary()
{
    KyMusic music;
    QCOMPARE(music.size(), MUSIC_SONG_SIZE);
    QVERIFY(music.isEmpty());
    const QByteArray b = music.toKyMusicBinary();
    QCOMPARE(b.size(), MUSIC_SONG_SIZE);
    // Pins raw offsets of the header: 0 is the version, 132 the total size, 136 the metadata
    // offset (0 when there is none), 201 the tempo and 206 the number of events. A default that
    // changes shows here before it reaches stored songs.
    QCOMPARE(u32At(b, 0), 4u);
    QCOMPARE(u32At(b, 132), 10728u);
    QCOMPARE(u32At(b, 136), 0u);
    QCOMPARE(u16At(b, 206), 0);
    QCOMPARE(quint8(b[141]), 12);
    QCOMPARE(hex(b.mid(145, 3)), QStringLiteral("ff ff ff"));
    QCOMPARE(quint8(b[200]), 127);
    QCOMPARE(quint8(b[201]), 120);
    QCOMPARE(hex(b.mid(256, 3)), QStringLiteral("01 01 03"));
    for (int t = 0; t < MUSIC_NB_TRACKS; ++t)
        for (int l = 0; l < MUSIC_NB_LOOPS; ++l) {
            QCOMPARE(quint8(b[loopOffset(t, l)]), 0);
            QCOMPARE(u32At(b, loopOffset(t, l) + 364), 0u);
            QCOMPARE(u16At(b, loopOffset(t, l) + 368), 0);
        }
    // Reading the image back must give the same defaults, which the JSON comparison covers for all
    // fields at once.
    const auto again = readBare(b);
    QVERIFY(again);
    QCOMPARE(again->toJson(), music.toJson());
}

void TestMusicRecord::loopWindows_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("times"); // empty and null: refused
    QTest::addColumn<QString>("message");
    // Byte 16 is event 2, as an event takes eight bytes. Since the time is the index plus one,
    // events 2 to 4 have the times 3, 4 and 5.
    QTest::newRow("events 2 to 4") << 16u << 3 << QList<int>{3, 4, 5} << QString();
    QTest::newRow("one past the area") << 16u << 4 << QList<int>() << QStringLiteral("totalNbSamples = 5");
    QTest::newRow("misaligned") << 12u << 1 << QList<int>()
                                << QStringLiteral("not a multiple of MUSIC_SAMPLE_SIZE");
    // Byte 40 is just past the five events. An empty window may start there.
    QTest::newRow("no events") << 40u << 0 << QList<int>() << QString();
    // 0xFFFFFFF8 is a multiple of eight and gives index 536870911. In bytes, adding 65535 x 8
    // would wrap in 32 bits to 524272, so the end must be worked out without wrapping.
    QTest::newRow("first index near 2^29 does not wrap")
        << 0xFFFFFFF8u << 65535 << QList<int>() << QStringLiteral("invalid number of events");
}

void TestMusicRecord::loopWindows()
{
    QFETCH(quint32, address);
    QFETCH(int, count);
    QFETCH(QList<int>, times);
    QFETCH(QString, message);
    LogCapture log;
    const auto music = readBare(musicWithWindow(5, address, static_cast<quint16>(count)));
    // A row with a message expects a refusal with that very reason; the others go on to compare
    // the events read.
    if (!message.isEmpty()) {
        QVERIFY(!music);
        QVERIFY2(log.contains(message), qPrintable(log.all()));
        return;
    }
    QVERIFY(music);
    const auto events = music->getTracks()->at(0)->getLoops()->at(0)->getEvents();
    QList<int> read;
    for (const auto &event : events->elements())
        read.append(event->getTime());
    QCOMPARE(read, times);
}

void TestMusicRecord::eventsLaidOutContiguously()
{
    KyMusic music;
    fillLoop(music, 0, 0, {makeEvent(0, 1, 60), makeEvent(8, 0, 60)});
    fillLoop(music, 2, 1, {makeEvent(1, 1, 40), makeEvent(2, 1, 41), makeEvent(3, 0, 40)});
    // An empty loop (state 0) whose stored window is wild is never looked at.
    const QByteArray b = music.toKyMusicBinary();
    // Events of all loops form one area behind the header, in track and loop order and without
    // gaps.
    QCOMPARE(b.size(), MUSIC_SONG_SIZE + 5 * MUSIC_SAMPLE_SIZE);
    QCOMPARE(u16At(b, 206), 5);
    QCOMPARE(u32At(b, loopOffset(0, 0) + 364), 0u);
    QCOMPARE(u16At(b, loopOffset(0, 0) + 368), 2);
    // The window of this loop starts behind the two events of the first one: 2 x 8 = 16.
    QCOMPARE(u32At(b, loopOffset(2, 1) + 364), 16u);
    QCOMPARE(u16At(b, loopOffset(2, 1) + 368), 3);
    QCOMPARE(music.getTracks()->at(2)->eventsSize(), 24);

    QByteArray wild = b;
    // The address 3 is misaligned and the count far exceeds the five events. In a loop in use
    // either would refuse the file.
    putU32(wild, loopOffset(6, 3) + 364, 3);
    putU16(wild, loopOffset(6, 3) + 368, 60000);
    const auto back = readBare(wild);
    QVERIFY(back);
    QCOMPARE(back->toJson(), music.toJson());
    // Writing works the windows out again, so the wild one is gone and the bytes match the clean
    // image `b`.
    KY_COMPARE_BYTES(back->toKyMusicBinary(), b);

    // The clone is deep: changing it leaves the source as it was.
    const auto copy = music.cloneAs<KyMusic>();
    copy->getTracks()->at(0)->getLoops()->at(0)->getEvents()->at(0)->setNote(10);
    QCOMPARE(music.getTracks()->at(0)->getLoops()->at(0)->getEvents()->at(0)->getNote(), 60);
}

void TestMusicRecord::bareDataSizes_data()
{
    QTest::addColumn<int>("totalSample");
    QTest::addColumn<int>("metadataOffset"); // -1: 10728 + 8 x totalSample
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("header only") << 0 << 0 << 10728 << QString();
    QTest::newRow("one byte short") << 0 << 0 << 10727 << QStringLiteral("total size too small:");
    QTest::newRow("three events") << 3 << 0 << 10752 << QString();
    // Of the 24 bytes three events need, 10744 - 10728 = 16 are there.
    QTest::newRow("events missing") << 3 << 0 << 10744
                                    << QStringLiteral("invalid total event size : 16 != 24");
    // The metadata has to start right behind the events, at 10728 + 24 = 10752, so 10760 does not
    // match.
    QTest::newRow("metadata offset off by 8") << 3 << 10760 << 10760 << QStringLiteral("s_metadata !=");
    // The offset equals the length of the data, which leaves metadata of zero bytes. That is
    // accepted.
    QTest::newRow("metadata offset with nothing behind") << 3 << -1 << 10752 << QString();
    // The data ends at 10740, before the metadata offset of 10752.
    QTest::newRow("shorter than its metadata offset")
        << 3 << -1 << 10740 << QStringLiteral("is below the metadata offset");
    QTest::newRow("larger than the event area")
        << 0 << 0 << MUSIC_TOTAL_BUFFER_SIZE + 8 << QStringLiteral("total sample data size > max size:");
}

void TestMusicRecord::bareDataSizes()
{
    QFETCH(int, totalSample);
    QFETCH(int, metadataOffset);
    QFETCH(int, length);
    QFETCH(QString, message);
    QByteArray data = KyMusic().toKyMusicBinary();
    data.append(QByteArray(qMax(0, length - data.size()), '\0'));
    data.truncate(length);
    // The row one byte short skips this, as it has to fail on its size alone.
    if (data.size() >= MUSIC_SONG_SIZE) {
        putU16(data, 206, static_cast<quint16>(totalSample));
        putU32(data, 136, metadataOffset == -1 ? MUSIC_SONG_SIZE + 8 * totalSample : metadataOffset);
    }
    LogCapture log;
    const auto music = readBare(data);
    QCOMPARE(!music, !message.isEmpty());
    // An accepted music may have no metadata record or an empty one; both mean the same here.
    if (music)
        QVERIFY(!music->getMetadata() || music->getMetadata()->size() == 0);
    else
        QVERIFY2(log.contains(message), qPrintable(log.all()));
}

void TestMusicRecord::correctedHeaderValuesWarn()
{
    QByteArray data = KyMusic().toKyMusicBinary();
    data[201] = static_cast<char>(250);
    // With 0x80 at byte 163 the stored number is 0x80000005. The song ID is read as 5, so the top
    // bit does not count.
    data[160] = 5;
    data[163] = static_cast<char>(0x80);
    LogCapture log;
    const auto music = readBare(data);
    QVERIFY(music);
    QCOMPARE(music->getTempo(), 208);
    QCOMPARE(music->getSongId(), 5);
    QVERIFY(log.contains("An attribute was not properly set"));
}

void TestMusicRecord::readWriteRoundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    // The lines of the "ky-object.fields" category that tell a corrected value, in order.
    QTest::addColumn<QStringList>("corrections");

    const QByteArray one = songInUse(false);
    const QByteArray all = songInUse(true);
    QTest::newRow("one loop in use") << one << one << QStringList();
    QTest::newRow("every loop in use") << all << all << QStringList();

    // Out of range or forbidden in the file: the value the field allows is read and written back.
    QByteArray bad = all;
    QByteArray fixed = all;
    bad[201] = static_cast<char>(250); // tempo
    fixed[201] = static_cast<char>(208);
    bad[presetByte(2, 1, 35)] = 9; // octave
    fixed[presetByte(2, 1, 35)] = 4;
    // This direction cannot be 0, and it becomes -1, stored as 0xFF.
    bad[presetByte(2, 1, 65)] = 0; // gyro Y direction
    fixed[presetByte(2, 1, 65)] = static_cast<char>(-1);
    bad[presetByte(6, 3, 110)] = 10; // attack
    fixed[presetByte(6, 3, 110)] = 64;
    // The corrections are listed in reading order. The tempo comes last although it is stored
    // before the tracks, because the header fields are read after them.
    QTest::newRow("corrected values")
        << bad << fixed << QStringList{"9 above 4", "0 is a forbidden value", "10 below 64", "250 above 208"};
}

void TestMusicRecord::readWriteRoundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, corrections);

    KyMusicPtr music;
    // Must exist before the read, whose messages it collects.
    CategoryLog log;
    {
        QVector<KySoundPtr> sounds;
        music = KyMusic::fromBinary(input, sounds);
    }
    QVERIFY(music);
    KY_COMPARE_BYTES(music->toKyMusicBinary(), expected);

    const QStringList told = log.lines("ky-object.fields", QtDebugMsg);
    // The debug category carries two kinds of line: one for a corrected value, and one naming the
    // record that had to correct something. They are split so that each kind can be counted.
    QStringList values;
    for (const QString &line : told) {
        if (!line.contains(QLatin1String("not properly set")))
            values << line;
    }
    QCOMPARE(values.size(), corrections.size());
    for (int i = 0; i < corrections.size(); ++i)
        QVERIFY2(values.at(i).startsWith(corrections.at(i)), qPrintable(values.at(i)));
    // Each record that corrected a value says so once: the two presets and the header.
    QCOMPARE(told.size() - values.size(), corrections.isEmpty() ? 0 : 3);
    // Users see a single warning with the number of corrected values, however many there are; the
    // details stay at debug level.
    const QStringList summary = log.lines("ky-object", QtWarningMsg);
    if (corrections.isEmpty()) {
        QCOMPARE(log.count(), 0);
    } else {
        QCOMPARE(summary.size(), 1);
        QCOMPARE(summary.first(), QStringLiteral("KyMusic::fromBinary():\n%1 values out of range or too long "
                                                 "(each one in the ky-object.fields log category)")
                                      .arg(corrections.size()));
        // For the spoiled song that is four values, three records and the summary, eight lines in
        // all. Anything beyond these would be an unexpected message.
        QCOMPARE(log.count(), told.size() + 1);
    }
}

void TestMusicRecord::eventCountsBeyondSixteenBits()
{
    // l_numsample and s_totalsample are 16 bits: 65536 events in one loop, or
    // in total, must be refused instead of written with wrapped counts.
    KyMusic one;
    auto loop = fillLoop(one, 0, 0, {});
    auto events = loop->getEvents();
    events->reserve(RECORD_SAMPLEBUFFERSIZE);
    // Fills the array directly, without the check that loop->appendEvent makes before it adds an
    // event.
    for (int i = 0; i < RECORD_SAMPLEBUFFERSIZE; ++i)
        events->append(QSharedPointer<KyEvent>::create());
    QVERIFY(!loop->appendEvent(QSharedPointer<KyEvent>::create()));
    LogCapture log;
    // The loop may hold 65536 events, but a 16-bit count ends at 65535 and would store 0. The
    // writer therefore refuses one event earlier than appendEvent does.
    QVERIFY(one.toKyMusicBinary().isNull());
    QVERIFY(log.contains("more than the"));

    // Split over two loops, the total wraps the same way.
    KyMusic split;
    auto first = fillLoop(split, 0, 0, {});
    auto second = fillLoop(split, 1, 0, {});
    // 40000 and 25536 each fit into 16 bits. Their sum, 65536, does not.
    for (int i = 0; i < 40000; ++i)
        first->getEvents()->append(QSharedPointer<KyEvent>::create());
    for (int i = 0; i < 25536; ++i)
        second->getEvents()->append(QSharedPointer<KyEvent>::create());
    QVERIFY(split.toKyMusicBinary().isNull());

    // 65535 events fit exactly and come back whole.
    second->getEvents()->removeAt(0);
    // Taking one event away brings the total to 65535, the largest that can be stored.
    const QByteArray full = split.toKyMusicBinary();
    QCOMPARE(full.size(), MUSIC_SONG_SIZE + 65535 * MUSIC_SAMPLE_SIZE);
    const auto back = readBare(full);
    QVERIFY(back);
    QCOMPARE(back->countAllEvents(), 65535);
}

void TestMusicRecord::upgradeFixtures_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 3") << 3;
}

void TestMusicRecord::upgradeFixtures()
{
    QFETCH(int, version);
    const QByteArray old = fixture(QStringLiteral("music_v%1.kymusic").arg(version));
    const QByteArray expected = fixture(QStringLiteral("music_v%1_upgraded.bin").arg(version));
    // The image is allocated on the heap because of its size. The empty parentheses zero it, so
    // the bytes behind the copied file are defined.
    const std::unique_ptr<s_total_buffer> image(new s_total_buffer());
    std::memcpy(image.get(), old.constData(), static_cast<size_t>(old.size()));
    QCOMPARE(migrate_music(image.get()), 0);
    KY_COMPARE_BYTES(QByteArray(reinterpret_cast<const char *>(image.get()), expected.size()), expected);
    // Once at version 4 the upgrade does nothing more.
    QCOMPARE(migrate_music(image.get()), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.get()), expected.size()), expected);

    // Reading the old file directly has to run the same upgrade, without the caller asking for it.
    const auto music = readBare(old);
    QVERIFY(music);
    QCOMPARE(music->getFileVersion(), 4);
    QCOMPARE(music->getSongName(), QStringLiteral("Old song"));
    const auto loop = music->getTracks()->at(0)->getLoops()->at(0);
    QCOMPARE(loop->countEvents(), 3);
    if (version <= 2) {
        // The factory sound 21/8 is known as ID 38 of the official owner.
        QCOMPARE(loop->getID(), 38);
        QCOMPARE(loop->getUserID(), 1);
        QCOMPARE(music->getTracks()->at(1)->getLoops()->at(2)->getID(), 45);
    }
    if (version == 1) {
        // Notes of a harmonic loop drop by its octave byte (2) times 12; Canal loses bit 3.
        QCOMPARE(loop->getEvents()->at(0)->getNote(), 60 - 24);
        QCOMPARE(loop->getEvents()->at(0)->getCanal(), 0x07);
        QCOMPARE(loop->getEvents()->at(1)->getNote(), 10); // control change: unchanged
    }
}

void TestMusicRecord::upgradeRefusals_data()
{
    QTest::addColumn<quint32>("fileVersion");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("result");
    QTest::newRow("version 0") << 0u << 0u << 0 << -3;
    // The stored number is taken as signed, so 0xFFFFFFFF is -1 and has a code of its own.
    QTest::newRow("version -1") << 0xFFFFFFFFu << 0u << 0 << -4;
    QTest::newRow("misaligned loop") << 1u << 12u << 1 << -5;
    // The window starts at event 65000. Adding 537 ends at 65537, one more than the 65536 the
    // buffer holds, and 536 ends exactly at the limit.
    QTest::newRow("one past the capacity") << 1u << 8u * 65000 << 537 << -6;
    QTest::newRow("exactly the capacity") << 1u << 8u * 65000 << 536 << 0;
}

void TestMusicRecord::upgradeRefusals()
{
    QFETCH(quint32, fileVersion);
    QFETCH(quint32, address);
    QFETCH(int, count);
    QFETCH(int, result);
    const std::unique_ptr<s_total_buffer> image(new s_total_buffer());
    quint8 *song = image->song.data;
    // The image is zeroed, so apart from this version and the one loop below, everything is empty.
    KyBytes::setU32(song, fileVersion);
    quint8 *loop = song + loopOffset(0, 0);
    loop[0] = 1;
    KyBytes::setU32(loop + 364, address);
    KyBytes::setU16(loop + 368, static_cast<quint32>(count));
    const QByteArray before(reinterpret_cast<const char *>(image.get()), MUSIC_SONG_SIZE);
    QCOMPARE(migrate_music(image.get()), result);
    // A null image has its own code, whatever the row under test.
    QCOMPARE(migrate_music(nullptr), -2);
    // A version that cannot be upgraded is turned down before anything is written.
    if (result == -3 || result == -4)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.get()), MUSIC_SONG_SIZE), before);
    // When a loop window is bad the version stays at 1, so the image cannot pass for an upgraded
    // one.
    if (result == -5 || result == -6)
        QCOMPARE(KyBytes::u32(song), 1u);
}

void TestMusicRecord::newerVersionKeepsItsNumber()
{
    QByteArray data = KyMusic().toKyMusicBinary();
    putU32(data, 0, 5);
    LogCapture log;
    const auto music = readBare(data);
    QVERIFY(music);
    // A file from a later version is still read, with a message, and is not relabelled as version
    // 4.
    QCOMPARE(music->getFileVersion(), 5);
    QVERIFY(log.contains("upgrade failed: version greater than 4"));
}

void TestMusicRecord::metadataBlocks_data()
{
    const QByteArray game = gameWithEvents(1)->toKyMusicBinary();
    // Built with EventCount events because the arrangement reader accepts a single payload size.
    const QByteArray arrg = [] {
        KyArrgMetadata arrangement;
        for (int i = 0; i < KyArrgMetadata::EventCount; ++i)
            arrangement.getEvents()->append(QSharedPointer<KyGameEvent>::create());
        return arrangement.toKyMusicBinary();
    }();
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("outcome"); // null, none, game or arrg
    QTest::addColumn<QString>("message");
    QByteArray emptyRoot = metaBlock({});
    QTest::newRow("empty root") << emptyRoot << "none" << QString();
    // Byte 4 is the low byte of the root version. With no sub-chunks a different version makes no
    // difference and logs nothing that is checked.
    emptyRoot[4] = 7;
    QTest::newRow("empty root of version 7") << emptyRoot << "none" << QString();
    QByteArray reversed = metaBlock({});
    // The message shows the signature as a number: META read as little-endian is 0x4154454D, or
    // 1096041805.
    std::memcpy(reversed.data(), "ATEM", 4);
    QTest::newRow("wrong root signature")
        << reversed << "none" << QStringLiteral("expected root signature ( 1096041805 )");
    // Faults in the root give a metadata record with nothing in it, whereas the bad or repeated
    // game chunks below give a null pointer.
    QTest::newRow("root size one too many")
        << metaBlock({{"GAME", game}}, 1) << "none" << QStringLiteral("size in general header incorrect");
    QTest::newRow("two games") << metaBlock({{"GAME", game}, {"GAME", game}}) << "null"
                               << QStringLiteral("Several GAME metadata chunks found");
    // When both kinds are present the game is kept and the arrangement left out.
    QTest::newRow("game and arrangement")
        << metaBlock({{"GAME", game}, {"ARRG", arrg}}) << "game" << QString();
    QTest::newRow("arrangement") << metaBlock({{"ARRG", arrg}}) << "arrg" << QString();
    // A sub-chunk with another signature is stepped over by its size, so a game behind it is still
    // found.
    QTest::newRow("other signature only") << metaBlock({{"XTRA", "abc"}}) << "none" << QString();
    QTest::newRow("other signature beside a game")
        << metaBlock({{"XTRA", "abc"}, {"GAME", game}}) << "game" << QString();
    QTest::newRow("short root") << QByteArray("META") << "none"
                                << QStringLiteral("shorter than its root header");
    QByteArray runsPast = metaBlock({{"GAME", game}});
    // Offset 20 is the 12-byte root plus eight. Adding the 24 bytes before the payload to this
    // size exceeds 2^31 - 1, so the bounds test must not overflow.
    putU32(runsPast, 20, 0x7FFFFFF0); // the GAME size, far past the block
    // Keeps the root size right, so that the reader gets as far as the sub-chunk.
    putU32(runsPast, 8, static_cast<quint32>(runsPast.size() - 12));
    QTest::newRow("sub-chunk past the block") << runsPast << "null" << QStringLiteral("runs past the end");
    QTest::newRow("corrupted game") << metaBlock({{"GAME", game.left(game.size() - 1)}}) << "null"
                                    << QStringLiteral("game is corrupted");
}

void TestMusicRecord::metadataBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    LogCapture log;
    const auto metadata = KyMusicMetadata::fromBinary(block);
    if (!message.isEmpty())
        QVERIFY2(log.contains(message), qPrintable(log.all()));
    // A null pointer means refused, which is not the same as "none", a valid record without a game
    // or an arrangement.
    QCOMPARE(!metadata, outcome == "null");
    if (!metadata)
        return;
    QCOMPARE(!!metadata->getGameMetadata(), outcome == "game");
    QCOMPARE(!!metadata->getArrgMetadata(), outcome == "arrg");
}

void TestMusicRecord::metadataWriterLayout()
{
    KyMusicMetadata empty;
    // An empty record has no bytes at all, not even a root header; this is what lets a music treat
    // it as no metadata.
    QCOMPARE(empty.size(), 0);
    QVERIFY(empty.toKyMusicBinary().isNull());
    QVERIFY(!empty.getGameMetadata() && !empty.getArrgMetadata());

    KyMusicMetadata metadata;
    const auto game = gameWithEvents(2);
    const int g = game->size();
    QCOMPARE(g, 76 + 2 * 492);
    metadata.setGameMetadata(game);
    const QByteArray b = metadata.toKyMusicBinary();
    // size() counts the sub-chunk header and its payload but not the root. For two events that is
    // 12 + 1060 = 1072, the number stored in the root, while the array has 1084 bytes.
    QCOMPARE(metadata.size(), 12 + g);
    QCOMPARE(b.size(), 24 + g);
    QCOMPARE(b.left(4), QByteArray("META"));
    QCOMPARE(u32At(b, 4), 1u);
    QCOMPARE(u32At(b, 8), quint32(12 + g));
    QCOMPARE(b.mid(12, 4), QByteArray("GAME"));
    QCOMPARE(u32At(b, 16), 3u);
    QCOMPARE(u32At(b, 20), quint32(g));
    QCOMPARE(b.mid(24), game->toKyMusicBinary());
}

void TestMusicRecord::gameMetadataPayloads()
{
    KyGameMetadata fresh;
    const QByteArray b = fresh.toKyMusicBinary();
    // The six 0xFF bytes at 10 to 15 are the three star events, 65535 each, meaning none is set.
    QCOMPARE(hex(b), hex(bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) +
                         QByteArray(60, '\0')));
    QCOMPARE(fresh.size(), 76);
    QCOMPARE(fresh.getNbStars(), 0);
    QVERIFY(!fresh.getIsFinished());

    struct Grading
    {
        int grade, stars;
        bool finished;
    };
    // A star is earned when the grade reaches its event, the exact number included: with limits 3,
    // 5 and 9, a grade of 7 gives two stars and 9 gives three. The grade of 2 earns none and
    // leaves the game unfinished.
    for (const Grading &g : {Grading{7, 2, true}, Grading{9, 3, true}, Grading{2, 0, false}}) {
        KyGameMetadata game;
        game.setFirstStarEvent(3);
        game.setSecondStarEvent(5);
        game.setThirdStarEvent(9);
        game.setGrade(g.grade);
        QCOMPARE(game.getNbStars(), g.stars);
        QCOMPARE(game.getIsFinished(), g.finished);
    }

    // Length must be 76 + 492 x N exactly.
    const QByteArray two = gameWithEvents(2)->toKyMusicBinary();
    LogCapture log;
    QVERIFY(KyGameMetadata::fromBinary(two, 3));
    // One byte more or less than 76 + 2 x 492 = 1060 is refused, as is a payload cut inside its
    // 76-byte head.
    QVERIFY(!KyGameMetadata::fromBinary(two + '\0', 3));
    QVERIFY(!KyGameMetadata::fromBinary(two.left(two.size() - 1), 3));
    QVERIFY(!KyGameMetadata::fromBinary(two.left(40), 3));
    QVERIFY(log.contains("Can't parse KyGameMetadata: data size incorrect"));

    KyGameMetadata broken;
    // -1 is also what a getter gives for a missing value, so the writer refuses it.
    broken.setGrade(-1);
    QVERIFY(broken.toKyMusicBinary().isNull());
}

void TestMusicRecord::gameMetadataUpgrade()
{
    QByteArray payload = gameWithEvents(3)->toKyMusicBinary();
    // Offset 10 is the first star event and offset 12 the next one. Up to version 2 the first is
    // not trusted as stored: all three take the 4 at offset 12, while version 3 reads the 9.
    putU16(payload, 12, 4);
    putU16(payload, 10, 9);
    for (int i = 0; i < 3; ++i) {
        const int e = 76 + 492 * i;
        // Bytes 96 to 103 of an event hold the wait and the links to other events. They get values
        // that a version 1 read must replace and a version 3 read must keep.
        payload[e + 96] = 10;
        putU16(payload, e + 98, 7);
        putU16(payload, e + 100, 7);
        putU16(payload, e + 102, 7);
    }
    const auto v2 = KyGameMetadata::fromBinary(payload, 2);
    QCOMPARE((QList<int>{v2->getFirstStarEvent(), v2->getSecondStarEvent(), v2->getThirdStarEvent()}),
             (QList<int>{4, 4, 4}));
    QCOMPARE(KyGameMetadata::fromBinary(payload, 3)->getFirstStarEvent(), 9);

    const auto v1 = KyGameMetadata::fromBinary(payload, 1);
    QList<int> wait, next, back, forward;
    for (const auto &event : v1->getEvents()->elements()) {
        wait << event->getWaitForLoopStart();
        next << event->getNextEvent();
        back << event->getBackwardEvent();
        forward << event->getForwardEvent();
    }
    QCOMPARE(wait, (QList<int>{255, 255, 255}));
    // A version 1 game gets a plain chain: an event leads to the one after it, and the last to
    // 65535, meaning none. Going back leads to the one before, with the first staying at 0.
    QCOMPARE(next, (QList<int>{1, 2, 65535}));
    QCOMPARE(back, (QList<int>{0, 0, 1}));
    QCOMPARE(forward, next);
    // The same bytes read as version 3 keep the stored 7 and 10, so the replacement depends on the
    // version passed in and not on the data.
    const auto v3 = KyGameMetadata::fromBinary(payload, 3);
    QCOMPARE(v3->getEvents()->at(1)->getNextEvent(), 7);
    QCOMPARE(v3->getEvents()->at(1)->getWaitForLoopStart(), 10);
}

void TestMusicRecord::gameMetadataSizeIn64Bits()
{
    // With N = 2^30 + 1, 76 + 492 x N wraps in 32 bits to the length of a
    // one-event payload: only a 64-bit test refuses it before reading.
    QByteArray payload = gameWithEvents(1)->toKyMusicBinary();
    // Offset 4 holds the number of events. 492 x 2^30 is a multiple of 2^32 and vanishes in 32
    // bits, leaving 76 + 492 = 568, exactly the length of this payload.
    putU32(payload, 4, 0x40000001u);
    LogCapture log;
    QVERIFY(!KyGameMetadata::fromBinary(payload, 3));
    QVERIFY(log.contains("data size incorrect"));
}

void TestMusicRecord::gameEventBytes()
{
    const QByteArray fresh = KyGameEvent().toKyMusicBinary();
    // A new event is zero except for the wait, 255, and two links that lead nowhere, 65535.
    QByteArray expected(492, '\0');
    expected[96] = static_cast<char>(255);
    putU16(expected, 98, 0xFFFF);
    putU16(expected, 102, 0xFFFF);
    QCOMPARE(hex(fresh), hex(expected));

    QByteArray full = expected;
    // The text fills its 32 bytes with no zero behind it, so the reader must stop at the end of
    // the field.
    std::memcpy(full.data(), "Line of exactly thirty-two chars", 32);
    putU32(full, 192, 64);
    // Offset 192 gives the number of actions, and 64 of them, four bytes each, run from 196 to
    // 451. Types stay within 0 to 12, so none is clamped and the bytes must come back unchanged.
    for (int i = 0; i < 64; ++i) {
        full[196 + 4 * i] = static_cast<char>(i % 13);
        full[197 + 4 * i] = static_cast<char>(i);
        full[198 + 4 * i] = static_cast<char>(255 - i);
        full[199 + 4 * i] = 7;
    }
    for (int i = 0; i < 32; ++i)
        full[460 + i] = static_cast<char>(200 + i);
    const auto event = KyGameEvent::fromBinary(full);
    QVERIFY(event);
    QCOMPARE(event->getIntroMessage()->getLine1(), QStringLiteral("Line of exactly thirty-two chars"));
    QCOMPARE(hex(event->toKyMusicBinary()), hex(full));

    QByteArray oddBytes = full;
    oddBytes[97] = 2;          // a flag byte other than 0 and 1 reads false
    oddBytes[196] = char(200); // an action type above 13 is clamped
    oddBytes[150] = 0x55;      // reserved bytes are not kept
    LogCapture log;
    const auto corrected = KyGameEvent::fromBinary(oddBytes);
    QVERIFY(!corrected->getResetAtStart());
    QCOMPARE(corrected->getActions()->at(0)->getType(), 13);
    QVERIFY(log.contains("An attribute was not properly set"));
    const QByteArray rewritten = corrected->toKyMusicBinary();
    QCOMPARE(int(rewritten[97]), 0);
    QCOMPARE(int(rewritten[196]), 13);
    QCOMPARE(int(rewritten[150]), 0);

    QByteArray tooMany = full;
    // There is room for 64 actions; a count of 65 would read into the bytes behind them, so the
    // event is refused and not shortened.
    putU32(tooMany, 192, 65);
    QVERIFY(!KyGameEvent::fromBinary(tooMany));
    QVERIFY(log.contains("nb actions too large"));
    QVERIFY(!KyGameEvent::fromBinary(full.left(491)));
}

void TestMusicRecord::arrangementPayloadSize()
{
    KyArrgMetadata arrangement;
    // The record itself does not limit or fill up its events; the size is checked by the reader.
    for (int i = 0; i < 21; ++i)
        arrangement.getEvents()->append(QSharedPointer<KyGameEvent>::create());
    LogCapture log;
    // 21 events write a payload that its own reader refuses.
    QVERIFY(!KyArrgMetadata::fromBinary(arrangement.toKyMusicBinary(), 1));
    arrangement.getEvents()->append(QSharedPointer<KyGameEvent>::create());
    arrangement.setGameId(77);
    const QByteArray b = arrangement.toKyMusicBinary();
    // 22 events of 492 bytes are 10824, and 32 more bytes belong to the head of the payload.
    QCOMPARE(b.size(), 10856);
    const auto back = KyArrgMetadata::fromBinary(b, 1);
    QVERIFY(back);
    QCOMPARE(back->getGameId(), 77);
    QCOMPARE(back->getEvents()->count(), 22);
    QVERIFY(!KyArrgMetadata::fromBinary(b + '\0', 1));
}

void TestMusicRecord::musicWithGameRoundTrip()
{
    KyMusic music;
    music.setSongName(QStringLiteral("Game"));
    fillLoop(music, 3, 2, {makeEvent(5, 1, 50), makeEvent(9, 0, 50)});
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    auto game = gameWithEvents(2);
    game->setGameId(31);
    metadata->setGameMetadata(game);
    music.setMetadata(metadata);
    QVERIFY(music.getIsKyGame());
    QCOMPARE(music.getKyGameId(), 31);
    const QByteArray b = music.toKyMusicBinary();
    QCOMPARE(b.size(), music.size());
    // Two events take 16 bytes, so the metadata starts at 10744. The size at 132 covers the
    // header, the events and the metadata together.
    QCOMPARE(u32At(b, 136), quint32(MUSIC_SONG_SIZE + 16));
    QCOMPARE(u32At(b, 132), quint32(b.size()));
    QCOMPARE(b.mid(MUSIC_SONG_SIZE + 16, 4), QByteArray("META"));
    const auto back = readBare(b);
    QVERIFY(back);
    QVERIFY(back->getIsKyGame());
    QCOMPARE(back->getKyGameId(), 31);
    KY_COMPARE_BYTES(back->toKyMusicBinary(), b);

    // A metadata record holding nothing is written as no metadata at all.
    music.setMetadata(QSharedPointer<KyMusicMetadata>::create());
    // The header and the two events remain, and the offset goes back to 0, as in a music that
    // never had metadata.
    QCOMPARE(music.toKyMusicBinary().size(), MUSIC_SONG_SIZE + 16);
    QCOMPARE(u32At(music.toKyMusicBinary(), 136), 0u);
}

void TestMusicRecord::jsonRoundTrip()
{
    KyMusic music;
    music.setSongName(QStringLiteral("Json"));
    music.setTempo(99);
    fillLoop(music, 1, 1, {makeEvent(3, 1, 70)});
    const QJsonValue json = music.toJson();
    QVERIFY(json.isObject());
    // Builds a second music from the object alone, so a field missing from the JSON would come
    // back with its default.
    const auto back = KyMusic::fromJson(json.toObject());
    QVERIFY(back);
    QCOMPARE(back->getSongName(), QStringLiteral("Json"));
    QCOMPARE(back->getTempo(), 99);
    QCOMPARE(back->getTracks()->at(1)->getLoops()->at(1)->countEvents(), 1);
}

void TestMusicRecord::usedIdentifiers()
{
    KyMusic music;
    // Two loops get the same sound under different names and the third gets another one. The loops
    // left blank must not add an identifier.
    auto a = fillLoop(music, 0, 0, {});
    auto b = fillLoop(music, 4, 3, {});
    auto c = fillLoop(music, 5, 0, {});
    a->setID(12);
    a->setUserID(900);
    a->setNameForDevice(QStringLiteral("Bass"));
    b->setID(12);
    b->setUserID(900);
    b->setNameForDevice(QStringLiteral("Renamed"));
    c->setID(3);
    c->setUserID(1);
    const auto used = music.getUsedInstrumentsIdentifiers();
    QCOMPARE(used.size(), 2);
    QVERIFY(used.contains(InstrumentIdentifier(12, 900, QString(), 0)));
    // Identifiers are equal when the ID and the owner match; name and version do not count. The
    // set keeps the element inserted first, so the name is that of the loop met first.
    QCOMPARE(used.find(InstrumentIdentifier(12, 900, QString(), 0))->name, QStringLiteral("Bass"));
    QVERIFY(used.contains(InstrumentIdentifier(3, 1, QString(), 0)));
    // The set travels in queued signals under its registered name.
    QVERIFY(QMetaType::type("QSet<InstrumentIdentifier>") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("KyMusicPtr") != QMetaType::UnknownType);
    QCOMPARE(QVariant::fromValue(used).value<QSet<InstrumentIdentifier>>(), used);

    QVERIFY(music.getUsedSystemSoundsIdentifiers().isEmpty());
    auto metadata = QSharedPointer<KyMusicMetadata>::create();
    auto game = QSharedPointer<KyGameMetadata>::create();
    // Five slots with two repeated pairs: 7/1, 8/1 and 9/2 remain.
    const int ids[5][2] = {{7, 1}, {8, 1}, {7, 1}, {9, 2}, {9, 2}};
    for (int i = 0; i < 5; ++i) {
        game->getSounds()->at(i)->setID(ids[i][0]);
        game->getSounds()->at(i)->setUserID(ids[i][1]);
    }
    metadata->setGameMetadata(game);
    music.setMetadata(metadata);
    const auto system = music.getUsedSystemSoundsIdentifiers();
    QCOMPARE(system.size(), 3);
    for (const auto &identifier : system) {
        // System sounds are known by their ID and owner alone, so name and version stay unset.
        QVERIFY(identifier.name.isNull());
        QCOMPARE(identifier.version, 0);
    }
}

void TestMusicRecord::songInfoBlock()
{
    KySongInfo fresh;
    const QByteArray b = fresh.toKyMusicBinary();
    QCOMPARE(b.size(), 100);
    // This block is the part of the music header from offset 160 on: byte 41 here is the tempo, at
    // 201 in the header. The mixer takes the eight bytes from 84.
    QByteArray expected(100, '\0');
    expected[40] = 127;
    expected[41] = 120;
    expected[96] = 1;
    expected[97] = 1;
    expected[98] = 3;
    expected.replace(84, 8, KyMixer().toKyMusicBinary());
    KY_COMPARE_BYTES(b, expected);

    // The block read from a music header, with its corrections.
    QByteArray header = KyMusic().toKyMusicBinary();
    // Four corrections and plain values are mixed in one header: the song ID loses its top bit and
    // the tempo drops to 208, while the 200 at byte 255 is allowed and stays.
    header.replace(160, 4, bytesOf({5, 0, 0, 0x80}));
    header.replace(164, 3, "Abc");
    header[201] = char(250);
    header[255] = char(200);
    LogCapture log;
    const auto info = KySongInfo::fromKyMusicBinary(KyBytes::load<music_song>(header.constData()));
    QVERIFY(info);
    QCOMPARE(info->getSongId(), 5);
    QCOMPARE(info->getTempo(), 208);
    QCOMPARE(info->getQuantification(), 200);
    QVERIFY(log.contains("an attribute was not properly set"));
    QByteArray written = info->toKyMusicBinary();
    QCOMPARE(hex(written.mid(4, 5)), QStringLiteral("41 62 63 00 00"));
    QCOMPARE(quint8(written[95]), 200);

    info->setQuantification(300);
    info->setLeds("12345");
    written = info->toKyMusicBinary();
    // A single byte is written, so 300 comes out as 300 - 256 = 44.
    QCOMPARE(quint8(written[95]), 44);
    // A short LED string is filled up with zeros to its 32 bytes.
    QCOMPARE(written.mid(52, 32), QByteArray("12345") + QByteArray(27, '\0'));
    info->setMixer({});
    // Without a mixer the block cannot be complete, so nothing is written rather than a block with
    // a hole in it.
    QVERIFY(info->toKyMusicBinary().isNull());
}

void TestMusicRecord::trackLoopAndSnapshotRecords()
{
    const QByteArray snapshot = KyMusicInstrument().toKyMusicBinary();
    // The snapshot is the two records joined, with no header or padding between them.
    KY_COMPARE_BYTES(snapshot, KyInstrumentInfo().toKyMusicBinary() + KyPreset().toKyMusicBinary());

    KyTrack track;
    QByteArray expected(MUSIC_TRACK_SIZE, '\0');
    for (int j = 0; j < MUSIC_NB_LOOPS; ++j)
        expected.replace(4 + MUSIC_LOOP_SIZE * j + 8, MUSIC_INSTR_SIZE, snapshot);
    // A default track is not all zeros: its blank loops still write the default instrument, eight
    // bytes into each loop.
    KY_COMPARE_BYTES(track.toKyMusicBinary(), expected);
    // New tracks and new musics already hold their full number of loops and tracks, so adding one
    // more is refused.
    QVERIFY(!track.appendLoop(QSharedPointer<KyLoop>::create()));
    QVERIFY(!KyMusic().appendTrack(QSharedPointer<KyTrack>::create()));

    // Two loops only: the other two slots are written empty.
    auto two = QSharedPointer<KyArray<KyLoop>>::create(MUSIC_NB_LOOPS);
    two->append(QSharedPointer<KyLoop>::create());
    two->append(QSharedPointer<KyLoop>::create());
    track.setLoops(two);
    // The track keeps its full size with fewer loops. Slots without a loop object are zeros and,
    // unlike blank loops, carry no default instrument.
    const QByteArray shortTrack = track.toKyMusicBinary();
    KY_COMPARE_BYTES(shortTrack.mid(4 + 2 * MUSIC_LOOP_SIZE), QByteArray(2 * MUSIC_LOOP_SIZE, '\0'));

    // The loop answers "NameForDevice" from its snapshot's instrument information.
    KyLoop loop;
    loop.setNameForDevice(QStringLiteral("A name too long for it"));
    // Names for the device are cut to 12 characters.
    QCOMPARE(loop.getNameForDevice(), QStringLiteral("A name too l"));
    // Both keys must give the very same child, so a change made through one is seen through the
    // other.
    QCOMPARE(loop.getChild(KyLoop::KeyNameForDevice),
             loop.getInstrument()->getInstrumentInfo()->getChild(KyInstrumentInfo::KeyNameForDevice));
    // A missing mixer makes the preset unwritable, and the null result has to pass through the
    // snapshot up to the loop.
    loop.getInstrument()->getPreset()->setMixer({});
    QVERIFY(loop.getInstrument()->toKyMusicBinary().isNull());
    QVERIFY(loop.toKyMusicBinary().isNull());
    // With the instrument information gone the loop's shortcuts must cope: a null name, -1 as the
    // owner, and a setter that reports failure. Below, the whole snapshot is removed as well.
    loop.getInstrument()->setInstrumentInfo({});
    QVERIFY(loop.getNameForDevice().isNull());
    QCOMPARE(loop.getUserID(), -1);
    QVERIFY(!loop.setID(3));
    QVERIFY(!loop.getChild(KyLoop::KeyNameForDevice));
    loop.setInstrument({});
    QVERIFY(!loop.getChild(KyLoop::KeyNameForDevice));
}

// Loops without a snapshot of their own (new ones, empty ones read from a file) show one default
// instrument: each way of changing a loop's instrument changes that loop alone, never the
// default the others show, nor a loop it was copied from.
void TestMusicRecord::blankLoopsKeepTheirDefault_data()
{
    QTest::addColumn<bool>("readEmpty");
    QTest::addColumn<QString>("way");
    // Two origins times six ways of changing the instrument give twelve rows.
    for (const bool readEmpty : {false, true}) {
        const char *origin = readEmpty ? "read empty, " : "new, ";
        for (const char *way : {"instrument", "child", "subscript", "name", "json", "copy"})
            QTest::newRow(qPrintable(origin + QString::fromLatin1(way)))
                << readEmpty << QString::fromLatin1(way);
    }
}

void TestMusicRecord::blankLoopsKeepTheirDefault()
{
    QFETCH(bool, readEmpty);
    QFETCH(QString, way);
    // The reference loop gets an instrument of its own, so it does not depend on the shared
    // default whose protection is being tested.
    const QByteArray defaultLoop = [] {
        KyLoop loop;
        loop.setInstrument(QSharedPointer<KyMusicInstrument>::create());
        return loop.toKyMusicBinary();
    }();
    const QJsonValue defaultJson = KyMusicInstrument().toJson();
    const auto newLoop = [&] {
        if (!readEmpty)
            return QSharedPointer<KyLoop>::create();
        // All zeros means state 0, an empty loop. It still shows the default instrument, and not
        // one made of zeros, as the comparison below requires.
        const QByteArray zeros(MUSIC_LOOP_SIZE, '\0');
        return KyLoop::fromKyMusicBinary(KyBytes::load<music_loop>(zeros.constData()), nullptr);
    };
    const auto loop = newLoop();
    QVERIFY(loop);
    KY_COMPARE_BYTES(loop->toKyMusicBinary(), defaultLoop);
    // Made before the change, so it would reveal a write that reached the shared default. The
    // loops made after the change are checked further down.
    const auto untouched = newLoop();
    auto changed = loop;
    if (way == QLatin1String("instrument")) {
        QVERIFY(loop->getInstrument()->getPreset()->setVolume(7));
    } else if (way == QLatin1String("child")) {
        QVERIFY(loop->getChildAs<KyMusicInstrument>(KyLoop::KeyInstrument)->getPreset()->setOctave(4));
    } else if (way == QLatin1String("subscript")) {
        QVERIFY((*loop)[KyLoop::KeyInstrument].dynamicCast<KyMusicInstrument>()->getPreset()->setOctave(4));
    } else if (way == QLatin1String("name")) {
        QVERIFY(loop->setNameForDevice(QStringLiteral("Bass")));
    } else if (way == QLatin1String("json")) {
        // The source is itself a blank loop changed through its instrument, so parsing its JSON
        // has to give the target an instrument of its own.
        KyLoop source;
        QVERIFY(source.getInstrument()->getPreset()->setVolume(7));
        QVERIFY(loop->parseJson(source.toJson()));
    } else {
        // From here `changed` is the copy, and `loop` is the source that must keep its default.
        changed = loop->cloneAs<KyLoop>();
        QVERIFY(changed->getInstrument()->getPreset()->setVolume(7));
    }
    QVERIFY(changed->toKyMusicBinary() != defaultLoop);
    QVERIFY(changed->getInstrument()->toJson() != defaultJson);
    QVERIFY(!changed->equals(*untouched));
    // Covers a loop that existed before the change, one made the same way after it, and a new one
    // whatever the origin under test.
    for (const auto &blank : {untouched, newLoop(), QSharedPointer<KyLoop>::create()}) {
        KY_COMPARE_BYTES(blank->toKyMusicBinary(), defaultLoop);
        QCOMPARE(blank->getInstrument()->toJson(), defaultJson);
    }
    // Only the "copy" row gets here with two different loops; in the other rows `loop` is the one
    // that was changed.
    if (changed != loop)
        KY_COMPARE_BYTES(loop->toKyMusicBinary(), defaultLoop);
}

// As in the other test programs, the slots run without a display, and the moc output is included
// because the class is defined in this source file.
QTEST_GUILESS_MAIN(TestMusicRecord)
#include "tst_music_record.moc"
