// Read, write and clone of musics up to the instrument's capacity, MIDI export
// of a full arrangement, and bundles of large ze-vorods. A plain memcpy over
// the same bytes runs beside them as the floor, and python3-mido writing the
// same MIDI file as the peer of the export. A library import's reading of one
// ky-music file (read, record built, packed back, freed) runs beside reading
// the same file alone.
#include "InstrMapping.h"
#include "KyInstrumentInfo.h"
#include "KyLayer.h"
#include "KyLibraryFiles.h"
#include "KyLibraryItem.h"
#include "KyMusic.h"
#include "KySample.h"
#include "KySound.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// A music of `events` events spread over as few loops as their 16-bit counts allow.
KyMusic musicWith(int events, int perLoop = 65535)
{
    KyMusic music;
    music.setSongName(QStringLiteral("Bench"));
    music.setReferenceLoopDuration(4096);
    // Loops are filled in order until no events are left. With 0 events no loop is touched; with
    // 65,535 and the default perLoop the first loop takes them all. Events beyond the capacity of
    // all loops are dropped without a message.
    int left = events;
    for (int t = 0; t < MUSIC_NB_TRACKS && left > 0; ++t) {
        for (int l = 0; l < MUSIC_NB_LOOPS && left > 0; ++l) {
            // A new KyMusic already holds its tracks and loops, so they are looked up and filled
            // in place; only the events are created.
            auto loop = music.getTracks()->at(t)->getLoops()->at(l);
            loop->setState(1);
            loop->setDurationModifier(1);
            loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
            const int n = qMin(left, perLoop);
            auto array = loop->getEvents();
            array->reserve(n);
            for (int i = 0; i < n; ++i) {
                auto event = QSharedPointer<KyEvent>::create();
                // Times restart at 0 in each loop and rise by 2. Event 0 has control 0, note 36
                // and value 100, event 1 has control 1, note 37 and value 0, and the note returns
                // to 36 at event 48.
                event->setTime(i * 2);
                event->setControl(i % 2);
                event->setNote(36 + i % 48);
                event->setValue(i % 2 ? 0 : 100);
                array->append(event);
            }
            left -= n;
        }
    }
    return music;
}

