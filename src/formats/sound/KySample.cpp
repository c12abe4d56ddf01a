/*
 * Converts one sample between readable values and the pair of records `dsp_ip` and `dsp_sp`.
 * fromBinary decodes both records and attaches the wave data, while ipBinary and spBinary each
 * build one record again from the children. Addresses are stored as word positions with shuffled
 * bytes, envelope rates and levels share 16-bit words, and tuning goes through a lookup table. The
 * small static converters hold these encodings, so a change to one direction needs the matching
 * change in the other.
 */
#include "KySample.h"

#include "KyBinaryData.h"
#include "KyLogging.h"
#include "KyNumeric.h"

#include <climits>

KY_NUMERIC_ACCESSOR_IMPL(KySample, StartNote)
KY_NUMERIC_ACCESSOR_IMPL(KySample, EndNote)
KY_NUMERIC_ACCESSOR_IMPL(KySample, VolumeAmplifier)
KY_NUMERIC_ACCESSOR_IMPL(KySample, FineTune)
KY_NUMERIC_ACCESSOR_IMPL(KySample, UnityNote)
KY_NUMERIC_ACCESSOR_IMPL(KySample, LoopStart)
KY_NUMERIC_ACCESSOR_IMPL(KySample, LoopEnd)
KY_NUMERIC_ACCESSOR_IMPL(KySample, InitLevel)
KY_NUMERIC_ACCESSOR_IMPL(KySample, AttackRate)
KY_NUMERIC_ACCESSOR_IMPL(KySample, AttackLevel)
KY_NUMERIC_ACCESSOR_IMPL(KySample, DecayRate)
KY_NUMERIC_ACCESSOR_IMPL(KySample, DecayLevel)
KY_NUMERIC_ACCESSOR_IMPL(KySample, ReleaseRate)
KY_NUMERIC_ACCESSOR_IMPL(KySample, ReleaseLevel)
const QString KySample::KeyLoopType = QStringLiteral("LoopType");
// Has no entry in the table, since it holds bytes and not a number; the constructor adds its child
// separately.
const QString KySample::KeyData = QStringLiteral("Data");

// The IP and SP records encode most fields (note offsets, chip addresses,
// envelope words), so the table carries construction ranges only and the record
// codecs below place each value.
const KyField KySample::fields[] = {
    {&KySample::KeyStartNote, -1, 1, false, 1, 1, 127, KyField::Numeric},
    {&KySample::KeyEndNote, -1, 1, false, 127, 1, 127, KyField::Numeric},
    {&KySample::KeyLoopType, -1, 2, false, SND3000_Forward, 0, 0xFFFF, KyField::Numeric},
    {&KySample::KeyVolumeAmplifier, -1, 1, false, 255, 0, 255, KyField::Numeric},
    // 100 would index the table's repeated last entry and can't be written.
    {&KySample::KeyFineTune, -1, 1, false, 0, 0, MaxFineTune, KyField::Numeric},
    {&KySample::KeyUnityNote, -1, 1, false, 1, 1, 127, KyField::Numeric},
    {&KySample::KeyLoopStart, -1, 4, true, 0, INT_MIN, INT_MAX, KyField::Numeric},
    {&KySample::KeyLoopEnd, -1, 4, true, 0, INT_MIN, INT_MAX, KyField::Numeric},
    {&KySample::KeyInitLevel, -1, 1, false, 127, 0, 127, KyField::Numeric},
    {&KySample::KeyAttackRate, -1, 1, false, 99, 0, 127, KyField::Numeric},
    {&KySample::KeyAttackLevel, -1, 1, false, 63, 0, 63, KyField::Numeric},
    {&KySample::KeyDecayRate, -1, 1, false, 99, 0, 99, KyField::Numeric},
    {&KySample::KeyDecayLevel, -1, 1, false, 63, 0, 63, KyField::Numeric},
    {&KySample::KeyReleaseRate, -1, 1, false, 90, 0, 99, KyField::Numeric},
    {&KySample::KeyReleaseLevel, -1, 1, false, 0, 0, 63, KyField::Numeric},
};
const int KySample::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

