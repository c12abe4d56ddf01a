.pragma library
// With RequestListener: the paths the listener received, and a control picture that proves
// requests reach it (a view that fetched would have asked before the control was shown).

function paths(requests) {
    var result = []
    for (var i = 0; i < requests.rowCount(); ++i)
        result.push(requests.data(requests.index(i, 0)))
    return result
}

function showControl(parent, port, path) {
    return Qt.createQmlObject('import QtQuick 2.15; Text { textFormat: Text.RichText; text: "<img src=\\"http://127.0.0.1:'
                              + port + (path || '/control') + '\\" width=\\"1\\" height=\\"1\\">" }', parent, "control")
}

// A name that a view laying it out as markup would show bold and fetch from the listener.
function hostileName(port) {
    return "<b>x</b><img src=\"http://127.0.0.1:" + port + "/x\">"
}

// The visible text items (no fields) under `root` that show `text`, each true when it lays the
// text out as written: as wide as the same text in plain text, not as markup.
function shownAsTyped(root, text) {
    var items = []
    function walk(item) {
        if (!item || !item.visible)
            return
        if (item.text === text && item.textFormat !== undefined && item.readOnly === undefined)
            items.push(item)
        for (var i = 0; i < item.children.length; ++i)
            walk(item.children[i])
    }
    walk(root)
    return items.map(function (item) {
        var plain = Qt.createQmlObject('import QtQuick 2.15; Text { visible: false; textFormat: Text.PlainText }',
                                       root, "plain")
        plain.font = item.font
        plain.text = text
        var same = Math.abs(plain.implicitWidth - item.implicitWidth) < 1
        plain.destroy()
        return same
    })
}
