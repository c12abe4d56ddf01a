import QtQuick 2.15

// A page of the main window, or a page's left menu, built the first time it is shown and kept
// afterwards, so that the window comes up with only the page it shows first. The page is named by its file, not by its
// type, so that its file and everything it uses are loaded then too, not with the window. A page
// reads the managers' current state when it is built: what they announced before that is not
// lost.
Loader {
    // Whether the navigation shows this page.
    property bool shown: false
    property bool wasShown: false
    // The page's file, and what the page is built with (bindings made with Qt.binding).
    property url page
    property var pageProperties: ({})

    anchors.fill: parent
    visible: shown
    focus: shown

    function build() {
        if (!wasShown) {
            wasShown = true
            setSource(page, pageProperties)
        }
    }

    Component.onCompleted: if (shown) build()
    onShownChanged: if (shown) build()
}
