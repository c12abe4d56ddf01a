// WAV import and export of samples, through libsndfile.
#include "KySample.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "Util.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <sndfile.hh>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// libsndfile reads and writes through the Qt device, so an import needs no
// working copy on disk and an export is committed only once it is complete.
sf_count_t deviceLength(void *device)
{
    return static_cast<QIODevice *>(device)->size();
}

sf_count_t deviceSeek(sf_count_t offset, int whence, void *device)
{
    auto *d = static_cast<QIODevice *>(device);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += d->pos();
    else if (whence == SEEK_END)
        target += d->size();
    if (target < 0 || !d->seek(target))
        return -1;
    return d->pos();
}

sf_count_t deviceRead(void *buffer, sf_count_t count, void *device)
{
    auto *d = static_cast<QIODevice *>(device);
    if (!d->isReadable())
        return 0;
    const qint64 n = d->read(static_cast<char *>(buffer), count);
    return n < 0 ? 0 : n;
}

sf_count_t deviceWrite(const void *buffer, sf_count_t count, void *device)
{
    const qint64 n = static_cast<QIODevice *>(device)->write(static_cast<const char *>(buffer), count);
    return n < 0 ? 0 : n;
}

sf_count_t deviceTell(void *device)
{
    return static_cast<QIODevice *>(device)->pos();
}

SF_VIRTUAL_IO deviceIo()
{
    SF_VIRTUAL_IO io;
    io.get_filelen = deviceLength;
    io.seek = deviceSeek;
    io.read = deviceRead;
    io.write = deviceWrite;
    io.tell = deviceTell;
    return io;
}

qint16 toPcm16(double value)
{
    const double scaled = std::lround(value * 32768.0);
    return static_cast<qint16>(qBound(-32768.0, scaled, 32767.0));
}

void failImport(const char *reason)
{
    qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KySample\n" << reason;
}

} // namespace

int KySample::normalizeWaveType(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int normalized = major | SF_FORMAT_PCM_16;
    qCDebug(LOG_CAT_KY_OBJECT) << "Resolution =" << 8 * (format & SF_FORMAT_SUBMASK) << "bits";
    qCDebug(LOG_CAT_KY_OBJECT) << "MajorFormat =" << major;
    qCDebug(LOG_CAT_KY_OBJECT) << "New format =" << QString::number(normalized, 16);
    return normalized;
}

double KySample::interpolate(double x0, double x1, double x2, double x3, double t)
{
    return x1 + t * (0.5 * (x2 - x0)) + t * t * (x0 - 2.5 * x1 + 2.0 * x2 - 0.5 * x3) +
           t * t * t * (1.5 * (x1 - x2) + 0.5 * (x3 - x0));
}

