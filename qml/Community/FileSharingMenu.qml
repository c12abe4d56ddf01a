import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.15
import "../Util"
import "../KyStyles"

// The community file-sharing site in a web view of its own: the site's login form is filled
// with the account, ze-vorods and ky-musics downloaded from it go straight into the libraries.
Item {
    id: root
    objectName: "fileSharingMenu"

    property var communityManager: typeof CommunityManager !== "undefined" ? CommunityManager : null
    property var loginManager: typeof LoginManager !== "undefined" ? LoginManager : null
    property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    property var musicManager: typeof MusicManager !== "undefined" ? MusicManager : null
    property var mainManager: typeof MainManager !== "undefined" ? MainManager : null

    readonly property string startUrl: communityManager && communityManager.communitySiteUrl !== ""
                                       ? communityManager.communitySiteUrl + qsTr("di-zorurev-login") : ""
    // The web engine starts the first time the site is shown; the view then keeps its page and
    // history while hidden.
    property bool started: false
    readonly property var webView: webLoader.item
    property var currentDownload: null

    onVisibleChanged: if (visible) started = true
    Component.onCompleted: if (visible) started = true

    // Writes the account into the site's login form, on the site's login page only (the one the
    // view starts at): the password must never reach another host, port or scheme, nor another
    // page of the site, which its users may have written.
    function refreshLoginForm() {
        if (!webView || !communityManager || !loginManager || !communityManager.isCommunityOrigin(webView.url))
            return
        webView.fillLoginForm(startUrl, loginManager.loggedInUser, loginManager.loggedInUserPsw)
    }

    function handleFinishedDownload(download, completed, path) {
        if (download === currentDownload)
            currentDownload = null
        // An interrupted download is told with its cause (a full disk, a folder not writable, the
        // network); one the user cancelled is left alone.
        if (!completed) {
            if (communityManager && typeof communityManager.reportFailedDownload === "function")
                communityManager.reportFailedDownload(path, download.interruptReason, download.interruptReasonString)
            return
        }
        var target = communityManager ? communityManager.downloadTarget(path, download.url) : ""
        if (target === "sound") {
            soundManager.addSoundToLibraryFromPath(path, true, true)
        } else if (target === "music") {
            if (musicManager && typeof musicManager.addMusicToLibraryFromPath === "function")
                musicManager.addMusicToLibraryFromPath(path, true, true)
            else
                console.warn("No music library to import", path)
        } else if (target === "open") {
            mainManager.openPath(path)
        }
    }

    Connections {
        target: root.loginManager
        ignoreUnknownSignals: true
        function onLoggedInUserChanged() { root.refreshLoginForm() }
        function onLoggedInUserPswChanged() { root.refreshLoginForm() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 10

            ToolButton {
                objectName: "backButton"
                enabled: root.webView ? root.webView.canGoBack : false
                onClicked: root.webView.goBack()
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Icon { anchors.centerIn: parent; width: 20; height: 20; imgSrc: mainWindow.backImg; opacity: parent.enabled ? 1 : 0.3 }
                tooltip: qsTr("Back")
            }
            ToolButton {
                objectName: "forwardButton"
                enabled: root.webView ? root.webView.canGoForward : false
                onClicked: root.webView.goForward()
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Icon { anchors.centerIn: parent; width: 20; height: 20; imgSrc: mainWindow.forwardImg; opacity: parent.enabled ? 1 : 0.3 }
                tooltip: qsTr("Forward")
            }
            ToolButton {
                objectName: "reloadButton"
                visible: !(root.webView && root.webView.loading)
                enabled: root.webView !== null
                // Over a page that could not be reached, the page asked for is tried again.
                onClicked: unreachable.failed ? unreachable.retry() : root.webView.reload()
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Icon { anchors.centerIn: parent; width: 20; height: 20; imgSrc: mainWindow.refreshImg }
                tooltip: qsTr("Reload")
            }
            ToolButton {
                objectName: "stopButton"
                visible: root.webView ? root.webView.loading : false
                onClicked: root.webView.stop()
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                Icon { anchors.centerIn: parent; width: 20; height: 20; imgSrc: mainWindow.cancelRefreshImg }
                tooltip: qsTr("Stop")
            }
            BusyIndicator {
                objectName: "loadingIndicator"
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                running: root.webView ? root.webView.loading : false
                style: KyBusyIndicatorStyle {}
            }
            ProgressBar {
                objectName: "downloadProgress"
                Layout.fillWidth: true
                visible: root.currentDownload !== null
                minimumValue: 0
                maximumValue: root.currentDownload ? Math.max(0, root.currentDownload.totalBytes) : 0
                value: root.currentDownload ? root.currentDownload.receivedBytes : 0
                style: KyProgressBarStyle {}
            }
            Item { Layout.fillWidth: true; visible: root.currentDownload === null }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                id: webLoader
                anchors.fill: parent
                active: root.started && root.startUrl !== ""
                source: active ? "CommunitySiteView.qml" : ""
                onLoaded: {
                    item.isSiteOrigin = function (url) {
                        return root.communityManager !== null && root.communityManager.isCommunityOrigin(url)
                    }
                    item.url = root.startUrl
                }
            }
            KyUnreachablePage {
                id: unreachable
                anchors.fill: parent
                view: root.webView
            }
        }
        Connections {
            target: webLoader.item
            ignoreUnknownSignals: true
            function onPageLoaded() { root.refreshLoginForm() }
            function onDownloadStarted(download) { root.currentDownload = download }
            function onDownloadEnded(download, completed, path) { root.handleFinishedDownload(download, completed, path) }
        }
    }
}
