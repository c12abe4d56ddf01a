import QtQuick 2.15
import QtQuick.Window 2.15
import "StoredName.js" as StoredName

// The field a row's name is edited in, over the row's label. Enter or leaving the field takes
// the name typed; a name that cannot be kept (StoredName.refusal) is not taken: Enter leaves
// the field open with the reason under it, leaving the field drops it, as Escape does.
// The window losing the keys (another program, the row's own menu closing) is not leaving the
// field: what was typed is neither taken nor dropped, and the field has the keys again with
// the window.
KyTextField {
    id: field

    // false for a name the program keeps only in its own database (StoredName.refusal).
    property bool latin1: true
    // The row's name now: taking it unchanged is no rename.
    property string current

    signal renamed(string newName)

    visible: false

    function start() {
        text = current
        visible = true
        forceActiveFocus()
        selectAll()
    }

    onEditingFinished: {
        if (!visible || !Window.active)
            return
        var refused = StoredName.refusal(text, latin1) !== ""
        if (refused && activeFocus)
            return
        visible = false
        if (!refused && text !== "" && text !== current)
            renamed(text)
    }
    Keys.onEscapePressed: visible = false

    NameRefusalTip {
        y: parent.height
        refusal: field.visible ? StoredName.refusal(field.text, field.latin1) : ""
    }
}
