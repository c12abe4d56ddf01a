import QtQuick 2.15
import QtQuick.Controls 1.4
import QtWebEngine 1.10
import "../KyStyles"

// Stands over a web view whose page could not be reached (no network, the server down, its
// answer cut off), in the program's own words and language where the web engine would show its
// own page, with a button that tries again. A view shown again (its page opened anew) tries
// again by itself. The page a server sends with an error status is the server's own, and stays.
// Without a view it stands over what its caller could not fetch (`unreachable`), and "Retry"
// asks the caller (`retried`).
Rectangle {
    id: root
    objectName: "unreachablePage"

    property var view: null
    // What could not be reached, as a sentence.
    property string title: qsTr("This page cannot be reached.")
    // The address that failed; empty while the view's page is fine.
    property string failedUrl: ""
    property bool unreachable: false
    readonly property bool failed: failedUrl !== "" || unreachable
    // Trying again: the view loads again.
    readonly property bool trying: root.view !== null && root.view !== undefined && root.view.loading === true
    signal retried()
    // Over a player, which is dark, rather than over a page.
    property bool dark: false

    visible: failed
    color: dark ? mainWindow.generalItemColor : mainWindow.generalBgColor
    // Takes the pointer, the clicks and the wheel, which would otherwise reach the view below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    // The web engine's own errors (negative numbers) but an aborted load, which is a download
    // starting or a navigation the view refused; positive numbers are HTTP statuses.
    readonly property int abortedError: -3

    function retry() {
        if (!root.failed)
            return
        if (!root.view) {
            root.retried()
            return
        }
        console.info("Trying again:", root.failedUrl)
        // A failed load leaves the view on the page before it (the web engine's own page is off).
        root.view.url = root.failedUrl
    }

    Connections {
        target: root.view
        ignoreUnknownSignals: true
        function onLoadingChanged(loadRequest) {
            if (loadRequest.status === WebEngineView.LoadStartedStatus)
                return
            if (loadRequest.status === WebEngineView.LoadFailedStatus && loadRequest.errorCode < 0
                    && loadRequest.errorCode !== root.abortedError) {
                console.warn("Page not reached:", loadRequest.url, loadRequest.errorCode, loadRequest.errorString)
                root.failedUrl = loadRequest.url
            } else {
                // A page shown, a download begun (the load stops there), or a load given up.
                root.failedUrl = ""
            }
        }
        function onVisibleChanged() {
            if (root.view.visible && root.failed && !root.view.loading)
                root.retry()
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        spacing: 12

        KyLabel {
            objectName: "unreachableTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: root.title
            color: root.dark ? mainWindow.generalTextNegativeColor : mainWindow.generalTextColor
            fontPointSize: 16
            font.bold: true
        }
        KyLabel {
            objectName: "unreachableAdvice"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: qsTr("Check your connection to the Internet, then try again.")
            color: root.dark ? mainWindow.generalTextNegativeColor : mainWindow.generalTextColor
        }
        Item {
            width: parent.width
            height: retryButton.height
            Button {
                id: retryButton
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Retry")
                visible: !root.trying
                style: KyButtonStyle { buttonHeight: 30; sidePadding: 15 }
                onClicked: root.retry()
            }
            BusyIndicator {
                objectName: "retryingIndicator"
                anchors.centerIn: parent
                width: 30
                height: 30
                running: visible
                visible: root.trying
                style: KyBusyIndicatorStyle {}
            }
        }
    }
}
