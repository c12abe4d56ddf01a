import QtQuick 2.15
import "../Util"

// The va-reze page takes the whole window; its map comes with the games world.
Rectangle {
    id: root
    signal back()
    color: mainWindow.generalBgColor

    Rectangle {
        id: backButton
        x: 20
        y: 20
        width: 50
        height: 50
        radius: 25
        color: backArea.containsMouse ? mainWindow.worldColor : mainWindow.generalBgColor
        border.width: 2
        border.color: mainWindow.worldColor
        Icon {
            anchors.centerIn: parent
            width: 28
            height: 28
            imgSrc: mainWindow.backImg
            color: backArea.containsMouse ? "white" : mainWindow.worldColor
        }
        MouseArea {
            id: backArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.back()
        }
        KyTooltip { anchors.fill: parent; tooltip: qsTr("Back") }
    }
    KyLabel {
        anchors.centerIn: parent
        text: "va-reze"
        fontPointSize: 40
        font.bold: true
        color: mainWindow.worldColor
    }
}
