import QtQuick 2.15
import "../Modals"

// The line under a name field that says why what was typed cannot be kept (StoredName.js);
// hidden while the name is fine. A dialog's label, so a dialog loaded on its own shows it too.
//
// The dialogue or info window around it (the nearest item with a `refusalsShown` count) keeps
// its answer that takes the edits waiting while a line shows: taken, the name typed would be
// dropped without a word for the last one accepted.
ShellLabel {
    id: line
    property string refusal: ""

    property Item host: null
    property bool counted: false

    function findHost() {
        for (var item = parent; item; item = item.parent) {
            if (item.refusalsShown !== undefined)
                return item
        }
        return null
    }
    function count() {
        var shows = refusal !== ""
        if (shows === counted)
            return
        if (!host)
            host = findHost()
        if (!host)
            return
        host.refusalsShown += shows ? 1 : -1
        counted = shows
    }

    objectName: "nameRefusal"
    visible: refusal !== ""
    text: refusal
    color: "red"
    fontPointSize: 11
    wrapMode: Text.Wrap

    onRefusalChanged: count()
    Component.onCompleted: count()
    Component.onDestruction: if (counted && host) host.refusalsShown -= 1
}
