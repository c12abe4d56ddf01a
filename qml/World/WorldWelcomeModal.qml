import QtQuick 2.15
import "../Util"
import "WorldLogic.js" as WorldLogic

// Welcomes a new player: a short video, then the welcome va-reze to load.
Rectangle {
    id: root
    property bool opened: false
    // Whether the page is the one shown: the video counts as seen only then.
    property bool pageShown: true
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
        opened = WorldLogic.welcomeOpened(data.nbStars(1601), data.nbStars(1699), WorldManager.welcomeVideoHasBeenSeen)
    }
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
            objectName: "welcomeLoadButton"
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
            objectName: "skipWelcome"
            anchors.right: parent.right
            text: qsTr("I already know everything")
            fontPointSize: Math.max(13, 18 * root.r)
            color: "#170F78"
            font.underline: skipArea.containsMouse
            MouseArea {
                id: skipArea
                anchors.fill: parent
                hoverEnabled: true
                onEntered: MainManager.changeCursor(":/img/world/Hand.svg", 30, 30, 9, 2)
                onExited: MainManager.changeCursor()
                onClicked: {
                    root.opened = false
                    seenLater.start()
                }
            }
        }
    }
}
