.pragma library
// With RequestListener: the paths the listener received, and a control picture that proves
// requests reach it (a view that fetched would have asked before the control was shown).

function paths(requests) {
    var result = []
    for (var i = 0; i < requests.rowCount(); ++i)
        result.push(requests.data(requests.index(i, 0)))
    return result
}

function showControl(parent, port) {
    return Qt.createQmlObject('import QtQuick 2.15; Text { textFormat: Text.RichText; text: "<img src=\\"http://127.0.0.1:'
                              + port + '/control\\" width=\\"1\\" height=\\"1\\">" }', parent, "control")
}

// A name that a view laying it out as markup would show bold and fetch from the listener.
function hostileName(port) {
    return "<b>x</b><img src=\"http://127.0.0.1:" + port + "/x\">"
}
