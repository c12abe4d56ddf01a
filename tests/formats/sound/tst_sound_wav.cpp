// WAV import and export against files made and checked by sox and libsndfile's
// own tools.
#include "KySample.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// Checks KySample's WAV import and export against other programs, so that the expected values do
// not come from the code under test. For import, make() has sox write a file, fromWav() reads it,
// and soxRaw() supplies the samples sox finds in the same file. For export, toWav() writes the
// file and run() collects what sox and sndfile-info report about it. The tests share one temporary
// directory, so each needs file names of its own.
class tst_SoundWav : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void import_data();
    void import();
    void importKeepsSamplesExactly();
    void importMixesChannels();
    void importResamplesFaithfully();
    void importConvertsResolution_data();
    void importConvertsResolution();
    void importTruncatesLongFiles();
    void importRefusesNonAudio();
    void exportOpensInOtherTools();
    void exportFailureLeavesNothing();

private:
    QString make(const QString &name, const QStringList &soxArgs);
    QByteArray soxRaw(const QString &path, const QStringList &outArgs = {});
    QString run(const QString &program, const QStringList &args);

    // Lives as long as the test object and deletes the directory with everything in it at the end,
    // so no test has to clean up.
    QTemporaryDir m_dir;
};

QString tst_SoundWav::run(const QString &program, const QStringList &args)
{
    // Runs a tool and returns its standard output as text. On failure it logs the error output and
    // returns a null string, which then fails the caller's comparison.
    QProcess process;
    process.start(program, args);
    // waitForFinished() is false when the program could not be started as well as when it takes
    // over 60 seconds. Only after it succeeds does the exit code mean anything.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning() << program << args << process.readAllStandardError();
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString tst_SoundWav::make(const QString &name, const QStringList &soxArgs)
{
    const QString path = m_dir.filePath(name);
    // Rate and channels go on the null input too, so synth makes exactly the
    // requested frames at that rate instead of resampling from its default.
    QStringList input;
    for (const QString &option : {QStringLiteral("-r"), QStringLiteral("-c")}) {
        const int i = soxArgs.indexOf(option);
        // An option that is not given is left out. One that is given must be followed by its
        // value, since the next argument is taken without a check.
        if (i >= 0)
            input << option << soxArgs.at(i + 1);
    }
    QStringList args = soxArgs;
    // sox expects the output file before the effects, so the path goes in front of "synth", which
    // soxArgs must contain. For example, -r 48000 -b 16 -c 1 synth 4800s sine 440 runs as sox -r
    // 48000 -c 1 -n -r 48000 -b 16 -c 1 path synth 4800s sine 440.
    args.insert(args.indexOf(QStringLiteral("synth")), path);
    run(QStringLiteral("/usr/bin/sox"), input + QStringList{QStringLiteral("-n")} + args);
    // Success is judged by the file, because sox prints nothing to standard output here and run()
    // gives an empty string either way.
    return QFile::exists(path) ? path : QString();
}

// The file's samples as 16-bit little-endian PCM, as sox decodes them.
QByteArray tst_SoundWav::soxRaw(const QString &path, const QStringList &outArgs)
{
    // Does not go through run(), which turns the output into a QString: decoding raw samples as
    // text would damage them.
    QProcess process;
    // -D switches off dithering, which would add random noise and make exact comparison
    // impossible. The arguments in outArgs come after the input path and so apply to the output,
    // which is how a caller asks sox to resample. The final "-" sends the result to standard
    // output.
    process.start(QStringLiteral("/usr/bin/sox"),
                  QStringList{QStringLiteral("-D"), path, QStringLiteral("-t"), QStringLiteral("raw"),
                              QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"),
                              QStringLiteral("16"), QStringLiteral("-L")} +
                      outArgs + QStringList{QStringLiteral("-")});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

void tst_SoundWav::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Ends the run at the start if sox is not there, instead of letting each test fail for want of
    // its input file.
    QVERIFY(QFile::exists("/usr/bin/sox"));
}

void tst_SoundWav::import_data()
{
    QTest::addColumn<QStringList>("sox");
    // The flags are the exact set of conversions that fromWav() has to report, and frames is the
    // length after conversion to 44100 Hz.
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("frames");
    const int stereo = KySample::StereoToMonoConvertion, rate = KySample::SampleRateConvertion,
              bits = KySample::SampleSizeConvertion;
    // This is the format samples are kept in, so no conversion may be reported.
    QTest::newRow("mono 16-bit 44.1 kHz")
        << QStringList{"-r", "44100", "-b", "16", "-c", "1", "synth", "1000s", "sine", "440"} << 0 << 1000;
    QTest::newRow("stereo 16-bit") << QStringList{"-r",    "44100", "-b",   "16",  "-c",   "2",
                                                  "synth", "1000s", "sine", "440", "sine", "660"}
                                   << stereo << 1000;
    // The frame count scales with the rate: 48000 * 44100 / 48000 = 44100. The rows with 4800
    // frames give 4410 in the same way.
    QTest::newRow("mono 48 kHz") << QStringList{"-r", "48000", "-b",     "16",   "-c",
                                                "1",  "synth", "48000s", "sine", "440"}
                                 << rate << 44100;
    QTest::newRow("mono 48 kHz 24-bit")
        << QStringList{"-r", "48000", "-b", "24", "-c", "1", "synth", "48000s", "sine", "440"}
        << (rate | bits) << 44100;
    QTest::newRow("stereo 48 kHz 24-bit")
        << QStringList{"-r", "48000", "-b", "24", "-c", "2", "synth", "4800s", "sine", "440"}
        << (stereo | rate | bits) << 4410;
    // More than two channels are mixed down as well and reported with the same flag as stereo.
    QTest::newRow("four channels 48 kHz")
        << QStringList{"-r", "48000", "-b", "16", "-c", "4", "synth", "4800s", "sine", "440"}
        << (stereo | rate) << 4410;
    QTest::newRow("8-bit unsigned") << QStringList{"-r", "44100", "-b",    "8",    "-e",   "unsigned",
                                                   "-c", "1",     "synth", "500s", "sine", "440"}
                                    << bits << 500;
    // The one row that goes up in rate: 2205 frames at 22050 Hz become 4410.
    QTest::newRow("float") << QStringList{"-r", "22050", "-b",    "32",    "-e",   "float",
                                          "-c", "1",     "synth", "2205s", "sine", "440"}
                           << (rate | bits) << 4410;
}

void tst_SoundWav::import()
{
    QFETCH(QStringList, sox);
    QFETCH(int, flags);
    QFETCH(int, frames);
    const QString path = make(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".wav", sox);
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Starts with a flag that no row expects. fromWav() has to reset the value and not just add to
    // it, or the comparison below fails.
    KySample::WavConvertionResults results = KySample::TruncateConvertion;
    const auto sample = KySample::fromWav(&file, results);
    QVERIFY(sample);
    QCOMPARE(int(results), flags);
    const QByteArray data = sample->getData();
    // Two bytes per frame, followed by 64 zero bytes, which are 32 frames of silence.
    QCOMPARE(data.size(), 2 * frames + 64);
    QCOMPARE(data.right(64), QByteArray(64, '\0'));
    // Loop positions are byte offsets, and the loop lies in the silent tail. For 1000 frames the
    // data are 2064 bytes long, and the loop runs from 2000 to 2062, the offset of the last frame.
    QCOMPARE(sample->getLoopStart(), 2 * frames);
    QCOMPARE(sample->getLoopEnd(), 2 * frames + 62);
}

void tst_SoundWav::importKeepsSamplesExactly()
{
    // Noise changes from frame to frame, so a shifted, dropped or rounded sample shows up at once.
    const QString path = make("exact.wav", {"-r", "44100", "-b", "16", "-c", "1", "synth", "1000s", "noise"});
    // The file is handed over unopened here, while import() opens it first. fromWav() has to cope
    // with both.
    QFile file(path);
    KySample::WavConvertionResults results;
    const auto sample = KySample::fromWav(&file, results);
    QVERIFY(sample);
    // Only the 1000 real frames are compared, without the silence added at the end.
    QCOMPARE(sample->getData().left(2000), soxRaw(path));
}

void tst_SoundWav::importMixesChannels()
{
    // The two channels get different signals, a sine and noise. With equal channels, taking just
    // one of them would pass for mixing.
    const QString path =
        make("mix.wav", {"-r", "44100", "-b", "16", "-c", "2", "synth", "500s", "sine", "440", "noise"});
    QFile file(path);
    KySample::WavConvertionResults results;
    const auto sample = KySample::fromWav(&file, results);
    QVERIFY(sample);
    const QByteArray stereo = soxRaw(path);
    // 500 frames of two channels with two bytes each. The loop relies on this size to stay within
    // the data.
    QCOMPARE(stereo.size(), 2000);
    const auto *s = reinterpret_cast<const uchar *>(stereo.constData());
    const auto *m = reinterpret_cast<const uchar *>(sample->getData().constData());
    for (int i = 0; i < 500; ++i) {
        // The channels alternate, so a frame takes four bytes: left at 4 * i and right two bytes
        // later.
        const int left = qFromLittleEndian<qint16>(s + 4 * i);
        const int right = qFromLittleEndian<qint16>(s + 4 * i + 2);
        // The mean is rounded, with halves going away from zero: 3 and 4 give 3.5 and then 4, and
        // -3 and -4 give -4. Integer division would cut these to 3 and -3.
        QCOMPARE(int(qFromLittleEndian<qint16>(m + 2 * i)), int(std::lround((left + right) / 2.0)));
    }
}

// The resampled signal follows sox's own conversion of the same file closely
// over its whole length (a drifting position would fall out of phase).
void tst_SoundWav::importResamplesFaithfully()
{
    // Two seconds of sound give a small error in the step between positions time to add up. Half
    // volume keeps the signal well away from the 16-bit limits.
    const QString path = make("resample.wav", {"-r", "48000", "-b", "16", "-c", "1", "synth", "96000s",
                                               "sine", "440", "vol", "0.5"});
    QFile file(path);
    KySample::WavConvertionResults results;
    const auto sample = KySample::fromWav(&file, results);
    QVERIFY(sample);
    const QByteArray expected = soxRaw(path, {"-r", "44100"});
    // 96000 * 44100 / 48000 = 88200 frames of two bytes.
    QCOMPARE(expected.size(), 2 * 88200);
    const auto *e = reinterpret_cast<const uchar *>(expected.constData());
    const auto *a = reinterpret_cast<const uchar *>(sample->getData().constData());
    int worst = 0;
    // Leaves out 100 frames at each end, where a resampling filter has neighbours on one side only
    // and two methods may rightly differ.
    for (int i = 100; i < 88100; ++i)
        worst =
            qMax(worst, qAbs(qFromLittleEndian<qint16>(a + 2 * i) - qFromLittleEndian<qint16>(e + 2 * i)));
    // The sine peaks at about 16384 and changes by up to roughly 1030 per frame, so a difference
    // of 64 amounts to a shift of about a sixteenth of a frame.
    QVERIFY2(worst < 64, qPrintable(QString::number(worst)));
}

void tst_SoundWav::importConvertsResolution_data()
{
    QTest::addColumn<QStringList>("sox");
    // Widening 8 bits to 16 is exact, so no difference is allowed. Going from 24 bits or float
    // down to 16 involves rounding, where the two programs may differ by one.
    QTest::addColumn<int>("tolerance");
    QTest::newRow("8-bit unsigned") << QStringList{"-b", "8", "-e", "unsigned"} << 0;
    QTest::newRow("8-bit signed") << QStringList{"-b", "8", "-e", "signed"} << 0;
    QTest::newRow("24-bit") << QStringList{"-b", "24"} << 1;
    QTest::newRow("float") << QStringList{"-b", "32", "-e", "float"} << 1;
}

// Other resolutions become 16-bit values, never raw bytes taken as 16-bit.
void tst_SoundWav::importConvertsResolution()
{
    QFETCH(QStringList, sox);
    QFETCH(int, tolerance);
    // The ending "_res" keeps these files apart from those of import(), whose table has rows with
    // the same names, such as "float".
    const QString path =
        make(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + "_res.wav",
             QStringList{"-r", "44100", "-c", "1"} + sox + QStringList{"synth", "400s", "sine", "300"});
    QFile file(path);
    KySample::WavConvertionResults results;
    const auto sample = KySample::fromWav(&file, results);
    QVERIFY(sample);
    QVERIFY(results.testFlag(KySample::SampleSizeConvertion));
    const QByteArray expected = soxRaw(path);
    // 400 frames of two bytes. If sox delivered less, the loop below would read past the end.
    QCOMPARE(expected.size(), 800);
    const auto *e = reinterpret_cast<const uchar *>(expected.constData());
    const auto *a = reinterpret_cast<const uchar *>(sample->getData().constData());
    for (int i = 0; i < 400; ++i)
        QVERIFY2(qAbs(qFromLittleEndian<qint16>(a + 2 * i) - qFromLittleEndian<qint16>(e + 2 * i)) <=
                     tolerance,
                 qPrintable(QString::number(i)));
}

void tst_SoundWav::importTruncatesLongFiles()
{
    // 8388700 frames are 16777400 bytes, 184 more than the limit of 0x1000000 or 16777216 bytes,
    // so the last 92 frames do not fit.
    const QString path =
        make("long.wav", {"-r", "44100", "-b", "16", "-c", "1", "synth", "8388700s", "sine", "440"});
    QFile file(path);
    KySample::WavConvertionResults results;
    const auto sample = KySample::fromWav(&file, results);
    QVERIFY(sample);
    QCOMPARE(int(results), int(KySample::TruncateConvertion));
    // The limit covers the whole data, so no silence may be added on top of it as happens with
    // shorter files.
    QCOMPARE(sample->getData().size(), 0x1000000);
}

void tst_SoundWav::importRefusesNonAudio()
{
    // A valid header whose data chunk is empty.
    QFile emptyFile(m_dir.filePath("empty.wav"));
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.write(QByteArray::fromHex("52494646240000005741564566"
                                        "6d7420100000000100010044ac000088580100020010006461746100000000"));
    emptyFile.close();
    KySample::WavConvertionResults results;
    // The file is well formed but has no frames, and that is refused instead of giving an empty
    // sample.
    QVERIFY(!KySample::fromWav(&emptyFile, results));

    const QString text = m_dir.filePath("notes.wav");
    QFile textFile(text);
    QVERIFY(textFile.open(QIODevice::WriteOnly));
    // The text has RIFF and WAVE in the right places, so looking at those marks alone would not be
    // enough to reject it.
    textFile.write("RIFF....WAVEdata but not a wave file at all");
    textFile.close();
    QVERIFY(!KySample::fromWav(&textFile, results));
    // A header that claims far more data than the file holds.
    const QString liar =
        make("liar.wav", {"-r", "44100", "-b", "16", "-c", "1", "synth", "1000s", "sine", "440"});
    QFile liarFile(liar);
    QVERIFY(liarFile.open(QIODevice::ReadWrite));
    QByteArray bytes = liarFile.readAll();
    const int data = bytes.indexOf("data");
    QVERIFY(data > 0);
    // The chunk's length is in the four bytes after its name, low byte first. It now claims
    // 0x7FFFFFF0 bytes, nearly 2 GiB, while the file holds 2000.
    bytes.replace(data + 4, 4, QByteArray::fromHex("f0ffff7f"));
    // Reading has left the position at the end of the file. Without going back, the changed bytes
    // would be appended and the old header would stay in force.
    liarFile.seek(0);
    liarFile.write(bytes);
    liarFile.close();
    const auto fromLiar = KySample::fromWav(&liarFile, results);
    // Refusing the file and importing what is really there are both accepted. The result may not
    // exceed the 1000 real frames plus the 64 bytes of silence.
    QVERIFY(!fromLiar || fromLiar->getData().size() <= 2000 + 64);

    QFile missing(m_dir.filePath("missing.wav"));
    QVERIFY(!KySample::fromWav(&missing, results));
    QVERIFY(!KySample::fromWav(nullptr, results));
}

void tst_SoundWav::exportOpensInOtherTools()
{
    KySample sample;
    QByteArray data(4128, '\0');
    // Fills 2064 frames with values from -1000 to 999 in which neighbours always differ, so a
    // shift or a swapped byte order cannot go unnoticed.
    for (int i = 0; i < data.size() / 2; ++i)
        qToLittleEndian<qint16>(qint16((i * 37) % 2000 - 1000),
                                reinterpret_cast<uchar *>(data.data()) + 2 * i);
    sample.setData(data);
    sample.setUnityNote(60);
    sample.setFineTune(12);
    sample.setStartNote(40);
    sample.setEndNote(80);
    // Byte offsets again: 2000 and 2062 are frames 1000 and 1031.
    sample.setLoopStart(2000);
    sample.setLoopEnd(2062);

    const QString path = m_dir.filePath("export.wav");
    QCOMPARE(sample.toWav(path), path);
    // 4128 bytes of 16-bit mono are 2064 frames. sox ends its answer with a line break, which
    // trimmed() removes.
    QCOMPARE(run("/usr/bin/sox", {"--i", "-s", path}).trimmed(), QStringLiteral("2064"));
    QCOMPARE(run("/usr/bin/sox", {"--i", "-r", path}).trimmed(), QStringLiteral("44100"));
    QCOMPARE(run("/usr/bin/sox", {"--i", "-c", path}).trimmed(), QStringLiteral("1"));
    QCOMPARE(soxRaw(path), data);
    const QString info = run("/usr/bin/sndfile-info", {path});
    // The sampler chunk: unity note, one forward loop over frames 1000 to 1031
    // (the chunk stores the last frame inclusively).
    QVERIFY2(info.contains(QRegularExpression("Midi Note\\s*:\\s*60")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Loop Count\\s*:\\s*1")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Type :\\s*0\\s+Start :\\s*1000\\s+End :\\s*1030")),
             qPrintable(info));

    // Imported back, the data are the same samples.
    QFile file(path);
    KySample::WavConvertionResults results;
    const auto back = KySample::fromWav(&file, results);
    QVERIFY(back);
    // Compares only the exported length, so silence that the import may add at the end does not
    // matter.
    QCOMPARE(back->getData().left(data.size()), data);

    // A loop end of 0 means no loop, even though the loop start is still 2000. The file must then
    // list no loops at all.
    sample.setLoopEnd(0);
    const QString noLoop = m_dir.filePath("noloop.wav");
    QCOMPARE(sample.toWav(noLoop), noLoop);
    const QString noLoopInfo = run("/usr/bin/sndfile-info", {noLoop});
    QVERIFY2(noLoopInfo.contains(QRegularExpression("Loop Count\\s*:\\s*0")), qPrintable(noLoopInfo));
}

void tst_SoundWav::exportFailureLeavesNothing()
{
    KySample sample;
    sample.setData(QByteArray(100, '\1'));
    // The folders in this path do not exist, so the file cannot be created. toWav() reports that
    // with a null string, where success returns the path.
    const QString path = m_dir.filePath("no/such/folder/out.wav");
    QVERIFY(sample.toWav(path).isNull());
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_SoundWav)
#include "tst_sound_wav.moc"
