import QtQuick 2.15
import "StoredName.js" as StoredName

// The "Name for di-radud" of a ze-vorod, one rule wherever it is typed (the creation dialogue,
// the info window): the text is selected when the focus comes in, so that what is typed
// replaces it, and a name typed or pasted past the instrument's length is cut there, without the
// space a cut leaves at its end, as the name copied from the ze-vorod's name is.
KyTextField {
    id: field

    // The characters the di-radud shows.
    property int size: typeof SOUND_NAME_FOR_DEVICE_SIZE !== "undefined" ? SOUND_NAME_FOR_DEVICE_SIZE - 1 : 11
    // Where the last cut ended the text while the user goes on typing at its end: what comes
    // next is still the rest of a name too long for the instrument, and is cut as well.
    property int cutAt: -1

    selectAllOnFocus: true
    onActiveFocusChanged: cutAt = -1
    // Removed rather than set: the text keeps its binding to the ze-vorod it shows.
    onTextChanged: {
        if (text.length > size) {
            cutAt = StoredName.cutForInstrument(text, size).length
            remove(cutAt, text.length)
        } else if (cutAt >= 0 && text.length === cutAt + 1 && cursorPosition === text.length) {
            remove(cutAt, text.length)
        } else if (text.length !== cutAt) {
            cutAt = -1
        }
    }
}
