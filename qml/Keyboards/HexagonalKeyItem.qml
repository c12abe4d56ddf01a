import QtQuick 2.15
import CppClasses 1.0
import "../Util"

// One key of a keyboard view, with click, double click, hover, dragging and dropping.
HexagonalKey {
    id: root

    readonly property bool isHexagonalKey: true
    property KeyData keyData: null
    property var currentList: null
    property bool isCopy: false
    property bool keyDraggable: true
    property bool doubleClickable: false
    property bool exclusiveDoubleClick: false
    property Item onDraggedParent: parent
    property alias ghost: ghost
    property real sensibleAreaTopMargin: 0
    property real sensibleAreaSideMargin: 0

    signal doubleClicked()
    signal droppedOnKey(var drop)

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        anchors.topMargin: root.sensibleAreaTopMargin
        anchors.bottomMargin: root.sensibleAreaTopMargin
        anchors.leftMargin: root.sensibleAreaSideMargin
        anchors.rightMargin: root.sensibleAreaSideMargin
        enabled: !root.isCopy
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: root.hovered = true
        onExited: root.hovered = false
        onClicked: {
            if (root.exclusiveDoubleClick) {
                if (clickTimer.running) {
                    clickTimer.stop()
                    root.doubleClicked()
                    return
                }
                clickTimer.button = mouse.button
                clickTimer.modifiers = mouse.modifiers
                clickTimer.start()
                return
            }
            root.clicked(mouse.button, mouse.modifiers)
        }
        onDoubleClicked: {
            if (root.exclusiveDoubleClick)
                return
            if (root.doubleClickable)
                root.doubleClicked()
            else
                root.clicked(mouse.button, mouse.modifiers)
        }
    }

    Timer {
        id: clickTimer
        property int button: Qt.LeftButton
        property int modifiers: Qt.NoModifier
        interval: 200
        onTriggered: root.clicked(button, modifiers)
    }

    DropArea {
        anchors.fill: parent
        enabled: !root.isCopy
        onEntered: {
            drag.accepted = root.contains(Qt.point(drag.x, drag.y))
            if (drag.accepted) {
                drag.action = Qt.CopyAction
                root.hovered = true
            }
        }
        onPositionChanged: {
            drag.accepted = root.contains(Qt.point(drag.x, drag.y))
            if (drag.accepted)
                drag.action = Qt.CopyAction
            root.hovered = drag.accepted
        }
        onExited: root.hovered = false
        onDropped: {
            root.hovered = false
            if (!root.contains(Qt.point(drop.x, drop.y))) {
                drop.accepted = false
                return
            }
            root.droppedOnKey(drop)
        }
    }

    DraggableItem {
        id: ghost
        visible: root.keyDraggable && !root.isCopy
        enabled: visible
        isHexagonalKey: true
        source: ghost
        originalParent: root
        onDraggedParent: root.onDraggedParent
        maxOpacity: 0.8
        mouseAreaTopMargin: root.sensibleAreaTopMargin
        mouseAreaBottomMargin: root.sensibleAreaTopMargin
        mouseAreaLeftMargin: root.sensibleAreaSideMargin
        mouseAreaRightMargin: root.sensibleAreaSideMargin

        onStateChanged: {
            if (state !== "dragged")
                return
            var component = Qt.createComponent("HexagonalKeyItem.qml")
            if (component.status === Component.Ready) {
                var copy = component.createObject(ghost, {
                    "keyData": root.keyData, "currentList": root.currentList, "enabled": root.enabled,
                    "color": root.color, "name": root.name, "selected": root.selected, "isCopy": true,
                    "width": ghost.width, "height": ghost.height
                })
                if (copy === null) {
                    console.log("Error creating object")
                    return
                }
                ghost.draggedObjects = [copy]
            } else if (component.status === Component.Error) {
                console.log("Error loading component:", component.errorString())
            } else {
                console.log("Error loading component: not yet ready")
            }
        }
    }
}
