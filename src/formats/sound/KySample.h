/*
 * Keeps one sample in memory between two outside forms: the chip's ip and sp records with their
 * slice of PCM, and WAV files. fromBinary and fromWav build a new shared sample, while ipBinary,
 * spBinary and toWav are const and go the other way. The static conversion functions take all they
 * need as arguments, so they work without a sample. LoopStart and LoopEnd are byte offsets into
 * the PCM data, so whoever replaces the data has to set them to match, as fromWav does.
 */
#pragma once

#include "KyContainer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"

#include <QDebug>
#include <QFlags>
#include <QSharedPointer>

class QFile;

// One recorded sample of a ze-vorod: its key range, tuning, loop, envelope and
// 16-bit PCM data. In binary it exists only as its `dsp_ip` and `dsp_sp` records
// (the parameters of the sample-playback chip) and its slice of the sample data.
class KySample : public KyContainer
{
    // Gives the class the meta-object that Q_ENUM and Q_FLAG need, without making it a QObject,
    // which could not be copied.
    Q_GADGET
public:
    enum SampleType {
        Unknown = 0,
        SND5000_OneShot = 0x836C,
        SND5000_Forward = 0x846C,
        SND3000_Forward = 0xC56C,
    };
    Q_ENUM(SampleType)

    enum WavConvertionResult {
        // Values are separate bits because one import can need several conversions: a 16-bit
        // stereo file at 48000 Hz, short enough not to be cut, reports 1 | 2 = 3.
        StereoToMonoConvertion = 1,
        SampleRateConvertion = 2,
        SampleSizeConvertion = 4,
        TruncateConvertion = 8,
    };
    Q_DECLARE_FLAGS(WavConvertionResults, WavConvertionResult)
    Q_FLAG(WavConvertionResults)

    // The chip's fine-tune byte of each FineTune value; entry 100 repeats entry 0
    // and is never used.
    static const quint8 finetune_convert[101];
    static constexpr int MaxFineTune = 99;
    static constexpr quint32 WordBase = 0x10000;

    // Imported PCM is capped so that with the silent tail the data fit the
    // instrument's 16 MB sample window.
    static constexpr int MaxImportPcmBytes = 0xFFFFC0;
    // The tail is 32 silent frames that the imported sample loops over. With 1000 output frames
    // the data take 2000 + 64 = 2064 bytes, LoopStart is 2000 and LoopEnd is 2062, the last frame.
    static constexpr int ImportTailBytes = 64;
    static constexpr int OutputSampleRate = 44100;

    KySample();
    KySample(const KySample &other) = default;
    ~KySample() override = default;

    static QSharedPointer<KySample> fromBinary(const dsp_ip &ip, const dsp_sp &sp, const QByteArray &data);
    QByteArray ipBinary(unsigned char first, unsigned char third) const;
    QByteArray spBinary(unsigned int offset, bool formatFlag) const;

    // Clears results first and returns a null pointer on failure. A closed file is opened and
    // closed again here; one that was already open stays open, but its position moves.
    static QSharedPointer<KySample> fromWav(QFile *file, WavConvertionResults &results);
    // Returns path on success and a null string on failure.
    QString toWav(const QString &path) const;
    static int normalizeWaveType(int format);
    // Catmull-Rom curve from x1 at t = 0 to x2 at t = 1. It can overshoot its inputs: 0, 1, 1, 0
    // at t = 0.5 gives 1.125, so the result must be clamped before it becomes 16-bit.
    static double interpolate(double x0, double x1, double x2, double x3, double t);

    QSharedPointer<KyObject> clone() const override;

    // Chip address and envelope encodings.
    static unsigned int wavAddressReadableToDsp(unsigned int byteOffset, unsigned int wordBase);
    static unsigned int wavAddressDspToReadable(unsigned int stored, unsigned int wordBase);
    static void loopStartReadableToDsp(unsigned int a, unsigned int b, unsigned short &first,
                                       unsigned short &second, unsigned int wordBase);
    static unsigned int loopStartDspToReadable(unsigned short first, unsigned short second,
                                               unsigned int byteBase, unsigned int wordBase);
    static void loopEndReadableToDsp(unsigned int a, unsigned int b, unsigned short &first,
                                     unsigned short &second, unsigned int wordBase);
    static unsigned int loopEndDspToReadable(unsigned short first, unsigned short second,
                                             unsigned int byteBase, unsigned int wordBase);
    static unsigned int sizeWavReadableToDsp(int bytes);
    static unsigned int sizeWavDspToReadable(unsigned int words);
    static unsigned short initLevelDspToReadable(unsigned short word);
    static unsigned short initReadableToDsp(unsigned short level);
    static int attackRateDspToReadable(unsigned short word);
    static int decayRateDspToReadable(unsigned short word);
    static int releaseRateDspToReadable(unsigned short word);
    static int attackLevelDspToReadable(unsigned short word);
    static int decayLevelDspToReadable(unsigned short word);
    static int releaseLevelDspToReadable(unsigned short word);
    static unsigned short attackReadableToDsp(int rate, int level);
    static unsigned short decayReadableToDsp(int rate, int level);
    static unsigned short releaseReadableToDsp(int rate, int level);

    KY_NUMERIC_ACCESSOR(StartNote)
    KY_NUMERIC_ACCESSOR(EndNote)
    static const QString KeyLoopType;
    SampleType getLoopType() const;
    bool setLoopType(const SampleType &value);
    KY_NUMERIC_ACCESSOR(VolumeAmplifier)
    KY_NUMERIC_ACCESSOR(FineTune)
    KY_NUMERIC_ACCESSOR(UnityNote)
    KY_NUMERIC_ACCESSOR(LoopStart)
    KY_NUMERIC_ACCESSOR(LoopEnd)
    KY_NUMERIC_ACCESSOR(InitLevel)
    KY_NUMERIC_ACCESSOR(AttackRate)
    KY_NUMERIC_ACCESSOR(AttackLevel)
    KY_NUMERIC_ACCESSOR(DecayRate)
    KY_NUMERIC_ACCESSOR(DecayLevel)
    KY_NUMERIC_ACCESSOR(ReleaseRate)
    KY_NUMERIC_ACCESSOR(ReleaseLevel)
    static const QString KeyData;
    // Mono little-endian frames of two bytes each, whatever the host's byte order.
    QByteArray getData() const;
    bool setData(const QByteArray &value);

private:
    static const KyField fields[];
    // The array above has no bound in its declaration, so code that sees just this header needs
    // the count to walk it.
    static const int fieldCount;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KySample::WavConvertionResults)

KY_DECLARE_DEBUG_OPERATORS(KySample)
