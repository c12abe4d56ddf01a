/*
 * Converts between the 100-byte song block of a music header and a record with a child for each
 * value. The fields table drives both directions for the plain numbers, while the name, the LEDs
 * and the mixer are handled on their own. Reading is lenient: a value its child refuses is logged
 * and the record is still returned, and only a mixer that cannot be built gives null. Writing is
 * strict: one missing value turns the whole result into an empty array.
 */
#include "KySongInfo.h"

#include "KyLogging.h"
#include "KyMixer.h"
#include "KyRecordAccess.h"

#include <climits>
#include <cstring>

const QString KySongInfo::KeySongId = QStringLiteral("SongId");
const QString KySongInfo::KeySongName = QStringLiteral("SongName");
const QString KySongInfo::KeySongVersion = QStringLiteral("SongVersion");
const QString KySongInfo::KeyReferenceTrack = QStringLiteral("ReferenceTrack");
const QString KySongInfo::KeyReferenceLoopDuration = QStringLiteral("ReferenceLoopDuration");
const QString KySongInfo::KeyCurrentTrack = QStringLiteral("CurrentTrack");
const QString KySongInfo::KeyVolume = QStringLiteral("Volume");
const QString KySongInfo::KeyTempo = QStringLiteral("Tempo");
const QString KySongInfo::KeyOffset = QStringLiteral("Offset");
const QString KySongInfo::KeyClickVolume = QStringLiteral("ClickVolume");
const QString KySongInfo::KeyMixer = QStringLiteral("Mixer");
const QString KySongInfo::KeyScale = QStringLiteral("Scale");
const QString KySongInfo::KeyTonality = QStringLiteral("Tonality");
const QString KySongInfo::KeyTimeSignature = QStringLiteral("TimeSignature");
const QString KySongInfo::KeyReverbPreset = QStringLiteral("ReverbPreset");
const QString KySongInfo::KeyLeds = QStringLiteral("Leds");
const QString KySongInfo::KeyQuantification = QStringLiteral("Quantification");

namespace {
constexpr int NameOffset = 4;
constexpr int NameSize = 32;
constexpr int LedsOffset = 52;
constexpr int LedsSize = 32;
constexpr int MixerOffset = 84;
constexpr int MixerSize = 8;

// Ties a numeric child to its place in the block. The key is held by address, so the table does
// not depend on the static strings being constructed before it.
struct Field
{
    const QString *key;
    int offset; // in the block
    int width;  // bytes in the block
    bool id31;  // bit 31 cleared on reading
};

// Reading and writing order of the numeric fields.
const Field fields[] = {
    {&KySongInfo::KeySongId, 0, 4, true},           {&KySongInfo::KeySongVersion, 36, 4, true},
    {&KySongInfo::KeyReferenceTrack, 43, 1, false}, {&KySongInfo::KeyReferenceLoopDuration, 48, 4, false},
    {&KySongInfo::KeyCurrentTrack, 44, 1, false},   {&KySongInfo::KeyVolume, 40, 1, false},
    {&KySongInfo::KeyTempo, 41, 1, false},          {&KySongInfo::KeyClickVolume, 42, 1, false},
    {&KySongInfo::KeyOffset, 45, 1, false},         {&KySongInfo::KeyScale, 96, 1, false},
    {&KySongInfo::KeyTonality, 97, 1, false},       {&KySongInfo::KeyTimeSignature, 98, 1, false},
    {&KySongInfo::KeyReverbPreset, 99, 1, false},   {&KySongInfo::KeyQuantification, 95, 1, false},
};
} // namespace

