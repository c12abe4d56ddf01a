.pragma library

// Where the keys of the info window's loops keyboard point in a ky-music. Rows of the layout
// alternate the loops of an even track (3 keys) and of the next odd track (4 keys on the L
// layout, 2 on the S layout); m is the length of such a pair of rows.

var KeyboardTypeL = 0
var KeyboardTypeS = 1

function rowLength(keyboardType) {
    return keyboardType === KeyboardTypeS ? 5 : 7
}

// {track, loop} of the key with this id, both counted from 0.
function loopOfKey(keyId, keyboardType) {
    var m = rowLength(keyboardType)
    var r = keyId % m
    var track = Math.floor(keyId / m) * 2 + (r >= 3 ? 1 : 0)
    return { "track": track, "loop": r >= 3 ? r - 3 : r }
}

// The loop object of a music object for a key, or null.
function loopObject(music, keyId, keyboardType) {
    if (!music || !music.tracks)
        return null
    var at = loopOfKey(keyId, keyboardType)
    var tracks = music.tracks
    if (at.track >= tracks.length || !tracks[at.track])
        return null
    var loops = tracks[at.track].loops
    return loops && at.loop < loops.length ? loops[at.loop] : null
}
