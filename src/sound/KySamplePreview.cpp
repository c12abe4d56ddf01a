/*
 * Turns the 16-bit points of a sample into those heard in its preview. build() hands the data back
 * untouched when isShaped() finds no usable loop. Otherwise it first settles the lengths of
 * attack, decay, sustain and release, since their sum says how many bytes are needed, then fills
 * them with the data and its repeated loop, and last applies the gains in place and cuts the
 * silent end. Loop points and array sizes count bytes, while segments count points of two bytes
 * each.
 */
#include "KySamplePreview.h"

#include "KyEnvelopeTimes.h"
#include "KyLogging.h"
#include "KySample.h"

#include <QtEndian>

#include <limits>

namespace {

// One linear piece of the envelope: `count` gains from `start`, `step` apart. Gains are
// worked out point by point as the output is shaped, so no list of gains is kept.
struct Segment
{
    int count = 0;
    float start = 0;
    float step = 0;
};

// The step is divided by the count, so the last gain stops one step short of `to`, where the next
// segment starts: 0 to 1 over 4 points gives 0, 0.25, 0.5, 0.75. A count of zero or less gives an
// empty segment and no division.
Segment linear(float from, float to, int count)
{
    Segment s;
    s.count = qMax(0, count);
    s.start = from;
    s.step = s.count > 0 ? (to - from) / float(s.count) : 0.0f;
    return s;
}

} // namespace

KySamplePreview::Params KySamplePreview::paramsOf(const KySample &sample)
{
    Params params;
    params.loopStart = sample.getLoopStart();
    params.loopEnd = sample.getLoopEnd();
    params.initLevel = sample.getInitLevel();
    params.attackRate = sample.getAttackRate();
    params.attackLevel = sample.getAttackLevel();
    params.decayRate = sample.getDecayRate();
    params.decayLevel = sample.getDecayLevel();
    params.releaseRate = sample.getReleaseRate();
    params.releaseLevel = sample.getReleaseLevel();
    return params;
}

// With a loop from 100 to 500, 400 bytes of data leave 100 to 400 to repeat, so the preview is
// shaped; 80 bytes leave nothing, and the data play as stored. build() relies on this answer for
// its loop to end.
bool KySamplePreview::isShaped(const QByteArray &data, const Params &params)
{
    // Loop points take any 32-bit value: their distance may not fit in one.
    if (params.loopEnd == 0 || qint64(params.loopEnd) - params.loopStart <= 0)
        return false;
    // The loop is clamped to the data; an empty one would be appended forever.
    return qMax(0, params.loopStart) < qMin(params.loopEnd, data.size());
}

