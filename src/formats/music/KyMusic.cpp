/*
 * Converts a whole music between a tree of keyed children and the fixed binary song image followed
 * by its events and optional metadata. One table describes the plain header fields and drives the
 * default values, the reading and the writing, while the leds, mixer, reverb, tracks and metadata
 * are handled by name. Reading migrates the image first, checks its size, then builds the
 * children. Writing counts the events, fills the header, lets the tracks write themselves and then
 * patches each loop with the place of its events. A null result means that the music could not be
 * converted.
 */
#include "KyMusic.h"

#include "KyArrgMetadata.h"
#include "KyGameMetadata.h"
#include "KyLogging.h"
#include "KyMixer.h"
#include "KyMusicMetadata.h"
#include "KyMusicMigration.h"
#include "KyRecordAccess.h"
#include "KyReverb.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

// Defines the key, getter and setter of one numeric child. The argument is also turned into the
// key text: Tempo gives KeyTempo with the value "Tempo", getTempo() and setTempo(). Renaming an
// argument therefore changes the key under which the child is stored.
#define KY_MUSIC_NUMERIC_IMPL(Name)                                                                          \
    const QString KyMusic::Key##Name = QStringLiteral(#Name);                                                \
    int KyMusic::get##Name() const                                                                           \
    {                                                                                                        \
        return KyRecordAccess::numeric(*this, Key##Name);                                                    \
    }                                                                                                        \
    bool KyMusic::set##Name(const int &value)                                                                \
    {                                                                                                        \
        return KyRecordAccess::setNumeric(*this, Key##Name, value);                                          \
    }
// The same for a text child, going through the string helpers of KyRecordAccess.
#define KY_MUSIC_TEXT_IMPL(Name)                                                                             \
    const QString KyMusic::Key##Name = QStringLiteral(#Name);                                                \
    QString KyMusic::get##Name() const                                                                       \
    {                                                                                                        \
        return KyRecordAccess::string(*this, Key##Name);                                                     \
    }                                                                                                        \
    bool KyMusic::set##Name(const QString &value)                                                            \
    {                                                                                                        \
        return KyRecordAccess::setString(*this, Key##Name, value);                                           \
    }

KY_MUSIC_NUMERIC_IMPL(FileVersion)
KY_MUSIC_TEXT_IMPL(OriginalSerialNumber)
KY_MUSIC_TEXT_IMPL(OriginalName)
KY_MUSIC_TEXT_IMPL(OriginalUser)
KY_MUSIC_TEXT_IMPL(OriginalUserId)
KY_MUSIC_TEXT_IMPL(LastModifSerialNumber)
KY_MUSIC_TEXT_IMPL(LastModifName)
KY_MUSIC_TEXT_IMPL(LastModifUser)
KY_MUSIC_TEXT_IMPL(LastModifUserId)
KY_MUSIC_NUMERIC_IMPL(Playhead)
KY_MUSIC_NUMERIC_IMPL(Transpose)
KY_MUSIC_NUMERIC_IMPL(State)
KY_MUSIC_NUMERIC_IMPL(DirectionGyroP)
KY_MUSIC_NUMERIC_IMPL(DirectionGyroR)
KY_MUSIC_NUMERIC_IMPL(DirectionGyroY)
KY_MUSIC_NUMERIC_IMPL(ActiveAftertouch)
KY_MUSIC_NUMERIC_IMPL(ActiveSliderL)
KY_MUSIC_NUMERIC_IMPL(ActiveSliderR)
KY_MUSIC_NUMERIC_IMPL(ActiveGyroP)
KY_MUSIC_NUMERIC_IMPL(ActiveGyroR)
KY_MUSIC_NUMERIC_IMPL(ActiveGyroY)
KY_MUSIC_NUMERIC_IMPL(SongId)
KY_MUSIC_TEXT_IMPL(SongName)
KY_MUSIC_NUMERIC_IMPL(SongVersion)
KY_MUSIC_NUMERIC_IMPL(Volume)
KY_MUSIC_NUMERIC_IMPL(Tempo)
KY_MUSIC_NUMERIC_IMPL(ClickVolume)
KY_MUSIC_NUMERIC_IMPL(ReferenceTrack)
KY_MUSIC_NUMERIC_IMPL(CurrentTrack)
KY_MUSIC_NUMERIC_IMPL(Offset)
KY_MUSIC_NUMERIC_IMPL(ReferenceLoopDuration)
KY_MUSIC_NUMERIC_IMPL(Swing)
KY_MUSIC_NUMERIC_IMPL(Quantification)
KY_MUSIC_NUMERIC_IMPL(Scale)
KY_MUSIC_NUMERIC_IMPL(Tonality)
KY_MUSIC_NUMERIC_IMPL(TimeSignature)
KY_MUSIC_NUMERIC_IMPL(ReverbPreset)

const QString KyMusic::KeyLeds = QStringLiteral("Leds");
const QString KyMusic::KeyMixer = QStringLiteral("Mixer");
const QString KyMusic::KeyReverb = QStringLiteral("Reverb");
const QString KyMusic::KeyTracks = QStringLiteral("Tracks");
const QString KyMusic::KeyMetadata = QStringLiteral("Metadata");

namespace {

// Byte offsets from the start of the song for the parts that the field table does not cover. The
// total size, metadata position and event count are worked out again on each write and have no
// child of their own. The leds end where the mixer starts: 212 + 32 = 244.
constexpr int OffTotalSize = 132;
constexpr int OffMetadata = 136;
constexpr int OffTotalSample = 206;
constexpr int OffLeds = 212;
constexpr int LedsSize = 32;
constexpr int OffMixer = 244;
constexpr int MixerSize = 8;
constexpr int OffReverb = 260;
constexpr int ReverbSize = 24;
// These two count from the start of a loop, not from the start of the song.
constexpr int LoopOffAddress = 364;
constexpr int LoopOffNumSample = 368;

// Describes one header field: where it lies in the image, how it is converted, and the default and
// limits of its child. A wrong entry affects new, loaded and written musics alike, because the
// constructor, fromKyMusicBinary() and toKyMusicBinary() all walk the same table.
struct HeaderField
{
    // SignedByte keeps the sign of a single byte, Id31 drops the top bit of a four-byte value on
    // reading, and Text is a run of characters that takes its own path in each loop over the
    // table.
    enum Kind { Number, SignedByte, Id31, Text };
    // A pointer to the key, not a copy, so the table does not depend on the key strings being
    // constructed before it.
    const QString *key;
    int offset;
    // In bytes. For text it is also the size given to the KyString child and the most characters
    // written to the image.
    int width;
    Kind kind;
    // The default and the limits are used for numeric kinds; text entries leave them at 0.
    int def;
    int min;
    int max;
};

// The header fields in reading order; offsets and widths are those of music_song.
const HeaderField headerFields[] = {
    {&KyMusic::KeyFileVersion, 0, 4, HeaderField::Number, 4, INT_MIN, INT_MAX},
    {&KyMusic::KeyOriginalSerialNumber, 4, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyOriginalName, 20, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyOriginalUser, 36, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyOriginalUserId, 52, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyLastModifSerialNumber, 68, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyLastModifName, 84, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyLastModifUser, 100, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyLastModifUserId, 116, 16, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeyPlayhead, 140, 1, HeaderField::Number, 0, 0, 255},
    {&KyMusic::KeyTranspose, 141, 1, HeaderField::Number, 12, 0, 24},
    {&KyMusic::KeyState, 142, 1, HeaderField::Number, 0, 0, 255},
    {&KyMusic::KeyDirectionGyroP, 145, 1, HeaderField::SignedByte, -1, -1, 1},
    {&KyMusic::KeyDirectionGyroR, 146, 1, HeaderField::SignedByte, -1, -1, 1},
    {&KyMusic::KeyDirectionGyroY, 147, 1, HeaderField::SignedByte, -1, -1, 1},
    {&KyMusic::KeyActiveAftertouch, 148, 2, HeaderField::Number, 0, 0, 65535},
    {&KyMusic::KeyActiveSliderL, 150, 2, HeaderField::Number, 0, 0, 65535},
    {&KyMusic::KeyActiveSliderR, 152, 2, HeaderField::Number, 0, 0, 65535},
    {&KyMusic::KeyActiveGyroP, 154, 2, HeaderField::Number, 0, 0, 65535},
    {&KyMusic::KeyActiveGyroR, 156, 2, HeaderField::Number, 0, 0, 65535},
    {&KyMusic::KeyActiveGyroY, 158, 2, HeaderField::Number, 0, 0, 65535},
    {&KyMusic::KeySongId, 160, 4, HeaderField::Id31, 0, INT_MIN, INT_MAX},
    {&KyMusic::KeySongName, 164, 32, HeaderField::Text, 0, 0, 0},
    {&KyMusic::KeySongVersion, 196, 4, HeaderField::Id31, 0, INT_MIN, INT_MAX},
    {&KyMusic::KeyVolume, 200, 1, HeaderField::Number, 127, 0, 127},
    {&KyMusic::KeyTempo, 201, 1, HeaderField::Number, 120, 40, 208},
    {&KyMusic::KeyClickVolume, 202, 1, HeaderField::Number, 0, 0, 127},
    {&KyMusic::KeyReferenceTrack, 203, 1, HeaderField::Number, 0, 0, 7},
    {&KyMusic::KeyCurrentTrack, 204, 1, HeaderField::Number, 0, 0, 7},
    {&KyMusic::KeyOffset, 205, 1, HeaderField::Number, 0, 0, 255},
    {&KyMusic::KeyReferenceLoopDuration, 208, 4, HeaderField::Number, 0, INT_MIN, INT_MAX},
    {&KyMusic::KeySwing, 254, 1, HeaderField::Number, 0, 0, 255},
    {&KyMusic::KeyQuantification, 255, 1, HeaderField::Number, 0, 0, 255},
    {&KyMusic::KeyScale, 256, 1, HeaderField::Number, 1, 0, 9},
    {&KyMusic::KeyTonality, 257, 1, HeaderField::Number, 1, 0, 23},
    {&KyMusic::KeyTimeSignature, 258, 1, HeaderField::Number, 3, 0, 4},
    {&KyMusic::KeyReverbPreset, 259, 1, HeaderField::Number, 0, 0, 127},
};

// Takes numeric fields only: every width other than 1 or 2 is read as four bytes, which would be
// wrong for text. A byte 0xFF gives -1 for a SignedByte and 255 for a Number; four bytes of 0xFF
// give 2147483647 for an Id31.
int readField(const HeaderField &field, const quint8 *song)
{
    const quint8 *p = song + field.offset;
    switch (field.width) {
    case 1:
        return field.kind == HeaderField::SignedByte ? static_cast<qint8>(*p) : *p;
    case 2:
        return KyBytes::u16(p);
    default:
        return field.kind == HeaderField::Id31 ? static_cast<int>(KyBytes::u32(p) & 0x7FFFFFFFu)
                                               : KyBytes::i32(p);
    }
}

// The counterpart of readField(), where the width alone decides. The mask turns a direction of -1
// into 0xFF, which reads back as -1. An Id31 value is written without masking its top bit.
void writeField(const HeaderField &field, quint8 *song, int value)
{
    quint8 *p = song + field.offset;
    if (field.width == 1)
        *p = static_cast<quint8>(value & 0xFF);
    else if (field.width == 2)
        KyBytes::setU16(p, static_cast<quint32>(value));
    else
        KyBytes::setU32(p, static_cast<quint32>(value));
}

void logFailure(const char *reason)
{
    qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic\n" << reason;
}

} // namespace

KyMusic::KyMusic()
    : KyMusic(true)
{}

// Creates every child except the metadata, so that the accessors find something to work on. With
// withTracks false the track array starts empty, which spares the loader from building default
// tracks that it replaces anyway.
KyMusic::KyMusic(bool withTracks)
{
    // Holds the single value 0, which lies between the limits -1 and 1 of a direction but is not a
    // direction.
    static const QVector<int> nothing{0};
    for (const HeaderField &field : headerFields) {
        if (field.kind == HeaderField::Text) {
            addChild(*field.key, QSharedPointer<KyString>::create(field.width));
        } else {
            // The constructor takes the maximum before the minimum, the reverse of their order in
            // the table.
            auto numeric = QSharedPointer<KyNumeric>::create(field.def, field.width, field.max, field.min);
            if (field.kind == HeaderField::SignedByte)
                numeric->setForbiddenValues(nothing);
            addChild(*field.key, numeric);
        }
    }
    addChild(KeyLeds, QSharedPointer<KyBinaryData>::create(LedsSize));
    addChild(KeyMixer, QSharedPointer<KyMixer>::create());
    addChild(KeyReverb, QSharedPointer<KyReverb>::create());
    auto tracks = QSharedPointer<KyArray<KyTrack>>::create(MUSIC_NB_TRACKS);
    for (int i = 0; withTracks && i < MUSIC_NB_TRACKS; ++i)
        tracks->append(QSharedPointer<KyTrack>::create());
    addChild(KeyTracks, tracks);
    // No "Metadata" key until metadata is set: a null child would make the
    // record's JSON form unreadable (fromJson could never succeed).
}

QSharedPointer<KyObject> KyMusic::clone() const
{
    return QSharedPointer<KyMusic>::create(*this);
}

// Starts from a music with default children and parses into it; if parsing fails, that half-filled
// music is dropped and null is returned.
KyMusicPtr KyMusic::fromJson(const QJsonObject &object)
{
    auto music = KyMusicPtr::create();
    if (!music->parseJson(object)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to parse json:" << object;
        return {};
    }
    return music;
}

// Builds a music from a song image, its samples and separate metadata bytes. The size covers the
// song and its events but not the metadata. Structural problems, such as a wrong size or an
// unreadable track, return null, while a header field that refuses its value is only logged.
KyMusicPtr KyMusic::fromKyMusicBinary(s_total_buffer &image, int size, const QByteArray &metadataBytes)
{
    quint8 *song = image.song.data;
    // Has to run before any field is read, because it is given the image itself to bring to the
    // current layout.
    const int upgrade = migrate_music(&image);
    if (upgrade < 0) {
        static const char *const reasons[] = {
            "upgrade failed for unknown reason",
            "upgrade failed: null pointer found",
            "upgrade failed: invalid version",
            "upgrade failed: version greater than",
            "upgrade failed: l_adress is not a multiple of MUSIC_SAMPLE_SIZE",
            "upgrade failed: sample adresses point outside sample array",
        };
        // Maps -1 to -6 onto entries 0 to 5 and any lower code onto entry 0. Code -4 gives entry
        // 3, whose text ends in "greater than" and is completed with the current version number.
        const int index = (upgrade >= -6) ? -upgrade - 1 : 0;
        if (upgrade == -4)
            qCWarning(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic\n"
                                         << reasons[index] << MUSIC_CURRENT_FILE_VERSION;
        else
            qCWarning(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic\n" << reasons[index];
    }

    const quint32 totalSample = KyBytes::u16(song + OffTotalSample);
    // Unsigned, so a size smaller than the song wraps to a huge number; the first test of the
    // condition below catches that case.
    const quint32 eventBytes = static_cast<quint32>(size) - MUSIC_SONG_SIZE;
    // The events must fill the rest exactly: with 3 events, the size has to be MUSIC_SONG_SIZE + 3
    // * MUSIC_SAMPLE_SIZE.
    if (size < MUSIC_SONG_SIZE || eventBytes != MUSIC_SAMPLE_SIZE * totalSample) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Failed to generate KyMusic\n"
            << "invalid total event size :" << eventBytes << "!=" << MUSIC_SAMPLE_SIZE * totalSample;
        return {};
    }

    auto music = KyMusicPtr(new KyMusic(false));
    const auto mixer = KyMixer::fromKyMusicBinary(KyBytes::load<FX_mix>(song + OffMixer));
    if (!mixer) {
        logFailure("the KyMixer was not properly generated");
        return {};
    }
    music->setMixer(mixer);
    const auto reverb = KyReverb::fromKyMusicBinary(KyBytes::load<FX_reverb>(song + OffReverb));
    if (!reverb) {
        logFailure("the KyReverb was not properly generated");
        return {};
    }
    music->setReverb(reverb);

    auto tracks = QSharedPointer<KyArray<KyTrack>>::create(MUSIC_NB_TRACKS);
    for (int i = 0; i < MUSIC_NB_TRACKS; ++i) {
        // Each track gets the whole sample area and the total event count, since its loops refer
        // to windows within that shared area.
        const auto track = KyTrack::fromKyMusicBinary(
            *reinterpret_cast<const music_track *>(song + MUSIC_TRACKS_OFFSET + MUSIC_TRACK_SIZE * i),
            image.samples, totalSample);
        if (!track) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic\n"
                                          << "the KyTrack" << i << "was not properly generated";
            return {};
        }
        if (!tracks->append(track)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate KyMusic\n"
                                          << "the KyTrack" << i << "was not properly appended";
            return {};
        }
    }
    music->setTracks(tracks);

    // Without metadata bytes the key stays absent, as the constructor left it.
    if (!metadataBytes.isEmpty()) {
        const auto metadata = KyMusicMetadata::fromBinary(metadataBytes);
        if (!metadata) {
            logFailure("the KyMusicMetadata was not properly generated");
            return {};
        }
        music->setMetadata(metadata);
    }

    bool ok = true;
    for (const HeaderField &field : headerFields) {
        if (field.kind == HeaderField::Text) {
            const QString text =
                KyString::fromStruct(song + field.offset, static_cast<unsigned int>(field.width));
            // The setter stands before "&& ok" so that it runs for every field, even after an
            // earlier one has failed.
            ok = KyRecordAccess::setString(*music, *field.key, text) && ok;
        } else {
            ok = KyRecordAccess::setNumeric(*music, *field.key, readField(field, song)) && ok;
        }
    }
    ok = music->setLeds(QByteArray(reinterpret_cast<const char *>(song + OffLeds), LedsSize)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyMusic::fromKyMusicBinary():\n"
                                          << "An attribute was not properly set";
    return music;
}

// Adds up the events of all loops in all tracks. A missing array, track or loop, or a negative
// loop count, gives -1 instead of a partial sum. The sum is kept in 64 bits and capped at INT_MAX.
int KyMusic::countAllEvents() const
{
    const auto tracks = getTracks();
    if (!tracks)
        return -1;
    qint64 total = 0;
    for (const auto &track : tracks->elements()) {
        const auto loops = track ? track->getLoops() : QSharedPointer<const KyArray<KyLoop>>();
        if (!loops)
            return -1;
        for (const auto &loop : loops->elements()) {
            const int n = loop ? loop->countEvents() : -1;
            if (n < 0)
                return -1;
            total += n;
        }
    }
    return static_cast<int>(qMin<qint64>(total, INT_MAX));
}

// Writes the song, then the events, then the metadata. The events are counted in a first pass
// because the buffer is sized once from that total, and a second pass lays them out. Any missing
// child or failed part returns null, so a caller never receives a partial image.
QByteArray KyMusic::toKyMusicBinary() const
{
    const int s = size();
    // Serves as an early check for missing tracks or failing sizes; the layout below uses its own
    // event count, not this value.
    if (s == -1) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "Invalid music size :" << s << ", MUSIC_SONG_SIZE=" << MUSIC_SONG_SIZE;
        return QByteArray();
    }
    const auto tracks = getTracks();
    const auto mixer = getMixer();
    const auto reverb = getReverb();
    if (!tracks || !mixer || !reverb)
        return QByteArray();

    // s_totalsample and l_numsample hold 16 bits: a larger music cannot be
    // stored, and writing it would corrupt the event area.
    const auto &trackList = tracks->elements();
    int total = 0;
    for (const auto &track : trackList) {
        const auto loops = track ? track->getLoops() : QSharedPointer<const KyArray<KyLoop>>();
        if (!loops)
            return QByteArray();
        for (const auto &loop : loops->elements()) {
            const int n = loop ? loop->countEvents() : -1;
            if (n < 0)
                return QByteArray();
            // Each loop is checked before it is added, so one oversized count cannot push the int
            // total over its range.
            if (n > MUSIC_MAX_STORABLE_EVENTS) {
                qCCritical(LOG_CAT_KY_OBJECT) << "KyMusic::toKyMusicBinary():\n"
                                              << "a loop holds" << n << "events, more than the"
                                              << MUSIC_MAX_STORABLE_EVENTS << "a music can store";
                return QByteArray();
            }
            total += n;
        }
    }
    if (total > MUSIC_MAX_STORABLE_EVENTS) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMusic::toKyMusicBinary():\n"
                                      << "the music holds" << total << "events, more than the"
                                      << MUSIC_MAX_STORABLE_EVENTS << "it can store";
        return QByteArray();
    }

    QByteArray metadataBytes;
    const auto metadata = getMetadata();
    if (metadata) {
        // Prepared before the image is built, so that a metadata failure stops the work early; its
        // size is needed for the header as well.
        metadataBytes = metadata->toKyMusicBinary();
        // A metadata record that holds nothing is written as no metadata.
        if (metadataBytes.isNull() && metadata->size() != 0)
            return QByteArray();
    }

    const int eventsEnd = MUSIC_SONG_SIZE + MUSIC_SAMPLE_SIZE * total;
    // Built in a plain buffer: the compiler can then see every write lands
    // inside it, which it cannot for the data of a QByteArray.
    std::vector<quint8> image(static_cast<size_t>(eventsEnd), 0);
    quint8 *song = image.data();

    for (const HeaderField &field : headerFields) {
        if (field.kind == HeaderField::Text) {
            const QString text = KyRecordAccess::string(*this, *field.key);
            if (text.isNull())
                return QByteArray();
            // A longer text is cut to its field: 20 characters in a field of 16 keep the first 16.
            // A shorter one leaves the zero bytes of the buffer behind it, and one that fills the
            // field has no zero after it.
            const QByteArray latin = text.toLatin1().left(field.width);
            std::memcpy(song + field.offset, latin.constData(), static_cast<size_t>(latin.size()));
            continue;
        }
        const int value = KyRecordAccess::numeric(*this, *field.key);
        // Here -1 marks a missing value, so a numeric field that really holds -1 is refused too.
        // Directions are exempt because -1 is one of their two values.
        if (value == -1 && field.kind != HeaderField::SignedByte)
            return QByteArray();
        // For a direction, the child itself is looked up to tell a missing value from a real -1,
        // and the forbidden 0 is refused.
        if (field.kind == HeaderField::SignedByte && (value == 0 || !getChildAs<KyNumeric>(*field.key)))
            return QByteArray();
        writeField(field, song, value);
    }
    const QByteArray leds = getLeds();
    if (leds.isNull())
        return QByteArray();
    // Fewer than 32 bytes leave the rest at zero, and extra bytes are not copied.
    std::memcpy(song + OffLeds, leds.constData(), static_cast<size_t>(qMin(leds.size(), LedsSize)));
    const QByteArray mixerBytes = mixer->toKyMusicBinary();
    const QByteArray reverbBytes = reverb->toKyMusicBinary();
    // The copies below use fixed sizes, so a shorter array would be read past its end.
    if (mixerBytes.size() != MixerSize || reverbBytes.size() != ReverbSize)
        return QByteArray();
    std::memcpy(song + OffMixer, mixerBytes.constData(), MixerSize);
    std::memcpy(song + OffReverb, reverbBytes.constData(), ReverbSize);
    // Must be copied before the event loop, which overwrites the address and event count inside
    // each loop; in the other order, the copy would undo those values.
    const QByteArray trackBytes = tracks->toKyMusicBinary();
    if (trackBytes.isNull() || trackBytes.size() > MUSIC_NB_TRACKS * MUSIC_TRACK_SIZE)
        return QByteArray();
    std::memcpy(song + MUSIC_TRACKS_OFFSET, trackBytes.constData(), static_cast<size_t>(trackBytes.size()));

    // Lay the events out loop after loop and point each loop at its window.
    quint32 count = 0;
    quint8 *eventOut = song + MUSIC_SONG_SIZE;
    for (int i = 0; i < trackList.size() && i < MUSIC_NB_TRACKS; ++i) {
        // Used without null tests because the counting pass has already returned for any missing
        // track, loop array or loop.
        const auto loops = trackList.at(i)->getLoops();
        const auto &loopList = loops->elements();
        for (int j = 0; j < loopList.size() && j < MUSIC_NB_LOOPS; ++j) {
            const auto events = loopList.at(j)->getEvents();
            if (!events)
                return QByteArray();
            // The loops of a track start 4 bytes into it, one after the other.
            quint8 *loopBytes = song + MUSIC_TRACKS_OFFSET + MUSIC_TRACK_SIZE * i + 4 + MUSIC_LOOP_SIZE * j;
            const int n = events->count();
            KyBytes::setU16(loopBytes + LoopOffNumSample, static_cast<quint32>(n));
            // The address is a byte offset into the event area, not an index. If the first loop
            // has 3 events and the second 2, they get 0 and 3 * MUSIC_SAMPLE_SIZE. An empty loop
            // gets 0 wherever it stands.
            KyBytes::setU32(loopBytes + LoopOffAddress, n == 0 ? 0 : MUSIC_SAMPLE_SIZE * count);
            for (const auto &event : events->elements()) {
                if (!event || !event->toStruct(eventOut))
                    return QByteArray();
                eventOut += MUSIC_SAMPLE_SIZE;
            }
            count += static_cast<quint32>(n);
        }
    }
    // Tracks or loops past the seventh or fourth have no place in the image.
    if (count != static_cast<quint32>(total))
        return QByteArray();
    KyBytes::setU16(song + OffTotalSample, count);
    const bool hasMetadata = !metadataBytes.isEmpty();
    // The metadata follows the last event directly; position 0 says that there is none.
    KyBytes::setU32(song + OffMetadata, hasMetadata ? static_cast<quint32>(eventsEnd) : 0);
    KyBytes::setU32(song + OffTotalSize, static_cast<quint32>(eventsEnd + metadataBytes.size()));
    QByteArray out;
    out.reserve(eventsEnd + metadataBytes.size());
    out.append(reinterpret_cast<const char *>(song), eventsEnd);
    out.append(metadataBytes);
    return out;
}

// Adds the event sizes of all tracks to the fixed song size. Metadata with a positive size adds
// that size plus 12 bytes. A part that reports -1 makes the whole result -1, and very large sums
// are capped at INT_MAX.
int KyMusic::size() const
{
    const auto tracks = getTracks();
    if (!tracks) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KEY_MUSIC_TRACKS is NULL";
        return -1;
    }
    qint64 total = MUSIC_SONG_SIZE;
    const auto &list = tracks->elements();
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i)) {
            qCCritical(LOG_CAT_KY_OBJECT) << "track" << i << "is NULL";
            return -1;
        }
        const int s = list.at(i)->eventsSize();
        if (s == -1) {
            qCCritical(LOG_CAT_KY_OBJECT) << "track" << i << "size null";
            return -1;
        }
        total += s;
    }
    if (const auto metadata = getMetadata()) {
        const int s = metadata->size();
        if (s == -1)
            return -1;
        if (s > 0)
            total += 12 + s;
    }
    return static_cast<int>(qMin<qint64>(total, INT_MAX));
}