void BM_MemcpyFloor(benchmark::State &state)
{
    // The size is computed from the format's constants, a fixed part plus one MUSIC_SAMPLE_SIZE
    // per event, without building a music. With argument 0 only the fixed part is copied.
    const int bytes = MUSIC_SONG_SIZE + MUSIC_SAMPLE_SIZE * static_cast<int>(state.range(0));
    QByteArray source(bytes, 'x');
    QByteArray target(bytes, '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.constData(), static_cast<size_t>(bytes));
        // The compiler must assume that the target is read, which keeps it from removing a copy
        // whose result nothing uses.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_MusicRead(benchmark::State &state)
{
    const QByteArray bytes = musicWith(static_cast<int>(state.range(0))).toKyMusicBinary();
    for (auto _ : state) {
        // Declared inside the loop so that each read starts with an empty list of sounds. Freeing
        // the music that was read is part of the measured time.
        QVector<KySoundPtr> sounds;
        benchmark::DoNotOptimize(KyMusic::fromBinary(bytes, sounds));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_MusicWrite(benchmark::State &state)
{
    const KyMusic music = musicWith(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(music.toKyMusicBinary());
    state.SetBytesProcessed(state.iterations() * music.size());
}

void BM_MusicClone(benchmark::State &state)
{
    const KyMusic music = musicWith(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(music.clone());
    // The rate is based on music.size(), as in BM_MusicWrite, so the two can be compared directly.
    state.SetBytesProcessed(state.iterations() * music.size());
}

const KyMusic &arrangement()
{
    // 28 loops of 2000 events: every loop of every track in use.
    static const KyMusic music = musicWith(28 * 2000, 2000);
    return music;
}

void BM_MidiExport(benchmark::State &state)
{
    const KyMusic &music = arrangement();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray midi = music.toMidiBinary();
        // The total below multiplies the last size by the iterations, which holds because each
        // iteration exports the same unchanged music.
        bytes = midi.size();
        benchmark::DoNotOptimize(midi);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_MidoWritePeer(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arrangement.mid"));
    QFile file(path);
    // A result of 0 counts as a failure too, so an empty export does not reach the script.
    if (!file.open(QIODevice::WriteOnly) || file.write(arrangement().toMidiBinary()) <= 0) {
        state.SkipWithError("cannot write the MIDI file");
        return;
    }
    // Closing flushes the file, so the other process sees all of it.
    file.close();
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(KY_BENCH_DIR "/mido_write.py"), path, QStringLiteral("3")});
        // The limit is ten minutes. A python3 that cannot be started also ends here, because
        // waitForFinished then returns false.
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3-mido did not run");
            return;
        }
        // The time is the number the script prints, taken as seconds, not the life of the process.
        // It counts only because the registration below uses UseManualTime.
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble());
    }
}

KySoundPtr soundOfOneMegabyte(int index)
{
    auto sound = KySoundPtr::create();
    sound->setHasSamplesDownloaded(true);
    sound->setCategory(QStringLiteral("bass"));
    sound->setNameForDevice(QStringLiteral("Big%1").arg(index));
    auto layer = QSharedPointer<KyLayer>::create();
    auto sample = QSharedPointer<KySample>::create();
    // Each sound's mebibyte is filled with its own index, and the name carries the index too, so
    // the ten sounds of a bundle differ in both.
    sample->setData(QByteArray(1024 * 1024, static_cast<char>(index)));
    layer->getSampleArray()->append(sample);
    sound->getLayerArray()->append(layer);
    return sound;
}

QVector<KySoundConstPtr> tenSounds()
{
    QVector<KySoundConstPtr> sounds;
    for (int i = 0; i < 10; ++i)
        sounds.append(soundOfOneMegabyte(i));
    return sounds;
}

void BM_BundleWrite(benchmark::State &state)
{
    const KyMusic music = musicWith(10000);
    // Ten sounds of 1 MiB make the samples outweigh the 10,000 events of the music. Both are built
    // before the timing starts.
    const QVector<KySoundConstPtr> sounds = tenSounds();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray bundle = music.toKyMusicBundleBinary(sounds);
        bytes = bundle.size();
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_BundleRead(benchmark::State &state)
{
    const QByteArray bundle = musicWith(10000).toKyMusicBundleBinary(tenSounds());
    for (auto _ : state) {
        QVector<KySoundPtr> sounds;
        benchmark::DoNotOptimize(KyMusic::fromBinary(bundle, sounds));
        // A reader that gave up early would look fast, so the number of sounds is checked in each
        // iteration.
        if (sounds.size() != 10)
            state.SkipWithError("the bundle lost ze-vorods");
    }
    state.SetBytesProcessed(state.iterations() * bundle.size());
}

void BM_BundleMemcpyFloor(benchmark::State &state)
{
    // The floor copies a real bundle, built from the same inputs as in the two bundle cases, so
    // all three work on the same number of bytes.
    const QByteArray bundle = musicWith(10000).toKyMusicBundleBinary(tenSounds());
    QByteArray target(bundle.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), bundle.constData(), static_cast<size_t>(bundle.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bundle.size());
}

// One ky-music file of a library import, written by the import benchmark's own builder.
class LibrarySong
{
public:
    LibrarySong()
        : m_path(m_dir.filePath(QStringLiteral("Song 0042.kymusic")))
        , m_bytes(KyLibraryFiles::musicBytes(QStringLiteral("Song 0042"), 42))
    {
        KyLibraryFiles::write(m_path, m_bytes);
    }
    const QString &path() const { return m_path; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    // Must stay declared before m_path, whose initializer asks it for a file name. The directory
    // is deleted with the object, so a LibrarySong has to outlive each opening of its file.
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_bytes;
};

// Per ky-music file of an import: the file opened and read alone (the anchor), or read into its
// record, packed into its library item and the record freed, as the import does before storing it.
void BM_LibrarySongFile(benchmark::State &state, bool import)
{
    const LibrarySong song;
    for (auto _ : state) {
        // Opening the file is timed in both modes, so the difference between them is the work of
        // the import.
        QFile file(song.path());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the song");
            return;
        }
        if (!import) {
            benchmark::DoNotOptimize(file.readAll());
            continue;
        }
        QVector<KySoundPtr> sounds;
        // The music is a temporary that ends with this statement, so its release is timed here,
        // before the comparison.
        const KyLibraryItem item = KyLibraryItem::ofMusic(KyMusic::fromBinary(&file, sounds));
        // Checks that reading and packing give back the same bytes. The comparison runs inside the
        // timed loop, so its cost is part of the import figure.
        if (item.binary() != song.bytes()) {
            state.SkipWithError("the song did not come back the same");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * song.bytes().size());
}

// The same from bytes already in memory, beside copying them.
void BM_LibrarySongMemcpyFloor(benchmark::State &state)
{
    const LibrarySong song;
    QByteArray target(song.bytes().size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), song.bytes().constData(), static_cast<size_t>(target.size()));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * song.bytes().size());
}

void BM_LibrarySongBytesRead(benchmark::State &state)
{
    const LibrarySong song;
    for (auto _ : state) {
        QVector<KySoundPtr> sounds;
        // The same steps as the import above but without the file, which separates the cost of
        // parsing and packing from that of opening and reading.
        const KyLibraryItem item = KyLibraryItem::ofMusic(KyMusic::fromBinary(song.bytes(), sounds));
        benchmark::DoNotOptimize(item.binary().constData());
    }
    state.SetBytesProcessed(state.iterations() * song.bytes().size());
}

} // namespace

// The two captures share one function and differ only in the flag; the middle argument becomes
// part of the benchmark's name.
BENCHMARK_CAPTURE(BM_LibrarySongFile, read_alone, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibrarySongFile, read_and_import, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibrarySongMemcpyFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibrarySongBytesRead)->Unit(benchmark::kMicrosecond);
// The floor takes the same arguments as read, write and clone below, so results pair up by
// argument. It sets no unit and reports in nanoseconds, while those three report in milliseconds.
BENCHMARK(BM_MemcpyFloor)->Arg(0)->Arg(10000)->Arg(65535);
BENCHMARK(BM_MusicRead)->Arg(0)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicWrite)->Arg(0)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicClone)->Arg(0)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidiExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidoWritePeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleMemcpyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleRead)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Turns off the logging categories so that writing messages does not enter the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
