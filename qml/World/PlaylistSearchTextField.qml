import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Util"

// The playlist's search: a pattern matched against the va-reze names.
TextField {
    id: root
    readonly property real r: mainWindow.globalRatio
    width: 256.487 * r
    height: 46.498 * r
    leftPadding: 60 * r
    rightPadding: 20 * r
    placeholderText: qsTr("Search")
    color: "#E84E1F"
    selectionColor: "#FFD7C4"
    font.family: mainWindow.kyFontFamily
    font.pointSize: Math.max(13, 18 * mainWindow.fontPointSizeFactor * r)
    verticalAlignment: TextInput.AlignVCenter
    background: Rectangle {
        radius: height / 2
        border.width: 3 * root.r
        border.color: "#E84E1F"
        color: "white"
        Image {
            x: 18.085 * root.r
            y: 10.858 * root.r
            width: 24.964 * root.r
            height: 25 * root.r
            source: "/img/world/SearchIcon.svg"
            sourceSize: Qt.size(width, height)
        }
    }

    TextEditMenu {}
}