QSharedPointer<KySample> KySample::fromWav(QFile *file, WavConvertionResults &results)
{
    results = {};
    if (!file) {
        failImport("no file given");
        return QSharedPointer<KySample>();
    }
    const bool openedHere = !file->isOpen();
    if (openedHere && !file->open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to open the file" << KyLogPath::of(file->fileName()) << ":\n"
                                      << file->errorString();
        return QSharedPointer<KySample>();
    }
    struct CloseOnExit
    {
        QFile *file;
        bool close;
        ~CloseOnExit()
        {
            if (close)
                file->close();
        }
    } closer{file, openedHere};
    if (!file->isReadable() || !file->seek(0)) {
        failImport("selected file can't be read");
        return QSharedPointer<KySample>();
    }

    SF_VIRTUAL_IO io = deviceIo();
    SndfileHandle in(io, file, SFM_READ);
    if (in.error() != SF_ERR_NO_ERROR) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to open the file" << KyLogPath::of(file->fileName()) << ":\n"
                                      << in.strError();
        return QSharedPointer<KySample>();
    }
    const sf_count_t frames = in.frames();
    const int channels = in.channels();
    const int rate = in.samplerate();
    if (frames <= 0 || channels <= 0 || rate <= 0) {
        failImport("the file holds no sound data");
        return QSharedPointer<KySample>();
    }

    // Output frames: the whole file at 44100 Hz, capped to what the instrument
    // takes; only the input needed for those frames is read.
    const qint64 maxOut = MaxImportPcmBytes / 2;
    qint64 outFrames = rate == OutputSampleRate ? frames : qint64(frames) * OutputSampleRate / rate;
    if (outFrames > maxOut) {
        outFrames = maxOut;
        results |= TruncateConvertion;
    }
    if (outFrames <= 0) {
        failImport("the file is too short to hold one sample at 44100 Hz");
        return QSharedPointer<KySample>();
    }
    const qint64 inFrames = qMin<qint64>(frames, outFrames * rate / OutputSampleRate + 3);
    if (channels > 1) {
        qCDebug(LOG_CAT_KY_OBJECT) << channels << "channels, mixed down to mono";
        results |= StereoToMonoConvertion;
    }
    if (rate != OutputSampleRate) {
        qCDebug(LOG_CAT_KY_OBJECT) << "Wrong sample rate => " << rate;
        results |= SampleRateConvertion;
    }
    if ((in.format() & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
        qCDebug(LOG_CAT_KY_OBJECT) << "Sample resolution converted to 16 bits";
        results |= SampleSizeConvertion;
    }

    // One pass over the file: each block read is mixed to mono (the mean of each frame's
    // channels, as doubles in [-1, 1)) and turned into output frames at once, so only a block
    // and the few frames the interpolation looks back at are ever held. Memory grows with
    // the frames actually delivered, never with what a header claims.
    // Every output frame is written below; only the silent tail starts zeroed.
    QByteArray pcm(int(outFrames * 2 + ImportTailBytes), Qt::Uninitialized);
    std::memset(pcm.data() + outFrames * 2, 0, size_t(ImportTailBytes));
    auto *out = reinterpret_cast<uchar *>(pcm.data());
    // Written once from end to end: a long sample would otherwise spend most of the import in
    // the first touch of its pages.
    Util::adviseLargePages(pcm.data(), size_t(pcm.size()));
    constexpr sf_count_t blockFrames = 16384;
    std::vector<double> block(size_t(blockFrames) * size_t(channels));
    // Mono frames [windowStart, windowStart + window.size()) of the input.
    std::vector<double> window;
    window.reserve(size_t(blockFrames) + 4);
    qint64 windowStart = 0;
    qint64 read = 0;
    // The next output frame, and where it lies in the input: frame k plus rem / 44100 of the
    // next, kept exactly (j * rate / 44100) without a division per frame.
    qint64 j = 0;
    qint64 k = 0;
    qint64 rem = 0;
    const qint64 stepFrames = rate / OutputSampleRate;
    const qint64 stepRem = rate % OutputSampleRate;
    const qint64 last = inFrames - 1;
    while (read < inFrames) {
        const sf_count_t want = qMin<sf_count_t>(blockFrames, inFrames - read);
        const sf_count_t got = in.readf(block.data(), want);
        if (got <= 0)
            break;
        if (channels == 1) {
            window.insert(window.end(), block.begin(), block.begin() + got);
        } else {
            for (sf_count_t f = 0; f < got; ++f) {
                const double *frame = block.data() + f * channels;
                double sum = 0.0;
                for (int c = 0; c < channels; ++c)
                    sum += frame[c];
                window.push_back(sum / channels);
            }
        }
        read += got;
        const bool all = read == inFrames;
        const double *w = window.data();
        if (rate == OutputSampleRate) {
            for (; j < outFrames && j < read; ++j)
                qToLittleEndian<qint16>(toPcm16(w[j - windowStart]), out + 2 * j);
            k = j;
        } else {
            // Catmull-Rom between neighbours, the ends of the file repeated beyond it.
            auto at = [w, windowStart, last](qint64 i) {
                return w[qBound<qint64>(0, i, last) - windowStart];
            };
            for (; j < outFrames; ++j) {
                if (k + 2 >= read && !all)
                    break;
                const double t = double(rem) / OutputSampleRate;
                double value;
                if (k >= 1 && k + 2 <= last) {
                    const double *p = w + (k - 1 - windowStart);
                    value = interpolate(p[0], p[1], p[2], p[3], t);
                } else {
                    value = interpolate(at(k - 1), at(k), at(k + 1), at(k + 2), t);
                }
                qToLittleEndian<qint16>(toPcm16(value), out + 2 * j);
                k += stepFrames;
                rem += stepRem;
                if (rem >= OutputSampleRate) {
                    rem -= OutputSampleRate;
                    ++k;
                }
            }
        }
        // Keep what the next output frames still look back at.
        const qint64 keepFrom = qBound<qint64>(windowStart, k - 1, windowStart + qint64(window.size()));
        window.erase(window.begin(), window.begin() + (keepFrom - windowStart));
        windowStart = keepFrom;
    }
    if (read < inFrames) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KySample\n"
                                      << "error reading frames:"
                                      << "expected" << inFrames << "read" << read << in.strError();
        return QSharedPointer<KySample>();
    }

    auto sample = QSharedPointer<KySample>::create();
    sample->setData(pcm);
    // The sample ends by looping over its silent tail.
    sample->setLoopStart(pcm.size() - ImportTailBytes);
    sample->setLoopEnd(pcm.size() - 2);
    return sample;
}

