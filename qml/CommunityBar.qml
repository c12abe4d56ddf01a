import QtQuick 2.15

// A community strip that opens and folds on a click; kept for pages that want it.
Rectangle {
    id: root
    property bool opened: false
    width: 1024
    height: opened ? 100 : 20
    color: mainWindow.communityColor
    Behavior on height { NumberAnimation { duration: 150 } }
    MouseArea {
        anchors.fill: parent
        onClicked: root.opened = !root.opened
    }
}
