import QtQuick 2.15
import QtWebEngine 1.10

// A web view for embedded videos. Links that the page opens in a new window go to the
// system's browser instead of a window of ours.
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
            Qt.openUrlExternally(url)
            url = "about:blank"
        }
    }
}
