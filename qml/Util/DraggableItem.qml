import QtQuick 2.15

// The ghost that travels with a drag of keys or library rows. It lies transparent over the
// item it stands for; while dragged it floats under onDraggedParent and carries
// draggedObjects, which are destroyed once the drag is over.
Item {
    id: root

    property bool isHexagonalKey: false
    property bool isListItem: false
    property Item onDraggedParent: parent
    property Item originalParent: parent
    property var source: root
    property real padding: 0
    property var draggedObjects: []
    property real mouseAreaTopMargin: 0
    property real mouseAreaBottomMargin: 0
    property real mouseAreaLeftMargin: 0
    property real mouseAreaRightMargin: 0
    property real maxOpacity: 1
    readonly property alias dragActive: dragArea.drag.active

    width: originalParent ? originalParent.width - padding : 0
    height: originalParent ? originalParent.height - padding : 0
    x: 0
    y: originalParent ? (originalParent.height - height) / 2 : 0
    z: 100
    opacity: 0

    Drag.active: dragArea.drag.active
    Drag.source: root.source
    Drag.dragType: Drag.Internal
    Drag.proposedAction: Qt.CopyAction
    Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
    Drag.hotSpot.x: dragArea.pressX
    Drag.hotSpot.y: dragArea.pressY

    function destroyDraggedObjects() {
        var objects = draggedObjects
        draggedObjects = []
        for (var i = 0; i < objects.length; ++i) {
            if (objects[i])
                objects[i].destroy()
        }
    }

    function returnHome() {
        if (!originalParent)
            return
        parent = originalParent
        x = 0
        y = (originalParent.height - height) / 2
        opacity = 0
        destroyDraggedObjects()
    }

    function cancelDrag() {
        if (state !== "dragged")
            return
        Drag.cancel()
        state = "dropped"
    }

    Keys.onEscapePressed: cancelDrag()

    MouseArea {
        id: dragArea
        property real pressX: 0
        property real pressY: 0

        anchors.fill: parent
        anchors.topMargin: root.mouseAreaTopMargin
        anchors.bottomMargin: root.mouseAreaBottomMargin
        anchors.leftMargin: root.mouseAreaLeftMargin
        anchors.rightMargin: root.mouseAreaRightMargin
        acceptedButtons: Qt.LeftButton
        propagateComposedEvents: true
        drag.target: root
        drag.smoothed: false
        drag.threshold: 6

        onPressed: {
            pressX = mouse.x + root.mouseAreaLeftMargin
            pressY = mouse.y + root.mouseAreaTopMargin
        }
        // Clicks belong to the item under the ghost.
        onClicked: mouse.accepted = false
        onDoubleClicked: mouse.accepted = false
        onReleased: {
            if (root.state === "dragged") {
                var action = root.Drag.drop()
                root.state = action !== Qt.IgnoreAction ? "accepted" : "dropped"
            } else {
                root.state = ""
            }
        }
        drag.onActiveChanged: {
            if (drag.active) {
                root.state = "dragged"
                root.forceActiveFocus()
            }
        }
    }

    states: [
        State {
            name: "dragged"
            ParentChange { target: root; parent: root.onDraggedParent }
            PropertyChanges { target: root; opacity: root.maxOpacity }
        },
        State { name: "accepted" },
        State { name: "dropped" }
    ]

    transitions: [
        Transition {
            to: "dragged"
            NumberAnimation { target: root; property: "opacity"; duration: 150 }
        },
        Transition {
            to: "accepted"
            SequentialAnimation {
                NumberAnimation { target: root; property: "opacity"; to: 0.1; duration: 60 }
                NumberAnimation { target: root; property: "opacity"; to: root.maxOpacity; duration: 60 }
                NumberAnimation { target: root; property: "opacity"; to: 0.1; duration: 60 }
                NumberAnimation { target: root; property: "opacity"; to: root.maxOpacity; duration: 60 }
                NumberAnimation { target: root; property: "opacity"; to: 0; duration: 60 }
                ScriptAction { script: { root.returnHome(); root.state = "" } }
            }
        },
        Transition {
            to: "dropped"
            SequentialAnimation {
                ScriptAction {
                    script: {
                        if (!root.originalParent)
                            return
                        var home = root.originalParent.mapToItem(root.parent, 0, (root.originalParent.height - root.height) / 2)
                        glideX.to = home.x
                        glideY.to = home.y
                    }
                }
                ParallelAnimation {
                    NumberAnimation { id: glideX; target: root; property: "x"; duration: 200; easing.type: Easing.OutQuad }
                    NumberAnimation { id: glideY; target: root; property: "y"; duration: 200; easing.type: Easing.OutQuad }
                }
                NumberAnimation { target: root; property: "opacity"; to: 0; duration: 100 }
                ScriptAction { script: { root.returnHome(); root.state = "" } }
            }
        }
    ]
}
