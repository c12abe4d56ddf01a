/*
 * Checks the MIDI export of a music at three levels: exact bytes of single tracks, header fields
 * of whole files, and the content that the independent reader mido finds in them. Each test builds
 * its own KyMusic from songWithDefaults, fills loops through loopOf and converts them, so no test
 * depends on another's data. The expected hex strings rely on model defaults such as octave 2, and
 * change if those do. The last tests cover the names and folder paths of exported files.
 */
#include "MusicTestSupport.h"

#include "InstrMapping.h"
#include "KyInstrumentInfo.h"
#include "KyMidiExportName.h"
#include "KyMidiTrack.h"
#include "KyPreset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The name is required, because without one no tempo track can be made. With a duration modifier
// of 1, the 96 gives loops of 96 ticks.
KyMusic songWithDefaults()
{
    KyMusic music;
    music.setSongName(QStringLiteral("Song"));
    music.setReferenceLoopDuration(96);
    return music;
}

// An empty name leaves the name events out of the exported track, which keeps the expected bytes
// short.
QSharedPointer<KyLoop> loopOf(KyMusic &music, int track, int loop,
                              const QVector<QSharedPointer<KyEvent>> &events, const QString &name = QString())
{
    auto l = fillLoop(music, track, loop, events);
    l->setNameForDevice(name);
    return l;
}

// The bytes of a MIDI track after its "MTrk" header.
QString trackBody(const QSharedPointer<KyMidiTrack> &track)
{
    // Skips 8 bytes, the 4 letters and the 4-byte length. A null track gives an empty string, so
    // the comparison fails instead of crashing.
    return hex(track ? track->toMidiBinary().mid(8) : QByteArray());
}

// mido's reading of a MIDI file, or an empty object when it refuses the file.
QJsonObject readWithMido(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.mid"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // Closing flushes the buffered bytes; otherwise the script could read an incomplete file.
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KY_TEST_DATA_DIR "/dump_midi.py"), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    // Output that is not a JSON object also ends up as an empty object, so callers need only one
    // check.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QList<QJsonObject> messagesOfType(const QJsonArray &track, const QString &type)
{
    QList<QJsonObject> out;
    for (const QJsonValue &message : track)
        if (message.toObject().value(QLatin1String("type")).toString() == type)
            out.append(message.toObject());
    return out;
}

} // namespace

// QtTest pairs each function ending in _data with the test of the same name and runs that test
// once per row.
class TestMusicExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tempoTrackBytes();
    void tempoTrackVariants_data();
    void tempoTrackVariants();
    void loopTrackBytes_data();
    void loopTrackBytes();
    void loopPasses();
    void notesOutsideTheKeyRange();
    void wholeMusicAndOneLoopFiles();
    void midoReadsWhatWasExported();
    void exportFileNames_data();
    void exportFileNames();
};

// Runs before the other tests; if it fails, QtTest runs none of them.
void TestMusicExport::initTestCase()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import mido")});
    QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0, "python3-mido is needed by these tests");
}

void TestMusicExport::tempoTrackBytes()
{
    const auto track = songWithDefaults().getTempoTrack();
    QVERIFY(track);
    // The length 0x21 is 33 bytes: 8 for the title, 7 for the tempo, 8 for the time signature, 6
    // for the key and 4 for the end of track. The tempo 07 a1 20 is 500000 microseconds per
    // quarter note, or 120 beats per minute.
    QCOMPARE(hex(track->toMidiBinary()),
             QStringLiteral("4d 54 72 6b 00 00 00 21 "
                            "00 ff 03 04 53 6f 6e 67 00 ff 51 03 07 a1 20 "
                            "00 ff 58 04 04 02 18 08 00 ff 59 02 05 00 00 ff 2f 00"));
}

