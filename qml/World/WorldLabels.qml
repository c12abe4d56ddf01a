import QtQuick 2.15
import "../Util"

// A world's name on the general view, its stars above it and its badge of new va-rezes.
Item {
    id: root
    property string name
    property real nameX: 0
    property real nameY: 0
    property string nbStarsText
    property int nbUpdates: 0

    KyLabel {
        id: nameLabel
        objectName: "worldName"
        x: root.nameX
        y: root.nameY
        text: root.name
        textFormat: Text.PlainText
        font.pointSize: 25.61
        font.bold: true
        color: "#261E5B"
        Rectangle {
            objectName: "worldBadge"
            // At the name's top right corner; a short name ("Sud") leaves that corner under the
            // stars box, which is wider: the badge then sits just right of the box.
            x: Math.max(parent.width - width / 2, starsBox.x + starsBox.width + 2 - parent.x)
            y: -(height - 10)
            width: 16
            height: 16
            radius: 8
            color: "red"
            visible: root.nbUpdates > 0
            Text {
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPointSize: 4
                font.pointSize: 9
                color: "white"
                text: root.nbUpdates < 100 ? root.nbUpdates : ""
            }
            MouseArea { id: badgeArea; anchors.fill: parent; hoverEnabled: true }
            KyTooltip { anchors.fill: parent; tooltip: qsTr("An update is available!") }
        }
    }
    Rectangle {
        id: starsBox
        objectName: "worldStars"
        x: nameLabel.x + (nameLabel.width - width) / 2
        y: nameLabel.y + nameLabel.height / 2 - 25 - height / 2
        width: starRow.width + 10
        height: starRow.height + 6
        color: "#30226A"
        visible: root.name !== ""
        Row {
            id: starRow
            anchors.centerIn: parent
            spacing: 3
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 10; height: 10
                source: "/img/world/Star.svg"
                sourceSize: Qt.size(10, 10)
            }
            Text {
                text: root.nbStarsText
                font.family: mainWindow.kyFontFamily
                font.pointSize: 11
                font.bold: true
                color: "white"
            }
        }
    }
}
