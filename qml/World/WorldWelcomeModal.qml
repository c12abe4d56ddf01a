import QtQuick 2.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// Welcomes a new player: a short video, then the welcome va-reze to load. Shown, it takes the
// keys: Tab goes from the load button to "I already know everything" and back, Enter or Space
// presses the one that has the focus, Escape skips the welcome as "I already know everything".
Rectangle {
    id: root
    property bool opened: false
    // Whether the page is the one shown: the video counts as seen only then.
    property bool pageShown: true
    // What gets the keys back once the welcome closes.
    property Item keysBack: null
    readonly property real r: mainWindow.globalRatio
    readonly property string videoAddress: {
        var map = WorldManager.worldMap
        var links = map && map.links ? map.links : null
        var address = links && links.welcomeVideo ? WorldLogic.localized(links.welcomeVideo, tr.locale) : ""
        if (address !== "" && !WorldLogic.isWebAddress(address)) {
            console.warn("Welcome video ignored, not a web address:", address)
            return ""
        }
        return address
    }

    width: 1150 * r
    height: 800 * r
    radius: 30 * r
    color: "white"

    function applyWelcomeRule() {
        var data = WorldManager.userDataManager
        opened = WorldLogic.welcomeOpened(data.nbStars(1601), data.nbStars(1699), WorldManager.welcomeVideoHasBeenSeen,
                                          WorldManager.welcomeDeclined === true)
    }

    function skip() {
        WorldManager.skipWelcome()
        root.opened = false
        seenLater.start()
    }

    // The keys come when the welcome can take them: shown on the page shown, and no question
    // over the window (which disables it, and gives it back enabled once answered).
    readonly property bool takesKeys: opened && pageShown && visible && enabled
    readonly property bool holdsKeys: loadButton.activeFocus || skipLabel.activeFocus
    // Once the bindings of the same change have settled: the load button shows with the video
    // seen, which the same showing records.
    function takeKeys() {
        if (takesKeys && !holdsKeys)
            (loadButton.visible ? loadButton : skipLabel).forceActiveFocus(Qt.TabFocusReason)
    }
    onTakesKeysChanged: if (takesKeys) Qt.callLater(root.takeKeys)
    onOpenedChanged: {
        if (!opened && holdsKeys && keysBack)
            keysBack.forceActiveFocus()
    }
    Keys.onEscapePressed: if (opened) root.skip()
    // The page is built the first time it is shown, often after the login brought the progress.
    Component.onCompleted: if (WorldManager.userDataManager.userDataPublished) applyWelcomeRule()
    Connections {
        target: WorldManager.userDataManager
        function onUserDataChanged() { root.applyWelcomeRule() }
    }
    Timer {
        id: seenLater
        interval: 500
        onTriggered: WorldManager.welcomeVideoHasBeenSeen = true
    }

    Column {
        anchors.fill: parent
        anchors.margins: 30 * root.r
        spacing: 10 * root.r
        KyLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Welcome to the va-reze!")
            fontPointSize: Math.max(18, 35 * root.r)
            font.bold: true
            color: "#E84E1F"
        }
        KyLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("To begin with, take a tour of the va-reze through this short video:")
            fontPointSize: Math.max(13, 18 * root.r)
            color: "#170F78"
        }
        Item {
            id: videoPlace
            anchors.horizontalCenter: parent.horizontalCenter
            width: 704 * root.r
            height: 396 * root.r
            Loader {
                id: player
                anchors.fill: parent
                active: root.videoAddress !== ""
                readonly property bool onScreen: root.opened && root.pageShown && root.visible
                onOnScreenChanged: {
                    if (onScreen)
                        WorldManager.welcomeVideoHasBeenSeen = true
                    else if (item)
                        item.webView.reload()
                }
                sourceComponent: KyYoutubePlayer {
                    url: root.videoAddress
                    webView.onFullScreenRequested: {
                        request.accept()
                        if (request.toggleOn)
                            parent = mainWindow.contentItem
                        else
                            parent = videoPlace
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: !player.active
                color: "#D1EDEB"
            }
        }
        KyLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Then, please load the welcome va-reze in your di-radud with this button:")
            fontPointSize: Math.max(13, 18 * root.r)
            color: "#170F78"
        }
        LoadGameButton {
            id: loadButton
            objectName: "welcomeLoadButton"
            KeyNavigation.tab: skipLabel
            KeyNavigation.backtab: skipLabel
            anchors.horizontalCenter: parent.horizontalCenter
            width: 400 * root.r
            colorButton: "#E9281C"
            text: qsTr("Load in my di-radud")
            gameId: WorldLogic.welcomeGameId(tr.locale)
            visible: WorldManager.welcomeVideoHasBeenSeen
        }
        KyLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("If you have finished the welcome va-reze, please connect your di-radud to your computer to continue to play.")
            fontPointSize: Math.max(13, 18 * root.r)
            color: "#170F78"
            visible: WorldManager.welcomeVideoHasBeenSeen
        }
        Item { width: 1; height: 10 * root.r - parent.spacing }
        KyLabel {
            id: skipLabel
            objectName: "skipWelcome"
            anchors.right: parent.right
            text: qsTr("I already know everything")
            fontPointSize: Math.max(13, 18 * root.r)
            color: "#170F78"
            font.underline: skipArea.containsMouse || activeFocus
            activeFocusOnTab: true
            KeyNavigation.tab: loadButton.visible ? loadButton : skipLabel
            KeyNavigation.backtab: loadButton.visible ? loadButton : skipLabel
            Keys.onReturnPressed: root.skip()
            Keys.onEnterPressed: root.skip()
            Keys.onSpacePressed: root.skip()
            FocusFrame { shown: skipLabel.activeFocus }
            MouseArea {
                id: skipArea
                anchors.fill: parent
                hoverEnabled: true
                onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
                onExited: MainManager.changeCursor()
                onClicked: root.skip()
            }
        }
    }
}
