import QtQuick 2.15
import QtGraphicalEffects 1.15

// A single-colour icon: the picture's shape painted in any colour.
Item {
    id: root
    property url imgSrc
    property color color: mainWindow.generalDarkColor
    property real size: Math.max(width, height)

    visible: imgSrc.toString() !== ""
    implicitWidth: 20
    implicitHeight: 20

    Image {
        // Not shared through the global image cache, which outlives every window and engine.
        cache: false
        id: image
        anchors.fill: parent
        source: root.imgSrc
        sourceSize.width: Math.max(1, Math.ceil(root.size))
        sourceSize.height: Math.max(1, Math.ceil(root.size))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    Rectangle {
        id: fill
        anchors.fill: parent
        color: root.color
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: fill
        maskSource: image
    }
}
