.pragma library

// Fills the placeholders %1 to %99 of a translated text in one pass. Chaining .arg() reads
// placeholders inside the values already put in: a name "Intro %2 mix" would take the next
// value. A placeholder without a value is kept.
function fill(text, values) {
    return String(text).replace(/%([0-9]{1,2})/g, function (match, digits) {
        var n = parseInt(digits, 10)
        return n >= 1 && n <= values.length ? String(values[n - 1]) : match
    })
}
