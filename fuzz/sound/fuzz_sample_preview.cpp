// A sample as the sound editor lets the user shape it, then heard and saved: its loop points
// (any 32-bit values, as the record takes them) and envelope levels and rates set through the
// record as the editor sets them, its data from the rest of the input; the preview built as the
// play button builds it, then the sample written as a WAV file as its export writes it.
//
// Input: loop start and loop end (4 bytes each, little-endian), then one byte for each of the
// initial level, attack rate, attack level, decay rate, decay level, release rate and release
// level, then the sample's bytes.
#include "KySample.h"
#include "KySamplePreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QtEndian>

#include <cstdint>

namespace {
constexpr size_t HeaderBytes = 4 + 4 + 7;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString wav = QDir::temp().filePath(
        QStringLiteral("fuzz_sample_preview_%1.wav").arg(QCoreApplication::applicationPid()));
    if (size < HeaderBytes)
        return 0;
    KySample sample;
    sample.setLoopStart(qFromLittleEndian<qint32>(data));
    sample.setLoopEnd(qFromLittleEndian<qint32>(data + 4));
    // Values out of a field's range are refused by the record, as the editor's are.
    sample.setInitLevel(data[8]);
    sample.setAttackRate(data[9]);
    sample.setAttackLevel(data[10]);
    sample.setDecayRate(data[11]);
    sample.setDecayLevel(data[12]);
    sample.setReleaseRate(data[13]);
    sample.setReleaseLevel(data[14]);
    sample.setData(QByteArray(reinterpret_cast<const char *>(data + HeaderBytes), int(size - HeaderBytes)));

    KySamplePreview::Report report;
    const QByteArray preview =
        KySamplePreview::build(sample.getData(), KySamplePreview::paramsOf(sample), &report);
    // Whole sample points, and never fewer than the two seconds before the release once shaped.
    if (preview.size() % 2 != 0 && report.shaped)
        __builtin_trap();
    if (report.shaped && report.totalNbSamples < KySamplePreview::MinPointsBeforeRelease)
        __builtin_trap();
    sample.toWav(wav);
    return 0;
}
