import QtQuick 2.15
import QtGraphicalEffects 1.15

// A style's illustration in the style modal: in greys and faded while the style is locked.
Item {
    id: root
    property var styleModal
    readonly property bool unlocked: styleModal.unlocked
    Image {
        id: picture
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 500
        cache: false
        source: styleModal.styleId !== 0 && styleModal.styleAvailable && WorldManager.worldImagesLocalPath !== ""
                ? WorldManager.worldImagesLocalPath + "/illustrations/" + styleModal.styleId + "." + styleModal.imageFormat
                : ""
        visible: root.unlocked
    }
    Desaturate {
        anchors.fill: parent
        source: picture
        desaturation: 1
        visible: !root.unlocked
        opacity: 0.7
    }
}
