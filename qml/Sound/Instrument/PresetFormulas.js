.pragma library

// How the preset editor shows values, and its key tables. Kept apart from the views so
// that each formula can be checked on its own.

var bpmTable = (function () {
    var t = []
    for (var i = 0; i <= 20; ++i)
        t.push(5 * i)
    return t.concat([
        219, 217, 215, 212, 210, 208, 206, 204, 202, 200, 198, 196, 194, 192, 190, 189, 187, 185, 183, 181,
        179, 178, 176, 174, 172, 171, 169, 167, 166, 164, 162, 161, 159, 157, 156, 154, 153, 151, 150, 148,
        147, 145, 144, 142, 141, 140, 138, 137, 136, 134, 133, 132, 130, 129, 128, 126, 125, 124, 123, 122,
        120, 119, 118, 117, 116, 115, 114, 113, 111, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101, 101,
        100, 99, 98, 97, 96, 95, 94, 93, 93, 92, 91, 90, 89, 89, 88, 87, 86, 86, 85, 84,
        83, 83, 82, 81, 81, 80, 79, 79, 78, 77, 77, 76, 76, 75, 74, 74, 73, 73, 72, 72,
        71, 71, 70, 70, 69, 69, 68, 68, 67, 67, 66, 66, 65, 65, 65, 64, 64, 63, 63, 62,
        62, 62, 61, 61, 61, 60, 60, 60, 59, 59, 59, 58, 58, 58, 57, 57, 57, 56, 56, 56,
        56, 55, 55, 55, 54, 54, 54, 54, 53, 53, 53, 53, 52, 52, 52, 52, 51, 51, 51, 51,
        51, 50, 50, 50, 50, 50, 49, 49, 49, 49, 49, 48, 48, 48, 48, 48, 47, 47, 47, 47,
        47, 46, 46, 46, 46, 46, 46, 45, 45, 45, 45, 45, 44, 44, 44, 44, 44, 43, 43, 43,
        43, 43, 42, 42, 42, 42, 42, 41, 41, 41, 41, 41, 40, 40, 40])
})()

// The ri-diror O key id of each di-ridev I key id (right keyboard, then left).
var convTableSToL = (function () {
    var right = [0, 1, 2, 4, 5, 7, 8, 9, 11, 12, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 28, 29, 31, 32, 33]
    return right.concat(right.map(function (id) { return id + 58 }))
})()

// For each ri-diror O key id, the matching key of the other keyboard.
var convTableRightLeft = (function () {
    var runs = [[0, 9, 58], [10, 13, 68], [14, 23, 54], [24, 33, 58], [34, 37, 68], [38, 47, 54], [48, 57, 58]]
    var t = []
    for (var r = 0; r < runs.length; ++r) {
        for (var id = runs[r][0]; id <= runs[r][1]; ++id) {
            t[id] = id + runs[r][2]
            t[id + runs[r][2]] = id
        }
    }
    return t
})()

function signed(v) {
    return v > 0 ? "+" + v : "" + v
}

function percentage(value, max) {
    return Math.floor(value * 100 / max) + "%"
}

function panningText(value) {
    if (value === 0)
        return qsTr("Left")
    if (value < 64)
        return qsTr("L%1").arg(64 - value)
    if (value === 64)
        return qsTr("Center")
    if (value < 127)
        return qsTr("R%1").arg(value - 64)
    return qsTr("Right")
}

function timeText(ms) {
    if (ms < 1000)
        return qsTr("%1 ms").arg(Math.round(ms))
    return qsTr("%1 s").arg((ms / 1000).toFixed(1))
}

function octaveText(value) {
    return signed(value - 2)
}

function pitchText(value) {
    if (value === 0)
        return "0"
    if (value === 1)
        return "½"
    return "" + Math.round(value - 1)
}

function portamentoText(value) {
    if (value === 0)
        return qsTr("Poly")
    if (value === 1)
        return qsTr("Mono")
    var t
    if (value < 64)
        t = value * 360 / 64
    else if (value < 114)
        t = value * 4165 / 57 - 4280
    else if (value < 127)
        t = value * 20475 / 13 - 175498
    else
        t = 25000
    return timeText(t)
}

function attackText(value, min) {
    var t
    if (value === min)
        t = 0
    else if (value < 110)
        t = value * 1414 / 40 - 2190
    else if (value < 127)
        t = value * 3300 / 17 - 19653
    else
        t = 5000
    return timeText(t)
}

function releaseText(value, min) {
    var t
    if (value === min)
        t = 0
    else if (value < 64)
        t = value * 500 / 17 - 1382
    else if (value < 100)
        t = value * 2700 / 36 - 4300
    else
        t = value * 6800 / 27 - 21985
    return timeText(t)
}

function frequencyText(value, max) {
    var f = Math.round(value * 8000 / max)
    if (f < 1000)
        return qsTr("%1 Hz").arg(f)
    return qsTr("%1 kHz").arg((f / 1000).toFixed(1))
}

function gainText(value, max) {
    var g = Math.round(value * 24 / max - 12)
    return qsTr("%1 dB").arg(signed(g === 0 ? 0 : g))
}

function rateText(value) {
    var r
    if (value <= 64)
        r = value * 66 / 64 + 23
    else if (value < 127)
        r = value * 5711 / 63 - 5713
    else
        r = 5800
    if (r < 1000)
        return qsTr("%1 mHz").arg(Math.round(r))
    return qsTr("%1 Hz").arg((r / 1000).toFixed(1))
}

function delayTimeText(value) {
    var i = Math.round(value)
    var entry = bpmTable[Math.max(0, Math.min(255, i))]
    return i <= 20 ? qsTr("%1 ms").arg(entry) : qsTr("%1 bpm").arg(entry)
}

function roundedPercent(value, factor, max) {
    return Math.round(value * factor / max) + "%"
}

// Index of the entry of `model` (a list of {value}) whose value equals `value`; 0 when none.
function indexOfValue(model, value) {
    for (var i = 0; i < model.length; ++i) {
        if (model[i].value === value)
            return i
    }
    return 0
}
