import QtQuick 2.15

// A page of the main window, built the first time it is shown and kept afterwards, so that
// the window comes up without building every page. The page shown at start is built over the
// first frames rather than before them; a page the user asks for is there once the click has
// been handled (a start page still building is finished at once).
Loader {
    // Whether the navigation shows this page.
    property bool shown: false

    anchors.fill: parent
    visible: shown
    focus: shown
    active: false
    asynchronous: true

    Component.onCompleted: if (shown) active = true
    onShownChanged: {
        if (!shown)
            return
        asynchronous = false
        active = true
    }
}