void TestMusicExport::tempoTrackVariants_data()
{
    QTest::addColumn<int>("tonality");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("timeSignature");
    QTest::addColumn<QString>("expected"); // after the title and tempo events
    // Scale 1 is written as major and 2 as minor, in the last byte of the key event. The byte
    // before it counts sharps: tonality 2 major is C with 0, tonality 11 minor is A minor, also
    // with 0.
    QTest::newRow("tonality 2 major")
        << 2 << 1 << 3 << "00 ff 58 04 04 02 18 08 00 ff 59 02 00 00 00 ff 2f 00";
    QTest::newRow("tonality 11 minor")
        << 11 << 2 << 3 << "00 ff 58 04 04 02 18 08 00 ff 59 02 00 01 00 ff 2f 00";
    // Time signature 0 writes no event at all, while 3 gives 4/4 and 4 gives 5/4. Scale 5 likewise
    // leaves out the key event.
    QTest::newRow("no time signature") << 1 << 1 << 0 << "00 ff 59 02 05 00 00 ff 2f 00";
    QTest::newRow("no key signature") << 1 << 5 << 4 << "00 ff 58 04 05 02 18 08 00 ff 2f 00";
}

void TestMusicExport::tempoTrackVariants()
{
    QFETCH(int, tonality);
    QFETCH(int, scale);
    QFETCH(int, timeSignature);
    QFETCH(QString, expected);
    KyMusic music = songWithDefaults();
    music.setTonality(tonality);
    music.setScale(scale);
    music.setTimeSignature(timeSignature);
    // The skipped prefix is 15 bytes, 45 characters of hex text. Its trailing space counts too, or
    // the remainder would start with a blank.
    QCOMPARE(trackBody(music.getTempoTrack())
                 .mid(QStringLiteral("00 ff 03 04 53 6f 6e 67 00 ff 51 03 07 a1 20 ").size()),
             expected);

    // A music without a name has no tempo track, and the whole file is refused with it.
    music.setSongName(QString());
    LogCapture log;
    QVERIFY(!music.getTempoTrack());
    QVERIFY(music.toMidiBinary().isNull());
    QVERIFY(log.contains("invalid song data"));
    QVERIFY(log.contains("tempo track error"));
}

void TestMusicExport::loopTrackBytes_data()
{
    QTest::addColumn<int>("instrType");
    QTest::addColumn<int>("transpose");
    QTest::addColumn<QString>("expected");
    // A harmonic key is note + 12 x octave + transpose - 12. Note 36 at octave 2 with transpose 12
    // gives 60 (3c), and transpose 14 gives 62 (3e). Percussion ignores both and stays at 36 (24).
    QTest::newRow("harmonic, octave 2")
        << int(InstrMapping::INSTR_HARMONIC) << 12 << "00 c3 00 00 b3 00 00 00 93 3c 64 10 3c 64 00 ff 2f 00";
    QTest::newRow("transposed up 2") << int(InstrMapping::INSTR_HARMONIC) << 14
                                     << "00 c3 00 00 b3 00 00 00 93 3e 64 10 3e 64 00 ff 2f 00";
    QTest::newRow("percussion keeps the note")
        << int(InstrMapping::INSTR_PERCU) << 12 << "00 c3 00 00 b3 00 00 00 93 24 64 10 24 64 00 ff 2f 00";
}

void TestMusicExport::loopTrackBytes()
{
    QFETCH(int, instrType);
    QFETCH(int, transpose);
    QFETCH(QString, expected);
    KyMusic music = songWithDefaults();
    auto loop = loopOf(music, 0, 0, {makeEvent(0, 1, 36), makeEvent(16, 1, 36)});
    loop->getInstrument()->getInstrumentInfo()->setInstrType(
        static_cast<InstrMapping::INSTRUMENT_TYPE>(instrType));
    // The expected keys are computed for octave 2, so a changed default shows up here rather than
    // as a puzzling byte difference.
    QCOMPARE(loop->getInstrument()->getPreset()->getOctave(), 2);
    // Channel 3 is the low digit of c3, b3 and 93. The second note, 16 ticks (10) later, has no
    // status byte because it repeats the 93 before it.
    QCOMPARE(trackBody(loop->toKyMidiTrack(96, 3, transpose, 0, 0)), expected);

    // A control change right after the opening one shares its status byte.
    auto control = loopOf(music, 1, 0, {makeEvent(4, 3, 7, 90)});
    QCOMPARE(trackBody(control->toKyMidiTrack(96, 3, 12, 1, 0)),
             QStringLiteral("00 c3 00 00 b3 00 00 04 07 5a 00 ff 2f 00"));
    // A named instrument opens its track with the name twice.
    auto named = loopOf(music, 2, 0, {}, QStringLiteral("Piano"));
    // The length 09 covers "3-1_Piano": the track and loop indexes 2 and 0 are counted from 1 in
    // the name. The name appears as a track name (03) and as an instrument name (04). A loop
    // without events still gets its program and control change.
    QCOMPARE(trackBody(named->toKyMidiTrack(96, 0, 12, 2, 0)),
             QStringLiteral("00 ff 03 09 33 2d 31 5f 50 69 61 6e 6f 00 ff 04 09 33 2d 31 5f 50 69 61 6e 6f "
                            "00 c0 00 00 b0 00 00 00 ff 2f 00"));
}

