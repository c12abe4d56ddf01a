.pragma library

// Links in texts from outside (profiles, descriptions, web pages) leave the program only when
// they are web or mail addresses; any other kind (javascript:, file:, a program's own scheme)
// is logged and ignored.
var openableSchemes = ["http", "https", "mailto"]

function isOpenable(link) {
    var match = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(String(link))
    return match !== null && openableSchemes.indexOf(match[1].toLowerCase()) !== -1
}

// Opens the link in the system's browser or mail program; false when it was ignored.
function openExternally(link) {
    if (!isOpenable(link)) {
        console.warn("Link ignored:", String(link))
        return false
    }
    return Qt.openUrlExternally(link)
}
