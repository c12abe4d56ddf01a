/*
 * Checks how a 16-bit sample is previewed and exported. The tests start with the envelope times
 * and their table, go on to the buffer that KySamplePreview::build makes from data, loop points
 * and envelope settings, and end with playback and WAV export through KySampleObject. Buffers come
 * from ramp() and are compared point by point, with the counts in the Report telling where each
 * phase should end. The settings, the save script of KyFileDialog and the sink are shared by the
 * whole run, so a test that installs a script clears it again before its locals go away.
 */
#include "../support/NullAudioSink.h"
#include "KyEnvelopeTimes.h"
#include "KyFileDialog.h"
#include "KySampleObject.h"
#include "KySamplePreview.h"
#include "NotificationHandler.h"

#include <QAudioOutput>
#include <QRegularExpression>
#include <QSettings>
#include <QtEndian>
#include <QtTest>

#include <limits>

namespace {

// Seconds per table unit. At 44,100 points a second one unit is 0.009872 * 44100 = 435.4 points,
// which is where the 435 attack points in defaultLoop() come from.
constexpr float T = 0.009872f;

// The table is flat, one row of 64 level distances for each rate, so entry(1, 16) reads element
// 80. Nothing is checked here: callers keep the rate within 0 to 99 and the distance within 0 to
// 63.
int entry(int rate, int distance)
{
    return KyEnvelopeTimes::segmentConvertionArray[rate * 64 + distance];
}

// `points` 16-bit points that are never 0, so that only the envelope makes silence.
QByteArray ramp(int points)
{
    // Two bytes a point: the values run from 1000 to 1099 and start again every 100 points, stored
    // little-endian whatever the host's byte order.
    QByteArray bytes(2 * points, '\0');
    for (int i = 0; i < points; ++i)
        qToLittleEndian<qint16>(qint16(1000 + i % 100), bytes.data() + 2 * i);
    return bytes;
}

// `i` counts points, not bytes, while the loop points in the tests below are byte offsets, twice
// the point's index.
qint16 pointAt(const QByteArray &bytes, int i)
{
    return qFromLittleEndian<qint16>(bytes.constData() + 2 * i);
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    // Both streams are joined so that a tool's error text appears in the failed comparison. A
    // program that can't be started gives an empty string, which fails the callers' checks too.
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared; a
// slot ending in _data fills the rows for the slot it is named after. initTestCase() and
// cleanupTestCase() frame the whole run, not each test.
class TestSoundPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void envelopeTimes_data();
    void envelopeTimes();
    void segmentTable();
    void defaultLoop();
    void attackShape();
    void longSample();
    void unshaped_data();
    void unshaped();
    void loopEndPastData();
    void loopPointsAtTheirLimits_data();
    void loopPointsAtTheirLimits();
    void attackLongerThanPreview();
    void playback();
    void exportWav();
    void exportFails();
    void cleanupTestCase();

private:
    NullAudioSink m_sink;
    // Holds the settings file and the exported WAV files, and removes them when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void TestSoundPreview::initTestCase()
{
    QString why;
    // A failure here keeps the tests from running, and the message carries the reason that start()
    // wrote into `why`.
    QVERIFY2(m_sink.start(&why), qPrintable(why));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Keeps the run away from the user's own settings. The export tests use a default-constructed
    // QSettings, which takes its format, path, organization and application from these calls, so
    // they come before the first such object.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
    QCoreApplication::setOrganizationName(QStringLiteral("velto-test"));
    QCoreApplication::setApplicationName(QStringLiteral("preview-test"));
}

void TestSoundPreview::cleanupTestCase()
{
    // The export tests clear their script at the end, but a failed check returns before that. The
    // script left behind would hold references to locals that no longer exist.
    KyFileDialog::setSaveScript({});
    m_sink.stop();
}

void TestSoundPreview::envelopeTimes_data()
{
    QTest::addColumn<int>("kind"); // 0 attack, 1 decay, 2 release
    // `a` is the level a segment starts from and `b` the one it goes to.
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("seconds");
    QTest::newRow("default attack, one unit") << 0 << 127 << 63 << 99 << T;
    QTest::newRow("slowest attack") << 0 << 0 << 63 << 0 << float(126 * 256) * T;
    // Above rate 99 the attack takes a fixed time whatever the start level, as this row and the
    // next show with levels 127 and 0.
    QTest::newRow("attack above the weights") << 0 << 127 << 63 << 110 << 0.00675f;
    QTest::newRow("attack above the weights, level 0") << 0 << 0 << 63 << 110 << 0.00675f;
    QTest::newRow("default decay") << 1 << 63 << 63 << 99 << 0.0f;
    QTest::newRow("decay 63 to 0 at 50") << 1 << 63 << 0 << 50 << 584 * T;
    QTest::newRow("decay of no distance") << 1 << 40 << 40 << 0 << 0.0f;
    // The table gives 20 units for distance 63 at rate 90, or 0.197 s, which is below the
    // half-second minimum for a release.
    QTest::newRow("default release, raised to 0.5 s") << 2 << 63 << 0 << 90 << 0.5f;
    QTest::newRow("slowest release") << 2 << 63 << 0 << 0 << 32255 * T;
    // Outside the tables: no index leaves them.
    QTest::newRow("rising decay takes no time") << 1 << 10 << 40 << 50 << 0.0f;
    QTest::newRow("rising release, minimum") << 2 << 0 << 63 << 0 << 0.5f;
    // Rates are held to 0 to 99 before the lookup: 150 reads row 99, whose last entry is 2, and -5
    // in the next row reads row 0, whose last entry is 32255.
    QTest::newRow("decay rate above 99") << 1 << 63 << 0 << 150 << 2 * T;
    QTest::newRow("decay rate below 0") << 1 << 63 << 0 << -5 << 32255 * T;
    QTest::newRow("attack rate below 0") << 0 << 127 << 63 << -3 << 256 * T;
    QTest::newRow("level distance above 63") << 1 << 200 << 0 << 0 << 32255 * T;
}

void TestSoundPreview::envelopeTimes()
{
    QFETCH(int, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, rate);
    QFETCH(float, seconds);
    float got = 0;
    if (kind == 0)
        got = KyEnvelopeTimes::attackTimeFromValues(a, b, rate);
    else if (kind == 1)
        got = KyEnvelopeTimes::decayTimeFromValues(a, b, rate);
    else
        got = KyEnvelopeTimes::releaseTimeFromValues(a, b, rate);
    // Zero is compared on its own because the tolerance below is relative and shrinks to nothing
    // there. For the longest times, some 318 s, it allows about 3 ms.
    if (seconds == 0.0f)
        QCOMPARE(got, 0.0f);
    else
        QVERIFY2(qAbs(got - seconds) <= seconds * 1e-5f, qPrintable(QString::number(double(got), 'g', 9)));
}

void TestSoundPreview::segmentTable()
{
    for (int r = 0; r < 100; ++r) {
        QCOMPARE(entry(r, 0), 0);
        for (int d = 0; d < 64; ++d) {
            QVERIFY(entry(r, d) >= 0 && entry(r, d) <= 32255);
            // Times never fall as the distance grows and never rise with the rate. The guards keep
            // both neighbours inside the table: d + 1 at 63 would read the next row's first entry,
            // which is 0.
            if (d < 63)
                QVERIFY2(entry(r, d) <= entry(r, d + 1),
                         qPrintable(QStringLiteral("row %1 falls at %2").arg(r).arg(d)));
            if (r < 99)
                QVERIFY2(entry(r, d) >= entry(r + 1, d),
                         qPrintable(QStringLiteral("column %1 rises at %2").arg(d).arg(r)));
        }
    }
    // Row 0: 512 d - 256, then 32255.
    for (int d = 1; d < 63; ++d)
        QCOMPARE(entry(0, d), 512 * d - 256);
    // The formula would give 512 * 63 - 256 = 32000 here; the last column holds 255 more.
    QCOMPARE(entry(0, 63), 32255);
    // Row 1's breakpoints.
    QCOMPARE(entry(1, 1), 256);
    // Each unit of distance costs 512 up to 16, 256 up to 32, 512 / 3 up to 48 and 128 after that.
    // So 15.5 * 512 = 7936, then 16 * 256 more is 12032, then 2730.67 more rounds to 14763.
    QCOMPARE(entry(1, 16), 7936);
    QCOMPARE(entry(1, 17) - entry(1, 16), 256);
    QCOMPARE(entry(1, 32), 12032);
    QCOMPARE(entry(1, 48), 14763);
    QCOMPARE(entry(1, 62), 16555);
    QCOMPARE(entry(1, 63), 16938);
    const QList<QPair<int, QList<int>>> rows = {
        {10, {0, 256, 666, 922, 1109, 1271, 1399, 1512}},
        {50, {0, 56, 115, 151, 176, 196, 212, 226}},
        {90, {0, 2, 3, 4, 4, 5, 5, 6}},
    };
    // Entries for distances 60 to 63 of the three rows above, in the same order, hence the d - 60
    // below.
    const QList<QList<int>> tails = {{3196, 3209, 3222, 3490}, {420, 421, 423, 584}, {10, 10, 10, 20}};
    for (int k = 0; k < rows.size(); ++k) {
        for (int d = 0; d < 8; ++d)
            QCOMPARE(entry(rows[k].first, d), rows[k].second.at(d));
        for (int d = 60; d < 64; ++d)
            QCOMPARE(entry(rows[k].first, d), tails[k].at(d - 60));
    }
    for (int d = 1; d < 63; ++d)
        QCOMPARE(entry(99, d), 1);
    QCOMPARE(entry(99, 63), 2);
    // The last column's extra over the row's ordinary step, rows 0 to 30.
    for (int r = 0; r <= 30; ++r)
        QCOMPARE(entry(r, 63) - entry(r, 62), entry(r, 62) - entry(r, 61) + 255);
    // Rows 2 to 9 follow 512 times the integral of dx / (1 + floor(x r / 16)) within a unit.
    for (int r = 2; r < 10; ++r) {
        // Distance 63 is left out because its extra is not part of the integral.
        for (int d = 1; d < 63; ++d) {
            // Exact: the integrand is constant between the points where x r / 16 is whole.
            double sum = 0;
            // Starting half a unit in makes distance 1 cost 256 rather than 512. Example for row
            // 8, distance 3: 0.5 to 2 adds 1.5, then 2 to 3 at half weight adds 0.5, so the entry
            // is 512 * 2 = 1024.
            double x = 0.5;
            while (x < d) {
                const double k = std::floor(x * r / 16);
                // `k` is a double, so the division keeps its fraction: in row 3 the first
                // breakpoint is 5.33, not 5.
                const double next = qMin(double(d), (k + 1) * 16 / r);
                sum += (next - x) / (1 + k);
                x = next;
            }
            QVERIFY2(qAbs(entry(r, d) - 512 * sum) <= 1.0 + 1e-6,
                     qPrintable(QStringLiteral("row %1 distance %2").arg(r).arg(d)));
        }
    }
}

void TestSoundPreview::defaultLoop()
{
    const QByteArray data = ramp(44100);
    KySamplePreview::Params params;
    params.loopStart = 0;
    // Byte offset of the last point, number 44099. The first pass stops just before it and goes
    // back to the loop start, so point 44099 of the result is point 0 of the data.
    params.loopEnd = 2 * 44099;
    KySamplePreview::Report report;
    const QByteArray out = KySamplePreview::build(data, params, &report);
    QVERIFY(report.shaped);
    QCOMPARE(report.nbSamplesInData, 44100);
    // Two seconds at 44,100 points a second, the least a shaped preview plays before its release.
    QCOMPARE(report.nbSamplesBeforeRelease, 88200);
    QCOMPARE(report.attackNbSamples, 435);
    QCOMPARE(report.decayNbSamples, 0);
    QCOMPARE(report.releaseNbSamples, 22050);
    QCOMPARE(report.totalNbSamples, 88200 + 22050);

    // The data, then the loop over the whole data, under gain 1 until the release.
    const auto source = [&](int j) { return pointAt(data, j < 44099 ? j : (j - 44099) % 44100); };
    // These indexes stand on both sides of the end of the attack (434, 435) and of the jump back
    // (44098 to 44100), and on the last point before the release.
    for (int j : {0, 434, 435, 44098, 44099, 44100, 88199})
        QCOMPARE(pointAt(out, j), source(j));
    // The release falls linearly from 1 to 0 over 22,050 points.
    const float step = (0.0f - 1.0f) / 22050.0f;
    for (int k : {0, 1, 11025, 22000}) {
        const int j = 88200 + k;
        // The expected value is built in float and truncated; other arithmetic could land on the
        // neighbouring integer. At k = 11025 the source is 1026 and the gain one half, so the
        // result is about 513.
        QCOMPARE(pointAt(out, j), qint16(int(float(source(j)) * (1.0f + float(k) * step))));
    }
    // Trailing silence cut: the last point is not 0, and only a few were cut.
    const int points = out.size() / 2;
    // Values near 1000 truncate to 0 once the gain drops below about 1/1000, which happens some 22
    // points before the end of the release.
    QVERIFY(points < 88200 + 22050);
    QVERIFY(points > 88200 + 22000);
    QVERIFY(pointAt(out, points - 1) != 0);
}

void TestSoundPreview::attackShape()
{
    const QByteArray data = ramp(44100);
    KySamplePreview::Params params;
    params.loopStart = 0;
    params.loopEnd = 2 * 44099;
    params.initLevel = 0;
    params.attackRate = 60; // weight 190
    params.decayLevel = 0;
    params.decayRate = 50;
    KySamplePreview::Report report;
    const QByteArray out = KySamplePreview::build(data, params, &report);
    const int nA = int(KyEnvelopeTimes::attackTimeFromValues(0, 63, 60) * 44100.0f);
    QCOMPARE(report.attackNbSamples, nA);
    // The decay is reported at its full length of 254,247 points although the attack alone already
    // fills the two seconds.
    QCOMPARE(report.decayNbSamples, int(float(584) * T * 44100.0f));
    QCOMPARE(pointAt(out, 0), qint16(0));
    const float attackStep = 1.0f / float(nA);
    QCOMPARE(pointAt(out, 1000), qint16(int(float(pointAt(data, 1000)) * (float(1000) * attackStep))));
    // The attack ends cut at two seconds; the release starts from the gain reached.
    QCOMPARE(report.nbSamplesBeforeRelease, 88200);
    // 88199 is the last point before the release. Its gain is turned back into a level of 0 to 63
    // and truncated, and the release time follows from that level instead of from the full 63.
    const float reached = float(88199) * attackStep;
    QCOMPARE(report.releaseTime, KyEnvelopeTimes::releaseTimeFromValues(int(63.0f * reached), 0, 90));
}

void TestSoundPreview::longSample()
{
    const QByteArray data = ramp(100000);
    KySamplePreview::Params params;
    params.loopStart = 2000;
    params.loopEnd = 4000;
    KySamplePreview::Report report;
    KySamplePreview::build(data, params, &report);
    // Data longer than two seconds put off the release to their own end, so 100,000 replaces the
    // usual 88,200.
    QCOMPARE(report.nbSamplesBeforeRelease, 100000);
    QCOMPARE(report.totalNbSamples, 100000 + 22050);
}

void TestSoundPreview::unshaped_data()
{
    QTest::addColumn<int>("loopStart");
    QTest::addColumn<int>("loopEnd");
    QTest::newRow("no loop") << 0 << 0;
    QTest::newRow("reversed loop") << 4000 << 2000;
    // The data are 1000 points, so 2000 is the first byte offset past them and 1998 that of the
    // last point.
    QTest::newRow("loop starting at the end of the data") << 2000 << 2200;
    QTest::newRow("loop past the data") << 9000 << 9100;
    QTest::newRow("negative loop") << -400 << -200;
}

// Nothing to loop: the data play as stored, and the build always ends.
void TestSoundPreview::unshaped()
{
    QFETCH(int, loopStart);
    QFETCH(int, loopEnd);
    const QByteArray data = ramp(1000);
    KySamplePreview::Params params;
    params.loopStart = loopStart;
    params.loopEnd = loopEnd;
    KySamplePreview::Report report;
    // Compares the whole array: without a usable loop there is no envelope, no added release and
    // no cut at the end.
    QCOMPARE(KySamplePreview::build(data, params, &report), data);
    QVERIFY(!report.shaped);
}

void TestSoundPreview::loopEndPastData()
{
    // A loop that starts in the data and ends past it repeats the data's tail; a loop
    // start below 0 is taken from the data's start.
    const QByteArray data = ramp(1000);
    for (const int start : {1000, -10}) {
        KySamplePreview::Params params;
        params.loopStart = start;
        params.loopEnd = 50000;
        KySamplePreview::Report report;
        const QByteArray out = KySamplePreview::build(data, params, &report);
        QVERIFY(report.shaped);
        QCOMPARE(report.totalNbSamples, 88200 + 22050);
        QCOMPARE(pointAt(out, 999), pointAt(data, 999));
        // After the last point the loop goes back to its start: byte 1000 is point 500, and -10 is
        // raised to 0.
        QCOMPARE(pointAt(out, 1000), pointAt(data, qMax(0, start) / 2));
    }
}

// The record takes any 32-bit loop point, and the editor sets what it takes: a preview from the
// farthest ones is the data, then the part of the loop inside the data repeated, or the data
// unshaped when nothing is left to loop; never an overflow.
void TestSoundPreview::loopPointsAtTheirLimits_data()
{
    QTest::addColumn<int>("loopStart");
    QTest::addColumn<int>("loopEnd");
    QTest::addColumn<int>("restartAt"); // the first point played again, -1 when unshaped
    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    // The end at byte 10 is point 5, so points 0 to 4 play and output point 5 is the loop start,
    // here raised to 0. An end past the data restarts at 1000, the number of points.
    QTest::newRow("start at the lowest") << lowest << 10 << 5;
    QTest::newRow("end at the highest") << 0 << highest << 1000;
    QTest::newRow("start past the data, end at the highest") << 1000 << highest << 1000;
    QTest::newRow("both at their limits") << lowest << highest << 1000;
    QTest::newRow("both at the highest") << highest << highest << -1;
    QTest::newRow("end at the lowest") << 0 << lowest << -1;
    QTest::newRow("start at the highest, end at the lowest") << highest << lowest << -1;
}

void TestSoundPreview::loopPointsAtTheirLimits()
{
    QFETCH(int, loopStart);
    QFETCH(int, loopEnd);
    QFETCH(int, restartAt);
    const QByteArray data = ramp(1000);
    KySamplePreview::Params params;
    params.loopStart = loopStart;
    params.loopEnd = loopEnd;
    KySamplePreview::Report report;
    const QByteArray out = KySamplePreview::build(data, params, &report);
    if (restartAt < 0) {
        QVERIFY(!report.shaped);
        QCOMPARE(out, data);
        return;
    }
    QVERIFY(report.shaped);
    QCOMPARE(report.totalNbSamples, 88200 + 22050);
    QCOMPARE(pointAt(out, restartAt - 1), pointAt(data, restartAt - 1));
    // 1999 is the last byte of the data. The bound comes before the halving, so the lowest int
    // gives point 0.
    QCOMPARE(pointAt(out, restartAt), pointAt(data, qBound(0, loopStart, 1999) / 2));
}

void TestSoundPreview::attackLongerThanPreview()
{
    const QByteArray data = ramp(500);
    KySamplePreview::Params params;
    params.loopStart = 0;
    params.loopEnd = 998;
    params.initLevel = 0;
    // 126 * 256 units, about 14 million points, against the 88,200 that play before the release.
    params.attackRate = 0; // some 318 s
    KySamplePreview::Report report;
    const QByteArray out = KySamplePreview::build(data, params, &report);
    QCOMPARE(report.nbSamplesBeforeRelease, 88200);
    // The result is in bytes and the report in points. The size may be smaller because silence at
    // the end is cut.
    QVERIFY(out.size() <= 2 * report.totalNbSamples);
    QVERIFY(report.releaseNbSamples >= 22050);
}

void TestSoundPreview::playback()
{
    auto record = QSharedPointer<KySample>::create();
    record->setData(ramp(4410)); // a tenth of a second, played as stored
    KySampleObject sample(record, nullptr);
    QVERIFY(!sample.isPlaying());
    sample.stop(); // nothing plays: no effect

    QSignalSpy playing(&sample, &KySampleObject::isPlayingChanged);
    sample.play();
    QPointer<QAudioOutput> first = sample.audioOutput();
    QVERIFY(first);
    // A second play() replaces the output at once, but the first is destroyed only later, so its
    // end is awaited with QTRY_VERIFY, which runs the event loop. One child is left then, so
    // outputs don't pile up.
    sample.play();
    QVERIFY(sample.audioOutput());
    QVERIFY(sample.audioOutput() != first.data());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(sample.findChildren<QAudioOutput *>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(sample.isPlaying(), 5000);
    QCOMPARE(sample.audioOutput()->error(), QAudio::NoError);
    // The end of the buffer: idle, and the output goes.
    QTRY_VERIFY_WITH_TIMEOUT(!sample.audioOutput(), 10000);
    QVERIFY(!sample.isPlaying());
    QTRY_COMPARE(sample.findChildren<QAudioOutput *>().size(), 0);

    // A looped sample plays two seconds and more; stop ends it at once.
    record->setLoopStart(0);
    // Byte offset of the last of the 4410 points. Setting the loop on the record is enough: the
    // next play() picks it up.
    record->setLoopEnd(2 * 4409);
    sample.play();
    QTRY_VERIFY_WITH_TIMEOUT(sample.isPlaying(), 5000);
    sample.stop();
    QVERIFY(!sample.isPlaying());
    QVERIFY(!sample.audioOutput());

    // A sample object destroyed while it plays takes its output with it, safely.
    {
        auto *doomed = new KySampleObject(record, nullptr);
        doomed->play();
        QTRY_VERIFY_WITH_TIMEOUT(doomed->isPlaying(), 5000);
        delete doomed;
    }

    // Empty data: nothing happens.
    record->setData(QByteArray());
    // Must come before play(). It also makes the test fail if the warning is never printed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Sample empty"));
    sample.play();
    QVERIFY(!sample.audioOutput());
}

void TestSoundPreview::exportWav()
{
    auto record = QSharedPointer<KySample>::create();
    record->setData(ramp(3000));
    record->setUnityNote(60);
    record->setLoopStart(2000);
    record->setLoopEnd(4000);
    KySampleObject sample(record, nullptr);

    const QString folder = m_dir.filePath(QStringLiteral("exports"));
    QDir().mkpath(folder);
    // exportAsWav() proposes the folder stored under this key, which is how the test knows the
    // whole proposed path in advance.
    QSettings().setValue(QStringLiteral("wav/lastExportDir"), folder);
    QString proposed;
    QString title;
    const QString target = folder + QStringLiteral("/chosen.wav");
    KyFileDialog::setSaveScript([&](const QString &t, const QString &path, const QString &) {
        title = t;
        proposed = path;
        // Accepted, the file to write, and the folder to remember for the next export.
        return KyFileDialog::Answer{true, target, folder};
    });
    Notification *notification = nullptr;
    // The slot writes to a local, so the connection is cut right after the export; the handler is
    // shared and would otherwise call it again later. The pointer is checked without running the
    // event loop, so the signal has to arrive during exportAsWav().
    auto c = connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                     this, [&](Notification *n) { notification = n; });
    sample.exportAsWav(QStringLiteral("Kick/Snare"));
    disconnect(c);

    QCOMPARE(title, QStringLiteral("Export sample as WAV"));
    // The slash would split the path, so it becomes an underscore in the file name; the
    // notification keeps the name as given.
    QCOMPARE(proposed, folder + QStringLiteral("/Kick_Snare.wav"));
    QVERIFY(notification);
    QCOMPARE(notification->getText(), QStringLiteral("Exporting sample Kick/Snare"));
    QCOMPARE(notification->getDetails(), QStringLiteral("Done!"));
    QCOMPARE(notification->type(), Notification::Info);
    QVERIFY(!notification->getProgressVisible());
    QVERIFY(notification->hasCloseButton());

    QCOMPARE(run(QStringLiteral("/usr/bin/soxi"), {QStringLiteral("-r"), target}).trimmed(),
             QStringLiteral("44100"));
    QCOMPARE(run(QStringLiteral("/usr/bin/soxi"), {QStringLiteral("-s"), target}).trimmed(),
             QStringLiteral("3000"));
    const QString info = run(QStringLiteral("/usr/bin/sndfile-info"), {target});
    QVERIFY2(info.contains(QRegularExpression("Loop Count\\s*:\\s*1")), qPrintable(info));
    // The loop start is set as byte 2000 and written as point 1000. The blank required after the
    // number keeps 10000 from matching.
    QVERIFY2(info.contains(QRegularExpression("Start :\\s*1000\\s")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Midi Note\\s*:\\s*60")), qPrintable(info));

    // Cancelled: nothing written, no notification.
    KyFileDialog::setSaveScript(
        [](const QString &, const QString &, const QString &) { return KyFileDialog::Answer{}; });
    // Cleared so that the notification of the first export can't pass for one from the cancelled
    // call.
    notification = nullptr;
    c = connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *n) { notification = n; });
    sample.exportAsWav(QStringLiteral("Other"));
    disconnect(c);
    QVERIFY(!notification);
    KyFileDialog::setSaveScript({});
}

void TestSoundPreview::exportFails()
{
    auto record = QSharedPointer<KySample>::create();
    record->setData(ramp(300));
    KySampleObject sample(record, nullptr);
    // Only named, never created, so opening the file in it has to fail.
    const QString folder = m_dir.filePath(QStringLiteral("missing-folder"));
    KyFileDialog::setSaveScript([&](const QString &, const QString &, const QString &) {
        // The folder to remember differs from the target's on purpose: the check at the end shows
        // that this one is stored, and stored even though the export failed.
        return KyFileDialog::Answer{true, folder + QStringLiteral("/x.wav"), m_dir.path()};
    });
    Notification *notification = nullptr;
    auto c = connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered,
                     this, [&](Notification *n) { notification = n; });
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to open the file"));
    sample.exportAsWav(QStringLiteral("Snare"));
    disconnect(c);
    KyFileDialog::setSaveScript({});
    QVERIFY(notification);
    QCOMPARE(notification->getDetails(), QStringLiteral("Fail! (The folder %1 does not exist)").arg(folder));
    QCOMPARE(notification->type(), Notification::Error);
    QCOMPARE(QSettings().value(QStringLiteral("wav/lastExportDir")).toString(), m_dir.path());
}

QTEST_MAIN(TestSoundPreview)
#include "tst_sound_preview.moc"
