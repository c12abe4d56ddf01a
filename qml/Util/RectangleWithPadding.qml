import QtQuick 2.15

// A rectangle that places its first child inside the paddings; rectangleData holds further
// items placed freely over it.
Rectangle {
    id: root
    property real paddings: 0
    property real topPadding: paddings
    property real bottomPadding: paddings
    property real leftPadding: paddings
    property real rightPadding: paddings
    default property alias content: holder.data
    property alias rectangleData: freeItems.data
    readonly property Item contentChild: holder.children.length > 0 ? holder.children[0] : null

    implicitWidth: (contentChild ? contentChild.implicitWidth : 0) + leftPadding + rightPadding
    implicitHeight: (contentChild ? contentChild.implicitHeight : 0) + topPadding + bottomPadding

    Item {
        id: holder
        x: root.leftPadding
        y: root.topPadding
        width: Math.max(0, root.width - root.leftPadding - root.rightPadding)
        height: Math.max(0, root.height - root.topPadding - root.bottomPadding)
    }
    Item {
        id: freeItems
        anchors.fill: parent
    }
}
