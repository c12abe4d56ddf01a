import QtQuick 2.15
import QtWebEngine 1.10

// A web view for embedded videos. It stays on the player's own origin, that of the address it was
// given; a web link of the player that the user clicks to a new window opens in the system's
// browser instead of a window of ours, anything else the page opens is ignored. A video that
// cannot be reached is told in the program's own words.
Item {
    id: root
    // The player's address, as the program gives it.
    property url url
    property alias webView: view

    // The view is told each new address; it is never bound to it, as trying again after a
    // failure loads the view's address anew.
    function show() {
        if (String(view.url) !== String(root.url))
            view.url = root.url
    }
    onUrlChanged: show()
    Component.onCompleted: show()
    // Loads the player's address anew, whatever the view shows (another page of the player, or
    // the page before a load that failed).
    function reload() {
        view.url = root.url
    }

    WebEngineView {
        id: view
        anchors.fill: parent
        settings.playbackRequiresUserGesture: false
        settings.errorPageEnabled: false
        onNewViewRequested: guard.newViewRequested(request)
        onNavigationRequested: guard.navigationRequested(request)
    }

    // The player's origin is the one of the address the program gave: every other navigation of
    // the main frame leads off the video.
    KyWebGuard {
        id: guard
        view: view
        isOwnOrigin: function (url) { return guard.sameOrigin(url, root.url) }
    }

    KyUnreachablePage {
        objectName: "videoUnreachable"
        anchors.fill: view
        view: view
        dark: true
        title: qsTr("The video cannot be reached.")
    }
}
