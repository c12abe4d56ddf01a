/*
 * Brings an older music image up to the current layout by rewriting its bytes in place.
 * migrate_music() takes the version from the first four bytes and runs the steps from there
 * upwards: version 1 goes through all three, version 2 through the last two and version 3 through
 * the last one. The order matters, because a later step reads bytes that the one before it has
 * prepared. find_instrument() applies the same ze-vorod table to a single instrument header.
 */
#include "KyMusicMigration.h"

#include <cstring>

namespace {

// The old bytes 12 and 13 form the key together, since byte 12 alone can be ambiguous: 21 with 0
// is ID 37, while 21 with 8 is ID 38.
struct KySoundMapping
{
    quint8 oldByte12;
    quint8 oldByte13;
    quint8 newId;
    quint8 newCategory;
};

// Old identification of the factory ze-vorods and their current ID and category.
const KySoundMapping list_kysound[] = {
    {45, 0, 1, 1},    {9, 0, 2, 1},      {8, 0, 3, 1},     {114, 0, 7, 2},   {13, 0, 4, 2},
    {12, 0, 5, 2},    {11, 0, 6, 2},     {14, 0, 8, 3},    {1, 0, 9, 3},     {2, 0, 10, 3},
    {3, 0, 11, 4},    {4, 0, 12, 4},     {46, 0, 13, 4},   {98, 0, 14, 4},   {48, 0, 15, 5},
    {49, 0, 16, 5},   {50, 0, 17, 5},    {15, 0, 18, 6},   {25, 0, 19, 6},   {100, 0, 20, 6},
    {24, 0, 21, 6},   {55, 0, 23, 7},    {26, 0, 24, 7},   {27, 0, 25, 8},   {30, 0, 27, 8},
    {97, 0, 29, 9},   {6, 0, 30, 9},     {104, 0, 31, 9},  {22, 0, 36, 11},  {21, 0, 37, 11},
    {21, 8, 38, 11},  {20, 0, 39, 12},   {19, 8, 40, 12},  {19, 0, 41, 12},  {17, 0, 42, 13},
    {16, 0, 43, 13},  {18, 0, 44, 13},   {99, 0, 45, 13},  {113, 0, 48, 14}, {111, 0, 46, 14},
    {115, 0, 51, 15}, {117, 0, 49, 15},  {120, 0, 52, 15}, {102, 0, 56, 16}, {107, 0, 57, 16},
    {106, 0, 58, 16}, {7, 0, 59, 17},    {31, 0, 66, 19},  {32, 0, 67, 19},  {33, 0, 68, 19},
    {34, 0, 72, 21},  {37, 0, 69, 20},   {39, 0, 70, 20},  {40, 0, 71, 20},  {95, 0, 77, 22},
    {89, 0, 78, 22},  {56, 0, 80, 22},   {57, 0, 81, 22},  {59, 0, 84, 23},  {60, 0, 83, 23},
    {62, 0, 85, 23},  {63, 0, 86, 23},   {64, 0, 91, 23},  {66, 0, 89, 23},  {68, 0, 91, 24},
    {69, 0, 92, 24},  {127, 0, 106, 26}, {72, 0, 95, 24},  {73, 0, 64, 18},  {74, 0, 65, 18},
    {75, 0, 98, 25},  {76, 0, 99, 25},   {77, 0, 100, 25}, {79, 0, 102, 25}, {83, 0, 63, 18},
    {91, 0, 112, 29}, {92, 0, 113, 29},
};
static_assert(sizeof(list_kysound) / sizeof(list_kysound[0]) == 77, "77 factory ze-vorods");

constexpr int InstrBlockSize = 356;
constexpr int InfoSize = 64;
constexpr int LoopInstrument = 8;
// The 356-byte instrument starts at byte 8 of a loop, which puts the event address right behind it
// at 8 + 356 = 364.
constexpr int LoopAddress = 364;
constexpr int LoopNumSample = 368;

// 288 is MUSIC_TRACKS_OFFSET plus the 4 bytes ahead of a track's first loop; 4 + 4 * 372 makes up
// the track size of 1492. Track 1, loop 2 therefore starts at 288 + 1492 + 744 = 2524. Callers
// must keep track below 7 and loop below 4.
quint8 *loopAt(quint8 *song, int track, int loop)
{
    return song + 288 + 1492 * track + 372 * loop;
}

// Remaps bytes 12, 16..23 and 60..63 of an info_instr whose old bytes 12 and 13 are given.
void remapInstrument(quint8 *info, quint8 old12, quint8 old13)
{
    // Remains as the result when no row matches, and the ID bytes then keep their old content. The
    // old pair comes in as parameters because this line overwrites byte 12 before the search.
    info[12] = 0xFF;
    for (const KySoundMapping &row : list_kysound) {
        if (row.oldByte12 != old12 || row.oldByte13 != old13)
            continue;
        KyBytes::setU32(info + 20, row.newId);
        info[12] = row.newCategory;
        KyBytes::setU32(info + 16, 1);
        KyBytes::setU32(info + 60, 0);
    }
}

// Returns 0, or the -5 or -6 that migrate_music() passes on. On such a failure the loops handled
// earlier are already changed, while the version number is still the old one.
int upgradeVersion1(quint8 *song, quint8 *events)
{
    // Header size plus 8 bytes for each event: a count of 100 at byte 206 gives 10728 + 800 =
    // 11528.
    KyBytes::setU32(song + 132, MUSIC_SONG_SIZE + MUSIC_SAMPLE_SIZE * KyBytes::u16(song + 206));
    KyBytes::setU32(song + 136, 0);
    song[140] = 0;
    song[141] = 12;
    song[142] = 0;
    song[259] = 5;
    song[145] = song[146] = song[147] = 0xFF;
    std::memset(song + 148, 0, 12);
    const quint8 reverb[11] = {127, 95, 115, 0, 0, 0, 70, 0, 0, 0, 0};
    std::memcpy(song + 260, reverb, sizeof(reverb));

    for (int t = 0; t < MUSIC_NB_TRACKS; ++t) {
        for (int l = 0; l < MUSIC_NB_LOOPS; ++l) {
            quint8 *loop = loopAt(song, t, l);
            quint8 *old = loop + LoopInstrument;
            old[82] = old[83] = 0;
            old[85] = old[86] = old[87] = 0xFF;
            old[125] = 0;
            std::memset(old + 101, 0, 5);
            const quint8 autos[10] = {127, 0, 127, 0, 127, 0, 127, 64, 64, 0};
            std::memcpy(old + 126, autos, sizeof(autos));
            std::memset(old + 119, 0, 5);
            old[136] = old[137] = 0;
            // Multiplies before the integer division so that small values are not lost: 128
            // becomes 896 / 32 = 28, and 255 becomes 55.
            old[66] = static_cast<quint8>(7 * old[66] / 32);
            old[52] = old[14] != 0 ? 1 : 0;
            // A loop whose first byte is 0 has its instrument bytes converted all the same; only
            // its address, count and events are left unread.
            if (loop[0] == 0)
                continue;
            const quint32 address = KyBytes::u32(loop + LoopAddress);
            const quint32 count = KyBytes::u16(loop + LoopNumSample);
            if (address % MUSIC_SAMPLE_SIZE != 0)
                return -5;
            // The address counts bytes, the limit counts events. Address 524280 is event 65535, so
            // a count of 1 still fits and a count of 2 gives -6.
            if (static_cast<quint64>(address / MUSIC_SAMPLE_SIZE) + count > RECORD_SAMPLEBUFFERSIZE)
                return -6;
            quint8 *event = events + address;
            for (quint32 k = 0; k < count; ++k, event += MUSIC_SAMPLE_SIZE) {
                event[5] &= static_cast<quint8>(~0x08);
                // Takes old byte 67 out of the event in steps of 12, modulo 256: with 2, 60
                // becomes 36; with 255, which acts as -1, 60 becomes 72.
                if (old[14] == 0 && (event[4] == 0 || event[4] == 1))
                    event[6] = static_cast<quint8>(event[6] - 12 * old[67]);
            }
        }
    }
    return 0;
}

// Carries over a group of settings only when its old flag is set, and stores the new flag as 1
// whatever nonzero value the old one had. Otherwise the destination keeps the zeros
// upgradeVersion2() put there.
void copyIf(quint8 *preset, int onOffset, int dataOffset, const quint8 *old, int flag, int from, int length)
{
    if (old[flag] == 0)
        return;
    preset[onOffset] = 1;
    std::memcpy(preset + dataOffset, old + from, static_cast<size_t>(length));
}

void upgradeVersion2(quint8 *song)
{
    song[254] = 0;
    for (int t = 0; t < MUSIC_NB_TRACKS; ++t) {
        for (int l = 0; l < MUSIC_NB_LOOPS; ++l) {
            quint8 *block = loopAt(song, t, l) + LoopInstrument;
            quint8 old[InstrBlockSize];
            // Old and new fields overlap within the block, so the new layout is built from a copy;
            // moving bytes in place would overwrite some before they are read.
            std::memcpy(old, block, InstrBlockSize);
            std::memset(block, 0, InstrBlockSize);
            std::memcpy(block, old, InfoSize);
            remapInstrument(block, old[12], old[13]);

            quint8 *p = block + InfoSize;
            p[0] = 0x30;
            p[32] = old[64];
            p[33] = old[65];
            p[34] = old[66];
            p[35] = old[67];
            p[36] = old[73];
            p[37] = old[71];
            std::memcpy(p + 48, old + 88, 12);
            p[60] = p[61] = p[62] = 0xFF;
            p[63] = old[85];
            p[64] = old[86];
            p[65] = old[87];
            p[72] = old[68];
            p[73] = old[69];
            p[74] = old[70];
            p[108] = 64;
            p[109] = old[72];
            p[110] = old[133];
            p[111] = old[134];
            p[112] = old[135];
            // Reverses the direction of the value: the 0 left by upgradeVersion1() becomes 127.
            p[113] = static_cast<quint8>(127 - old[136]);
            p[114] = old[137];
            p[115] = old[119];
            std::memcpy(p + 116, old + 120, 4);
            p[120] = old[82];
            p[121] = old[83];
            std::memcpy(p + 122, old + 125, 8);
            p[136] = old[106];
            // The five groups fill preset bytes 150 to 195 without gap or overlap, so a changed
            // length or offset here runs into a neighbour.
            copyIf(p, 131, 158, old, 75, 236, 8);
            copyIf(p, 132, 178, old, 76, 280, 8);
            copyIf(p, 133, 150, old, 77, 200, 8);
            copyIf(p, 134, 166, old, 78, 256, 12);
            // Old flag 79 switches on two new flags, 130 here and 135 through copyIf().
            if (old[79] != 0) {
                p[130] = 1;
                copyIf(p, 135, 186, old, 79, 300, 10);
            }
        }
    }
}

void upgradeVersion3(quint8 *song)
{
    for (int t = 0; t < MUSIC_NB_TRACKS; ++t)
        for (int l = 0; l < MUSIC_NB_LOOPS; ++l) {
            // 204 is 8 + 64 + 132, the very flag upgradeVersion2() sets to 1 for old byte 76. This
            // pass has to follow that one, or migrated images would keep the 1.
            quint8 *delayOnOff = loopAt(song, t, l) + 204;
            if (*delayOnOff == 1)
                *delayOnOff = 7;
        }
}

} // namespace

int migrate_music(s_total_buffer *image)
{
    if (!image)
        return -2;
    quint8 *song = image->song.data;
    const quint32 version = KyBytes::u32(song);
    if (version == 0)
        return -3;
    if (version > static_cast<quint32>(MUSIC_CURRENT_FILE_VERSION))
        return -4;
    if (version == static_cast<quint32>(MUSIC_CURRENT_FILE_VERSION))
        return 0;
    if (version < 2) {
        const int result = upgradeVersion1(song, image->samples[0].data);
        if (result < 0)
            return result;
    }
    if (version <= 2)
        upgradeVersion2(song);
    upgradeVersion3(song);
    KyBytes::setU32(song, MUSIC_CURRENT_FILE_VERSION);
    return 0;
}

void find_instrument(info_instr &destination, const info_instr &source)
{
    std::memcpy(destination.bytes, source.bytes, sizeof(destination.bytes));
    remapInstrument(destination.bytes, source.bytes[12], source.bytes[13]);
}
