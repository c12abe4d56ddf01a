#pragma once

// Durations of the instrument's sample envelope, from its two timing tables. All
// arithmetic is single precision, as the instrument's own figures are.
class KyEnvelopeTimes
{
public:
    static constexpr int NbRates = 100;
    static constexpr int NbDistances = 64;
    static constexpr int MaxLevel = 63;

    // Seconds per unit of the tables.
    static const float timeBase;
    // Attack rate weights for attack rates 0..99.
    static const int rateWArray[NbRates];
    // Row = decay or release rate, column = start level minus end level; entry in units.
    static const int segmentConvertionArray[NbRates * NbDistances];

    static float attackTimeFromValues(int initLevel, int attackLevel, int attackRate);
    static float decayTimeFromValues(int attackLevel, int decayLevel, int decayRate);
    static float releaseTimeFromValues(int releaseStartLevel, int releaseLevel, int releaseRate);

    // The table entry of a segment. A rising segment (end above start) takes no time and
    // rates outside the table use its nearest row, so no index ever leaves the table.
    static int segmentUnits(int startLevel, int endLevel, int rate);
};
