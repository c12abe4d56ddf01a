#!/usr/bin/python3
"""Builds ze-vorod fixtures byte by byte with struct, independently of the C++.

Usage: make_fixtures.py OUTDIR
Writes one .bin file per fixture; the tests read them and compare what the
library reads and writes against them.
"""
import os
import struct
import sys

FINETUNE = [194, 196, 198, 200, 204, 206, 208, 210, 214, 216, 218, 220, 224, 226, 228, 232, 234, 236, 238,
            242, 244, 246, 248, 252, 0, 2, 6, 8, 10, 12, 16, 18, 20, 22, 26, 28, 30, 34, 36, 38, 40, 44, 46, 48,
            50, 54, 56, 58, 60, 64, 66, 68, 72, 74, 76, 78, 82, 84, 86, 88, 92, 94, 96, 100, 102, 104, 106,
            110, 112, 114, 116, 120, 122, 124, 128, 130, 132, 134, 138, 140, 142, 144, 148, 150, 152, 154, 158,
            160, 162, 166, 168, 170, 172, 176, 178, 180, 182, 186, 188, 190]

MASK_S = ([1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1,
           0, 1, 1, 1, 0, 0, 0, 0, 0, 0] + [0] * 18 +
          [1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1,
           0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0] + [0] * 16)
assert len(MASK_S) == 116 and sum(MASK_S) == 52


def info_instr(name=b'', pc=255, octave=2, user=0, ident=0, noteoff_disabled=0, category=b'', relvol=127,
               flag=0, layers=0, ipbytes=0, spbytes=0, pcm=0, itype=0, hard=0, soft=0, version=0):
    return struct.pack('<12sBxxBii4xB12sBBBHHIB3xHHi', name, pc, octave, user, ident, noteoff_disabled,
                       category, relvol, flag, layers, ipbytes, spbytes, pcm, itype, hard, soft, version)


MIXER = bytes([0x00, 0x7F, 0x5A, 0x7F, 0x40, 0x00, 0x00, 0x00])
DISTORTION = bytes([0x7F, 0x40, 0x01, 0x4F, 0x50, 0x05, 0x05, 0x00])
COMPRESSOR = bytes([127, 64, 127, 82, 84, 32, 0, 0])
EQUALIZER = bytes([127, 64, 64, 64, 64, 0, 0, 0, 0, 0, 0, 0])
DELAY = bytes([0, 0, 80, 50, 81, 60, 0, 0])


def chorus(mode):
    return bytes([mode, 0x40, 0x00, 0x4C, 0x00, 0x00, 0x2D, 0x58, 0x00, 0x00])


REVERB = bytes([0x7F, 0x5F, 0x73, 0, 0, 0, 0x46, 0, 0, 0, 0, 0]) + b'off' + bytes(9)


def preset(name=b'', **over):
    p = bytearray(292)
    p[0:32] = name.ljust(32, b'\0')[:32]
    p[32:42] = bytes([100, 64, 7, 2, 1, 102, 0, 27, 28, 0])
    p[60:66] = b'\xff' * 6
    p[108:116] = bytes([64, 2, 64, 64, 0, 127, 0, 0])
    for off in (123, 125, 127, 129):
        p[off] = 127
    p[142:150] = MIXER
    p[150:158] = DISTORTION
    p[158:166] = COMPRESSOR
    p[166:178] = EQUALIZER
    p[178:186] = DELAY
    p[186:216] = chorus(0) + chorus(1) + chorus(3)
    for off, value in over.items():
        p[int(off[1:])] = value
    return bytes(p)


def sound_instr(info, preset_num=0, presets=None, name=b''):
    presets = presets or [preset()] * 4
    return info + bytes([preset_num, 0, 0, 0]) + b''.join(presets) + name.ljust(32, b'\0') + bytes(600)


def s_note(gm=0, exclusive=255, noteoff=1, note=1, name=b'', category=b''):
    return bytes([gm, exclusive, noteoff, note]) + name.ljust(16, b'\0') + category.ljust(12, b'\0')


def split_form(a):
    return bytes([a & 0xFF, (a >> 24) & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF])


def loop_start_form(a):
    return bytes([(a >> 8) & 0xFF, (a >> 16) & 0xFF, ((a >> 24) + 1) & 0xFF, a & 0xFF])