bool KyMusic::isEmpty() const
{
    // True when nothing is added to the fixed song size. A music without events but with metadata
    // of positive size is not empty, while one whose size() fails with -1 counts as empty.
    return size() < MUSIC_SONG_SIZE + 1;
}

QByteArray KyMusic::getLeds() const
{
    return KyRecordAccess::binary(*this, KeyLeds);
}
bool KyMusic::setLeds(const QByteArray &value)
{
    return KyRecordAccess::setBinary(*this, KeyLeds, value);
}

QSharedPointer<KyMixer> KyMusic::getMixer()
{
    return getChildAs<KyMixer>(KeyMixer);
}
QSharedPointer<const KyMixer> KyMusic::getMixer() const
{
    return getChildAs<KyMixer>(KeyMixer);
}
void KyMusic::setMixer(const QSharedPointer<KyMixer> &mixer)
{
    addChild(KeyMixer, mixer);
}
QSharedPointer<KyReverb> KyMusic::getReverb()
{
    return getChildAs<KyReverb>(KeyReverb);
}
QSharedPointer<const KyReverb> KyMusic::getReverb() const
{
    return getChildAs<KyReverb>(KeyReverb);
}
void KyMusic::setReverb(const QSharedPointer<KyReverb> &reverb)
{
    addChild(KeyReverb, reverb);
}
QSharedPointer<KyArray<KyTrack>> KyMusic::getTracks()
{
    return getChildAs<KyArray<KyTrack>>(KeyTracks);
}
QSharedPointer<const KyArray<KyTrack>> KyMusic::getTracks() const
{
    return getChildAs<KyArray<KyTrack>>(KeyTracks);
}
void KyMusic::setTracks(const QSharedPointer<KyArray<KyTrack>> &tracks)
{
    addChild(KeyTracks, tracks);
}
bool KyMusic::appendTrack(const QSharedPointer<KyTrack> &track)
{
    const auto tracks = getTracks();
    // False when the track array is missing or when it refuses the track.
    return tracks && tracks->append(track);
}
QSharedPointer<KyMusicMetadata> KyMusic::getMetadata()
{
    return getChildAs<KyMusicMetadata>(KeyMetadata);
}
QSharedPointer<const KyMusicMetadata> KyMusic::getMetadata() const
{
    return getChildAs<KyMusicMetadata>(KeyMetadata);
}
void KyMusic::setMetadata(const QSharedPointer<KyMusicMetadata> &metadata)
{
    addChild(KeyMetadata, metadata);
}

