import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "KyStyles"
import "Util"
import "Modals"
import "Modals/WholeWords.js" as WholeWords
import "Util/FocusKeys.js" as FocusKeys
import "Device"
import "Sound"
import "Music"
import "Preferences"
import "Community"
import "World"

ApplicationWindow {
    id: mainWindow

    // Palette
    property color generalBgColor: "white"
    property color generalItemColor: "#333333"
    property color generalHoverColor: "#3D3635"
    property color generalInactiveColor: "#999999"
    property color generalDarkColor: "black"
    property color generalSeparatorColor: "#B1B1B1"
    property color generalSeparatorLightColor: "#D1D1D1"
    property color generalTextColor: "black"
    property color generalTextNegativeColor: "white"
    property color playerColor: "#1D1D1B"
    property color deviceColor: "#926037"
    property color soundColor: "#009540"
    property color musicColor: "#E20613"
    property color communityColor: "#1D71B7"
    property color worldColor: "#8E8518"
    property color shopColor: "#26605B"
    property color lessonColor: "#22203C"
    property color settingsColor: "#36A8E0"
    property color profileColor: "#F29100"
    property color lighterTintColor: "#7FFFFFFF"
    // The outline of the control that has the keyboard focus.
    property color generalFocusColor: "#4477bb"

    // Font and scale: point sizes are given for a 72 dpi screen.
    property string kyFontFamily: "Lato"
    property real kyFontLetterSpacing: 0.3
    property real macPointSize: 13.0
    property real macDPI: 72.0
    property real fontPointSizeFactor: Screen.pixelDensity > 0 ? macDPI / (25.4 * Screen.pixelDensity) : 1.0
    property real kyFontPointSize: macPointSize * fontPointSizeFactor
    property real originalWidth: 1920.0
    property real originalHeight: 1080.0
    property real globalSmallRatio: Math.min(width / originalWidth, height / originalHeight)
    property real globalRatio: Math.max(width / originalWidth, height / originalHeight)

    // Icons
    property url playerImg: "/img/ky-player.svg"
    property url playerSettingsImg: "/img/ky-player_settings.svg"
    property url kyRarezivSettingsImg: "/img/ks-settings.svg"
    property url deviceImg: "/img/device.svg"
    property url kyZidurSImg: "/img/di-ridev I.svg"
    property url kyZidurLImg: "/img/ri-diror O.svg"
    property url soundImg: "/img/sound.svg"
    property url soundLibraryImg: "/img/ze-vorod_library.svg"
    property url musicImg: "/img/music.svg"
    property url musicLibraryImg: "/img/ky-music_library.svg"
    property url communityImg: "/img/ky-community.svg"
    property url shopImg: "/img/shop.svg"
    property url lessonImg: "/img/lesson.svg"
    property url shareImg: "/img/share.svg"
    property url worldImg: "/img/lesson2.svg"
    property url backImg: "/img/back.svg"
    property url refreshImg: "/img/refresh.svg"
    property url trashImg: "/img/trash.svg"
    property url listImg: "/img/list.svg"
    property url infoImg: "/img/info.png"
    property url tunningImg: "/img/tunning.svg"
    property url addImg: "/img/add.svg"
    property url deleteImg: "/img/delete.svg"
    property url closeImg: "/img/close.svg"
    property url ejectImg: "/img/eject.svg"
    property url editImg: "/img/edit.svg"
    property url removeImg: "/img/remove.svg"
    property url playImg: "/img/play.svg"
    property url stopImg: "/img/stop.svg"
    property url reuniteWindowsImg: "/img/reunite_windows.svg"
    property url showInNewWindowImg: "/img/show_in_new_window.svg"
    property url arrowsImg: "/img/arrows.svg"
    property url forwardImg: "/img/forward.svg"
    property url cancelRefreshImg: "/img/cancel_refresh.svg"

    // What the pages and the menu bar read of the shell; absent in a bare test harness.
    readonly property var mainManager: typeof MainManager !== "undefined" ? MainManager : null
    // Where the message boxes' answers go back.
    readonly property var messageBoxes: typeof MessageDialogAnnouncer !== "undefined" ? MessageDialogAnnouncer : null
    readonly property bool devMode: mainManager ? mainManager.devMode : false
    readonly property bool isMac: mainManager ? mainManager.operatingSystem === "MAC" : Qt.platform.os === "osx"
    readonly property var loginManager: typeof LoginManager !== "undefined" ? LoginManager : null
    readonly property bool isOnline: loginManager ? loginManager.isLoggedInToNetwork === true : false
    readonly property string loggedInUserName: loginManager && loginManager.loggedInUser ? loginManager.loggedInUser : ""
    readonly property int buildNumber: typeof APPLICATION_BUILD_NUMBER !== "undefined" ? APPLICATION_BUILD_NUMBER : 0

    readonly property alias navigationMenu: navigationMenu
    readonly property bool worldShown: navigationMenu.currentMenu === navigationMenu.worldButton
    // The page whose info window is open, or null. The info window is no modal window (see
    // ListMenu): while it is open the window keeps its pages and menu out of reach itself.
    readonly property var editorPage: soundPage.item && soundPage.item.infoWindowOpened === true ? soundPage.item
                                      : musicPage.item && musicPage.item.infoWindowOpened === true ? musicPage.item : null
    readonly property bool editorOpen: editorPage !== null

    // The pages read and drive the "File" menu entries.
    readonly property alias importMusicAction: importMusicAction
    readonly property alias exportMusicAction: exportMusicAction
    readonly property alias importSoundAction: importSoundAction
    readonly property alias exportSoundAction: exportSoundAction

    title: "di-zorurev"
    minimumWidth: 900
    minimumHeight: 600
    width: 1440
    height: 900
    color: generalBgColor
    // The platform's window colour would otherwise show behind every page.
    style: ApplicationWindowStyle {
        background: Rectangle { color: mainWindow.generalBgColor }
    }

    function showSettings() {
        navigationMenu.currentMenu = navigationMenu.settingsButton
    }

    // Closing ends the program through the main manager, which shuts everything down in order.
    // An info window still open is asked first about the changes it holds, outside the close
    // event: the program closes with it, or stays as the user answers.
    onClosing: {
        if (mainManager) {
            close.accepted = false
            if (editorPage)
                Qt.callLater(closeWithEditor)
            else
                mainManager.close()
        }
    }
    function closeWithEditor() {
        if (editorPage)
            editorPage.closeInfoWindowToQuit(function () { mainWindow.mainManager.close() })
        else
            mainManager.close()
    }

    Action { id: importMusicAction; text: qsTr("Import ky-music from file...") }
    Action { id: exportMusicAction; text: qsTr("Export ky-music to file..."); enabled: false }
    Action { id: importSoundAction; text: qsTr("Import ze-vorod from file...") }
    Action { id: exportSoundAction; text: qsTr("Export ze-vorod to file..."); enabled: false }

    // The File menu opens from the keyboard: Alt and the letter marked in its title (the
    // mnemonic, which the menu bar takes itself) and, as on other desktops, F10.
    Shortcut {
        sequence: "F10"
        enabled: !mainWindow.isMac && fileMenu.visible && fileMenu.enabled
        onActivated: fileMenu.__action.trigger()
    }

    menuBar: MenuBar {
        Menu {
            id: fileMenu
            title: qsTr("&File")
            visible: !mainWindow.isMac || musicPage.visible || soundPage.visible
            enabled: !mainWindow.editorOpen
            MenuItem { action: importMusicAction; visible: musicPage.visible }
            MenuItem { action: exportMusicAction; visible: musicPage.visible }
            MenuItem { action: importSoundAction; visible: soundPage.visible }
            MenuItem { action: exportSoundAction; visible: soundPage.visible }
            MenuItem {
                // Untranslated on macOS so that the platform moves it into the application menu.
                text: mainWindow.isMac ? "About" : qsTr("About")
                onTriggered: if (mainWindow.mainManager) mainWindow.mainManager.showAboutModal()
            }
            MenuItem {
                text: mainWindow.isMac ? "Preferences" : qsTr("Preferences")
                onTriggered: mainWindow.showSettings()
            }
        }
    }

    // The developer's status bar is built in developer mode only: a user's window never shows
    // it, and its indicators' icons cost every start a share of the window's building.
    statusBar: devStatusBar.item

    Loader {
        id: devStatusBar
        active: mainWindow.devMode
        sourceComponent: StatusBar {
            height: 25
            RowLayout {
                anchors.fill: parent
                spacing: 10
                KyLabel {
                    text: (mainWindow.mainManager ? mainWindow.mainManager.versionStr : "") + "-" + mainWindow.buildNumber
                }
                KyLabel { text: qsTr("DEV MODE"); font.bold: true }
                Rectangle { width: 1; Layout.fillHeight: true; color: mainWindow.generalSeparatorColor }
                Indicator {
                    readonly property int nbDevices: mainWindow.mainManager ? mainWindow.mainManager.nbDeviceConnected : 0
                    iconSrc: mainWindow.deviceImg
                    bgColor: nbDevices > 0 ? mainWindow.deviceColor : "gray"
                    tooltip: qsTr("%n device(s) connected", "", nbDevices)
                }
                Indicator {
                    iconSrc: mainWindow.shareImg
                    bgColor: mainWindow.isOnline ? mainWindow.communityColor : "gray"
                    tooltip: mainWindow.isOnline ? qsTr("Online") : qsTr("Offline")
                }
                Rectangle { width: 1; Layout.fillHeight: true; color: mainWindow.generalSeparatorColor }
                KyLabel {
                    Layout.minimumWidth: 200
                    text: mainWindow.loggedInUserName !== "" ? mainWindow.loggedInUserName : qsTr("No user connected")
                    textFormat: Text.PlainText
                    KyTooltip { anchors.fill: parent; tooltip: qsTr("Connected user") }
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    Connections {
        target: mainWindow.mainManager
        ignoreUnknownSignals: true
        function onShowMessageDialog(boxId, icon, title, text, info, details, buttons) {
            var component = Qt.createComponent("qrc:/MessageDialogHandler.qml")
            if (component.status !== Component.Ready) {
                console.log("Not ready :", component.errorString())
                return
            }
            component.createObject(mainWindow, {
                                       "answers": mainWindow.messageBoxes, "boxId": boxId,
                                       "icon": icon, "title": title,
                                       "text": WholeWords.keep(text),
                                       "informativeText": WholeWords.keep(info), "detailedText": details,
                                       "standardButtons": buttons
                                   })
        }
    }

    Item {
        id: content
        anchors.fill: parent
        enabled: !modalsHandler.visible && !mainWindow.editorOpen
        // Under the blur once it has faded in.
        visible: modalsHandler.opacity < 1

        // Enter on a page's button presses it, as Space does; anywhere else it goes on as before.
        Keys.onReturnPressed: event.accepted = FocusKeys.pressButton(mainWindow.activeFocusItem)
        Keys.onEnterPressed: event.accepted = FocusKeys.pressButton(mainWindow.activeFocusItem)
        // An Escape that no control takes (a list with no field open) goes no further: the menu
        // bar would take it to leave its Alt mode and move the keys off the control that has them,
        // so that Home, End and the arrows reached nothing until the next click. Its Alt mode is
        // left all the same.
        Keys.onEscapePressed: {
            var bar = mainWindow.menuBar ? mainWindow.menuBar.__contentItem : null
            if (bar && bar.__altPressed === true)
                bar.__altPressed = false
            event.accepted = true
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            NavigationMenu {
                id: navigationMenu
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                visible: !mainWindow.worldShown
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 5
                visible: !mainWindow.worldShown
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: mainWindow.generalDarkColor
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Item {
                    id: leftColumn
                    objectName: "leftColumn"
                    Layout.preferredWidth: 225
                    Layout.fillHeight: true
                    visible: !mainWindow.worldShown

                    DeviceLeftMenu {
                        id: deviceLeftMenu
                        objectName: "deviceLeftMenu"
                        anchors.fill: parent
                        visible: navigationMenu.currentMenu === navigationMenu.deviceButton
                    }
                    MusicListLeftMenu {
                        id: musicLeftMenu
                        objectName: "musicLeftMenu"
                        anchors.fill: parent
                        visible: navigationMenu.currentMenu === navigationMenu.musicButton
                    }
                    SoundListLeftMenu {
                        id: soundLeftMenu
                        objectName: "soundLeftMenu"
                        anchors.fill: parent
                        visible: navigationMenu.currentMenu === navigationMenu.soundButton
                    }
                    // The other menus are built with their pages, the first time these are
                    // shown, so that the window comes up without them. The instruments' and the
                    // ze-vorods' menus above are built at start: while their pages are hidden
                    // they already follow the instruments being listed, plugged and connected (a
                    // row added or connected becomes current, and the ze-vorod manager filters
                    // its library by it), and their pages open on that selection.
                    PageLoader {
                        id: settingsLeftMenu
                        shown: navigationMenu.currentMenu === navigationMenu.settingsButton
                        // The page beside the menu takes the keyboard focus.
                        focus: false
                        page: "Preferences/SettingsLeftMenu.qml"
                        pageProperties: ({ "objectName": "settingsLeftMenu" })
                    }
                    PageLoader {
                        id: profileLeftMenu
                        shown: navigationMenu.currentMenu === navigationMenu.profileButton
                        focus: false
                        page: "Preferences/ProfileLeftMenu.qml"
                        pageProperties: ({ "objectName": "profileLeftMenu" })
                    }
                    PageLoader {
                        id: communityLeftMenu
                        shown: navigationMenu.currentMenu === navigationMenu.communityButton
                        focus: false
                        page: "Community/CommunityLeftMenu.qml"
                        pageProperties: ({ "objectName": "communityLeftMenu" })
                    }
                }

                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    visible: leftColumn.visible
                    color: mainWindow.generalDarkColor
                }

                Item {
                    id: rightArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Item {
                        id: pageArea
                        anchors.fill: parent

                        PageLoader {
                            id: devicePage
                            shown: navigationMenu.currentMenu === navigationMenu.deviceButton
                            page: "Device/DeviceMenu.qml"
                            pageProperties: ({
                                "objectName": "devicePage",
                                "currentDevice": Qt.binding(function () { return deviceLeftMenu.currentList }),
                                "focus": true
                            })
                        }
                        PageLoader {
                            id: soundPage
                            shown: navigationMenu.currentMenu === navigationMenu.soundButton
                            page: "Sound/SoundMenu.qml"
                            pageProperties: ({
                                "objectName": "soundPage",
                                "currentList": Qt.binding(function () { return soundLeftMenu.currentList }),
                                "focus": true
                            })
                        }
                        PageLoader {
                            id: musicPage
                            shown: navigationMenu.currentMenu === navigationMenu.musicButton
                            page: "Music/MusicMenu.qml"
                            pageProperties: ({
                                "objectName": "musicPage",
                                "currentList": Qt.binding(function () { return musicLeftMenu.currentList }),
                                "focus": true
                            })
                        }
                        PageLoader {
                            id: settingsPage
                            shown: navigationMenu.currentMenu === navigationMenu.settingsButton
                            page: "Preferences/KyRarezivPreferences.qml"
                            pageProperties: ({
                                "objectName": "settingsPage",
                                "currentMenu": Qt.binding(function () { return settingsLeftMenu.item ? settingsLeftMenu.item.currentMenu : 0 }),
                                "focus": true
                            })
                        }
                        PageLoader {
                            id: profilePage
                            shown: navigationMenu.currentMenu === navigationMenu.profileButton
                            page: "Preferences/UserPreferences.qml"
                            pageProperties: ({
                                "objectName": "profilePage",
                                "currentMenu": Qt.binding(function () { return profileLeftMenu.item ? profileLeftMenu.item.currentMenu : 0 }),
                                "focus": true
                            })
                        }
                        PageLoader {
                            id: communityPage
                            shown: navigationMenu.currentMenu === navigationMenu.communityButton
                            page: "Community/CommunityMenu.qml"
                            pageProperties: ({
                                "objectName": "communityPage",
                                "currentMenu": Qt.binding(function () { return communityLeftMenu.item ? communityLeftMenu.item.currentMenu : 0 }),
                                "focus": true
                            })
                        }
                        PageLoader {
                            id: worldPage
                            shown: mainWindow.worldShown
                            page: "World/WorldMenu.qml"
                            pageProperties: ({ "objectName": "worldPage", "focus": true })
                        }
                        Connections {
                            target: worldPage.item
                            function onBack() { navigationMenu.currentMenu = navigationMenu.musicButton }
                        }
                    }

                    // Loaded apart so that a fault in the notification view never keeps the
                    // window from showing.
                    Loader {
                        id: notificationsContainer
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 5
                        source: "qrc:/Notifications/NotificationsContainer.qml"
                        onLoaded: item.maxHeight = Qt.binding(function () { return rightArea.height - 5 })
                    }
                }
            }
        }
    }

    // While a modal is shown the page behind it is only seen blurred, as it was when the modal
    // came; the blur fades in over the sharp page with the modal layer.
    PageBlur {
        anchors.fill: content
        source: content
        live: false
        opacity: modalsHandler.opacity
        visible: modalsHandler.opacity > 0
    }

    ModalsHandler {
        id: modalsHandler
        objectName: "modalLayer"
        anchors.fill: parent
    }
}