def word(offset):
    return (offset // 2 + 0x10000) & 0xFFFFFFFF


def dsp_sp(offset, length, flag, volume=255, finetune=0, unity=1, loop_start=0, loop_end=0, init=127,
           attack=(99, 63), decay=(99, 63), release=(90, 0), loop_type=None):
    sp = bytearray(84)
    if loop_type is None:
        loop_type = 0x836C if flag else 0xC56C
    struct.pack_into('<H', sp, 4, loop_type)
    sp[10:14] = bytes([0xF0, 0xB5, 0x14, 0x08])
    sp[15:19] = bytes([0xFF, 0x32, 0x10, 0x04])
    sp[19] = volume
    sp[20] = 0x81
    sp[22] = FINETUNE[finetune]
    sp[23] = (64 - unity) & 0xFF
    sp[26:30] = loop_start_form(word(offset + loop_start))
    sp[32:36] = split_form(word(offset))
    sp[36:38] = bytes([0xFF, 0xFE])
    sp[38:42] = split_form(word(offset + loop_end))
    sp[42:45] = bytes([0x0E, 0x7F, 0x06])
    sp[45] = 0x64 if flag else 0x46
    sp[46:48] = b'\xff\xff' if flag else b'\xef\xef'
    struct.pack_into('>H', sp, 48, init)
    struct.pack_into('<H', sp, 50, attack[0] | attack[1] << 7)
    struct.pack_into('<H', sp, 52, decay[0] | decay[1] << 7 | (0x4000 if decay[1] else 0x8000))
    struct.pack_into('<H', sp, 54, release[0] | release[1] << 7 | 0x6000)
    sp[56:64] = bytes([0x01, 0x04, 0x00, 0x0F, 0x15, 0x00, 0x03, 0x04])
    sp[64:72] = bytes([0x10, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00])
    sp[72:80] = bytes([0, 0, 0, 0, 0, 0, 0x02, 0x00])
    struct.pack_into('<I', sp, 80, length // 2)
    return bytes(sp)


def pcm(n, seed):
    return bytes((seed * 7 + i * 13) & 0xFF for i in range(n))


def sound(flag, layers, mappings=True, soft=4, category_pc=5, category=b'bass', metadata=b'', name=b'Test sound'):
    """layers: list of (min_vel, max_vel, [sample dicts in stored order])."""
    L = len(layers)
    table = bytearray()
    if flag:
        table += bytes([64, L])
    for i, (_, _, samples) in enumerate(layers):
        table += bytes([len(samples), 0 if flag or i else L])
    ips, sps, data = b'', b'', b''
    N = 0
    for lo, hi, samples in layers:
        for s in samples:
            ips += bytes([lo - 1, s.get('start', 1) - 1, hi, s.get('end', 40), 0, 0])
            sps += dsp_sp(len(data), len(s['pcm']), flag, unity=s.get('unity', 40), finetune=s.get('finetune', 0),
                          loop_start=s.get('loop_start', 0), loop_end=s.get('loop_end', 0),
                          volume=s.get('volume', 255), loop_type=s.get('loop_type'))
            data += s['pcm']
            N += 1
    T = len(table)
    M = 1920 + T + 90 * N + len(data)
    maps = b''
    if mappings:
        notes_l = [s_note(gm=35 + (k % 40), note=k + 1, name=b'key %d' % k, category=b'drums')
                   for k in range(116)]
        notes_s = [s_note(gm=36 + (k % 30), exclusive=k % 3 if k % 5 == 0 else 255, noteoff=k % 2,
                          note=k + 2, name=b'S key %d' % k) for k in range(52)]
        blob_l = b''.join(notes_l)
        blob_s = b''.join(notes_s)
        maps = blob_l[1856:] + blob_l[:1856] + blob_s[832:] + blob_s[:832]
    full = M + len(maps)
    info = info_instr(name=b'dev name', pc=category_pc, category=category, flag=flag, layers=L,
                      ipbytes=(T + 6 * N) & 0xFFFF, spbytes=(84 * N) & 0xFFFF, pcm=len(data), user=42,
                      ident=123456, hard=3, soft=soft, octave=3, relvol=100, itype=1)
    header = b'INST' + struct.pack('<IHHI', full, 3, soft, M if mappings else 0) + b'META' + \
        struct.pack('<I', (full if metadata else 0)) + bytes(8)
    body = header + sound_instr(info, preset_num=2, presets=[preset(b'P%d' % i) for i in range(4)], name=name)
    body += bytes(20)
    return body + bytes(table) + ips + sps + data + maps + metadata


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def w(name, data):
        with open(os.path.join(out, name + '.bin'), 'wb') as f:
            f.write(data)

    # Default structures.
    w('info_default', info_instr())
    w('info_custom', info_instr(name=b'twelve chars', pc=17, category=b'el. percu', octave=0, user=-7,
                                ident=99, noteoff_disabled=1, relvol=0, itype=1, hard=0xFFFF, soft=4,
                                version=-3))
    w('preset_default', preset())
    w('mixer_default', MIXER)
    w('distortion_default', DISTORTION)
    w('compressor_default', COMPRESSOR)
    w('equalizer_default', EQUALIZER)
    w('delay_default', DELAY)
    w('chorus_default', chorus(0))
    w('reverb_default', REVERB)
    w('note_default', s_note())
    # A sound is never written as an empty slot (program change 255): an unknown
    # category is written as "other".
    w('soundinfo_default', sound_instr(info_instr(pc=30, category=b'other')))
    w('sp_default_5000', dsp_sp(0, 0, 1, unity=1))
    w('sp_default_3000', dsp_sp(0, 0, 0, unity=1))

    # A preset with every scalar off its default and in range, read and rewritten
    # byte for byte.
    p = bytearray(preset(b'A preset name of 32 characters!!'))
    for off, v in [(32, 5), (33, 0), (34, 127), (35, 4), (36, 0), (37, 1), (38, 15), (39, 119), (40, 0),
                   (41, 99), (60, 1), (65, 1), (72, 1), (73, 9), (74, 128), (75, 1), (108, 0), (109, 127),
                   (110, 127), (111, 46), (112, 1), (113, 0), (114, 100), (115, 1), (116, 0xF4), (117, 12),
                   (120, 8), (121, 7), (130, 3), (131, 1), (132, 7), (133, 1), (134, 1), (135, 1), (136, 1),
                   (142, 1), (149, 127), (152, 2), (200, 4)]:
        p[off] = v
    struct.pack_into('<HHHHHH', p, 48, 1, 0xFFFF, 300, 4, 5, 6)
    for i in range(32):
        p[76 + i] = (i * 37) & 0xFF
    w('preset_custom', bytes(p))

    samples_a = [dict(pcm=pcm(100, 1), start=1, end=30, unity=20, loop_start=10, loop_end=98),
                 dict(pcm=pcm(64, 2), start=31, end=70, unity=50, finetune=99, loop_start=0, loop_end=62)]
    samples_b = [dict(pcm=pcm(10, 3), start=5, end=50, unity=40, volume=12)]
    layers = [(1, 63, samples_a), (64, 127, samples_b), (1, 127, [])]
    for flag in (0, 1):
        w('sound_layout%d' % flag, sound(flag, layers))
        w('sound_layout%d_nomap' % flag, sound(flag, layers, mappings=False))
    w('sound_metadata', sound(0, layers, metadata=b'METADATA'))
    w('sound_5000_forward', sound(1, [(1, 127, [dict(pcm=pcm(20, 5), loop_type=0x846C, unity=40)])]))
    # One file layer whose samples carry two velocity pairs.
    w('sound_split_layer', split_layer_sound())
    # Old versions.
    w('sound_v3', sound(0, layers, soft=3, mappings=True))
    w('sound_v2', sound(0, [(1, 127, [dict(pcm=pcm(200, 7), unity=40, loop_start=100, loop_end=110)])], soft=2))
    w('sound_v2_longloop', sound(0, [(1, 127, [dict(pcm=pcm(200, 7), unity=40, loop_start=100,
                                                       loop_end=162)])], soft=2))
    w('sound_v2_badloop', sound(0, [(1, 127, [dict(pcm=pcm(120, 7), unity=40, loop_start=100,
                                                      loop_end=150)])], soft=2))
    w('sound_empty_slot', sound(0, layers, category_pc=255))


def split_layer_sound():
    """One file layer of two samples with the pairs (63, 127) and (0, 63)."""
    s = bytearray(sound(0, [(64, 127, [dict(pcm=pcm(8, 6), unity=40, start=1),
                                       dict(pcm=pcm(6, 7), unity=40, start=2)])], mappings=False))
    ip1 = 1920 + 2 + 6
    s[ip1] = 0
    s[ip1 + 2] = 63
    return bytes(s)


if __name__ == '__main__':
    main()
