import QtQuick 2.15
import QtGraphicalEffects 1.15

// A style's illustration in the style modal: in greys and faded while the style is locked.
Item {
    id: root
    property var styleModal
    readonly property bool unlocked: styleModal.unlocked
    // The software renderer draws no shader effect: there a locked picture is only faded.
    readonly property bool greysDrawn: GraphicsInfo.api !== GraphicsInfo.Software
    property int assetsGeneration: 0
    // An empty source first, then the path again: a picture that arrived or was replaced is read anew.
    Connections {
        target: WorldManager
        function onWorldAssetsChanged() {
            root.assetsGeneration = -1
            root.assetsGeneration = 1
        }
    }
    Image {
        id: picture
        objectName: "styleIllustration"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(500, 500)
        cache: false
        source: styleModal.styleId !== 0 && styleModal.styleAvailable && root.assetsGeneration >= 0
                ? WorldManager.assetSource("/illustrations/" + styleModal.styleId + "." + styleModal.imageFormat)
                : ""
        visible: root.unlocked || !root.greysDrawn
        opacity: root.unlocked || root.greysDrawn ? 1 : 0.7
    }
    Desaturate {
        anchors.fill: parent
        source: picture
        desaturation: 1
        visible: !root.unlocked && root.greysDrawn
        opacity: 0.7
    }
}