// The index is the readable fine tune and the entry is the stored byte. The first and last entries
// are both 194, so fromBinary searches only up to MaxFineTune and reads 194 as 0. Not every byte
// value occurs, so the search can fail.
const quint8 KySample::finetune_convert[101] = {
    194, 196, 198, 200, 204, 206, 208, 210, 214, 216, 218, 220, 224, 226, 228, 232, 234, 236, 238, 242, 244,
    246, 248, 252, 0,   2,   6,   8,   10,  12,  16,  18,  20,  22,  26,  28,  30,  34,  36,  38,  40,  44,
    46,  48,  50,  54,  56,  58,  60,  64,  66,  68,  72,  74,  76,  78,  82,  84,  86,  88,  92,  94,  96,
    100, 102, 104, 106, 110, 112, 114, 116, 120, 122, 124, 128, 130, 132, 134, 138, 140, 142, 144, 148, 150,
    152, 154, 158, 160, 162, 166, 168, 170, 172, 176, 178, 180, 182, 186, 188, 190, 194,
};

namespace {
// SP record layout.
constexpr int SpLoopType = 4;
constexpr int SpVolume = 19;
constexpr int SpFineTune = 22;
constexpr int SpCoarseTune = 23;
constexpr int SpLoopStart = 26;
constexpr int SpWaveStart = 32;
constexpr int SpLoopEnd = 38;
constexpr int SpInitLevel = 48;
constexpr int SpAttack = 50;
constexpr int SpDecay = 52;
constexpr int SpRelease = 54;
constexpr int SpWordCount = 80;

// For example, 0x01020304 becomes the bytes 04 01 03 02, which is the number 0x02030104.
quint32 splitEncode(quint32 a)
{
    // Bytes A0, A3, A1, A2 read as one little-endian number.
    return (a & 0xFF) | ((a >> 24) & 0xFF) << 8 | ((a >> 8) & 0xFF) << 16 | ((a >> 16) & 0xFF) << 24;
}

// Undoes splitEncode: 0x02030104 gives 0x01020304 again. The mask on b1 clears the top bit, so a
// result never exceeds 0x7FFFFFFF.
quint32 splitDecode(quint32 stored)
{
    const quint32 b0 = stored & 0xFF, b1 = (stored >> 8) & 0xFF, b2 = (stored >> 16) & 0xFF,
                  b3 = (stored >> 24) & 0xFF;
    return b0 | b2 << 8 | b3 << 16 | (b1 & 0x7F) << 24;
}

// For example, 0x01020304 becomes the bytes 03 02 02 04, where the second 02 is the top byte 01
// plus one. The result is the number 0x04020203.
quint32 loopStartEncode(quint32 a)
{
    // Bytes A1, A2, A3 + 1, A0.
    return ((a >> 8) & 0xFF) | ((a >> 16) & 0xFF) << 8 | (((a >> 24) + 1) & 0xFF) << 16 | (a & 0xFF) << 24;
}

// Undoes loopStartEncode, including the added one: 0x04020203 gives 0x01020304. As in splitDecode,
// the top bit is cleared.
quint32 loopStartDecode(quint32 stored)
{
    const quint32 b0 = stored & 0xFF, b1 = (stored >> 8) & 0xFF, b2 = (stored >> 16) & 0xFF,
                  b3 = (stored >> 24) & 0xFF;
    return b3 | b0 << 8 | b1 << 16 | ((b2 - 1) & 0x7F) << 24;
}

// Pairs of byte offset and value that are the same in each record spBinary writes. None of these
// offsets belongs to a field it computes, so the order of the two steps doesn't matter.
const quint8 SpConstants[][2] = {
    {10, 0xF0}, {11, 0xB5}, {12, 0x14}, {13, 0x08}, {15, 0xFF}, {16, 0x32}, {17, 0x10}, {18, 0x04},
    {20, 0x81}, {36, 0xFF}, {37, 0xFE}, {42, 0x0E}, {43, 0x7F}, {44, 0x06}, {56, 0x01}, {57, 0x04},
    {59, 0x0F}, {60, 0x15}, {62, 0x03}, {63, 0x04}, {64, 0x10}, {66, 0x01}, {67, 0x02}, {78, 0x02},
};
} // namespace

KySample::KySample()
{
    KyFields::addChildren(*this, fields, fieldCount);
    addChild(KeyData, new KyBinaryData(-1));
}

QSharedPointer<KyObject> KySample::clone() const
{
    return QSharedPointer<KySample>::create(*this);
}

// Gives Unknown when the child is missing.
KySample::SampleType KySample::getLoopType() const
{
    return static_cast<SampleType>(KyFields::getNumeric(*this, KeyLoopType, Unknown));
}

bool KySample::setLoopType(const SampleType &value)
{
    return KyFields::setNumeric(*this, KeyLoopType, static_cast<int>(value));
}