// The children have to exist before a setter runs, because KyRecordAccess writes into an existing
// child and returns false without one. A new numeric field needs a child here as well as a row in
// fields, or reading and writing will pass it by.
KySongInfo::KySongInfo()
{
    addChild(KeySongId, new KyNumeric(0));
    addChild(KeySongName, new KyString(NameSize));
    addChild(KeySongVersion, new KyNumeric(0));
    addChild(KeyVolume, new KyNumeric(127, 1, 127, 0));
    addChild(KeyTempo, new KyNumeric(120, 1, 208, 40));
    addChild(KeyClickVolume, new KyNumeric(0, 1, 127, 0));
    addChild(KeyReferenceTrack, new KyNumeric(0, 1, 7, 0));
    addChild(KeyCurrentTrack, new KyNumeric(0, 1, 7, 0));
    addChild(KeyOffset, new KyNumeric(0, 1, 255, 0));
    addChild(KeyReferenceLoopDuration, new KyNumeric(0));
    addChild(KeyLeds, new KyBinaryData(LedsSize));
    addChild(KeyMixer, new KyMixer());
    addChild(KeyQuantification, new KyNumeric(0));
    addChild(KeyScale, new KyNumeric(1, 1, 9, 0));
    addChild(KeyTonality, new KyNumeric(1, 1, 23, 0));
    addChild(KeyTimeSignature, new KyNumeric(3, 1, 4, 0));
    addChild(KeyReverbPreset, new KyNumeric(0, 1, 127, 0));
}

QSharedPointer<KyObject> KySongInfo::clone() const
{
    return QSharedPointer<KySongInfo>::create(*this);
}

QSharedPointer<KySongInfo> KySongInfo::fromKyMusicBinary(const music_song &header)
{
    const quint8 *block = header.data + BlockOffset;
    auto info = QSharedPointer<KySongInfo>::create();
    // Comes first because it is the one part that can make the result null; nothing else needs to
    // be read in that case.
    const auto mixer = KyMixer::fromKyMusicBinary(KyBytes::load<FX_mix>(block + MixerOffset));
    if (!mixer) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KySongInfo::fromKyMusicBinary():\n"
                                      << "the KyMixer was not properly generated";
        return {};
    }
    info->setMixer(mixer);
    bool ok = info->setSongName(KyString::fromStruct(block + NameOffset, NameSize));
    for (const Field &field : fields) {
        const quint8 *p = block + field.offset;
        // A one-byte field is read as 0 to 255, a four-byte field as a signed number.
        int value = field.width == 1 ? *p : KyBytes::i32(p);
        // With bit 31 cleared the value cannot be negative, so it is never mistaken for the -1 of
        // a missing child: 0xFFFFFFFF becomes 0x7FFFFFFF.
        if (field.id31)
            value = static_cast<int>(KyBytes::u32(p) & 0x7FFFFFFFu);
        // The setter stands before the && so that it runs even after an earlier refusal. The other
        // way round, one refused value would leave the later fields at their defaults.
        ok = KyRecordAccess::setNumeric(*info, *field.key, value) && ok;
    }
    ok = info->setLeds(QByteArray(reinterpret_cast<const char *>(block + LedsOffset), LedsSize)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KySongInfo::fromKyMusicBinary():\n"
                                          << "an attribute was not properly set";
    return info;
}

