.pragma library

// The rules of the sample editor's views, apart from the views so that each can be
// checked on its own.

var maxRefNoteEndNoteInterval = 43

// Bounds of the loop boxes, in sample points (the record holds byte offsets). A loop spans
// at least 31 points. The lower bound of a box never passes its upper bound, and `fits`
// tells whether any loop fits the sample at all.
function loopBounds(nbSamples, loopStart, loopEnd) {
    var last = nbSamples - 1
    var startMax = Math.min(last, Math.floor(loopEnd / 2)) - 31
    var endMin = Math.floor(loopStart / 2) + 31
    var fits = nbSamples >= 32
    return {
        fits: fits,
        startMin: 0,
        startMax: Math.max(0, startMax),
        startValue: Math.floor(loopStart / 2),
        endMin: Math.max(0, Math.min(endMin, last)),
        endMax: Math.max(0, last),
        endValue: Math.floor(loopEnd / 2)
    }
}

// A fraction of the envelope boxes as stored (rounded) and as drawn (truncated).
function stored(fraction, scale) {
    return Math.round(fraction * scale)
}
function drawn(fraction, scale) {
    return Math.trunc(fraction * scale)
}

// What a click on key n does to a melodic sample's notes: the changed notes, or null.
function melodicClick(unity, start, end, n) {
    if (n < unity && n < end)
        return { startNote: n }
    if (n > unity && n > start)
        return { endNote: n - unity > maxRefNoteEndNoteInterval ? unity + maxRefNoteEndNoteInterval : n }
    return null
}

// What a double click on key n does.
function melodicDoubleClick(unity, start, end, n) {
    if (n === unity)
        return { startNote: n, endNote: n }
    var r = { unityNote: n }
    if (end - n > maxRefNoteEndNoteInterval)
        r.endNote = n + maxRefNoteEndNoteInterval
    return r
}

// Whether every URL names a .wav file; the list's drop area ignores case, the keys do not.
function allWav(urls, ignoreCase) {
    if (!urls || urls.length === 0)
        return false
    for (var i = 0; i < urls.length; ++i) {
        var u = urls[i].toString()
        if (ignoreCase)
            u = u.toLowerCase()
        if (u.slice(-4) !== ".wav")
            return false
    }
    return true
}

// Key ids of the percussion view: the right keyboard keeps its ids, the left one follows.
function percuKeyId(keyId, isLeft, length) {
    return isLeft ? keyId + length : keyId
}

// The melodic view's playable range for an octave: 60 notes from 11 + 12 x octave.
function playableRange(octave) {
    var first = 11 + 12 * octave
    return { first: first, last: first + 59 }
}

function melodicScrollRows(octave) {
    return 3 + 4 * octave - Math.floor(octave / 2)
}