void TestMusicExport::loopPasses()
{
    KyMusic music = songWithDefaults();
    // Length 96: an earlier time belongs to the next pass and sounds at 96 + time.
    auto loop = loopOf(music, 0, 0, {makeEvent(10, 3, 1), makeEvent(20, 3, 2), makeEvent(5, 3, 3)});
    // The deltas are 10, 10 and 96 + 5 - 20 = 81 (51 in hex).
    QCOMPARE(trackBody(loop->toKyMidiTrack(96, 0, 12, 0, 0)),
             QStringLiteral("00 c0 00 00 b0 00 00 0a 01 64 0a 02 64 51 03 64 00 ff 2f 00"));
    // A second wrap would need a negative delta: that event is left out with a warning.
    loop->appendEvent(makeEvent(2, 3, 4));
    LogCapture log;
    QCOMPARE(trackBody(loop->toKyMidiTrack(96, 0, 12, 0, 0)),
             QStringLiteral("00 c0 00 00 b0 00 00 0a 01 64 0a 02 64 51 03 64 00 ff 2f 00"));
    QVERIFY(log.contains("properly converted to midi"));
    // Without a loop length nothing can wrap.
    log.clear();
    loop->setDurationModifier(0);
    // With a modifier of 0 the events at 5 and 2 both lie before 20, so both are left out.
    QCOMPARE(trackBody(loop->toKyMidiTrack(96, 0, 12, 0, 0)),
             QStringLiteral("00 c0 00 00 b0 00 00 0a 01 64 0a 02 64 00 ff 2f 00"));
    QVERIFY(log.contains("lies before the event written before it"));
}

void TestMusicExport::notesOutsideTheKeyRange()
{
    KyMusic music = songWithDefaults();
    auto loop = loopOf(music, 0, 0, {makeEvent(0, 1, 120), makeEvent(1, 1, 60), makeEvent(2, 1, 5)});
    LogCapture log;
    // 120 + 12 x 4 and 5 - 12 have no MIDI key: each is left out, the rest written.
    loop->getInstrument()->getPreset()->setOctave(4);
    // Octave 4 adds 48: note 60 becomes 108 (6c) and 5 becomes 53 (35). The dropped note at time 0
    // leaves the first written delta at 1.
    QCOMPARE(trackBody(loop->toKyMidiTrack(96, 0, 12, 0, 0)),
             QStringLiteral("00 c0 00 00 b0 00 00 01 90 6c 64 01 35 64 00 ff 2f 00"));
    QVERIFY(log.contains("invalid harmonic key:"));
    // A time stamp more than 28 bits after the one before has no MIDI delta.
    loop->appendEvent(makeEvent(0x20000000, 3, 1));
    loop->getInstrument()->getPreset()->setOctave(0);
    // Octave 0 and transpose 0 lower every note by 12: 120 becomes 108 (6c), 60 becomes 48 (30),
    // and 5 falls below 0.
    QCOMPARE(trackBody(loop->toKyMidiTrack(96, 0, 0, 0, 0)),
             QStringLiteral("00 c0 00 00 b0 00 00 00 90 6c 64 01 30 64 00 ff 2f 00"));
}