// An empty result may mean no data or no child. spBinary has to tell these apart, so it looks up
// the child itself.
QByteArray KySample::getData() const
{
    const auto child = getChildAs<KyBinaryData>(KeyData);
    return child ? child->getBinaryData() : QByteArray();
}

bool KySample::setData(const QByteArray &value)
{
    const auto child = getChildAs<KyBinaryData>(KeyData);
    return child ? child->setBinaryData(value) : false;
}

// Halves the byte offset to count 16-bit words, then adds the base: offset 0x200 with base 0x1000
// is word 0x1100, stored as 0x00110000. An odd offset loses its last byte.
unsigned int KySample::wavAddressReadableToDsp(unsigned int byteOffset, unsigned int wordBase)
{
    return splitEncode(byteOffset / 2 + wordBase);
}

unsigned int KySample::wavAddressDspToReadable(unsigned int stored, unsigned int wordBase)
{
    return 2u * (splitDecode(stored) - wordBase);
}

// The two byte offsets are added before halving, so 3 and 5 give 4 words and not 3. With 0x200,
// 0x40 and a base of 0x1000 the word is 0x1120, stored as 0x20010011: first gets the low half,
// 0x0011, and second the high half, 0x2001.
void KySample::loopStartReadableToDsp(unsigned int a, unsigned int b, unsigned short &first,
                                      unsigned short &second, unsigned int wordBase)
{
    const quint32 stored = loopStartEncode((a + b) / 2 + wordBase);
    first = static_cast<unsigned short>(stored & 0xFFFF);
    second = static_cast<unsigned short>(stored >> 16);
}

// Reverses the steps above: 0x0011 and 0x2001 give word 0x1120, then 0x120 without the base, 0x240
// bytes, and 0x40 once a byteBase of 0x200 is taken off.
unsigned int KySample::loopStartDspToReadable(unsigned short first, unsigned short second,
                                              unsigned int byteBase, unsigned int wordBase)
{
    return 2u * (loopStartDecode(quint32(first) | quint32(second) << 16) - wordBase) - byteBase;
}

// Uses splitEncode, unlike the loop start, whose byte order differs and whose top byte is raised
// by one. Word 0x1120 is stored as 0x00110020, so first is 0x0020 and second 0x0011.
void KySample::loopEndReadableToDsp(unsigned int a, unsigned int b, unsigned short &first,
                                    unsigned short &second, unsigned int wordBase)
{
    const quint32 stored = splitEncode((a + b) / 2 + wordBase);
    first = static_cast<unsigned short>(stored & 0xFFFF);
    second = static_cast<unsigned short>(stored >> 16);
}

unsigned int KySample::loopEndDspToReadable(unsigned short first, unsigned short second,
                                            unsigned int byteBase, unsigned int wordBase)
{
    return 2u * (splitDecode(quint32(first) | quint32(second) << 16) - wordBase) - byteBase;
}

// Rounds down, so 7 bytes count as 3 words. The size must not be negative, or the cast would turn
// it into a huge number.
unsigned int KySample::sizeWavReadableToDsp(int bytes)
{
    return static_cast<unsigned int>(bytes) / 2;
}

unsigned int KySample::sizeWavDspToReadable(unsigned int words)
{
    return 2u * words;
}

// Swaps the two bytes, for example 0x7F00 to 0x007F. The swap is its own inverse, so
// initReadableToDsp does the same.
unsigned short KySample::initLevelDspToReadable(unsigned short word)
{
    return static_cast<unsigned short>((word >> 8) | (word << 8));
}

unsigned short KySample::initReadableToDsp(unsigned short level)
{
    return static_cast<unsigned short>((level >> 8) | (level << 8));
}

// In all three envelope words the rate is in bits 0 to 6 and the level in bits 7 to 12. Thus
// 0x1FE3 holds rate 99 and level 63, and the masks ignore any flags above them.
int KySample::attackRateDspToReadable(unsigned short word)
{
    return word & 0x7F;
}
int KySample::decayRateDspToReadable(unsigned short word)
{
    return word & 0x7F;
}
int KySample::releaseRateDspToReadable(unsigned short word)
{
    return word & 0x7F;
}
int KySample::attackLevelDspToReadable(unsigned short word)
{
    return (word >> 7) & 0x3F;
}
int KySample::decayLevelDspToReadable(unsigned short word)
{
    return (word >> 7) & 0x3F;
}
int KySample::releaseLevelDspToReadable(unsigned short word)
{
    return (word >> 7) & 0x3F;
}

