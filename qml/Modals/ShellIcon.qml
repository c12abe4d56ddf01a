import QtQuick 2.15
import QtGraphicalEffects 1.15

// A single-colour icon: the picture's shape painted in one colour.
Item {
    id: root
    property url imgSrc
    property color color: "black"

    visible: imgSrc.toString() !== ""

    Image {
        id: image
        anchors.fill: parent
        source: root.imgSrc
        sourceSize.width: Math.max(1, Math.ceil(root.width))
        sourceSize.height: Math.max(1, Math.ceil(root.height))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: parent
        source: image
        color: root.color
        visible: image.status === Image.Ready
    }
}
