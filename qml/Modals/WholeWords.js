.pragma library

// A word joiner after each hyphen inside a word: a wrapped text keeps the product words whole
// ("di-zorurev", never "di-" at a line's end and "zorurev" on the next). Markup is left as it is;
// the text reads the same, only its line breaks change.
function keep(text) {
    if (typeof text !== "string" || text.indexOf("-") < 0) {
        return text
    }
    return text.replace(/(<[^>]*>)|(\w)-(?=\w)/g, function (match, tag, letter) {
        return tag ? tag : letter + "-\u2060"
    })
}

// The line breaks the program wrote ("\n") as a rich text shows them: such a text reads a
// line break as a space, and ran a body's sentences together.
function withBreaks(text) {
    return typeof text === "string" ? text.replace(/\r?\n/g, "<br>") : text
}
