import QtQuick 2.15

// A page of the main window, built the first time it is shown and kept afterwards, so that the
// window comes up with only the page it shows first. A page reads the managers' current state
// when it is built: what they announced before that is not lost.
Loader {
    // Whether the navigation shows this page.
    property bool shown: false
    property bool wasShown: false

    anchors.fill: parent
    visible: shown
    focus: shown
    active: shown || wasShown

    Component.onCompleted: if (shown) wasShown = true
    onShownChanged: if (shown) wasShown = true
}