QByteArray KySongInfo::toKyMusicBinary() const
{
    // The zeros remain in bytes 46, 47 and 92 to 94, which no child covers. Bytes 46 and 47 are
    // header bytes 206 and 207, where the migration finds the event count, so this block does not
    // carry that count.
    QByteArray out(BlockSize, '\0');
    const auto mixer = getMixer();
    const QByteArray mixerBytes = mixer ? mixer->toKyMusicBinary() : QByteArray();
    // A mixer of another length would make replace() shift the bytes behind it and so break the
    // fixed offsets used below.
    if (mixerBytes.size() != MixerSize)
        return QByteArray();
    out.replace(MixerOffset, MixerSize, mixerBytes);
    const QString name = getSongName();
    // A null name means that the child is missing. An empty name that is not null passes and
    // leaves its 32 bytes at zero.
    if (name.isNull())
        return QByteArray();
    // Latin-1 uses one byte for each character, so a text of 40 is cut to 32 bytes and has no
    // closing zero, while a shorter one is followed by zeros.
    const QByteArray latin = name.toLatin1().left(NameSize);
    out.replace(NameOffset, latin.size(), latin);
    for (const Field &field : fields) {
        const int value = KyRecordAccess::numeric(*this, *field.key);
        // A child that really holds -1 cannot be told from a missing one, and stops the writing
        // too.
        if (value == -1)
            return QByteArray();
        quint8 *p = KyBytes::at(out, field.offset);
        if (field.width == 1)
            *p = static_cast<quint8>(value & 0xFF);
        else
            KyBytes::setU32(p, static_cast<quint32>(value));
    }
    const QByteArray leds = getLeds();
    if (leds.isNull())
        return QByteArray();
    // Longer data is cut and shorter data leaves zeros behind it: 20 bytes fill the first 20 and
    // the last 12 stay 0. As many bytes are replaced as put in, so the block keeps its length.
    const QByteArray ledBytes = leds.left(LedsSize);
    out.replace(LedsOffset, ledBytes.size(), ledBytes);
    return out;
}

// Builds the getter and setter of one numeric value by pasting the name into get, set and Key. The
// name must therefore match a Key constant and the two declarations in the class exactly.
#define KY_SONG_INFO_NUMERIC(Name)                                                                           \
    int KySongInfo::get##Name() const                                                                        \
    {                                                                                                        \
        return KyRecordAccess::numeric(*this, Key##Name);                                                    \
    }                                                                                                        \
    bool KySongInfo::set##Name(const int &value)                                                             \
    {                                                                                                        \
        return KyRecordAccess::setNumeric(*this, Key##Name, value);                                          \
    }
KY_SONG_INFO_NUMERIC(SongId)
KY_SONG_INFO_NUMERIC(SongVersion)
KY_SONG_INFO_NUMERIC(ReferenceTrack)
KY_SONG_INFO_NUMERIC(ReferenceLoopDuration)
KY_SONG_INFO_NUMERIC(CurrentTrack)
KY_SONG_INFO_NUMERIC(Volume)
KY_SONG_INFO_NUMERIC(Tempo)
KY_SONG_INFO_NUMERIC(Offset)
KY_SONG_INFO_NUMERIC(ClickVolume)
KY_SONG_INFO_NUMERIC(Scale)
KY_SONG_INFO_NUMERIC(Tonality)
KY_SONG_INFO_NUMERIC(TimeSignature)
KY_SONG_INFO_NUMERIC(ReverbPreset)
KY_SONG_INFO_NUMERIC(Quantification)

QString KySongInfo::getSongName() const
{
    return KyRecordAccess::string(*this, KeySongName);
}
bool KySongInfo::setSongName(const QString &value)
{
    return KyRecordAccess::setString(*this, KeySongName, value);
}
// Gives a null array when the child is missing, which toKyMusicBinary() tells apart from one that
// is merely empty.
QByteArray KySongInfo::getLeds() const
{
    return KyRecordAccess::binary(*this, KeyLeds);
}
bool KySongInfo::setLeds(const QByteArray &value)
{
    return KyRecordAccess::setBinary(*this, KeyLeds, value);
}
QSharedPointer<KyMixer> KySongInfo::getMixer()
{
    return getChildAs<KyMixer>(KeyMixer);
}
QSharedPointer<const KyMixer> KySongInfo::getMixer() const
{
    return getChildAs<KyMixer>(KeyMixer);
}
// Gives no result to check. If no KyMixer can be found under the key afterwards, toKyMusicBinary()
// returns an empty array.
void KySongInfo::setMixer(const QSharedPointer<KyMixer> &mixer)
{
    addChild(KeyMixer, mixer);
}

KY_DEFINE_DEBUG_OPERATORS(KySongInfo)
