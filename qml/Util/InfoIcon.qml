import QtQuick 2.15

// A small info sign; a click shows its text in a box at the click point.
Item {
    id: root
    property string text
    property Item onClickedContainer: parent

    width: 15
    height: 15

    Icon {
        anchors.fill: parent
        imgSrc: mainWindow.infoImg
        color: "black"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (box.visible) {
                box.visible = false
                return
            }
            var p = mapToItem(root.onClickedContainer, mouse.x, mouse.y)
            box.parent = root.onClickedContainer
            box.x = Math.max(0, Math.min(p.x, root.onClickedContainer.width - box.width))
            box.y = Math.max(0, Math.min(p.y, root.onClickedContainer.height - box.height))
            box.visible = true
        }
    }
    Rectangle {
        id: box
        visible: false
        z: 1000
        color: "#f5f5f5"
        border.width: 1
        border.color: mainWindow.generalSeparatorColor
        width: Math.min(400, label.implicitWidth + 20 + 20)
        height: label.height + 20
        KyLabel {
            id: label
            x: 10
            y: 10
            width: Math.min(implicitWidth, 400 - 40)
            wrapMode: Text.WordWrap
            textFormat: Text.StyledText
            text: qsTr("<b>Informations</b><br><br><i>%1</i>").arg(root.text)
        }
        Icon {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 3
            width: 15
            height: 15
            imgSrc: mainWindow.closeImg
            MouseArea { anchors.fill: parent; onClicked: box.visible = false }
        }
    }
}
