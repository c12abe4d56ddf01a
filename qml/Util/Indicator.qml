import QtQuick 2.15

// A status-bar indicator: an icon in its state colour, with a tooltip.
Item {
    id: root
    property url iconSrc
    property color bgColor: "gray"
    property string tooltip
    signal clicked()

    implicitWidth: 20
    implicitHeight: 20

    Icon {
        anchors.fill: parent
        imgSrc: root.iconSrc
        color: root.bgColor
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }
    KyTooltip {
        anchors.fill: parent
        tooltip: root.tooltip
    }
}
