import QtQuick 2.15

// The red disc telling how many updates wait; a white dot from 100 on.
Rectangle {
    id: root
    property int nbUpdates: 0
    property real diameter: 18

    visible: nbUpdates > 0
    width: diameter
    height: diameter
    radius: diameter / 2
    color: "red"

    KyLabel {
        anchors.centerIn: parent
        visible: root.nbUpdates > 0 && root.nbUpdates < 100
        text: root.nbUpdates
        color: "white"
        font.bold: true
        fontSizeMode: Text.Fit
        width: root.diameter - 4
        height: root.diameter - 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        minimumPointSize: 4
        fontPointSize: 11
    }
    Rectangle {
        anchors.centerIn: parent
        visible: root.nbUpdates >= 100
        width: root.diameter / 4
        height: width
        radius: width / 2
        color: "white"
    }
    KyTooltip {
        anchors.fill: parent
        tooltip: qsTr("An update is available!")
    }
}
