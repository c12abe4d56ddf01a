#!/usr/bin/python3
"""The peer of the MIDI export benchmark: mido writes the same file.

Reads a MIDI file, then times mido writing those tracks to a fresh buffer
`repeat` times and prints the mean seconds per write."""
import io
import sys
import time

import mido

source = mido.MidiFile(sys.argv[1])
repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 5
tracks = [mido.MidiTrack(list(track)) for track in source.tracks]
start = time.perf_counter()
for _ in range(repeat):
    out = mido.MidiFile(type=1, ticks_per_beat=source.ticks_per_beat)
    out.tracks.extend(tracks)
    out.save(file=io.BytesIO())
print((time.perf_counter() - start) / repeat)
