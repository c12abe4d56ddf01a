/*
 * Converts one music track between its fixed-size binary record and a container holding a channel,
 * a current loop index and an array of loops, and turns the loops in use into MIDI tracks. Reading
 * goes through fromKyMusicBinary, which checks each used loop's event range against the music's
 * shared event area before KyLoop reads from it. Writing fills the track record alone, while
 * eventsSize reports how much the loops' events take up. The three children added by the
 * constructor are the state that the other methods look up by key.
 */
#include "KyTrack.h"

#include "KyLogging.h"
#include "KyMidiTrack.h"
#include "KyRecordAccess.h"

const QString KyTrack::KeyChannel = QStringLiteral("Channel");
const QString KyTrack::KeyCurrentLoop = QStringLiteral("CurrentLoop");
const QString KyTrack::KeyLoops = QStringLiteral("Loops");

namespace {
// Byte 0 of a track record holds the channel and byte 1 the current loop. Bytes 2 and 3 are not
// read and are written as zero, so the loops begin at byte 4.
constexpr int OffLoops = 4;
// Both offsets count from the first byte of a loop, not of the track: a 32-bit address at 364,
// followed by a 16-bit event count at 364 + 4 = 368.
constexpr int LoopOffAddress = 364;
constexpr int LoopOffNumSample = 368;
} // namespace

KyTrack::KyTrack()
    : KyTrack(true)
{}

KyTrack::KyTrack(bool withLoops)
{
    // The arguments are default, width in bytes, maximum and minimum, so the channel ranges over
    // 0..7 and the current loop below over 0..3.
    addChild(KeyChannel, QSharedPointer<KyNumeric>::create(0, 1, 7, 0));
    addChild(KeyCurrentLoop, QSharedPointer<KyNumeric>::create(0, 1, 3, 0));
    auto loops = QSharedPointer<KyArray<KyLoop>>::create(MUSIC_NB_LOOPS);
    for (int j = 0; withLoops && j < MUSIC_NB_LOOPS; ++j)
        loops->append(QSharedPointer<KyLoop>::create());
    addChild(KeyLoops, loops);
}

QSharedPointer<KyObject> KyTrack::clone() const
{
    return QSharedPointer<KyTrack>::create(*this);
}

QSharedPointer<KyTrack> KyTrack::fromKyMusicBinary(const music_track &t, const music_sample *events,
                                                   quint32 total)
{
    // QSharedPointer::create cannot reach the private constructor, hence the plain new. The track
    // starts with an empty loop array that setLoops replaces at the end.
    auto track = QSharedPointer<KyTrack>(new KyTrack(false));
    bool ok = track->setChannel(t.data[0]);
    // The setter stands to the left of && so that it runs even when the channel was refused. A
    // refused value is only logged and reading goes on.
    ok = track->setCurrentLoop(t.data[1]) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyTrack::fromKyMusicBinary():\n"
                                          << "an attribute was not properly set";
    auto loops = QSharedPointer<KyArray<KyLoop>>::create(MUSIC_NB_LOOPS);
    for (int j = 0; j < MUSIC_NB_LOOPS; ++j) {
        const quint8 *l = t.data + OffLoops + MUSIC_LOOP_SIZE * j;
        QSharedPointer<KyLoop> loop;
        // A zero first byte marks an unused loop: its address and count are ignored, and a default
        // loop takes its place so that later loops keep their index.
        if (l[0] == 0) {
            loop = QSharedPointer<KyLoop>::create();
        } else {
            const quint32 address = KyBytes::u32(l + LoopOffAddress);
            const quint32 count = KyBytes::u16(l + LoopOffNumSample);
            // The address is a byte offset into the event area. It must fall on an event boundary,
            // or the division below would silently round down to the wrong event.
            if (address % MUSIC_SAMPLE_SIZE != 0) {
                qCCritical(LOG_CAT_KY_OBJECT)
                    << "KyTrack::fromKyMusicBinary():\n"
                    << "failed to generate KyTrack\n"
                    << "invalid loop address (not a multiple of MUSIC_SAMPLE_SIZE)\n"
                    << "ky_loop.l_adress =" << address << "\n"
                    << "MUSIC_SAMPLE_SIZE =" << MUSIC_SAMPLE_SIZE;
                return {};
            }
            // With total = 10 and first = 8, a count of 2 passes because 10 is not above 10, while
            // a count of 3 gives 11 and is rejected.
            const quint32 first = address / MUSIC_SAMPLE_SIZE;
            // 64-bit sum: a first index near 2^29 plus a count must not wrap past the test.
            if (static_cast<quint64>(first) + count > total) {
                qCCritical(LOG_CAT_KY_OBJECT) << "KyTrack::fromKyMusicBinary():\n"
                                              << "failed to generate KyTrack\n"
                                              << "invalid number of events\n"
                                              << "totalNbSamples =" << total << "\n"
                                              << "firstSampleIndex =" << first << "\n"
                                              << "ky_loop.l_numsample =" << count;
                return {};
            }
            // KyLoop receives a bare pointer and no total, so the range has to be checked before
            // this call.
            loop = KyLoop::fromKyMusicBinary(KyBytes::load<music_loop>(l), events + first);
        }
        // One bad loop discards the whole track; the caller gets a null pointer, not a track with
        // fewer loops.
        if (!loop) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyTrack::fromKyMusicBinary():\n"
                                          << "failed to generate KyTrack\n"
                                          << "a KyLoop was not properly generated";
            return {};
        }
        if (!loops->append(loop)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyTrack::fromKyMusicBinary():\n"
                                          << "failed to generate KyTrack\n"
                                          << "a KyLoop was not properly appended";
            return {};
        }
    }
    track->setLoops(loops);
    return track;
}

