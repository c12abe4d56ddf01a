import QtQuick 2.15

// Places its first child inside the paddings and takes the child's implicit size plus them.
Item {
    id: root
    property real paddings: 0
    property real topPadding: paddings
    property real bottomPadding: paddings
    property real leftPadding: paddings
    property real rightPadding: paddings
    readonly property Item contentChild: children.length > 0 ? children[0] : null

    implicitWidth: (contentChild ? contentChild.implicitWidth : 0) + leftPadding + rightPadding
    implicitHeight: (contentChild ? contentChild.implicitHeight : 0) + topPadding + bottomPadding

    Binding { target: root.contentChild; property: "x"; value: root.leftPadding; when: root.contentChild !== null }
    Binding { target: root.contentChild; property: "y"; value: root.topPadding; when: root.contentChild !== null }
}
