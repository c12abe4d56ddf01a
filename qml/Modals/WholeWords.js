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