QByteArray KySamplePreview::build(const QByteArray &data, const Params &params, Report *report)
{
    Report r;
    if (!isShaped(data, params)) {
        // A caller's report is overwritten here too, so counts from an earlier build do not
        // linger.
        if (report)
            *report = r;
        return data;
    }
    r.shaped = true;

    // The initial level runs to 127 and the others to 63; each is scaled so that its top is a gain
    // of 1.
    const float initF = float(params.initLevel) / 127.0f;
    const float attackF = float(params.attackLevel) / 63.0f;
    const float decayF = float(params.decayLevel) / 63.0f;
    const float releaseF = float(params.releaseLevel) / 63.0f;

    r.nbSamplesInData = data.size() / 2;
    // Data of 30000 points are stretched to 88200 before the release, while data of 100000 points
    // keep their full length.
    const int before = qMax(r.nbSamplesInData, MinPointsBeforeRelease);
    r.nbSamplesBeforeRelease = before;

    // Attack, then decay, each cut where the release must begin; the sustain fills the rest.
    r.attackTime =
        KyEnvelopeTimes::attackTimeFromValues(params.initLevel, params.attackLevel, params.attackRate);
    const int nA = int(r.attackTime * float(SampleRate));
    Segment attack = linear(initF, attackF, nA);
    attack.count = qMin(attack.count, before);
    const int decayUnits =
        KyEnvelopeTimes::segmentUnits(params.attackLevel, params.decayLevel, params.decayRate);
    r.decayTime = float(decayUnits) * KyEnvelopeTimes::timeBase;
    const int nD = int(float(decayUnits) * KyEnvelopeTimes::timeBase * float(SampleRate));
    // A cut segment keeps the slope of the whole one.
    Segment decay = linear(attackF, decayF, nD);
    // With 88200 points before the release, an attack of 60000 leaves 28200 of a decay of 50000,
    // and no sustain. Capping each by what remains keeps the sustain count from going negative.
    decay.count = qMin(decay.count, before - attack.count);
    // The report takes the whole lengths, before the cut, so attack and decay may add up to more
    // than nbSamplesBeforeRelease.
    r.attackNbSamples = qMax(0, nA);
    r.decayNbSamples = qMax(0, nD);
    Segment sustain;
    sustain.count = before - attack.count - decay.count;
    sustain.start = decayF;

    // The release starts from the gain reached.
    float last = decayF;
    // Without a sustain, the gain reached is that of the last point kept; gains count from 0,
    // hence count - 1.
    if (sustain.count == 0) {
        if (decay.count > 0)
            last = decay.start + float(decay.count - 1) * decay.step;
        else if (attack.count > 0)
            last = attack.start + float(attack.count - 1) * attack.step;
    }
    // The rate tables work on levels of 0 to 63, so the gain goes back to that scale, rounded
    // down: 0.5 becomes 31. The release gains themselves start from the exact value.
    const int startLevel = int(63.0f * last);
    r.releaseTime =
        KyEnvelopeTimes::releaseTimeFromValues(startLevel, params.releaseLevel, params.releaseRate);
    const int nR = int(float(SampleRate) * r.releaseTime);
    const Segment release = linear(last, releaseF, nR);
    r.releaseNbSamples = release.count;
    const qint64 total = qint64(before) + release.count;

    // Sample points: the data up to the loop's end, then the loop repeated.
    const int loopStart = qMax(0, params.loopStart);
    const qint64 wanted = 2 * total;
    QByteArray out;
    out.reserve(int(qMin<qint64>(wanted, std::numeric_limits<int>::max())));
    out.append(data.constData(), qMin(params.loopEnd, data.size()));
    // The chunk takes in the two bytes at the loop's end, if the data have them: a loop from 1000
    // to 5000 in 8000 bytes gives 4002. isShaped() ensures it is not empty, without which the
    // filling below would not end.
    const QByteArray chunk = data.mid(
        loopStart, int(qMin<qint64>(qint64(params.loopEnd) - loopStart + 2, data.size() - loopStart)));
    while (out.size() < wanted) {
        const qint64 room = wanted - out.size();
        if (chunk.size() <= room)
            out.append(chunk);
        else
            out.append(chunk.constData(), int(room));
    }

    // Gains, segment by segment.
    const int points = out.size() / 2;
    r.totalNbSamples = points;
    // Taken after the last append, since growing the array may move its bytes.
    char *bytes = out.data();
    const float lastGain = release.count > 0 ? release.start + float(release.count - 1) * release.step : last;
    int i = 0;
    // Each call goes on from the point where the previous one stopped, through the shared `i`, so
    // the segments must be shaped in the order they are heard.
    auto shape = [&](const Segment &segment) {
        const int count = qMin(segment.count, points - i);
        if (count <= 0)
            return;
        // A gain of exactly 1 leaves every point as it is (the sustain at the top level).
        if (segment.step == 0.0f && segment.start == 1.0f) {
            i += count;
            return;
        }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        auto *p = reinterpret_cast<qint16 *>(bytes) + i;
        // Each gain is computed from the start rather than added up, so rounding errors do not
        // pile up over a long segment. The result is cut towards zero: -3 at gain 0.5 gives -1.
        for (int k = 0; k < count; ++k)
            p[k] = qint16(int(float(p[k]) * (segment.start + float(k) * segment.step)));
        i += count;
#else
        // On a big-endian host the stored little-endian points are converted on the way in and
        // out.
        for (int k = 0; k < count; ++k, ++i) {
            const float gain = segment.start + float(k) * segment.step;
            const qint16 value = qFromLittleEndian<qint16>(bytes + 2 * i);
            qToLittleEndian<qint16>(qint16(int(float(value) * gain)), bytes + 2 * i);
        }
#endif
    };
    shape(attack);
    shape(decay);
    shape(sustain);
    shape(release);
    Segment tail;
    tail.count = points - i;
    tail.start = lastGain;
    shape(tail);

    // Trailing silence, keeping the first point.
    if (out.size() >= 4) {
        // Points 100, 0, 0 shrink to the first alone, and zeros between sounding points stay.
        // totalNbSamples was taken earlier and still counts the part cut here.
        int end = points;
        while (end > 1 && qFromLittleEndian<qint16>(bytes + 2 * (end - 1)) == 0)
            --end;
        out.truncate(2 * end);
    }

    qCDebug(LOG_CAT_SOUND).nospace() << "====== Result ======"
                                     << "\nnbSamplesInData: " << r.nbSamplesInData
                                     << "\nnbSamplesBeforeRelease: " << r.nbSamplesBeforeRelease
                                     << "\ninitLevelFloat: " << initF
                                     << "\nattackRateFloat: " << float(params.attackRate) / 100.0f
                                     << "\nattackLevelFloat: " << attackF
                                     << "\ndecayRateFloat: " << float(params.decayRate) / 100.0f
                                     << "\ndecayLevelFloat: " << decayF
                                     << "\nreleaseRateFloat: " << float(params.releaseRate) / 100.0f
                                     << "\nreleaseLevelFloat: " << releaseF
                                     << "\nattackTime: " << r.attackTime << "\ndecayTime: " << r.decayTime
                                     << "\nreleaseTime: " << r.releaseTime
                                     << "\ntotalNbSamples: " << r.totalNbSamples
                                     << "\nattackNbSamples: " << r.attackNbSamples
                                     << "\ndecayNbSamples: " << r.decayNbSamples
                                     << "\nreleaseNbSamples: " << r.releaseNbSamples;
    if (report)
        *report = r;
    return out;
}
