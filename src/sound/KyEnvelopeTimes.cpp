/*
 * Turns envelope levels and rates into seconds. Attack divides a level span by a rate weight,
 * while decay and release share one lookup in a flat table; both paths count in units that
 * timeBase converts. Attack rates above 99 bypass the tables and the unit.
 */
#include "KyEnvelopeTimes.h"

#include <QtGlobal>

#include <cstdlib>

const float KyEnvelopeTimes::timeBase = 0.009872f;

const int KyEnvelopeTimes::rateWArray[NbRates] = {
    1,    2,    3,    4,    5,    5,    6,    6,    7,    8,    9,    10,   11,    12,    13,    14,   15,
    16,   17,   18,   19,   20,   21,   22,   22,   23,   24,   25,   25,   26,    27,    28,    29,   30,
    31,   32,   33,   34,   35,   36,   38,   43,   48,   53,   58,   63,   68,    73,    78,    83,   88,
    96,   104,  112,  120,  128,  140,  153,  165,  177,  190,  213,  236,  259,   282,   305,   328,  351,
    380,  435,  490,  545,  600,  655,  710,  760,  844,  928,  1012, 1096, 1180,  1264,  1348,  1432, 1520,
    1900, 2280, 2660, 3040, 3420, 3800, 4226, 4754, 5433, 6338, 7606, 9508, 12677, 16384, 32768,
};

const int KyEnvelopeTimes::segmentConvertionArray[NbRates * NbDistances] = {
#include "KySegmentTable.inc"
};

float KyEnvelopeTimes::attackTimeFromValues(int initLevel, int attackLevel, int attackRate)
{
    if (attackRate > 99) {
        // Rates above the weight table follow the instrument's linear formula.
        float time = (float(128 - attackRate) / 28.0f) * float(attackLevel);
        // Rate 100 at level 63 gives 28 / 28 * 63 = 63, then 504 after both factors, so 0.0105 s.
        time = time * 2.0f;
        time = time * 4.0f;
        return time / 48000.0f;
    }
    const int w = rateWArray[qMax(0, attackRate)];
    // With initLevel 0 and attackLevel 63 the span is 126: rate 0 (weight 1) gives 32256 units,
    // about 318 s, while rate 99 (weight 32768) gives 0.98, which the next line lifts to one unit.
    const float units = float(std::abs(2 * attackLevel - initLevel)) * 256.0f / float(w);
    return qMax(units, 1.0f) * timeBase;
}

int KyEnvelopeTimes::segmentUnits(int startLevel, int endLevel, int rate)
{
    const int row = qBound(0, rate, NbRates - 1);
    const int distance = qBound(0, startLevel - endLevel, NbDistances - 1);
    // Rows lie end to end: rate 10 with a drop of 5 reads entry 10 * 64 + 5 = 645.
    return segmentConvertionArray[row * NbDistances + distance];
}

float KyEnvelopeTimes::decayTimeFromValues(int attackLevel, int decayLevel, int decayRate)
{
    return float(segmentUnits(attackLevel, decayLevel, decayRate)) * timeBase;
}

float KyEnvelopeTimes::releaseTimeFromValues(int releaseStartLevel, int releaseLevel, int releaseRate)
{
    // Unlike a decay, a release is held to at least half a second, even for 0 units.
    return qMax(float(segmentUnits(releaseStartLevel, releaseLevel, releaseRate)) * timeBase, 0.5f);
}
