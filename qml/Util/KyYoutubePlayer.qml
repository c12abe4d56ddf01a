import QtQuick 2.15
import QtWebEngine 1.10
import "KyLinks.js" as KyLinks

// A web view for embedded videos. Web and mail links that the page opens in a new window go to
// the system's browser instead of a window of ours; others are ignored.
Item {
    id: root
    property alias url: view.url
    property alias webView: view

    WebEngineView {
        id: view
        anchors.fill: parent
        settings.playbackRequiresUserGesture: false
        onNewViewRequested: {
            if (request.userInitiated)
                request.openIn(popupCatcher)
        }
    }

    // Receives the new window only to learn its address; it is never shown.
    WebEngineView {
        id: popupCatcher
        visible: false
        width: 0
        height: 0
        onUrlChanged: {
            if (url.toString() === "" || url.toString() === "about:blank")
                return
            stop()
            KyLinks.openExternally(url)
            url = "about:blank"
        }
    }
}
