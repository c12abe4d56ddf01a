import QtQuick 2.15
import QtQuick.Controls 1.4

// The right-click menu of a text field or area: Cut, Copy and Paste, each usable when it can
// act (a selection, something to paste, a field that can be written). Placed inside the field;
// a Quick Controls 1 field's own menu is turned off (menu: null), as it fails on this Qt.
MouseArea {
    id: root

    // A text field or area of either Quick Controls: they share what the menu reads and calls.
    property Item field: parent
    readonly property bool writable: field !== null && !field.readOnly
    // A hidden text is never copied out of its field.
    readonly property bool hidden: field !== null && field.echoMode !== undefined && field.echoMode !== TextInput.Normal
    readonly property bool hasSelection: field !== null && field.selectedText !== ""
    readonly property alias menu: menu

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onPressed: if (field && field.enabled) field.forceActiveFocus(Qt.MouseFocusReason)
    onClicked: if (field && field.enabled) menu.popup()

    Menu {
        id: menu
        MenuItem {
            text: qsTr("Cut")
            enabled: root.writable && root.hasSelection && !root.hidden
            onTriggered: root.field.cut()
        }
        MenuItem {
            text: qsTr("Copy")
            enabled: root.hasSelection && !root.hidden
            onTriggered: root.field.copy()
        }
        MenuItem {
            text: qsTr("Paste")
            enabled: root.writable && root.field.canPaste === true
            onTriggered: root.field.paste()
        }
    }
}
