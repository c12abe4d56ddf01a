// Cost of the data tree on the two largest records the program handles: a full
// music (7 tracks x 4 loops, 65,535 events of 6 numeric children) and a sound
// with 10 MB of sample data. Run from a Release build; peak memory is reported
// as the process's maximum resident size. The 655,350-event case (ten musics'
// worth) shows the growth once the tree no longer fits in the processor's caches.

#include "KyArray.h"
#include "KyBinaryData.h"
#include "KyContainer.h"
#include "KyNumeric.h"
#include "KyString.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

namespace {

// One event as a node with six numeric children. They are added under the static keys, and
// buildMusic looks them up by the same keys, so a child and its key must change together.
class Event : public KyContainer
{
public:
    static inline const QString KeyTime = QStringLiteral("Time");
    static inline const QString KeyKey = QStringLiteral("Key");
    static inline const QString KeyVelocity = QStringLiteral("Velocity");
    static inline const QString KeyType = QStringLiteral("Type");
    static inline const QString KeyChannel = QStringLiteral("Channel");
    static inline const QString KeyValue = QStringLiteral("Value");

    Event()
    {
        // In these calls the upper bound comes before the lower one, as 0x7FFF and -0x8000 for
        // Value show. Swapping them would still compile.
        addChild(KeyTime, new KyNumeric(0, 4, 0x7FFFFFFF, 0));
        addChild(KeyKey, new KyNumeric(0, 1, 127, 0));
        addChild(KeyVelocity, new KyNumeric(0, 1, 127, 0));
        addChild(KeyType, new KyNumeric(0, 1, 15, 0));
        addChild(KeyChannel, new KyNumeric(0, 1, 15, 0));
        addChild(KeyValue, new KyNumeric(0, 2, 0x7FFF, -0x8000));
    }
    // The copy goes through the implicit copy constructor, not Event(), so the addChild calls
    // above do not run again and the children come from KyContainer's own copying. The override
    // keeps the concrete type when a clone is asked for through a KyObject.
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<Event>::create(*this); }
};

class Loop : public KyContainer
{
public:
    static inline const QString KeyEvents = QStringLiteral("Events");
    static inline const QString KeyName = QStringLiteral("Name");
    Loop()
    {
        // The largest case puts at most 23,406 events in one loop, below the 65,536 given here.
        addChild(KeyEvents, new KyArray<Event>(65536));
        addChild(KeyName, new KyString(16));
    }
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<Loop>::create(*this); }
};

class Track : public KyContainer
{
public:
    static inline const QString KeyLoops = QStringLiteral("Loops");
    Track() { addChild(KeyLoops, new KyArray<Loop>(4)); }
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<Track>::create(*this); }
};

class Music : public KyContainer
{
public:
    static inline const QString KeyTracks = QStringLiteral("Tracks");
    static inline const QString KeyName = QStringLiteral("SongName");
    Music()
    {
        addChild(KeyTracks, new KyArray<Track>(7));
        addChild(KeyName, new KyString(QStringLiteral("Bench"), 32));
    }
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<Music>::create(*this); }
};

// A music of `events` events spread over its 28 loops.
QSharedPointer<Music> buildMusic(int events)
{
    // The tree is filled from the top down through handles to the children that the constructors
    // added, so appending to an array here changes the node that owns it.
    auto music = QSharedPointer<Music>::create();
    auto tracks = music->getChildAs<KyArray<Track>>(Music::KeyTracks);
    int made = 0;
    for (int t = 0; t < 7; ++t) {
        auto track = QSharedPointer<Track>::create();
        auto loops = track->getChildAs<KyArray<Loop>>(Track::KeyLoops);
        for (int l = 0; l < 4; ++l) {
            auto loop = QSharedPointer<Loop>::create();
            auto array = loop->getChildAs<KyArray<Event>>(Loop::KeyEvents);
            // Dividing what is left by the loops still to fill spreads the remainder, and the last
            // loop divides by 1, so no event is lost. With 65,535 events the first 13 loops get
            // 2,340 each and the last 15 get 2,341.
            const int remainingLoops = 28 - (t * 4 + l);
            const int count = (events - made) / remainingLoops;
            array->reserve(count);
            for (int e = 0; e < count; ++e) {
                auto event = QSharedPointer<Event>::create();
                // Time counts on across loops instead of restarting, and the key wraps at 128 to
                // stay within its 0 to 127 range. Type, Channel and Value keep the 0 they were
                // built with.
                event->getChildAs<KyNumeric>(Event::KeyTime)->setNumeric(made + e);
                event->getChildAs<KyNumeric>(Event::KeyKey)->setNumeric((made + e) % 128);
                event->getChildAs<KyNumeric>(Event::KeyVelocity)->setNumeric(100);
                array->append(event);
            }
            made += count;
            loops->append(loop);
        }
        tracks->append(track);
    }
    return music;
}