bool KyMusic::getIsKyGame() const
{
    const auto metadata = getMetadata();
    // The kind of music follows from which part its metadata holds; there is no separate flag to
    // keep in step.
    return metadata && metadata->getGameMetadata();
}

bool KyMusic::getIsKyArrg() const
{
    const auto metadata = getMetadata();
    return metadata && metadata->getArrgMetadata();
}

// Returns -1 when there is no metadata or when it has no game part; the version and star getters
// below do the same.
int KyMusic::getKyGameId() const
{
    const auto metadata = getMetadata();
    const auto game = metadata ? metadata->getGameMetadata() : QSharedPointer<const KyGameMetadata>();
    return game ? game->getGameId() : -1;
}

int KyMusic::getKyGameVersion() const
{
    const auto metadata = getMetadata();
    const auto game = metadata ? metadata->getGameMetadata() : QSharedPointer<const KyGameMetadata>();
    return game ? game->getVersion() : -1;
}

int KyMusic::getKyGameNbStars() const
{
    const auto metadata = getMetadata();
    const auto game = metadata ? metadata->getGameMetadata() : QSharedPointer<const KyGameMetadata>();
    return game ? game->getNbStars() : -1;
}

KY_DEFINE_DEBUG_OPERATORS(KyMusic)

namespace {
// Musics and the identifiers of the sounds they use travel between threads in
// queued signals under these names.
void registerMusicMetaTypes()
{
    qRegisterMetaType<KyMusicPtr>("KyMusicPtr");
    qRegisterMetaType<KyMusicConstPtr>("KyMusicConstPtr");
    qRegisterMetaType<InstrumentIdentifier>("InstrumentIdentifier");
    qRegisterMetaType<QSet<InstrumentIdentifier>>("QSet<InstrumentIdentifier>");
}
} // namespace
// Runs the registration when the program or library is loaded, so no explicit call is needed
// before the first queued signal.
Q_CONSTRUCTOR_FUNCTION(registerMusicMetaTypes)
