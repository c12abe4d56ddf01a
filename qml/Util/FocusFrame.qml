import QtQuick 2.15

// The mark of the control that holds the keyboard focus: an outline just outside the control, in
// the window's focus colour, so that whoever works with the keyboard alone sees where the keys
// go. Every style and custom control draws this one frame, shown while its control has the
// active focus.
Rectangle {
    property bool shown: false

    objectName: "focusFrame"
    anchors.fill: parent
    anchors.margins: -3
    radius: 5
    color: "transparent"
    border.width: 2
    // A view loaded on its own (a dialog without the window) may see a window of its own that
    // has no focus colour.
    border.color: typeof mainWindow !== "undefined" && mainWindow !== null &&
                  mainWindow.generalFocusColor !== undefined ? mainWindow.generalFocusColor : "#4477bb"
    visible: shown
    z: 100
}
