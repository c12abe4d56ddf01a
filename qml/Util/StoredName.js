.pragma library

// The names a user types that end in the instrument's formats (ze-vorod, preset, sample,
// ky-music and di-radud names) are stored as Latin-1: a character beyond it would be written
// as "?". Such a name is refused while it is typed, with the reason, rather than mangled on
// the way to the file. A name of only spaces is refused too: its row would look empty.
// An empty name is left to each field, which has its own answer for it.

function fitsLatin1(text) {
    var s = String(text)
    for (var i = 0; i < s.length; ++i) {
        // An emoji's two UTF-16 halves are both beyond 0xFF.
        if (s.charCodeAt(i) > 0xFF)
            return false
    }
    return true
}

function onlySpaces(text) {
    var s = String(text)
    return s.length > 0 && s.trim().length === 0
}

// Why `text` cannot be kept as a name, or "" when it can. `latin1` false for a name the
// program keeps only in its own database, where any character is stored as it is.
function refusal(text, latin1) {
    if (latin1 !== false && !fitsLatin1(text))
        return qsTr("Only Latin-1 characters can be stored in this name.")
    if (onlySpaces(text))
        return qsTr("A name cannot be made only of spaces.")
    return ""
}

// A name the di-radud shows: a space at its end cannot be seen there, and the name read back
// from the instrument would not be the one typed.
function endsInSpace(text) {
    return /\s$/.test(String(text))
}

function instrumentNameRefusal(text) {
    var reason = refusal(text)
    if (reason === "" && endsInSpace(text))
        return qsTr("A name cannot end with a space.")
    return reason
}

// `text` cut to `size` characters for the di-radud, without the spaces the cut leaves at its end.
function cutForInstrument(text, size) {
    return String(text).substring(0, size).replace(/\s+$/, "")
}