void TestMusicExport::wholeMusicAndOneLoopFiles()
{
    KyMusic music = songWithDefaults();
    // In the file header, bytes 8 and 9 hold the format, 10 and 11 the number of tracks. Loops
    // never filled add no track.
    QCOMPARE(music.toMidiBinary().mid(10, 2), QByteArray::fromHex("0001")); // tempo track only
    auto loop = loopOf(music, 4, 2, {makeEvent(0, 1, 40)});
    music.getTracks()->at(4)->setChannel(5);
    const QByteArray one = loop->toMidiOneLoopBinary(music.getTempoTrack(), 96, 12, 4, 2);
    QCOMPARE(one.mid(8, 4), QByteArray::fromHex("00010002"));
    // Channel 5 of the track is not used here: a one-loop file is written on channel 0.
    QVERIFY(hex(one).contains(QStringLiteral("00 c0 00 00 b0 00 00 00 90")));
    LogCapture log;
    // Both a missing tempo track and an empty loop give a null result instead of a partial file.
    QVERIFY(loop->toMidiOneLoopBinary({}, 96, 12, 4, 2).isNull());
    QVERIFY(music.getTracks()
                ->at(0)
                ->getLoops()
                ->at(0)
                ->toMidiOneLoopBinary(music.getTempoTrack(), 96, 12, 0, 0)
                .isNull());
}

void TestMusicExport::midoReadsWhatWasExported()
{
    KyMusic music = songWithDefaults();
    music.setTempo(90);
    music.setTonality(10);
    music.setScale(2);
    music.setTimeSignature(2);
    // Track and loop are indexes from 0. The notes of a loop are listed in rising time, and all
    // times stay below the loop length of 96, so none moves to a second pass.
    struct Note
    {
        int track, loop, time, note, velocity;
    };
    const QVector<Note> notes = {{0, 0, 0, 36, 100}, {0, 0, 48, 38, 90},  {0, 3, 0, 50, 70},
                                 {3, 1, 12, 60, 64}, {3, 1, 30, 62, 127}, {6, 2, 95, 0, 1}};
    for (const Note &n : notes) {
        auto loop = music.getTracks()->at(n.track)->getLoops()->at(n.loop);
        // Only the first note of a loop fills and names it; later ones are appended, so the loop
        // keeps one name and all its notes.
        if (loop->getState() == 0)
            loopOf(music, n.track, n.loop, {}, QStringLiteral("Inst%1").arg(n.track));
        loop->appendEvent(makeEvent(n.time, 1, n.note, n.velocity));
        // Percussion notes are exported unchanged, so the keys read back can be compared directly
        // with the table, including key 0.
        loop->getInstrument()->getInstrumentInfo()->setInstrType(InstrMapping::INSTR_PERCU);
        music.getTracks()->at(n.track)->setChannel(n.track);
    }
    const QJsonObject midi = readWithMido(music.toMidiBinary());
    QVERIFY2(!midi.isEmpty(), "mido refused the exported file");
    QCOMPARE(midi.value("type").toInt(), 1);
    QCOMPARE(midi.value("division").toInt(), 64);
    const QJsonArray tracks = midi.value("tracks").toArray();
    // One tempo track plus the four loops that hold notes.
    QCOMPARE(tracks.size(), 1 + 4);
    const QJsonArray tempoTrack = tracks.at(0).toArray();
    // Integer division gives 666666 microseconds per quarter note.
    QCOMPARE(messagesOfType(tempoTrack, "set_tempo").value(0).value("tempo").toInt(), 60000000 / 90);
    QCOMPARE(messagesOfType(tempoTrack, "key_signature").value(0).value("key").toString(),
             QStringLiteral("G#m"));
    QCOMPARE(messagesOfType(tempoTrack, "time_signature").value(0).value("numerator").toInt(), 3);
    QCOMPARE(messagesOfType(tempoTrack, "track_name").value(0).value("name").toString(),
             QStringLiteral("Song"));

    // Loop tracks in music order, each holding its own notes on its track's channel.
    const QVector<QPair<int, int>> order = {{0, 0}, {0, 3}, {3, 1}, {6, 2}};
    for (int i = 0; i < order.size(); ++i) {
        // Index 0 is the tempo track, so the loop tracks start at 1.
        const QJsonArray track = tracks.at(i + 1).toArray();
        const QString name = QStringLiteral("%1-%2_Inst%3")
                                 .arg(order[i].first + 1)
                                 .arg(order[i].second + 1)
                                 .arg(order[i].first);
        QCOMPARE(messagesOfType(track, "track_name").value(0).value("name").toString(), name);
        QList<QJsonObject> expected;
        for (const Note &n : notes)
            if (n.track == order[i].first && n.loop == order[i].second)
                expected.append(QJsonObject{{"time", n.time}, {"note", n.note}, {"velocity", n.velocity}});
        const auto noteOns = messagesOfType(track, "note_on");
        // Checked before the loop below, which indexes both lists.
        QCOMPARE(noteOns.size(), expected.size());
        for (int k = 0; k < noteOns.size(); ++k) {
            // Times here count from the start of the track, not from the previous event: the
            // second note of loop (3, 1) is expected at 30, not at 30 - 12 = 18.
            QCOMPARE(noteOns[k].value("time").toInt(), expected[k].value("time").toInt());
            QCOMPARE(noteOns[k].value("note").toInt(), expected[k].value("note").toInt());
            QCOMPARE(noteOns[k].value("velocity").toInt(), expected[k].value("velocity").toInt());
            QCOMPARE(noteOns[k].value("channel").toInt(), order[i].first);
        }
    }

    // The one-loop file: tempo track and one loop, on channel 0.
    const auto loop = music.getTracks()->at(3)->getLoops()->at(1);
    const QJsonObject one = readWithMido(loop->toMidiOneLoopBinary(music.getTempoTrack(), 96, 12, 3, 1));
    QCOMPARE(one.value("tracks").toArray().size(), 2);
    const auto oneNotes = messagesOfType(one.value("tracks").toArray().at(1).toArray(), "note_on");
    QCOMPARE(oneNotes.size(), 2);
    // In the whole file the same notes are on channel 3.
    QCOMPARE(oneNotes[1].value("channel").toInt(), 0);
    QCOMPARE(oneNotes[1].value("time").toInt(), 30);
}

