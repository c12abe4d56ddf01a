#pragma once

#include <QtEndian>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <memory>

// Byte images of the instrument's music memory. Each structure is a plain byte
// block: fields are read and written through the little-endian helpers below,
// so the structures carry no alignment or padding assumptions and may be laid
// over any byte buffer.

static constexpr int MUSIC_SONG_SIZE = 10728;
static constexpr int MUSIC_SAMPLE_SIZE = 8;
static constexpr int RECORD_SAMPLEBUFFERSIZE = 65536;
static constexpr int MUSIC_TOTAL_BUFFER_SIZE = MUSIC_SONG_SIZE + RECORD_SAMPLEBUFFERSIZE * MUSIC_SAMPLE_SIZE;
static constexpr int MUSIC_CURRENT_FILE_VERSION = 4;
// s_totalsample and l_numsample are 16 bits wide: more events cannot be stored.
static constexpr int MUSIC_MAX_STORABLE_EVENTS = 65535;

static constexpr int MUSIC_INSTR_SIZE = 356;
static constexpr int MUSIC_LOOP_SIZE = 372;
static constexpr int MUSIC_TRACK_SIZE = 1492;
static constexpr int MUSIC_NB_TRACKS = 7;
static constexpr int MUSIC_NB_LOOPS = 4;
static constexpr int MUSIC_TRACKS_OFFSET = 284;

static constexpr int ARRANGEMENT_EVENT_SIZE = 492;
static constexpr int ARRANGEMENT_MSG_SIZE = 96;
static constexpr int ARRANGEMENT_ACTION_SIZE = 4;
static constexpr int ARRANGEMENT_EXIT_CONDITION_SIZE = 8;
static constexpr int ARRANGEMENT_MAX_ACTIONS = 64;
static constexpr int ARRANGEMENT_NB_LEDS = 32;
static constexpr int KYGAME_SOUND_SIZE = 8;

struct music_sample
{
    quint8 data[MUSIC_SAMPLE_SIZE];
};
struct music_instr
{
    quint8 data[MUSIC_INSTR_SIZE];
};
struct music_loop
{
    quint8 data[MUSIC_LOOP_SIZE];
};
struct music_track
{
    quint8 data[MUSIC_TRACK_SIZE];
};
struct music_song
{
    quint8 data[MUSIC_SONG_SIZE];
};
// The working image of a whole ky-music: header followed by the event area.
struct s_total_buffer
{
    music_song song;
    music_sample samples[RECORD_SAMPLEBUFFERSIZE];
};
struct s_arrangement_msg
{
    quint8 data[ARRANGEMENT_MSG_SIZE];
};
struct s_arrangement_event_action
{
    quint8 data[ARRANGEMENT_ACTION_SIZE];
};
struct s_arrangement_exit_condition
{
    quint8 data[ARRANGEMENT_EXIT_CONDITION_SIZE];
};
struct s_arrangement_event
{
    quint8 data[ARRANGEMENT_EVENT_SIZE];
};
struct s_kygame_sound
{
    quint8 data[KYGAME_SOUND_SIZE];
};

static_assert(sizeof(s_total_buffer) == MUSIC_TOTAL_BUFFER_SIZE, "music image layout");

struct MusicImageDeleter
{
    void operator()(s_total_buffer *image) const { std::free(image); }
};
using MusicImage = std::unique_ptr<s_total_buffer, MusicImageDeleter>;

// A whole image, every byte zero (old images may point loops at events past those copied). Most
// of its half megabyte is never touched: taken zeroed from the system, its untouched pages cost
// nothing, where zeroing it by hand wrote every page on each read of thousands; null when no
// memory is left.
inline MusicImage newZeroedMusicImage()
{
    return MusicImage(static_cast<s_total_buffer *>(std::calloc(1, sizeof(s_total_buffer))));
}
static_assert(sizeof(music_track) == 1492 && sizeof(music_loop) == 372, "music track layout");

namespace KyBytes {
inline quint16 u16(const quint8 *p)
{
    return qFromLittleEndian<quint16>(p);
}
inline quint32 u32(const quint8 *p)
{
    return qFromLittleEndian<quint32>(p);
}
inline qint32 i32(const quint8 *p)
{
    return qFromLittleEndian<qint32>(p);
}
inline void setU16(quint8 *p, quint32 v)
{
    qToLittleEndian<quint16>(static_cast<quint16>(v & 0xFFFF), p);
}
inline void setU32(quint8 *p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}
inline const quint8 *at(const QByteArray &a, int offset)
{
    return reinterpret_cast<const quint8 *>(a.constData()) + offset;
}
inline quint8 *at(QByteArray &a, int offset)
{
    return reinterpret_cast<quint8 *>(a.data()) + offset;
}
// Copies a structure out of raw bytes; the caller has checked the length.
template<typename T>
inline T load(const void *p)
{
    T t;
    std::memcpy(&t, p, sizeof(T));
    return t;
}
} // namespace KyBytes
