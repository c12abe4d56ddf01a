import QtQuick 2.15
import "../Util"

// A pill that loads one va-reze: the world manager then asks for the instrument and slot. Tab
// reaches it; Enter or Space presses it.
Item {
    id: root
    property int gameId: 0
    property color colorButton: "#E9281C"
    property string text: ""
    readonly property real r: mainWindow.globalRatio

    function press() {
        WorldManager.loadGame(root.gameId)
    }

    height: 60 * r + 8 * r
    width: 150 * r
    activeFocusOnTab: visible
    Keys.onReturnPressed: root.press()
    Keys.onEnterPressed: root.press()
    Keys.onSpacePressed: root.press()

    Rectangle {
        width: parent.width
        height: 60 * r
        y: 8 * r
        radius: height / 2
        color: root.colorButton
    }
    Rectangle {
        width: parent.width
        height: 60 * r
        radius: height / 2
        color: area.containsMouse ? "#FF8243" : "white"
        border.width: 2
        border.color: root.colorButton
        KyLabel {
            anchors.centerIn: parent
            text: root.text
            fontPointSize: Math.max(14, 21 * root.r)
            font.bold: true
            color: area.containsMouse ? "white" : root.colorButton
        }
        FocusFrame {
            shown: root.activeFocus
            radius: height / 2
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
        onExited: MainManager.changeCursor()
        onClicked: root.press()
    }
}
