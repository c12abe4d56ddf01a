import QtQuick 2.15
import "../Util"

// The round "?" that shows the welcome modal again.
Item {
    id: root
    signal clicked(var mouse)
    readonly property real r: mainWindow.globalRatio
    width: 72 * r
    height: 72 * r + 7 * r

    Rectangle {
        width: 72 * root.r
        height: width
        y: 7 * root.r
        radius: width / 2
        color: area.containsMouse ? "white" : "#E84E1F"
    }
    Rectangle {
        width: 72 * root.r
        height: width
        radius: width / 2
        color: area.containsMouse ? "#E84E1F" : "white"
        border.width: 2 * root.r
        border.color: area.containsMouse ? "white" : "#E84E1F"
        KyLabel {
            anchors.centerIn: parent
            text: "?"
            fontPointSize: Math.max(24, 48 * root.r)
            font.bold: true
            color: area.containsMouse ? "white" : "#E84E1F"
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
        onExited: MainManager.changeCursor()
        onClicked: root.clicked(mouse)
    }
}