QString KySample::toWav(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to open the file" << KyLogPath::of(path) << ":\n"
                                      << file.errorString();
        return QString();
    }
    const QByteArray data = getData();
    const sf_count_t frames = data.size() / 2;
    {
        SF_VIRTUAL_IO io = deviceIo();
        SndfileHandle out(io, &file, SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, OutputSampleRate);
        if (out.error() != SF_ERR_NO_ERROR) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to open the file" << KyLogPath::of(path) << ":\n"
                                          << out.strError();
            file.cancelWriting();
            return QString();
        }

        SF_INSTRUMENT instrument = {};
        instrument.basenote = static_cast<char>(getUnityNote());
        instrument.detune = static_cast<char>(getFineTune());
        instrument.key_lo = static_cast<char>(getStartNote());
        instrument.key_hi = static_cast<char>(getEndNote());
        const int loopStart = getLoopStart();
        const int loopEnd = getLoopEnd();
        if (loopEnd != 0) {
            // Loop points are bytes; the chunk counts frames.
            if (loopStart >= 0 && loopStart <= loopEnd && loopEnd / 2 <= frames) {
                instrument.loop_count = 1;
                instrument.loops[0].mode = SF_LOOP_FORWARD;
                instrument.loops[0].start = static_cast<unsigned int>(loopStart / 2);
                instrument.loops[0].end = static_cast<unsigned int>(loopEnd / 2);
                instrument.loops[0].count = 0;
                qCDebug(LOG_CAT_KY_OBJECT) << "Loopstart : " << loopStart << "Loopend : " << loopEnd;
            } else {
                qCWarning(LOG_CAT_KY_OBJECT)
                    << "KySample::toWav():\n"
                    << "loop" << loopStart << loopEnd << "lies outside the sample and is not exported";
            }
        }
        const int set = out.command(SFC_SET_INSTRUMENT, &instrument, sizeof(instrument));
        qCDebug(LOG_CAT_KY_OBJECT) << "set instrument:" << set;

        std::vector<short> samples(static_cast<size_t>(frames));
        const auto *in = reinterpret_cast<const uchar *>(data.constData());
        for (sf_count_t i = 0; i < frames; ++i)
            samples[size_t(i)] = qFromLittleEndian<qint16>(in + 2 * i);
        qCDebug(LOG_CAT_KY_OBJECT) << "nbBytes " << data.size();
        const sf_count_t written = out.writef(samples.data(), frames);
        if (written != frames || out.error() != SF_ERR_NO_ERROR) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to write the file" << KyLogPath::of(path) << ":\n"
                                          << "frames written:" << written << "of" << frames << out.strError();
            file.cancelWriting();
            return QString();
        }
        out.writeSync();
    } // the handle finishes the header here, before the file is committed
    if (!Util::commitWhole(file)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to write the file" << KyLogPath::of(path) << ":\n"
                                      << file.errorString();
        return QString();
    }
    return path;
}