// Returns a null array on any failure, so a caller can tell it from a record of zeros.
QByteArray KyTrack::toKyMusicBinary() const
{
    QByteArray out(MUSIC_TRACK_SIZE, '\0');
    const auto loops = getLoops();
    if (!loops)
        return QByteArray();
    const int s = loops->size();
    // The upper limit keeps the loops inside the record; a size of -1 is the array's failure
    // value.
    if (s == -1 || s > MUSIC_TRACK_SIZE - OffLoops)
        return QByteArray();
    const QByteArray loopBytes = loops->toKyMusicBinary();
    if (loopBytes.isNull() || loopBytes.size() < s)
        return QByteArray();
    // Exactly s bytes replace s bytes, so the buffer keeps its length of MUSIC_TRACK_SIZE.
    out.replace(OffLoops, s, loopBytes.left(s));
    const int channel = getChannel();
    const int currentLoop = getCurrentLoop();
    // Neither range includes -1, so it can only mean that the value could not be obtained.
    if (channel == -1 || currentLoop == -1)
        return QByteArray();
    out[0] = static_cast<char>(channel & 0xFF);
    out[1] = static_cast<char>(currentLoop & 0xFF);
    return out;
}

// Adds up the loops' event sizes: 16, 0, 24 and 0 give 40. One null or failing loop makes the
// result -1 instead of a total that is too small.
int KyTrack::eventsSize() const
{
    const auto loops = getLoops();
    if (!loops)
        return -1;
    int total = 0;
    for (const auto &loop : loops->elements()) {
        const int s = loop ? loop->eventsSize() : -1;
        if (s == -1)
            return -1;
        total += s;
    }
    return total;
}

bool KyTrack::setChannel(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyChannel, value);
}
bool KyTrack::setCurrentLoop(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyCurrentLoop, value);
}
int KyTrack::getChannel() const
{
    return KyRecordAccess::numeric(*this, KeyChannel);
}
int KyTrack::getCurrentLoop() const
{
    return KyRecordAccess::numeric(*this, KeyCurrentLoop);
}

QSharedPointer<KyArray<KyLoop>> KyTrack::getLoops()
{
    return getChildAs<KyArray<KyLoop>>(KeyLoops);
}
QSharedPointer<const KyArray<KyLoop>> KyTrack::getLoops() const
{
    return getChildAs<KyArray<KyLoop>>(KeyLoops);
}
void KyTrack::setLoops(const QSharedPointer<KyArray<KyLoop>> &loops)
{
    addChild(KeyLoops, loops);
}
// False means either that the loop array is missing or that it refused the loop.
bool KyTrack::appendLoop(const QSharedPointer<KyLoop> &loop)
{
    const auto loops = getLoops();
    return loops && loops->append(loop);
}

// The result can be shorter than the loop array, because loops in state 0 and loops that yield no
// MIDI track are left out. An empty result also stands for an error, which is told apart only by
// the log.
QVector<QSharedPointer<KyMidiTrack>> KyTrack::toKyMidiTrackArray(int referenceLoopDuration, int transpose,
                                                                 int trackIndex) const
{
    QVector<QSharedPointer<KyMidiTrack>> result;
    const auto loops = getLoops();
    if (!loops) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyTrack::toKyMidiTrackArray():\n"
                                      << "KEY_TRACK_LOOPS is NULL";
        return {};
    }
    const int channel = getChannel();
    if (channel == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyTrack::toKyMidiTrackArray():\n"
                                      << "invalid channel";
        return {};
    }
    const auto &list = loops->elements();
    for (int j = 0; j < list.size(); ++j) {
        const auto &loop = list.at(j);
        if (!loop) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyTrack::toKyMidiTrackArray():\n"
                                          << "a loop was NULL";
            return {};
        }
        if (loop->getState() == 0)
            continue;
        // The loop's own index j is passed on, not its place in the result: if loops 0 and 2 are
        // in use, the second entry still carries 2.
        const auto midi = loop->toKyMidiTrack(referenceLoopDuration, channel, transpose, trackIndex, j);
        if (midi)
            result.append(midi);
    }
    return result;
}

KY_DEFINE_DEBUG_OPERATORS(KyTrack)