// The second record: one large block of bytes beside two small children, so its cost lies in the
// bytes rather than in the number of nodes.
class Sound : public KyContainer
{
public:
    static inline const QString KeySamples = QStringLiteral("SampleData");
    static inline const QString KeyRate = QStringLiteral("SampleRate");
    static inline const QString KeyName = QStringLiteral("Name");
    Sound()
    {
        addChild(KeySamples, new KyBinaryData(-1));
        addChild(KeyRate, new KyNumeric(44100, 4, 192000, 8000));
        addChild(KeyName, new KyString(QStringLiteral("Piano"), 32));
    }
    QSharedPointer<KyObject> clone() const override { return QSharedPointer<Sound>::create(*this); }
};

QSharedPointer<Sound> buildSound()
{
    auto sound = QSharedPointer<Sound>::create();
    // The buffer starts uninitialized, so the loop below has to write each byte. The pattern
    // depends on the index alone, which makes two separately built sounds equal, as BM_SoundEquals
    // needs.
    QByteArray samples(10 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = char(i * 31);
    sound->getChildAs<KyBinaryData>(Sound::KeySamples)->setBinaryData(samples);
    return sound;
}

void reportMemory(benchmark::State &state)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the single division by 1024. It is the peak of the
    // whole process and never falls, so it includes whatever ran earlier in the same run.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Heap bytes held by the tree itself.
double heapBytes()
{
    // The count covers the whole process, so callers take one reading before building and one
    // after, and use the difference.
    return double(mallinfo2().uordblks);
}

void BM_MusicBuild(benchmark::State &state)
{
    // The music is a temporary freed within the iteration, so the time includes tearing the tree
    // down as well as building it.
    for (auto _ : state)
        benchmark::DoNotOptimize(buildMusic(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Measured after the timed loop, when its trees are already freed. The music must stay alive
    // until both counters are read, and bytes_per_event also carries the share of the loops,
    // tracks and names.
    const double before = heapBytes();
    const auto music = buildMusic(int(state.range(0)));
    state.counters["tree_MB"] = (heapBytes() - before) / (1024.0 * 1024.0);
    state.counters["bytes_per_event"] = (heapBytes() - before) / double(state.range(0));
    reportMemory(state);
}

void BM_MusicClone(benchmark::State &state)
{
    // The source is built once outside the timing; each iteration makes one clone and frees it.
    const auto music = buildMusic(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(music->clone());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportMemory(state);
}

void BM_MusicEquals(benchmark::State &state)
{
    const auto music = buildMusic(int(state.range(0)));
    const auto copy = music->clone();
    for (auto _ : state) {
        // Equal trees are the costly case, because no early difference can end the comparison. The
        // check below keeps a comparison that stopped early from passing as a fast one.
        const bool equal = *music == *copy;
        benchmark::DoNotOptimize(equal);
        if (!equal)
            state.SkipWithError("clone differs");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MusicBinary(benchmark::State &state)
{
    const auto music = buildMusic(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(music->toKyMusicBinary());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // One more encoding, outside the timed loop, just to report the size of the output.
    state.counters["bytes"] = double(music->toKyMusicBinary().size());
}

void BM_MusicJson(benchmark::State &state)
{
    const auto music = buildMusic(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(music->toJson());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SoundBuild(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSound());
    const double before = heapBytes();
    const auto sound = buildSound();
    // The clone is alive at the second reading too, so tree_MB covers the sound and its clone
    // together.
    const auto copy = sound->clone();
    state.counters["tree_MB"] = (heapBytes() - before) / (1024.0 * 1024.0);
    reportMemory(state);
}

void BM_SoundClone(benchmark::State &state)
{
    const auto sound = buildSound();
    for (auto _ : state)
        benchmark::DoNotOptimize(sound->clone());
}

void BM_SoundEquals(benchmark::State &state)
{
    const auto sound = buildSound();
    // A clone shares the sample bytes; compare against a separately built copy.
    const auto other = buildSound();
    // Both operands hold the same pattern in separate buffers, so the comparison cannot end at a
    // differing byte.
    for (auto _ : state)
        benchmark::DoNotOptimize(*sound == *other);
}

void BM_SoundBinary(benchmark::State &state)
{
    const auto sound = buildSound();
    for (auto _ : state)
        benchmark::DoNotOptimize(sound->toKyMusicBinary());
    reportMemory(state);
}

} // namespace

// Each size is about ten times the one before, so items per second can be compared across them.
// MinTime keeps each case running for at least two seconds.
BENCHMARK(BM_MusicBuild)->Arg(6553)->Arg(65535)->Arg(655350)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicClone)->Arg(6553)->Arg(65535)->Arg(655350)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicEquals)->Arg(6553)->Arg(65535)->Arg(655350)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicBinary)->Arg(6553)->Arg(65535)->Arg(655350)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MusicJson)->Arg(6553)->Arg(65535)->Arg(655350)->MinTime(2.0)->Unit(benchmark::kMillisecond);
// These run after the music cases by default, so their peak_rss_MB includes the peak of the
// 655,350-event trees unless a filter selects them alone.
BENCHMARK(BM_SoundBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundClone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundEquals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundBinary)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
