import QtQuick 2.15

// Back from the detailed map to the general one.
Image {
    id: root
    signal clicked(var mouse)
    readonly property real r: mainWindow.globalRatio
    width: 72 * r
    height: 79 * r
    source: area.containsMouse ? "/img/world/ZoomOutHovered.svg" : "/img/world/ZoomOut.svg"
    sourceSize: Qt.size(72, 79)
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
        onExited: MainManager.changeCursor()
        onClicked: root.clicked(mouse)
    }
}
