import QtQuick 2.15

// A page of the main window, built the first time it is shown and kept afterwards, so that
// the window comes up with only the page it shows first.
Loader {
    // Whether the navigation shows this page.
    property bool shown: false

    anchors.fill: parent
    visible: shown
    focus: shown
    active: false

    Component.onCompleted: if (shown) active = true
    onShownChanged: if (shown) active = true
}