unsigned short KySample::attackReadableToDsp(int rate, int level)
{
    return static_cast<unsigned short>((rate & 0x7F) | (level & 0x3F) << 7);
}

// Adds a flag that depends on the level: rate 99 with level 63 gives 0x5FE3, but with level 0 it
// gives 0x8063.
unsigned short KySample::decayReadableToDsp(int rate, int level)
{
    return static_cast<unsigned short>((rate & 0x7F) | (level & 0x3F) << 7 | (level != 0 ? 0x4000 : 0x8000));
}

// Sets bits 13 and 14 whatever the level, so rate 90 with level 0 gives 0x605A.
unsigned short KySample::releaseReadableToDsp(int rate, int level)
{
    return static_cast<unsigned short>((rate & 0x7F) | (level & 0x3F) << 7 | 0x6000);
}

// Only a fine or coarse tune that has no readable value makes this return null. Any other refused
// value is logged at the debug level and the sample is still returned.
QSharedPointer<KySample> KySample::fromBinary(const dsp_ip &ip, const dsp_sp &sp, const QByteArray &data)
{
    using KyFields::getLE;
    auto sample = QSharedPointer<KySample>::create();
    const quint8 *s = sp.bytes;
    bool allSet = sample->setLoopType(static_cast<SampleType>(getLE(s + SpLoopType, 2)));
    // The &= form, unlike &&, runs each setter even after an earlier one has failed.
    allSet &= sample->setVolumeAmplifier(s[SpVolume]);

    int fineTune = -1;
    for (int i = 0; i <= MaxFineTune; ++i) {
        if (finetune_convert[i] == s[SpFineTune]) {
            fineTune = i;
            break;
        }
    }
    if (fineTune < 0) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate sample:\n"
                                      << "Fine tune not found in array:" << s[SpFineTune];
        return QSharedPointer<KySample>();
    }
    allSet &= sample->setFineTune(fineTune);

    const int coarse = s[SpCoarseTune];
    // The byte is 64 minus the unity note, kept as a signed number. Note 60 is stored as 4 and
    // read by the first branch; note 100 gives -36, stored as 220, and 320 - 220 is 100 again.
    // Values from 65 to 192 fit no note and end the read.
    if (coarse <= 64) {
        allSet &= sample->setUnityNote(64 - coarse);
    } else if (coarse >= 193) {
        allSet &= sample->setUnityNote(320 - coarse);
    } else {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate sample:\n"
                                      << "Coarse tune out of bounds:" << coarse;
        return QSharedPointer<KySample>();
    }

    // Loop points are measured from the start of the wave, so the word base cancels out and isn't
    // needed here. Words 0x1100 and 0x1120 give a loop start of 0x40 bytes. A loop point one word
    // before the wave wraps around, and the cast to qint32 turns it into -2.
    const quint32 waveStart = splitDecode(getLE(s + SpWaveStart, 4));
    const quint32 loopStart = loopStartDecode(getLE(s + SpLoopStart, 4));
    const quint32 loopEnd = splitDecode(getLE(s + SpLoopEnd, 4));
    allSet &= sample->setLoopStart(static_cast<qint32>(2u * (loopStart - waveStart)));
    allSet &= sample->setLoopEnd(static_cast<qint32>(2u * (loopEnd - waveStart)));

    allSet &=
        sample->setInitLevel(initLevelDspToReadable(static_cast<unsigned short>(getLE(s + SpInitLevel, 2))));
    const auto attack = static_cast<unsigned short>(getLE(s + SpAttack, 2));
    const auto decay = static_cast<unsigned short>(getLE(s + SpDecay, 2));
    const auto release = static_cast<unsigned short>(getLE(s + SpRelease, 2));
    allSet &= sample->setAttackRate(attackRateDspToReadable(attack));
    allSet &= sample->setAttackLevel(attackLevelDspToReadable(attack));
    allSet &= sample->setDecayRate(decayRateDspToReadable(decay));
    allSet &= sample->setDecayLevel(decayLevelDspToReadable(decay));
    allSet &= sample->setReleaseRate(releaseRateDspToReadable(release));
    allSet &= sample->setReleaseLevel(releaseLevelDspToReadable(release));

    // The record stores the start note less one, so a byte of 59 means note 60. The end note is
    // stored as it is.
    allSet &= sample->setStartNote(ip.bytes[1] + 1);
    const int unity = sample->getUnityNote();
    int endNote = ip.bytes[3];
    // Limits the end note to 43 above the unity note: with unity 60, a stored 127 becomes 103. The
    // unity note must therefore be set before this point.
    if (endNote - unity > 43)
        endNote = unity + 43;
    allSet &= sample->setEndNote(endNote);
    allSet &= sample->setData(data);

    if (!allSet)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KySample::fromBinary():\n"
                                          << "an attribute was not properly set";
    return sample;
}

