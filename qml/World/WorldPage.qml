import QtQuick 2.15
import QtQuick.Controls 1.4
import "../Util"
import "../KyStyles"

// The va-reze page's content: the ra-razir map and the playlist under the header, the welcome modal,
// and the update overlay while the va-reze checker works.
Rectangle {
    id: root
    signal back()
    color: "#D1EDEB"
    readonly property real r: mainWindow.globalRatio
    readonly property bool busy: WorldManager.isCheckingUpdates === true || WorldManager.isDownloadingUpdates === true
    property var mapModel: WorldManager.worldMap
    readonly property bool hasMap: !!root.mapModel && Object.keys(root.mapModel).length > 0
    property alias currentMenu: header.currentMenu
    property alias welcomeOpened: welcome.opened
    // Both counts are read again with new progress, a new map (a first login brings the map
    // after the page is built) and another language (the map's lists are per language).
    property int totalNbStars: 0
    property int userNbStars: 0
    function readStars() {
        userNbStars = WorldManager.userNbStars()
        totalNbStars = WorldManager.userMaxStars()
    }

    // Each showing asks again for a map that could not be loaded.
    Component.onCompleted: {
        readStars()
        if (visible)
            WorldManager.retryWorldLoad()
    }
    onVisibleChanged: if (visible) WorldManager.retryWorldLoad()
    onBusyChanged: if (busy) pageBlur.refresh()
    Connections {
        target: WorldManager.userDataManager
        function onUserDataChanged() { root.readStars() }
    }
    Connections {
        target: WorldManager
        function onWorldMapChanged() { root.readStars() }
    }
    Connections {
        target: tr
        function onLocaleChanged() { root.readStars() }
    }

    Item {
        id: content
        anchors.fill: parent
        // Hidden under its blurred copy while the checker works, once that has faded in.
        enabled: !root.busy
        visible: updateOverlay.opacity < 1

        WorldMap {
            id: mapTab
            objectName: "worldMapTab"
            anchors.fill: parent
            mapModel: root.mapModel
            visible: header.currentMenu === 0
        }
        WorldPlaylist {
            id: playlistTab
            objectName: "worldPlaylistTab"
            anchors.fill: parent
            visible: header.currentMenu === 1
        }
        // Nothing to show until the map comes: the page says why rather than staying empty.
        Rectangle {
            objectName: "worldNotLoadedBox"
            visible: WorldManager.worldLoadFailed === true && !root.hasMap
            anchors.centerIn: parent
            width: 350
            height: notLoadedText.implicitHeight + 40
            color: mainWindow.generalBgColor
            border.width: 1
            border.color: mainWindow.generalDarkColor
            KyLabel {
                id: notLoadedText
                anchors.centerIn: parent
                width: parent.width - 40
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("The ra-razir map could not be loaded.\nWe will try again in a moment.")
            }
        }
        HelpButton {
            objectName: "helpButton"
            x: 37 * root.r
            y: 89 * root.r
            onClicked: welcome.opened = true
        }
        Item {
            id: welcomeOverlay
            anchors.fill: parent
            opacity: welcome.opened ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InQuad } }
            Rectangle { anchors.fill: parent; color: "#FF8243"; opacity: 0.4 }
            MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: {} }
            WorldWelcomeModal {
                id: welcome
                objectName: "welcomeModal"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 32.16
                pageShown: root.visible
                keysBack: root
            }
        }
        WorldHeader {
            id: header
            objectName: "worldHeader"
            anchors.fill: parent
            userNbStars: root.userNbStars
            totalNbStars: root.totalNbStars
            onBack: root.back()
        }
    }

    Item {
        id: updateOverlay
        anchors.fill: parent
        opacity: root.busy ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InQuad } }
        // A still picture of the page, taken when the checker starts: the page is disabled and
        // covered meanwhile, and the map under it is not blurred again at each of its changes.
        PageBlur {
            id: pageBlur
            anchors.fill: parent
            source: content
            live: false
        }
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: {} }
        Rectangle {
            objectName: "updateBox"
            anchors.centerIn: parent
            width: 350
            height: 120
            color: mainWindow.generalBgColor
            border.width: 1
            border.color: mainWindow.generalDarkColor
            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 15
                KyLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: WorldManager.isDownloadingUpdates === true
                          ? qsTr("We are downloading new updates for the va-reze!\nPlease wait...")
                          : qsTr("We are checking for new updates for the va-reze.\nPlease wait...")
                }
                ProgressBar {
                    width: parent.width
                    minimumValue: 0
                    maximumValue: 100
                    value: Math.max(0, WorldManager.updateProgressValue || 0)
                    indeterminate: WorldManager.updateProgressValue === -1
                    style: KyProgressBarStyle {}
                }
            }
        }
    }
}
