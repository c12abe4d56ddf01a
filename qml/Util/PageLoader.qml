import QtQuick 2.15

// A page of the main window. Every page is built with the window: several pages take their
// state from the managers' signals, which may come long before the page is first shown.
Loader {
    // Whether the navigation shows this page.
    property bool shown: false

    anchors.fill: parent
    visible: shown
    focus: shown
    active: true
}