// The two arguments go unchanged into bytes 0 and 2, which fromBinary doesn't read, so the caller
// has to supply them each time. A missing note child gives an empty array.
QByteArray KySample::ipBinary(unsigned char first, unsigned char third) const
{
    const auto start = getChildAs<KyNumeric>(KeyStartNote);
    const auto end = getChildAs<KyNumeric>(KeyEndNote);
    if (!start || !end)
        return QByteArray();
    QByteArray out(dsp_ip::Size, '\0');
    out[0] = static_cast<char>(first);
    out[1] = static_cast<char>(start->getNumeric() - 1);
    out[2] = static_cast<char>(third);
    out[3] = static_cast<char>(end->getNumeric());
    return out;
}

QByteArray KySample::spBinary(unsigned int offset, bool formatFlag) const
{
    // Missing children fail the record; their values never do (-1 is a legal loop
    // point).
    for (int i = 0; i < fieldCount; ++i) {
        if (!getChildAs<KyNumeric>(*fields[i].key))
            return QByteArray();
    }
    const auto dataChild = getChildAs<KyBinaryData>(KeyData);
    if (!dataChild)
        return QByteArray();
    // Checked before it is used as an index into finetune_convert.
    const int fineTune = getFineTune();
    if (fineTune < 0 || fineTune > MaxFineTune) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySample::spBinary():\n"
                                      << "fine tune out of range:" << fineTune;
        return QByteArray();
    }

    dsp_sp sp;
    quint8 *s = sp.bytes;
    for (const auto &c : SpConstants)
        s[c[0]] = c[1];
    // The type written follows formatFlag alone; the sample's own LoopType value doesn't enter the
    // record.
    KyFields::putLE(s + SpLoopType, 2, formatFlag ? SND5000_OneShot : SND3000_Forward);
    s[SpVolume] = static_cast<quint8>(getVolumeAmplifier());
    s[SpFineTune] = finetune_convert[fineTune];
    s[SpCoarseTune] = static_cast<quint8>(static_cast<qint8>(64 - getUnityNote()));
    // A negative loop point works through unsigned wrapping: -1 at offset 0x200 gives 0x1FF, which
    // halves to 0xFF, one word before the wave's own 0x100.
    const quint32 loopStart = (offset + static_cast<quint32>(getLoopStart())) / 2 + WordBase;
    const quint32 loopEnd = (offset + static_cast<quint32>(getLoopEnd())) / 2 + WordBase;
    KyFields::putLE(s + SpLoopStart, 4, loopStartEncode(loopStart));
    KyFields::putLE(s + SpWaveStart, 4, splitEncode(offset / 2 + WordBase));
    KyFields::putLE(s + SpLoopEnd, 4, splitEncode(loopEnd));
    // These three bytes vary with formatFlag, so they can't be part of SpConstants.
    s[45] = formatFlag ? 0x64 : 0x46;
    s[46] = s[47] = formatFlag ? 0xFF : 0xEF;
    // Written high byte first: level 127 becomes the bytes 00 7F. fromBinary reads them as the
    // little-endian number 0x7F00 and swaps it back.
    const unsigned short init = static_cast<unsigned short>(getInitLevel());
    s[SpInitLevel] = static_cast<quint8>(init >> 8);
    s[SpInitLevel + 1] = static_cast<quint8>(init & 0xFF);
    KyFields::putLE(s + SpAttack, 2, attackReadableToDsp(getAttackRate(), getAttackLevel()));
    KyFields::putLE(s + SpDecay, 2, decayReadableToDsp(getDecayRate(), getDecayLevel()));
    KyFields::putLE(s + SpRelease, 2, releaseReadableToDsp(getReleaseRate(), getReleaseLevel()));
    KyFields::putLE(s + SpWordCount, 4, sizeWavReadableToDsp(dataChild->getBinaryData().size()));
    return QByteArray(reinterpret_cast<const char *>(s), dsp_sp::Size);
}

KY_DEFINE_DEBUG_OPERATORS(KySample)
