import QtQuick 2.15
import QtGraphicalEffects 1.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// A style on the detailed map: its disc and illustration, its name pill and its stars.
Item {
    id: root
    property int styleId: 0
    property string styleName
    property bool gameAvailable: true
    property bool isNew: false
    property string nbStarsText
    property color color: "#302768"
    property url imageSource
    property size imageSourceSize
    property real imageX: 0
    property real imageY: 0
    property bool unlocked: false
    signal clicked()
    readonly property bool hovered: discArea.containsMouse || pillArea.containsMouse
    // The software renderer draws no shader effect: there a locked illustration is only faded.
    readonly property bool greysDrawn: GraphicsInfo.api !== GraphicsInfo.Software
    width: 123.84
    height: 123.84

    function hand() { MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2) }

    Rectangle {
        width: 123.84
        height: 123.84
        radius: width / 2
        color: root.color
    }
    Image {
        id: illustration
        x: root.imageX
        y: root.imageY
        width: root.imageSourceSize.width
        height: root.imageSourceSize.height
        source: root.imageSource
        sourceSize: WorldLogic.pictureSize(root.imageSourceSize.width, root.imageSourceSize.height)
        visible: (root.unlocked || !root.greysDrawn) && status === Image.Ready
        opacity: !root.gameAvailable ? 0.3 : root.unlocked || root.greysDrawn ? 1 : 0.7
    }
    Desaturate {
        x: illustration.x
        y: illustration.y
        width: illustration.width
        height: illustration.height
        source: illustration
        desaturation: 1
        visible: !root.unlocked && root.greysDrawn && illustration.status === Image.Ready
        opacity: !root.gameAvailable ? 0.3 : 0.7
    }
    KyLabel {
        anchors.centerIn: parent
        visible: !root.gameAvailable
        text: qsTr("Soon")
        font.pointSize: 23.04
        font.bold: true
        color: root.unlocked ? "#302768" : "#313131"
    }
    MouseArea {
        id: discArea
        width: 123.84
        height: 123.84
        hoverEnabled: true
        onEntered: root.hand()
        onExited: MainManager.changeCursor()
        onClicked: root.clicked()
    }

    Item {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        y: 123.84 - 4
        width: Math.max(80, nameLabel.width + 20)
        height: nameLabel.height
        Rectangle {
            width: parent.width; height: parent.height; y: 2.4; radius: height / 2
            color: !root.unlocked ? "#AAAAAA" : (root.hovered ? "#261E5B" : "#5E7AB0")
        }
        Rectangle {
            width: parent.width; height: parent.height; radius: height / 2
            color: !root.unlocked ? "#313131" : (root.hovered ? "#3D98EA" : "#302768")
        }
        Text {
            id: nameLabel
            anchors.centerIn: parent
            padding: 4
            text: root.styleName
            textFormat: Text.PlainText
            font.family: mainWindow.kyFontFamily
            font.pointSize: 13.52
            color: "white"
        }
        MouseArea {
            id: pillArea
            anchors.fill: parent
            hoverEnabled: true
            onEntered: root.hand()
            onExited: MainManager.changeCursor()
            onClicked: root.clicked()
        }
        Rectangle {
            id: starPill
            visible: root.unlocked
            anchors.horizontalCenter: parent.horizontalCenter
            y: -9.12 - height
            width: 42
            height: 16.524
            radius: height / 2
            color: root.hovered ? "#3D98EA" : "#302768"
            Row {
                id: starRow
                anchors.centerIn: parent
                spacing: 2
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8
                    source: "/img/world/Star.svg"
                    sourceSize: Qt.size(8, 8)
                }
                Text {
                    text: root.nbStarsText
                    font.family: mainWindow.kyFontFamily
                    font.pointSize: 9
                    color: "white"
                }
            }
            Text {
                x: starRow.x + starRow.width + 15
                y: starRow.y - 3.5
                visible: root.isNew
                text: "new"
                font.pointSize: 10
                color: "red"
            }
        }
    }
}
