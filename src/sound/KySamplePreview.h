#pragma once

#include <QByteArray>

class KySample;

// Builds the bytes that preview a sample: its start, then its loop repeated, under its
// envelope (attack, decay, sustain at the decay level, release), with at least two
// seconds before the release. A pure function of the data and the parameters.
class KySamplePreview
{
public:
    static constexpr int SampleRate = 44100;
    // Points played before the release begins, at the least: two seconds.
    static constexpr int MinPointsBeforeRelease = 2 * SampleRate;

    struct Params
    {
        int loopStart = 0;
        int loopEnd = 0;
        int initLevel = 127;
        int attackRate = 99;
        int attackLevel = 63;
        int decayRate = 99;
        int decayLevel = 63;
        int releaseRate = 90;
        int releaseLevel = 0;
    };

    // Counts of the last build, for the log and the tests.
    struct Report
    {
        bool shaped = false;
        int nbSamplesInData = 0;
        int nbSamplesBeforeRelease = 0;
        int attackNbSamples = 0;
        int decayNbSamples = 0;
        int releaseNbSamples = 0;
        int totalNbSamples = 0; // before the trailing silence is cut
        float attackTime = 0;
        float decayTime = 0;
        float releaseTime = 0;
    };

    // The parameters a stored sample holds, as its editor shows them.
    static Params paramsOf(const KySample &sample);

    // Whether the parameters call for the enveloped preview; otherwise the data play as
    // stored. A loop that starts at or past the end of the data has nothing to repeat.
    static bool isShaped(const QByteArray &data, const Params &params);

    static QByteArray build(const QByteArray &data, const Params &params, Report *report = nullptr);
};
