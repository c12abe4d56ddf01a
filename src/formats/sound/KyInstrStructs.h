#pragma once

#include <QtGlobal>

// Images of the instrument's own memory structures. They are kept as plain byte
// blocks because the instrument is little-endian and packs fields at odd offsets;
// the records read and write them field by field through their field tables, so
// nothing depends on the host compiler's struct layout.
template<int N>
struct KyRawStruct
{
    static constexpr int Size = N;
    quint8 bytes[N] = {};
};

struct info_instr : KyRawStruct<64>
{};
struct FX_mix : KyRawStruct<8>
{};
struct FX_distortion : KyRawStruct<8>
{};
struct FX_compressor : KyRawStruct<8>
{};
struct FX_equalizer : KyRawStruct<12>
{};
struct FX_delay : KyRawStruct<8>
{};
struct FX_chorus : KyRawStruct<10>
{};
struct FX_reverb : KyRawStruct<24>
{};
struct preset_instr : KyRawStruct<292>
{};
struct dsp_ip : KyRawStruct<6>
{};
struct dsp_sp : KyRawStruct<84>
{};
struct s_note : KyRawStruct<32>
{};
struct sound_instr : KyRawStruct<1868>
{};

static_assert(sizeof(info_instr) == 64, "info_instr must stay 64 bytes");
static_assert(sizeof(preset_instr) == 292, "preset_instr must stay 292 bytes");
static_assert(sizeof(dsp_sp) == 84, "dsp_sp must stay 84 bytes");
static_assert(sizeof(sound_instr) == 1868, "sound_instr must stay 1868 bytes");