void TestMusicExport::exportFileNames_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QString>("expected");
    // Indexes 2 and 1 become "3-2" in every name.
    QTest::newRow("plain") << "My Song"
                           << "Piano"
                           << "My Song_3-2_Piano.mid";
    // Slashes turn into underscores and leading dots are removed, so "../../etc/passwd" becomes
    // ".._.._etc_passwd" and then "_.._etc_passwd".
    QTest::newRow("slashes and dots") << "../../etc/passwd"
                                      << "a/b"
                                      << "_.._etc_passwd_3-2_a_b.mid";
    // An empty instrument also drops the underscore that would come before it.
    QTest::newRow("leading dots") << "..hidden"
                                  << ""
                                  << "hidden_3-2.mid";
    // A song name that is empty, or empty once its dots are gone, is replaced by "ky-music".
    QTest::newRow("nothing left") << "..."
                                  << ""
                                  << "ky-music_3-2.mid";
    // Each group of three symbols becomes three underscores, and the separator next to it makes
    // four.
    QTest::newRow("only symbols") << "///"
                                  << "***"
                                  << "____3-2____.mid";
    QTest::newRow("empty song") << ""
                                << "(Bass)"
                                << "ky-music_3-2_(Bass).mid";
    QTest::newRow("accented letters kept") << "Chanson d'été"
                                           << "Flûte"
                                           << "Chanson d_été_3-2_Flûte.mid";
}

void TestMusicExport::exportFileNames()
{
    QFETCH(QString, song);
    QFETCH(QString, instrument);
    QFETCH(QString, expected);
    const QString name = KyMidiExportName::loopFileName(song, 2, 1, instrument);
    QCOMPARE(name, expected);
    QTemporaryDir dir;
    const QString path = KyMidiExportName::pathInFolder(dir.path(), name);
    QVERIFY(!path.isEmpty());
    // The file must lie directly in the chosen folder; both sides are made absolute to compare
    // them in the same form.
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    // An empty path is the refusal. It covers names that climb out of the folder as well as names
    // that point into a subfolder.
    QVERIFY(KyMidiExportName::pathInFolder(dir.path(), QStringLiteral("../escape.mid")).isEmpty());
    QVERIFY(KyMidiExportName::pathInFolder(dir.path(), QStringLiteral("sub/inner.mid")).isEmpty());
}

// Creates a QCoreApplication without any GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMusicExport)
#include "tst_music_export.moc"
