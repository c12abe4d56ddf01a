import QtQuick 2.15

// The line under a name field that says why what was typed cannot be kept (StoredName.js);
// hidden while the name is fine.
KyLabel {
    property string refusal: ""

    objectName: "nameRefusal"
    visible: refusal !== ""
    text: refusal
    color: "red"
    fontPointSize: 11
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
}
