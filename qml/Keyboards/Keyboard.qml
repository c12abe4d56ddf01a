import QtQuick 2.15
import CppClasses 1.0
import "../Util"

// A hexagonal grid showing the keys of one layout, sized to the view's height.
Item {
    id: root

    property KeyboardLayout layout: KeyboardLayouts.emptyKeyboardLayout()
    property var currentList: null
    property bool keysDraggable: true
    property Item keysOnDraggedParent: parent
    property bool keysDoubleClickable: false
    property bool keysExclusiveDoubleClick: false
    property bool showNames: true
    property int verticalOffset: 0
    property var selectedKeys: []

    signal keyClicked(int id, int button, int modifiers)
    signal keyDoubleClicked(int id)
    signal keyDropped(int id, var drop)

    readonly property real sin60: Math.sqrt(3) / 2
    readonly property real marginFactor: 1 / 5
    readonly property real offsetFactor: verticalOffset === 0 ? 0 : (3 + sin60 * marginFactor) / 2
    readonly property int rowCount: layout ? layout.rows : 0
    readonly property real radius: (!layout || rowCount <= 0) ? 0
        : Math.min(25, 2 * height / (3 * rowCount + 2 * sin60 * marginFactor * (rowCount - 1) + 1 + offsetFactor))
    readonly property real keyMargin: radius * marginFactor
    readonly property real inscrRadius: radius * sin60
    readonly property real xSpacing: 2 * inscrRadius + keyMargin
    readonly property real ySpacing: 1.5 * radius + keyMargin * sin60
    readonly property real horizontalOffsetSize: xSpacing / 2
    readonly property real yCenteringTopSpacing: ((height - (verticalOffset !== 0 ? ySpacing / 2 : 0))
        - (1.5 * radius * rowCount + keyMargin * sin60 * (rowCount - 1) + 0.5 * radius)) / 2
    readonly property real keysWidth: {
        var w = 0
        if (!layout)
            return 0
        var keys = layout.keys
        for (var i = 0; i < keys.length; ++i)
            w = Math.max(w, keys[i].column * xSpacing + keys[i].offset * horizontalOffsetSize + 2 * radius)
        return w
    }

    implicitWidth: keysWidth

    Repeater {
        model: root.layout ? root.layout.keys : []

        HexagonalKeyItem {
            id: key
            readonly property KeyData keyInfo: modelData
            keyData: keyInfo
            currentList: root.currentList
            width: 2 * root.radius
            height: 2 * root.radius
            x: keyInfo ? keyInfo.column * root.xSpacing + keyInfo.offset * root.horizontalOffsetSize : 0
            y: keyInfo ? (keyInfo.row + (root.verticalOffset === 1 ? 0.5 : 0)) * root.ySpacing + root.yCenteringTopSpacing : 0
            enabled: keyInfo ? keyInfo.enabled : false
            opacity: keyInfo && keyInfo.discrete ? 0.5 : 1
            color: keyInfo ? keyInfo.color : HexagonalKey.White
            name: keyInfo && root.showNames ? keyInfo.name : ""
            selected: keyInfo !== null && keyInfo.enabled && root.selectedKeys.indexOf(keyInfo.keyId) !== -1
            keyDraggable: root.keysDraggable && keyInfo !== null && keyInfo.draggable
            doubleClickable: root.keysDoubleClickable
            exclusiveDoubleClick: root.keysExclusiveDoubleClick
            onDraggedParent: root.keysOnDraggedParent
            sensibleAreaTopMargin: root.radius / 4
            sensibleAreaSideMargin: root.radius - root.inscrRadius

            onClicked: {
                if (!keyInfo) {
                    console.log("model is null")
                    return
                }
                root.keyClicked(keyInfo.keyId, button, modifiers)
            }
            onDoubleClicked: {
                if (!keyInfo) {
                    console.log("model is null")
                    return
                }
                root.keyDoubleClicked(keyInfo.keyId)
            }
            onDroppedOnKey: {
                if (!keyInfo) {
                    console.log("model is null")
                    return
                }
                root.keyDropped(keyInfo.keyId, drop)
            }

            Rectangle {
                visible: key.keyInfo !== null && key.keyInfo.updatable
                x: 2 * root.inscrRadius - 3 - 4.8
                y: root.radius / 2 - 3 + 4.8 * root.sin60
                width: 6
                height: 6
                radius: 3
                color: "red"
                KyTooltip {
                    anchors.fill: parent
                    anchors.margins: -3
                    tooltip: qsTr("An update is available!")
                }
            }
        }
    }
}
