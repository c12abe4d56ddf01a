/*
 * Patches old data through three steps that share no state and can run separately. Two edit raw
 * bytes in place at the offsets below; the third builds a new note array and leaves its source
 * alone. The loop step makes all its checks before its first write, so a false result means that
 * both the sample bytes and the structure are untouched.
 */
#include "KySoundUpgrade.h"

#include "KyFieldTable.h"
#include "KySample.h"

#include <cmath>

namespace {
// Byte offsets: the first from the start of sound_instr, the Preset ones from the start of one
// preset, the Sp ones from the start of dsp_sp.
constexpr int OffsetPresets = 68;
constexpr int PresetMidiCCSliderL = 39;
constexpr int PresetMidiCCSliderR = 40;
constexpr int PresetDelayOnOff = 132;
constexpr int SpLoopStart = 26;
constexpr int SpLoopEnd = 38;
constexpr int SpWordCount = 80;
} // namespace

void KySoundUpgrade::fixPresets(sound_instr &data)
{
    for (int i = 0; i < 4; ++i) {
        quint8 *preset = data.bytes + OffsetPresets + preset_instr::Size * i;
        // A second run changes nothing more, since 7 is not matched again and the sliders get
        // constants.
        if (preset[PresetDelayOnOff] == 1)
            preset[PresetDelayOnOff] = 7;
        preset[PresetMidiCCSliderL] = 27;
        preset[PresetMidiCCSliderR] = 28;
    }
}

bool KySoundUpgrade::unrollShortLoop(QByteArray &data, dsp_sp &sp, quint32 sampleOffset)
{
    using KyFields::getLE;
    quint8 *s = sp.bytes;
    const quint32 a = KySample::loopStartDspToReadable(
        static_cast<unsigned short>(getLE(s + SpLoopStart, 2)),
        static_cast<unsigned short>(getLE(s + SpLoopStart + 2, 2)), sampleOffset, KySample::WordBase);
    const quint32 b = KySample::loopEndDspToReadable(static_cast<unsigned short>(getLE(s + SpLoopEnd, 2)),
                                                     static_cast<unsigned short>(getLE(s + SpLoopEnd + 2, 2)),
                                                     sampleOffset, KySample::WordBase);
    // Signed 64-bit, so an end before the start gives a negative length instead of wrapping. From
    // 62 on, the period of d + 2 already reaches 64 bytes.
    const qint64 d = qint64(b) - qint64(a);
    if (d < 1 || d > 61)
        return false;
    const qint64 period = d + 2;
    // The copied period runs two bytes past the loop end; loop points taken from a
    // file are only trusted when all of it lies inside the data.
    if (qint64(a) + period > data.size())
        return false;
    // Rounds up: a = 100 and b = 110 give d = 10, period 12 and 6 repeats, so 72 bytes.
    const qint64 repeats = (64 + period - 1) / period;

    QByteArray unrolled;
    unrolled.reserve(int(data.size() + period * repeats - d));
    unrolled.append(data.constData(), int(a));
    for (qint64 i = 0; i < repeats; ++i)
        unrolled.append(data.constData() + a, int(period));
    unrolled.append(data.constData() + b, int(data.size() - qint64(b)));

    // The byte once at b now follows the repeats, at 100 + 72 = 172 in that example. Bytes before
    // a don't move, so the loop start stays as stored.
    unsigned short first = 0, second = 0;
    KySample::loopEndReadableToDsp(static_cast<unsigned int>(a + period * repeats), sampleOffset, first,
                                   second, KySample::WordBase);
    KyFields::putLE(s + SpLoopEnd, 2, first);
    KyFields::putLE(s + SpLoopEnd + 2, 2, second);
    KyFields::putLE(s + SpWordCount, 4, KySample::sizeWavReadableToDsp(unrolled.size()));
    data = unrolled;
    return true;
}

QSharedPointer<KyArray<KyNote>> KySoundUpgrade::deriveMappingS(const KyArray<KyNote> &mappingL)
{
    auto mappingS = QSharedPointer<KyArray<KyNote>>::create(-1);
    const int count = qMin(mappingL.count(), int(KyNote::MappingLCount));
    for (int k = 0; k < count; ++k) {
        // Masked-out notes leave no gap: a mask of 1, 0, 1 puts notes 0 and 2 of L at 0 and 1 of
        // S.
        if (KyNote::mappingSDefaultMask[k] == 0)
            continue;
        const auto note = mappingL.at(k);
        // A null note becomes a default one, so later notes keep their positions.
        mappingS->append(note ? note->cloneAs<KyNote>() : QSharedPointer<KyNote>::create());
    }
    return mappingS;
}
