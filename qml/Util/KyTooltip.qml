import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Private 1.0

// Shows its text after the pointer rested on the area; clicks pass through.
MouseArea {
    id: root
    property string tooltip
    property int timing: 1000
    // Under the area rather than under the pointer: a tip that repeats what the area shows
    // would cover it.
    property bool below: false

    hoverEnabled: true
    acceptedButtons: Qt.NoButton
    propagateComposedEvents: true

    Timer {
        id: timer
        interval: root.timing
        onTriggered: if (root.containsMouse && root.tooltip !== "" && !root.pressed) Tooltip.showText(root, Qt.point(root.mouseX, root.below ? root.height : root.mouseY), root.tooltip)
    }
    onPositionChanged: if (root.tooltip !== "") timer.restart()
    onEntered: if (root.tooltip !== "") timer.restart()
    onExited: {
        timer.stop()
        Tooltip.hideText()
    }
    onTooltipChanged: if (tooltip === "") Tooltip.hideText()
}
