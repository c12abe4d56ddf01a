import QtQuick 2.15
import "../Modals"

// The line under a name field that says why what was typed cannot be kept (StoredName.js);
// hidden while the name is fine. A dialog's label, so a dialog loaded on its own shows it too.
ShellLabel {
    property string refusal: ""

    objectName: "nameRefusal"
    visible: refusal !== ""
    text: refusal
    color: "red"
    fontPointSize: 11
    wrapMode: Text.Wrap
}
