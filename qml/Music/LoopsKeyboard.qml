import QtQuick 2.15
import "../Keyboards"
import "LoopKeys.js" as LoopKeys

// The loops of a ky-music on the loops layout of the chosen model: green for a loop that
// holds something. The first key is selected after each redraw; a click selects a key.
Item {
    id: root

    property var music: null
    property int keyboardType: LoopKeys.KeyboardTypeL
    property int selectedKey: 0
    readonly property var selectedLoop: {
        // Read again when the tracks change.
        var tracks = music ? music.tracks : null
        return tracks ? LoopKeys.loopObject(music, selectedKey, keyboardType) : null
    }
    readonly property bool mirror: typeof MainManager !== "undefined" && MainManager !== null && MainManager.keyboardViewStyle === 1
    property var ownedLayout: null

    implicitWidth: view.implicitWidth

    function layoutFunction() {
        var name = keyboardType === LoopKeys.KeyboardTypeS ? "loopsSLayout" : "loopsLayout"
        return name + (mirror ? "Mirrored" : "")
    }

    function rebuild() {
        var previous = ownedLayout
        var layout = KeyboardLayouts[layoutFunction()]()
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i) {
            var loop = LoopKeys.loopObject(music, keys[i].keyId, keyboardType)
            keys[i].color = loop && loop.isNull === false && loop.isEmpty === false ? 2 : 0
            keys[i].draggable = false
        }
        view.layout = layout
        ownedLayout = layout
        if (previous)
            previous.destroy()
        selectedKey = 0
    }

    onKeyboardTypeChanged: rebuild()
    onMusicChanged: rebuild()
    onMirrorChanged: rebuild()
    Connections {
        target: root.music
        ignoreUnknownSignals: true
        function onTracksChanged() { root.rebuild() }
        function onHasDataChanged() { root.rebuild() }
    }
    Component.onCompleted: rebuild()
    Component.onDestruction: {
        view.layout = null
        if (ownedLayout)
            ownedLayout.destroy()
        ownedLayout = null
    }

    Keyboard {
        id: view
        height: parent.height
        width: implicitWidth
        keysDraggable: false
        selectedKeys: [root.selectedKey]
        onKeyClicked: if (button === Qt.LeftButton && id >= 0) root.selectedKey = id
    }
}
