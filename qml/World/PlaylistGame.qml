import QtQuick 2.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// One playlist entry: its illustration, name, difficulty and stars.
Item {
    id: root
    property var game: null
    signal clicked()
    readonly property real r: mainWindow.globalRatio
    readonly property int styleId: game && game.styleId !== undefined ? game.styleId : 0
    readonly property int maxStars: WorldManager.playlistMaxStars(styleId)
    property int progressGeneration: 0
    property int assetsGeneration: 0
    readonly property bool hovered: area.containsMouse
    readonly property var difficultyWords: ({ "easy": qsTr("Easy"), "medium": qsTr("Medium"), "hard": qsTr("Hard") })
    Connections {
        target: WorldManager.userDataManager
        function onUserDataChanged() { root.progressGeneration++ }
    }
    // Tiles are built with the playlist, before its pictures arrive: an empty source first,
    // then the path again, so the picture is read once it is there (or replaced).
    Connections {
        target: WorldManager
        function onWorldAssetsChanged() {
            root.assetsGeneration = -1
            root.assetsGeneration = 1
        }
    }
    width: 350 * r
    height: content.height

    Column {
    id: content
    width: parent.width
    spacing: 10 * root.r
    Item {
        width: parent.width
        height: Math.min(196.875 * root.r, picture.implicitHeight > 0 ? width * picture.implicitHeight / Math.max(1, picture.implicitWidth) : 196.875 * root.r)
        Rectangle { anchors.fill: parent; color: "#D1EDEB"; visible: picture.status !== Image.Ready }
        Image {
            id: picture
            objectName: "playlistPicture"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            sourceSize: Qt.size(700, 700)
            cache: false
            source: root.styleId !== 0 && root.assetsGeneration >= 0
                    ? WorldManager.assetSource("/illustrations/" + root.styleId + ".jpg") : ""
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: Math.ceil(-4 * root.r)
            color: "transparent"
            border.width: Math.ceil(5 * root.r)
            border.color: "#FF2C1A"
            visible: root.hovered
        }
    }
    Item {
        width: parent.width
        height: Math.max(names.height, starBox.height)
        Row {
            id: names
            spacing: 5 * root.r
            // A long name gives way to the difficulty and the stars.
            KyLabel {
                id: nameLabel
                width: Math.min(Math.ceil(nameMetrics.advanceWidth), root.width - starBox.width - 5 * root.r
                                - names.spacing - difficultyLabel.implicitWidth)
                elide: Text.ElideRight
                text: root.game ? WorldLogic.localized(root.game.styleName, tr.locale) : ""
                textFormat: Text.PlainText
                font.bold: true
                fontPointSize: Math.max(14, 20 * root.r)
                color: root.hovered ? "#FF2C1A" : "#170F78"
            }
            TextMetrics { id: nameMetrics; font: nameLabel.font; text: nameLabel.text }
            KyLabel {
                id: difficultyLabel
                anchors.baseline: nameLabel.baseline
                text: root.game && root.difficultyWords[root.game.difficulty] !== undefined ? root.difficultyWords[root.game.difficulty] : ""
                fontPointSize: Math.max(13, 18 * root.r)
                color: root.hovered ? "#FF2C1A" : "#170F78"
            }
        }
        Rectangle {
            id: starBox
            anchors.right: parent.right
            width: starRow.width + 10
            height: starRow.height + 6
            color: "#30226A"
            Row {
                id: starRow
                anchors.centerIn: parent
                spacing: 3
                Image { anchors.verticalCenter: parent.verticalCenter; width: 10; height: 10; source: "/img/world/Star.svg"; sourceSize: Qt.size(10, 10) }
                Text {
                    text: (root.progressGeneration >= 0 ? WorldManager.playlistNbStars(root.styleId) : 0) + "/" + root.maxStars
                    font.family: mainWindow.kyFontFamily
                    font.pointSize: 11
                    font.bold: true
                    color: "white"
                }
            }
        }
    }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
        onExited: MainManager.changeCursor()
        onClicked: root.clicked()
    }
}
