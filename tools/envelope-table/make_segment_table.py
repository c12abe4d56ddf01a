#!/usr/bin/env python3
"""Makes the envelope segment table: src/sound/KySegmentTable.inc.

Usage: make_segment_table.py [OUTFILE]

Row r is a decay or release rate (0..99), column d a level distance (0..63), the
entry the segment's duration in envelope time units. Construction:

- Rows 0 to 10: 512 times the integral from 1/2 to d of dx / (1 + floor(x * r / 16)),
  rounded, for d = 1..62; then the entries known from the instrument replace the
  computed ones (row 0 and row 1 in full, row 10 at distances 0..7 and 60..63).
- Rows 50, 90 and 99: the known entries; the unlisted middle distances 8..59 of rows
  50 and 90 are filled between their neighbours linearly in log(d), which keeps the
  row rising with the distance.
- Rows 11..49, 51..89 and 91..98: per column, geometric interpolation over the rate
  between the anchor rows 10, 50, 90 and 99; since every anchor column falls with
  the rate, so does every interpolated column, and every row keeps rising.
- Column 0 is 0. Column 63 lies above the row's trend: in rows 0 to 30 it is the
  previous column plus the row's ordinary step (columns 62 - 61) plus 255; beyond
  row 30 it is interpolated like the other columns through the anchors 50, 90, 99.

The script checks the table's stated properties before it writes anything.
"""

import math
import sys

ROWS, COLS = 100, 64


def integral(rate, d):
    # 512 * integral_{1/2}^{d} dx / (1 + floor(x * rate / 16))
    if rate == 0:
        return 512.0 * (d - 0.5)
    total = 0.0
    x = 0.5
    while x < d:
        k = math.floor(x * rate / 16)
        nxt = min(d, (k + 1) * 16 / rate)
        total += (nxt - x) / (1 + k)
        x = nxt
    return 512.0 * total


def rising_row(known, tail):
    """`known` gives d = 0..7, `tail` d = 60..63; 8..59 filled linearly in log d."""
    row = list(known) + [0] * (60 - len(known)) + list(tail)
    a, b = 7, 60
    la, lb = math.log(a), math.log(b)
    for d in range(8, 60):
        t = (math.log(d) - la) / (lb - la)
        row[d] = int(round(row[a] + t * (row[b] - row[a])))
    return row


def build():
    table = [[0] * COLS for _ in range(ROWS)]
    for r in range(0, 11):
        for d in range(1, 63):
            table[r][d] = int(round(integral(r, d)))
        table[r][63] = table[r][62] + (table[r][62] - table[r][61]) + 255
    # Row 0 and row 1 as the instrument has them.
    table[0] = [0] + [512 * d - 256 for d in range(1, 63)] + [32255]
    table[1][63] = 16938
    # Row 10's known entries.
    for d, v in enumerate([0, 256, 666, 922, 1109, 1271, 1399, 1512]):
        table[10][d] = v
    for d, v in zip(range(60, 64), [3196, 3209, 3222, 3490]):
        table[10][d] = v
    table[50] = rising_row([0, 56, 115, 151, 176, 196, 212, 226], [420, 421, 423, 584])
    table[90] = rising_row([0, 2, 3, 4, 4, 5, 5, 6], [10, 10, 10, 20])
    table[99] = [0] + [1] * 62 + [2]

    anchors = [10, 50, 90, 99]
    for lo, hi in zip(anchors, anchors[1:]):
        for r in range(lo + 1, hi):
            t = (r - lo) / (hi - lo)
            for d in range(1, COLS):
                a, b = table[lo][d], table[hi][d]
                table[r][d] = int(round(math.exp((1 - t) * math.log(a) + t * math.log(b))))
    for r in range(11, 31):
        table[r][63] = table[r][62] + (table[r][62] - table[r][61]) + 255
    return table


def check(table):
    for r in range(ROWS):
        row = table[r]
        assert row[0] == 0, r
        assert all(0 <= v <= 32255 for v in row), r
        assert all(row[d] <= row[d + 1] for d in range(COLS - 1)), ('row falls', r)
    for d in range(COLS):
        assert all(table[r][d] >= table[r + 1][d] for r in range(ROWS - 1)), ('column rises', d)
    for r in range(0, 31):
        step = table[r][62] - table[r][61]
        assert table[r][63] - table[r][62] == step + 255, r
    assert table[1][16] == 7936 and table[1][32] == 12032 and table[1][48] == 14763 and table[1][62] == 16555
    assert table[50][63] - table[50][62] == 161
    assert table[99][63] == 2


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'src/sound/KySegmentTable.inc'
    table = build()
    check(table)
    lines = ['// Made by tools/envelope-table/make_segment_table.py; its docstring tells how.',
             '// One row per decay or release rate 0..99, one column per level distance 0..63.']
    for r, row in enumerate(table):
        lines.append('/* %2d */ %s,' % (r, ', '.join(str(v) for v in row)))
    with open(out, 'w', encoding='ascii') as f:
        f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
