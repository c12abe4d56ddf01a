import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Util"

// The playlist's order: by name, date or difficulty.
ComboBox {
    id: root
    readonly property real r: mainWindow.globalRatio
    readonly property string currentKey: model.get(currentIndex) ? model.get(currentIndex).key : "name"
    readonly property real textSize: Math.max(13, 18 * mainWindow.fontPointSizeFactor * r)
    width: Math.max(150, 200 * r)
    height: 46 * r
    leftPadding: 30 * r
    rightPadding: 18 * r
    textRole: "shown"
    model: ListModel {
        ListElement { shown: qsTr("Name"); key: "name" }
        ListElement { shown: qsTr("Date"); key: "date" }
        ListElement { shown: qsTr("Difficulty"); key: "difficulty" }
    }
    contentItem: Text {
        text: qsTr("Sort (%1)").arg(root.displayText)
        color: "#E84E1F"
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font.family: mainWindow.kyFontFamily
        font.pointSize: root.textSize
        rightPadding: 25 * root.r
    }
    indicator: Image {
        x: root.width - root.rightPadding - width
        anchors.verticalCenter: parent.verticalCenter
        width: 17.896 * root.r
        height: 8.948 * root.r
        source: "/img/world/PlaylistComboBoxArrow.svg"
        sourceSize: Qt.size(width, height)
    }
    background: Item {
        Rectangle { anchors.fill: parent; radius: height / 2; color: "#FFD7C4" }
        Rectangle { y: parent.height / 2; width: parent.width; height: parent.height / 2; color: "#FFD7C4"; visible: root.popup.visible }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            hoverEnabled: true
            onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
            onExited: MainManager.changeCursor()
        }
    }
    delegate: ItemDelegate {
        width: root.width - 2
        height: Math.max(24.5, 33.835 * root.r)
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: shown
            color: "#E84E1F"
            font.family: mainWindow.kyFontFamily
            font.pointSize: root.textSize
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: highlighted ? "white" : "#FFD7C4" }
    }
    popup: Popup {
        y: root.height - 5 * root.r
        width: root.width
        padding: 1
        implicitHeight: contentItem.implicitHeight + 2
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle { color: "#FFD7C4" }
    }
}
