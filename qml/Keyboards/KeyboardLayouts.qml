pragma Singleton
import QtQuick 2.15
import CppClasses 1.0

// The fixed key layouts of the instrument models, generated once from the rules of the
// grids. Every function hands out a fresh copy that the caller may change freely.
QtObject {
    id: root

    // Going down the grid, rows follow the cycle of thirds.
    readonly property var letterCycle: ["c", "e", "g", "b", "d", "f", "a"]
    readonly property var naturalPitch: ({ "c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11 })
    readonly property var pitchNames: ["c", "c♯", "d", "e♭", "e", "f", "f♯", "g", "a♭", "a", "b♭", "b"]

    property Component keyComponent: Component { KeyData {} }
    property Component layoutComponent: Component { KeyboardLayout {} }

    // Each layout is generated the first time it is asked for and kept: a page that shows no
    // instrument generates the empty one alone, and an instrument's views only their own.
    // Generating all of them with the first page took a quarter of the window's building.
    property var generated: ({})

    function generatedLayout(name) {
        var layout = generated[name]
        if (!layout) {
            layout = generate(name)
            generated[name] = layout
        }
        return layout
    }

    function generate(name) {
        switch (name) {
        case "right": return build(noteRows(17, 0, true, false, false), 17)
        case "rightMirrored": return build(noteRows(17, 0, false, false, false), 17)
        case "left": return build(noteRows(17, 4, false, false, false), 17)
        case "leftMirrored": return build(noteRows(17, 4, true, false, false), 17)
        case "rightS": return build(noteRows(10, 0, true, true, false), 10)
        case "rightSMirrored": return build(noteRows(10, 0, false, true, false), 10)
        case "leftS": return build(noteRows(10, 4, false, true, false), 10)
        case "leftSMirrored": return build(noteRows(10, 4, true, true, false), 10)
        case "loopsL": return build(loopRows([3, 4, 3, 4, 3, 4, 3], [1, 0, 1, 0, 1, 0, 1], false), 7)
        case "loopsLMirrored": return build(loopRows([3, 4, 3, 4, 3, 4, 3], [1, 0, 1, 0, 1, 0, 1], true), 7)
        case "loopsS": return build(loopRows([3, 2, 3, 2, 3, 2, 3], [0, 1, 0, 1, 0, 1, 0], false), 7)
        case "loopsSMirrored": return build(loopRows([3, 2, 3, 2, 3, 2, 3], [0, 1, 0, 1, 0, 1, 0], true), 7)
        case "full": return build(noteRows(38, 0, true, false, true), 38)
        }
        return build([], 0)
    }

    function emptyKeyboardLayout() { return generatedLayout("empty").getCopy() }
    function rightKeyboardLayout() { return generatedLayout("right").getCopy() }
    function rightKeyboardLayoutMirrored() { return generatedLayout("rightMirrored").getCopy() }
    function leftKeyboardLayout() { return generatedLayout("left").getCopy() }
    function leftKeyboardLayoutMirrored() { return generatedLayout("leftMirrored").getCopy() }
    function rightKeyboardSLayout() { return generatedLayout("rightS").getCopy() }
    function rightKeyboardSLayoutMirrored() { return generatedLayout("rightSMirrored").getCopy() }
    function leftKeyboardSLayout() { return generatedLayout("leftS").getCopy() }
    function leftKeyboardSLayoutMirrored() { return generatedLayout("leftSMirrored").getCopy() }
    function loopsLayout() { return generatedLayout("loopsL").getCopy() }
    function loopsLayoutMirrored() { return generatedLayout("loopsLMirrored").getCopy() }
    function loopsSLayout() { return generatedLayout("loopsS").getCopy() }
    function loopsSLayoutMirrored() { return generatedLayout("loopsSMirrored").getCopy() }
    function fullKeyboardLayout() { return generatedLayout("full").getCopy() }

    // Alterations a row of this letter holds, in rising pitch (-2 = double flat).
    function alterations(letter, sModel) {
        if (letter === "e" || letter === "b")
            return sModel ? [-1, 0] : [-2, -1, 0, 1]
        if (letter === "f")
            return sModel ? [0, 1] : [-1, 0, 1, 2]
        return [-1, 0, 1]
    }

    function alterationText(alteration) {
        if (alteration < 0)
            return alteration === -2 ? "♭♭" : "♭"
        if (alteration > 0)
            return alteration === 2 ? "♯♯" : "♯"
        return ""
    }

    function isMajorThird(from, to) {
        return (from === "c" && to === "e") || (from === "g" && to === "b") || (from === "f" && to === "a")
    }

    // Rows of key descriptions; positions are in half key spacings.
    function noteRows(rowCount, firstLetter, sharpRight, sModel, byPitch) {
        var rows = []
        var naturalPos = 0
        var naturalMidi = 0
        var minPos = Infinity
        for (var r = 0; r < rowCount; ++r) {
            var letter = letterCycle[(firstLetter + r) % 7]
            if (r > 0) {
                var previous = letterCycle[(firstLetter + r - 1) % 7]
                var major = isMajorThird(previous, letter)
                naturalPos += major ? 1 : -1
                naturalMidi += major ? 4 : 3
            }
            var alts = alterations(letter, sModel)
            var keys = []
            for (var i = 0; i < alts.length; ++i) {
                var s = naturalPos + 2 * alts[i]
                var x = sharpRight ? s : -s
                minPos = Math.min(minPos, x)
                keys.push({
                    "pos": x,
                    "alteration": alts[i],
                    "pitch": naturalMidi + alts[i],
                    "name": letter + alterationText(alts[i]),
                    "color": alts[i] === 0 ? (letter === "c" ? HexagonalKey.Orange : HexagonalKey.Green) : HexagonalKey.White
                })
            }
            rows.push(keys)
        }
        var result = []
        var nextId = 0
        for (r = 0; r < rows.length; ++r) {
            var row = rows[r]
            // Ids count in rising pitch, which is the order the row was built in.
            for (i = 0; i < row.length; ++i)
                row[i].keyId = byPitch ? row[i].pitch : nextId++
            var leftToRight = row.slice().sort(function (a, b) { return a.pos - b.pos })
            var offset = leftToRight[0].pos - minPos
            for (i = 0; i < leftToRight.length; ++i) {
                var key = leftToRight[i]
                if (byPitch && (key.pitch < 1 || key.pitch > 127))
                    continue
                result.push({
                    "keyId": key.keyId,
                    "row": r,
                    "column": i,
                    "offset": offset,
                    "color": key.color,
                    "name": byPitch ? pitchNames[key.pitch % 12] + (Math.floor(key.pitch / 12) - 1) : key.name
                })
            }
        }
        return result
    }

    function loopRows(counts, offsets, mirrored) {
        var result = []
        var nextId = 0
        for (var t = 0; t < counts.length; ++t) {
            var rowKeys = []
            for (var l = 0; l < counts[t]; ++l)
                rowKeys.push({ "keyId": nextId++, "name": (t + 1) + "." + (l + 1) })
            if (mirrored)
                rowKeys.reverse()
            for (var c = 0; c < rowKeys.length; ++c) {
                result.push({
                    "keyId": rowKeys[c].keyId,
                    "row": t,
                    "column": c,
                    "offset": offsets[t],
                    "color": HexagonalKey.White,
                    "name": rowKeys[c].name
                })
            }
        }
        return result
    }

    function build(descriptions, rows) {
        var layout = layoutComponent.createObject(root)
        var keys = []
        for (var i = 0; i < descriptions.length; ++i) {
            var d = descriptions[i]
            keys.push(keyComponent.createObject(layout, {
                "keyId": d.keyId, "row": d.row, "column": d.column,
                "offset": d.offset, "color": d.color, "name": d.name
            }))
        }
        layout.keys = keys
        layout.rows = rows
        return layout
    }
}
