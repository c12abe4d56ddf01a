import QtQuick 2.15
import QtQuick.Controls 2.15 as C2
import "../Util"
import "WorldLogic.js" as WorldLogic

// The style's va-rezes, one row each, with their stars and "new" marks.
Item {
    id: root
    property var gameModel: []
    property int currentSelectedGameIndex: 0
    property int progressGeneration: 0
    readonly property real r: mainWindow.globalRatio
    onGameModelChanged: currentSelectedGameIndex = 0
    Connections {
        target: WorldManager.userDataManager
        function onUserDataChanged() { root.progressGeneration++ }
    }

    Rectangle { width: parent.width; height: 1; color: "#D1D1D1" }
    ListView {
        id: list
        y: 1
        width: parent.width
        height: parent.height - 2
        clip: true
        model: root.gameModel
        C2.ScrollBar.vertical: C2.ScrollBar { policy: C2.ScrollBar.AlwaysOn }
        delegate: Rectangle {
            readonly property bool selected: index === root.currentSelectedGameIndex
            width: list.width
            height: 25 * root.r
            color: selected ? "black" : "white"
            Row {
                x: 10 * root.r
                height: parent.height
                spacing: 10 * root.r
                Item {
                    width: parent.height * 1.2
                    height: parent.height * 1.2
                    anchors.verticalCenter: parent.verticalCenter
                    // Tinted on a canvas: a shader effect draws nothing under the software renderer.
                    Canvas {
                        id: playerIcon
                        anchors.fill: parent
                        readonly property string icon: "qrc:/img/ky-player.svg"
                        readonly property color tint: selected ? "white" : "black"
                        onTintChanged: requestPaint()
                        onImageLoaded: requestPaint()
                        Component.onCompleted: loadImage(icon)
                        onPaint: {
                            var ctx = getContext("2d")
                            ctx.reset()
                            if (!isImageLoaded(icon))
                                return
                            ctx.drawImage(icon, 0, 0, width, height)
                            ctx.globalCompositeOperation = "source-in"
                            ctx.fillStyle = tint
                            ctx.fillRect(0, 0, width, height)
                        }
                    }
                }
                KyLabel {
                    id: gameName
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(nameMetrics.advanceWidth + 2, list.width / 2)
                    TextMetrics { id: nameMetrics; font: gameName.font; text: gameName.text }
                    fontPointSize: Math.max(11, 15 * root.r)
                    color: selected ? "white" : "black"
                }
                Text {
                    y: gameName.y + 2
                    visible: root.progressGeneration >= 0 && WorldManager.nbNewInGame(modelData.id) > 0
                    text: "new"
                    color: "red"
                    font.pointSize: Math.max(1, 10 * root.r)
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 10 * root.r
                height: parent.height
                spacing: 10 * root.r
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.height * 0.8; height: width
                    source: "/img/world/Star.svg"
                    sourceSize: Qt.size(width, height)
                }
                KyLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.progressGeneration >= 0
                          ? WorldLogic.rowStarsText(modelData, function (id) { return WorldManager.userDataManager.nbStars(id) }) : ""
                    fontPointSize: Math.max(11, 15 * root.r)
                    color: selected ? "white" : "black"
                }
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
                onExited: MainManager.changeCursor()
                onClicked: root.currentSelectedGameIndex = index
            }
        }
    }
    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: "#D1D1D1" }
}
