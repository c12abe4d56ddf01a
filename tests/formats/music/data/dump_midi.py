#!/usr/bin/python3
"""Prints a MIDI file as mido reads it, as JSON: the file's type and division,
then per track its messages with absolute times. Used by the MIDI export tests
as an outside reader of the files the export writes."""
import json
import sys

import mido

midi = mido.MidiFile(sys.argv[1])
tracks = []
for track in midi.tracks:
    now = 0
    messages = []
    for message in track:
        now += message.time
        entry = {'type': message.type, 'time': now}
        for field in ('channel', 'note', 'velocity', 'control', 'value', 'program', 'tempo', 'key', 'numerator',
                      'denominator', 'name'):
            if hasattr(message, field):
                entry[field] = getattr(message, field)
        messages.append(entry)
    tracks.append(messages)
print(json.dumps({'type': midi.type, 'division': midi.ticks_per_beat, 'tracks': tracks}))
