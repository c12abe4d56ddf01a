import QtQuick 2.15
import QtQuick.Controls 1.4
import "Util"

// The bar of the seven pages across the top of the window.
Rectangle {
    id: root

    property Item currentMenu: musicButton
    readonly property alias deviceButton: deviceButton
    readonly property alias soundButton: soundButton
    readonly property alias musicButton: musicButton
    readonly property alias settingsButton: settingsButton
    readonly property alias profileButton: profileButton
    readonly property alias communityButton: communityButton
    readonly property alias worldButton: worldButton

    readonly property var soundManager: typeof SoundManager !== "undefined" ? SoundManager : null
    readonly property var worldManager: typeof WorldManager !== "undefined" ? WorldManager : null
    readonly property var loginManager: typeof LoginManager !== "undefined" ? LoginManager : null

    color: "white"
    implicitHeight: 100

    onCurrentMenuChanged: if (currentMenu) currentMenu.checked = true

    ExclusiveGroup { id: menuGroup }

    Row {
        anchors.centerIn: parent
        height: parent.height

        MenuButton {
            id: deviceButton
            menuName: "di-radud"
            bgImageSource: mainWindow.deviceImg
            bgColor: mainWindow.deviceColor
            exclusiveGroup: menuGroup
            onClicked: root.currentMenu = deviceButton
        }
        MenuButton {
            id: soundButton
            menuName: "ze-vorod"
            bgImageSource: mainWindow.soundImg
            bgColor: mainWindow.soundColor
            nbUpdates: root.soundManager && root.soundManager.nbSoundUpdates ? root.soundManager.nbSoundUpdates : 0
            exclusiveGroup: menuGroup
            onClicked: root.currentMenu = soundButton
        }
        MenuButton {
            id: musicButton
            menuName: "ky-music"
            bgImageSource: mainWindow.musicImg
            bgColor: mainWindow.musicColor
            exclusiveGroup: menuGroup
            checked: true
            onClicked: root.currentMenu = musicButton
        }
        MenuButton {
            id: settingsButton
            menuName: "di-zorurev"
            bgImageSource: mainWindow.shareImg
            bgColor: mainWindow.settingsColor
            exclusiveGroup: menuGroup
            onClicked: root.currentMenu = settingsButton
        }
        MenuButton {
            id: profileButton
            menuName: root.loginManager && root.loginManager.loggedInUser ? root.loginManager.loggedInUser : qsTr("profile")
            bgImageSource: mainWindow.playerImg
            bgColor: mainWindow.profileColor
            exclusiveGroup: menuGroup
            onClicked: root.currentMenu = profileButton
        }
        MenuButton {
            id: communityButton
            menuName: "ky-community"
            bgImageSource: mainWindow.communityImg
            bgColor: mainWindow.communityColor
            exclusiveGroup: menuGroup
            onClicked: root.currentMenu = communityButton
        }
        MenuButton {
            id: worldButton
            menuName: "va-reze"
            bgImageSource: mainWindow.worldImg
            bgColor: mainWindow.worldColor
            nbUpdates: root.worldManager && root.worldManager.nbUpdatedGames ? root.worldManager.nbUpdatedGames : 0
            exclusiveGroup: menuGroup
            onClicked: root.currentMenu = worldButton
        }
    }
}
