#!/usr/bin/python3
"""Builds the ky-music, bundle and va-reze fixtures of the music format tests.

Written from the file layouts alone, without the C++ code: old images of file
versions 1, 2 and 3 with the version-4 image their upgrade must give, bundles
and va-reze files in both byte orders. Run it from anywhere; it writes next to
itself and is deterministic.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SONG = 10728
LOOP0 = 288  # first byte of loop 0 of track 0

# old (byte 12, byte 13) -> (new id, new category): the table of factory ze-vorods
TABLE = {
    (45, 0): (1, 1), (9, 0): (2, 1), (8, 0): (3, 1), (114, 0): (7, 2), (13, 0): (4, 2),
    (12, 0): (5, 2), (11, 0): (6, 2), (14, 0): (8, 3), (1, 0): (9, 3), (2, 0): (10, 3),
    (3, 0): (11, 4), (4, 0): (12, 4), (46, 0): (13, 4), (98, 0): (14, 4), (48, 0): (15, 5),
    (49, 0): (16, 5), (50, 0): (17, 5), (15, 0): (18, 6), (25, 0): (19, 6), (100, 0): (20, 6),
    (24, 0): (21, 6), (55, 0): (23, 7), (26, 0): (24, 7), (27, 0): (25, 8), (30, 0): (27, 8),
    (97, 0): (29, 9), (6, 0): (30, 9), (104, 0): (31, 9), (22, 0): (36, 11), (21, 0): (37, 11),
    (21, 8): (38, 11), (20, 0): (39, 12), (19, 8): (40, 12), (19, 0): (41, 12), (17, 0): (42, 13),
    (16, 0): (43, 13), (18, 0): (44, 13), (99, 0): (45, 13), (113, 0): (48, 14), (111, 0): (46, 14),
    (115, 0): (51, 15), (117, 0): (49, 15), (120, 0): (52, 15), (102, 0): (56, 16), (107, 0): (57, 16),
    (106, 0): (58, 16), (7, 0): (59, 17), (31, 0): (66, 19), (32, 0): (67, 19), (33, 0): (68, 19),
    (34, 0): (72, 21), (37, 0): (69, 20), (39, 0): (70, 20), (40, 0): (71, 20), (95, 0): (77, 22),
    (89, 0): (78, 22), (56, 0): (80, 22), (57, 0): (81, 22), (59, 0): (84, 23), (60, 0): (83, 23),
    (62, 0): (85, 23), (63, 0): (86, 23), (64, 0): (91, 23), (66, 0): (89, 23), (68, 0): (91, 24),
    (69, 0): (92, 24), (127, 0): (106, 26), (72, 0): (95, 24), (73, 0): (64, 18), (74, 0): (65, 18),
    (75, 0): (98, 25), (76, 0): (99, 25), (77, 0): (100, 25), (79, 0): (102, 25), (83, 0): (63, 18),
    (91, 0): (112, 29), (92, 0): (113, 29),
}


def loop_at(track, loop):
    return LOOP0 + 1492 * track + 372 * loop


def u16(b, o, v):
    struct.pack_into('<H', b, o, v & 0xFFFF)


def u32(b, o, v):
    struct.pack_into('<I', b, o, v & 0xFFFFFFFF)


def crc16(data):
    """CRC-16/X.25 bit by bit (reflected 0x1021, init and final XOR 0xFFFF)."""
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


assert crc16(b'123456789') == 0x906E


def old_image(version):
    """An image of the given old version with three non-empty loops."""
    img = bytearray(SONG + 8 * 5)
    u32(img, 0, version)
    img[4:4 + 6] = b'SN1234'
    img[164:164 + 8] = b'Old song'
    img[140] = 77  # playhead, reset by the version-1 step
    img[141] = 3
    img[142] = 9
    img[145:148] = b'\x01\x01\x01'
    img[148:160] = bytes(range(1, 13))
    img[200] = 100  # volume
    img[201] = 90  # tempo
    img[254] = 33  # swing, cleared by the version-2 step
    img[259] = 44
    img[260:284] = bytes(range(100, 124))
    u16(img, 206, 5)
    u32(img, 208, 96)
    for t in range(7):
        for l in range(4):
            block = loop_at(t, l) + 8
            for k in range(64, 356):
                img[block + k] = (k * 7 + t * 3 + l) & 0xFF
            img[block:block + 12] = b'Loop%d%d' % (t, l) + bytes(6)
            img[block + 12] = 1 + t  # unmatched old identification by default
            img[block + 13] = 0
            img[block + 14] = 0
            u32(img, block + 16, 500 + t)
            u32(img, block + 20, 600 + l)
            u32(img, block + 60, 9)
            if version == 3:
                img[block + 72 + 132] = 1 if (t + l) % 2 == 0 else 2
    # track 0 loop 0: harmonic, octave byte 2, matched factory sound 21/8
    a = loop_at(0, 0)
    img[a] = 1
    img[a + 8 + 12], img[a + 8 + 13], img[a + 8 + 67] = 21, 8, 2
    u32(img, a + 364, 0)
    u16(img, a + 368, 3)
    # track 1 loop 2: percussion (old byte 14 set), factory sound 99/0
    b = loop_at(1, 2)
    img[b] = 2
    img[b + 8 + 12], img[b + 8 + 13], img[b + 8 + 14], img[b + 8 + 67] = 99, 0, 5, 3
    u32(img, b + 364, 24)
    u16(img, b + 368, 2)
    # an empty loop with a wild window: never looked at
    c = loop_at(6, 3)
    img[c] = 0
    u32(img, c + 364, 12)
    u16(img, c + 368, 60000)
    events = [(0, 1, 0x0F, 60, 100), (16, 3, 0x08, 10, 5), (32, 0, 0x09, 0x80 | 61, 0),
              (0, 1, 0x0C, 36, 90), (48, 0, 0x0C, 36, 0)]
    for k, (time, control, canal, b6, value) in enumerate(events):
        struct.pack_into('<iBBBB', img, SONG + 8 * k, time, control, canal, b6, value)
    return img


def upgrade(src):
    """The version-4 image of an old image, step by step."""
    img = bytearray(src)
    v = struct.unpack_from('<I', img, 0)[0]
    if v < 2:
        u32(img, 132, SONG + 8 * struct.unpack_from('<H', img, 206)[0])
        u32(img, 136, 0)
        img[140], img[141], img[142], img[259] = 0, 12, 0, 5
        img[145:148] = b'\xff\xff\xff'
        img[148:160] = bytes(12)
        img[260:271] = bytes([127, 95, 115, 0, 0, 0, 70, 0, 0, 0, 0])
        for t in range(7):
            for l in range(4):
                L = loop_at(t, l)
                o = L + 8
                img[o + 82] = img[o + 83] = 0
                img[o + 85] = img[o + 86] = img[o + 87] = 0xFF
                img[o + 125] = 0
                img[o + 101:o + 106] = bytes(5)
                img[o + 126:o + 136] = bytes([127, 0, 127, 0, 127, 0, 127, 64, 64, 0])
                img[o + 119:o + 124] = bytes(5)
                img[o + 136] = img[o + 137] = 0
                img[o + 66] = (7 * img[o + 66]) // 32
                img[o + 52] = 1 if img[o + 14] else 0
                if img[L] == 0:
                    continue
                addr = struct.unpack_from('<I', img, L + 364)[0]
                n = struct.unpack_from('<H', img, L + 368)[0]
                for k in range(n):
                    e = SONG + addr + 8 * k
                    img[e + 5] &= 0xF7
                    if img[o + 14] == 0 and img[e + 4] in (0, 1):
                        img[e + 6] = (img[e + 6] - 12 * img[o + 67]) % 256
    if v <= 2:
        img[254] = 0
        for t in range(7):
            for l in range(4):
                o = loop_at(t, l) + 8
                old = bytes(img[o:o + 356])
                img[o:o + 356] = bytes(356)
                img[o:o + 64] = old[:64]
                img[o + 12] = 0xFF
                if (old[12], old[13]) in TABLE:
                    new_id, cat = TABLE[(old[12], old[13])]
                    u32(img, o + 20, new_id)
                    img[o + 12] = cat
                    u32(img, o + 16, 1)
                    u32(img, o + 60, 0)
                p = o + 64
                img[p] = 0x30
                for dst, srcb in ((32, 64), (33, 65), (34, 66), (35, 67), (36, 73), (37, 71)):
                    img[p + dst] = old[srcb]
                img[p + 48:p + 60] = old[88:100]
                img[p + 60:p + 63] = b'\xff\xff\xff'
                img[p + 63:p + 66] = old[85:88]
                img[p + 72:p + 75] = old[68:71]
                img[p + 108] = 64
                img[p + 109] = old[72]
                img[p + 110:p + 113] = old[133:136]
                img[p + 113] = (127 - old[136]) % 256
                img[p + 114] = old[137]
                img[p + 115] = old[119]
                img[p + 116:p + 120] = old[120:124]
                img[p + 120], img[p + 121] = old[82], old[83]
                img[p + 122:p + 130] = old[125:133]
                img[p + 136] = old[106]
                for flag, on, dst, src, n in ((75, 131, 158, 236, 8), (76, 132, 178, 280, 8), (77, 133, 150, 200, 8),
                                              (78, 134, 166, 256, 12), (79, 135, 186, 300, 10)):
                    if old[flag]:
                        img[p + on] = 1
                        img[p + dst:p + dst + n] = old[src:src + n]
                if old[79]:
                    img[p + 130] = 1
    for t in range(7):
        for l in range(4):
            d = loop_at(t, l) + 204
            if img[d] == 1:
                img[d] = 7
    u32(img, 0, 4)
    return img


def game_payload(events, version=3):
    """A GAME payload: grade 2, stars 1/2/3, version 7, game id 4242, two system sounds."""
    head = bytearray(76)
    struct.pack_into('<iI', head, 0, 2, len(events))
    struct.pack_into('<HHHii', head, 10, 1, 2, 3, 7, 4242)
    struct.pack_into('<ii', head, 36, 11, 1)
    struct.pack_into('<ii', head, 44, 12, 1)
    return bytes(head) + b''.join(events)


def game_event(index, count):
    e = bytearray(492)
    e[0:6] = b'Step %d' % index
    e[96] = 255
    struct.pack_into('<HHH', e, 98, index + 1 if index + 1 < count else 0xFFFF, max(index - 1, 0),
                     index + 1 if index + 1 < count else 0xFFFF)
    struct.pack_into('<I', e, 192, 2)
    e[196:204] = bytes([1, 2, 3, 4, 2, 0, 0, 120])
    struct.pack_into('<iHH', e, 452, 3, 4, 0)
    e[460:492] = bytes(range(32))
    return bytes(e)


def v4_music_with_game():
    img = upgrade(old_image(3))[:SONG + 40]
    payload = game_payload([game_event(i, 3) for i in range(3)])
    meta = struct.pack('<4sII', b'META', 1, 12 + len(payload)) + struct.pack('<4sII', b'GAME', 3, len(payload))
    meta += payload
    u32(img, 136, len(img))
    u32(img, 132, len(img) + len(meta))
    return bytes(img) + meta


def chunk_file(magic, chunks, big_endian):
    e = '>' if big_endian else '<'
    out = magic + struct.pack(e + 'i', 1 if magic == b'KYGM' else 2)
    if big_endian:
        out = magic + b'\x00\x00\x00\x01'
    for ctype, data in chunks:
        out += ctype + struct.pack(e + 'i', len(data)) + data + struct.pack(e + 'H', crc16(data))
    return out


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def main():
    for v in (1, 2, 3):
        old = old_image(v)
        write('music_v%d.kymusic' % v, bytes(old))
        write('music_v%d_upgraded.bin' % v, bytes(upgrade(old)))
    plain = bytes(upgrade(old_image(3)))
    garbage_sound = b'not a ze-vorod at all' * 3
    for big in (False, True):
        suffix = 'be' if big else 'le'
        write('bundle_%s.kymusic' % suffix, chunk_file(b'KYMB', [(b'KMSC', plain), (b'KSND', garbage_sound)], big))
        write('game_%s.kygame' % suffix,
              chunk_file(b'KYGM', [(b'KMSC', v4_music_with_game()), (b'SKSM', garbage_sound)], big))


if __name__ == '__main__':
    main()
