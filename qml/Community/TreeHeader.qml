import QtQuick 2.15
import "../Util"

// One row header of the tutorial tree: its name and, for rows that open, the expand icon.
Rectangle {
    id: root
    property alias text: label.text
    property real fontPointSize: 16
    property color textColor: mainWindow.generalTextColor
    property real leftMargin: 0
    property real iconSize: 15
    property bool showIcon: false
    property bool expanded: false
    property bool pointingHand: false
    signal clicked()

    color: mainWindow.generalBgColor
    implicitHeight: Math.max(label.implicitHeight, showIcon ? iconSize : 0) + 20

    KyLabel {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: root.leftMargin
        anchors.right: icon.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        fontPointSize: root.fontPointSize
        color: root.textColor
        elide: Text.ElideRight
        // The catalogue's names come from the web service: shown as written, never as markup.
        textFormat: Text.PlainText
    }
    Icon {
        id: icon
        objectName: "expandIcon"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: root.iconSize
        height: root.iconSize
        visible: root.showIcon
        color: root.textColor
        imgSrc: root.expanded ? mainWindow.deleteImg : mainWindow.addImg
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: root.pointingHand ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
